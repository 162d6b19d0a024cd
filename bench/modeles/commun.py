# What the models share: a working copy of the generated base (a model may rewrite it), the timing
# of a step, and the one line each model prints, "modele <name> <fighters> <ms> ms".
import atexit
import shutil
import sqlite3
import statistics
import sys
import tempfile
import time
from pathlib import Path


def copie_de_travail(base):
    dossier = Path(tempfile.mkdtemp(prefix="korvalis-modele-"))
    copie = dossier / Path(base).name
    atexit.register(shutil.rmtree, dossier, True)
    shutil.copy(base, copie)
    return copie


def combattants(base):
    with sqlite3.connect(base) as db:
        return db.execute("SELECT COUNT(*) FROM combattants").fetchone()[0]


def mediane_ms(etape, repetitions):
    durees = []
    for _ in range(repetitions):
        debut = time.perf_counter()
        etape()
        durees.append((time.perf_counter() - debut) * 1000.0)
    return statistics.median(durees)


def annoncer(nom, base, ms):
    print(f"modele {nom} {combattants(base)} {ms:.2f} ms")


def base_en_argument():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} <Championnat.db>")
    return copie_de_travail(sys.argv[1])


# The round of a level letter, the next letter, and the corner a winner takes there (an odd
# number red, an even one blue, the number halved rounded up): the textbook single elimination.
LETTRES = "HQDF"


def destination(niveau):
    lettre, numero = niveau[0], int(niveau[1:] or 1)
    if lettre == "F":
        return None
    suivante = LETTRES[LETTRES.index(lettre) + 1]
    return (suivante if suivante == "F" else f"{suivante}{(numero + 1) // 2}",
            "id_rouge" if numero % 2 else "id_bleu")
