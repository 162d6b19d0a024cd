// The disciplines and categories editor driven as a user would: clicks on its buttons and rows,
// typing, keys, answers given to its prompts, on a real configuration database in a temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include "reference/base_referentiel.h"
#include "reference/ui_referentiel.h"
#include "support/faux_dialogues.h"
#include "support/ui_boucle.h"
#include "support/ui_gestes.h"
#include "widgets/qt_texte.h"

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

// The fake dialogues, also keeping what each prompt offered: its initial answer and its minimum.
class DialoguesEspions : public test::FauxDialogues {
 public:
  // Notes the offered values before delegating, so they are kept even when the fake then cancels
  // the prompt.
  std::optional<long long> nombre_entier(QWidget* parent, const std::string& titre, const std::string& texte,
                                         std::optional<long long> initiale, std::optional<long long> minimum,
                                         std::optional<long long> maximum) override {
    initiales_entier.push_back(initiale);
    minimums.push_back(minimum);
    return FauxDialogues::nombre_entier(parent, titre, texte, initiale, minimum, maximum);
  }
  std::optional<std::string> texte(QWidget* parent, const std::string& titre, const std::string& invite,
                                   const std::string& initiale) override {
    initiales_texte.push_back(initiale);
    return FauxDialogues::texte(parent, titre, invite, initiale);
  }
  // One entry per prompt, in the order asked; nullopt means the prompt opened empty. The effacer()
  // inherited from the fake does not empty these lists, so after it index 0 still belongs to the
  // oldest prompt and back() is the way to read the latest.
  std::vector<std::optional<long long>> initiales_entier;
  std::vector<std::optional<long long>> minimums;
  std::vector<std::string> initiales_texte;
};

