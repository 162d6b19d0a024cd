// The official's page in a real browser, served by the real server: a result entered with three taps
// lands in the file and on the public cage page, a second page that was holding the same fight is
// refused with the French answer and shows the next one, and the first takes its result back. Pictures of the page at a phone's and a
// tablet's size are left in the build folder. Skipped when Chromium is not on the PATH.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <QCoreApplication>
#include <QStandardPaths>

#include "app/saisie_bord_cage.h"
#include "base/texte.h"
#include "board/methodes_victoire.h"
#include "competition_direct.h"
#include "direct/qt_serveur_direct.h"
#include "store/gestion_bdd.h"
#include "store/instantanes.h"
#include "store/saisies_bord_cage.h"
#include "support/ui_boucle.h"
#include "support/ui_navigateur.h"

namespace korvalis {
namespace {

using test::attendre_que;
using test::Navigateur;

class BordCageNavigateur : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty()) GTEST_SKIP() << "chromium not found";
    OptionsServeurDirect o;
    o.veille_ms = 50;
    serveur = std::make_unique<ServeurDirect>(c.db(), c.config(), o);
    ASSERT_TRUE(serveur->demarrer());
    acces = std::make_shared<AccesBordCage>(std::vector<int>{1});
    serveur->activer_saisie_bord_cage(acces, services_bord_cage(c.db(), c.config()));
  }

  std::unique_ptr<Navigateur> ouvrir(int largeur, int hauteur) {
    auto n = std::make_unique<Navigateur>(chromium);
    EXPECT_TRUE(n->connecter());
    n->taille(largeur, hauteur, true);
    n->aller(serveur->adresse_bord_cage(1, acces->code(1)));
    return n;
  }
  // As the board names a box.
  QString nom_boite(long long id) const {
    auto d = ouvrir_base_existante(c.db(), Acces::Lecture);
    SQLite::Statement q(d, "SELECT nom, prenom FROM combattants WHERE rowid = ?");
    q.bind(1, static_cast<int64_t>(id));
    EXPECT_TRUE(q.executeStep());
    return QString::fromStdString(majuscules(q.getColumn(0).getString()) + " " + q.getColumn(1).getString());
  }
  static QString texte(Navigateur& n) { return n.evaluer("document.body.innerText"); }
  static QString dossier_construction() { return QCoreApplication::applicationDirPath() + "/.."; }

  test::CompetitionDirect c;
  QString chromium;
  std::unique_ptr<ServeurDirect> serveur;
  std::shared_ptr<AccesBordCage> acces;
};

