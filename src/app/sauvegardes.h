#pragma once
// What the snapshots window and the opening of a damaged competition say, kept apart from their
// widgets.
#include <filesystem>
#include <string>

#include "store/competitions_sans_base.h"
#include "store/instantanes.h"

namespace korvalis {

// "21/12/2026 à 03:25:14"
std::string texte_moment(const Horodatage& h);

// One row of the list: date and time, action, then the three counts ("—" when unreadable).
struct LigneSauvegarde {
  std::string moment;
  std::string action;
  std::string combattants;
  std::string combats;
  std::string resultats;
  bool lisible = true;
};
LigneSauvegarde ligne_sauvegarde(const Instantane& i);

// The confirmation asked before a restoration, naming the snapshot's date.
std::string question_restauration(const Instantane& i);
// The information shown once restored; `etat_remplace` is where the replaced state was kept.
std::string texte_restauration_reussie(const Instantane& i, const ResultatRestauration& r);
// "Restauration impossible : " and the reason; the competition is as it was.
std::string texte_restauration_impossible(const ResultatRestauration& r);

// Opening a competition whose database is damaged: the offer of its newest sound snapshot, and the
// warning when there is none.
std::string question_base_endommagee(const std::filesystem::path& db_path, const Instantane& sain);
std::string texte_base_endommagee_sans_sauvegarde(const std::filesystem::path& db_path);

// Before the file chooser, a competition left without its database by a kill during a restoration:
// the copy that was ready has taken its name; or only its damaged file is left aside, and its
// newest sound snapshot is offered (or its absence told); or the copy could not take the name.
std::string texte_restauration_terminee(const std::filesystem::path& db_path);
std::string question_base_absente(const CompetitionSansBase& c);
std::string texte_base_absente_sans_sauvegarde(const CompetitionSansBase& c);
std::string texte_restauration_non_terminee(const std::string& erreur);

}  // namespace korvalis