// Lets deferred deletions (closed popups and windows) happen.
void laisser_passer() {
  // A deleteLater() is not carried out by a plain processEvents() at this level, so the
  // DeferredDelete events are sent explicitly, for all receivers. Without this a QPointer to a
  // closed window would still be non-null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Each test gets its own database, its own fake dialogues and a real window built on them. The
// window is created in SetUp(), after the members, so that it finds the database and the fake in
// place from its first load.
class Editeur : public ::testing::Test {
 protected:
  // The default argument also serves as the default constructor that TEST_F needs; a derived
  // fixture passes another content.
  explicit Editeur(BaseReferentiel::Contenu contenu = BaseReferentiel::Contenu::Graine) : base(contenu) {}

  void SetUp() override {
    // No parent, so the fixture has to delete the window itself unless closing it already did.
    fenetre = new GestionReferentiel(nullptr);
    table = enfant<QTreeWidget>(fenetre, "table_categories");
    choix = enfant<QComboBox>(fenetre, "choix_discipline");
    recherche = enfant<QLineEdit>(fenetre, "recherche");
    libelle = enfant<QLineEdit>(fenetre, "saisie_libelle");
  }
  void TearDown() override {
    // The pointer is null when the test closed the window, and deleting null does nothing.
    delete fenetre.data();
    // Pending deletions are flushed here, while the database and the fake dialogues still exist.
    laisser_passer();
  }

  // The name must match exactly; an unknown one gives index -1, which leaves the box with no
  // discipline selected.
  void choisir(const char* nom) { choix->setCurrentIndex(choix->findText(qstr(nom))); }

  QWidget* bouton(const char* nom) { return enfant<QWidget>(fenetre, nom); }

  // Texts of one column from top to bottom, so comparisons also check the display order.
  std::vector<std::string> colonne(int c) const {
    std::vector<std::string> r;
    for (int i = 0; i < table->topLevelItemCount(); ++i) r.push_back(utf8(table->topLevelItem(i)->text(c)));
    return r;
  }

  // Finds a row by its exact label, column 2. A missing row fails the test but does not stop it,
  // so callers that use the pointer afterwards check it first.
  QTreeWidgetItem* ligne(const std::string& libelle_cherche) const {
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
      if (utf8(table->topLevelItem(i)->text(2)) == libelle_cherche) return table->topLevelItem(i);
    }
    // ASSERT macros cannot be used in a function that returns a value, hence a non-fatal failure
    // and a null result.
    ADD_FAILURE() << "no row " << libelle_cherche;
    return nullptr;
  }

  // Centre of a cell in viewport coordinates. The item rectangle spans the entire row, so it only
  // gives the height; the abscissa comes from the header, which follows horizontal scrolling. With
  // the widths 70 and 120 and no scrolling, column 1 gives 70 + 120 / 2 = 130.
  QPoint point_cellule(QTreeWidgetItem* item, int c) const {
    const QRect r = table->visualItemRect(item);
    return {table->header()->sectionViewportPosition(c) + table->header()->sectionSize(c) / 2, r.center().y()};
  }

  // A click on a row (with Ctrl: added to the selection).
  void cliquer_ligne(const std::string& l, bool ctrl = false) {
    QTreeWidgetItem* item = ligne(l);
    // Leaves this helper only: the calling test goes on, already marked as failed.
    ASSERT_NE(item, nullptr);
    // Has to come before the point is computed, since scrolling moves the row within the viewport.
    table->scrollToItem(item);
    const QPoint p = point_cellule(item, 2);
    // In extended selection a plain click replaces the selection, while Ctrl toggles the row: a
    // second Ctrl click on it would take it out again.
    const auto mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    // Item views receive their mouse events on the viewport, and the point is expressed in its
    // coordinates.
    souris(table->viewport(), QEvent::MouseButtonPress, p, mods);
    souris(table->viewport(), QEvent::MouseButtonRelease, p, mods);
  }

  // Replays the whole sequence Qt produces for a double click: press, release, double click,
  // release. The first press selects the row alone, dropping any earlier selection. Prompts are
  // answered during the double click event, so answers must be queued before the call; after it
  // only the point is used, not the item, which a reload may have replaced.
  void double_cliquer(const std::string& l, int c) {
    QTreeWidgetItem* item = ligne(l);
    ASSERT_NE(item, nullptr);
    table->scrollToItem(item);
    const QPoint p = point_cellule(item, c);
    souris(table->viewport(), QEvent::MouseButtonPress, p);
    souris(table->viewport(), QEvent::MouseButtonRelease, p);
    souris(table->viewport(), QEvent::MouseButtonDblClick, p);
    souris(table->viewport(), QEvent::MouseButtonRelease, p);
  }

  // The click returns with the popup still open, so the test can go on to fill it. Before opening
  // another one, call laisser_passer(): a closed popup awaiting deletion is still a child of the
  // window and could be found under the same name.
  QDialog* ouvrir_nouvelle_discipline() {
    cliquer(bouton("bouton_nouvelle_discipline"));
    return enfant<QDialog>(fenetre, "popup_nouvelle_discipline");
  }

  BaseReferentiel base;
  DialoguesEspions dialogues;
  // Becomes null when the window is destroyed, which is how the tests see that closing really
  // deletes it.
  QPointer<GestionReferentiel> fenetre;
  // These four belong to the window and are looked up once, in SetUp(). They dangle as soon as it
  // is destroyed, so a test that opens a second window must look its widgets up again.
  QTreeWidget* table = nullptr;
  QComboBox* choix = nullptr;
  QLineEdit* recherche = nullptr;
  QLineEdit* libelle = nullptr;
};

// The same window and helpers on a database without disciplines or categories.
class EditeurSansDiscipline : public Editeur {
 protected:
  EditeurSansDiscipline() : Editeur(BaseReferentiel::Contenu::Vide) {}
};

