// The live pages with a full venue, and under the two ways a client can try to hold every place.
// The server runs as in the program, in the event loop of this (main) thread, with the program's
// own options; the clients are plain sockets driven by epoll in a second thread, all on loopback.
//  - 1,000 pages, each holding its WebSocket and asking for its cage's JSON every 2 s, for 20 s,
//    from 50 addresses (127.0.1.1-50): the answers' p50/p99 and every error (a socket refused or
//    dropped, an answer that is not 200, none within 5 s). The aim: no error.
//  - 420 WebSockets held from 127.0.0.2 and 127.0.0.3, then 600 requests that never end from
//    127.0.0.2-4 (each started again as soon as the server drops it): meanwhile a third client on
//    127.0.0.5 opens a page (a JSON answer, then a WebSocket, by turns) every 200 ms. The aim: it is
//    answered at least 95 times in 100.
// Linux only (epoll, the 127/8 addresses a socket can be bound to): elsewhere the program holds no
// benchmark. Run by hand, never by CI.
#include <benchmark/benchmark.h>

#if defined(__linux__)

#include <QCoreApplication>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "direct/qt_serveur_direct.h"
#include "evenement_dispatch.h"
#include "platform/environnement.h"
#include "sortie_muette.h"

namespace {

using korvalis::bench::Evenement;
using Horloge = std::chrono::steady_clock;
using namespace std::chrono_literals;

Evenement& evenement() {
  static Evenement e("korvalis-bench-capacite");
  static const bool pret = (e.dispatcher(), true);
  (void)pret;
  return e;
}

// Several thousand sockets on each side: the soft limit of open files (1,024 on many systems) is
// raised to the hard one for this process.
void relever_limite_fichiers() {
  rlimit l{};
  if (getrlimit(RLIMIT_NOFILE, &l) == 0 && l.rlim_cur < l.rlim_max) {
    l.rlim_cur = l.rlim_max;
    setrlimit(RLIMIT_NOFILE, &l);
  }
}

enum class Genre { PageWs, PageHttp, AttaqueWs, Lente, Tiers };

struct Connexion {
  Genre genre = Genre::PageHttp;
  std::string source;
  int fd = -1;
  bool etablie = false;
  std::string entree, sortie;
  bool ws_ouverte = false;
  Horloge::time_point prochaine{};  // the next request, reconnection or slow byte
  // A page's requests.
  bool en_cours = false;
  Horloge::time_point envoi{};
  int servies = 0;  // on this connection: a connection that served closes between requests as a browser expects
  int cage = 1;
  bool tiers_ws = false;
};

std::string poignee_de_main() {
  return "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
}

// A masked frame from the client (the mask is zero: the bytes are the payload's).
std::string trame_client(std::uint8_t code, const std::string& charge) {
  std::string t;
  t += static_cast<char>(0x80 | code);
  t += static_cast<char>(0x80 | charge.size());
  t.append(4, '\0');
  return t + charge;
}

struct Mesures {
  std::vector<double> latences_ms;
  long long requetes = 0, echecs_http = 0, ws_refusees = 0, ws_perdues = 0;
  long long tiers_essais = 0, tiers_servis = 0;
  long long ws_ouvertes = 0;  // the pages' WebSockets open at the end
};

// Every client of one run, in one thread.
class Clients {
 public:
  Clients(quint16 port, Mesures& m) : port_(port), m_(m), epoll_(epoll_create1(0)) {}
  ~Clients() {
    for (auto& c : connexions_) fermer(c);
    ::close(epoll_);
  }

  void ajouter(Genre g, std::string source, Horloge::time_point debut) {
    Connexion c;
    c.genre = g;
    c.source = std::move(source);
    c.prochaine = debut;
    connexions_.push_back(std::move(c));
  }

