# Model of the dispatch validation, the straightforward way: delete the fights, insert every
# template fight of every category with one INSERT per row, draw each category (shuffle, first
# round, then the byes into the free corners of the second), then number each cage by reading all
# its fights again.
# Categories keep the cages of the dispatched base given.
#   build/bench/bench_championnat_base /tmp/ch5000 5000 0 && python3 bench/modeles/validation_dispatch.py /tmp/ch5000/Championnat.db
import random
import sqlite3

from commun import LETTRES, annoncer, base_en_argument, destination, mediane_ms


def tailles_pools(n):
    return [n] if n <= 16 else [n // 2 + n % 2, n // 2] if n <= 32 else [(n + 2 - k) // 3 for k in range(3)]


def combats_du_tableau(n):
    """Levels of a bracket of n fighters: the first round holds n - P/2 fights (P the power of two)."""
    p = 2
    while p < n:
        p *= 2
    tours, places = [], p
    while places >= 2:
        tours.append(places // 2)
        places //= 2
    lettres = LETTRES[len(LETTRES) - len(tours):]
    niveaux = []
    for i, (lettre, nombre) in enumerate(zip(lettres, tours)):
        if i == 0:
            nombre = n - p // 2
        niveaux += ["F"] if lettre == "F" else [f"{lettre}{k}" for k in range(1, nombre + 1)]
    return niveaux


def valider(base, cages):
    db = sqlite3.connect(base)
    db.execute("DELETE FROM combats")
    alea = random.Random(1)
    for categorie, cage in cages:
        ids = [r[0] for r in db.execute("SELECT rowid FROM combattants WHERE categorie = ? AND dossier_valide = 1 "
                                        "AND poids_valide = 1", (categorie,))]
        alea.shuffle(ids)
        tailles = tailles_pools(len(ids))
        pools = [ids[sum(tailles[:k]):sum(tailles[:k + 1])] for k in range(len(tailles))]
        for numero, membres in enumerate(pools, 1):
            niveaux = combats_du_tableau(len(membres))
            for niveau in niveaux:
                db.execute("INSERT INTO combats (categorie, niveau, pool, bracket, cage) VALUES (?, ?, ?, 'POOL', ?)",
                           (categorie, niveau, numero, cage))
            premiers = [n for n in niveaux if n[0] == niveaux[0][0]]
            for k, niveau in enumerate(premiers):
                db.execute("UPDATE combats SET id_rouge = ?, id_bleu = ? WHERE categorie = ? AND pool = ? AND niveau = ?",
                           (membres[2 * k], membres[2 * k + 1], categorie, numero, niveau))
            # The byes take, in order, the second-round corners no first-round winner will reach.
            pris = {destination(n) for n in premiers}
            libres = [(n, c) for n in niveaux[len(premiers):] if n[0] == niveaux[len(premiers)][0]
                      for c in ("id_rouge", "id_bleu") if (n, c) not in pris] if len(premiers) < len(niveaux) else []
            for fid, (niveau, colonne) in zip(membres[2 * len(premiers):], libres):
                db.execute(f"UPDATE combats SET {colonne} = ? WHERE categorie = ? AND pool = ? AND niveau = ?",
                           (fid, categorie, numero, niveau))
        if len(pools) > 1:
            for niveau in (["F"] if len(pools) == 2 else ["D1", "F"]):
                db.execute("INSERT INTO combats (categorie, niveau, pool, bracket, cage) VALUES (?, ?, 0, 'INTERPOOL', ?)",
                           (categorie, niveau, cage))
    for cage in sorted({c for _, c in cages}):
        lignes = db.execute("SELECT rowid, niveau, bracket, categorie, pool FROM combats WHERE cage = ?", (cage,)).fetchall()
        lignes.sort(key=lambda l: (LETTRES.index(l[1][0]), l[3], l[2] == "INTERPOOL", l[4], int(l[1][1:] or 0)))
        for numero, ligne in enumerate(lignes, 1):
            db.execute("UPDATE combats SET num_combat = ? WHERE rowid = ?", (numero, ligne[0]))
    db.commit()
    db.close()


def main():
    base = base_en_argument()
    with sqlite3.connect(base) as db:
        cages = db.execute("SELECT categorie, MIN(cage) FROM combats GROUP BY categorie ORDER BY MIN(rowid)").fetchall()
    annoncer("validation_dispatch", base, mediane_ms(lambda: valider(base, cages), 3))


main()
