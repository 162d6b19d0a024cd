#include "direct/qt_serveur_direct.h"

#include <QDateTime>
#include <QFile>
#include <QFutureWatcher>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <string>
#include <string_view>

#include "base/utils_paths.h"
#include "direct/requete_http.h"
#include "direct/websocket.h"
#include "platform/dossiers_application.h"
#include "platform/environnement.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace korvalis {

namespace fs = std::filesystem;

// One client's connection: HTTP requests one after the other, then, once upgraded, a WebSocket.
// The server owns it through the listening socket (its parent) and the list of connections.
class ConnexionDirect : public QObject {
 public:
  ConnexionDirect(QTcpSocket* s, QString c, QObject* parent)
      : QObject(parent), socket(s), cle(std::move(c)), lecteur(limites()) {
    s->setParent(this);
    limite.setSingleShot(true);
    attente.setSingleShot(true);
    activite_ms = QDateTime::currentMSecsSinceEpoch();
  }

  static LimitesHttp limites() {
    LimitesHttp l;
    l.total = ServeurDirect::MAX_OCTETS_REQUETE;
    return l;
  }

  QTcpSocket* socket;
  QString cle;  // the client's address, as counted against the caps and the rate
  LecteurRequeteHttp lecteur;
  std::string trames;  // what a WebSocket client sent that is not yet a whole frame
  QTimer limite;       // an HTTP connection, however busy, is closed after duree_connexion_http_ms
  // The shorter delays of an HTTP connection: idle between requests, a head under way, the close.
  QTimer attente;
  qint64 activite_ms = 0;  // when the client last sent anything (a WebSocket's silence is timed from it)
  bool websocket = false;
  bool tete_en_cours = false;  // part of a request came, not yet its end
  int servies = 0;             // requests answered on this connection
  bool derniere = false;  // the last answer is written and the connection is closing: nothing more is read
  bool envoi_ferme = false;  // the server's half of the connection is shut: only the client's close is awaited
};

namespace {

constexpr const char* TYPE_JSON = "application/json; charset=utf-8";

// What a client that does not read may leave in the server's memory: past this, its next request
// waits until the answers before it are sent (and a WebSocket that far behind is dropped).
constexpr qint64 MAX_OCTETS_EN_ATTENTE = 256 * 1024;

QByteArray raison(int statut) {
  switch (statut) {
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 409: return "Conflict";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 426: return "Upgrade Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
  }
}

const char* texte_erreur(int statut) {
  switch (statut) {
    case 404: return "Page introuvable";
    case 405: return "Méthode non autorisée";
    case 413: return "Requête trop volumineuse";
    case 414: return "Adresse trop longue";
    case 426: return "Version de WebSocket non prise en charge";
    case 429: return "Trop de requêtes";
    case 431: return "En-têtes trop volumineux";
    case 503: return "Trop de connexions";
    case 505: return "Version HTTP non prise en charge";
    default: return "Requête invalide";
  }
}

// The path and query of a request target, read apart from any host: the target is only ever a path
// here, so that "//x" cannot pass for an authority. Percent-escapes are decoded by path() and by
// the query's items.
QUrl url_de(std::string_view cible) {
  const std::size_t q = cible.find('?');
  const std::string_view chemin = cible.substr(0, q);
  QUrl url;
  url.setPath(QString::fromLatin1(chemin.data(), static_cast<qsizetype>(chemin.size())), QUrl::TolerantMode);
  if (q != std::string_view::npos) {
    const std::string_view requete = cible.substr(q + 1);
    url.setQuery(QString::fromLatin1(requete.data(), static_cast<qsizetype>(requete.size())), QUrl::TolerantMode);
  }
  return url;
}

std::string message_version(qint64 version) { return "{\"version\":" + std::to_string(version) + "}"; }

// The frames and the handshake are built by the Qt-free core as std::string: written out as they are.
void envoyer(QTcpSocket* socket, std::string_view octets) {
  socket->write(octets.data(), static_cast<qint64>(octets.size()));
}

// What the socket holds, up to `maximum` bytes, appended to `tampon`: one conversion per read.
void lire_dans(QTcpSocket* socket, qint64 maximum, std::string& tampon) {
  const QByteArray lus = socket->read(maximum);
  tampon.append(lus.constData(), static_cast<std::size_t>(lus.size()));
}

// Every file the pages need, with its type: nothing else is ever served from the folder.
const std::vector<std::pair<QString, QByteArray>>& fichiers_web() {
  static const std::vector<std::pair<QString, QByteArray>> f = {
      {"index.html", "text/html; charset=utf-8"},     {"cage.html", "text/html; charset=utf-8"},
      {"categorie.html", "text/html; charset=utf-8"}, {"recherche.html", "text/html; charset=utf-8"},
      {"style.css", "text/css; charset=utf-8"},       {"direct.js", "text/javascript; charset=utf-8"},
      {"bord-cage.html", "text/html; charset=utf-8"}, {"bord-cage.js", "text/javascript; charset=utf-8"},
  };
  return f;
}

long long maintenant() { return QDateTime::currentSecsSinceEpoch(); }

// An IPv4 client seen through an IPv6 socket (::ffff:a.b.c.d) is the same client as a.b.c.d.
QString cle_adresse(const QHostAddress& a) {
  bool v4 = false;
  const quint32 ip = a.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip).toString() : a.toString();
}