  // Runs until `fin`; the measured clients (pages, third client) count only from `mesure`.
  void tourner(Horloge::time_point mesure, Horloge::time_point fin) {
    mesure_ = mesure;
    std::mt19937 alea(7);
    for (auto& c : connexions_) c.cage = 1 + static_cast<int>(alea() % 10);
    epoll_event evenements[256];
    while (Horloge::now() < fin) {
      const int n = epoll_wait(epoll_, evenements, 256, 5);
      for (int k = 0; k < n; ++k) traiter(connexions_[evenements[k].data.u32], evenements[k].events);
      const auto t = Horloge::now();
      for (auto& c : connexions_) echeance(c, t);
    }
    m_.ws_ouvertes = std::count_if(connexions_.begin(), connexions_.end(),
                                   [](const Connexion& c) { return c.genre == Genre::PageWs && c.ws_ouverte && c.fd >= 0; });
  }

 private:
  bool mesure() const { return Horloge::now() >= mesure_; }

  void ouvrir(Connexion& c) {
    c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in s{};
    s.sin_family = AF_INET;
    inet_pton(AF_INET, c.source.c_str(), &s.sin_addr);
    const int un = 1;
    setsockopt(c.fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &un, sizeof un);
    ::bind(c.fd, reinterpret_cast<sockaddr*>(&s), sizeof s);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port_);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    c.etablie = false;
    c.ws_ouverte = false;
    c.entree.clear();
    c.sortie.clear();
    c.servies = 0;
    if (::connect(c.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
      perdue(c);
      return;
    }
    epoll_event e{};
    e.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    e.data.u32 = static_cast<std::uint32_t>(&c - connexions_.data());
    epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &e);
  }

  void fermer(Connexion& c) {
    if (c.fd >= 0) ::close(c.fd);
    c.fd = -1;
  }

  void ecrire(Connexion& c, const std::string& octets) {
    c.sortie += octets;
    vider(c);
  }

