#!/usr/bin/env python3
"""Writes the example fighter list shipped with the program.

200 invented fighters in the MMA categories of the shipped configuration, with what an organiser
really meets in a club's list: a few rows repeated with the same licence, a homonym (same names,
another fighter), club names typed with extra blanks and one category spelled without its space.
Deterministic: running it again gives the same file.

Usage: scripts/generer_liste_exemple.py  (writes into resources/)
"""
import csv
import pathlib
import random

SORTIE = (pathlib.Path(__file__).resolve().parent.parent / "resources"
          / "Import des athlètes CSV-Excel" / "import_200_athletes_exemple_MMA.csv")

NOMS = ["Marchand", "Lefort", "Garnier", "Roussel", "Fabre", "Perrin", "Barbier", "Renaud", "Brun",
        "Lemaitre", "Chevalier", "Morel", "Girard", "Bonnet", "Dupuis", "Lambert", "Fontaine",
        "Rousseau", "Vincent", "Muller", "Leclerc", "Gauthier", "Mercier", "Blanc", "Guerin",
        "Boyer", "Andre", "Faure", "Picard", "Robin", "Masson", "Sanchez", "Nicolas", "Dumont",
        "Aubert", "Caron", "Collet", "Hoarau", "Benali", "Traore", "Da Silva", "Kovac", "Nguyen",
        "Haddad", "Diallo", "Ferrand", "Texier", "Vidal", "Joly", "Rey", "Baron", "Leroux",
        "Colin", "Hamon", "Marechal", "Tessier", "Prevost", "Carpentier", "Lebrun", "Giraud"]
PRENOMS_H = ["Lucas", "Hugo", "Nathan", "Enzo", "Théo", "Mathis", "Yanis", "Rayan", "Kylian",
             "Adam", "Noah", "Sacha", "Jules", "Tom", "Axel", "Bilal", "Karim", "Mehdi", "Samir",
             "Jean-Baptiste", "Pierre-Louis", "Maxime", "Dylan", "Kevin", "Florian", "Anthony",
             "Loïc", "Jérémy", "Ilyes", "Moussa"]
PRENOMS_F = ["Léa", "Manon", "Chloé", "Inès", "Sarah", "Camille", "Jade", "Lina", "Emma",
             "Océane", "Yasmine", "Clara", "Anaïs", "Maëlle", "Nadia", "Aïcha"]
CLUBS = ["Team Octogone Lyon", "Fight Academy Marseille", "Dojo des Lilas", "MMA Factory Nord",
         "Cage Club Bordeaux", "Grappling Toulouse", "Les Gladiateurs de Nantes", "Team Phénix",
         "Boxe & Lutte Rennes", "Atlas Fight Club", "Lions de Montpellier", "Spartan MMA Lille",
         "Team Arvor", "Olympe Combat", "Dojo Saint-Michel", "Rhino Gym Grenoble",
         "Centre Pancrace Nice", "Team Vulcain", "Les Loups d'Alsace", "Brest Combat",
         "Iron Cage Dijon", "Team Sirocco", "Académie Mistral", "Tigres de Reims",
         "Club Rotonde Tours"]
CATEGORIES_H = ["Senior H -57 kg", "Senior H -61 kg", "Senior H -66 kg", "Senior H -70 kg",
                "Senior H -77 kg", "Senior H -84 kg", "Senior H -93 kg", "Senior H -120 kg"]
CATEGORIES_F = ["Senior F -52 kg", "Senior F -57 kg", "Senior F -61 kg", "Senior F -66 kg"]
CATEGORIES_J = ["Junior H -61 kg", "Junior H -66 kg", "Junior H -70 kg", "Junior H -77 kg"]


def main():
    rng = random.Random(2026)
    # a few big clubs, many small ones
    poids_clubs = [9, 8, 7, 6] + [2] * (len(CLUBS) - 4)
    lignes = []
    vus = set()
    while len(lignes) < 192:
        genre = rng.random()
        if genre < 0.18:
            prenom, categorie, annee = rng.choice(PRENOMS_F), rng.choice(CATEGORIES_F), rng.randint(1988, 2006)
        elif genre < 0.33:
            prenom, categorie, annee = rng.choice(PRENOMS_H), rng.choice(CATEGORIES_J), rng.randint(2008, 2010)
        else:
            prenom, categorie, annee = rng.choice(PRENOMS_H), rng.choice(CATEGORIES_H), rng.randint(1985, 2006)
        nom = rng.choice(NOMS)
        if (nom, prenom) in vus:
            continue
        vus.add((nom, prenom))
        naissance = f"{rng.randint(1, 28):02d}/{rng.randint(1, 12):02d}/{annee}"
        licence = f"FR{rng.randint(100000, 999999)}"
        club = rng.choices(CLUBS, weights=poids_clubs)[0]
        lignes.append([nom.upper(), prenom, naissance, categorie, licence, club])

    # Club names as they come back from the clubs: doubled and surrounding blanks.
    for i in (5, 40, 77, 120):
        lignes[i][5] = "  " + lignes[i][5].replace(" ", "  ", 1) + " "
    # One category typed without its space.
    for i in (12, 98):
        lignes[i][3] = "Senior H -70kg"
    # A homonym: same names, another birth date, licence and club.
    homonyme = list(lignes[30])
    homonyme[2], homonyme[4], homonyme[5] = "03/07/1999", "FR104729", CLUBS[-1]
    lignes.append(homonyme)
    # Rows sent twice by two clubs' lists: same licence (first names in another case).
    for i in (3, 60, 111, 150, 170, 185, 7):
        double = list(lignes[i])
        double[1] = double[1].lower()
        lignes.append(double)

    assert len(lignes) == 200
    rng.shuffle(lignes)
    SORTIE.parent.mkdir(parents=True, exist_ok=True)
    with open(SORTIE, "w", encoding="utf-8-sig", newline="") as f:
        ecrivain = csv.writer(f, delimiter=";", lineterminator="\r\n")
        ecrivain.writerow(["nom", "prenom", "date_naissance", "categorie", "licence", "club"])
        ecrivain.writerows(lignes)


if __name__ == "__main__":
    main()
