#include "app/menu_principal.h"

#include <algorithm>
#include <cmath>

#include "app/utils_paths.h"
#include "fighters/texte.h"
#include "store/gestion_bdd.h"

namespace korvalis {

namespace fs = std::filesystem;

bool est_date_reelle(int jour, int mois, int annee) {
  return annee >= 1 && annee <= 9999 && mois >= 1 && mois <= 12 && jour >= 1 && jour <= jours_dans_mois(mois, annee);
}

int jours_dans_mois(int mois, int annee) {
  static constexpr int jours[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mois < 1 || mois > 12) return 0;
  const bool bissextile = (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
  return jours[mois - 1] + (mois == 2 && bissextile ? 1 : 0);
}

namespace {
// Reads 1..max_chiffres ASCII digits at s[i].
std::optional<int> lire_nombre(std::string_view s, std::size_t& i, std::size_t min_chiffres, std::size_t max_chiffres) {
  std::size_t n = 0;
  int v = 0;
  while (i < s.size() && n < max_chiffres && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i] - '0');
    ++i;
    ++n;
  }
  if (n < min_chiffres) return std::nullopt;
  return v;
}
}  // namespace

std::optional<DateCalendrier> lire_date_jjmmaaaa(std::string_view texte) {
  std::size_t i = 0;
  const auto jour = lire_nombre(texte, i, 1, 2);
  if (!jour || i >= texte.size() || texte[i++] != '/') return std::nullopt;
  const auto mois = lire_nombre(texte, i, 1, 2);
  if (!mois || i >= texte.size() || texte[i++] != '/') return std::nullopt;
  const auto annee = lire_nombre(texte, i, 4, 4);
  if (!annee || i != texte.size()) return std::nullopt;
  if (!est_date_reelle(*jour, *mois, *annee)) return std::nullopt;
  return DateCalendrier{*jour, *mois, *annee};
}

VerificationCreation verifier_formulaire_creation(const FormulaireCreation& f,
                                                  const std::vector<Discipline>& disciplines) {
  const std::string nom = trim(f.nom);
  const std::string date = trim(f.date);
  const std::string lieu = trim(f.lieu);
  if (nom.empty()) return {"Veuillez saisir le nom de la compétition."};
  if (date.empty()) return {"Veuillez saisir la date de la compétition."};
  if (!lire_date_jjmmaaaa(date)) return {"La date doit être au format jj/mm/aaaa."};
  if (lieu.empty()) return {"Veuillez saisir le lieu de la compétition."};
  if (f.discipline.empty() || f.discipline == CHOIX_DISCIPLINE) return {"Veuillez sélectionner une discipline."};
  const auto it = std::find_if(disciplines.begin(), disciplines.end(),
                               [&](const Discipline& d) { return d.nom == f.discipline; });
  if (it == disciplines.end()) return {"Discipline invalide."};
  return {std::nullopt, it->id};
}

std::string texte_date_lieu(std::string_view date, std::string_view lieu) {
  std::string texte;
  if (!trim(date).empty()) texte = "📅 " + std::string(date);
  if (!trim(lieu).empty()) {
    if (!texte.empty()) texte += " | ";
    texte += "📍 " + std::string(lieu);
  }
  return texte;
}

int espace_au_dessus_statut(int hauteur_zone) {
  return std::clamp(static_cast<int>(hauteur_zone * 0.38), 135, 295);
}

EtatBoutons etat_boutons(bool competition_chargee, bool dispatch_fait) {
  EtatBoutons e;
  if (!competition_chargee) return e;
  e.stats_pre = e.feuille_controle = e.dispatch = e.stats_post = e.fichiers_generes = true;
  e.visualisation = e.export_pdf = dispatch_fait;
  e.gestion_combattants = !dispatch_fait;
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
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}


CreationCompetition creer_competition(const fs::path& dossier_racine, const std::string& nom, const std::string& date,
                                      const std::string& lieu, long long discipline_id) {
  CreationCompetition r;
  r.db_path = chemin_base_competition(dossier_racine, nom);
  std::string raison;
  if (!creer_dossier(r.db_path.parent_path() / NOM_DOSSIER_PDF, &raison)) {
    r.erreur = vers_utf8(r.db_path.parent_path() / NOM_DOSSIER_PDF) + " : " + raison;
    return r;
  }
  if (!initialiser_structure_competition(r.db_path, nom, date, lieu, &raison)) {
    r.erreur = raison;
    return r;
  }
  if (!definir_discipline_competition(r.db_path, discipline_id, &raison)) r.erreur_discipline = raison;
  return r;
}

}  // namespace korvalis