void decompter(QHash<QString, int>& compte, const QString& cle) {
  const auto it = compte.find(cle);
  if (it == compte.end()) return;
  if (--*it <= 0) compte.erase(it);
}

}  // namespace

std::vector<AdresseDiffusion> adresses_diffusion() {
  std::vector<AdresseDiffusion> a = {{"Cet ordinateur seulement (127.0.0.1)", QHostAddress(QHostAddress::LocalHost)}};
  for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
    const auto drapeaux = i.flags();
    if (!drapeaux.testFlag(QNetworkInterface::IsUp) || !drapeaux.testFlag(QNetworkInterface::IsRunning) ||
        drapeaux.testFlag(QNetworkInterface::IsLoopBack)) {
      continue;
    }
    for (const QNetworkAddressEntry& e : i.addressEntries()) {
      if (e.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
      a.push_back({i.humanReadableName() + " (" + e.ip().toString() + ")", e.ip()});
    }
  }
  return a;
}

ServeurDirect::ServeurDirect(fs::path db_path, fs::path config_db, OptionsServeurDirect options, QObject* parent)
    : QObject(parent), db_path_(std::move(db_path)), config_db_(std::move(config_db)), options_(std::move(options)) {
  veille_.setInterval(options_.veille_ms);
  connect(&veille_, &QTimer::timeout, this, [this] { verifier(false); });
  rafraichissement_.setInterval(options_.rafraichissement_ms);
  connect(&rafraichissement_, &QTimer::timeout, this, [this] { verifier(true); });
  ping_.setInterval(options_.ping_websocket_ms);
  connect(&ping_, &QTimer::timeout, this, &ServeurDirect::pinger);
}

ServeurDirect::~ServeurDirect() { arreter(); }

bool ServeurDirect::charger_pages(QString* erreur) {
  const fs::path dossier = options_.dossier_web.empty() ? resource_path("web") : options_.dossier_web;
  pages_.clear();
  for (const auto& [nom, type] : fichiers_web()) {
    QFile f(QString::fromStdString(vers_utf8(dossier / nom.toStdString())));
    if (!f.open(QIODevice::ReadOnly)) {
      if (erreur) *erreur = "Page introuvable : " + f.fileName();
      return false;
    }
    pages_.insert(nom, {200, type, f.readAll(), false});
  }
  pages_.insert("", pages_.value("index.html"));
  return true;
}

bool ServeurDirect::demarrer(QString* erreur) {
  arreter();
  if (!charger_pages(erreur)) return false;
  // Every socket is an open file: the caps are kept within what the system lets the process hold,
  // less what the program itself opens (databases, fonts, its folders).
  if (const long long fichiers = relever_limite_fichiers(); fichiers > 0) {
    const long long place = std::max(64LL, fichiers - 256);
    const long long voulu = static_cast<long long>(options_.max_connexions) + options_.max_websockets;
    if (voulu > place) {
      options_.max_connexions = static_cast<int>(std::max(16LL, options_.max_connexions * place / voulu));
      options_.max_websockets = static_cast<int>(std::max(16LL, options_.max_websockets * place / voulu));
      options_.max_connexions_par_adresse = std::min(options_.max_connexions_par_adresse, options_.max_connexions);
      options_.max_websockets_par_adresse = std::min(options_.max_websockets_par_adresse, options_.max_websockets);
    }
  }
  ecoute_ = std::make_unique<QTcpServer>();
  // A venue's phones arrive together when the doors open: the queue of connections not yet taken
  // is longer than Qt's 50, which would make a burst wait for the system's resend (a second).
  ecoute_->setListenBacklogSize(1024);
  connect(ecoute_.get(), &QTcpServer::newConnection, this, &ServeurDirect::nouvelles_connexions);
  if (!ecoute_->listen(options_.adresse, options_.port)) {
    if (erreur) *erreur = "Écoute impossible sur " + options_.adresse.toString() + " : " + ecoute_->errorString();
    ecoute_.reset();
    return false;
  }
  port_ = ecoute_->serverPort();
  veille_base_ = std::make_unique<VeilleBase>(db_path_);
  suivi_ = {};
  veille_base_->a_change();  // the reading below is of the file as it is now
  publier(lire_et_preparer(db_path_, config_db_, {}));
  veille_.start();
  rafraichissement_.start();
  ping_.start();
  return true;
}

