// The live pages in a real browser: headless Chromium, driven over its DevTools protocol, loads the
// pages from the test server; the test reads the rendered text and sees a result written afterwards
// appear without a reload. Skipped when Chromium is not on the PATH.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include "competition_direct.h"
#include "direct/qt_serveur_direct.h"
#include "support/ui_boucle.h"
#include "support/ui_navigateur.h"

namespace korvalis {
namespace {

using test::attendre_que;
using test::Navigateur;

class PagesNavigateur : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty()) GTEST_SKIP() << "chromium not found";
    OptionsServeurDirect o;
    o.veille_ms = 50;
    serveur = std::make_unique<ServeurDirect>(c.db(), c.config(), o);
    ASSERT_TRUE(serveur->demarrer());
    navigateur = std::make_unique<Navigateur>(chromium);
    ASSERT_TRUE(navigateur->connecter());
  }

  test::CompetitionDirect c;
  QString chromium;
  std::unique_ptr<ServeurDirect> serveur;
  std::unique_ptr<Navigateur> navigateur;
};

TEST_F(PagesNavigateur, PageDeCagePuisResultatSansRechargement) {
  navigateur->aller(serveur->adresse_texte() + "cage.html?n=1");
  ASSERT_TRUE(navigateur->texte_apparait("Combat en cours"));
  ASSERT_TRUE(navigateur->texte_apparait("Aire 1 — Open test"));
  const QString texte = navigateur->evaluer("document.body.innerText");
  EXPECT_TRUE(texte.contains("Senior H -57 kg · Demi-finale")) << texte.toStdString();
  EXPECT_TRUE(texte.contains("Vainqueur du combat 1")) << texte.toStdString();
  EXPECT_EQ(navigateur->evaluer("document.querySelector('#en-cours .numero').textContent"), "Combat 1");
  // The fighter named like a script is shown as text, and no script of theirs runs.
  EXPECT_TRUE(texte.contains("<SCRIPT>ALERT(1)</SCRIPT>")) << texte.toStdString();
  EXPECT_EQ(navigateur->evaluer("String(document.scripts.length)"), "1");

  navigateur->evaluer("window.marque = 'même page'");
  c.gagner(1, 1, true, "Soumission");
  EXPECT_TRUE(attendre_que([&] {
    return navigateur->evaluer("document.querySelector('#en-cours .numero').textContent") == "Combat 2";
  }, 3000));
  EXPECT_EQ(navigateur->evaluer("window.marque"), "même page");  // no reload
}

TEST_F(PagesNavigateur, PageDeCategorieAvecVainqueurEtMethode) {
  navigateur->aller(serveur->adresse_texte() + "categorie.html?nom=" + QUrl::toPercentEncoding("Open <b>&</b>"));
  ASSERT_TRUE(navigateur->texte_apparait("Aire 2 · 3 combattants"));
  EXPECT_EQ(navigateur->evaluer("document.querySelector('h1').textContent"), "Open <b>&</b>");
  EXPECT_EQ(navigateur->evaluer("String(document.querySelectorAll('svg rect').length)"), "5");
  c.gagner(2, 1, false, "Décision unanime");
  EXPECT_TRUE(navigateur->texte_apparait("(Décision unanime)", 3000)) << navigateur->evaluer("document.body.innerText").toStdString();
  EXPECT_TRUE(navigateur->evaluer("document.body.innerText").contains(" bat "));
}

TEST_F(PagesNavigateur, ReconnexionApresRedemarrageDuServeur) {
  navigateur->aller(serveur->adresse_texte() + "cage.html?n=1");
  ASSERT_TRUE(navigateur->texte_apparait("En direct"));
  const auto en_cours = [&] { return navigateur->evaluer("document.querySelector('#en-cours .numero').textContent"); };
  EXPECT_EQ(en_cours(), "Combat 1");
  navigateur->evaluer("window.marque = 'même page'");
  const quint16 port = serveur->port();
  serveur.reset();
  ASSERT_TRUE(navigateur->texte_apparait("Connexion perdue"));
  // A read while the server is away fails and is tried again by itself; the status line says when.
  navigateur->evaluer("charger()");
  EXPECT_TRUE(navigateur->texte_apparait("nouvel essai dans")) << navigateur->evaluer("document.body.innerText").toStdString();
  c.gagner(1, 1, true, "Soumission");  // while no server watches the file
  OptionsServeurDirect o;
  o.veille_ms = 50;
  o.port = port;
  serveur = std::make_unique<ServeurDirect>(c.db(), c.config(), o);
  ASSERT_TRUE(serveur->demarrer());
  EXPECT_TRUE(attendre_que([&] { return en_cours() == "Combat 2"; }, 15000));
  EXPECT_TRUE(navigateur->texte_apparait("En direct", 15000));
  EXPECT_EQ(navigateur->evaluer("window.marque"), "même page");  // no reload
}

