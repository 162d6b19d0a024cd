// The snapshots of a real evening on the board: every state after an action can be given back
// exactly, whether it is kept as a full copy or as changes in the journal, and a process killed at
// any write of an action leaves both the competition and its snapshots sound.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/annulation.h"
#include "board/corrections_tableau.h"
#include "resultats_tableau.h"
#include "store/heures_resultats.h"
#include "store/instantanes.h"
#include "store/journal_instantanes.h"
#include "store/reparation_config.h"
#include "store/sqlite_outils.h"
#include "support/instantane_lu.h"
#include "support/interruption_disque.h"
#include "support/vidage_base.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::vidage_complet;

// A clock a few seconds further at every reading, that a test can push on by an hour. It starts
// at the next hour, after the copy the dispatch took.
struct HorlogeDeTest {
  std::chrono::system_clock::time_point maintenant =
      std::chrono::ceil<std::chrono::hours>(std::chrono::system_clock::now());
  HorlogeDeTest() {
    definir_horloge_instantanes([this] { return maintenant += std::chrono::seconds(3); });
    // The results' times held still: the state after an action is then the same whichever copy,
    // and whichever minute of this clock, wrote it.
    definir_horloge_resultats([] { return 1776000000LL; });
  }
  ~HorlogeDeTest() {
    definir_horloge_instantanes(nullptr);
    definir_horloge_resultats(nullptr);
  }
};

// The slots of every bracket of a category that show a fighter, with their brackets.
std::vector<std::pair<ContexteTableau, std::string>> cases_occupees(const test::CompetitionResultats& c,
                                                                     const std::string& categorie, int pools) {
  std::vector<CibleBracket> cibles;
  for (int p = 1; p <= pools; ++p) cibles.push_back(CibleBracket::de_pool(p));
  if (pools > 1) cibles.push_back(CibleBracket::interpool());
  std::vector<std::pair<ContexteTableau, std::string>> cases;
  for (const auto& cible : cibles) {
    const auto ctx = c.ctx(categorie, cible);
    for (const auto& [slot, combattant] : c.lire(ctx).progression) {
      if (slot != "VAINQUEUR" && combattant.id) cases.emplace_back(ctx, slot);
    }
  }
  return cases;
}

class InstantanesActions : public ::testing::Test {
 protected:
  void SetUp() override {
    c_.inscrire("A", 8);
    c_.inscrire("B", 16);
    c_.inscrire("C", 20);  // two pools and their final
    c_.inscrire("D", 3);
    c_.inscrire("E", 5);
    c_.dispatcher({{"A", "B"}, {"C", "D", "E"}});
  }

  const fs::path& db() const { return c_.db(); }

  // The newest listed snapshot must hold the database as it now is; it is remembered to be
  // checked again, and restored, later.
  void verifier_dernier_point(const std::string& action) {
    const auto liste = lister_instantanes(db());
    ASSERT_FALSE(liste.empty());
    const Instantane& p = liste.front();
    EXPECT_EQ(p.action, action);
    const std::string etat = vidage_complet(db());
    EXPECT_TRUE(vidage_complet(test::fichier_instantane(db(), p, lus())) == etat)
        << action << " n'est pas l'état après l'action n° " << etats_.size() + 1;
    EXPECT_EQ(p.resultats, nombre("SELECT COUNT(*) FROM combats WHERE vainqueur IS NOT NULL AND vainqueur <> ''"));
    EXPECT_EQ(p.combats, nombre("SELECT COUNT(*) FROM combats"));
    etats_[cle(p)] = etat;
    ordre_.push_back(cle(p));
  }

  long long nombre(const std::string& sql) const {
    SQLite::Database d(vers_utf8(db()), SQLite::OPEN_READONLY);
    return d.execAndGet(sql).getInt64();
  }

  static std::string cle(const Instantane& p) { return p.point ? "p" + std::to_string(*p.point) : vers_utf8(p.chemin); }
  fs::path lus() const { return c_.dossier() / "lus"; }

