// The victory methods editor driven as a user would: clicks on its buttons and rows, typing, keys,
// the mouse wheel, answers to its questions, on a real configuration database in a temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "reference/base_referentiel.h"
#include "reference/ui_methode_victoire.h"
#include "support/fausse_plateforme.h"
#include "support/faux_dialogues.h"
#include "support/ui_boucle.h"
#include "support/ui_gestes.h"
#include "widgets/qt_texte.h"

// Qt's own entry for a key press that may be a shortcut, as a real key press goes through it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace korvalis {
namespace {

using test::Appel;
using test::BaseReferentiel;
using test::Genre;
using test::cliquer;
using test::enfant;
using test::souris;
using test::taper;
using test::touche;
using Liens = std::vector<std::pair<std::string, long long>>;

// The delta is in eighths of a degree, 120 for one notch, and positive scrolls up. The pixel delta
// stays null so that only the angle counts. sendEvent delivers at once and passes through
// application-wide event filters, so a filter may act on the event before w sees it.
void molette(QWidget* w, int delta) {
  const QPointF pos = QPointF(w->rect().center());
  QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                false);
  QApplication::sendEvent(w, &e);
}

// Announces the pointer over w without moving the real one. What this starts in the window lasts
// until sortir sends the matching Leave.
void entrer(QWidget* w) {
  const QPointF pos = QPointF(w->rect().center());
  QEnterEvent e(pos, pos, w->mapToGlobal(pos));
  QApplication::sendEvent(w, &e);
}

// A Leave carries no position, so a bare QEvent is enough.
void sortir(QWidget* w) {
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(w, &e);
}

// Lets a closed window really disappear before the test goes on; a check that fenetre has become
// null is meaningful only after this call.
void laisser_passer() {
  test::detruire_fermees();
  QCoreApplication::processEvents();
}

// Counts the wheel events that reach it.
class Temoin : public QWidget {
 public:
  int tours = 0;

 protected:
  // Accepting the event stops Qt from passing it on to a parent, so each turn is counted once.
  void wheelEvent(QWheelEvent* e) override {
    ++tours;
    e->accept();
  }
};

// Each test gets its own database, fake platform and recorded dialogues, and a window opened by
// SetUp. The window is not opened in the constructor, so a derived fixture can choose other
// contents or add rows first, and the window then loads them.
class Methodes : public ::testing::Test {
 protected:
  explicit Methodes(BaseReferentiel::Contenu contenu = BaseReferentiel::Contenu::Graine) : base(contenu) {
    // Set before any window exists, because the window works out its size and position from this
    // area when it opens.
    plateforme.zone = {0, 0, 1366, 720};
    // First by name, and without any link yet.
    if (contenu == BaseReferentiel::Contenu::Graine)
      base.executer("INSERT INTO disciplines (code, nom, actif) VALUES ('BOX', 'Boxe anglaise', 1)");
  }

  void SetUp() override { ouvrir(); }
  // A test may have closed the window itself. The QPointer is then null, and deleting null does
  // nothing.
  void TearDown() override {
    delete fenetre.data();
    laisser_passer();
  }

  // Has no parent to delete it, so the window must be deleted by the fixture or close itself. The
  // plain pointers below point into this one window: after it is deleted they dangle until ouvrir
  // is called again and replaces all of them.
  void ouvrir(std::optional<long long> discipline_ouverture = std::nullopt) {
    fenetre = new GestionMethodesVictoireFusion(nullptr, base.chemin, discipline_ouverture);
    toutes = enfant<QTreeWidget>(fenetre, "liste_toutes");
    discipline = enfant<QTreeWidget>(fenetre, "liste_discipline");
    libelle = enfant<QLineEdit>(fenetre, "saisie_libelle");
    choix = enfant<QComboBox>(fenetre, "choix_discipline");
    famille = enfant<QComboBox>(fenetre, "choix_famille");
  }

  // Reads through its own connection, so it sees what was really stored and not what the window
  // shows. The "(absente)" result separates a method that does not exist from one with an
  // unexpected family.
  std::string famille_stockee(const std::string& methode) const {
    auto db = base.ouvrir();
    SQLite::Statement q(db, "SELECT famille FROM methode_victoire WHERE libelle = ?");
    q.bind(1, methode);
    return q.executeStep() ? q.getColumn(0).getString() : std::string("(absente)");
  }

  QWidget* bouton(const char* nom) { return enfant<QWidget>(fenetre, nom); }

  static std::vector<std::string> lignes(QTreeWidget* liste) {
    std::vector<std::string> r;
    for (int i = 0; i < liste->topLevelItemCount(); ++i) r.push_back(utf8(liste->topLevelItem(i)->text(0)));
    return r;
  }