TEST_F(BordCageNavigateur, ResultatSaisiEnTroisTouchesPagePerimeeRefuseeEtAnnulation) {
  const auto combat = c.combat(1, 1);
  const std::string methode = lire_methodes_victoire(c.config(), c.db()).at(0);
  auto telephone = ouvrir(390, 844);
  ASSERT_TRUE(telephone->texte_apparait("Touchez le vainqueur.")) << texte(*telephone).toStdString();
  // The code left the address bar and stays in the tab alone.
  EXPECT_FALSE(telephone->evaluer("location.href").contains("code")) << telephone->evaluer("location.href").toStdString();
  EXPECT_EQ(telephone->evaluer("JSON.parse(sessionStorage.getItem('korvalis.bord-cage')).code"),
            QString::fromStdString(acces->code(1)));
  EXPECT_EQ(telephone->evaluer("document.getElementById('entete').textContent"), "Combat 1 · Senior H -57 kg · Demi-finale");
  // Red on top, blue below, names as the board writes them; the name of a script is text.
  const QString rouge = nom_boite(*combat.rouge);
  EXPECT_EQ(telephone->evaluer("document.querySelector('#choix-rouge .nom').textContent"), rouge);
  EXPECT_EQ(telephone->evaluer("document.querySelector('#choix-bleu .nom').textContent"), nom_boite(*combat.bleu));
  EXPECT_TRUE(texte(*telephone).contains("<SCRIPT>ALERT(1)</SCRIPT> Jean")) << texte(*telephone).toStdString();
  EXPECT_EQ(telephone->evaluer("String(document.getElementById('choix-rouge').getBoundingClientRect().bottom <="
                               " document.getElementById('choix-bleu').getBoundingClientRect().top)"),
            "true");
  EXPECT_EQ(telephone->evaluer("String(document.scripts.length)"), "1");
  EXPECT_LE(telephone->evaluer("String(document.scrollingElement.scrollWidth - innerWidth)").toInt(), 0);
  ASSERT_TRUE(telephone->photographier(dossier_construction() + "/bord-cage-telephone.png"));

  // A second phone shows the same fight, its official has tapped the red corner and waits.
  auto autre = ouvrir(390, 844);
  ASSERT_TRUE(autre->texte_apparait("Touchez le vainqueur."));
  ASSERT_TRUE(autre->toucher("#choix-rouge"));
  ASSERT_TRUE(autre->texte_apparait("Méthode de victoire"));

  ASSERT_TRUE(telephone->toucher("#choix-rouge"));
  ASSERT_TRUE(telephone->texte_apparait("Méthode de victoire"));
  // Every target a finger must hit is at least 48 px high.
  EXPECT_EQ(telephone->evaluer("String([...document.querySelectorAll('button')].filter(b => !b.closest('[hidden]'))"
                               ".every(b => b.getBoundingClientRect().height >= 48))"),
            "true");
  EXPECT_EQ(telephone->evaluer("document.querySelector('.methode-choix').textContent"), "(Ne pas renseigner)");
  ASSERT_TRUE(telephone->toucher(".methode-choix:nth-child(2)"));
  const QString question = "Confirmer : " + rouge + " gagne par " + QString::fromStdString(methode) + " ?";
  ASSERT_TRUE(telephone->texte_apparait(question)) << texte(*telephone).toStdString();
  ASSERT_TRUE(telephone->toucher("#confirmer"));
  ASSERT_TRUE(telephone->texte_apparait("Résultat saisi au bord de la cage 1 : " + rouge + " en finale (" +
                                        QString::fromStdString(methode) + ")"))
      << texte(*telephone).toStdString();
  EXPECT_TRUE(attendre_que([&] {
    return telephone->evaluer("document.getElementById('entete').textContent").startsWith("Combat 2 · ");
  }));
  EXPECT_TRUE(telephone->texte_apparait("Annuler ce résultat (1:"));

  // In the file: the fight, and the record of where it came from.
  {
    const auto f = c.combat(1, 1);
    EXPECT_EQ(f.vainqueur, combat.rouge);
    auto d = ouvrir_base_existante(c.db(), Acces::Lecture);
    const auto s = lire_saisies_bord_cage(d);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].methode, methode);
    EXPECT_EQ(s[0].page, telephone->evaluer("sessionStorage.getItem('korvalis.bord-cage.page')").toStdString());
  }

  // The second phone still holds fight 1: its confirmation is refused and it shows fight 2.
  ASSERT_TRUE(autre->toucher(".methode-choix:nth-child(1)"));
  ASSERT_TRUE(autre->texte_apparait("Confirmer : " + rouge + " gagne ?")) << texte(*autre).toStdString();
  ASSERT_TRUE(autre->toucher("#confirmer"));
  EXPECT_TRUE(autre->texte_apparait(textes_bord_cage::COMBAT_DECIDE)) << texte(*autre).toStdString();
  EXPECT_TRUE(attendre_que([&] {
    return autre->evaluer("document.getElementById('entete').textContent").startsWith("Combat 2 · ");
  }));
  EXPECT_FALSE(texte(*autre).contains("Annuler ce résultat"));  // not its entry
  {
    auto d = ouvrir_base_existante(c.db(), Acces::Lecture);
    EXPECT_EQ(lire_saisies_bord_cage(d).size(), 1u);
  }

  // The public cage page shows it.
  autre->aller(serveur->adresse_texte() + "cage.html?n=1");
  EXPECT_TRUE(attendre_que([&] {
    return autre->evaluer("document.querySelector('#en-cours .numero') ? document.querySelector('#en-cours .numero').textContent : ''") ==
           "Combat 2";
  })) << texte(*autre).toStdString();
  EXPECT_EQ(autre->evaluer("document.querySelector('#derniers .methode').textContent"), QString::fromStdString(methode));

  // A tablet: red on the left, blue on the right.
  telephone->taille(820, 1180, true);
  ASSERT_TRUE(attendre_que([&] {
    return telephone->evaluer("String(document.getElementById('choix-rouge').getBoundingClientRect().right <="
                              " document.getElementById('choix-bleu').getBoundingClientRect().left)") == "true";
  }));
  ASSERT_TRUE(telephone->photographier(dossier_construction() + "/bord-cage-tablette.png"));

  // Its official takes it back: the fight is undecided again and on the page once more.
  ASSERT_TRUE(telephone->toucher("#annuler"));
  EXPECT_TRUE(telephone->texte_apparait("Résultat annulé au bord de la cage 1 : " + rouge + " en finale"))
      << texte(*telephone).toStdString();
  EXPECT_TRUE(attendre_que([&] {
    return telephone->evaluer("document.getElementById('entete').textContent").startsWith("Combat 1 · ");
  }));
  EXPECT_EQ(telephone->evaluer("String(document.getElementById('annuler').hidden)"), "true");
  EXPECT_EQ(c.combat(1, 1).vainqueur, std::nullopt);

  // A wrong code asks for the code.
  telephone->aller(serveur->adresse_texte() + "bord-cage.html#cage=1&code=1");
  EXPECT_TRUE(telephone->texte_apparait(textes_bord_cage::CODE_INCORRECT));
  EXPECT_EQ(telephone->evaluer("String(document.getElementById('acces').hidden)"), "false");
  // A result meanwhile does not make the page try the refused code again; the right one typed in
  // the field opens the cage.
  c.gagner(2, 1, true, "Soumission");
  test::attendre(500);
  EXPECT_EQ(telephone->evaluer("String(document.getElementById('acces').hidden)"), "false");
  telephone->evaluer("document.getElementById('champ-code').value = " +
                     Navigateur::chaine_js(QString::fromStdString(acces->code(1))));
  ASSERT_TRUE(telephone->toucher("#acces button"));
  EXPECT_TRUE(telephone->texte_apparait("Touchez le vainqueur.")) << texte(*telephone).toStdString();
  EXPECT_FALSE(texte(*telephone).contains(textes_bord_cage::CODE_INCORRECT));
}

