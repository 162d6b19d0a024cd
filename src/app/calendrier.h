#pragma once
// The month arithmetic of the date picker: French month names, weeks starting on Monday.
#include <string>
#include <string_view>

#include "app/menu_principal.h"

namespace korvalis {

struct Mois {
  int mois = 1;  // 1..12
  int annee = 2000;
  bool operator==(const Mois&) const = default;
};

// "janvier" .. "décembre"
const char* nom_mois(int mois);
// «Mars 2026»: the month name with a capital initial, then the year.
std::string libelle_mois(const Mois& m);

Mois mois_precedent(const Mois& m);
Mois mois_suivant(const Mois& m);

// Blank cells before the 1st in a week that starts on Monday (0 when the 1st is a Monday).
int cases_vides_avant(const Mois& m);

// The month of the typed text read as day/month/year, or of `aujourdhui` when it is not a date.
Mois mois_initial(std::string_view texte, const DateCalendrier& aujourdhui);
DateCalendrier date_du_jour();

// dd/mm/yyyy
std::string ecrire_date(const DateCalendrier& d);

inline constexpr const char* JOURS_SEMAINE[] = {"Lu", "Ma", "Me", "Je", "Ve", "Sa", "Di"};

}  // namespace korvalis
