# Model of the post-competition figures, the straightforward way: read the fighters and the fights,
# then count in plain dicts per club (fighters, fights, wins, rate), per category (fighters,
# fights, dominant method), per method (count, share of decided fights) and per fighter (fights,
# wins, losses), with the category winners (the final's winner).
#   build/bench/bench_championnat_base /tmp/ch5000 5000 1 && python3 bench/modeles/stats_post_competition.py /tmp/ch5000/Championnat.db
import sqlite3
from collections import Counter, defaultdict

from commun import annoncer, base_en_argument, mediane_ms


def pct(num, den):
    return f"{100.0 * num / den:.1f}%" if den else ""


def figures(base):
    db = sqlite3.connect(base)
    combattants = {r[0]: r[1:] for r in db.execute("SELECT rowid, nom, prenom, club, categorie FROM combattants")}
    combats = db.execute("SELECT categorie, bracket, niveau, id_rouge, id_bleu, vainqueur, methode FROM combats").fetchall()
    db.close()
    par_club = defaultdict(lambda: {"combattants": 0, "combats": 0, "victoires": 0})
    par_categorie = defaultdict(lambda: {"combattants": 0, "combats": 0, "methodes": Counter()})
    par_combattant = defaultdict(lambda: {"combats": 0, "victoires": 0, "defaites": 0})
    methodes = Counter()
    vainqueurs = {}
    for _, _, club, categorie in combattants.values():
        par_club[club or "Non renseigné"]["combattants"] += 1
        par_categorie[categorie or "Non renseignée"]["combattants"] += 1
    for categorie, bracket, niveau, rouge, bleu, vainqueur, methode in combats:
        if rouge is None or bleu is None:
            continue
        par_categorie[categorie]["combats"] += 1
        for fid in (rouge, bleu):
            club = combattants.get(fid, ("", "", "Non renseigné", ""))[2]
            par_club[club]["combats"] += 1
            par_combattant[fid]["combats"] += 1
            if vainqueur is not None:
                gagne = fid == vainqueur
                par_club[club]["victoires"] += gagne
                par_combattant[fid]["victoires" if gagne else "defaites"] += 1
        if vainqueur is not None:
            methodes[methode or "Non renseignée"] += 1
            par_categorie[categorie]["methodes"][methode or "Non renseignée"] += 1
            # A split category is won in the final between pools, a single bracket in its own.
            if niveau.startswith("F") and (bracket == "INTERPOOL" or categorie not in vainqueurs):
                vainqueurs[categorie] = vainqueur
    decides = sum(methodes.values())
    return {
        "clubs": {c: (v["combattants"], v["combats"], v["victoires"], pct(v["victoires"], v["combats"]))
                  for c, v in par_club.items()},
        "categories": {c: (v["combattants"], v["combats"], v["methodes"].most_common(1))
                       for c, v in par_categorie.items()},
        "methodes": {m: (n, pct(n, decides)) for m, n in methodes.most_common()},
        "combattants": sorted(((*combattants[f][:2], v["combats"], v["victoires"], v["defaites"])
                               for f, v in par_combattant.items() if f in combattants), key=lambda r: (-r[3], r[0])),
        "vainqueurs": vainqueurs,
    }


def main():
    base = base_en_argument()
    annoncer("stats_post_competition", base, mediane_ms(lambda: figures(base), 5))


main()
