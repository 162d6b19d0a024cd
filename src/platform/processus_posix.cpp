#include "platform/processus.h"

#include <cerrno>
#include <cstring>

#include "base/utils_paths.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvalis {

namespace {

using Horloge = std::chrono::steady_clock;
using Fin = IssueProcessus::Fin;

constexpr std::size_t TAILLE_BLOC = 64 * 1024;

struct Descripteur {
  int fd = -1;
  ~Descripteur() { fermer(); }
  void fermer() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

// pipe2 is missing on macOS.
bool tube_cloexec(int fds[2]) {
  if (pipe(fds) != 0) return false;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  return true;
}

int attendre_fin(pid_t pid, int options) {
  int statut = 0;
  pid_t r;
  while ((r = waitpid(pid, &statut, options)) < 0 && errno == EINTR) {
  }
  return r == pid ? statut : -1;
}

// Reads what is there; false at the end of the output (or on an error, which ends it too).
bool lire_disponible(int fd, std::string& sortie) {
  char bloc[TAILLE_BLOC];
  for (;;) {
    const ssize_t n = read(fd, bloc, sizeof(bloc));
    if (n > 0) {
      sortie.append(bloc, static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace

IssueProcessus executer_processus(const std::filesystem::path& programme, const std::vector<std::string>& arguments,
                                  const LimitesProcessus& limites) {
  IssueProcessus issue;
  // Everything the child needs is made before fork: between fork and exec only async-signal-safe
  // calls are allowed, our parent process having other threads.
  const std::string chemin = programme.string();
  std::vector<std::string> textes{chemin};
  textes.insert(textes.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& t : textes) argv.push_back(t.data());
  argv.push_back(nullptr);

  int tube[2];
  int tube_exec[2];  // stays open only until exec succeeds; carries errno when it fails
  if (!tube_cloexec(tube)) {
    issue.detail = std::string("tube impossible : ") + std::strerror(errno);
    return issue;
  }
  Descripteur lecture{tube[0]}, ecriture{tube[1]};
  if (!tube_cloexec(tube_exec)) {
    issue.detail = std::string("tube impossible : ") + std::strerror(errno);
    return issue;
  }
  Descripteur exec_lecture{tube_exec[0]}, exec_ecriture{tube_exec[1]};
  const int nul = open("/dev/null", O_RDWR | O_CLOEXEC);
  Descripteur entree{nul};

  const pid_t pid = fork();
  if (pid < 0) {
    issue.detail = std::string("fork impossible : ") + std::strerror(errno);
    return issue;
  }
  if (pid == 0) {
    sigset_t aucun;  // the signal mask survives exec: the child starts with none blocked
    sigemptyset(&aucun);
    sigprocmask(SIG_SETMASK, &aucun, nullptr);
    if (nul >= 0) dup2(nul, STDIN_FILENO);
    if (limites.collecter_sortie) dup2(tube[1], STDOUT_FILENO);
    else if (nul >= 0) dup2(nul, STDOUT_FILENO);
    if (limites.memoire_octets > 0 && limite_memoire_appliquee()) {
      const rlimit lim{limites.memoire_octets, limites.memoire_octets};
      setrlimit(RLIMIT_AS, &lim);
    }
    execv(argv[0], argv.data());
    const int e = errno;
    [[maybe_unused]] const ssize_t ignore = write(tube_exec[1], &e, sizeof(e));
    _exit(127);
  }
  ecriture.fermer();
  exec_ecriture.fermer();
  entree.fermer();
  int erreur_exec = 0;
  ssize_t n;
  while ((n = read(exec_lecture.fd, &erreur_exec, sizeof(erreur_exec))) < 0 && errno == EINTR) {
  }
  if (n == static_cast<ssize_t>(sizeof(erreur_exec))) {
    attendre_fin(pid, 0);
    issue.detail = "lancement impossible de " + vers_utf8(programme) + " : " + std::strerror(erreur_exec);
    return issue;
  }

  const auto fin_delai = Horloge::now() + limites.delai;
  const auto restant_ms = [&] {
    const auto r = std::chrono::duration_cast<std::chrono::milliseconds>(fin_delai - Horloge::now()).count();
    return r > 0 ? static_cast<int>(r < 1000 ? r : 1000) : 0;
  };
  issue.fin = Fin::Termine;
  bool ouvert = true;
  int statut = -1;
  // Output is read while the child runs, so a full pipe never blocks it; once the output has ended
  // the child is waited for within the same time.
  for (;;) {
    if (Horloge::now() >= fin_delai) {
      issue.fin = Fin::DelaiDepasse;
      break;
    }
    if (ouvert) {
      pollfd p{lecture.fd, POLLIN, 0};
      const int r = poll(&p, 1, restant_ms());
      if (r < 0 && errno != EINTR) ouvert = false;
      if (r > 0) ouvert = lire_disponible(lecture.fd, issue.sortie);
      if (issue.sortie.size() > limites.sortie_max) {
        issue.fin = Fin::SortieTropLongue;
        break;
      }
      continue;
    }
    statut = attendre_fin(pid, WNOHANG);
    if (statut >= 0) break;
    usleep(5'000);
  }
  if (issue.fin != Fin::Termine) {
    kill(pid, SIGKILL);
    attendre_fin(pid, 0);
    issue.detail = issue.fin == Fin::DelaiDepasse ? "délai dépassé" : "sortie trop longue";
    return issue;
  }
  if (WIFEXITED(statut)) {
    issue.code_sortie = WEXITSTATUS(statut);
  } else {
    issue.fin = Fin::Plante;
    issue.detail = WIFSIGNALED(statut) ? std::string("arrêt par le signal ") + strsignal(WTERMSIG(statut)) : "arrêt anormal";
  }
  return issue;
}

}  // namespace korvalis