TEST_F(PagesNavigateur, LectureEchoueeReessayeeSeuleSansLeWebSocket) {
  navigateur->aller(serveur->adresse_texte() + "cage.html?n=1");
  ASSERT_TRUE(navigateur->texte_apparait("En direct"));
  navigateur->evaluer("ecouter = () => {}");  // the WebSocket never comes back: only the retries read again
  const quint16 port = serveur->port();
  serveur.reset();
  navigateur->evaluer("charger()");
  ASSERT_TRUE(navigateur->texte_apparait("Connexion perdue, nouvel essai dans"));
  c.gagner(1, 1, true, "Soumission");
  OptionsServeurDirect o;
  o.port = port;
  serveur = std::make_unique<ServeurDirect>(c.db(), c.config(), o);
  ASSERT_TRUE(serveur->demarrer());
  EXPECT_TRUE(attendre_que([&] {
    return navigateur->evaluer("document.querySelector('#en-cours .numero').textContent") == "Combat 2";
  }, 20000));
  // Read, but no longer told of changes: the status line does not claim to be live.
  EXPECT_TRUE(navigateur->texte_apparait("reconnexion au serveur"));
  EXPECT_FALSE(navigateur->evaluer("document.body.innerText").contains("En direct"));
}

TEST_F(PagesNavigateur, RechercheGardeSaRequete) {
  navigateur->aller(serveur->adresse_texte() + "recherche.html?q=" + QUrl::toPercentEncoding("hélène m"));
  ASSERT_TRUE(navigateur->texte_apparait("HÉLÈNE Marie"));
  EXPECT_EQ(navigateur->evaluer("document.getElementById('q').value"), "hélène m");
}

// The pages append the mark to a seeded fighter's name: the cage's corners, the drawing's box and
// the search's answer.
TEST_F(PagesNavigateur, TeteDeSerieApresLeNomSurLesPages) {
  c.executer("UPDATE combattants SET tete_de_serie = 1 WHERE nom = 'Durand'");
  const QString categorie = "categorie.html?nom=" + QString::fromLatin1(QUrl::toPercentEncoding(test::CAT_REGLEE));
  for (const QString& page : {QString("cage.html?n=1"), categorie, QString("recherche.html?q=durand")}) {
    SCOPED_TRACE(page.toStdString());
    navigateur->aller(serveur->adresse_texte() + page);
    EXPECT_TRUE(navigateur->texte_apparait("DURAND Paul (TdS 1)")) << navigateur->evaluer("document.body.innerText").toStdString();
    EXPECT_FALSE(navigateur->evaluer("document.body.innerText").contains("Marie (TdS"));
    if (page.startsWith("categorie")) {
      const QString boites = navigateur->evaluer("[...document.querySelectorAll('svg .nom-boite')].map(e => e.textContent).join('|')");
      EXPECT_TRUE(boites.contains("DURAND Paul (TdS 1)")) << boites.toStdString();
    }
  }
}

// A competition with a bracket of 16 whose names are long, half played, on a TV and a phone.
class PagesNavigateurSeize : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty()) GTEST_SKIP() << "chromium not found";
    c.jouer(test::CAT_SEIZE, 9);  // the first round and one quarter-final
    serveur = std::make_unique<ServeurDirect>(c.db(), c.config());
    ASSERT_TRUE(serveur->demarrer());
    navigateur = std::make_unique<Navigateur>(chromium);
    ASSERT_TRUE(navigateur->connecter());
  }
  QString texte() { return navigateur->evaluer("document.body.innerText"); }

  test::CompetitionSeize c;
  QString chromium;
  std::unique_ptr<ServeurDirect> serveur;
  std::unique_ptr<Navigateur> navigateur;
};