  // Compares the whole text, case included, since "Soumission" and "soumission" can both be
  // listed. ADD_FAILURE records the miss but does not stop, so a caller must check for null before
  // using the row.
  static QTreeWidgetItem* ligne(QTreeWidget* liste, const std::string& texte) {
    for (int i = 0; i < liste->topLevelItemCount(); ++i) {
      if (utf8(liste->topLevelItem(i)->text(0)) == texte) return liste->topLevelItem(i);
    }
    ADD_FAILURE() << "no row " << texte;
    return nullptr;
  }

  // A click on a row (with Ctrl: added to the selection).
  void cliquer_ligne(QTreeWidget* liste, const std::string& texte, bool ctrl = false) {
    QTreeWidgetItem* item = ligne(liste, texte);
    // Leaves only this helper when it fails; the calling test carries on with its next line.
    ASSERT_NE(item, nullptr);
    // A row outside the visible part has a rectangle outside the viewport, and a click there would
    // miss it.
    liste->scrollToItem(item);
    const QPoint p = liste->visualItemRect(item).center();
    const auto mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    // The viewport receives the mouse in an item view, and visualItemRect gives positions in its
    // coordinates.
    souris(liste->viewport(), QEvent::MouseButtonPress, p, mods);
    souris(liste->viewport(), QEvent::MouseButtonRelease, p, mods);
  }

  // Follows the sequence Qt sends for a real double click: press, release, double click, release.
  // The first press also selects the row. Nothing scrolls here, so the row must already be in
  // view.
  void double_cliquer(QTreeWidget* liste, const std::string& texte) {
    QTreeWidgetItem* item = ligne(liste, texte);
    ASSERT_NE(item, nullptr);
    const QPoint p = liste->visualItemRect(item).center();
    souris(liste->viewport(), QEvent::MouseButtonPress, p);
    souris(liste->viewport(), QEvent::MouseButtonRelease, p);
    souris(liste->viewport(), QEvent::MouseButtonDblClick, p);
    souris(liste->viewport(), QEvent::MouseButtonRelease, p);
  }

  // Gives the links as stored, with their ordre, so that a test can compare both the sequence and
  // the numbers. The id settles the order of links with the same ordre.
  Liens liens(const std::string& code) const {
    auto db = base.ouvrir();
    SQLite::Statement q(db,
                        "SELECT m.libelle, l.ordre FROM disciplines_methodes l JOIN methode_victoire m ON m.id = l.methode_id "
                        "WHERE l.discipline_id = ? ORDER BY l.ordre, l.id");
    // On platforms where int64_t is long, long long is a different type, and the cast picks the
    // right bind overload without ambiguity.
    q.bind(1, static_cast<int64_t>(base.id_discipline(code)));
    Liens r;
    while (q.executeStep()) r.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getInt64());
    return r;
  }

  // The first click replaces any selection and the two Ctrl clicks add to it. The clicks go
  // Abandon, Soumission, Forfait, but the links come out as Abandon, Forfait, Soumission: the
  // order of the list decides, not that of the clicks.
  void rattacher_trois() {
    cliquer_ligne(toutes, "Abandon");
    cliquer_ligne(toutes, "Soumission", true);
    cliquer_ligne(toutes, "Forfait", true);
    cliquer(bouton("bouton_rattacher"));
  }

  BaseReferentiel base;
  test::FaussePlateforme plateforme;
  test::FauxDialogues dialogues;
  // Becomes null by itself when the window is destroyed, which is how the tests on closing know
  // that it is gone.
  QPointer<GestionMethodesVictoireFusion> fenetre;
  QTreeWidget* toutes = nullptr;
  QTreeWidget* discipline = nullptr;
  QLineEdit* libelle = nullptr;
  QComboBox* choix = nullptr;
  QComboBox* famille = nullptr;
};

// The base constructor adds Boxe anglaise only to the seeded contents, so here there is neither a
// discipline nor a method.
class MethodesSansDiscipline : public Methodes {
 protected:
  MethodesSansDiscipline() : Methodes(BaseReferentiel::Contenu::Vide) {}
};

