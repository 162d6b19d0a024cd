#include "direct/qt_requete_http.h"

#include <QList>

#include <algorithm>

namespace korvalis {

namespace {

// The characters of a method or a header name.
bool est_jeton(QByteArrayView v) {
  if (v.isEmpty()) return false;
  return std::all_of(v.begin(), v.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
  });
}

bool est_blanc(char c) { return c == ' ' || c == '\t'; }

QByteArrayView sans_blancs(QByteArrayView v) {
  while (!v.isEmpty() && est_blanc(v.front())) v = v.sliced(1);
  while (!v.isEmpty() && est_blanc(v.back())) v.chop(1);
  return v;
}

// 0 when the line is "METHOD SP target SP HTTP/1.x", else the status of the refusal.
int lire_ligne_requete(QByteArrayView ligne, RequeteHttp& r) {
  const qsizetype a = ligne.indexOf(' ');
  const qsizetype b = a < 0 ? -1 : ligne.sliced(a + 1).indexOf(' ');
  if (a < 0 || b < 0) return 400;
  const QByteArrayView methode = ligne.first(a);
  const QByteArrayView cible = ligne.sliced(a + 1, b);
  const QByteArrayView version = ligne.sliced(a + 1 + b + 1);
  if (!est_jeton(methode)) return 400;
  // Origin form only: the pages ask for their own paths; every byte visible ASCII.
  if (cible.isEmpty() || cible.front() != '/') return 400;
  if (!std::all_of(cible.begin(), cible.end(), [](char c) { return c > 0x20 && c < 0x7f; })) return 400;
  const auto chiffre = [](char c) { return c >= '0' && c <= '9'; };
  if (version.size() != 8 || !version.startsWith("HTTP/") || !chiffre(version[5]) || version[6] != '.' ||
      !chiffre(version[7])) {
    return 400;
  }
  if (version[5] != '1' || version[7] > '1') return 505;
  r.methode = methode.toByteArray();
  r.cible = cible.toByteArray();
  r.version = version[7] == '0' ? 10 : 11;
  return 0;
}

// 0 when the line is "name: value", else 400. Folded lines (a line that starts with a blank) are
// refused, as are control characters in a value.
int lire_entete(QByteArrayView ligne, RequeteHttp& r) {
  const qsizetype deux_points = ligne.indexOf(':');
  if (deux_points <= 0) return 400;
  const QByteArrayView nom = ligne.first(deux_points);
  if (!est_jeton(nom)) return 400;
  const QByteArrayView valeur = sans_blancs(ligne.sliced(deux_points + 1));
  const bool controle = std::any_of(valeur.begin(), valeur.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
  });
  if (controle) return 400;
  r.entetes.emplace_back(nom.toByteArray().toLower(), valeur.toByteArray());
  return 0;
}

// Once the head is read: 0, or the refusal. A body is never taken (413): the server only answers
// GET; a length that cannot be trusted, or two ways of framing the body at once, is a 400.
int verifier_entetes(const RequeteHttp& r) {
  if (r.version == 11 && r.nombre("host") != 1) return 400;
  QByteArray longueur;
  for (const auto& [nom, valeur] : r.entetes) {
    if (nom != "content-length") continue;
    if (valeur.isEmpty() || valeur.size() > 18 ||
        !std::all_of(valeur.begin(), valeur.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return 400;
    }
    if (!longueur.isEmpty() && longueur.toLongLong() != valeur.toLongLong()) return 400;
    longueur = valeur;
  }
  const bool transfert = r.nombre("transfer-encoding") > 0;
  if (transfert && !longueur.isEmpty()) return 400;
  if (transfert || longueur.toLongLong() > 0) return 413;
  return 0;
}

}  // namespace

QByteArray RequeteHttp::valeur(QByteArrayView nom) const {
  for (const auto& [n, v] : entetes) {
    if (n == nom) return v;
  }
  return {};
}

int RequeteHttp::nombre(QByteArrayView nom) const {
  return static_cast<int>(std::count_if(entetes.begin(), entetes.end(), [&](const auto& e) { return e.first == nom; }));
}

bool RequeteHttp::contient_jeton(QByteArrayView nom, QByteArrayView jeton) const {
  const QByteArray cherche = jeton.toByteArray().toLower();
  for (const auto& [n, v] : entetes) {
    if (n != nom) continue;
    for (const QByteArray& j : v.split(',')) {
      if (j.trimmed().toLower() == cherche) return true;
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
  while (true) {
    const qsizetype fin = tampon_.indexOf('\n', debut_ligne_);
    // Every limit is checked on what is already there, so that a line that never ends is refused
    // as soon as it is too long, not when (if ever) its end comes.
    const qsizetype longueur = (fin < 0 ? tampon_.size() : fin + 1) - debut_ligne_;
    if (!ligne_requete_lue_ && longueur > limites_.ligne_requete + 2) return echec(414);
    if (ligne_requete_lue_ && longueur > limites_.ligne_entete + 2) return echec(431);
    if ((fin < 0 ? tampon_.size() : fin + 1) > limites_.total) return echec(431);
    if (fin < 0) return {};
    if (fin == debut_ligne_ || tampon_[fin - 1] != '\r') return echec(400);
    const QByteArrayView ligne(tampon_.constData() + debut_ligne_, fin - 1 - debut_ligne_);
    debut_ligne_ = fin + 1;

    if (!ligne_requete_lue_) {
      // An empty line before a request is what some clients leave after the previous one.
      if (ligne.isEmpty()) continue;
      if (const int s = lire_ligne_requete(ligne, courante_)) return echec(s);
      ligne_requete_lue_ = true;
      continue;
    }
    if (!ligne.isEmpty()) {
      if (static_cast<int>(courante_.entetes.size()) >= limites_.entetes) return echec(431);
      if (const int s = lire_entete(ligne, courante_)) return echec(s);
      continue;
    }
    // The empty line that ends the head.
    tampon_.remove(0, debut_ligne_);
    debut_ligne_ = 0;
    ligne_requete_lue_ = false;
    RequeteHttp r = std::move(courante_);
    courante_ = {};
    if (const int s = verifier_entetes(r)) {
      courante_ = r;
      return echec(s);
    }
    return {Etat::Complete, 0, std::move(r)};
  }
}

QByteArray LecteurRequeteHttp::prendre_reste() {
  QByteArray reste = std::move(tampon_);
  tampon_.clear();
  debut_ligne_ = 0;
  ligne_requete_lue_ = false;
  courante_ = {};
  return reste;
}

}  // namespace korvalis
