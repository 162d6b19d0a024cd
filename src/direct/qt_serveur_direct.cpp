#include "direct/qt_serveur_direct.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QFile>
#include <QFutureWatcher>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>
#include <iostream>

#include "base/utils_paths.h"
#include "platform/dossiers_application.h"

namespace korvalis {

namespace fs = std::filesystem;

// Qt HttpServer with one handler for every request: the server answers each one itself, so that a
// path, a method or a rate it does not serve is refused in one place.
class HttpDirect : public QAbstractHttpServer {
 public:
  using Gestionnaire = std::function<void(const QHttpServerRequest&, QHttpServerResponder&)>;
  explicit HttpDirect(Gestionnaire g) : gestionnaire_(std::move(g)) {}

 protected:
  bool handleRequest(const QHttpServerRequest& requete, QTcpSocket* socket) override {
    // An upgrade taken without an answer is handed to the WebSocket side, which checks its path.
    if (requete.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) return true;
    auto responder = makeResponder(requete, socket);
    gestionnaire_(requete, responder);
    return true;
  }
  void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

 private:
  Gestionnaire gestionnaire_;
};

// A listening socket that caps the connections (in all and per client address), caps what a
// connection may buffer of an unfinished request, and closes an HTTP connection after a while, so
// that a slow or oversized request cannot hold memory or a place for ever. A connection upgraded
// to a WebSocket is left alone: the HTTP server cut it from every watcher when it handed it over.
class EcouteLimitee : public QTcpServer {
 public:
  EcouteLimitee(const OptionsServeurDirect& o, QObject* parent) : QTcpServer(parent), options_(o) {}

 protected:
  void incomingConnection(qintptr descripteur) override {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descripteur)) {
      delete socket;
      return;
    }
    oublier_fermees();
    const QHostAddress client = socket->peerAddress();
    const auto meme_adresse = std::count_if(ouvertes_.begin(), ouvertes_.end(), [&](const auto& o) {
      return o.adresse.isEqual(client, QHostAddress::TolerantConversion);
    });
    if (static_cast<int>(ouvertes_.size()) >= options_.max_connexions ||
        meme_adresse >= options_.max_connexions_par_adresse) {
      socket->abort();
      socket->deleteLater();
      return;
    }
    socket->setReadBufferSize(ServeurDirect::MAX_OCTETS_REQUETE);
    // Connected before the HTTP server's own handler, and cut with it on a WebSocket upgrade.
    const auto veille = connect(socket, &QTcpSocket::readyRead, socket, [] {});
    auto* limite = new QTimer(socket);
    limite->setSingleShot(true);
    connect(limite, &QTimer::timeout, socket, [socket, veille] {
      if (veille) socket->abort();
    });
    limite->start(options_.duree_connexion_http_ms);
    ouvertes_.push_back({socket, client});
    addPendingConnection(socket);
  }

 private:
  struct Ouverte {
    QPointer<QTcpSocket> socket;
    QHostAddress adresse;
  };
  void oublier_fermees() {
    std::erase_if(ouvertes_, [](const Ouverte& o) {
      return !o.socket || o.socket->state() == QAbstractSocket::UnconnectedState;
    });
  }

  OptionsServeurDirect options_;
  std::vector<Ouverte> ouvertes_;
};

