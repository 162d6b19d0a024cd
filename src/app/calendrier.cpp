/*
 * Works out which month a calendar grid opens on, how its cells and labels are laid out and how a
 * date is written. Everything is calculated from the values passed in, except today's date, which
 * comes from the local clock.
 */
#include "app/calendrier.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "base/texte.h"
#include "platform/environnement.h"

namespace korvalis {

namespace {
constexpr const char* NOMS_MOIS[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                     "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
}

const char* nom_mois(int mois) { return (mois >= 1 && mois <= 12) ? NOMS_MOIS[mois - 1] : ""; }

std::string libelle_mois(const Mois& m) {
  std::string nom = nom_mois(m.mois);
  // Every month name starts with an ASCII letter.
  if (!nom.empty()) nom[0] = static_cast<char>(nom[0] - 'a' + 'A');
  return nom + " " + std::to_string(m.annee);
}

// January wraps to December of the year before: {1, 2026} gives {12, 2025}.
Mois mois_precedent(const Mois& m) { return m.mois == 1 ? Mois{12, m.annee - 1} : Mois{m.mois - 1, m.annee}; }
Mois mois_suivant(const Mois& m) { return m.mois == 12 ? Mois{1, m.annee + 1} : Mois{m.mois + 1, m.annee}; }

int cases_vides_avant(const Mois& m) {
  using namespace std::chrono;
  const year_month_day premier{year{m.annee}, month{static_cast<unsigned>(m.mois)}, day{1}};
  // ISO numbers Monday 1 to Sunday 7, hence the minus one: 1 March 2026 is a Sunday, so 7 - 1 = 6
  // blanks. The month must be 1 to 12 for the date to convert.
  return static_cast<int>(weekday{sys_days{premier}}.iso_encoding()) - 1;
}

Mois mois_initial(std::string_view texte, const DateCalendrier& aujourdhui) {
  if (const auto d = lire_date_jjmmaaaa(trim(texte))) return {d->mois, d->annee};
  return {aujourdhui.mois, aujourdhui.annee};
}

DateCalendrier date_du_jour() {
  const std::tm local = heure_locale();
  // std::tm counts months from 0 and years from 1900.
  return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

std::string ecrire_date(const DateCalendrier& d) {
  char tampon[16];
  std::snprintf(tampon, sizeof tampon, "%02d/%02d/%04d", d.jour, d.mois, d.annee);
  return tampon;
}

}  // namespace korvalis
