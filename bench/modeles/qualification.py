# Model of entering a result and of its undo, the straightforward way. The result: four separate
# connections, each opening and committing (read the source fight, write its winner and method,
# check that the destination level exists, write the destination corner); the undo: one transaction
# putting back the source's winner and method and the destination corner. Measured on a first-round
# fight and on a pool's final (its winner into the final between pools), like bench_qualification.
#   build/bench/bench_championnat_base /tmp/ch5000 5000 0.5 && python3 bench/modeles/qualification.py /tmp/ch5000/Championnat.db
import sqlite3
import statistics
import time

from commun import annoncer, base_en_argument, destination

CLE = "categorie = ? AND bracket = ? AND pool = ? AND niveau = ?"


def entree_interpool(nb_pools, pool):
    if nb_pools == 2:
        return "F", "id_rouge" if pool == 1 else "id_bleu"
    return {1: ("D1", "id_rouge"), 2: ("D1", "id_bleu")}.get(pool, ("F", "id_bleu"))


def ouvrir_et(base, sql, valeurs):
    db = sqlite3.connect(base)
    ligne = db.execute(sql, valeurs).fetchone()
    db.commit()
    db.close()
    return ligne


def qualifier(base, combat, vainqueur, methode, nb_pools):
    categorie, bracket, pool, niveau = combat
    source = ouvrir_et(base, f"SELECT rowid, vainqueur, methode FROM combats WHERE {CLE}", combat)
    ouvrir_et(base, f"UPDATE combats SET vainqueur = ?, methode = ? WHERE {CLE}", (vainqueur, methode, *combat))
    if niveau == "F" and bracket == "POOL" and nb_pools > 1:
        (niveau_dest, colonne), bracket_dest, pool_dest = entree_interpool(nb_pools, pool), "INTERPOOL", 0
    elif niveau != "F":
        (niveau_dest, colonne), bracket_dest, pool_dest = destination(niveau), bracket, pool
    else:
        return source, None
    dest = (categorie, bracket_dest, pool_dest, niveau_dest)
    existante = ouvrir_et(base, f"SELECT rowid, {colonne} FROM combats WHERE {CLE}", dest)
    if existante is None:
        return source, None
    ouvrir_et(base, f"UPDATE combats SET {colonne} = ? WHERE {CLE}", (vainqueur, *dest))
    return source, (dest, colonne, existante[1])


def annuler(base, source, destination_ecrite):
    db = sqlite3.connect(base)
    with db:
        db.execute("UPDATE combats SET vainqueur = ?, methode = ? WHERE rowid = ?", (source[1], source[2], source[0]))
        if destination_ecrite:
            dest, colonne, ancien = destination_ecrite
            db.execute(f"UPDATE combats SET {colonne} = ? WHERE {CLE}", (ancien, *dest))
    db.close()


def mesurer(nom, base, combat, vainqueur, nb_pools):
    """The median of 30 results, each undone untimed, then of 30 undos of a result entered untimed."""
    qualifications, annulations = [], []
    for _ in range(30):
        debut = time.perf_counter()
        ecrit = qualifier(base, combat, vainqueur, "Knock Down (KO)", nb_pools)
        qualifications.append((time.perf_counter() - debut) * 1000.0)
        annuler(base, *ecrit)
    for _ in range(30):
        ecrit = qualifier(base, combat, vainqueur, "Knock Down (KO)", nb_pools)
        debut = time.perf_counter()
        annuler(base, *ecrit)
        annulations.append((time.perf_counter() - debut) * 1000.0)
    annoncer(f"qualification_{nom}", base, statistics.median(qualifications))
    annoncer(f"annulation_{nom}", base, statistics.median(annulations))


def main():
    base = base_en_argument()
    db = sqlite3.connect(base)
    categorie, niveau, rouge = db.execute(
        "SELECT categorie, niveau, id_rouge FROM combats WHERE vainqueur IS NULL AND id_rouge IS NOT NULL AND id_bleu "
        "IS NOT NULL AND niveau NOT LIKE 'F%' AND categorie IN (SELECT categorie FROM combats GROUP BY categorie HAVING "
        "MAX(pool) = 1) ORDER BY instr('HQD', substr(niveau, 1, 1)), num_combat LIMIT 1").fetchone()
    premier_tour = (categorie, "POOL", 1, niveau)
    (poule,) = db.execute("SELECT categorie FROM combats WHERE bracket = 'POOL' AND pool = 2 AND niveau = 'F' AND "
                          "vainqueur IS NULL ORDER BY num_combat LIMIT 1").fetchone()
    nb_pools = db.execute("SELECT MAX(pool) FROM combats WHERE categorie = ?", (poule,)).fetchone()[0]
    ids = [r[0] for r in db.execute("SELECT id_rouge FROM combats WHERE categorie = ? AND bracket = 'POOL' AND pool = 1 "
                                    "AND id_rouge IS NOT NULL GROUP BY id_rouge ORDER BY MIN(niveau) LIMIT 2", (poule,))]
    db.execute("UPDATE combats SET id_rouge = ?, id_bleu = ? WHERE categorie = ? AND bracket = 'POOL' AND pool = 1 AND "
               "niveau = 'F'", (ids[0], ids[1], poule))
    db.commit()
    db.close()
    mesurer("premier_tour", base, premier_tour, rouge, 1)
    mesurer("finale_pool", base, (poule, "POOL", 1, "F"), ids[0], nb_pools)


main()