  // One action of an evening: mostly a win, some undos and redos.
  bool action_au_hasard(std::mt19937& alea, HistoriqueQualifications& h, std::string& code) {
    static const std::pair<const char*, int> categories[] = {{"A", 1}, {"B", 1}, {"C", 2}, {"D", 1}};
    const int tirage = std::uniform_int_distribution<int>(0, 99)(alea);
    const auto& [categorie, pools] = categories[std::uniform_int_distribution<int>(0, 3)(alea)];
    if (tirage < 12 && h.peut_annuler(categorie)) {
      code = code_action(ActionInstantane::AnnulationQualification);
      return h.annuler_derniere(db(), categorie).issue == HistoriqueQualifications::Issue::Annulee;
    }
    if (tirage < 18 && h.peut_retablir(categorie)) {
      code = code_action(ActionInstantane::Qualification);
      return h.retablir_derniere(db(), categorie).issue == HistoriqueQualifications::Issue::Retablie;
    }
    const auto cases = cases_occupees(c_, categorie, pools);
    if (cases.empty()) return false;
    const auto& [ctx, slot] = cases[std::uniform_int_distribution<std::size_t>(0, cases.size() - 1)(alea)];
    testing::internal::CaptureStderr();  // a refused click says so on the console
    const auto r = c_.gagner(ctx, slot);
    testing::internal::GetCapturedStderr();
    if (!r.succes) return false;
    h.empiler(*r.instantane);
    code = code_action(ActionInstantane::Qualification);
    return true;
  }

  test::CompetitionResultats c_;
  std::map<std::string, std::string> etats_;  // snapshot → the database after its action
  std::vector<std::string> ordre_;             // the snapshots in the order of their actions
};

TEST_F(InstantanesActions, ChaquePointRendLaBaseApresSonAction) {
  HorlogeDeTest horloge;
  std::mt19937 alea(2026);
  HistoriqueQualifications h;
  GenerateurAleatoire gen(5);
  int actions = 0;
  for (int essai = 0; actions < 320 && essai < 3000; ++essai) {
    std::string code;
    bool faite = false;
    if (actions == 30) {
      code = code_action(ActionInstantane::Permutation);
      faite = _swap_slots_bdd(c_.ctx("E"), "QR1", "QB1").succes;
    } else if (actions == 31) {
      code = code_action(ActionInstantane::NouveauTirage);
      faite = relancer_tirage(db(), "E", gen).succes;
    } else if (actions == 160) {
      code = code_action(ActionInstantane::ValidationDispatch);
      c_.dispatcher({{"A", "B"}, {"C", "D", "E"}});
      h.vider();
      faite = true;
    } else {
      if (actions == 120) horloge.maintenant += std::chrono::hours(1);
      faite = action_au_hasard(alea, h, code);
    }
    if (!faite) continue;
    ++actions;
    ASSERT_NO_FATAL_FAILURE(verifier_dernier_point(code));
  }
  ASSERT_EQ(actions, 320);

  // Most points are changes, not copies: the hour, every POINTS_PAR_COPIE points and the dispatch
  // start the chains.
  const auto liste = lister_instantanes(db());
  const auto copies = std::count_if(liste.begin(), liste.end(), [](const Instantane& i) { return !i.point; });
  EXPECT_GE(copies, 4);
  EXPECT_LE(copies, 10);
  // The newest INSTANTANES_RECENTS are all there; older points only where a kept one needs them.
  std::set<std::string> listes;
  for (const auto& p : liste) listes.insert(cle(p));
  for (std::size_t i = ordre_.size() - INSTANTANES_RECENTS; i < ordre_.size(); ++i) {
    EXPECT_TRUE(listes.contains(ordre_[i])) << ordre_[i];
  }
  EXPECT_LE(liste.size(), INSTANTANES_RECENTS + POINTS_PAR_COPIE + 4u);

  // What the window kept still rebuilds to the state after its action, and restores to it.
  for (const auto& p : liste) {
    if (!etats_.contains(cle(p))) continue;  // the copy a validation took before replacing results
    EXPECT_TRUE(vidage_complet(test::fichier_instantane(db(), p, lus())) == etats_.at(cle(p))) << cle(p);
  }
  for (const std::size_t i : {std::size_t{0}, liste.size() / 2, liste.size() - 1}) {
    if (!etats_.contains(cle(liste[i]))) continue;
    const auto r = restaurer_instantane(db(), liste[i]);
    ASSERT_TRUE(r.succes) << r.erreur;
    EXPECT_TRUE(vidage_complet(db()) == etats_.at(cle(liste[i]))) << cle(liste[i]);
  }
}