TEST_F(Editeur, FenetreALOuverture) {
  EXPECT_EQ(fenetre->windowTitle(), qstr("Paramètres avancés: Gestion des Disciplines"));
  EXPECT_EQ(fenetre->minimumSize(), QSize(1200, 720));
  // The state is a set of flags, so the maximized bit is tested rather than the whole value.
  EXPECT_TRUE(fenetre->windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(fenetre->isVisible());
  EXPECT_FALSE(fenetre->isModal());

  std::vector<std::string> titres;
  // Children are listed in object tree order, so the expected titles depend on the order of the
  // groups too.
  for (QGroupBox* g : fenetre->findChildren<QGroupBox*>()) titres.push_back(utf8(g->title()));
  EXPECT_EQ(titres, (std::vector<std::string>{" 🔍 Filtre & Discipline ", " ➕ Ajouter une nouvelle catégorie type ",
                                               " 🛠 Actions groupées (Sélectionnez plusieurs lignes) "}));

  // The first discipline by name is selected and its categories listed by id.
  std::vector<std::string> noms;
  for (int i = 0; i < choix->count(); ++i) noms.push_back(utf8(choix->itemText(i)));
  EXPECT_EQ(noms, (std::vector<std::string>{"Grappling", "Kick-boxing K1", "MMA", "Pancrace"}));
  EXPECT_EQ(choix->currentText(), qstr("Grappling"));
  EXPECT_EQ(table->topLevelItemCount(), 13);
  EXPECT_EQ(colonne(1), std::vector<std::string>(13, "GRAP"));

  const char* entetes[] = {"ID", "Discipline", "Libellé de la catégorie", "Rounds", "Durée (sec)", "Repos (sec)"};
  // -1 marks the label column, which has no fixed width: it stretches and is checked after the
  // loop.
  const int largeurs[] = {70, 120, -1, 90, 110, 110};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(utf8(table->headerItem()->text(c)), entetes[c]);
    if (largeurs[c] > 0) {
      EXPECT_EQ(table->header()->sectionSize(c), largeurs[c]) << c;
      EXPECT_EQ(table->header()->sectionResizeMode(c), QHeaderView::Fixed) << c;
    }
  }
  EXPECT_EQ(table->header()->sectionResizeMode(2), QHeaderView::Stretch);
  // The stretched width depends on the room the window gets, so only a lower bound can be checked.
  EXPECT_GE(table->header()->sectionSize(2), 260);
  EXPECT_TRUE(table->header()->font().bold());
  EXPECT_EQ(table->header()->font().pointSize(), 10);
  EXPECT_EQ(table->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(table->visualItemRect(table->topLevelItem(0)).height(), 30);
  EXPECT_EQ(bouton("bouton_ajouter")->size(), QSize(180, 36));
}

TEST_F(Editeur, ChoixRechercheEtReinitialisation) {
  choisir("MMA");
  EXPECT_EQ(table->topLevelItemCount(), 16);
  EXPECT_EQ(colonne(1), std::vector<std::string>(16, "MMA"));
  EXPECT_EQ(colonne(2).front(), "Senior H -57 kg");

  // The search ignores case both ways: "sen" finds the 12 "Senior" rows and "JUN" the 4 others, 12
  // + 4 being the 16 of MMA.
  taper(recherche, "sen");
  const auto trouves = colonne(2);
  EXPECT_EQ(trouves.size(), 12u);
  // rfind from position 0 can only match at the start, which makes it a prefix test.
  for (const auto& l : trouves) EXPECT_EQ(l.rfind("Senior", 0), 0u) << l;
  taper(recherche, "JUN");
  EXPECT_EQ(table->topLevelItemCount(), 4);

  // Resetting clears the search and also goes back to the first discipline, hence Grappling and
  // its 13 rows rather than MMA.
  cliquer(bouton("bouton_reinitialiser"));
  EXPECT_TRUE(recherche->text().isEmpty());
  EXPECT_EQ(choix->currentText(), qstr("Grappling"));
  EXPECT_EQ(table->topLevelItemCount(), 13);
  EXPECT_TRUE(dialogues.appels().empty());
}

TEST_F(EditeurSansDiscipline, ChoixEtTableVidesLesActionsAvertissent) {
  EXPECT_EQ(choix->count(), 0);
  EXPECT_EQ(table->topLevelItemCount(), 0);

  // A label is given so that the missing discipline is the only reason left to refuse the
  // addition.
  taper(libelle, "Senior -70");
  cliquer(bouton("bouton_ajouter"));
  cliquer(bouton("bouton_repos"));
  cliquer(bouton("bouton_dupliquer"));
  cliquer(bouton("bouton_supprimer"));  // nothing selected: nothing at all
  EXPECT_EQ(dialogues.appels(),
            (std::vector<Appel>{{Genre::Avertissement, "Discipline", "Veuillez sélectionner une discipline."},
                                {Genre::Avertissement, "Attention", "Veuillez sélectionner au moins une catégorie."},
                                {Genre::Avertissement, "Sélection", "Veuillez sélectionner une catégorie à dupliquer."}}));
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM categories_maitres"), 0);
}

TEST_F(EditeurSansDiscipline, NouvelleDisciplineCodeNormaliseEtDoublon) {
  QPointer<QDialog> popup = ouvrir_nouvelle_discipline();
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->windowTitle(), qstr("Nouvelle discipline"));
  EXPECT_EQ(popup->minimumSize(), QSize(420, 180));
  EXPECT_EQ(popup->windowModality(), Qt::ApplicationModal);
  auto* code = enfant<QLineEdit>(popup, "saisie_code");
  auto* nom = enfant<QLineEdit>(popup, "saisie_nom");
  EXPECT_EQ(popup->focusWidget(), code);

  // Both fields are required; the popup stays.
  taper(code, "mma ");
  cliquer(enfant<QWidget>(popup, "bouton_creer"));
  EXPECT_EQ(*dialogues.dernier(), (Appel{Genre::Avertissement, "Champs requis", "Merci de renseigner le code et le nom."}));
  // Deferred deletions are run first: a popup that had been closed would be gone by the next
  // check, not merely hidden.
  laisser_passer();
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->isVisible());

  // The code field still holds "mma " from the refused attempt; the query below finds it as 'MMA',
  // so it was trimmed and put in upper case.
  taper(nom, "Mixed Martial Arts");
  cliquer(enfant<QWidget>(popup, "bouton_creer"));
  laisser_passer();
  EXPECT_FALSE(popup);
  EXPECT_EQ(*dialogues.dernier(),
            (Appel{Genre::Information, "Succès", "La discipline 'Mixed Martial Arts' a bien été enregistrée."}));
  EXPECT_EQ(choix->currentText(), qstr("Mixed Martial Arts"));
  EXPECT_EQ(table->topLevelItemCount(), 0);
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM disciplines WHERE code = 'MMA' AND actif = 1"), 1);

  // A second discipline with the same code: the popup stays open with the message.
  popup = ouvrir_nouvelle_discipline();
  ASSERT_TRUE(popup);
  taper(enfant<QLineEdit>(popup, "saisie_code"), "MMA");
  taper(enfant<QLineEdit>(popup, "saisie_nom"), "Autre");
  // "MMA" meets the code stored from "mma ", so the uniqueness applies to the normalised form.
  cliquer(enfant<QWidget>(popup, "bouton_creer"));
  laisser_passer();
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(*dialogues.dernier(), (Appel{Genre::Erreur, "Erreur", "Ce code de discipline existe déjà."}));

  cliquer(enfant<QWidget>(popup, "bouton_annuler"));
  laisser_passer();
  EXPECT_FALSE(popup);

  // Escape closes the popup, not the window.
  popup = ouvrir_nouvelle_discipline();
  ASSERT_TRUE(popup);
  // The key is sent once the popup is the active window, so that Escape is handled there.
  ASSERT_TRUE(test::attendre_active(popup));
  touche(enfant<QLineEdit>(popup, "saisie_code"), Qt::Key_Escape);
  laisser_passer();
  EXPECT_FALSE(popup);
  EXPECT_TRUE(fenetre);
  // Only the first creation wrote a row; the duplicate, the cancelled popup and the one closed by
  // Escape left nothing.
  EXPECT_EQ(base.compter("SELECT COUNT(*) FROM disciplines"), 1);
}

