/*
 * Shows the card of a new or an existing fighter and writes it to the database. Both cards share
 * one form: at a click its text is read, cleaned, checked by verifier(), and the same cleaned
 * fields are written. A refused check or a database error leaves the card open with what was
 * typed; a successful write closes it first and then runs the caller's callback. The functions
 * return while the card is still open, so the button callbacks hold the form by shared pointer and
 * watch the popup through a QPointer.
 */
#include "fighters/ui_fiche_combattant.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <iostream>
#include <memory>

#include "fighters/fiche_combattant.h"
#include "fighters/registre.h"
#include "store/sqlite_outils.h"
#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"
#include "widgets/ui_messages.h"
#include "widgets/ui_popups.h"

namespace korvalis {

namespace fs = std::filesystem;

namespace {

const OptionsGeometrie TAILLE_FICHE{.w_ratio = 0.25, .h_ratio = 0.6, .min_w = 400, .min_h = 500};

// The controls of a card, and what it remembers between clicks.
struct Formulaire {
  // The controls belong to the popup, not to this structure. It can outlive them through the
  // shared pointer, so they may be read only while the popup exists.
  QLineEdit* nom = nullptr;
  QLineEdit* prenom = nullptr;
  QLineEdit* date_naissance = nullptr;
  QComboBox* club = nullptr;
  QLineEdit* licence = nullptr;
  QComboBox* categorie = nullptr;
  QLineEdit* tete_de_serie = nullptr;
  // Read once when the card is built: the entries offered and the check made at saving rest on the
  // same list.
  CategoriesDiscipline categories;

