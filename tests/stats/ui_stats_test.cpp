// The pre-competition statistics window over a real competition database and the shipped
// configuration, driven as a user would: pointer moves, wheel, keys, its quit button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cstdlib>
#include <functional>
#include <optional>

#include "app/ui_menu.h"
#include "fighters/import_combattants.h"
#include "stats/ui_stats.h"
#include "support/competition_registre.h"
#include "support/fausse_plateforme.h"
#include "support/faux_dialogues.h"
#include "support/ui_boucle.h"
#include "support/ui_gestes.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"

namespace korvalis {
namespace {

using test::Genre;

struct Fenetre : ::testing::Test {
  test::CompetitionRegistre c;
  test::FauxDialogues dialogues;
  test::FaussePlateforme plateforme;
  QPointer<FenetreStats> f;

  void TearDown() override {
    delete f.data();
    test::detruire_fermees();
  }

  void inscrire(const std::string& categorie, int n, int valides, const std::string& club = "Club") {
    for (int i = 0; i < n; ++i) {
      test::Inscrit x{"NOM" + std::to_string(i), "Prenom", categorie, club + std::to_string(i % 3)};
      x.dossier_valide = x.poids_valide = i < valides ? 1LL : 0LL;
      c.ajouter(x);
    }
  }

  FenetreStats* ouvrir(const std::filesystem::path& db) {
    f = new FenetreStats(nullptr, db, "Open test");
    test::attendre(120);  // layout, then the debounced column widths
    return f;
  }

  QTreeWidget* table(const char* nom) const { return f->findChild<QTreeWidget*>(QLatin1String(nom)); }
  std::string resume(const char* nom) const { return utf8(f->findChild<QLabel*>(QLatin1String(nom))->text()); }

  // The texts of one table, row by row, its columns joined by "|".
  std::vector<std::string> lignes(const char* nom) const {
    std::vector<std::string> r;
    QTreeWidget* t = table(nom);
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
      QStringList cellules;
      for (int col = 0; col < t->columnCount(); ++col) cellules << t->topLevelItem(i)->text(col);
      r.push_back(utf8(cellules.join(QLatin1Char('|'))));
    }
    return r;
  }

  std::string fond(const char* nom, int ligne, int colonne = 0) const {
    return utf8(table(nom)->topLevelItem(ligne)->background(colonne).color().name());
  }

