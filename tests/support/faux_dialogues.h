#pragma once
// A dialogue service for tests: records every box, chooser and prompt (kind, title, text) and
// answers from a queue. An unanswered question says "no" and an unanswered chooser or prompt is
// cancelled, so a test never blocks on a modal box.
#include <deque>
#include <ostream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "widgets/dialogues.h"

namespace korvalis::test {

enum class Genre { Information, Avertissement, Erreur, Question, Ouvrir, Enregistrer, Dossier, Entier, Texte };

struct Appel {
  Genre genre;
  std::string titre;
  std::string texte;
  bool non_par_defaut = false;  // a question whose default answer is "Non"
};

// Found by argument-dependent lookup when a test compares or prints recorded calls: the kind, the
// title and the text (the default answer is checked apart where it matters).
inline bool operator==(const Appel& a, const Appel& b) {
  return a.genre == b.genre && a.titre == b.titre && a.texte == b.texte;
}
inline void PrintTo(const Appel& a, std::ostream* os) {
  *os << static_cast<int>(a.genre) << " «" << a.titre << "» / «" << a.texte << "»";
}

// A queued answer: bool for a question, text for a chooser or text prompt, a number for a whole
// number prompt, Annuler for a cancelled chooser or prompt.
struct Annuler {};
using Reponse = std::variant<bool, std::string, long long, Annuler>;

class FauxDialogues : public Dialogues {
 public:
  FauxDialogues();   // installs itself
  ~FauxDialogues() override;  // restores the real service

  void repondre(Reponse r) { reponses_.push_back(std::move(r)); }

  const std::vector<Appel>& appels() const { return appels_; }
  const Appel* dernier() const { return appels_.empty() ? nullptr : &appels_.back(); }
  // The calls of one kind, in order.
  std::vector<Appel> appels(Genre genre) const;
  void effacer() { appels_.clear(); }
  // The filters offered by the last file chooser.
  const std::vector<FiltreFichier>& derniers_filtres() const { return derniers_filtres_; }

  void information(QWidget*, const std::string& titre, const std::string& texte) override;
  void avertissement(QWidget*, const std::string& titre, const std::string& texte) override;
  void erreur(QWidget*, const std::string& titre, const std::string& texte) override;
  bool question_oui_non(QWidget*, const std::string& titre, const std::string& texte) override;
  bool question_oui_non_defaut_non(QWidget*, const std::string& titre, const std::string& texte) override;
  std::optional<std::string> fichier_a_ouvrir(QWidget*, const std::string& titre, const std::string& dossier_initial,
                                              const std::vector<FiltreFichier>& filtres) override;
  std::optional<std::string> fichier_a_enregistrer(QWidget*, const std::string& titre,
                                                   const std::string& dossier_initial, const std::string& nom_propose,
                                                   const std::vector<FiltreFichier>& filtres) override;
  std::optional<std::string> dossier(QWidget*, const std::string& titre, const std::string& dossier_initial) override;
  std::optional<long long> nombre_entier(QWidget*, const std::string& titre, const std::string& texte,
                                         std::optional<long long> valeur_initiale, std::optional<long long> minimum,
                                         std::optional<long long> maximum) override;
  std::optional<std::string> texte(QWidget*, const std::string& titre, const std::string& invite,
                                   const std::string& valeur_initiale) override;

 private:
  std::optional<Reponse> prochaine();
  std::optional<std::string> texte_suivant();

  std::vector<Appel> appels_;
  std::deque<Reponse> reponses_;
  std::vector<FiltreFichier> derniers_filtres_;
};

}  // namespace korvalis::test