  // Gives the text as typed; the callers pass it through nettoyer_champs_fiche() before checking
  // or writing it.
  ChampsFiche saisie() const {
    ChampsFiche f;
    f.nom = utf8(nom->text());
    f.prenom = utf8(prenom->text());
    f.date_naissance = utf8(date_naissance->text());
    // The club box is editable, so this may be a new name that is not among its entries.
    f.club = utf8(club->currentText());
    f.licence = utf8(licence->text());
    // A stored category that the discipline does not list is shown without being an entry.
    f.categorie = utf8(categorie->currentIndex() >= 0 ? categorie->currentText() : categorie->placeholderText());
    f.tete_de_serie = utf8(tete_de_serie->text());
    return f;
  }
};

// Adds a label and the field under it to the layout, and returns the field. `largeur` counts
// average characters: 40 of them at 7 pixels, plus 12, give a minimum of 292 pixels.
QLineEdit* entree(QWidget* popup, QVBoxLayout* l, const char* libelle, const char* nom, int largeur) {
  auto* e = new QLabel(QString::fromUtf8(libelle), popup);
  e->setFont(QFont(QStringLiteral("Arial"), 10));
  l->addWidget(e);
  auto* champ = new QLineEdit(popup);
  champ->setObjectName(QString::fromLatin1(nom));
  champ->setMinimumWidth(champ->fontMetrics().averageCharWidth() * largeur + 12);
  l->addWidget(champ);
  return champ;
}

// Like entree(), for a combo box. Its width comes from `largeur` and not from its entries, so a
// long club or category name does not stretch the card.
QComboBox* boite(QWidget* popup, QVBoxLayout* l, const char* libelle, const char* nom, int largeur, bool editable) {
  auto* e = new QLabel(QString::fromUtf8(libelle), popup);
  e->setFont(QFont(QStringLiteral("Arial"), 10));
  l->addWidget(e);
  auto* b = new QComboBox(popup);
  b->setObjectName(QString::fromLatin1(nom));
  b->setEditable(editable);
  b->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  b->setMinimumContentsLength(largeur);
  l->addWidget(b);
  return b;
}

// Builds the fields of a card; `carte` for the card of an existing fighter (wider fields, the
// other spelling of the licence label).
std::shared_ptr<Formulaire> construire_formulaire(QWidget* popup, QVBoxLayout* l, const fs::path& db_path, bool carte) {
  auto f = std::make_shared<Formulaire>();
  f->categories = lire_categories_discipline(db_path);
  const int largeur_entree = carte ? 45 : 40;
  const int largeur_boite = carte ? 42 : 38;
  f->nom = entree(popup, l, "Nom :", "champ_nom", largeur_entree);
  f->prenom = entree(popup, l, "Prénom :", "champ_prenom", largeur_entree);
  f->date_naissance = entree(popup, l, "Date de naissance :", "champ_date_naissance", largeur_entree);
  f->club = boite(popup, l, "Club :", "champ_club", largeur_boite, true);
  for (const auto& c : _charger_clubs_existants(db_path)) f->club->addItem(qstr(c));
  // Qt selects the first entry added to an empty box; without these two lines a new fighter would
  // start with the first club of the list.
  f->club->setCurrentIndex(-1);
  f->club->setEditText(QString());
  f->licence = entree(popup, l, carte ? "Numéro de licence :" : "Numéro de Licence :", "champ_licence", largeur_entree);
  f->categorie = boite(popup, l, "Catégorie :", "champ_categorie", largeur_boite, false);
  for (const auto& c : f->categories.entrees()) f->categorie->addItem(qstr(c));
  // Same reset as for the club. With no entry selected, saisie() reads the placeholder, which is
  // empty until the card of an existing fighter fills it.
  f->categorie->setCurrentIndex(-1);
  f->tete_de_serie = entree(popup, l, "Tête de série (1 à 4, vide = aucune) :", "champ_tete_de_serie", 4);
  f->tete_de_serie->setMaxLength(2);
  return f;
}

// Runs the checks of a save: false when the popup must stay (a warning was shown or the user said
// no). A database error is shown with `prefixe_erreur` and stops the save too.
bool verifier(QWidget* popup, const fs::path& db_path, const ChampsFiche& n, const CategoriesDiscipline& categories,
              std::optional<long long> exclure, const char* prefixe_erreur) {
  // Only a verdict from verifier_fiche() can allow the write: when the check itself throws, the
  // save stops, as the fields were not checked.
  VerdictFiche v;
  try {
    v = verifier_fiche(db_path, n, categories, exclure);
  } catch (const std::exception& e) {
    std::cerr << "❌ Erreur vérification du combattant : " << e.what() << '\n';
    dialogues().erreur(popup, "Erreur SQL", prefixe_erreur + raison_erreur(e));
    return false;
  }
  if (v.genre == VerdictFiche::Genre::Ecrire) return true;
  // A warning stops the save; a question lets it go on when the answer is yes.
  const bool oui = afficher_message(popup, v.message);
  // The answer counts for a question only. A warning gives false whatever afficher_message()
  // returned.
  return v.genre == VerdictFiche::Genre::Question && oui;
}

// The card's fighter was removed while the card was open: the write changed nothing. The card has
// nothing left to show, so it closes and the register reloads, as when the card cannot be opened.
void combattant_disparu(QWidget* popup, const char* prefixe_erreur, const RappelFiche& rafraichir) {
  std::cerr << "❌ Combattant introuvable à l'écriture de sa fiche\n";
  dialogues().erreur(popup, "Erreur", prefixe_erreur + std::string(TEXTE_INTROUVABLE));
  popup->close();
  // The callback is optional, and calling an empty std::function would throw
  // std::bad_function_call.
  if (rafraichir) rafraichir();
}

QVBoxLayout* disposition(QWidget* popup) {
  auto* l = new QVBoxLayout(popup);
  l->setContentsMargins(24, 18, 24, 18);
  l->setSpacing(4);
  return l;
}

}  // namespace

// Returns the popup while it is still open, or nullptr when it is already gone after
// finalize_popup(). `succes` runs only after an insert, never after a cancel.
QWidget* popup_ajouter_combattant(QWidget* parent, const fs::path& db_path, RappelFiche succes) {
  auto* popup = new QWidget(parent, Qt::Window);
  popup->setObjectName(QStringLiteral("popup_ajouter_combattant"));
  popup->setWindowTitle(QStringLiteral("Nouveau Combattant"));
  prepare_popup(popup, parent);
  auto* l = disposition(popup);
  auto f = construire_formulaire(popup, l, db_path, false);
  l->addSpacing(14);

  // Becomes null when the popup is destroyed, which a plain pointer kept in the callbacks could
  // not show.
  QPointer<QWidget> garde(popup);
  auto* enregistrer = make_action_button(
      popup, "💾 ENREGISTRER LE COMBATTANT",
      {.command =
           [garde, f, db_path, succes] {
             if (!garde) return;
             const ChampsFiche n = nettoyer_champs_fiche(f->saisie());
             // No rowid to exclude, as the fighter is not in the database yet. On false the user
             // has already been told why, or has answered no.
             if (!verifier(garde, db_path, n, f->categories, std::nullopt, "Erreur d'écriture : ")) return;
             try {
               inserer_combattant(db_path, n);
             } catch (const std::exception& e) {
               std::cerr << "❌ Erreur ajout du combattant : " << e.what() << '\n';
               dialogues().erreur(garde, "Erreur SQL", "Erreur d'écriture : " + raison_erreur(e));
               return;
             }
             // Closed before the callback, so whatever the caller does next happens without the
             // card in front.
             garde->close();
             if (succes) succes();
           },
       .kind = "valid", .width = 20});
  enregistrer->setObjectName(QStringLiteral("bouton_enregistrer"));
  l->addWidget(enregistrer, 0, Qt::AlignHCenter);
  l->addSpacing(6);
  auto* annuler =
      make_action_button(popup, "❌ ANNULER", {.command = [garde] { if (garde) garde->close(); }, .kind = "quit"});
  annuler->setObjectName(QStringLiteral("bouton_annuler"));
  l->addWidget(annuler, 0, Qt::AlignHCenter);
  l->addStretch(1);

  finalize_popup(popup, parent, {.size = TAILLE_FICHE});
  if (garde) f->nom->setFocus();
  return garde.data();
}

// The fighter is read before any widget is built. `rowid` is kept by the save and delete
// callbacks, which may run long after, when that row may have been removed; hence their check that
// a row was really changed.
QWidget* popup_fiche_combattant(QWidget* parent, const fs::path& db_path, long long rowid, RappelFiche rafraichir) {
  std::optional<ChampsFiche> stockee;
  try {
    // An exception leaves `stockee` empty, so a failed read ends like a missing fighter: an error,
    // the callback, and no card.
    stockee = lire_fiche(db_path, rowid);
  } catch (const std::exception& e) {
    std::cerr << "❌ Erreur lecture du combattant " << rowid << " : " << e.what() << '\n';
  }
  if (!stockee) {
    dialogues().erreur(parent, "Erreur", TEXTE_INTROUVABLE);
    if (rafraichir) rafraichir();
    return nullptr;
  }

  auto* popup = new QWidget(parent, Qt::Window);
  popup->setObjectName(QStringLiteral("popup_fiche_combattant"));
  popup->setWindowTitle(QStringLiteral("Fiche combattant"));
  prepare_popup(popup, parent);
  auto* l = disposition(popup);
  auto f = construire_formulaire(popup, l, db_path, true);
  f->nom->setText(qstr(stockee->nom));
  f->prenom->setText(qstr(stockee->prenom));
  f->date_naissance->setText(qstr(stockee->date_naissance));
  // Sets the text and not an index, so a club missing from the list is still shown.
  f->club->setEditText(qstr(stockee->club));
  f->licence->setText(qstr(stockee->licence));
  // Case counts: a stored "senior" does not match an entry "Senior".
  const int i = f->categorie->findText(qstr(stockee->categorie), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (i >= 0) {
    f->categorie->setCurrentIndex(i);
  } else {
    f->categorie->setCurrentIndex(-1);
    // An unlisted category is shown as the placeholder with no entry selected, and saisie() reads
    // it back from there. Without it, correcting just the name would send an empty category along.
    f->categorie->setPlaceholderText(qstr(stockee->categorie));
  }
  f->tete_de_serie->setText(qstr(stockee->tete_de_serie));
  // Choosing an entry replaces the shown stored category for good.
  QObject::connect(f->categorie, &QComboBox::currentIndexChanged, f->categorie, [b = f->categorie](int k) {
    // Once an entry was chosen, a return to no selection must not bring the old category back.
    // Index -1 alone leaves the placeholder in place.
    if (k >= 0) b->setPlaceholderText(QString());
  });
  l->addSpacing(14);

  QPointer<QWidget> garde(popup);
  auto* enregistrer = make_action_button(
      popup, "💾 ENREGISTRER",
      {.command =
           [garde, f, db_path, rowid, rafraichir] {
             if (!garde) return;
             const ChampsFiche n = nettoyer_champs_fiche(f->saisie());
             // The fighter's own rowid goes with the check, where the card of a new fighter passes
             // none.
             if (!verifier(garde, db_path, n, f->categories, rowid, "Impossible d'enregistrer : ")) return;
             // Three outcomes are kept apart: an exception leaves the card open for another try,
             // false means no row was changed and goes to combattant_disparu(), and true closes
             // the card and runs the callback.
             bool ecrit = false;
             try {
               ecrit = mettre_a_jour_combattant(db_path, rowid, n);
             } catch (const std::exception& e) {
               std::cerr << "❌ Erreur enregistrement du combattant : " << e.what() << '\n';
               dialogues().erreur(garde, "Erreur SQL", "Impossible d'enregistrer : " + raison_erreur(e));
               return;
             }
             if (!ecrit) return combattant_disparu(garde, "Impossible d'enregistrer : ", rafraichir);
             garde->close();
             if (rafraichir) rafraichir();
           },
       .kind = "valid", .width = 14});
  enregistrer->setObjectName(QStringLiteral("bouton_enregistrer"));
  auto* supprimer = make_action_button(
      popup, "🗑 SUPPRIMER",
      {.command =
           [garde, db_path, rowid, rafraichir] {
             if (!garde) return;
             // Asked before the database is touched; a no leaves the card open and unchanged.
             if (!dialogues().question_oui_non(garde, "Suppression", "Supprimer définitivement ce combattant de la base ?"))
               return;
             // Same three outcomes as for a save. The typed fields are neither read nor checked
             // here, so a card with invalid entries can still be deleted.
             bool supprime = false;
             try {
               supprime = supprimer_combattant(db_path, rowid);
             } catch (const std::exception& e) {
               std::cerr << "❌ Erreur suppression du combattant : " << e.what() << '\n';
               dialogues().erreur(garde, "Erreur SQL", "Impossible de supprimer : " + raison_erreur(e));
               return;
             }
             if (!supprime) return combattant_disparu(garde, "Impossible de supprimer : ", rafraichir);
             garde->close();
             if (rafraichir) rafraichir();
           },
       .kind = "reset", .width = 14});
  supprimer->setObjectName(QStringLiteral("bouton_supprimer"));
  auto* annuler = make_action_button(popup, "❌ ANNULER",
                                     {.command = [garde] { if (garde) garde->close(); }, .kind = "quit", .width = 14});
  annuler->setObjectName(QStringLiteral("bouton_annuler"));
  for (auto* b : {enregistrer, supprimer, annuler}) {
    l->addWidget(b, 0, Qt::AlignHCenter);
    l->addSpacing(6);
  }
  l->addStretch(1);

  finalize_popup(popup, parent, {.size = TAILLE_FICHE});
  // Null when the popup is already gone, so the caller never receives a dangling pointer.
  return garde.data();
}

}  // namespace korvalis
