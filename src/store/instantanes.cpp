#include "store/instantanes.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>
#include <tuple>

#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "platform/environnement.h"
#include "platform/erreur_systeme.h"
#include "platform/fichier_sur.h"
#include "store/changements_sqlite.h"
#include "store/gestion_bdd.h"
#include "store/journal_instantanes.h"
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

constexpr long long MS_PAR_HEURE = 3'600'000;

HorlogeInstantanes& horloge() {
  static HorlogeInstantanes h;
  return h;
}

long long secondes_de(long long ms) { return ms >= 0 ? ms / 1000 : (ms - 999) / 1000; }

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar): the UTC names
// need no time zone, and the library's timegm is not portable.
long long jours_depuis_civil(long long a, int m, int j) {
  a -= m <= 2;
  const long long ere = (a >= 0 ? a : a - 399) / 400;
  const long long ae = a - ere * 400;
  const long long jda = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + j - 1;
  const long long jde = ae * 365 + ae / 4 - ae / 100 + jda;
  return ere * 146097 + jde - 719468;
}

Horodatage horodatage_utc(long long ms) {
  const long long s = secondes_de(ms);
  long long jours = s >= 0 ? s / 86400 : (s - 86399) / 86400;
  const long long dans_jour = s - jours * 86400;
  jours += 719468;
  const long long ere = (jours >= 0 ? jours : jours - 146096) / 146097;
  const long long jde = jours - ere * 146097;
  const long long ae = (jde - jde / 1460 + jde / 36524 - jde / 146096) / 365;
  const long long jda = jde - (365 * ae + ae / 4 - ae / 100);
  const long long mp = (5 * jda + 2) / 153;
  const int j = static_cast<int>(jda - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const long long a = ae + ere * 400 + (m <= 2);
  return {static_cast<int>(a), m, j, static_cast<int>(dans_jour / 3600), static_cast<int>(dans_jour / 60 % 60),
          static_cast<int>(dans_jour % 60), static_cast<int>(ms - s * 1000)};
}

long long ms_utc(const Horodatage& h) {
  return ((jours_depuis_civil(h.annee, h.mois, h.jour) * 24 + h.heure) * 60 + h.minute) * 60'000 +
         h.seconde * 1000LL + h.milliseconde;
}

// An older name's local time as an instant (an hour the clocks went back through is ambiguous).
long long ms_local(const Horodatage& h) {
  std::tm t{};
  t.tm_year = h.annee - 1900;
  t.tm_mon = h.mois - 1;
  t.tm_mday = h.jour;
  t.tm_hour = h.heure;
  t.tm_min = h.minute;
  t.tm_sec = h.seconde;
  t.tm_isdst = -1;
  const std::time_t secondes = std::mktime(&t);
  if (secondes == static_cast<std::time_t>(-1)) return ms_utc(h);
  return static_cast<long long>(secondes) * 1000 + h.milliseconde;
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
    const long long ia = instant_ms(a.nom), ib = instant_ms(b.nom);
    return std::tie(ia, a.chemin) < std::tie(ib, b.chemin);
  });
  return trouves;
}

long long compter(SQLite::Database& db, const std::string& table, const std::string& condition = "") {
  if (!table_existe(db, table)) return 0;
  // Table names and conditions are this file's own constants, never data.
  return db.execAndGet("SELECT COUNT(*) FROM " + table + (condition.empty() ? "" : " WHERE " + condition)).getInt64();
}