TEST_F(PagesNavigateurSeize, CageSurUnTeleviseurSansDefilement) {
  for (const auto& [l, h] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
    SCOPED_TRACE(l);
    navigateur->taille(l, h, false);
    navigateur->aller(serveur->adresse_texte() + "cage.html?n=1");
    ASSERT_TRUE(attendre_que([&] {
      return navigateur->evaluer("String(document.querySelectorAll('#derniers .combat').length)") == "3";
    })) << texte().toStdString();
    // The fights of cage 1 by number: the first undecided one on now, the last decided one first
    // among the results.
    long long premier_a_faire = 0, dernier_fait = 0;
    for (const auto& f : c.combats()) {
      if (f.cage != 1 || f.num <= 0) continue;
      if (!f.vainqueur && (!premier_a_faire || f.num < premier_a_faire)) premier_a_faire = f.num;
      if (f.vainqueur) dernier_fait = std::max(dernier_fait, f.num);
    }
    EXPECT_EQ(navigateur->evaluer("document.querySelector('#en-cours .numero').textContent"),
              "Combat " + QString::number(premier_a_faire));
    EXPECT_EQ(navigateur->evaluer("String(document.querySelectorAll('#a-suivre .combat').length)"), "5");
    EXPECT_EQ(navigateur->evaluer("document.querySelector('#derniers .numero').textContent"),
              "Combat " + QString::number(dernier_fait));
    EXPECT_TRUE(navigateur->evaluer("document.querySelector('#derniers .methode').textContent") == "Soumission");
    const QString mesure = navigateur->evaluer(
        "[document.scrollingElement.scrollHeight, innerHeight, document.scrollingElement.scrollWidth, innerWidth,"
        " parseFloat(getComputedStyle(document.querySelector('#en-cours .nom')).fontSize),"
        " parseFloat(getComputedStyle(document.querySelector('#a-suivre .nom')).fontSize)].join(' ')");
    const QStringList m = mesure.split(' ');
    ASSERT_EQ(m.size(), 6) << mesure.toStdString();
    EXPECT_LE(m[0].toDouble(), m[1].toDouble()) << mesure.toStdString();
    EXPECT_LE(m[2].toDouble(), m[3].toDouble()) << mesure.toStdString();
    // Every fight listed is whole on the screen, none cut off at the bottom of its column.
    EXPECT_EQ(navigateur->evaluer("String([...document.querySelectorAll('.combat')].every(e => {"
                                  " const r = e.getBoundingClientRect(), s = e.closest('section').getBoundingClientRect();"
                                  " return r.bottom <= s.bottom + 0.5 && r.bottom <= innerHeight; }))"),
              "true");
    // Read from the back of the hall: the fight on now in type of 7 % of the screen's height, the
    // others above 3 %.
    EXPECT_GE(m[4].toDouble(), 0.06 * h) << mesure.toStdString();
    EXPECT_GE(m[5].toDouble(), 0.03 * h) << mesure.toStdString();
  }
}