  static void deplacer(QTreeWidget* t, int ligne) {
    const QPoint p = t->visualItemRect(t->topLevelItem(ligne)).center();
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(t->viewport()->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(t->viewport(), &e);
  }
};

constexpr const char* TABLES[3] = {"table_categories", "table_prevu", "table_reel"};

// Whether all of w can be brought into view: it lies within its window, or within the content of a
// scrolling area whose bars reach all of that content, the area itself lying within the window.
::testing::AssertionResult atteignable(QWidget* w) {
  QWidget* fenetre = w->window();
  QScrollArea* zone = nullptr;
  for (QWidget* p = w->parentWidget(); p && p != fenetre && !zone; p = p->parentWidget()) {
    if (auto* z = qobject_cast<QScrollArea*>(p); z && z->widget() && z->widget()->isAncestorOf(w)) zone = z;
  }
  QWidget* cadre = zone ? zone->widget() : fenetre;
  const QRect r(w->mapTo(cadre, QPoint(0, 0)), w->size());
  if (!cadre->rect().contains(r)) {
    return ::testing::AssertionFailure() << "x " << r.x() << " to " << r.right() << " beyond " << cadre->width();
  }
  if (!zone) return ::testing::AssertionSuccess();
  const QScrollBar* h = zone->horizontalScrollBar();
  const int portee = zone->viewport()->width() + (h->isVisible() ? h->maximum() : 0);
  if (cadre->width() > portee || cadre->height() > zone->viewport()->height()) {
    return ::testing::AssertionFailure() << "content " << cadre->width() << "x" << cadre->height()
                                         << " beyond its reach " << portee << "x" << zone->viewport()->height();
  }
  return atteignable(zone);
}

// A label shows its whole text: on one line within its width, or wrapped within its height.
::testing::AssertionResult texte_entier(const QLabel* l) {
  const bool tient = l->wordWrap() ? l->heightForWidth(l->width()) <= l->height() : l->sizeHint().width() <= l->width();
  if (tient) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << l->width() << "x" << l->height() << " for " << l->sizeHint().width() << "x"
                                       << l->sizeHint().height();
}

TEST_F(Fenetre, ChiffresEtMarquesDesLignes) {
  inscrire("Solo", 1, 1);
  inscrire("Grande", 20, 15);
  inscrire("", 1, 0);
  ouvrir(c.db());

  EXPECT_EQ(utf8(f->windowTitle()), "Statistiques Pré-compétition - Open test");
  EXPECT_EQ(QApplication::activeModalWidget(), f.data());
  EXPECT_EQ(lignes("table_categories"), (std::vector<std::string>{"-", "Grande", "Solo", "TOTAL"}));
  EXPECT_EQ(lignes("table_prevu"), (std::vector<std::string>{"1|0|-|1", "20|19|2h 32min|2", "1|0|-|1", "22|19|2h 32min|"}));
  EXPECT_EQ(lignes("table_reel"), (std::vector<std::string>{"0|0|-|0", "15|14|1h 52min|1", "1|0|-|1", "16|14|1h 52min|"}));

  // Over 16 registered: every table; two pools: bold red on the forecast side only.
  for (const char* t : TABLES) EXPECT_EQ(fond(t, 1), "#ffd6d6") << t;
  QTreeWidgetItem* prevu = table("table_prevu")->topLevelItem(1);
  QTreeWidgetItem* reel = table("table_reel")->topLevelItem(1);
  EXPECT_TRUE(prevu->font(3).bold());
  EXPECT_EQ(utf8(prevu->foreground(3).color().name()), "#d32f2f");
  EXPECT_FALSE(reel->font(3).bold());
  EXPECT_NE(utf8(reel->foreground(3).color().name()), "#d32f2f");
  // Zebra: rows 1 and 3 odd, the total row grey and bold.
  const std::pair<const char*, const char*> impaires[] = {
      {"table_categories", "#f7f7f7"}, {"table_prevu", "#e3f0ff"}, {"table_reel", "#ffe9d6"}};
  for (const auto& [t, couleur] : impaires) {
    EXPECT_EQ(fond(t, 0), couleur) << t;
    EXPECT_EQ(fond(t, 2), couleur) << t;
    EXPECT_EQ(fond(t, 3), "#d9d9d9") << t;
    EXPECT_TRUE(table(t)->topLevelItem(3)->font(0).bold()) << t;
  }

  const std::pair<const char*, const char*> resumes[] = {
      {"resume_nom", "Nom : Open test"},
      {"resume_discipline", "Discipline : MMA"},
      {"resume_date", "Date : 12/04/2026"},
      {"resume_lieu", "Lieu : Lyon"},
      {"resume_inscrits", "Athlètes inscrits : 22"},
      {"resume_clubs_inscrits", "Clubs inscrits : 3"},
      {"resume_combats_prevu", "Combats (prév.) : 19"},
      {"resume_duree_prevu", "Durée totale (prév.) : 2h 32min"},
      {"resume_valides", "Athlètes validés : 16"},
      {"resume_clubs_valides", "Clubs représentés : 3"},
      {"resume_combats_reel", "Combats (réel) : 14"},
      {"resume_duree_reel", "Occupation totale cumulée : 1h 52min"},
  };
  for (const auto& [nom, texte] : resumes) EXPECT_EQ(resume(nom), texte);

  // Loaded once per window: a later call reads nothing again.
  inscrire("Solo", 1, 1);
  f->afficher_stats();
  EXPECT_EQ(lignes("table_categories").size(), 4u);
  EXPECT_EQ(resume("resume_inscrits"), "Athlètes inscrits : 22");
  EXPECT_TRUE(dialogues.appels().empty());
}

TEST_F(Fenetre, SurvolDesTroisTablesEtDefilementCommun) {
  for (int i = 0; i < 30; ++i) inscrire("Cat " + std::to_string(10 + i), 2 + i % 3, 1);
  ouvrir(c.db());
  QTreeWidget* prevu = table("table_prevu");

  deplacer(prevu, 1);
  EXPECT_EQ(f->ligne_survolee(), 1);
  for (const char* t : TABLES) EXPECT_EQ(fond(t, 1), "#cfe8ff") << t;
  deplacer(table("table_reel"), 2);
  for (const char* t : TABLES) {
    EXPECT_EQ(fond(t, 2), "#cfe8ff") << t;
    EXPECT_NE(fond(t, 1), "#cfe8ff") << t;  // the previous row lost it
  }
  QEvent sortie(QEvent::Leave);
  QApplication::sendEvent(prevu->viewport(), &sortie);
  EXPECT_EQ(f->ligne_survolee(), -1);
  for (const char* t : TABLES) EXPECT_NE(fond(t, 2), "#cfe8ff") << t;

  // A left press selects nothing.
  const QPoint p = prevu->visualItemRect(prevu->topLevelItem(0)).center();
  QMouseEvent appui(QEvent::MouseButtonPress, QPointF(p), QPointF(prevu->viewport()->mapToGlobal(p)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(prevu->viewport(), &appui);
  EXPECT_TRUE(prevu->selectedItems().isEmpty());

  // The wheel moves the three tables one row at a time, and so does the shared bar.
  auto* barre = f->findChild<QScrollBar*>(QStringLiteral("barre_defilement"));
  ASSERT_GT(barre->maximum(), 2);
  const auto molette = [](QTreeWidget* t, int delta) {
    QWheelEvent e(QPointF(5, 5), QPointF(t->viewport()->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(t->viewport(), &e);
  };
  molette(table("table_categories"), -120);
  molette(prevu, -120);
  EXPECT_EQ(barre->value(), 2);
  molette(table("table_reel"), 120);
  EXPECT_EQ(barre->value(), 1);
  barre->setValue(3);
  for (const char* t : TABLES) EXPECT_EQ(table(t)->verticalScrollBar()->value(), 3) << t;
}

TEST_F(Fenetre, CompetitionVide) {
  ouvrir(c.db());
  EXPECT_EQ(lignes("table_categories"), (std::vector<std::string>{"TOTAL"}));
  EXPECT_EQ(lignes("table_prevu"), (std::vector<std::string>{"0|0|-|"}));
  EXPECT_EQ(lignes("table_reel"), (std::vector<std::string>{"0|0|-|"}));
  EXPECT_EQ(resume("resume_duree_prevu"), "Durée totale (prév.) : 0 min");
  EXPECT_EQ(resume("resume_duree_reel"), "Occupation totale cumulée : 0 min");
  EXPECT_TRUE(dialogues.appels().empty());
}

// Whatever closes it, the window lets go of the input and goes, even after a read error.
TEST_F(Fenetre, FermetureRelacheLaSaisie) {
  inscrire("Grande", 20, 15);
  const auto illisible = c.dossier() / "illisible.db";
  test::ecrire_fichier(illisible, "pas une base de données, rien qu'un texte assez long pour un en-tête");
  const struct {
    std::filesystem::path db;
    bool par_bouton;
  } cas[] = {{c.db(), true}, {c.db(), false}, {illisible, true}, {c.dossier() / "absente.db", false}};
  for (const auto& k : cas) {
    dialogues.effacer();
    ouvrir(k.db);
    ASSERT_EQ(QApplication::activeModalWidget(), f.data());
    if (k.db != c.db()) {
      ASSERT_EQ(dialogues.appels().size(), 1u) << k.db;
      EXPECT_EQ(dialogues.dernier()->genre, Genre::Erreur);
      EXPECT_EQ(dialogues.dernier()->titre, "Erreur");
      EXPECT_EQ(dialogues.dernier()->texte.rfind("Lecture des statistiques impossible :\n", 0), 0u);
      EXPECT_GT(dialogues.dernier()->texte.size(), std::string("Lecture des statistiques impossible :\n").size());
      EXPECT_EQ(lignes("table_prevu"), (std::vector<std::string>{"0|0|-|"}));
      EXPECT_EQ(lignes("table_reel"), (std::vector<std::string>{"0|0|-|"}));
      EXPECT_EQ(resume("resume_nom"), "Nom : -");
    }
    if (k.par_bouton) f->findChild<GradientCanvasButton*>(QStringLiteral("bouton_quitter"))->invoke();
    else f->close();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << k.db;
    test::detruire_fermees();
    EXPECT_TRUE(f.isNull()) << k.db;
  }
}

// On a 1366 x 720 work area, with many short categories or with the example list (17 categories,
// some of 20 fighters and more, nine fighters in ten validated): every summary line, heading and
// column can be seen whole. Also as the window is first shown, maximised on Qt's offscreen screen,
// which is narrower than the window's minimum (as a screen smaller than the window would be): there
// the columns keep their widths and the content scrolls sideways.
TEST_F(Fenetre, TientDansUnPetitEcran) {
  const std::function<void(Fenetre&)> donnees[] = {
      [](Fenetre& t) {
        for (int i = 0; i < 40; ++i) t.inscrire("Senior H -" + std::to_string(50 + i) + " kg", 3 + i % 3, 2);
      },
      [](Fenetre& t) {
        ASSERT_TRUE(importer_combattants_csv_sans_doublons(
                        t.c.db(), test::ressources_de_test() / depuis_utf8(NOM_DOSSIER_IMPORT) / NOM_LISTE_EXEMPLE)
                        .succes);
        SQLite::Database d(vers_utf8(t.c.db()), SQLite::OPEN_READWRITE);
        d.exec("UPDATE combattants SET dossier_valide = 1, poids_valide = 1 WHERE rowid % 10 <> 0");
      },
  };
  const std::optional<QSize> tailles[] = {std::nullopt, QSize(1366, 720), QSize(960, 550)};
  plateforme.zone = {0, 0, 1366, 720};
  for (std::size_t k = 0; k < std::size(donnees); ++k) {
    SCOPED_TRACE("données " + std::to_string(k));
    {
      SQLite::Database d(vers_utf8(c.db()), SQLite::OPEN_READWRITE);
      d.exec("DELETE FROM combattants");
    }
    donnees[k](*this);
    for (const auto& taille : tailles) {
      ouvrir(c.db());
      if (taille) {
        f->showNormal();
        f->setGeometry(QRect(QPoint(0, 0), *taille));
        test::attendre(150);
      }
      SCOPED_TRACE(std::to_string(f->width()) + "x" + std::to_string(f->height()));
      EXPECT_LE(f->layout()->minimumSize().height(), 720);
      EXPECT_LE(f->layout()->minimumSize().width(), 1366);
      auto* quitter = f->findChild<GradientCanvasButton*>(QStringLiteral("bouton_quitter"));
      const QRect r(quitter->mapTo(f.data(), QPoint(0, 0)), quitter->size());
      EXPECT_TRUE(f->rect().contains(r)) << r.x() << "," << r.y();
      for (QLabel* l : f->findChildren<QLabel*>()) {
        const std::string quoi = utf8(l->text());
        EXPECT_TRUE(atteignable(l)) << quoi;
        EXPECT_TRUE(texte_entier(l)) << quoi;
      }
      for (const char* t : TABLES) {
        QTreeWidget* arbre = table(t);
        EXPECT_GE(arbre->viewport()->height(), 6 * 26) << t;
        EXPECT_TRUE(atteignable(arbre)) << t;
        // Every column within the table's frame, none below its minimum.
        EXPECT_LE(arbre->header()->length(), arbre->viewport()->width()) << t;
        for (int col = 0; col < arbre->columnCount(); ++col)
          EXPECT_GE(arbre->header()->sectionSize(col), arbre->header()->minimumSectionSize()) << t << " " << col;
      }
      EXPECT_TRUE(atteignable(f->findChild<QScrollBar*>(QStringLiteral("barre_defilement"))));
      f->close();
      test::detruire_fermees();
    }
  }
}

TEST_F(Fenetre, SeParcourtAuClavier) {
  for (int i = 0; i < 40; ++i) inscrire("Senior H -" + std::to_string(50 + i) + " kg", 3, 2);
  ouvrir(c.db());
  auto* quitter = f->findChild<GradientCanvasButton*>(QStringLiteral("bouton_quitter"));
  // Arrows on the shared bar scroll the tables; Tab leads to the quit button.
  auto* barre = f->findChild<QScrollBar*>(QStringLiteral("barre_defilement"));
  EXPECT_EQ(QApplication::focusWidget(), barre);
  QKeyEvent bas(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(barre, &bas);
  EXPECT_EQ(table("table_reel")->verticalScrollBar()->value(), 1);
  for (int i = 0; i < 4 && QApplication::focusWidget() != quitter; ++i) {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &tab);
  }
  ASSERT_EQ(QApplication::focusWidget(), quitter);
  // Space on the quit button closes the window and lets go of the input.
  QKeyEvent espace(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QApplication::sendEvent(quitter, &espace);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  test::detruire_fermees();
  EXPECT_TRUE(f.isNull());
}

TEST_F(Fenetre, EchapFerme) {
  inscrire("Senior", 4, 2);
  ouvrir(c.db());
  ASSERT_TRUE(test::attendre_active(f));
  // From the category table as from the shared scrollbar: the window's own key.
  test::touche(table("table_categories"), Qt::Key_Escape);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  test::detruire_fermees();
  EXPECT_TRUE(f.isNull());
}

TEST_F(Fenetre, OuverteParLeMenu) {
  inscrire("Grande", 20, 15);
  MenuPrincipal menu;
  menu.show();
  menu.charger_env(c.db(), "Open test", "12/04/2026", "Lyon");
  menu.bouton("📊 STATISTIQUES PRE-COMPÉTITION")->click();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<FenetreStats*>(w); s && s->isVisible()) f = s;
  ASSERT_FALSE(f.isNull());
  EXPECT_EQ(utf8(f->windowTitle()), "Statistiques Pré-compétition - Open test");
  EXPECT_EQ(QApplication::activeModalWidget(), f.data());
  f->close();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  test::detruire_fermees();
}

// Pictures of the window, to look at it. Only when KORVALIS_CAPTURES names a folder.
TEST_F(Fenetre, Capture) {
  const char* dossier = std::getenv("KORVALIS_CAPTURES");
  if (!dossier || !*dossier) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
  const std::filesystem::path sortie = depuis_utf8(dossier);
  std::filesystem::create_directories(sortie);
  const char* poids[] = {"-57", "-61", "-66", "-70", "-77", "-84", "-93", "-120"};
  int k = 0;
  for (const char* sexe : {"H", "F"})
    for (const char* p : poids) {
      ++k;
      inscrire(std::string("Senior ") + sexe + " " + p + " kg", (k * 7) % 23 + 1, (k * 5) % 13);
    }
  inscrire("Junior H -66 kg", 49, 30);
  inscrire("Catégorie au libellé vraiment très long pour voir comment il tient dans sa colonne", 4, 4);
  for (const auto& [w, h] : {std::pair{1366, 720}, std::pair{960, 550}}) {
    plateforme.zone = {0, 0, w, h};
    ouvrir(c.db());
    f->showNormal();
    f->setGeometry(0, 0, w, h);
    test::attendre(200);
    deplacer(table("table_prevu"), 4);  // the hover look
    const auto nom = "stats_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    ASSERT_TRUE(f->grab().save(qstr(sortie / nom)));
    f->close();
    test::detruire_fermees();
  }
}

}  // namespace
}  // namespace korvalis