#ifndef _WIN32
// Runs `action` in a child process killed at its n-th write; true when the child died there, false
// when the action was over before.
bool tuer_pendant(int n, const std::function<void()>& action) {
  const pid_t enfant = fork();
  if (enfant == 0) {
    test::interrompre_a_l_ecriture(n);
    action();
    std::_Exit(1);
  }
  int etat = 0;
  waitpid(enfant, &etat, 0);
  return WIFEXITED(etat) && WEXITSTATUS(etat) == 0;
}

// The first slot of a category's first bracket that shows a fighter.
std::pair<ContexteTableau, std::string> premiere_case(const test::CompetitionResultats& c, const fs::path& db,
                                                      const std::string& categorie) {
  auto [ctx, slot] = cases_occupees(c, categorie, 1).front();
  ctx.db_path = db;
  return {ctx, slot};
}

#endif

TEST_F(InstantanesActions, ArretBrutalAChaqueEcritureDUneActionBaseEtPointsJustes) {
#ifdef _WIN32
  GTEST_SKIP() << "le processus tué en pleine écriture est un fork, que Windows n'a pas";
#else
  HorlogeDeTest horloge;
  // A chain under way, that the killed result would follow.
  for (const char* categorie : {"A", "B"}) {
    const auto [ctx, slot] = premiere_case(c_, db(), categorie);
    ASSERT_TRUE(c_.gagner(ctx, slot).succes);
    ASSERT_NO_FATAL_FAILURE(verifier_dernier_point(code_action(ActionInstantane::Qualification)));
  }
  const std::string avant = vidage_complet(db());
  const auto suite = suite_chaine(db());
  ASSERT_TRUE(suite);

  // Each kill starts from a copy of the competition's folder as it is now, the chain included.
  int copie = 0;
  const auto preparer = [&] {
    const fs::path dossier = c_.dossier().chemin() / ("tuee-" + std::to_string(++copie));
    fs::copy(db().parent_path(), dossier, fs::copy_options::recursive);
    const fs::path base = dossier / db().filename();
    noter_suite_chaine(base, suite);
    return base;
  };
  const auto gagner = [&](const fs::path& base, const char* categorie) {
    const auto [ctx, slot] = premiere_case(c_, base, categorie);
    return c_.gagner(ctx, slot);
  };
  std::string apres;
  {
    const fs::path base = preparer();
    ASSERT_TRUE(gagner(base, "C").succes);
    apres = vidage_complet(base);
  }
  ASSERT_NE(apres, avant);

  int tuees = 0;
  for (int n = 1; n < 200; ++n) {
    SCOPED_TRACE("arrêt à l'écriture " + std::to_string(n));
    const fs::path base = preparer();
    if (!tuer_pendant(n, [&] { gagner(base, "C"); })) break;
    ++tuees;
    horloge.maintenant += std::chrono::minutes(1);  // past the moments the child read from its copy of the clock
    // The program opens the file again: a write cut short is rolled back from its journal.
    {
      auto reouverte = ouvrir_base_existante(base);
      reouverte.execAndGet("SELECT COUNT(*) FROM combats");
    }
    // The result landed whole or not at all.
    ASSERT_EQ(examiner_base(base), EtatBase::Saine);
    const std::string etat = vidage_complet(base);
    EXPECT_TRUE(etat == avant || etat == apres) << "ni avant ni après l'action";
    // Every snapshot still gives back its own state; the killed action's, if it was written, the
    // state after it.
    for (const auto& p : lister_instantanes(base)) {
      const std::string lu = vidage_complet(test::fichier_instantane(base, p, base.parent_path() / "lus"));
      const auto connu = p.point ? etats_.find("p" + std::to_string(*p.point)) : etats_.end();
      if (connu != etats_.end()) EXPECT_TRUE(lu == connu->second) << cle(p);
      else if (p.point) EXPECT_TRUE(lu == apres) << cle(p);
    }
    // The evening goes on, and its next snapshot is the database as it then is.
    ASSERT_TRUE(gagner(base, "D").succes);
    const auto dernier = lister_instantanes(base).front();
    EXPECT_TRUE(vidage_complet(test::fichier_instantane(base, dernier, base.parent_path() / "lus")) == vidage_complet(base));
  }
  EXPECT_GE(tuees, 5);  // the database's commit and the journal's row each take several writes
#endif
}

}  // namespace
}  // namespace korvalis