TEST_F(Methodes, FenetreALOuverture) {
  EXPECT_EQ(fenetre->windowTitle(), qstr("Paramètres avancés: Méthodes de victoire"));
  EXPECT_TRUE(fenetre->isVisible());
  EXPECT_EQ(fenetre->windowModality(), Qt::ApplicationModal);
  // At least 78 % of a 1366 x 720 work area and at most 96 %, the height raised to the 620-pixel
  // floor, centred: all of it on screen.
  EXPECT_GE(fenetre->width(), 1065);
  // 78 % of 1366 is 1065.48 and 96 % is 1311.36, hence the two bounds.
  EXPECT_LE(fenetre->width(), 1311);
  // 78 % of 720 is 561.6, below the floor, so the height is exactly 620.
  EXPECT_EQ(fenetre->height(), 620);
  EXPECT_GE(fenetre->x(), 0);
  EXPECT_GE(fenetre->y(), 0);
  EXPECT_LE(fenetre->frameGeometry().right(), 1366);
  EXPECT_LE(fenetre->frameGeometry().bottom(), 720);

  std::vector<std::string> noms;
  for (int i = 0; i < choix->count(); ++i) noms.push_back(utf8(choix->itemText(i)));
  EXPECT_EQ(noms, (std::vector<std::string>{"Boxe anglaise", "Grappling", "Kick-boxing K1", "MMA", "Pancrace"}));
  EXPECT_EQ(choix->currentText(), qstr("Boxe anglaise"));
  EXPECT_EQ(utf8(enfant<QGroupBox>(fenetre, "cadre_autorisees")->title()), "Méthodes autorisées - Boxe anglaise");
  // Nothing is linked to Boxe anglaise, so the ten seeded methods are all on the left.
  EXPECT_EQ(toutes->topLevelItemCount(), 10);
  EXPECT_EQ(discipline->topLevelItemCount(), 0);
  EXPECT_EQ(utf8(toutes->headerItem()->text(0)), "Libellé");
  EXPECT_EQ(toutes->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_GE(toutes->header()->sectionSize(0), 200);
  // The two lists share the width.
  EXPECT_LE(std::abs(toutes->width() - discipline->width()), 2);
  // A button's geometry is relative to its parent widget. It is shifted by the parent's position
  // in the window before being compared with the window's own rectangle.
  for (const char* b : {"bouton_ajouter", "bouton_modifier", "bouton_supprimer", "bouton_monter", "bouton_descendre"})
    EXPECT_TRUE(fenetre->rect().contains(bouton(b)->geometry().translated(bouton(b)->parentWidget()->mapTo(fenetre, QPoint()))))
        << b;

  // Another discipline: its links in their order.
  choix->setCurrentIndex(choix->findText(qstr("Grappling")));
  EXPECT_EQ(utf8(enfant<QGroupBox>(fenetre, "cadre_autorisees")->title()), "Méthodes autorisées - Grappling");
  EXPECT_EQ(lignes(discipline).front(), "Soumission");
  // Seven attached here and three on the left make the same ten: a method already attached to the
  // discipline leaves the left list.
  EXPECT_EQ(discipline->topLevelItemCount(), 7);
  EXPECT_EQ(toutes->topLevelItemCount(), 3);
  EXPECT_TRUE(dialogues.appels().empty());
}

TEST_F(Methodes, RattacherMonterDescendre) {
  rattacher_trois();
  // Attaching to a discipline without links numbers them from 1.
  EXPECT_EQ(liens("BOX"), (Liens{{"Abandon", 1}, {"Forfait", 2}, {"Soumission", 3}}));
  EXPECT_EQ(lignes(discipline), (std::vector<std::string>{"Abandon", "Forfait", "Soumission"}));
  // The last attached is shown on the right.
  ASSERT_NE(discipline->currentItem(), nullptr);
  EXPECT_EQ(utf8(discipline->currentItem()->text(0)), "Soumission");
  EXPECT_EQ(toutes->topLevelItemCount(), 7);

  cliquer_ligne(discipline, "Forfait");
  cliquer(bouton("bouton_monter"));
  // A move rewrites the numbers of the whole discipline from 0, so 1, 2, 3 becomes 0, 1, 2 with
  // Forfait now first.
  EXPECT_EQ(liens("BOX"), (Liens{{"Forfait", 0}, {"Abandon", 1}, {"Soumission", 2}}));
  EXPECT_EQ(lignes(discipline), (std::vector<std::string>{"Forfait", "Abandon", "Soumission"}));
  // The moved row stays selected, so the user can press the button again; the next clicks of this
  // test depend on it.
  ASSERT_EQ(discipline->selectedItems().size(), 1);
  EXPECT_EQ(utf8(discipline->selectedItems().front()->text(0)), "Forfait");

  // The first one up: nothing changes, nothing is said.
  cliquer(bouton("bouton_monter"));
  EXPECT_EQ(liens("BOX"), (Liens{{"Forfait", 0}, {"Abandon", 1}, {"Soumission", 2}}));
  cliquer(bouton("bouton_descendre"));
  EXPECT_EQ(liens("BOX"), (Liens{{"Abandon", 0}, {"Forfait", 1}, {"Soumission", 2}}));
  EXPECT_TRUE(dialogues.appels().empty());

  // Forfait is still selected, so the Ctrl click makes two. Both buttons then refuse, and the
  // order must stay as it was.
  cliquer_ligne(discipline, "Abandon", true);
  cliquer(bouton("bouton_monter"));
  cliquer(bouton("bouton_descendre"));
  const Appel une{Genre::Information, "Sélection", "Sélectionnez exactement 1 méthode à droite."};
  EXPECT_EQ(dialogues.appels(), (std::vector<Appel>{une, une}));
  EXPECT_EQ(liens("BOX"), (Liens{{"Abandon", 0}, {"Forfait", 1}, {"Soumission", 2}}));
}

TEST_F(Methodes, EchecDEcritureSignaleRienNeChange) {
  rattacher_trois();
  // The trigger refuses any update of a link. Both operations need one: a move rewrites ordre, and
  // a removal renumbers the links that remain.
  base.executer("CREATE TRIGGER refus BEFORE UPDATE ON disciplines_methodes "
                "BEGIN SELECT RAISE(ABORT, 'base verrouillée pour le test'); END");
  struct Cas {
    const char* bouton;
    const char* prefixe;
  };
  for (const Cas& c : {Cas{"bouton_monter", "Déplacement impossible : "}, Cas{"bouton_retirer", "Retrait impossible : "}}) {
    // Forgets the previous pass, so that the count below covers a single button.
    dialogues.effacer();
    // Selects the row again in each pass, since the removal needs its own selection whatever the
    // failed move left behind.
    cliquer_ligne(discipline, "Forfait");
    dialogues.repondre(true);  // the removal's confirmation
    cliquer(bouton(c.bouton));
    // Filtered by kind, because the removal also records its confirmation question.
    const auto erreurs = dialogues.appels(Genre::Erreur);
    ASSERT_EQ(erreurs.size(), 1u) << c.bouton;
    EXPECT_EQ(erreurs[0].titre, "Erreur");
    EXPECT_EQ(erreurs[0].texte.rfind(c.prefixe, 0), 0u) << erreurs[0].texte;
    EXPECT_NE(erreurs[0].texte.find("base verrouillée pour le test"), std::string::npos) << erreurs[0].texte;
    // The stored numbers are still 1, 2, 3, so no part of the move or the removal was kept.
    EXPECT_EQ(liens("BOX"), (Liens{{"Abandon", 1}, {"Forfait", 2}, {"Soumission", 3}})) << c.bouton;
    // The list must agree with the database after a failure, not show the change that was refused.
    EXPECT_EQ(lignes(discipline), (std::vector<std::string>{"Abandon", "Forfait", "Soumission"})) << c.bouton;
  }
  EXPECT_TRUE(fenetre->isVisible());
}

TEST_F(Methodes, RetirerLeMilieuPuisRattacher) {
  rattacher_trois();
  cliquer_ligne(discipline, "Forfait");
  const Appel question{Genre::Question, "Confirmation", "Retirer les 1 méthode(s) sélectionnée(s) de cette discipline ?"};
  cliquer(bouton("bouton_retirer"));  // unanswered: no
  EXPECT_EQ(dialogues.appels(), std::vector<Appel>{question});
  EXPECT_EQ(liens("BOX").size(), 3u);

  dialogues.repondre(true);
  cliquer(bouton("bouton_retirer"));
  // Removing the middle link closes the gap: 1 and 3 become 0 and 1.
  EXPECT_EQ(liens("BOX"), (Liens{{"Abandon", 0}, {"Soumission", 1}}));
  EXPECT_EQ(lignes(discipline), (std::vector<std::string>{"Abandon", "Soumission"}));
  EXPECT_NE(ligne(toutes, "Forfait"), nullptr);

  cliquer_ligne(toutes, "Décision unanime");
  cliquer(bouton("bouton_rattacher"));
  // The new link goes to the end, with 2, one more than the last number in use.
  EXPECT_EQ(liens("BOX"), (Liens{{"Abandon", 0}, {"Soumission", 1}, {"Décision unanime", 2}}));

  // Nothing selected on either side.
  dialogues.effacer();
  toutes->clearSelection();
  discipline->clearSelection();
  cliquer(bouton("bouton_rattacher"));
  cliquer(bouton("bouton_retirer"));
  EXPECT_EQ(dialogues.appels(),
            (std::vector<Appel>{{Genre::Information, "Sélection", "Sélectionnez au moins une méthode à gauche."},
                                {Genre::Information, "Sélection", "Sélectionnez au moins une méthode à droite."}}));
}

TEST_F(Methodes, SuppressionRefuseePuisAccordee) {
  // Linked to MMA and to Pancrace by the seed.
  cliquer_ligne(toutes, "Soumission technique");
  // The method is on the left because Boxe anglaise does not use it. The refusal counts its links
  // in the other disciplines, which this screen does not show at that moment.
  cliquer(bouton("bouton_supprimer"));
  EXPECT_EQ(dialogues.appels(),
            (std::vector<Appel>{{Genre::Avertissement, "Suppression impossible",
                                 "La méthode 'Soumission technique' est encore rattachée à 2 discipline(s).\n"
                                 "Retirez-la d'abord des disciplines concernées."}}));
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM methode_victoire WHERE libelle = 'Soumission technique'"), 1);

  // A method just created has no link, so this time the deletion gets as far as its question.
  dialogues.effacer();
  taper(libelle, "Clé de bras");
  cliquer(bouton("bouton_ajouter"));
  cliquer_ligne(toutes, "Clé de bras");
  dialogues.repondre(true);
  cliquer(bouton("bouton_supprimer"));
  EXPECT_EQ(dialogues.appels(),
            (std::vector<Appel>{{Genre::Question, "Confirmation", "Supprimer définitivement la méthode 'Clé de bras' ?"}}));
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM methode_victoire WHERE libelle = 'Clé de bras'"), 0);
  EXPECT_EQ(toutes->topLevelItemCount(), 10);
  // Asks the window, not the application, for its focus widget: that answer holds even when the
  // window is not the active one.
  EXPECT_EQ(fenetre->focusWidget(), libelle);

  dialogues.effacer();
  toutes->clearSelection();
  cliquer(bouton("bouton_supprimer"));
  EXPECT_EQ(dialogues.appels(),
            (std::vector<Appel>{{Genre::Information, "Sélection", "Sélectionnez une méthode à gauche ou à droite."}}));
}

TEST_F(Methodes, AjoutParEntreeDoublonEtCasse) {
  // Return in the field does the same as the add button, and an existing label adds no row.
  taper(libelle, "Soumission");
  touche(libelle, Qt::Key_Return);
  EXPECT_EQ(dialogues.appels(), (std::vector<Appel>{{Genre::Avertissement, "Doublon", "Ce libellé existe déjà."}}));
  EXPECT_EQ(toutes->topLevelItemCount(), 10);

  taper(libelle, " soumission ");
  touche(libelle, Qt::Key_Return);
  // Still the single message from the duplicate above: the label is trimmed, and a different case
  // makes it a new label.
  EXPECT_EQ(dialogues.appels().size(), 1u);
  EXPECT_NE(ligne(toutes, "soumission"), nullptr);
  // The field is emptied and keeps the focus, ready for another label to be typed.
  EXPECT_TRUE(libelle->text().isEmpty());
  EXPECT_EQ(fenetre->focusWidget(), libelle);

  taper(libelle, "   ");
  cliquer(bouton("bouton_ajouter"));
  EXPECT_EQ(*dialogues.dernier(), (Appel{Genre::Avertissement, "Validation", "Le libellé est obligatoire."}));
}

TEST_F(Methodes, ModifierApresDoubleClicSansSelection) {
  // No row is selected and none has been double-clicked yet, so there is no method to rename.
  taper(libelle, "Forfait déclaré");
  cliquer(bouton("bouton_modifier"));
  EXPECT_EQ(dialogues.appels(),
            (std::vector<Appel>{{Genre::Information, "Sélection", "Sélectionne une méthode à gauche ou à droite."}}));

  double_cliquer(toutes, "Forfait");
  EXPECT_EQ(utf8(libelle->text()), "Forfait");
  // The double click made the window remember the method, so the renaming below works without a
  // selection.
  toutes->clearSelection();
  taper(libelle, "Forfait déclaré");
  cliquer(bouton("bouton_modifier"));
  // Still only the first message: the renaming itself says nothing.
  EXPECT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM methode_victoire WHERE libelle = 'Forfait déclaré'"), 1);
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM methode_victoire WHERE libelle = 'Forfait'"), 0);
  EXPECT_NE(ligne(toutes, "Forfait déclaré"), nullptr);
  // After a renaming the field keeps the label, whereas after an addition it is emptied.
  EXPECT_EQ(utf8(libelle->text()), "Forfait déclaré");

  // A double click on the right list edits that method; a duplicate label is refused.
  choix->setCurrentIndex(choix->findText(qstr("MMA")));
  double_cliquer(discipline, "Abandon");
  EXPECT_EQ(utf8(libelle->text()), "Abandon");
  taper(libelle, "Soumission");
  cliquer(bouton("bouton_modifier"));
  EXPECT_EQ(*dialogues.dernier(), (Appel{Genre::Avertissement, "Doublon", "Ce libellé existe déjà."}));
}

// The family drop-down follows the typed label until the user picks one, from the keyboard here;
// the chosen family is what AJOUTER and MODIFIER store, and a double click shows the stored one.
TEST_F(Methodes, FamilleChoisieAuClavierEtEnregistree) {
  std::vector<std::string> offertes;
  for (int i = 0; i < famille->count(); ++i) offertes.push_back(utf8(famille->itemText(i)));
  EXPECT_EQ(offertes, (std::vector<std::string>{"Décision", "KO/TKO", "Soumission", "Arrêt médical", "Disqualification",
                                                "Forfait", "Autre"}));
  // The family comes from this closed list; the user can't type another one.
  EXPECT_FALSE(famille->isEditable());

  taper(libelle, "Arrêt médecin");
  // The family is deduced from the typed label without any choice by the user, and it is stored as
  // such on Return.
  EXPECT_EQ(utf8(famille->currentText()), "Arrêt médical");
  touche(libelle, Qt::Key_Return);
  EXPECT_EQ(famille_stockee("Arrêt médecin"), "Arrêt médical");
  EXPECT_EQ(utf8(famille->currentText()), "Autre");  // the field emptied, the drop-down with it

  // This label points to no known family, so the drop-down stays on the last entry.
  taper(libelle, "Jeté de l'éponge");
  EXPECT_EQ(utf8(famille->currentText()), "Autre");
  famille->setFocus();
  touche(famille, Qt::Key_Up);  // Autre -> Forfait
  EXPECT_EQ(utf8(famille->currentText()), "Forfait");
  taper(libelle, "Jeté de l'éponge (coin)");  // a choice made by hand stays while typing
  EXPECT_EQ(utf8(famille->currentText()), "Forfait");
  cliquer(bouton("bouton_ajouter"));
  EXPECT_EQ(famille_stockee("Jeté de l'éponge (coin)"), "Forfait");

  // The double click replaces the family chosen earlier with the one stored for this method.
  double_cliquer(toutes, "Knock Down (KO)");
  EXPECT_EQ(utf8(famille->currentText()), "KO/TKO");
  double_cliquer(toutes, "Arrêt médecin");
  EXPECT_EQ(utf8(famille->currentText()), "Arrêt médical");
  famille->setFocus();
  touche(famille, Qt::Key_Down);  // Arrêt médical -> Disqualification
  // Space presses the button that receives it, so this change is made without the mouse.
  touche(bouton("bouton_modifier"), Qt::Key_Space);
  EXPECT_EQ(famille_stockee("Arrêt médecin"), "Disqualification");
  EXPECT_EQ(utf8(famille->currentText()), "Disqualification");
  EXPECT_TRUE(dialogues.appels().empty());
}

// Opened from a loaded competition, the editor shows that competition's discipline; an id that is
// not an active discipline leaves the first one, as without a competition.
TEST_F(Methodes, OuverteSurLaDisciplineDeLaCompetition) {
  // The window opened by SetUp without a discipline has to go first; ouvrir then replaces the
  // pointers into it.
  delete fenetre.data();
  laisser_passer();
  ouvrir(base.id_discipline("MMA"));
  EXPECT_EQ(choix->currentText(), qstr("MMA"));
  EXPECT_EQ(utf8(enfant<QGroupBox>(fenetre, "cadre_autorisees")->title()), "Méthodes autorisées - MMA");
  EXPECT_EQ(discipline->topLevelItemCount(), 10);

  delete fenetre.data();
  laisser_passer();
  // An unknown id is ignored without a message, and the first discipline by name is shown.
  ouvrir(987654);
  EXPECT_EQ(choix->currentText(), qstr("Boxe anglaise"));
  EXPECT_TRUE(dialogues.appels().empty());
}

TEST_F(Methodes, TabParcourtTouteLaFenetre) {
  // QApplication::focusWidget() is null while no window of the application is active, so the walk
  // can't start before this.
  ASSERT_TRUE(test::attendre_active(fenetre));
  EXPECT_EQ(QApplication::focusWidget(), toutes);
  std::vector<std::string> parcours;
  // Each name is noted before Tab is sent, so 13 turns record 13 stops, and the last Tab must lead
  // back to the list where the walk began.
  for (int i = 0; i < 13; ++i) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    parcours.push_back(utf8(w->objectName()));
    touche(w, Qt::Key_Tab);
  }
  EXPECT_EQ(parcours, (std::vector<std::string>{"liste_toutes", "saisie_libelle", "choix_famille", "bouton_ajouter",
                                                "bouton_modifier", "bouton_supprimer", "bouton_rattacher", "bouton_retirer",
                                                "liste_discipline", "bouton_monter", "bouton_descendre",
                                                "choix_discipline", "bouton_fermer"}));
  EXPECT_EQ(QApplication::focusWidget(), toutes);
}

