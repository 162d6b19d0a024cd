#pragma once
// What the "Palmarès" tab writes: the podiums and the medal table as two CSV tables, and a PDF for
// the prize-giving, one block per decided category then the medal table, on A4 portrait pages.
// Qt-free; the window only asks.
#include <filesystem>
#include <string>
#include <vector>

#include "stats/palmares.h"
#include "stats/rapport_stats_post.h"

namespace korvalis {

// "1er", "2e", "3e".
std::string libelle_rang(int rang);

// The medallists in ceremony order (1st, 2nd, 3rds) with their rank; empty while undecided.
std::vector<std::pair<int, MedailleLue>> medailles_du_podium(const PodiumCategorie& p);

// "podiums" (categorie, rang, combattant, club: one record per medallist of each decided category)
// and "medailles" (rang, club, or, argent, bronze, total), headers first; typed texts never read as
// formulas.
std::vector<TableCsv> tables_csv_palmares(const Palmares& p);

struct EntetePalmares {
  std::string titre;      // the competition name, else the base name
  std::string genere_le;  // date_generation()
};

// The ceremony document, saved through a temporary file beside `chemin`; false with the reason when
// anything failed, the earlier file of that name then left as it was.
bool ecrire_palmares_pdf(const Palmares& p, const EntetePalmares& entete, const std::filesystem::path& chemin,
                         std::string* erreur = nullptr);

}  // namespace korvalis
