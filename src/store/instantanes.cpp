#include "store/instantanes.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <set>
#include <stdexcept>
#include <system_error>
#include <tuple>

#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "platform/environnement.h"
#include "platform/erreur_systeme.h"
#include "platform/fichier_sur.h"
#include "store/gestion_bdd.h"
#include "store/reparation_config.h"
#include "store/sante_instantanes.h"
#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;
using Horloge = std::chrono::system_clock;

namespace {

struct ActionConnue {
  ActionInstantane action;
  const char* code;
  const char* libelle;
};
constexpr ActionConnue ACTIONS[] = {
    {ActionInstantane::ValidationDispatch, "dispatch", "Validation du dispatch"},
    {ActionInstantane::AvantValidationDispatch, "avant_dispatch", "Avant un nouveau dispatch"},
    {ActionInstantane::AnnulationDispatch, "annulation_dispatch", "Annulation du dispatch"},
    {ActionInstantane::Qualification, "qualification", "Qualification"},
    {ActionInstantane::AnnulationQualification, "annulation", "Annulation de qualification"},
    {ActionInstantane::Permutation, "permutation", "Permutation"},
    {ActionInstantane::NouveauTirage, "nouveau_tirage", "Nouveau tirage"},
    {ActionInstantane::AvantRestauration, "avant_restauration", "Avant une restauration"},
};

// The snapshot reads the committed state and never waits long for a lock: the action it follows
// is already done, and the user is waiting.
constexpr int ATTENTE_INSTANTANE_MS = 1000;
// A temporary file older than this cannot belong to a snapshot still being written.
constexpr auto AGE_DEBRIS = std::chrono::minutes(10);
// Two snapshots in the same millisecond: the later one takes the next free millisecond.
constexpr int ESSAIS_NOM_LIBRE = 1000;

Horodatage horodatage_de(Horloge::time_point instant) {
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
  const long long secondes = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  const std::tm l = heure_locale(static_cast<std::time_t>(secondes));
  return {l.tm_year + 1900, l.tm_mon + 1, l.tm_mday, l.tm_hour, l.tm_min, l.tm_sec,
          static_cast<int>(ms - secondes * 1000)};
}

std::string nom_base(const fs::path& db_path) { return vers_utf8(db_path.stem()); }

// The competition's snapshots in ascending order (date, then name).
struct Trouve {
  fs::path chemin;
  NomInstantane nom;
};
std::vector<Trouve> trouver(const fs::path& db_path) {
  std::vector<Trouve> trouves;
  const std::string base = nom_base(db_path);
  std::error_code ec;
  for (auto it = fs::directory_iterator(dossier_instantanes(db_path), ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const auto nom = lire_nom_instantane(base, vers_utf8(it->path().filename()));
    if (nom && it->is_regular_file(ec)) trouves.push_back({it->path(), *nom});
  }
  std::sort(trouves.begin(), trouves.end(), [](const Trouve& a, const Trouve& b) {
    return std::tie(a.nom.horodatage, a.chemin) < std::tie(b.nom.horodatage, b.chemin);
  });
  return trouves;
}

long long compter(SQLite::Database& db, const std::string& table, const std::string& condition = "") {
  if (!table_existe(db, table)) return 0;
  // Table names and conditions are this file's own constants, never data.
  return db.execAndGet("SELECT COUNT(*) FROM " + table + (condition.empty() ? "" : " WHERE " + condition)).getInt64();
}

Instantane decrire(const Trouve& t) {
  Instantane i{t.chemin, t.nom.horodatage, t.nom.action, std::nullopt, std::nullopt, std::nullopt};
  try {
    auto db = ouvrir_base_existante(t.chemin, Acces::Lecture);
    i.combattants = compter(db, "combattants");
    i.combats = compter(db, "combats");
    i.resultats = compter(db, "combats", SQL_COMBAT_DECIDE);
  } catch (const std::exception&) {
    i.combattants = i.combats = i.resultats = std::nullopt;
  }
  return i;
}

// A lock that outlasted the wait ends the copy like any other error, told the same way.
void exiger_copie_complete(int etat) {
  if (etat != SQLITE_DONE) throw SQLite::Exception(sqlite3_errstr(etat), etat);
}

// Copies the committed state of `source` into a new database file at `cible` with the online
// backup. No journal: a failed copy is a temporary file that is thrown away.
void copier_en_ligne(SQLite::Database& source, const fs::path& cible) {
  SQLite::Database copie(vers_utf8(cible), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  copie.exec("PRAGMA journal_mode = OFF");
  copie.exec("PRAGMA synchronous = FULL");  // on disk before it takes its name
  SQLite::Backup sauvegarde(copie, source);
  exiger_copie_complete(sauvegarde.executeStep(-1));
}

std::optional<fs::path> nom_libre(const fs::path& db_path, ActionInstantane action) {
  const fs::path dossier = dossier_instantanes(db_path);
  const std::string base = nom_base(db_path);
  auto instant = Horloge::now();
  for (int essai = 0; essai < ESSAIS_NOM_LIBRE; ++essai, instant += std::chrono::milliseconds(1)) {
    const fs::path chemin = dossier / depuis_utf8(nom_instantane(base, horodatage_de(instant), code_action(action)));
    std::error_code ec;
    if (!fs::exists(chemin, ec) && !ec) return chemin;
  }
  return std::nullopt;
}

// The snapshot itself, without the rolling window (a restoration applies it only once done, so
// that it never deletes the snapshot being restored).
std::optional<fs::path> ecrire_instantane(const fs::path& db_path, ActionInstantane action, std::string* erreur) {
  std::string raison;
  const auto echec = [&](std::string texte) -> std::optional<fs::path> {
    if (erreur) *erreur = std::move(texte);
    return std::nullopt;
  };
  try {
    SQLite::Database source(vers_utf8(db_path), SQLite::OPEN_READONLY, ATTENTE_INSTANTANE_MS);
    if (!creer_dossier(dossier_instantanes(db_path), &raison)) return echec(raison);
    const auto cible = nom_libre(db_path, action);
    if (!cible) return echec("aucun nom libre dans " + vers_utf8(dossier_instantanes(db_path)));
    const bool ecrit = ecrire_par_fichier_temporaire(
        *cible, [&](const fs::path& temporaire, std::string*) {
          copier_en_ligne(source, temporaire);
          return true;
        },
        &raison);
    if (!ecrit) return echec(raison);
    return cible;
  } catch (const std::exception& e) {
    return echec(raison_erreur(e));
  }
}

void signaler_echec(ActionInstantane action, const std::string& raison) noexcept {
  try {
    std::cerr << "⚠️ Sauvegarde automatique impossible (" << code_action(action) << ") : " << raison << '\n';
  } catch (...) {
  }
}

bool a_des_resultats(const fs::path& db_path) {
  auto db = ouvrir_base_existante(db_path, Acces::Lecture);
  return compter(db, "combats", SQL_COMBAT_DECIDE) > 0;
}

// Temporary files of a snapshot killed half-way, never read: those written before `limite`.
std::size_t supprimer_debris(const fs::path& db_path, fs::file_time_type limite) {
  const std::string base = nom_base(db_path);
  std::error_code ec;
  std::vector<fs::path> debris;
  for (auto it = fs::directory_iterator(dossier_instantanes(db_path), ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const auto destination = destination_de_copie_temporaire(it->path());
    if (!destination || !lire_nom_instantane(base, vers_utf8(destination->filename()))) continue;
    std::error_code e;
    const auto date = fs::last_write_time(it->path(), e);
    if (!e && date < limite) debris.push_back(it->path());
  }
  std::size_t supprimes = 0;
  for (const auto& d : debris) supprimes += fs::remove(d, ec) ? 1 : 0;
  return supprimes;
}

bool lire_chiffres(std::string_view texte, std::size_t debut, std::size_t n, int& valeur) {
  valeur = 0;
  for (std::size_t i = debut; i < debut + n; ++i) {
    if (texte[i] < '0' || texte[i] > '9') return false;
    valeur = valeur * 10 + (texte[i] - '0');
  }
  return true;
}

}  // namespace

const char* code_action(ActionInstantane action) {
  for (const auto& a : ACTIONS) {
    if (a.action == action) return a.code;
  }
  return "action";
}

std::string libelle_action(std::string_view code) {
  for (const auto& a : ACTIONS) {
    if (code == a.code) return a.libelle;
  }
  return std::string(code);
}

fs::path dossier_instantanes(const fs::path& db_path) { return db_path.parent_path() / depuis_utf8(NOM_DOSSIER_SAUVEGARDES); }

std::string texte_date(const Horodatage& h) {
  char t[16];
  std::snprintf(t, sizeof t, "%02d/%02d/%04d", h.jour, h.mois, h.annee);
  return t;
}

std::string texte_heure(const Horodatage& h) {
  char t[16];
  std::snprintf(t, sizeof t, "%02d:%02d:%02d", h.heure, h.minute, h.seconde);
  return t;
}

std::string nom_instantane(std::string_view nom_base, const Horodatage& h, std::string_view code) {
  char t[32];
  std::snprintf(t, sizeof t, "_%04d%02d%02d_%02d%02d%02d_%03d_", h.annee, h.mois, h.jour, h.heure, h.minute,
                h.seconde, h.milliseconde);
  return std::string(nom_base) + t + std::string(code) + ".db";
}

std::optional<NomInstantane> lire_nom_instantane(std::string_view nom_base, std::string_view nom_fichier) {
  // "<base>_" then "yyyymmdd_hhmmss_mmm_" (20 characters), a code, ".db".
  constexpr std::size_t LONGUEUR_DATE = 20;
  const std::string debut = std::string(nom_base) + "_";
  if (!nom_fichier.starts_with(debut) || !nom_fichier.ends_with(".db")) return std::nullopt;
  const std::string_view reste = nom_fichier.substr(debut.size(), nom_fichier.size() - debut.size() - 3);
  if (reste.size() <= LONGUEUR_DATE || reste[8] != '_' || reste[15] != '_' || reste[19] != '_') return std::nullopt;
  Horodatage h;
  const bool chiffres = lire_chiffres(reste, 0, 4, h.annee) && lire_chiffres(reste, 4, 2, h.mois) &&
                        lire_chiffres(reste, 6, 2, h.jour) && lire_chiffres(reste, 9, 2, h.heure) &&
                        lire_chiffres(reste, 11, 2, h.minute) &&
                        lire_chiffres(reste, 13, 2, h.seconde) &&
                        lire_chiffres(reste, 16, 3, h.milliseconde);
  if (!chiffres || h.mois < 1 || h.mois > 12 || h.jour < 1 || h.jour > 31 || h.heure > 23 || h.minute > 59 ||
      h.seconde > 60) {
    return std::nullopt;
  }
  return NomInstantane{h, std::string(reste.substr(LONGUEUR_DATE))};
}

std::optional<fs::path> creer_instantane(const fs::path& db_path, ActionInstantane action, std::string* erreur) {
  auto chemin = ecrire_instantane(db_path, action, erreur);
  if (chemin) appliquer_retention(db_path);
  return chemin;
}

void instantane_apres_action(const fs::path& db_path, ActionInstantane action) noexcept {
  std::optional<std::string> echec;
  try {
    std::string raison;
    if (!creer_instantane(db_path, action, &raison)) echec = raison.empty() ? "erreur inconnue" : raison;
  } catch (const std::exception& e) {
    echec = raison_erreur(e);
  } catch (...) {
    echec = "erreur inconnue";
  }
  if (echec) signaler_echec(action, *echec);
  try {
    noter_instantane(db_path, echec);
  } catch (...) {
  }
}

std::optional<std::string> instantane_avant_remplacement_resultats(const fs::path& db_path) noexcept {
  std::optional<std::string> echec;
  try {
    std::string raison;
    if (a_des_resultats(db_path) && !creer_instantane(db_path, ActionInstantane::AvantValidationDispatch, &raison)) {
      echec = raison.empty() ? "erreur inconnue" : raison;
    }
  } catch (const std::exception& e) {
    echec = raison_erreur(e);
  } catch (...) {
    echec = "erreur inconnue";
  }
  if (echec) signaler_echec(ActionInstantane::AvantValidationDispatch, *echec);
  return echec;
}

bool instantane_permanent(std::string_view code) {
  return code == code_action(ActionInstantane::AvantValidationDispatch) ||
         code == code_action(ActionInstantane::ValidationDispatch);
}

std::vector<std::size_t> instantanes_a_supprimer(const std::vector<NomInstantane>& croissants, std::size_t recents) {
  std::vector<std::size_t> a_supprimer;
  const std::size_t premier_recent = croissants.size() > recents ? croissants.size() - recents : 0;
  std::set<std::tuple<int, int, int, int>> heures_vues;
  for (std::size_t i = 0; i < croissants.size(); ++i) {
    const Horodatage& h = croissants[i].horodatage;
    const bool premier_de_l_heure = heures_vues.insert({h.annee, h.mois, h.jour, h.heure}).second;
    if (i < premier_recent && !premier_de_l_heure && !instantane_permanent(croissants[i].action)) {
      a_supprimer.push_back(i);
    }
  }
  return a_supprimer;
}

std::size_t appliquer_retention(const fs::path& db_path) {
  const auto trouves = trouver(db_path);
  std::vector<NomInstantane> noms;
  for (const auto& t : trouves) noms.push_back(t.nom);
  std::size_t supprimes = 0;
  for (const std::size_t i : instantanes_a_supprimer(noms)) {
    std::error_code ec;
    if (fs::remove(trouves[i].chemin, ec)) ++supprimes;
    else if (ec) std::cerr << "⚠️ Sauvegarde ancienne non supprimée : " << vers_utf8(trouves[i].chemin) << " ("
                           << expliquer_erreur_systeme(ec) << ")\n";
  }
  // Clearly abandoned: a younger one may belong to a snapshot still being written.
  supprimer_debris(db_path, fs::file_time_type::clock::now() - AGE_DEBRIS);
  return supprimes;
}

std::size_t supprimer_instantanes_interrompus(const fs::path& db_path) {
  return supprimer_debris(db_path, fs::file_time_type::max());
}

std::vector<Instantane> lister_instantanes(const fs::path& db_path) {
  const auto trouves = trouver(db_path);
  std::vector<Instantane> liste;
  for (auto it = trouves.rbegin(); it != trouves.rend(); ++it) liste.push_back(decrire(*it));
  return liste;
}

std::optional<Instantane> dernier_instantane_sain(const fs::path& db_path) {
  const auto trouves = trouver(db_path);
  for (auto it = trouves.rbegin(); it != trouves.rend(); ++it) {
    if (examiner_base(it->chemin) == EtatBase::Saine) return decrire(*it);
  }
  return std::nullopt;
}

bool base_competition_endommagee(const fs::path& db_path) {
  const EtatBase etat = examiner_base(db_path);
  return etat == EtatBase::Endommagee || etat == EtatBase::Vide;
}

namespace {

// Overwrites a sound database with the snapshot in one transaction of its own: a crash half-way is
// rolled back from the journal at the next opening, and the file keeps its name throughout.
void remplacer_contenu(const fs::path& db_path, const fs::path& instantane) {
  auto base = ouvrir_base_existante(db_path);
  auto source = ouvrir_base_existante(instantane, Acces::Lecture);
  SQLite::Backup restauration(base, source);
  exiger_copie_complete(restauration.executeStep(-1));
}

ResultatRestauration remplacer_base_endommagee(const fs::path& db_path, const fs::path& instantane) {
  const auto r = remplacer_en_mettant_de_cote(db_path, instantane);
  if (!r.mise_de_cote) return {false, r.erreur.value_or("remplacement impossible"), std::nullopt};
  std::cerr << "⚠️ Base de la compétition endommagée mise de côté : " << vers_utf8(*r.mise_de_cote) << '\n';
  return {true, "", r.mise_de_cote};
}

}  // namespace

ResultatRestauration restaurer_instantane(const fs::path& db_path, const fs::path& instantane) {
  ResultatRestauration r;
  if (examiner_base(instantane) != EtatBase::Saine) {
    r.erreur = "la sauvegarde choisie est endommagée ou illisible : " + vers_utf8(instantane);
    return r;
  }
  const EtatBase etat = examiner_base(db_path);
  if (etat == EtatBase::Endommagee || etat == EtatBase::Vide) return remplacer_base_endommagee(db_path, instantane);
  std::string raison;
  if (etat == EtatBase::Absente) {
    r.succes = copier_si_absent(instantane, db_path, &raison);
    r.erreur = raison;
    return r;
  }
  // Without a copy of what is replaced, a wrong choice could not be undone.
  r.etat_remplace = ecrire_instantane(db_path, ActionInstantane::AvantRestauration, &raison);
  if (!r.etat_remplace) {
    r.erreur = "l'état actuel n'a pas pu être sauvegardé d'abord : " + raison;
    return r;
  }
  try {
    remplacer_contenu(db_path, instantane);
    r.succes = true;
  } catch (const std::exception& e) {
    r.erreur = raison_erreur(e);
  }
  appliquer_retention(db_path);
  return r;
}

}  // namespace korvalis