TEST_F(Methodes, EntreeSurUneLigneCommeUnDoubleClic) {
  struct Cas {
    const char* discipline;
    QTreeWidget* liste;
    const char* methode;
  };
  // One pass per list. The two disciplines are chosen so that the method stands on the left in one
  // and on the right in the other.
  for (const Cas& c : {Cas{"Boxe anglaise", toutes, "Forfait"}, Cas{"Grappling", discipline, "Abandon"}}) {
    choix->setCurrentIndex(choix->findText(qstr(c.discipline)));
    libelle->clear();
    c.liste->setFocus();
    QCoreApplication::processEvents();  // the window becomes the active one
    c.liste->setCurrentItem(ligne(c.liste, c.methode));
    // Clearing the selection leaves the current item in place. Return must therefore work from the
    // current row and select it itself, which the checks below confirm.
    c.liste->clearSelection();
    // True means that a shortcut consumed the key press.
    EXPECT_TRUE(qt_sendShortcutOverrideEvent(c.liste, 0, Qt::Key_Return, Qt::NoModifier, QString(), false, 1))
        << c.methode;
    EXPECT_EQ(utf8(libelle->text()), c.methode);
    ASSERT_EQ(c.liste->selectedItems().size(), 1) << c.methode;
    EXPECT_EQ(utf8(c.liste->selectedItems().front()->text(0)), c.methode);
    // Each row keeps the id of its method under Qt::UserRole; the edited method is identified by
    // that id, not by its label.
    EXPECT_EQ(fenetre->methode_editee(), c.liste->selectedItems().front()->data(0, Qt::UserRole).toLongLong());
  }
  // The edited method is renamed from the field, as after a double click.
  toutes->clearSelection();
  discipline->clearSelection();
  // The method being edited is the one from the last pass, Abandon in Grappling, so its new label
  // is looked for in the right list.
  taper(libelle, "Abandon sur blessure");
  touche(bouton("bouton_modifier"), Qt::Key_Space);
  EXPECT_NE(ligne(discipline, "Abandon sur blessure"), nullptr);
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM methode_victoire WHERE libelle = 'Abandon'"), 0);
  EXPECT_TRUE(dialogues.appels().empty());
}