TEST_F(Editeur, AjoutParEntreePuisDoublon) {
  choisir("MMA");
  taper(libelle, "Senior -70");
  // Return in the label field adds just as the button does, then empties the field and keeps the
  // focus there for the next entry.
  touche(libelle, Qt::Key_Return);
  EXPECT_TRUE(libelle->text().isEmpty());
  EXPECT_EQ(fenetre->focusWidget(), libelle);
  QTreeWidgetItem* item = ligne("Senior -70");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(utf8(item->text(1)), "MMA");
  // Only a label was typed: 3 rounds of 300 seconds with 60 of rest are the values a new category
  // starts with.
  EXPECT_EQ(utf8(item->text(3)) + "/" + utf8(item->text(4)) + "/" + utf8(item->text(5)), "3/300/60");
  EXPECT_TRUE(dialogues.appels().empty());

  taper(libelle, "Senior -70");
  cliquer(bouton("bouton_ajouter"));
  EXPECT_EQ(dialogues.appels(),
            (std::vector<Appel>{{Genre::Erreur, "Erreur", "Cette catégorie existe déjà pour cette discipline."}}));
  // 16 seeded rows plus the one added by Return; the refused duplicate adds none.
  EXPECT_EQ(table->topLevelItemCount(), 17);

  // A blank label does nothing.
  taper(libelle, "   ");
  cliquer(bouton("bouton_ajouter"));
  // Still the single error from the duplicate: blanks are ignored without a message.
  EXPECT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(table->topLevelItemCount(), 17);
}

