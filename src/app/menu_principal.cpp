/*
 * Holds the main window's rules as functions without widgets: form checks, button states, label
 * texts and background geometry. The rest works on the competition folders, where creation first
 * records what already exists, then makes the folders, the database and finally the discipline
 * link. That record is what lets a failed creation be undone without touching an earlier
 * competition.
 */
#include "app/menu_principal.h"

#include <algorithm>
#include <cmath>

#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "base/texte.h"
#include "store/gestion_bdd.h"

namespace korvalis {

namespace fs = std::filesystem;

std::optional<DateCalendrier> lire_date_jjmmaaaa(std::string_view texte) { return lire_date(texte, '/'); }

VerificationCreation verifier_formulaire_creation(const FormulaireCreation& f,
                                                  const std::vector<Discipline>& disciplines) {
  const std::string nom = trim(f.nom);
  const std::string date = trim(f.date);
  const std::string lieu = trim(f.lieu);
  // The first failing check returns at once, so the user sees one message at a time. The fields
  // are judged after trimming, so spaces alone count as empty.
  if (nom.empty()) return {"Veuillez saisir le nom de la compétition."};
  if (date.empty()) return {"Veuillez saisir la date de la compétition."};
  if (!lire_date_jjmmaaaa(date)) return {"La date doit être au format jj/mm/aaaa."};
  if (lieu.empty()) return {"Veuillez saisir le lieu de la compétition."};
  // The choice box's prompt is ordinary text in the form, so it has to be refused like an empty
  // choice.
  if (f.discipline.empty() || f.discipline == CHOIX_DISCIPLINE) return {"Veuillez sélectionner une discipline."};
  const auto it = std::find_if(disciplines.begin(), disciplines.end(),
                               [&](const Discipline& d) { return d.nom == f.discipline; });
  if (it == disciplines.end()) return {"Discipline invalide."};
  return {std::nullopt, it->id};
}

std::string texte_date_lieu(std::string_view date, std::string_view lieu) {
  std::string texte;
  // Trimming serves only the blank test; the text shown keeps its spaces as given.
  if (!trim(date).empty()) texte = "📅 " + std::string(date);
  if (!trim(lieu).empty()) {
    if (!texte.empty()) texte += " | ";
    texte += "📍 " + std::string(lieu);
  }
  return texte;
}

int espace_au_dessus_statut(int hauteur_zone) {
  // Heights of 300, 500 and 800 give 135, 190 and 295: the first and last are held at the bounds.
  return std::clamp(static_cast<int>(hauteur_zone * 0.38), 135, 295);
}

EtatBoutons etat_boutons(bool competition_chargee, DispatchRealise dispatch) {
  EtatBoutons e;
  if (!competition_chargee) return e;
  e.stats_pre = e.feuille_controle = e.dispatch = e.stats_post = e.fichiers_generes = e.sauvegardes = e.diffusion =
      true;
  // Two separate equality tests, not one and its negation, so a state that is neither Oui nor Non
  // leaves all three buttons off.
  e.visualisation = e.export_pdf = dispatch == DispatchRealise::Oui;
  e.gestion_combattants = dispatch == DispatchRealise::Non;
  return e;
}

std::string nom_depuis_fichier(const fs::path& db_path) {
  const fs::path nom = db_path.filename();
  std::string texte = vers_utf8(nom);
  if (texte.size() >= 3 && texte.ends_with(".db")) texte.resize(texte.size() - 3);
  return texte;
}

std::optional<RecadrageFond> recadrage_fond(int image_l, int image_h, int zone_l, int zone_h) {
  if (zone_l < 2 || zone_h < 2 || image_l <= 0 || image_h <= 0) return std::nullopt;
  // The larger ratio covers both directions, and the other one overflows. A 1000 × 1000 picture in
  // an 800 × 590 area takes max(0.8, 0.59) = 0.8, becomes 800 × 800, and of the 210 excess rows 37
  // are cut at the top.
  const double echelle = std::max(static_cast<double>(zone_l) / image_l, static_cast<double>(zone_h) / image_h);
  RecadrageFond r;
  r.largeur_mise_a_echelle = std::max(1, static_cast<int>(std::lround(image_l * echelle)));
  r.hauteur_mise_a_echelle = std::max(1, static_cast<int>(std::lround(image_h * echelle)));
  r.gauche = std::max(0, (r.largeur_mise_a_echelle - zone_l) / 2);
  r.haut = std::max(0, static_cast<int>(0.18 * (r.hauteur_mise_a_echelle - zone_h)));
  return r;
}

std::optional<fs::path> chemin_image_fond() {
  for (const char* candidat : {"assets/paper.png", "assets/paper.jpg", "paper.png", "paper.jpg"}) {
    const fs::path p = resource_path(candidat);
    std::error_code ec;
    // The order of the list is the priority. With the error code overload, a path that cannot be
    // read counts as absent and the next one is tried.
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

std::optional<fs::path> competition_existante(const fs::path& dossier_racine, const std::string& nom) {
  const fs::path base = chemin_competition(dossier_racine, nom);
  std::error_code ec;
  // The database file decides, not the folder: a folder of that name without its database is not
  // reported.
  if (fs::exists(base, ec)) return base.parent_path();
  return std::nullopt;
}

namespace {

// The outermost folder of `chemin` that does not exist yet (empty when all do): what creating
// `chemin` will add to the disk.
fs::path premier_dossier_absent(const fs::path& chemin) {
  fs::path absent;
  std::error_code ec;
  // Climbs from the deepest folder, keeping the last missing one. If X and X/PDF are both absent
  // from an existing root, the result is X. An error ends the climb with what was found so far.
  for (fs::path p = chemin; !p.empty() && !fs::exists(p, ec) && !ec; p = p.parent_path()) {
    absent = p;
    // A root is its own parent, so a missing drive would otherwise loop forever.
    if (p == p.parent_path()) break;
  }
  return absent;
}

// Undoes what a failed creation added: the folders it made (with what it wrote in them), or the
// database file it began in a folder that was there before. Never an existing competition.
void defaire_creation(const fs::path& dossier_ajoute, const fs::path& db_path, bool base_existait) {
  std::error_code ec;
  // If only the PDF folder was missing beside an existing database, this removes that folder
  // alone. With no folder added and a database already there, nothing is touched.
  if (!dossier_ajoute.empty()) {
    fs::remove_all(dossier_ajoute, ec);
  } else if (!base_existait) {
    fs::remove(db_path, ec);
    // SQLite names its rollback journal after the database with this suffix; a leftover one would
    // outlive the file it belongs to.
    fs::remove(fs::path(db_path) += "-journal", ec);
  }
}

}  // namespace

CreationCompetition creer_competition(const fs::path& dossier_racine, const std::string& nom, const std::string& date,
                                      const std::string& lieu, long long discipline_id) {
  CreationCompetition r;
  r.db_path = chemin_competition(dossier_racine, nom);
  const fs::path dossier = r.db_path.parent_path();
  // This and base_existait must be read before the first write, since afterwards new and old items
  // can no longer be told apart.
  const fs::path dossier_ajoute = premier_dossier_absent(dossier / NOM_DOSSIER_PDF);
  std::error_code ec;
  const bool base_existait = fs::exists(r.db_path, ec);
  std::string raison;
  if (!creer_dossier(dossier / NOM_DOSSIER_PDF, &raison)) {
    r.erreur = raison + "\n" + vers_utf8(dossier);
    defaire_creation(dossier_ajoute, r.db_path, base_existait);
    return r;
  }
  if (!initialiser_structure_competition(r.db_path, nom, date, lieu, &raison)) {
    r.erreur = raison + "\n" + vers_utf8(r.db_path);
    defaire_creation(dossier_ajoute, r.db_path, base_existait);
    return r;
  }
  // A failure here is reported apart and undoes nothing: the competition stays usable and erreur
  // stays empty.
  if (!definir_discipline_competition(r.db_path, discipline_id, &raison)) r.erreur_discipline = raison;
  return r;
}

}  // namespace korvalis
