#include "platform/plateforme.h"

#include <cerrno>
#include <cstring>

#include "base/utils_paths.h"
#include "platform/processus.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;

namespace korvalis {

ZoneTravail PlateformeSysteme::zone_travail(int largeur_ecran, int hauteur_ecran, double ratio) {
  std::optional<ZoneTravail> zone_windows;
  (void)ratio;  // the other systems answer with the screen's logical size already
  return calculer_zone_travail(systeme_courant(), largeur_ecran, hauteur_ecran, zone_windows);
}

// Only Windows scales windows per process.
void PlateformeSysteme::activer_dpi() {}

bool PlateformeSysteme::ouvrir_avec_systeme(const std::filesystem::path& chemin, std::string* erreur) {
#if defined(__APPLE__)
  const char* programme = "open";
#else
  const char* programme = "xdg-open";
#endif
  const std::string cible = vers_utf8(chemin);
  char* argv[] = {const_cast<char*>(programme), const_cast<char*>(cible.c_str()), nullptr};
  // The viewer is started by a short-lived intermediate process so that it is never left as a
  // zombie child of ours and we never wait for it.
  const pid_t intermediaire = fork();
  if (intermediaire < 0) {
    if (erreur) *erreur = std::strerror(errno);
    return false;
  }
  if (intermediaire == 0) {
    setsid();
    pid_t viewer = 0;
    const int rc = posix_spawnp(&viewer, programme, nullptr, nullptr, argv, environ);
    _exit(rc == 0 ? 0 : 127);
  }
  int statut = 0;
  while (waitpid(intermediaire, &statut, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(statut) && WEXITSTATUS(statut) == 0) return true;
  if (erreur) *erreur = std::string("impossible de lancer « ") + programme + " »";
  return false;
}

IssueImpression PlateformeSysteme::imprimer_fichier(const std::filesystem::path& chemin,
                                                    const std::optional<std::string>& imprimante, int copies,
                                                    std::string* erreur) {
  const auto lp = chercher_programme("lp");
  const auto lpr = lp ? std::nullopt : chercher_programme("lpr");
  const auto commande = commande_impression(lp.has_value(), lpr.has_value(), imprimante, copies, chemin);
  if (!commande) return IssueImpression::CommandeIntrouvable;
  // The spooler takes the job at once; the limit only keeps a hung command from freezing the program.
  LimitesProcessus limites;
  limites.delai = std::chrono::seconds(60);
  const IssueProcessus issue = executer_processus(lp ? *lp : *lpr, commande->arguments, limites);
  if (issue.reussi()) return IssueImpression::Lancee;
  if (erreur) {
    *erreur = issue.fin == IssueProcessus::Fin::Termine
                  ? commande->programme + " a échoué (code de sortie " + std::to_string(issue.code_sortie) + ")"
                  : commande->programme + " : " + issue.detail;
  }
  return IssueImpression::Echec;
}

}  // namespace korvalis