TEST_F(Editeur, DuplicationProposeLaCopie) {
  choisir("MMA");
  taper(libelle, "Senior -70");
  cliquer(bouton("bouton_ajouter"));
  cliquer_ligne("Senior -70");
  // The answer is queued before the click, because the prompt opens and is answered inside it.
  dialogues.repondre(std::string("Senior -70 (COPIE)"));
  cliquer(bouton("bouton_dupliquer"));
  EXPECT_EQ(dialogues.appels(), (std::vector<Appel>{{Genre::Texte, "Dupliquer", "Nouveau nom pour la copie de 'Senior -70' :"}}));
  EXPECT_EQ(dialogues.initiales_texte, std::vector<std::string>{"Senior -70 (COPIE)"});
  EXPECT_EQ(base.regles("Senior -70 (COPIE)"), std::make_tuple(base.id_discipline("MMA"), 3LL, 300LL, 60LL));
  EXPECT_NE(ligne("Senior -70 (COPIE)"), nullptr);

  // With several rows selected the first in display order is copied; a cancelled prompt does nothing.
  dialogues.effacer();
  cliquer_ligne("Senior -70 (COPIE)");
  // Clicked second but displayed above the copy, which was added after the seeded rows, so it is
  // the one proposed.
  cliquer_ligne("Senior H -61 kg", true);
  cliquer(bouton("bouton_dupliquer"));  // no answer queued: cancelled
  EXPECT_EQ(dialogues.appels().at(0).texte, "Nouveau nom pour la copie de 'Senior H -61 kg' :");
  // 16 seeded rows, "Senior -70" and its copy; the cancelled prompt added nothing.
  EXPECT_EQ(table->topLevelItemCount(), 18);

  // Without Ctrl, this replaces the two selected rows.
  cliquer_ligne("Senior H -57 kg");
  dialogues.repondre(std::string("Senior -70"));
  cliquer(bouton("bouton_dupliquer"));
  EXPECT_EQ(*dialogues.dernier(), (Appel{Genre::Erreur, "Erreur", "Ce nom de catégorie existe déjà pour cette discipline."}));
}

TEST_F(Editeur, ModificationGroupeeDuRepos) {
  choisir("MMA");
  cliquer_ligne("Senior H -57 kg");
  cliquer_ligne("Senior H -66 kg", true);
  cliquer_ligne("Junior H -61 kg", true);
  dialogues.repondre(-1LL);  // refused: asked again
  // Zero is a valid rest time, the minimum offered being 0, whereas -1 brings the same prompt
  // back.
  dialogues.repondre(0LL);
  cliquer(bouton("bouton_repos"));
  const Appel prompt{Genre::Entier, "Modification groupée", "Nouveau temps de repos (secondes) :"};
  EXPECT_EQ(dialogues.appels(),
            (std::vector<Appel>{prompt, prompt, {Genre::Information, "Succès", "Mis à jour pour 3 lignes."}}));
  EXPECT_EQ(dialogues.minimums.at(0), 0);
  // Both the stored value and the displayed one are checked, so a table left stale after the write
  // would fail.
  for (const char* l : {"Senior H -57 kg", "Senior H -66 kg", "Junior H -61 kg"}) {
    EXPECT_EQ(std::get<3>(*base.regles(l)), 0) << l;
    EXPECT_EQ(utf8(ligne(l)->text(5)), "0") << l;
  }
  // A row between the selected ones keeps its 60 seconds: only the selection is updated.
  EXPECT_EQ(std::get<3>(*base.regles("Senior H -61 kg")), 60);

  // Rounds and round length ask their own questions; cancelling writes nothing.
  dialogues.effacer();
  cliquer_ligne("Senior H -57 kg");
  // No answer is queued for either prompt, so both count as cancelled.
  cliquer(bouton("bouton_rounds"));
  cliquer(bouton("bouton_duree_round"));
  EXPECT_EQ(dialogues.appels(),
            (std::vector<Appel>{{Genre::Entier, "Modification groupée", "Nouveau nombre de rounds :"},
                                {Genre::Entier, "Modification groupée", "Nouvelle durée de round (secondes) :"}}));
  // The final 0 is the rest time written earlier in this test; rounds and length are still those
  // of the seed.
  EXPECT_EQ(base.regles("Senior H -57 kg"), std::make_tuple(base.id_discipline("MMA"), 3LL, 180LL, 0LL));
}