  void vider(Connexion& c) {
    while (c.fd >= 0 && c.etablie && !c.sortie.empty()) {
      const ssize_t n = ::send(c.fd, c.sortie.data(), c.sortie.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      c.sortie.erase(0, static_cast<std::size_t>(n));
    }
  }

  void etablie(Connexion& c) {
    c.etablie = true;
    switch (c.genre) {
      case Genre::PageWs:
      case Genre::AttaqueWs: ecrire(c, poignee_de_main()); break;
      case Genre::PageHttp:
        if (c.en_cours) ecrire(c, requete(c));
        break;
      case Genre::Lente:
        ecrire(c, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        c.prochaine = Horloge::now() + 1s;
        break;
      case Genre::Tiers:
        ecrire(c, c.tiers_ws ? poignee_de_main() : "GET /api/accueil HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        break;
    }
  }

  std::string requete(const Connexion& c) const {
    return "GET /api/cage?n=" + std::to_string(c.cage) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  }

  void traiter(Connexion& c, std::uint32_t ev) {
    if (c.fd < 0) return;
    if (!c.etablie && (ev & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
      int erreur = 0;
      socklen_t l = sizeof erreur;
      getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &erreur, &l);
      if (erreur != 0) return perdue(c);
      etablie(c);
    }
    vider(c);
    char tampon[65536];
    bool fin = false;
    while (c.fd >= 0) {
      const ssize_t n = ::recv(c.fd, tampon, sizeof tampon, 0);
      if (n > 0) {
        c.entree.append(tampon, static_cast<std::size_t>(n));
        continue;
      }
      fin = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      break;
    }
    if (c.fd >= 0 && !c.entree.empty()) lire(c);
    if (c.fd >= 0 && fin) perdue(c);
  }

  // The status of the answer at the start of `entree`, and the length of its head (0: not whole).
  static std::pair<int, std::size_t> tete(const std::string& entree) {
    const std::size_t fin = entree.find("\r\n\r\n");
    if (fin == std::string::npos || entree.size() < 12) return {0, 0};
    return {std::atoi(entree.c_str() + 9), fin + 4};
  }

  void lire(Connexion& c) {
    switch (c.genre) {
      case Genre::Lente: c.entree.clear(); return;
      case Genre::Tiers: {
        const auto [statut, longueur] = tete(c.entree);
        if (!longueur) return;
        if (statut == (c.tiers_ws ? 101 : 200)) ++m_.tiers_servis;
        fermer(c);
        return;
      }
      case Genre::PageHttp: {
        const auto [statut, longueur] = tete(c.entree);
        if (!longueur || !c.en_cours) return;
        std::size_t corps = 0;
        const std::size_t cl = c.entree.find("Content-Length: ");
        if (cl != std::string::npos && cl < longueur) corps = std::stoul(c.entree.substr(cl + 16));
        if (c.entree.size() < longueur + corps) return;
        const bool ferme = c.entree.substr(0, longueur).find("Connection: close") != std::string::npos;
        c.entree.erase(0, longueur + corps);
        c.en_cours = false;
        ++c.servies;
        if (statut == 200) {
          m_.latences_ms.push_back(std::chrono::duration<double, std::milli>(Horloge::now() - c.envoi).count());
        } else {
          ++m_.echecs_http;
        }
        if (ferme) fermer(c);
        return;
      }
      case Genre::PageWs:
      case Genre::AttaqueWs: break;
    }
    if (!c.ws_ouverte) {
      const auto [statut, longueur] = tete(c.entree);
      if (!longueur) return;
      if (statut != 101) return perdue(c);
      c.ws_ouverte = true;
      c.entree.erase(0, longueur);
    }
    // The server's frames are short and never masked.
    while (c.entree.size() >= 2) {
      const auto code = static_cast<std::uint8_t>(c.entree[0]) & 0x0f;
      std::size_t n = static_cast<std::uint8_t>(c.entree[1]) & 0x7f, entete = 2;
      if (n == 126) {
        if (c.entree.size() < 4) return;
        n = (static_cast<std::uint8_t>(c.entree[2]) << 8) | static_cast<std::uint8_t>(c.entree[3]);
        entete = 4;
      }
      if (c.entree.size() < entete + n) return;
      const std::string charge = c.entree.substr(entete, n);
      c.entree.erase(0, entete + n);
      if (code == 0x9) ecrire(c, trame_client(0xA, charge));
      if (code == 0x8) return perdue(c);
    }
  }

  // The connection ended or could not be made: what it costs depends on who it was.
  void perdue(Connexion& c) {
    const bool ws_ouverte = c.ws_ouverte;
    fermer(c);
    const auto t = Horloge::now();
    switch (c.genre) {
      case Genre::PageWs:
        if (mesure()) ++(ws_ouverte ? m_.ws_perdues : m_.ws_refusees);
        c.prochaine = t + 1s;  // the page opens it again, as direct.js does
        break;
      case Genre::AttaqueWs:
      case Genre::Lente: c.prochaine = t + 50ms; break;
      case Genre::PageHttp:
        if (c.en_cours) {
          // A connection that already served and is closed before any byte of the next answer is
          // one the server let go between requests: a browser asks again on a new one.
          if (c.servies > 0 && c.entree.empty()) {
            c.prochaine = t;
            c.en_cours = false;
            c.servies = 0;
            return;
          }
          ++m_.echecs_http;
          c.en_cours = false;
        }
        break;
      case Genre::Tiers: break;
    }
  }

  void echeance(Connexion& c, Horloge::time_point t) {
    switch (c.genre) {
      case Genre::PageWs:
      case Genre::AttaqueWs:
        if (c.fd < 0 && t >= c.prochaine) ouvrir(c);
        break;
      case Genre::Lente:
        if (c.fd < 0 && t >= c.prochaine) ouvrir(c);
        else if (c.fd >= 0 && c.etablie && t >= c.prochaine) {
          ecrire(c, "X-a: b\r\n");  // a byte now and then, never the end of the head
          c.prochaine = t + 1s;
        }
        break;
      case Genre::PageHttp:
        if (c.en_cours && t - c.envoi > 5s) {
          if (mesure()) ++m_.echecs_http;
          c.en_cours = false;
          fermer(c);
        }
        if (!c.en_cours && t >= c.prochaine) {
          const bool compter = mesure();
          c.en_cours = true;
          c.envoi = t;
          c.prochaine = t + 2s;
          if (compter) ++m_.requetes;
          if (c.fd < 0) ouvrir(c);
          else ecrire(c, requete(c));
        }
        break;
      case Genre::Tiers:
        if (t >= c.prochaine) {
          if (c.fd >= 0) fermer(c);  // not answered within its 200 ms: given up
          if (!mesure()) {
            c.prochaine = t + 200ms;
            break;
          }
          ++m_.tiers_essais;
          c.tiers_ws = !c.tiers_ws;
          c.prochaine = t + 200ms;
          ouvrir(c);
        }
        break;
    }
  }

  quint16 port_;
  Mesures& m_;
  int epoll_;
  std::vector<Connexion> connexions_;
  Horloge::time_point mesure_{};
};

// The server answers on this thread until the clients' thread is done.
template <class F>
void servir_pendant(F clients) {
  std::atomic<bool> fini{false};
  std::thread fil([&] {
    clients();
    fini = true;
  });
  while (!fini) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  fil.join();
}

korvalis::OptionsServeurDirect options_du_programme() {
  korvalis::OptionsServeurDirect o;
  o.dossier_web = korvalis::dossier_executable().parent_path() / "resources" / "web";
  return o;
}

double centile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void BM_1000_pages(benchmark::State& state) {
  relever_limite_fichiers();
  korvalis::bench::SortieMuette muette;
  korvalis::ServeurDirect serveur(evenement().base, evenement().config, options_du_programme());
  QString erreur;
  if (!serveur.demarrer(&erreur)) return state.SkipWithError(erreur.toStdString().c_str());
  Mesures m;
  for (auto _ : state) {
    servir_pendant([&] {
      Clients clients(serveur.port(), m);
      const auto debut = Horloge::now();
      for (int k = 0; k < 1000; ++k) {
        const std::string source = "127.0.1." + std::to_string(1 + k % 50);
        const auto arrivee = debut + std::chrono::milliseconds(2 * k);  // the venue fills in 2 s
        clients.ajouter(Genre::PageWs, source, arrivee);
        clients.ajouter(Genre::PageHttp, source, arrivee + std::chrono::milliseconds(k * 37 % 2000));
      }
      clients.tourner(debut, debut + 22s);
    });
  }
  state.counters["requetes"] = static_cast<double>(m.requetes);
  state.counters["echecs_http"] = static_cast<double>(m.echecs_http);
  state.counters["ws_refusees"] = static_cast<double>(m.ws_refusees);
  state.counters["ws_perdues"] = static_cast<double>(m.ws_perdues);
  state.counters["p50_ms"] = centile(m.latences_ms, 0.50);
  state.counters["p99_ms"] = centile(m.latences_ms, 0.99);
  state.counters["ws_ouvertes_fin"] = static_cast<double>(m.ws_ouvertes);
}

void attaque(benchmark::State& state, Genre genre, int nombre, int adresses) {
  relever_limite_fichiers();
  korvalis::bench::SortieMuette muette;
  korvalis::ServeurDirect serveur(evenement().base, evenement().config, options_du_programme());
  QString erreur;
  if (!serveur.demarrer(&erreur)) return state.SkipWithError(erreur.toStdString().c_str());
  Mesures m;
  for (auto _ : state) {
    servir_pendant([&] {
      Clients clients(serveur.port(), m);
      const auto debut = Horloge::now();
      for (int k = 0; k < nombre; ++k) {
        clients.ajouter(genre, "127.0.0." + std::to_string(2 + k % adresses), debut + std::chrono::milliseconds(2 * k));
      }
      clients.ajouter(Genre::Tiers, "127.0.0.5", debut);
      // The third client is measured once the attack is in place, over 12 s: longer than the time a
      // request that never ends is given, so that it also meets the attack started again.
      clients.tourner(debut + 3s, debut + 15s);
    });
  }
  state.counters["tiers_essais"] = static_cast<double>(m.tiers_essais);
  state.counters["tiers_servis"] = static_cast<double>(m.tiers_servis);
  state.counters["tiers_part_pct"] = m.tiers_essais ? 100.0 * m.tiers_servis / m.tiers_essais : 0;
}

void BM_420_websockets_de_2_adresses(benchmark::State& state) { attaque(state, Genre::AttaqueWs, 420, 2); }
void BM_600_requetes_sans_fin_de_3_adresses(benchmark::State& state) { attaque(state, Genre::Lente, 600, 3); }

BENCHMARK(BM_1000_pages)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_420_websockets_de_2_adresses)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_600_requetes_sans_fin_de_3_adresses)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

#endif  // __linux__
