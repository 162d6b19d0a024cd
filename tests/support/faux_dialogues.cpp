/*
 * Stands in for the real dialogue service from construction to destruction. Each box adds an Appel
 * to the record; those that expect an answer then take one from the front of the queue, while
 * messages take none. Answers must therefore be queued before the code under test runs, in the
 * order its questions, choosers and prompts will appear.
 */
#include "support/faux_dialogues.h"

namespace korvalis::test {

FauxDialogues::FauxDialogues() { installer_dialogues(this); }
FauxDialogues::~FauxDialogues() { installer_dialogues(nullptr); }

// Returns copies, so the result stays usable after later boxes or effacer().
std::vector<Appel> FauxDialogues::appels(Genre genre) const {
  std::vector<Appel> r;
  for (const auto& a : appels_) {
    if (a.genre == genre) r.push_back(a);
  }
  return r;
}

// The answer leaves the queue whether or not its type suits the caller. Clearing the record with
// effacer() leaves queued answers in place.
std::optional<Reponse> FauxDialogues::prochaine() {
  if (reponses_.empty()) return std::nullopt;
  Reponse r = std::move(reponses_.front());
  reponses_.pop_front();
  return r;
}

// Annuler, an empty queue and an answer of another type all end as a cancelled box. With `true`
// then "a.xlsx" queued, a first chooser uses up `true` and is cancelled, and the second returns
// "a.xlsx".
std::optional<std::string> FauxDialogues::texte_suivant() {
  const auto r = prochaine();
  if (r && std::holds_alternative<std::string>(*r)) return std::get<std::string>(*r);
  return std::nullopt;
}

void FauxDialogues::information(QWidget*, const std::string& titre, const std::string& texte) {
  appels_.push_back({Genre::Information, titre, texte});
}
void FauxDialogues::avertissement(QWidget*, const std::string& titre, const std::string& texte) {
  appels_.push_back({Genre::Avertissement, titre, texte});
}
void FauxDialogues::erreur(QWidget*, const std::string& titre, const std::string& texte) {
  appels_.push_back({Genre::Erreur, titre, texte});
}
bool FauxDialogues::question_oui_non(QWidget*, const std::string& titre, const std::string& texte) {
  appels_.push_back({Genre::Question, titre, texte});
  const auto r = prochaine();
  // Only a queued `true` means yes; a text or a number in its place counts as no.
  return r && std::holds_alternative<bool>(*r) && std::get<bool>(*r);
}
bool FauxDialogues::question_oui_non_defaut_non(QWidget* parent, const std::string& titre, const std::string& texte) {
  const bool oui = question_oui_non(parent, titre, texte);
  // question_oui_non has just recorded this call, so the last entry is the one to mark.
  appels_.back().non_par_defaut = true;
  return oui;
}
std::optional<std::string> FauxDialogues::fichier_a_ouvrir(QWidget*, const std::string& titre,
                                                           const std::string& dossier_initial,
                                                           const std::vector<FiltreFichier>& filtres) {
  // Choosers have no message, so the text of the recorded call holds the starting folder instead.
  appels_.push_back({Genre::Ouvrir, titre, dossier_initial});
  derniers_filtres_ = filtres;
  return texte_suivant();
}
std::optional<std::string> FauxDialogues::fichier_a_enregistrer(QWidget*, const std::string& titre,
                                                                const std::string& dossier_initial,
                                                                const std::string& nom_propose,
                                                                const std::vector<FiltreFichier>& filtres) {
  // Folder and proposed name share the text field, joined by a bar: "/tmp" and "liste.xlsx" are
  // recorded as "/tmp|liste.xlsx".
  appels_.push_back({Genre::Enregistrer, titre, dossier_initial + "|" + nom_propose});
  derniers_filtres_ = filtres;
  return texte_suivant();
}
std::optional<std::string> FauxDialogues::dossier(QWidget*, const std::string& titre,
                                                  const std::string& dossier_initial) {
  appels_.push_back({Genre::Dossier, titre, dossier_initial});
  return texte_suivant();
}
// The initial value and the bounds are neither recorded nor applied: a queued 500 is returned even
// when the maximum is 100.
std::optional<long long> FauxDialogues::nombre_entier(QWidget*, const std::string& titre, const std::string& texte,
                                                      std::optional<long long>, std::optional<long long>,
                                                      std::optional<long long>) {
  appels_.push_back({Genre::Entier, titre, texte});
  const auto r = prochaine();
  if (r && std::holds_alternative<long long>(*r)) return std::get<long long>(*r);
  return std::nullopt;
}
std::optional<std::string> FauxDialogues::texte(QWidget*, const std::string& titre, const std::string& invite,
                                                const std::string&) {
  appels_.push_back({Genre::Texte, titre, invite});
  return texte_suivant();
}

}  // namespace korvalis::test