void ServeurDirect::arreter() {
  veille_.stop();
  rafraichissement_.stop();
  ping_.stop();
  for (ConnexionDirect* c : connexions_) {
    QObject::disconnect(c->socket, nullptr, c, nullptr);
    c->socket->abort();
  }
  connexions_.clear();
  nb_http_ = nb_websockets_ = 0;
  http_par_adresse_.clear();
  websockets_par_adresse_.clear();
  ecoute_.reset();  // and with it every connection, its children
  port_ = 0;
  veille_base_.reset();
  desactiver_saisie_bord_cage();
}

void ServeurDirect::activer_saisie_bord_cage(std::shared_ptr<AccesBordCage> acces, ServicesBordCage services) {
  acces_bord_cage_ = std::move(acces);
  services_bord_cage_ = std::move(services);
}

void ServeurDirect::desactiver_saisie_bord_cage() {
  acces_bord_cage_.reset();
  services_bord_cage_ = {};
}

QString ServeurDirect::adresse_bord_cage(int cage, const std::string& code) const {
  const QString base = adresse_texte();
  if (base.isEmpty()) return {};
  return base + "bord-cage.html#cage=" + QString::number(cage) + "&code=" + QString::fromStdString(code);
}

bool ServeurDirect::actif() const { return ecoute_ && ecoute_->isListening(); }

QString ServeurDirect::adresse_texte() const {
  if (!actif()) return {};
  const QString hote = options_.adresse.protocol() == QAbstractSocket::IPv6Protocol
                           ? "[" + options_.adresse.toString() + "]"
                           : options_.adresse.toString();
  return "http://" + hote + ":" + QString::number(port_) + "/";
}

int ServeurDirect::clients_websocket() const {
  return static_cast<int>(std::count_if(connexions_.begin(), connexions_.end(), [](const ConnexionDirect* c) {
    return c->websocket && !c->derniere;
  }));
}

void ServeurDirect::verifier_maintenant() { verifier(false); }

void ServeurDirect::verifier(bool forcer) {
  if (!veille_base_) return;
  const bool change = veille_base_->a_change();
  if (!change && !forcer) return;
  if (lecture_en_cours_) {
    relire_ = true;
    return;
  }
  lancer_lecture();
}

ServeurDirect::Lecture ServeurDirect::lire_et_preparer(const fs::path& db_path, const fs::path& config_db,
                                                       SuiviResultats suivi) {
  InstantaneDirect i = lire_instantane_direct(db_path, config_db);
  Lecture l;
  l.lisible = i.lisible;
  const long long t = maintenant();
  observer(suivi, i, t);
  l.publication = std::make_shared<PublicationDirect>(std::move(i), suivi.heures(), t, suivi.premiere_lecture());
  l.suivi = std::move(suivi);
  return l;
}

// Reading a large event and writing its answers takes tens of milliseconds: done in the thread pool,
// so that the board, on the interface thread, never waits for the pages after a result.
void ServeurDirect::lancer_lecture() {
  lecture_en_cours_ = true;
  relire_ = false;
  auto* veilleur = new QFutureWatcher<Lecture>(this);
  connect(veilleur, &QFutureWatcherBase::finished, this, [this, veilleur] {
    veilleur->deleteLater();
    lecture_en_cours_ = false;
    if (!veille_base_) return;  // stopped meanwhile
    publier(veilleur->result());
    if (relire_) lancer_lecture();
  });
  veilleur->setFuture(QtConcurrent::run(&ServeurDirect::lire_et_preparer, db_path_, config_db_, suivi_));
}

void ServeurDirect::publier(Lecture lecture) {
  // An unreadable moment (a write in progress, a lock) keeps what the pages show.
  if (!lecture.lisible && publication_) return;
  suivi_ = std::move(lecture.suivi);
  std::shared_ptr<PublicationDirect> p = std::move(lecture.publication);
  // Pages are told only when something they show changed: a fight, a fighter, or an answer
  // that moves with the clock (the estimates, the time of the update).
  bool pareil = publication_ && publication_->accueil() == p->accueil() &&
                publication_->instantane().combats == p->instantane().combats &&
                publication_->instantane().combattants == p->instantane().combattants;
  for (int cage : p->instantane().cages) pareil = pareil && publication_->cage(cage) == p->cage(cage);
  publication_ = std::move(p);
  categories_.clear();
  if (pareil) return;
  ++version_;
  diffuser();
  emit publie(version_);
}