TEST_F(PagesNavigateurSeize, TableauEnToursSurUnTelephoneEtDessinSurUnGrandEcran) {
  const QString url = serveur->adresse_texte() + "categorie.html?nom=" + QUrl::toPercentEncoding(test::CAT_SEIZE);
  navigateur->taille(390, 844, true);
  navigateur->aller(url);
  ASSERT_TRUE(navigateur->texte_apparait("Huitième de finale"));
  EXPECT_EQ(navigateur->evaluer("getComputedStyle(document.querySelector('svg.arbre')).display"), "none");
  EXPECT_EQ(navigateur->evaluer("[...document.querySelectorAll('.tour h3')].map(h => h.textContent).join('|')"),
            "Huitième de finale|Quart de finale|Demi-finale|Finale");
  EXPECT_EQ(navigateur->evaluer("String(document.querySelectorAll('.tour .combat').length)"), "15");
  // Names at reading size, cut inside their corner rather than pushing the page sideways.
  EXPECT_GE(navigateur->evaluer("parseFloat(getComputedStyle(document.querySelector('.tour .nom')).fontSize)").toDouble(), 14);
  EXPECT_LE(navigateur->evaluer("String(document.scrollingElement.scrollWidth - innerWidth)").toInt(), 0);
  EXPECT_EQ(navigateur->evaluer("String(innerWidth)"), "390");  // a page too wide would widen a phone's viewport
  EXPECT_EQ(navigateur->evaluer("String([...document.querySelectorAll('.tour .nom')].every(n =>"
                                " n.getBoundingClientRect().right <= n.closest('.combat').getBoundingClientRect().right))"),
            "true");
  EXPECT_TRUE(texte().contains("<SCRIPT>ALERT(1)</SCRIPT>")) << texte().toStdString();
  EXPECT_EQ(navigateur->evaluer("String(document.scripts.length)"), "1");

  navigateur->taille(1920, 1080, false);
  navigateur->aller(url);
  ASSERT_TRUE(navigateur->texte_apparait("Combat 1 : "));
  EXPECT_EQ(navigateur->evaluer("getComputedStyle(document.querySelector('.tours')).display"), "none");
  EXPECT_EQ(navigateur->evaluer("document.querySelector('.resultats').tagName"), "UL");
  // Long names are cut with "…" inside their box; the first round's boxes do not touch.
  const QString cadres = navigateur->evaluer(R"js((() => {
      const g = [...document.querySelectorAll('svg.arbre g')];
      const coupe = g.some(e => e.querySelector('.nom-boite').textContent.endsWith('…'));
      const deborde = g.some(e => e.querySelector('.nom-boite').getBBox().width > e.querySelector('rect').getBBox().width);
      const r = g.map(e => e.querySelector('rect').getBBox()).filter(b => b.x === Math.min(...g.map(e => e.querySelector('rect').getBBox().x)));
      r.sort((a, b) => a.y - b.y);
      let ecart = Infinity;
      for (let k = 1; k < r.length; k++) ecart = Math.min(ecart, r[k].y - (r[k - 1].y + r[k - 1].height));
      return [coupe, deborde, r.length, ecart].join(' ');
    })())js");
  const QStringList m = cadres.split(' ');
  ASSERT_EQ(m.size(), 4) << cadres.toStdString();
  EXPECT_EQ(m[0], "true");
  EXPECT_EQ(m[1], "false");
  EXPECT_EQ(m[2], "16");
  EXPECT_GE(m[3].toDouble(), 4) << cadres.toStdString();
}

TEST_F(PagesNavigateurSeize, PodiumEtMedaillesUneFoisLaFinaleDecidee) {
  const QString url = serveur->adresse_texte() + "categorie.html?nom=" + QUrl::toPercentEncoding(test::CAT_SEIZE);
  navigateur->aller(url);
  ASSERT_TRUE(navigateur->texte_apparait("Combat 1 : "));
  EXPECT_EQ(navigateur->evaluer("String(document.getElementById('podium').hidden)"), "true");
  c.jouer(test::CAT_SEIZE);
  serveur->verifier_maintenant();
  ASSERT_TRUE(attendre_que([&] { return navigateur->evaluer("String(document.getElementById('podium').hidden)") == "false"; }));
  EXPECT_EQ(navigateur->evaluer("[...document.querySelectorAll('#podium .rang')].map(e => e.textContent).join(' ')"),
            "1er 2e 3e 3e");
  // Red won every fight: fighter 1 of the draw's first slot is the champion.
  EXPECT_FALSE(navigateur->evaluer("document.querySelector('#podium .or .nom').textContent").isEmpty());
  EXPECT_EQ(navigateur->evaluer("String(document.scripts.length)"), "1");

  navigateur->aller(serveur->adresse_texte());
  ASSERT_TRUE(navigateur->texte_apparait("Médailles par club"));
  const QString lignes = navigateur->evaluer(
      "[...document.querySelectorAll('#medailles-corps tr')].map(t => [...t.children].map(c => c.textContent).join('/')).join('|')");
  int total = 0;
  for (const auto& l : lignes.split('|')) {
    const QStringList cellules = l.split('/');
    ASSERT_EQ(cellules.size(), 4) << lignes.toStdString();
    total += cellules[1].toInt() + cellules[2].toInt() + cellules[3].toInt();
  }
  EXPECT_EQ(total, 4) << lignes.toStdString();
}

}  // namespace
}  // namespace korvalis
