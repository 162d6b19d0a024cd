// The live pages under load on event day: 200 phones and screens polling the cage pages of a large
// event (150 categories, 1,350 fighters, 10 cages) while the board enters results. Measured: a
// result entered and taken back with no page open, the same with the 200 clients polling (the
// difference is what the pages cost the board), and the time of each cage answer the clients get.
// The aims: the result entry slows by at most 1 ms; each answer within 5 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/annulation.h"
#include "platform/environnement.h"
#include "board/qualification.h"
#include "direct/qt_serveur_direct.h"
#include "evenement_dispatch.h"
#include "sortie_muette.h"
#include "store/gestion_bdd.h"

namespace {

using korvalis::bench::Evenement;

constexpr int NB_CLIENTS = 200;
constexpr int NB_FILS_CLIENTS = 8;

Evenement& evenement() {
  static Evenement e("korvalis-bench-clients");
  static const bool pret = (e.dispatcher(), true);
  (void)pret;
  return e;
}

// A first-round fight of a non-split bracket with both fighters: its context and the red corner's win.
struct Victoire {
  korvalis::ContexteTableau ctx;
  korvalis::DemandeQualification demande;
};
Victoire victoire() {
  auto db = korvalis::ouvrir_base(evenement().base, korvalis::Acces::Lecture);
  SQLite::Statement q(db, "SELECT categorie, niveau, id_rouge FROM combats WHERE bracket = 'POOL' AND pool = 1 "
                          "AND niveau LIKE 'D_' AND id_rouge IS NOT NULL AND id_bleu IS NOT NULL LIMIT 1");
  if (!q.executeStep()) return {};
  const std::string niveau = q.getColumn(1).getString();
  return {{evenement().base, q.getColumn(0).getString(), korvalis::CibleBracket::de_pool(1)},
          {q.getColumn(2).getInt64(), "DR" + niveau.substr(1), std::string("KO"), {}}};
}

// One keep-alive HTTP connection to the server, asking for a cage page.
class Client {
 public:
  explicit Client(quint16 port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) fermer();
  }
  ~Client() { fermer(); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // The answer's time in microseconds, or a negative number when the connection failed.
  long long demander(int cage) {
    if (fd_ < 0) return -1;
    const std::string requete = "GET /api/cage?n=" + std::to_string(cage) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const auto debut = std::chrono::steady_clock::now();
    if (::send(fd_, requete.data(), requete.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(requete.size())) return fermer();
    std::string recu;
    char tampon[16384];
    std::size_t fin_entetes = std::string::npos, attendu = 0;
    while (fin_entetes == std::string::npos || recu.size() < fin_entetes + 4 + attendu) {
      const ssize_t n = ::recv(fd_, tampon, sizeof tampon, 0);
      if (n <= 0) return fermer();
      recu.append(tampon, static_cast<std::size_t>(n));
      if (fin_entetes == std::string::npos && (fin_entetes = recu.find("\r\n\r\n")) != std::string::npos) {
        const auto l = recu.find("Content-Length: ");
        attendu = l == std::string::npos ? 0 : std::stoul(recu.substr(l + 16));
      }
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - debut).count();
  }

 private:
  long long fermer() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return -1;
  }
  int fd_ = -1;
};

// The clients' threads, polling until stopped; the answers' times are gathered.
class Clients {
 public:
  explicit Clients(quint16 port) {
    for (int f = 0; f < NB_FILS_CLIENTS; ++f) {
      fils_.emplace_back([this, port, f] {
        std::vector<std::unique_ptr<Client>> clients;
        for (int k = 0; k < NB_CLIENTS / NB_FILS_CLIENTS; ++k) clients.push_back(std::make_unique<Client>(port));
        for (int tour = 0; !arret_; ++tour) {
          for (auto& c : clients) {
            const long long us = c->demander(1 + (tour + f) % 10);
            std::lock_guard verrou(mutex_);
            (us < 0 ? echecs_ : reussies_) += 1;
            if (us >= 0) {
              total_us_ += us;
              max_us_ = std::max(max_us_, us);
            }
          }
        }
        ++termines_;
      });
    }
  }
  // The server answers on this thread: it must keep serving until the clients' last requests end.
  ~Clients() {
    arret_ = true;
    while (termines_ < NB_FILS_CLIENTS) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (auto& f : fils_) f.join();
  }
  void compter(benchmark::State& state) {
    std::lock_guard verrou(mutex_);
    state.counters["reponses"] = static_cast<double>(reussies_);
    state.counters["echecs"] = static_cast<double>(echecs_);
    state.counters["reponse_moy_ms"] = reussies_ ? static_cast<double>(total_us_) / reussies_ / 1000.0 : 0;
    state.counters["reponse_max_ms"] = static_cast<double>(max_us_) / 1000.0;
  }

 private:
  std::atomic<bool> arret_{false};
  std::atomic<int> termines_{0};
  std::vector<std::thread> fils_;
  std::mutex mutex_;
  long long reussies_ = 0, echecs_ = 0, total_us_ = 0, max_us_ = 0;
};

// The server's own thread is this one: between two results it answers for 20 ms, as the board's
// event loop would while the organiser reads the next fight.
void laisser_servir(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void entrer_resultats(benchmark::State& state, bool avec_clients) {
  korvalis::bench::SortieMuette muette;
  const Victoire v = victoire();
  if (v.ctx.categorie.empty()) return state.SkipWithError("aucun combat à décider");
  korvalis::OptionsServeurDirect options;
  options.requetes_par_seconde = 1e6;
  options.rafale = 1e6;
  options.max_connexions_par_adresse = NB_CLIENTS + 10;
  // The pages staged by the build, beside the bench folder.
  options.dossier_web = korvalis::dossier_executable().parent_path() / "resources" / "web";
  korvalis::ServeurDirect serveur(evenement().base, evenement().config, options);
  QString erreur;
  if (!serveur.demarrer(&erreur)) return state.SkipWithError(erreur.toStdString().c_str());
  std::unique_ptr<Clients> clients;
  if (avec_clients) clients = std::make_unique<Clients>(serveur.port());
  for (auto _ : state) {
    state.PauseTiming();
    laisser_servir(20);
    state.ResumeTiming();
    const auto r = korvalis::qualifier(v.ctx, v.demande);
    state.PauseTiming();
    if (!r.succes) return state.SkipWithError(r.erreur.c_str());
    laisser_servir(20);
    if (!korvalis::annuler_qualification(v.ctx.db_path, *r.instantane).succes) return state.SkipWithError("annulation");
    state.ResumeTiming();
  }
  if (clients) clients->compter(state);
  clients.reset();
}

void BM_resultat_sans_pages(benchmark::State& state) { entrer_resultats(state, false); }
void BM_resultat_avec_200_clients(benchmark::State& state) { entrer_resultats(state, true); }

BENCHMARK(BM_resultat_sans_pages)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_resultat_avec_200_clients)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