TEST_F(MethodesSansDiscipline, ListesVidesEtBoutonsDeDisciplineAvertissent) {
  EXPECT_EQ(choix->count(), 0);
  EXPECT_EQ(toutes->topLevelItemCount(), 0);
  EXPECT_EQ(discipline->topLevelItemCount(), 0);
  EXPECT_EQ(utf8(enfant<QGroupBox>(fenetre, "cadre_autorisees")->title()), "Méthodes autorisées pour la discipline");
  // Nothing is selected either, yet each button speaks of the discipline: that check comes before
  // the one on the selection. Four clicks give four identical warnings.
  for (const char* b : {"bouton_rattacher", "bouton_retirer", "bouton_monter", "bouton_descendre"}) cliquer(bouton(b));
  const Appel avertissement{Genre::Avertissement, "Discipline", "Sélectionnez une discipline."};
  EXPECT_EQ(dialogues.appels(), std::vector<Appel>(4, avertissement));
}

// Adds enough methods to make the lists scroll. It inserts them before opening the window and does
// not call the base SetUp, which would open the window too early.
class MethodesNombreuses : public Methodes {
 protected:
  void SetUp() override {
    // The numbers run from 100 to 139, with three digits each, so that sorting by text and by
    // number give the same order.
    for (int i = 0; i < 40; ++i)
      base.executer("INSERT INTO methode_victoire (libelle) VALUES ('Méthode " + std::to_string(100 + i) + "')");
    ouvrir();
  }
};

