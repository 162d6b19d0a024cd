/*
 * Builds the French sentences and list rows shown about a competition's snapshots and their
 * restoration, with no dialog of its own: callers pass the snapshot, result or path and display
 * the returned string. Three small helpers carry the parts several texts share: a count or its
 * dash, the account of a missing database, and the way a snapshot is named inside a sentence.
 * Paths and file names pass through vers_utf8 before being joined to the text.
 */
#include "app/sauvegardes.h"

#include "base/utils_paths.h"

namespace korvalis {

namespace {

// An absent count differs from zero: zero gives "0", no value gives the dash.
std::string compte(const std::optional<long long>& n) { return n ? std::to_string(*n) : "—"; }

// Opening shared by the offer to restore and the warning without snapshot; it ends without a line
// break, so each caller starts its own paragraph.
std::string base_absente(const CompetitionSansBase& c) {
  std::string texte = "La base de données de la compétition est introuvable :\n" + vers_utf8(c.db_path) +
                      "\n\nUne restauration a été interrompue ; le fichier endommagé est gardé à côté :";
  for (const auto& f : c.mises_de_cote) texte += "\n" + vers_utf8(f.filename());
  return texte;
}

// Fragment meant for mid-sentence, as in "son état du 21/12/2026 à 03:25:14", followed by the
// action in brackets.
std::string designation(const Instantane& i) {
  return "du " + texte_moment(i.horodatage) + " (" + libelle_action(i.action) + ")";
}

}  // namespace

std::string texte_moment(const Horodatage& h) { return texte_date(h) + " à " + texte_heure(h); }

LigneSauvegarde ligne_sauvegarde(const Instantane& i) {
  // The fighters' count alone decides whether the row is marked readable.
  const bool lisible = i.combattants.has_value();
  return {texte_moment(i.horodatage), libelle_action(i.action) + (lisible ? "" : " — illisible"),
          compte(i.combattants), compte(i.combats), compte(i.resultats), lisible};
}

std::string question_restauration(const Instantane& i) {
  return "Restaurer la compétition à son état " + designation(i) +
         " ?\n\nL'état actuel est d'abord sauvegardé, puis remplacé.\n"
         "Les autres fenêtres ouvertes seront fermées.";
}

std::string texte_restauration_reussie(const Instantane& i, const ResultatRestauration& r) {
  std::string texte = "La compétition a été restaurée à son état " + designation(i) + ".";
  if (r.etat_remplace) texte += "\n\nL'état remplacé est gardé dans :\n" + vers_utf8(r.etat_remplace->filename());
  return texte;
}

std::string texte_restauration_impossible(const ResultatRestauration& r) {
  return "Restauration impossible : " + r.erreur + "\n\nLa compétition n'a pas été modifiée.";
}

std::string question_base_endommagee(const std::filesystem::path& db_path, const Instantane& sain) {
  return "La base de données de la compétition est endommagée :\n" + vers_utf8(db_path) +
         "\n\nRestaurer sa dernière sauvegarde saine, " + designation(sain) +
         " ?\nLe fichier endommagé est gardé à côté.";
}

std::string texte_base_endommagee_sans_sauvegarde(const std::filesystem::path& db_path) {
  return "La base de données de la compétition est endommagée :\n" + vers_utf8(db_path) +
         "\n\nAucune sauvegarde automatique saine n'a été trouvée dans :\n" + vers_utf8(dossier_instantanes(db_path));
}

std::string texte_restauration_terminee(const std::filesystem::path& db_path) {
  return "Une restauration de la compétition avait été interrompue ; elle a été terminée :\n" + vers_utf8(db_path);
}

std::string question_base_absente(const CompetitionSansBase& c) {
  // Needs c.sain to hold a snapshot, as it is dereferenced unchecked; a competition without one
  // goes to texte_base_absente_sans_sauvegarde.
  return base_absente(c) + "\n\nRestaurer sa dernière sauvegarde saine, " + designation(*c.sain) + " ?";
}

std::string texte_base_absente_sans_sauvegarde(const CompetitionSansBase& c) {
  return base_absente(c) + "\n\nAucune sauvegarde automatique saine n'a été trouvée dans :\n" +
         vers_utf8(dossier_instantanes(c.db_path));
}

std::string texte_restauration_non_terminee(const std::string& erreur) {
  return "Une restauration interrompue n'a pas pu être terminée :\n" + erreur;
}

}  // namespace korvalis