Instantane decrire(const Trouve& t) {
  Instantane i{t.chemin,     std::nullopt, t.nom.horodatage,  t.nom.action,
               std::nullopt, std::nullopt, std::nullopt, instant_ms(t.nom)};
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

// What a full copy holds, read with it, so that a chain of changes can start from it.
struct EtatCopie {
  std::uint32_t compteur = 0;
  long long combattants = 0, combats = 0, resultats = 0;
  std::optional<std::string> sequences;
};

// Copies the committed state of `source` into a new database file at `cible`, inside one read
// transaction so that the counter and the figures are those of the copy.
//
// In the rollback-journal mode of our files, the shared lock that read takes keeps every writer
// out, and the file holds exactly the committed state: its bytes are copied as they are, through
// the connection's own open file, several times faster than the online backup walks its pages.
// A file someone put in WAL mode keeps part of its state in the "-wal" file: it goes through the
// online backup. Either way a failed copy is a temporary file that is thrown away, and the copy is
// forced to disk before it takes its name unless `mise` leaves it to the system (ecrire_instantane).
EtatCopie copier_en_ligne(SQLite::Database& source, const fs::path& cible, MiseSurDisque mise) {
  SQLite::Transaction lecture(source, SQLite::TransactionBehavior::DEFERRED);
  EtatCopie etat;
  etat.combattants = compter(source, "combattants");  // the first read takes the shared lock
  etat.combats = compter(source, "combats");
  etat.resultats = compter(source, "combats", SQL_COMBAT_DECIDE);
  etat.compteur = compteur_modifications(source);
  etat.sequences = lire_sequences(source);
  if (source.execAndGet("PRAGMA journal_mode").getString() != "wal") {
    std::uint64_t position = 0;
    const LecteurOctets lire = [&](char* tampon, std::size_t n) -> std::optional<std::size_t> {
      const std::size_t lus = lire_fichier_base(source, position, tampon, n);
      position += lus;
      return lus;
    };
    std::string raison;
    if (!ecrire_fichier_nouveau(cible, lire, taille_fichier_base(source), source.getFilename(), &raison, mise)) {
      throw std::runtime_error(raison);
    }
  } else {
    SQLite::Database copie(vers_utf8(cible), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    copie.exec("PRAGMA journal_mode = OFF");
    copie.exec(mise == MiseSurDisque::Forcee ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF");
    SQLite::Backup sauvegarde(copie, source);
    exiger_copie_complete(sauvegarde.executeStep(-1));
  }
  lecture.commit();
  return etat;
}

// The first free name from `instant` on, which then holds the millisecond the name carries.
std::optional<fs::path> nom_libre(const fs::path& db_path, ActionInstantane action, long long& instant) {
  const fs::path dossier = dossier_instantanes(db_path);
  const std::string base = nom_base(db_path);
  for (int essai = 0; essai < ESSAIS_NOM_LIBRE; ++essai, ++instant) {
    const fs::path chemin = dossier / depuis_utf8(nom_instantane(base, instant, code_action(action)));
    std::error_code ec;
    if (!fs::exists(chemin, ec) && !ec) return chemin;
  }
  return std::nullopt;
}

// Records a new full copy in the journal as the start of a chain that the next action may follow.
// A journal that cannot be written only means that the next action copies again.
void noter_copie(const fs::path& db_path, const fs::path& copie, ActionInstantane action, long long instant,
                 const EtatCopie& etat) noexcept {
  try {
    JournalInstantanes journal(db_path, true);
    PointJournal p;
    p.instant_ms = instant;
    p.action = code_action(action);
    p.copie = vers_utf8(copie.filename());
    p.compteur = etat.compteur;
    p.sequences = etat.sequences;
    p.combattants = etat.combattants;
    p.combats = etat.combats;
    p.resultats = etat.resultats;
    const long long id = journal.ajouter(p);
    noter_suite_chaine(db_path, SuiteChaine{id, etat.compteur, 0, instant / MS_PAR_HEURE, etat.combattants,
                                            etat.combats, etat.resultats});
  } catch (const std::exception& e) {
    noter_suite_chaine(db_path, std::nullopt);
    try {
      std::cerr << "⚠️ Journal des sauvegardes non mis à jour : " << raison_erreur(e) << '\n';
    } catch (...) {
    }
  }
}

// The snapshot itself, without the rolling window (a restoration applies it only once done, so
// that it never deletes the snapshot being restored).
//
// The copy of the state an action has just committed is not forced to disk (Differee): the
// competition file holds that state already, forced at its commit. A power cut may lose the copy or
// leave it torn under its name, like the points of the journal, which are never forced either; the
// file stays whole, the program that starts again begins a new chain with a new copy at its first
// action (the chain's follow-up is known to the running program only), and a torn copy fails the
// check that every restoration and every search for a sound snapshot makes first (examiner_base).
// A copy of a state about to be replaced (before a validation, before a restoration) is the only
// one left of it: forced.
std::optional<fs::path> ecrire_instantane(const fs::path& db_path, ActionInstantane action, std::string* erreur,
                                          MiseSurDisque mise = MiseSurDisque::Forcee) {
  std::string raison;
  const auto echec = [&](std::string texte) -> std::optional<fs::path> {
    if (erreur) *erreur = std::move(texte);
    return std::nullopt;
  };
  try {
    SQLite::Database source(vers_utf8(db_path), SQLite::OPEN_READONLY, ATTENTE_INSTANTANE_MS);
    if (!creer_dossier(dossier_instantanes(db_path), &raison)) return echec(raison);
    long long instant = instant_instantanes_ms();
    const auto cible = nom_libre(db_path, action, instant);
    if (!cible) return echec("aucun nom libre dans " + vers_utf8(dossier_instantanes(db_path)));
    EtatCopie etat;
    const bool ecrit = ecrire_par_fichier_temporaire(
        *cible, [&](const fs::path& temporaire, std::string*) {
          etat = copier_en_ligne(source, temporaire, mise);
          return true;
        },
        &raison, mise);
    if (!ecrit) return echec(raison);
    noter_copie(db_path, *cible, action, instant, etat);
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

void definir_horloge_instantanes(HorlogeInstantanes h) { horloge() = std::move(h); }

long long instant_instantanes_ms() {
  const auto maintenant = horloge() ? horloge()() : Horloge::now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(maintenant.time_since_epoch()).count();
}

Horodatage horodatage_local(long long ms) {
  const long long secondes = secondes_de(ms);
  const std::tm l = heure_locale(static_cast<std::time_t>(secondes));
  return {l.tm_year + 1900, l.tm_mon + 1, l.tm_mday, l.tm_hour, l.tm_min, l.tm_sec,
          static_cast<int>(ms - secondes * 1000)};
}

namespace {

std::string nom_date(std::string_view nom_base, const Horodatage& h, const char* marque, std::string_view code) {
  char t[40];
  std::snprintf(t, sizeof t, "_%04d%02d%02d_%02d%02d%02d_%03d%s_", h.annee, h.mois, h.jour, h.heure, h.minute,
                h.seconde, h.milliseconde, marque);
  return std::string(nom_base) + t + std::string(code) + ".db";
}

}  // namespace

std::string nom_instantane(std::string_view nom_base, long long instant_ms, std::string_view code) {
  return nom_date(nom_base, horodatage_utc(instant_ms), "Z", code);
}

std::string nom_instantane(std::string_view nom_base, const Horodatage& h, std::string_view code) {
  return nom_date(nom_base, h, "", code);
}

std::optional<NomInstantane> lire_nom_instantane(std::string_view nom_base, std::string_view nom_fichier) {
  // "<base>_" then "yyyymmdd_hhmmss_mmm" (19 characters), "Z" for a UTC name, "_", a code, ".db".
  constexpr std::size_t LONGUEUR_DATE = 19;
  const std::string debut = std::string(nom_base) + "_";
  if (!nom_fichier.starts_with(debut) || !nom_fichier.ends_with(".db")) return std::nullopt;
  const std::string_view reste = nom_fichier.substr(debut.size(), nom_fichier.size() - debut.size() - 3);
  if (reste.size() <= LONGUEUR_DATE + 1 || reste[8] != '_' || reste[15] != '_') return std::nullopt;
  const bool utc = reste[LONGUEUR_DATE] == 'Z';
  const std::size_t separateur = LONGUEUR_DATE + (utc ? 1 : 0);
  if (reste.size() <= separateur + 1 || reste[separateur] != '_') return std::nullopt;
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
  const std::string action(reste.substr(separateur + 1));
  if (!utc) return NomInstantane{h, action, std::nullopt};
  const long long instant = ms_utc(h);
  return NomInstantane{horodatage_local(instant), action, instant};
}

long long instant_ms(const NomInstantane& nom) { return nom.instant_utc_ms ? *nom.instant_utc_ms : ms_local(nom.horodatage); }

namespace {
std::optional<fs::path> creer_instantane(const fs::path& db_path, ActionInstantane action, std::string* erreur,
                                         MiseSurDisque mise) {
  auto chemin = ecrire_instantane(db_path, action, erreur, mise);
  if (chemin) appliquer_retention(db_path);
  return chemin;
}
}  // namespace

std::optional<fs::path> creer_instantane(const fs::path& db_path, ActionInstantane action, std::string* erreur) {
  return creer_instantane(db_path, action, erreur, MiseSurDisque::Forcee);
}

void instantane_apres_action(const fs::path& db_path, ActionInstantane action) noexcept {
  std::optional<std::string> echec;
  try {
    std::string raison;
    if (!creer_instantane(db_path, action, &raison, MiseSurDisque::Differee)) {
      echec = raison.empty() ? "erreur inconnue" : raison;
    }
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
  std::set<long long> heures_vues;
  for (std::size_t i = 0; i < croissants.size(); ++i) {
    const long long ms = instant_ms(croissants[i]);
    const long long heure = ms >= 0 ? ms / MS_PAR_HEURE : (ms - MS_PAR_HEURE + 1) / MS_PAR_HEURE;
    const bool premier_de_l_heure = heures_vues.insert(heure).second;
    if (i < premier_recent && !premier_de_l_heure && !instantane_permanent(croissants[i].action)) {
      a_supprimer.push_back(i);
    }
  }
  return a_supprimer;
}

namespace {

// Every point a competition's folder holds, full copies and points of the journal, in time order.
struct Point {
  NomInstantane nom;
  std::optional<std::size_t> fichier;   // a full copy: its index among the files
  std::optional<PointJournal> journal;  // a point of the journal
  std::string racine;                   // the file name of the copy the point's chain starts at
};
struct Points {
  std::vector<Trouve> fichiers;
  std::vector<Point> points;
  std::vector<long long> lignes_orphelines;  // rows of the journal that nothing can use any more
};

Points tous_les_points(const fs::path& db_path) {
  Points r;
  r.fichiers = trouver(db_path);
  std::set<std::string> presents;
  for (std::size_t i = 0; i < r.fichiers.size(); ++i) {
    const std::string nom = vers_utf8(r.fichiers[i].chemin.filename());
    presents.insert(nom);
    r.points.push_back({r.fichiers[i].nom, i, std::nullopt, nom});
  }
  std::vector<PointJournal> lignes;
  if (JournalInstantanes::existe(db_path)) {
    try {
      lignes = JournalInstantanes(db_path, false).points();
    } catch (const std::exception& e) {
      std::cerr << "⚠️ Journal des sauvegardes illisible : " << raison_erreur(e) << '\n';
    }
  }
  // A point belongs to the chain of the point it follows, when the link holds and that chain's
  // copy is still there.
  std::map<long long, std::pair<std::string, std::uint32_t>> chaines;  // id -> (root, counter)
  for (auto& l : lignes) {
    std::string racine;
    if (l.copie) {
      racine = presents.contains(*l.copie) ? *l.copie : "";
    } else if (const auto it = chaines.find(l.precedent); it != chaines.end() && it->second.second == l.compteur_avant) {
      racine = it->second.first;
    }
    if (racine.empty()) {
      r.lignes_orphelines.push_back(l.id);
      continue;
    }
    chaines[l.id] = {racine, l.compteur};
    if (l.copie) continue;  // the file itself is the point
    NomInstantane nom{horodatage_local(l.instant_ms), l.action, l.instant_ms};
    r.points.push_back({std::move(nom), std::nullopt, std::move(l), racine});
  }
  // At the same instant a copy comes before the points that follow it.
  std::stable_sort(r.points.begin(), r.points.end(), [](const Point& a, const Point& b) {
    const long long ia = instant_ms(a.nom), ib = instant_ms(b.nom);
    if (ia != ib) return ia < ib;
    return a.fichier.has_value() && !b.fichier.has_value();
  });
  return r;
}

Instantane decrire_point(const Points& tous, const Point& p) {
  if (p.fichier) return decrire(tous.fichiers[*p.fichier]);
  const PointJournal& j = *p.journal;
  return {fs::path(), j.id, p.nom.horodatage, j.action, j.combattants, j.combats, j.resultats, j.instant_ms};
}

}  // namespace

std::size_t appliquer_retention(const fs::path& db_path) {
  const Points tous = tous_les_points(db_path);
  std::vector<NomInstantane> noms;
  for (const auto& p : tous.points) noms.push_back(p.nom);
  const auto hors_fenetre = instantanes_a_supprimer(noms);
  const std::set<std::size_t> hors(hors_fenetre.begin(), hors_fenetre.end());
  // From the newest back: a point outside the window stays when a kept point is rebuilt from it.
  std::set<std::string> chaines_gardees;
  std::vector<long long> lignes = tous.lignes_orphelines;
  std::size_t supprimes = 0;
  for (std::size_t i = tous.points.size(); i-- > 0;) {
    const Point& p = tous.points[i];
    if (!hors.contains(i) || chaines_gardees.contains(p.racine)) {
      chaines_gardees.insert(p.racine);
      continue;
    }
    if (p.journal) {
      lignes.push_back(p.journal->id);
      ++supprimes;
      continue;
    }
    const fs::path& chemin = tous.fichiers[*p.fichier].chemin;
    std::error_code ec;
    if (fs::remove(chemin, ec)) ++supprimes;
    else if (ec) std::cerr << "⚠️ Sauvegarde ancienne non supprimée : " << vers_utf8(chemin) << " ("
                           << expliquer_erreur_systeme(ec) << ")\n";
  }
  if (!lignes.empty()) {
    try {
      JournalInstantanes(db_path, false).supprimer(lignes);
    } catch (const std::exception& e) {
      std::cerr << "⚠️ Journal des sauvegardes non allégé : " << raison_erreur(e) << '\n';
    }
  }
  // Clearly abandoned: a younger one may belong to a snapshot still being written.
  supprimer_debris(db_path, fs::file_time_type::clock::now() - AGE_DEBRIS);
  return supprimes;
}

std::size_t supprimer_instantanes_interrompus(const fs::path& db_path) {
  return supprimer_debris(db_path, fs::file_time_type::max());
}

std::vector<Instantane> lister_instantanes(const fs::path& db_path) {
  const Points tous = tous_les_points(db_path);
  std::vector<Instantane> liste;
  for (auto it = tous.points.rbegin(); it != tous.points.rend(); ++it) liste.push_back(decrire_point(tous, *it));
  return liste;
}

std::optional<Instantane> dernier_instantane_sain(const fs::path& db_path) {
  const Points tous = tous_les_points(db_path);
  std::map<std::string, bool> copies_saines;
  for (auto it = tous.points.rbegin(); it != tous.points.rend(); ++it) {
    auto [etat, nouveau] = copies_saines.try_emplace(it->racine, false);
    if (nouveau) etat->second = examiner_base(dossier_instantanes(db_path) / depuis_utf8(it->racine)) == EtatBase::Saine;
    if (etat->second) return decrire_point(tous, *it);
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

namespace {

ResultatRestauration restaurer_fichier(const fs::path& db_path, const fs::path& instantane) {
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

}  // namespace

ResultatRestauration restaurer_instantane(const fs::path& db_path, const fs::path& instantane) {
  auto r = restaurer_fichier(db_path, instantane);
  // Whatever happened, the file may no longer be at the state of the chain's last point.
  noter_suite_chaine(db_path, std::nullopt);
  return r;
}

ResultatRestauration restaurer_instantane(const fs::path& db_path, const Instantane& choisi) {
  if (!choisi.point) return restaurer_instantane(db_path, choisi.chemin);
  ResultatRestauration r;
  // Named as that point's copy would be, so that an interrupted restoration leaves a temporary
  // file that the folder's cleaning recognises.
  const fs::path cible = dossier_instantanes(db_path) /
                         depuis_utf8(nom_instantane(nom_base(db_path), instant_instantanes_ms(), choisi.action));
  CopieTemporaire temporaire(cible);
  try {
    reconstruire_point(db_path, *choisi.point, choisi.instant_ms, temporaire.chemin());
  } catch (const std::exception& e) {
    r.erreur = "la sauvegarde choisie ne peut pas être reconstituée : " + raison_erreur(e);
    return r;
  }
  return restaurer_instantane(db_path, temporaire.chemin());
}

}  // namespace korvalis