namespace {

constexpr const char* TYPE_JSON = "application/json; charset=utf-8";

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
  http_ = std::make_unique<HttpDirect>([this](const QHttpServerRequest& requete, QHttpServerResponder& r) {
    const Reponse rep = repondre(requete);
    r.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(rep.statut));
    r.writeHeader("Content-Type", rep.type);
    r.writeHeader("Content-Length", QByteArray::number(rep.corps.size()));
    r.writeHeader("Cache-Control", rep.api ? "no-store" : "no-cache");
    r.writeHeader("X-Content-Type-Options", "nosniff");
    r.writeHeader("Referrer-Policy", "no-referrer");
    r.writeHeader("Content-Security-Policy",
                  "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                  "connect-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'");
    if (rep.statut == 405) r.writeHeader("Allow", "GET");
    r.writeBody(rep.corps);
  });
  connect(http_.get(), &QAbstractHttpServer::newWebSocketConnection, this, &ServeurDirect::nouvelle_websocket);
  auto* ecoute = new EcouteLimitee(options_, http_.get());
  if (!ecoute->listen(options_.adresse, options_.port)) {
    if (erreur) *erreur = "Écoute impossible sur " + options_.adresse.toString() + " : " + ecoute->errorString();
    http_.reset();
    return false;
  }
  http_->bind(ecoute);
  ecoute_ = ecoute;
  port_ = ecoute->serverPort();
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
  for (auto& ws : websockets_) {
    ws->disconnect(this);
    ws->abort();
  }
  websockets_.clear();
  http_.reset();
  port_ = 0;
  veille_base_.reset();
}

bool ServeurDirect::actif() const { return http_ && ecoute_ && ecoute_->isListening(); }

QString ServeurDirect::adresse_texte() const {
  if (!actif()) return {};
  const QString hote = options_.adresse.protocol() == QAbstractSocket::IPv6Protocol
                           ? "[" + options_.adresse.toString() + "]"
                           : options_.adresse.toString();
  return "http://" + hote + ":" + QString::number(port_) + "/";
}

int ServeurDirect::clients_websocket() const { return static_cast<int>(websockets_.size()); }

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
  l.publication = std::make_shared<PublicationDirect>(std::move(i), suivi.heures(), t);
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
  const QString message = QStringLiteral("{\"version\":%1}").arg(version_);
  for (auto& ws : websockets_) ws->sendTextMessage(message);
}

void ServeurDirect::nouvelle_websocket() {
  while (http_ && http_->hasPendingWebSocketConnections()) {
    std::unique_ptr<QWebSocket> ws = http_->nextPendingWebSocketConnection();
    if (!ws) continue;
    if (ws->requestUrl().path() != "/ws" || clients_websocket() >= options_.max_connexions) {
      ws->abort();
      continue;
    }
    // The pages never send anything but a close: a larger frame is an abuse.
    ws->setMaxAllowedIncomingFrameSize(1024);
    ws->setMaxAllowedIncomingMessageSize(1024);
    QWebSocket* brut = ws.get();
    connect(brut, &QWebSocket::disconnected, this, [this, brut] {
      const auto it = std::find_if(websockets_.begin(), websockets_.end(), [&](const auto& w) { return w.get() == brut; });
      if (it == websockets_.end()) return;
      it->release()->deleteLater();
      websockets_.erase(it);
    });
    brut->sendTextMessage(QStringLiteral("{\"version\":%1}").arg(version_));
    websockets_.push_back(std::move(ws));
  }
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

ServeurDirect::Reponse ServeurDirect::repondre(const QHttpServerRequest& requete) {
  const auto texte = [](int statut, const char* corps) { return Reponse{statut, "text/plain; charset=utf-8", corps, true}; };
  if (requete.method() != QHttpServerRequest::Method::Get) return texte(405, "Méthode non autorisée");
  if (!requete.body().isEmpty()) return texte(413, "Requête trop volumineuse");
  if (!accepter_requete(requete.remoteAddress())) return texte(429, "Trop de requêtes");
  const QString chemin = requete.url().path();
  if (chemin.startsWith("/api/")) return repondre_api(chemin.mid(5), requete);
  const auto it = pages_.constFind(chemin.mid(1));
  if (!chemin.startsWith('/') || it == pages_.constEnd()) return texte(404, "Page introuvable");
  return *it;
}

ServeurDirect::Reponse ServeurDirect::repondre_api(const QString& chemin, const QHttpServerRequest& requete) {
  const auto json = [](int statut, QByteArray corps) { return Reponse{statut, TYPE_JSON, std::move(corps), true}; };
  const auto introuvable = [&] { return json(404, R"({"erreur":"Introuvable"})"); };
  if (!publication_) return introuvable();
  const QUrlQuery q(requete.url());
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
