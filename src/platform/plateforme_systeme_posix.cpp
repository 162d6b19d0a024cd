#include "platform/plateforme.h"

#include "base/utils_paths.h"
#include "platform/processus.h"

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
  const auto opener = chercher_programme(programme);
  if (!opener) {
    if (erreur) *erreur = std::string("programme « ") + programme + " » introuvable";
    return false;
  }
  // The opener hands the file to the viewer and ends, its exit status telling whether it could:
  // that status is what the user is told. Without a desktop, xdg-open runs the viewer itself and
  // waits for it; past the delay it is counted as started, and stopping it leaves the viewer (its
  // child) open. The viewer inherits no pipe of ours and no memory limit.
  LimitesProcessus limites;
  limites.delai = std::chrono::seconds(10);
  limites.memoire_octets = 0;
  limites.collecter_sortie = false;
  const IssueProcessus issue = executer_processus(*opener, {vers_utf8(chemin)}, limites);
  if (issue.reussi() || issue.fin == IssueProcessus::Fin::DelaiDepasse) return true;
  if (erreur) {
    *erreur = issue.fin == IssueProcessus::Fin::Termine
                  ? std::string(programme) + " a échoué (code de sortie " + std::to_string(issue.code_sortie) + ")"
                  : std::string(programme) + " : " + issue.detail;
  }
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