TEST_F(Editeur, DoubleClicSurUneCellule) {
  choisir("MMA");
  // The ID and discipline columns are not editable: no prompt opens.
  double_cliquer("Senior H -57 kg", 0);
  double_cliquer("Senior H -57 kg", 1);
  EXPECT_TRUE(dialogues.appels().empty());

  // Another row is selected first, to check further down that a double click changes the clicked
  // row and not the earlier selection.
  cliquer_ligne("Senior H -61 kg");
  dialogues.repondre(0LL);  // below the minimum of 1: asked again
  dialogues.repondre(4LL);
  double_cliquer("Senior H -57 kg", 3);
  const Appel prompt{Genre::Entier, "Modif unique", "Nouvelle valeur pour rounds :"};
  EXPECT_EQ(dialogues.appels(), (std::vector<Appel>{prompt, prompt}));
  EXPECT_EQ(dialogues.initiales_entier.at(0), 3);
  EXPECT_EQ(dialogues.minimums.at(0), 1);
  EXPECT_EQ(utf8(ligne("Senior H -57 kg")->text(3)), "4");
  // The row selected beforehand keeps its 3 rounds.
  EXPECT_EQ(std::get<1>(*base.regles("Senior H -61 kg")), 3);

  // The label: the current one is offered; a duplicate is refused.
  dialogues.effacer();
  // This label belongs to another MMA row, so the write is refused after the prompt.
  dialogues.repondre(std::string("Senior H -61 kg"));
  double_cliquer("Senior H -57 kg", 2);
  EXPECT_EQ(dialogues.appels(), (std::vector<Appel>{{Genre::Texte, "Modif unique", "Nouvelle valeur pour libelle :"},
                                                    {Genre::Erreur, "Erreur", "Valeur invalide (doublon ?)."}}));
  EXPECT_EQ(dialogues.initiales_texte.back(), "Senior H -57 kg");

  // The row is then found under the label without the surrounding spaces, so the answer was
  // trimmed before being stored.
  dialogues.repondre(std::string(" Senior H -56 kg "));
  double_cliquer("Senior H -57 kg", 2);
  EXPECT_NE(ligne("Senior H -56 kg"), nullptr);

  // An empty cell is edited like any other, the prompt starting empty.
  base.executer("UPDATE categories_maitres SET duree_round = NULL WHERE libelle = 'Senior H -61 kg'");
  // The NULL was written behind the window's back; resetting and choosing MMA again makes the
  // table reload it.
  cliquer(bouton("bouton_reinitialiser"));
  choisir("MMA");
  EXPECT_EQ(utf8(ligne("Senior H -61 kg")->text(4)), "");
  dialogues.repondre(200LL);
  double_cliquer("Senior H -61 kg", 4);
  // The prompt received no initial value at all, which differs from being offered 0.
  EXPECT_FALSE(dialogues.initiales_entier.back());
  EXPECT_EQ(utf8(ligne("Senior H -61 kg")->text(4)), "200");
}

TEST_F(Editeur, ToucheSupprAvecDeuxLignes) {
  choisir("MMA");
  cliquer_ligne("Senior H -57 kg");
  cliquer_ligne("Junior H -77 kg", true);
  const Appel question{Genre::Question, "Confirmation", "Supprimer les 2 catégorie(s) sélectionnée(s) ?"};

  // A refusal deletes nothing and keeps the selection, since the second press of the key asks
  // about the same 2 rows.
  dialogues.repondre(false);
  touche(table, Qt::Key_Delete);
  EXPECT_EQ(dialogues.appels(), std::vector<Appel>{question});
  EXPECT_EQ(table->topLevelItemCount(), 16);

  dialogues.repondre(true);
  touche(table, Qt::Key_Delete);
  EXPECT_EQ(dialogues.appels(), (std::vector<Appel>{question, question}));
  // 16 rows less the two selected.
  EXPECT_EQ(table->topLevelItemCount(), 14);
  EXPECT_FALSE(base.regles("Senior H -57 kg"));
  EXPECT_FALSE(base.regles("Junior H -77 kg"));
}