void ServeurDirect::diffuser() {
  const std::string trame = trame_serveur(websocket::TEXTE, message_version(version_));
  const std::vector<ConnexionDirect*> connexions = connexions_;  // an abort below takes one out of the list
  for (ConnexionDirect* c : connexions) {
    if (!c->websocket || c->derniere) continue;
    if (c->socket->bytesToWrite() > MAX_OCTETS_EN_ATTENTE) {
      c->socket->abort();
      oublier(c);
      continue;
    }
    envoyer(c->socket, trame);
  }
}

// Connections are taken as they come, within the HTTP caps in all and per client address (a
// WebSocket starts as an HTTP request and moves to its own count when upgraded). At a cap, the
// oldest connection a browser kept after an answer (of the same address when it is that address's
// cap) makes room: the browser opens another when it needs one. With none, the newcomer is closed
// at once, before it is read.
void ServeurDirect::nouvelles_connexions() {
  while (ecoute_ && ecoute_->hasPendingConnections()) {
    QTcpSocket* socket = ecoute_->nextPendingConnection();
    if (!socket) break;
    QString cle = cle_adresse(socket->peerAddress());
    const bool adresse_pleine = http_par_adresse_.value(cle) >= options_.max_connexions_par_adresse;
    const bool serveur_plein = nb_http_ >= options_.max_connexions;
    if ((adresse_pleine || serveur_plein) && !faire_place(cle, adresse_pleine)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Qt stops reading from the system past this: a client that sends faster than the server reads
    // is held back by TCP, not by the server's memory.
    socket->setReadBufferSize(MAX_OCTETS_REQUETE);
    auto* c = new ConnexionDirect(socket, std::move(cle), ecoute_.get());
    c->lecteur.permettre_corps([this](const RequeteHttp& tete) { return corps_permis(tete); });
    connexions_.push_back(c);
    ++nb_http_;
    ++http_par_adresse_[c->cle];
    connect(socket, &QTcpSocket::readyRead, c, [this, c] { lire(c); });
    // A connection that waited for its answers to be sent goes on reading.
    connect(socket, &QTcpSocket::bytesWritten, c, [this, c] { lire(c); });
    connect(socket, &QTcpSocket::disconnected, c, [this, c] { oublier(c); });
    // Past its time (duree_connexion_http_ms in all, or one of the shorter delays) a connection
    // between requests is closed as a browser expects a kept connection to be, ready to open
    // another; one in the middle of a head that never ends, or that never closes after its last
    // answer, is cut.
    const auto delai_depasse = [this, c] {
      if (c->websocket && !c->derniere) return;
      if (c->derniere || c->tete_en_cours || c->lecteur.en_attente() > 0 || c->lecteur.corps_en_cours()) {
        c->socket->abort();
        oublier(c);
        return;
      }
      c->derniere = true;
      c->socket->disconnectFromHost();
      if (c->socket->state() != QAbstractSocket::UnconnectedState) c->attente.start(options_.delai_fermeture_ms);
    };
    connect(&c->limite, &QTimer::timeout, c, delai_depasse);
    connect(&c->attente, &QTimer::timeout, c, delai_depasse);
    c->limite.start(options_.duree_connexion_http_ms);
    c->attente.start(options_.delai_inactivite_ms);
    if (socket->state() != QAbstractSocket::ConnectedState) {
      oublier(c);
    } else if (socket->bytesAvailable() > 0) {
      lire(c);
    }
  }
}

bool ServeurDirect::faire_place(const QString& cle, bool meme_adresse) {
  ConnexionDirect* plus_ancienne = nullptr;
  for (ConnexionDirect* c : connexions_) {
    if (c->websocket || c->derniere || c->servies == 0 || c->tete_en_cours || c->lecteur.en_attente() > 0 ||
        c->lecteur.corps_en_cours() ||
        c->socket->bytesToWrite() > 0 || c->socket->bytesAvailable() > 0) {
      continue;
    }
    if (meme_adresse && c->cle != cle) continue;
    if (!plus_ancienne || c->activite_ms < plus_ancienne->activite_ms) plus_ancienne = c;
  }
  if (!plus_ancienne) return false;
  QObject::disconnect(plus_ancienne->socket, nullptr, plus_ancienne, nullptr);
  plus_ancienne->socket->disconnectFromHost();  // nothing to send nor to read: a clean close
  plus_ancienne->socket->abort();
  oublier(plus_ancienne);
  return true;
}

void ServeurDirect::oublier(ConnexionDirect* c) {
  const auto it = std::find(connexions_.begin(), connexions_.end(), c);
  if (it == connexions_.end()) return;
  connexions_.erase(it);
  if (c->websocket) {
    --nb_websockets_;
    decompter(websockets_par_adresse_, c->cle);
  } else {
    --nb_http_;
    decompter(http_par_adresse_, c->cle);
  }
  QObject::disconnect(c->socket, nullptr, c, nullptr);
  c->limite.stop();
  c->attente.stop();
  c->deleteLater();  // it may be in the middle of one of its socket's signals
}

void ServeurDirect::lire(ConnexionDirect* c) {
  if (c->derniere) {
    c->socket->readAll();  // its answer is on the way out; what the client still sends is dropped
    if (!c->websocket) finir_envoi(c);
    return;
  }
  if (c->websocket) {
    lire_websocket(c);
  } else {
    lire_http(c);
  }
}

void ServeurDirect::lire_http(ConnexionDirect* c) {
  while (!c->derniere && !c->websocket) {
    if (c->socket->bytesToWrite() > MAX_OCTETS_EN_ATTENTE) return;
    // One byte over the cap, so that the reader sees an unfinished request that is too long.
    const qint64 place = MAX_OCTETS_REQUETE + 1 - static_cast<qint64>(c->lecteur.en_attente());
    if (place > 0 && c->socket->bytesAvailable() > 0) {
      const QByteArray lus = c->socket->read(place);
      c->lecteur.ajouter(std::string_view(lus.constData(), static_cast<std::size_t>(lus.size())));
      c->activite_ms = QDateTime::currentMSecsSinceEpoch();
    }
    LecteurRequeteHttp::Lecture l = c->lecteur.lire();
    if (l.etat == LecteurRequeteHttp::Etat::Incomplete) {
      // The head's delay runs from its first byte (and covers a body); between requests, the idle one.
      if (c->lecteur.en_attente() == 0 && !c->lecteur.corps_en_cours()) {
        c->tete_en_cours = false;
        c->attente.start(options_.delai_inactivite_ms);
      } else if (!c->tete_en_cours) {
        c->tete_en_cours = true;
        c->attente.start(options_.delai_entetes_ms);
      }
      return;
    }
    c->tete_en_cours = false;
    if (l.etat == LecteurRequeteHttp::Etat::Erreur) {
      // A method the server does not serve is said first, as for a request without a body; a
      // cage-side result too long is said as such.
      const bool autre_methode = !l.requete.methode.empty() && l.requete.methode != "GET" &&
                                 l.requete.methode != "HEAD" && corps_permis(l.requete) == 0;
      ecrire(c, texte(l.statut == 413 && autre_methode ? 405 : l.statut), true);
      return;
    }
    const RequeteHttp& r = l.requete;
    if (demande_websocket(r)) {
      const QUrl url = url_de(r.cible);
      const PoigneeDeMain p = verifier_poignee_de_main(r);
      if (url.path() != "/ws") {
        ecrire(c, texte(404), true);
      } else if (p.statut != 101) {
        ecrire(c, texte(p.statut), true);
      } else if (nb_websockets_ >= options_.max_websockets ||
                 websockets_par_adresse_.value(c->cle) >= options_.max_websockets_par_adresse) {
        ecrire(c, texte(503), true);
      } else {
        passer_en_websocket(c, p.acceptation);
      }
      return;
    }
    ++c->servies;
    ecrire(c, repondre(r, c->cle), !r.garder_ouverte(), r.methode == "HEAD");
  }
}

// HEAD has the same head as GET, Content-Length included, and no body.
void ServeurDirect::ecrire(ConnexionDirect* c, const Reponse& rep, bool fermer, bool tete_seule) {
  QByteArray tete = "HTTP/1.1 " + QByteArray::number(rep.statut) + " " + raison(rep.statut) + "\r\n";
  const auto entete = [&](const QByteArray& nom, const QByteArray& valeur) { tete += nom + ": " + valeur + "\r\n"; };
  entete("Content-Type", rep.type);
  entete("Content-Length", QByteArray::number(rep.corps.size()));
  entete("Cache-Control", rep.api ? "no-store" : "no-cache");
  entete("X-Content-Type-Options", "nosniff");
  entete("Referrer-Policy", "no-referrer");
  entete("Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
         "connect-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'");
  if (rep.statut == 405) entete("Allow", rep.autorise.isEmpty() ? QByteArray("GET, HEAD") : rep.autorise);
  if (rep.statut == 426) entete("Sec-WebSocket-Version", "13");
  if (fermer) entete("Connection", "close");
  tete += "\r\n";
  c->socket->write(tete_seule ? tete : tete + rep.corps);
  if (fermer) {
    c->derniere = true;
    c->attente.stop();
    c->socket->flush();
    finir_envoi(c);
  }
}

// Once the last answer is sent, the server shuts its half of the connection (the client reads the
// end of the answer) and drops what still comes until the client closes, or delai_fermeture_ms.
// Closing at once while the client is still sending (the rest of a head too large, a body) would
// reset the connection, and a reset throws away the answer the client has not read yet.
void ServeurDirect::finir_envoi(ConnexionDirect* c) {
  if (c->envoi_ferme || c->socket->bytesToWrite() > 0) return;
  c->envoi_ferme = true;
  const qintptr d = c->socket->socketDescriptor();
#ifdef _WIN32
  if (d != -1) ::shutdown(static_cast<SOCKET>(d), SD_SEND);
#else
  if (d != -1) ::shutdown(static_cast<int>(d), SHUT_WR);
#endif
  c->attente.start(options_.delai_fermeture_ms);
}

void ServeurDirect::passer_en_websocket(ConnexionDirect* c, const std::string& acceptation) {
  c->websocket = true;
  --nb_http_;
  decompter(http_par_adresse_, c->cle);
  ++nb_websockets_;
  ++websockets_par_adresse_[c->cle];
  c->limite.stop();  // a page keeps its WebSocket for as long as it is open
  c->attente.stop();
  c->activite_ms = QDateTime::currentMSecsSinceEpoch();
  c->trames = c->lecteur.prendre_reste();
  envoyer(c->socket, reponse_poignee_de_main(acceptation));
  envoyer(c->socket, trame_serveur(websocket::TEXTE, message_version(version_)));
  if (!c->trames.empty() || c->socket->bytesAvailable() > 0) lire_websocket(c);
}

// The pages only ever close their socket; a browser may ping, and may send a pong nobody asked for
// (a heartbeat), which asks for no answer and is let pass. Any other frame, a frame over
// MAX_CHARGE_CLIENT or one that is not masked ends the connection.
void ServeurDirect::lire_websocket(ConnexionDirect* c) {
  while (!c->derniere) {
    if (c->socket->bytesToWrite() > MAX_OCTETS_EN_ATTENTE) return;
    const auto en_main = static_cast<qint64>(c->trames.size());
    if (en_main < MAX_OCTETS_REQUETE && c->socket->bytesAvailable() > 0) {
      lire_dans(c->socket, MAX_OCTETS_REQUETE - en_main, c->trames);
      c->activite_ms = QDateTime::currentMSecsSinceEpoch();
    }
    const LectureTrame l = lire_trame_client(c->trames);
    if (l.etat == LectureTrame::Etat::Incomplete) return;
    if (l.etat == LectureTrame::Etat::Erreur) {
      fermer_websocket(c, l.code_erreur);
      return;
    }
    c->trames.erase(0, l.consommes);
    switch (l.trame.code) {
      case websocket::PING:
        envoyer(c->socket, trame_serveur(websocket::PONG, l.trame.charge));
        break;
      case websocket::PONG:
        break;
      case websocket::FERMETURE:
        fermer_websocket(c, l.trame.charge.size() == 1 ? websocket::ERREUR_PROTOCOLE : websocket::FERMETURE_NORMALE);
        return;
      default:
        fermer_websocket(c, websocket::NON_ACCEPTE);
        return;
    }
  }
}

void ServeurDirect::fermer_websocket(ConnexionDirect* c, std::uint16_t code) {
  envoyer(c->socket, trame_fermeture(code));
  c->derniere = true;
  c->socket->disconnectFromHost();
  // A client that never reads the close would hold the connection open as long as it pleased.
  c->limite.start(options_.duree_connexion_http_ms);
}

// Every WebSocket is pinged; a page answers with a pong (its browser does, even in the background),
// and one from which nothing came for silence_websocket_ms is let go.
void ServeurDirect::pinger() {
  const qint64 t = QDateTime::currentMSecsSinceEpoch();
  const std::string ping = trame_serveur(websocket::PING, {});
  const std::vector<ConnexionDirect*> connexions = connexions_;  // an abort below takes one out of the list
  for (ConnexionDirect* c : connexions) {
    if (!c->websocket || c->derniere) continue;
    if (t - c->activite_ms > options_.silence_websocket_ms || c->socket->bytesToWrite() > MAX_OCTETS_EN_ATTENTE) {
      envoyer(c->socket, trame_fermeture(websocket::DEPART));
      c->socket->flush();
      c->socket->abort();
      oublier(c);
      continue;
    }
    envoyer(c->socket, ping);
  }
}

// Each WebSocket an address holds is a page open there, and adds its share to the address's rate:
// the phones of a guest network behind one router are not held to one phone's rate.
bool ServeurDirect::accepter_requete(const QString& cle) {
  const qint64 t = QDateTime::currentMSecsSinceEpoch();
  if (seaux_.size() > 4096) {
    std::erase_if(seaux_, [&](const auto& s) { return t - s.second.dernier_ms > 60000; });
  }
  const int pages = websockets_par_adresse_.value(cle);
  const double debit = options_.requetes_par_seconde + pages * options_.requetes_par_page;
  const double rafale = options_.rafale + pages * options_.rafale_par_page;
  auto [it, nouveau] = seaux_.try_emplace(cle, Seau{rafale, t});
  Seau& s = it->second;
  s.jetons = std::min(rafale, s.jetons + (t - s.dernier_ms) / 1000.0 * debit);
  s.dernier_ms = t;
  if (s.jetons < 1) return false;
  s.jetons -= 1;
  return true;
}

ServeurDirect::Reponse ServeurDirect::texte(int statut) {
  return Reponse{statut, "text/plain; charset=utf-8", texte_erreur(statut), true};
}

ServeurDirect::Reponse ServeurDirect::repondre(const RequeteHttp& requete, const QString& client) {
  const QUrl url = url_de(requete.cible);
  const auto bord_cage = saisie_bord_cage_active() && url.isValid() ? chemin_bord_cage(url.path()) : std::nullopt;
  // A body was already refused by the reader (413), but where cage-side entry takes one.
  if (!bord_cage && requete.methode != "GET" && requete.methode != "HEAD") return texte(405);
  if (!accepter_requete(client)) return texte(429);
  if (!url.isValid()) return texte(400);
  if (bord_cage) return repondre_bord_cage(*bord_cage, requete, client);
  const QString chemin = url.path();
  if (chemin.startsWith("/api/")) return repondre_api(chemin.mid(5), url);
  const auto it = pages_.constFind(chemin.mid(1));
  if (!chemin.startsWith('/') || it == pages_.constEnd()) return texte(404);
  return *it;
}

ServeurDirect::Reponse ServeurDirect::repondre_api(const QString& chemin, const QUrl& url) {
  const auto json = [](int statut, QByteArray corps) { return Reponse{statut, TYPE_JSON, std::move(corps), true}; };
  const auto introuvable = [&] { return json(404, R"({"erreur":"Introuvable"})"); };
  if (!publication_) return introuvable();
  const QUrlQuery q(url);
  const auto octets = [](const std::string& s) { return QByteArray::fromStdString(s); };
  if (chemin == "accueil") return json(200, octets(publication_->accueil()));
  if (chemin == "cage") {
    bool ok = false;
    const int n = q.queryItemValue("n").toInt(&ok);
    const auto c = ok ? publication_->cage(n) : std::nullopt;
    return c ? json(200, octets(*c)) : introuvable();
  }
  if (chemin == "categorie") {
    const QString nom = q.queryItemValue("nom", QUrl::FullyDecoded);
    if (const auto it = categories_.find(nom); it != categories_.end()) return json(200, it->second);
    const auto c = publication_->categorie(nom.toStdString());
    if (!c) return introuvable();
    if (categories_.size() < 1000) categories_[nom] = octets(*c);
    return json(200, octets(*c));
  }
  if (chemin == "recherche") return json(200, octets(publication_->recherche(q.queryItemValue("q", QUrl::FullyDecoded).toStdString())));
  return introuvable();
}

// "/api/bord-cage/3", "/api/bord-cage/3/saisie", "/api/bord-cage/3/annuler": a cage number of at
// most four digits, without a leading zero.
std::optional<ServeurDirect::CheminBordCage> ServeurDirect::chemin_bord_cage(const QString& chemin) {
  static const QString prefixe = "/api/bord-cage/";
  if (!chemin.startsWith(prefixe)) return std::nullopt;
  const QStringList parties = chemin.mid(prefixe.size()).split('/');
  if (parties.size() > 2) return std::nullopt;
  const QString& n = parties[0];
  if (n.isEmpty() || n.size() > 4 || n[0] == '0' ||
      !std::all_of(n.begin(), n.end(), [](QChar ch) { return ch >= '0' && ch <= '9'; })) {
    return std::nullopt;
  }
  CheminBordCage c{n.toInt(), ActionBordCage::Lire};
  if (parties.size() == 1) return c;
  if (parties[1] == "saisie") c.action = ActionBordCage::Saisir;
  else if (parties[1] == "annuler") c.action = ActionBordCage::Annuler;
  else return std::nullopt;
  return c;
}

std::size_t ServeurDirect::corps_permis(const RequeteHttp& tete) const {
  if (!saisie_bord_cage_active() || tete.methode != "POST") return 0;
  const QUrl url = url_de(tete.cible);
  const auto c = url.isValid() ? chemin_bord_cage(url.path()) : std::nullopt;
  return c && c->action != ActionBordCage::Lire ? TAILLE_MAX_SAISIE_BORD_CAGE : 0;
}

ServeurDirect::Reponse ServeurDirect::repondre_bord_cage(const CheminBordCage& chemin, const RequeteHttp& requete,
                                                         const QString& client) {
  namespace t = textes_bord_cage;
  const auto json = [](const ReponseSaisieBordCage& r) {
    return Reponse{statut_http_bord_cage(r), TYPE_JSON, QByteArray::fromStdString(json_reponse_bord_cage(r)), true, {}};
  };
  const bool lecture = chemin.action == ActionBordCage::Lire;
  const bool methode_servie = lecture ? requete.methode == "GET" || requete.methode == "HEAD" : requete.methode == "POST";
  if (!methode_servie) {
    Reponse r = texte(405);
    r.autorise = lecture ? "GET, HEAD" : "POST";
    return r;
  }
  // A page of this server sends its own origin, or none; any other is a page elsewhere.
  QString origine_propre = adresse_texte();
  origine_propre.chop(1);
  const int origines = requete.nombre("origin");
  if (origines > 1 || (origines == 1 && QString::fromStdString(requete.valeur("origin")) != origine_propre)) {
    return json({false, t::ORIGINE_REFUSEE});
  }
  if (!lecture) {
    // The media type alone, parameters aside (charset), in any case.
    const std::string type = requete.valeur("content-type");
    QString media = QString::fromStdString(type.substr(0, type.find(';'))).trimmed().toLower();
    if (requete.nombre("content-type") != 1 || media != "application/json") return json({false, t::FORMAT_REFUSE});
  }
  // No code header at all: no page of ours sent it, and the address is not charged for it, so that
  // another site cannot lock an official out by posting from the official's own phone.
  if (requete.nombre("x-korvalis-code") != 1) return json({false, t::CODE_INCORRECT});
  if (requete.nombre("x-korvalis-page") > 1) return json({false, t::DEMANDE_ILLISIBLE});
  const std::string code = requete.valeur("x-korvalis-code");
  const std::string page = requete.valeur("x-korvalis-page");
  if (!page.empty() && !jeton_page_valide(page)) return json({false, t::DEMANDE_ILLISIBLE});
  const std::string adresse = client.toStdString();
  AccesBordCage& acces = *acces_bord_cage_;
  if (lecture) {
    switch (acces.verifier_lecture(chemin.cage, code, adresse)) {
      case VerdictAcces::Accepte: break;
      case VerdictAcces::AdresseBloquee: return json({false, t::ADRESSE_BLOQUEE});
      default: return json({false, t::CODE_INCORRECT});
    }
    if (!services_bord_cage_.lire) return json({false, t::SERVICE_FERME});
    const EtatBordCage etat = services_bord_cage_.lire(chemin.cage, page);
    return Reponse{200, TYPE_JSON, QByteArray::fromStdString(json_etat_bord_cage(chemin.cage, etat)), true, {}};
  }
  // The services may stop the entry (the window closing): the answer is written first.
  const ServicesBordCage services = services_bord_cage_;
  const std::shared_ptr<AccesBordCage> garde = acces_bord_cage_;
  const ReponseSaisieBordCage r =
      chemin.action == ActionBordCage::Saisir
          ? traiter_saisie_bord_cage(acces, chemin.cage, code, adresse, requete.corps, services.saisir, page)
          : traiter_annulation_bord_cage(acces, chemin.cage, code, adresse, requete.corps, page, services.annuler);
  // The public pages see a result that landed at the next reading, not at the next tick.
  if (r.succes) verifier_maintenant();
  return json(r);
}

}  // namespace korvalis
