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

namespace korvalis {

namespace fs = std::filesystem;

// One client's connection: HTTP requests one after the other, then, once upgraded, a WebSocket.
// The server owns it through the listening socket (its parent) and the list of connections.
class ConnexionDirect : public QObject {
 public:
  ConnexionDirect(QTcpSocket* s, QObject* parent)
      : QObject(parent), socket(s), adresse(s->peerAddress()), lecteur(limites()) {
    s->setParent(this);
    limite.setSingleShot(true);
  }

  static LimitesHttp limites() {
    LimitesHttp l;
    l.total = ServeurDirect::MAX_OCTETS_REQUETE;
    return l;
  }

  QTcpSocket* socket;
  QHostAddress adresse;
  LecteurRequeteHttp lecteur;
  std::string trames;  // what a WebSocket client sent that is not yet a whole frame
  QTimer limite;       // an HTTP connection, however busy, is closed after duree_connexion_http_ms
  bool websocket = false;
  bool derniere = false;  // the last answer is written and the connection is closing: nothing more is read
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
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 426: return "Upgrade Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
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
  };
  return f;
}

long long maintenant() { return QDateTime::currentSecsSinceEpoch(); }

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
  ecoute_ = std::make_unique<QTcpServer>();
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
  return true;
}

void ServeurDirect::arreter() {
  veille_.stop();
  rafraichissement_.stop();
  for (ConnexionDirect* c : connexions_) {
    QObject::disconnect(c->socket, nullptr, c, nullptr);
    c->socket->abort();
  }
  connexions_.clear();
  ecoute_.reset();  // and with it every connection, its children
  port_ = 0;
  veille_base_.reset();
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

// Connections are taken as they come, within the caps in all and per client address: one over a
// cap is closed at once, before it is read.
void ServeurDirect::nouvelles_connexions() {
  while (ecoute_ && ecoute_->hasPendingConnections()) {
    QTcpSocket* socket = ecoute_->nextPendingConnection();
    if (!socket) break;
    const QHostAddress client = socket->peerAddress();
    const auto meme_adresse = std::count_if(connexions_.begin(), connexions_.end(), [&](const ConnexionDirect* c) {
      return c->adresse.isEqual(client, QHostAddress::TolerantConversion);
    });
    if (static_cast<int>(connexions_.size()) >= options_.max_connexions ||
        meme_adresse >= options_.max_connexions_par_adresse) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Qt stops reading from the system past this: a client that sends faster than the server reads
    // is held back by TCP, not by the server's memory.
    socket->setReadBufferSize(MAX_OCTETS_REQUETE);
    auto* c = new ConnexionDirect(socket, ecoute_.get());
    connexions_.push_back(c);
    connect(socket, &QTcpSocket::readyRead, c, [this, c] { lire(c); });
    // A connection that waited for its answers to be sent goes on reading.
    connect(socket, &QTcpSocket::bytesWritten, c, [this, c] { lire(c); });
    connect(socket, &QTcpSocket::disconnected, c, [this, c] { oublier(c); });
    connect(&c->limite, &QTimer::timeout, c, [this, c] {
      c->socket->abort();
      oublier(c);
    });
    c->limite.start(options_.duree_connexion_http_ms);
    if (socket->state() != QAbstractSocket::ConnectedState) {
      oublier(c);
    } else if (socket->bytesAvailable() > 0) {
      lire(c);
    }
  }
}

void ServeurDirect::oublier(ConnexionDirect* c) {
  const auto it = std::find(connexions_.begin(), connexions_.end(), c);
  if (it == connexions_.end()) return;
  connexions_.erase(it);
  QObject::disconnect(c->socket, nullptr, c, nullptr);
  c->limite.stop();
  c->deleteLater();  // it may be in the middle of one of its socket's signals
}

void ServeurDirect::lire(ConnexionDirect* c) {
  if (c->derniere) {
    c->socket->readAll();  // its answer is on the way out; what the client still sends is dropped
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
    }
    LecteurRequeteHttp::Lecture l = c->lecteur.lire();
    if (l.etat == LecteurRequeteHttp::Etat::Incomplete) return;
    if (l.etat == LecteurRequeteHttp::Etat::Erreur) {
      // A method the server does not serve is said first, as for a request without a body.
      const bool autre_methode = !l.requete.methode.empty() && l.requete.methode != "GET";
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
      } else if (clients_websocket() >= options_.max_connexions) {
        ecrire(c, texte(503), true);
      } else {
        passer_en_websocket(c, p.acceptation);
      }
      return;
    }
    ecrire(c, repondre(r, c->adresse), !r.garder_ouverte());
  }
}

void ServeurDirect::ecrire(ConnexionDirect* c, const Reponse& rep, bool fermer) {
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
  if (rep.statut == 405) entete("Allow", "GET");
  if (rep.statut == 426) entete("Sec-WebSocket-Version", "13");
  if (fermer) entete("Connection", "close");
  tete += "\r\n";
  c->socket->write(tete + rep.corps);
  if (fermer) {
    c->derniere = true;
    c->socket->disconnectFromHost();  // once what is written is sent
  }
}

void ServeurDirect::passer_en_websocket(ConnexionDirect* c, const std::string& acceptation) {
  c->websocket = true;
  c->limite.stop();  // a page keeps its WebSocket for as long as it is open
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

bool ServeurDirect::accepter_requete(const QHostAddress& client) {
  const qint64 t = QDateTime::currentMSecsSinceEpoch();
  if (seaux_.size() > 4096) {
    std::erase_if(seaux_, [&](const auto& s) { return t - s.second.dernier_ms > 60000; });
  }
  auto [it, nouveau] = seaux_.try_emplace(client.toString(), Seau{options_.rafale, t});
  Seau& s = it->second;
  s.jetons = std::min(options_.rafale, s.jetons + (t - s.dernier_ms) / 1000.0 * options_.requetes_par_seconde);
  s.dernier_ms = t;
  if (s.jetons < 1) return false;
  s.jetons -= 1;
  return true;
}

ServeurDirect::Reponse ServeurDirect::texte(int statut) {
  return Reponse{statut, "text/plain; charset=utf-8", texte_erreur(statut), true};
}

ServeurDirect::Reponse ServeurDirect::repondre(const RequeteHttp& requete, const QHostAddress& client) {
  // A body was already refused by the reader (413).
  if (requete.methode != "GET") return texte(405);
  if (!accepter_requete(client)) return texte(429);
  const QUrl url = url_de(requete.cible);
  if (!url.isValid()) return texte(400);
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

}  // namespace korvalis