TEST_F(Editeur, EchecDEcritureSignaleFenetreUtilisable) {
  // The trigger makes any deletion of a category fail: ABORT cancels the statement and hands its
  // text to the caller, which is the part in brackets in the expected message.
  base.executer("CREATE TRIGGER refus BEFORE DELETE ON categories_maitres "
                "BEGIN SELECT RAISE(ABORT, 'base verrouillée pour le test'); END");
  choisir("MMA");
  cliquer_ligne("Senior H -57 kg");
  cliquer_ligne("Senior H -61 kg", true);
  dialogues.repondre(true);
  cliquer(bouton("bouton_supprimer"));
  EXPECT_EQ(*dialogues.dernier(),
            (Appel{Genre::Erreur, "Erreur", "Suppression impossible : Erreur de la base de données. (base verrouillée pour le test)"}));
  EXPECT_EQ(table->topLevelItemCount(), 16);

  // Insertions are not concerned by the trigger, so a successful addition shows that the window
  // still works after the failure.
  taper(libelle, "Senior -70");
  cliquer(bouton("bouton_ajouter"));
  EXPECT_NE(ligne("Senior -70"), nullptr);
}

TEST_F(Editeur, EchapEtQuitterFerment) {
  ASSERT_TRUE(test::attendre_active(fenetre));
  touche(table, Qt::Key_Escape);
  // The window is deleted in a deferred way, so the pointer only becomes null after this.
  laisser_passer();
  EXPECT_FALSE(fenetre);

  // Closing destroyed the first window and the widgets found in SetUp() with it, so the button is
  // looked up in the new one.
  fenetre = new GestionReferentiel(nullptr);
  cliquer(enfant<QWidget>(fenetre, "bouton_quitter"));
  laisser_passer();
  EXPECT_FALSE(fenetre);
}

// A plain TEST without the fixture: the obstacle has to be in place before the window is built,
// and SetUp() would already have opened one on a usable database.
TEST(EditeurSansBase, ErreurDeChargementAfficheeFenetreOuverte) {
  test::DossierTemp tmp;
  // A folder where the configuration file should be: nothing can open it.
  std::filesystem::create_directories(tmp.app_data() / NOM_CONFIG_DB);
  DialoguesEspions dialogues;
  // The disciplines are loaded during construction, so the fake dialogues must exist before this
  // line to catch the error.
  QPointer<GestionReferentiel> fenetre = new GestionReferentiel(nullptr);
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.dernier()->genre, Genre::Erreur);
  EXPECT_EQ(dialogues.dernier()->titre, "Erreur");
  // Only the start is fixed; the rest is the detail of the failure, printed in full if the check
  // fails.
  EXPECT_EQ(dialogues.dernier()->texte.rfind("Erreur chargement disciplines : ", 0), 0u) << dialogues.dernier()->texte;
  EXPECT_TRUE(fenetre->isVisible());
  EXPECT_EQ(enfant<QComboBox>(fenetre, "choix_discipline")->count(), 0);
  EXPECT_EQ(enfant<QTreeWidget>(fenetre, "table_categories")->topLevelItemCount(), 0);
  // There is no TearDown() here, so the window is deleted by hand, before the fake dialogues and
  // the folder go.
  delete fenetre.data();
}

// The editor as it looks on the seed with MMA chosen; saved where KORVALIS_CAPTURE_REFERENTIEL says.
TEST_F(Editeur, Capture) {
  choisir("MMA");
  cliquer_ligne("Senior H -70 kg");
  // Lets pending layout and paint events through, so that the image shows the selection just made.
  QCoreApplication::processEvents();
  const QPixmap image = fenetre->grab();
  EXPECT_FALSE(image.isNull());
  const char* chemin = std::getenv("KORVALIS_CAPTURE_REFERENTIEL");
  // Without the variable the test stops here, having only checked that the window can be rendered.
  if (!chemin) return;
  EXPECT_TRUE(image.save(QString::fromLocal8Bit(chemin)));
  // Left open at the end: as a child of the window it is destroyed with it in TearDown().
  QDialog* popup = ouvrir_nouvelle_discipline();
  ASSERT_NE(popup, nullptr);
  QCoreApplication::processEvents();
  // The second name derives from the first: "vue.png" gives "vue_popup.png". The path must contain
  // ".png", otherwise both images would have the same name.
  EXPECT_TRUE(popup->grab().save(QString::fromLocal8Bit(chemin).replace(".png", "_popup.png")));
}

}  // namespace
}  // namespace korvalis