TEST_F(MethodesNombreuses, MoletteSurUneListePuisHors) {
  QScrollBar* barre = toutes->verticalScrollBar();
  // Leaves room around the values used below; a shorter range would clamp them and hide a wrong
  // step.
  ASSERT_GT(barre->maximum(), 12);
  barre->setValue(10);
  entrer(toutes);
  // Anywhere in the application while the pointer is over the list.
  molette(libelle, 60);
  // 60 is only half a notch but still moves one row: 10 becomes 9.
  EXPECT_EQ(barre->value(), 9);
  // Two notches over the list itself move two rows, 9 to 11. If the list's own scrolling were
  // added to the routing, the value would be higher.
  molette(toutes->viewport(), -240);
  EXPECT_EQ(barre->value(), 11);

  // Another window keeps its wheel.
  Temoin temoin;
  // The witness has no parent, so it is a window of its own. It must receive the turn itself, and
  // the list must not move.
  molette(&temoin, -240);
  EXPECT_EQ(temoin.tours, 1);
  EXPECT_EQ(barre->value(), 11);
  // Nor does the pointer entering another window's list take the routing away from this one.
  QTreeWidget autre_liste;
  entrer(&autre_liste);
  molette(libelle, 120);
  // The routing is still in force for the first list: one notch up takes it from 11 to 10.
  EXPECT_EQ(barre->value(), 10);

  // Once the pointer has left, the list scrolls by its own rule again, and only under the pointer.
  sortir(toutes);
  molette(libelle, -240);
  EXPECT_EQ(barre->value(), 10);

  // The right list has its own routing.
  barre->setValue(0);
  // Attaches every method to Boxe anglaise so that the right list is the long one. The window
  // knows nothing of this direct insertion, which is why the tables are refreshed next.
  base.executer("INSERT INTO disciplines_methodes (discipline_id, methode_id, actif, ordre) "
                "SELECT " + std::to_string(base.id_discipline("BOX")) + ", id, 1, id FROM methode_victoire");
  fenetre->_refresh_tables();
  test::attendre(50);  // the scroll range follows the rows once laid out
  QScrollBar* barre_droite = discipline->verticalScrollBar();
  ASSERT_GT(barre_droite->maximum(), 2);
  // From here the same gesture over the text field has to drive the right list instead of the left
  // one.
  entrer(discipline);
  molette(libelle, -120);
  EXPECT_EQ(barre_droite->value(), 1);
  EXPECT_EQ(barre->value(), 0);
  sortir(discipline);
}