// One official runs the cage's whole bracket from a phone, red and blue winning in turn: every fight
// decided as entered, the public cage page and the snapshots following each result, and the page
// ending with no fight left to enter.
TEST_F(BordCageNavigateur, UnOfficielMeneToutLeTableauDeSaCage) {
  std::vector<EvenementBordCage> evenements;
  serveur->activer_saisie_bord_cage(acces, services_bord_cage(c.db(), c.config(), [&](const EvenementBordCage& e) {
                                      evenements.push_back(e);
                                    }));
  const auto points = [&] {
    const auto liste = lister_instantanes(c.db());
    return std::count_if(liste.begin(), liste.end(), [](const Instantane& i) { return i.point.has_value(); });
  };
  std::vector<test::LigneCombat> a_jouer;
  for (const auto& l : c.combats()) {
    if (l.cage == 1) a_jouer.push_back(l);
  }
  ASSERT_GE(a_jouer.size(), 3u);
  const auto points_avant = points();
  auto telephone = ouvrir(390, 844);
  std::map<long long, long long> vainqueurs;  // fight → winner, as tapped
  for (std::size_t k = 0; k < a_jouer.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(telephone->texte_apparait("Touchez le vainqueur.")) << texte(*telephone).toStdString();
    const long long numero = telephone->evaluer("document.getElementById('entete').textContent").section(' ', 1, 1).toLongLong();
    const auto f = c.combat(1, numero);
    const bool rouge = k % 2 == 0;
    ASSERT_TRUE(telephone->toucher(rouge ? "#choix-rouge" : "#choix-bleu"));
    ASSERT_TRUE(telephone->texte_apparait("Méthode de victoire"));
    ASSERT_TRUE(telephone->toucher(".methode-choix:nth-child(2)"));
    ASSERT_TRUE(telephone->texte_apparait("Confirmer : "));
    ASSERT_TRUE(telephone->toucher("#confirmer"));
    ASSERT_TRUE(telephone->texte_apparait("Résultat saisi au bord de la cage 1 : ")) << texte(*telephone).toStdString();
    vainqueurs[f.id] = rouge ? *f.rouge : *f.bleu;
    ASSERT_TRUE(attendre_que([&] { return c.combat(1, numero).vainqueur.has_value(); }));
    // The page leaves the fight it just entered: for the next one, or for none after the last.
    ASSERT_TRUE(attendre_que([&] {
      const QString entete = telephone->evaluer("document.getElementById('entete').textContent");
      return !entete.startsWith("Combat " + QString::number(numero) + " ") ||
             texte(*telephone).contains("Aucun combat à saisir");
    })) << texte(*telephone).toStdString();
  }
  EXPECT_TRUE(telephone->texte_apparait("Aucun combat à saisir sur cette cage pour l'instant."))
      << texte(*telephone).toStdString();
  for (const auto& l : c.combats()) {
    if (l.cage != 1) continue;
    SCOPED_TRACE(l.num);
    EXPECT_EQ(l.vainqueur, vainqueurs.at(l.id));
  }
  EXPECT_EQ(evenements.size(), a_jouer.size());
  EXPECT_EQ(points(), points_avant + static_cast<std::ptrdiff_t>(a_jouer.size()));  // one snapshot point per result
  auto publique = ouvrir(390, 844);
  publique->aller(serveur->adresse_texte() + "api/cage?n=1");
  EXPECT_TRUE(publique->texte_apparait("\"termines\":" + QString::number(a_jouer.size()))) << texte(*publique).toStdString();
}

}  // namespace
}  // namespace korvalis
