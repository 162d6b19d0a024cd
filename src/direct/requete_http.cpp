#include "direct/requete_http.h"

#include <algorithm>
#include <optional>

namespace korvalis {

namespace {

bool est_chiffre(char c) { return c >= '0' && c <= '9'; }

// The characters of a method or a header name.
bool est_jeton(std::string_view v) {
  if (v.empty()) return false;
  return std::all_of(v.begin(), v.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

bool est_blanc(char c) { return c == ' ' || c == '\t'; }

std::string_view sans_blancs(std::string_view v) {
  while (!v.empty() && est_blanc(v.front())) v.remove_prefix(1);
  while (!v.empty() && est_blanc(v.back())) v.remove_suffix(1);
  return v;
}

// Header names and tokens are ASCII: only A-Z change.
std::string en_minuscules(std::string_view v) {
  std::string s(v);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// 0 when the line is "METHOD SP target SP HTTP/1.x", else the status of the refusal.
int lire_ligne_requete(std::string_view ligne, RequeteHttp& r) {
  const std::size_t a = ligne.find(' ');
  const std::size_t b = a == std::string_view::npos ? a : ligne.find(' ', a + 1);
  if (b == std::string_view::npos) return 400;
  const std::string_view methode = ligne.substr(0, a);
  const std::string_view cible = ligne.substr(a + 1, b - a - 1);
  const std::string_view version = ligne.substr(b + 1);
  if (!est_jeton(methode)) return 400;
  // Origin form only: the pages ask for their own paths; every byte visible ASCII.
  if (cible.empty() || cible.front() != '/') return 400;
  if (!std::all_of(cible.begin(), cible.end(), [](char c) { return c > 0x20 && c < 0x7f; })) return 400;
  if (version.size() != 8 || !version.starts_with("HTTP/") || !est_chiffre(version[5]) || version[6] != '.' ||
      !est_chiffre(version[7])) {
    return 400;
  }
  if (version[5] != '1' || version[7] > '1') return 505;
  r.methode = methode;
  r.cible = cible;
  r.version = version[7] == '0' ? 10 : 11;
  return 0;
}

// 0 when the line is "name: value", else 400. Folded lines (a line that starts with a blank) are
// refused, as are control characters in a value.
int lire_entete(std::string_view ligne, RequeteHttp& r) {
  const std::size_t deux_points = ligne.find(':');
  if (deux_points == std::string_view::npos || deux_points == 0) return 400;
  const std::string_view nom = ligne.substr(0, deux_points);
  if (!est_jeton(nom)) return 400;
  const std::string_view valeur = sans_blancs(ligne.substr(deux_points + 1));
  const bool controle = std::any_of(valeur.begin(), valeur.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
  });
  if (controle) return 400;
  r.entetes.emplace_back(en_minuscules(nom), std::string(valeur));
  return 0;
}

// Once the head is read: 0, or the refusal. A body is taken only of a known length within `permis`
// (413 otherwise, chunks included); a length that cannot be trusted, or two ways of framing the
// body at once, is a 400.
int verifier_entetes(const RequeteHttp& r, std::size_t permis, std::size_t& longueur_corps) {
  longueur_corps = 0;
  if (r.version == 11 && r.nombre("host") != 1) return 400;
  std::optional<long long> longueur;
  for (const auto& [nom, valeur] : r.entetes) {
    if (nom != "content-length") continue;
    // At most 18 digits: the value always fits in a long long.
    if (valeur.empty() || valeur.size() > 18 || !std::all_of(valeur.begin(), valeur.end(), est_chiffre)) return 400;
    long long n = 0;
    for (char c : valeur) n = n * 10 + (c - '0');
    if (longueur && *longueur != n) return 400;
    longueur = n;
  }
  const bool transfert = r.nombre("transfer-encoding") > 0;
  if (transfert && longueur) return 400;
  if (transfert || longueur.value_or(0) > static_cast<long long>(permis)) return 413;
  longueur_corps = static_cast<std::size_t>(longueur.value_or(0));
  return 0;
}

}  // namespace

std::string RequeteHttp::valeur(std::string_view nom) const {
  for (const auto& [n, v] : entetes) {
    if (n == nom) return v;
  }
  return {};
}

int RequeteHttp::nombre(std::string_view nom) const {
  return static_cast<int>(std::count_if(entetes.begin(), entetes.end(), [&](const auto& e) { return e.first == nom; }));
}

bool RequeteHttp::contient_jeton(std::string_view nom, std::string_view jeton) const {
  const std::string cherche = en_minuscules(jeton);
  for (const auto& [n, v] : entetes) {
    if (n != nom) continue;
    std::string_view reste = v;
    while (true) {
      const std::size_t virgule = reste.find(',');
      if (en_minuscules(sans_blancs(reste.substr(0, virgule))) == cherche) return true;
      if (virgule == std::string_view::npos) break;
      reste.remove_prefix(virgule + 1);
    }
  }
  return false;
}

bool RequeteHttp::garder_ouverte() const { return version == 11 && !contient_jeton("connection", "close"); }

LecteurRequeteHttp::Lecture LecteurRequeteHttp::echec(int statut) {
  erreur_ = statut;
  return {Etat::Erreur, statut, courante_};
}

LecteurRequeteHttp::Lecture LecteurRequeteHttp::lire() {
  if (erreur_) return {Etat::Erreur, erreur_, courante_};
  if (corps_attendu_ > 0) {
    if (tampon_.size() < corps_attendu_) return {};
    courante_.corps = tampon_.substr(0, corps_attendu_);
    tampon_.erase(0, corps_attendu_);
    corps_attendu_ = 0;
    RequeteHttp r = std::move(courante_);
    courante_ = {};
    return {Etat::Complete, 0, std::move(r)};
  }
  while (true) {
    const std::size_t fin = tampon_.find('\n', debut_ligne_);
    const bool finie = fin != std::string::npos;
    // Every limit is checked on what is already there, so that a line that never ends is refused
    // as soon as it is too long, not when (if ever) its end comes.
    const std::size_t jusqua = finie ? fin + 1 : tampon_.size();
    const std::size_t longueur = jusqua - debut_ligne_;
    if (!ligne_requete_lue_ && longueur > limites_.ligne_requete + 2) return echec(414);
    if (ligne_requete_lue_ && longueur > limites_.ligne_entete + 2) return echec(431);
    if (jusqua > limites_.total) return echec(431);
    if (!finie) return {};
    if (fin == debut_ligne_ || tampon_[fin - 1] != '\r') return echec(400);
    const std::string_view ligne(tampon_.data() + debut_ligne_, fin - 1 - debut_ligne_);
    debut_ligne_ = fin + 1;

    if (!ligne_requete_lue_) {
      // An empty line before a request is what some clients leave after the previous one.
      if (ligne.empty()) continue;
      if (const int s = lire_ligne_requete(ligne, courante_)) return echec(s);
      ligne_requete_lue_ = true;
      continue;
    }
    if (!ligne.empty()) {
      if (static_cast<int>(courante_.entetes.size()) >= limites_.entetes) return echec(431);
      if (const int s = lire_entete(ligne, courante_)) return echec(s);
      continue;
    }
    // The empty line that ends the head.
    tampon_.erase(0, debut_ligne_);
    debut_ligne_ = 0;
    ligne_requete_lue_ = false;
    std::size_t corps = 0;
    if (const int s = verifier_entetes(courante_, permis_ ? permis_(courante_) : 0, corps)) return echec(s);
    if (corps > 0) {
      corps_attendu_ = corps;
      return lire();
    }
    RequeteHttp r = std::move(courante_);
    courante_ = {};
    return {Etat::Complete, 0, std::move(r)};
  }
}

std::string LecteurRequeteHttp::prendre_reste() {
  std::string reste = std::move(tampon_);
  tampon_.clear();
  debut_ligne_ = 0;
  ligne_requete_lue_ = false;
  courante_ = {};
  corps_attendu_ = 0;
  return reste;
}

}  // namespace korvalis