TEST_F(MethodesNombreuses, MoletteApresFermetureSansRoutage) {
  QScrollBar* barre = toutes->verticalScrollBar();
  entrer(toutes);
  molette(libelle, -120);
  // The routing must be active at this point, otherwise closing the window would prove nothing.
  EXPECT_EQ(barre->value(), 1);  // routed to the list

  // Closed while the pointer is still over the list: no Leave ever comes. The wheel events that
  // follow go through the application without meeting the window's routing.
  cliquer(bouton("bouton_fermer"));
  laisser_passer();
  // The window is destroyed, not just hidden, so anything it had registered with the application
  // must have gone with it.
  EXPECT_FALSE(fenetre);
  Temoin temoin;
  molette(&temoin, 120);
  molette(&temoin, -120);
  // Both turns reached the witness: nothing intercepts the wheel after the window is gone.
  EXPECT_EQ(temoin.tours, 2);
}

TEST_F(Methodes, EchapFermeLaFenetre) {
  // The focus is put in the text field, the widget that would otherwise receive the key.
  libelle->setFocus();
  QCoreApplication::processEvents();
  // The window's own shortcut takes the key, before any widget sees it.
  EXPECT_TRUE(qt_sendShortcutOverrideEvent(libelle, 0, Qt::Key_Escape, Qt::NoModifier, QString(), false, 1));
  laisser_passer();
  // Escape destroys the window, as the close button does, and does not merely hide it.
  EXPECT_FALSE(fenetre);
}

// The window on a 1366 x 768 screen with a task bar, one discipline chosen; saved to a PNG when
// KORVALIS_CAPTURES names a folder.
TEST_F(Methodes, Capture) {
  choix->setCurrentIndex(choix->findText(qstr("Grappling")));
  cliquer_ligne(discipline, "Décision unanime");
  cliquer_ligne(toutes, "Knock Down (KO)");
  test::attendre(100);
  // Renders the window even when no picture is wanted, so an ordinary run still checks that it can
  // be drawn.
  const QPixmap image = fenetre->grab();
  EXPECT_FALSE(image.isNull());
  const char* dossier = std::getenv("KORVALIS_CAPTURES");
  // An unset variable and an empty one mean the same: nothing is written to disk.
  if (!dossier || !*dossier) return;
  // Creates missing parent folders as well, and does nothing if the folder already exists.
  std::filesystem::create_directories(depuis_utf8(dossier));
  EXPECT_TRUE(image.save(qstr(depuis_utf8(dossier) / "methodes_victoire.png")));
}

}  // namespace
}  // namespace korvalis
