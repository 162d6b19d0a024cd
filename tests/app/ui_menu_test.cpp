/*
 * Drives the main window as a user would, through its buttons, popups and fields, then checks the
 * labels, the enabled buttons, the messages and what is left on disk. The `Menu` fixture gives its
 * tests a fresh profile, a fake platform and fake dialogs: a test queues its answers with
 * repondre() before the action that asks, then reads the recorded calls. Some dialogs still block
 * in a real event loop; for those a timer is armed first and acts from inside. Competitions are
 * created through the popup, opened from a file or handed over with charger_env(). The last test
 * does without the fixture, as it sets a smaller screen.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app/ui_calendrier.h"
#include "app/ui_menu.h"
#include "documents/ui_feuille_controle.h"
#include "base/utils_paths.h"
#include "platform/dossiers_application.h"
#include "store/gestion_bdd.h"
#include "store/sqlite_outils.h"
#include "support/base_ancienne.h"
#include "support/classeurs_test.h"
#include "support/disque_plein.h"
#include "support/dossier_temp.h"
#include "support/fausse_plateforme.h"
#include "support/faux_dialogues.h"
#include "support/journal_chaud.h"
#include "support/ui_boucle.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::Appel;
using test::Genre;

// Looks a window up by the class name in its Qt meta-object, namespace included, so the class's
// own header is not needed. Hidden windows are passed over: one that is closed but not yet deleted
// does not count as open. Gives null when there is no match.
QWidget* fenetre_ouverte(const char* classe) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->metaObject()->className() == QByteArray(classe)) return w;
  }
  return nullptr;
}

// A fresh profile: data folder, configuration from the seed, a 1920 × 1040 work area.
struct Menu : ::testing::Test {
  // The order of these members matters: the folder and the two fakes are built before the menu,
  // and since members are destroyed in reverse order they also outlive it.
  test::DossierTemp tmp;
  test::FaussePlateforme plateforme;
  test::FauxDialogues dialogues;
  std::unique_ptr<MenuPrincipal> menu;

  void SetUp() override {
    // The path it returns is dropped; the call is there for the configuration, which must be in
    // place before the window is built.
    get_config_db_path();
    menu = std::make_unique<MenuPrincipal>();
    menu->show();
  }

  // Deleting a popup also deletes the windows it owns (the date picker), which are top-level
  // widgets of their own: each is looked at only while it is still alive.
  void TearDown() override {
    // The list is copied into guarded pointers before anything is deleted. A QPointer becomes null
    // when its object dies, where a plain pointer would be left dangling.
    std::vector<QPointer<QWidget>> fenetres;
    for (QWidget* w : QApplication::topLevelWidgets()) fenetres.emplace_back(w);
    for (const QPointer<QWidget>& w : fenetres) {
      // Only direct children of the menu are deleted here, and what they own goes with them. The
      // menu itself comes last.
      if (w && w != menu.get() && w->parentWidget() == menu.get()) delete w.data();
    }
    menu.reset();
  }

  // Opens the creation popup and fills its four fields without submitting it. findText() gives -1
  // for a discipline that is not listed; std::max turns that into 0, the prompt entry, so the
  // popup then behaves as if no discipline had been chosen.
  QWidget* remplir_creation(const std::string& nom, const std::string& date, const std::string& lieu,
                            const std::string& discipline) {
    QWidget* popup = menu->popup_creation();
    popup->findChild<QLineEdit*>("nom")->setText(qstr(nom));
    popup->findChild<QLineEdit*>("date")->setText(qstr(date));
    popup->findChild<QLineEdit*>("lieu")->setText(qstr(lieu));
    auto* choix = popup->findChild<QComboBox*>("discipline");
    choix->setCurrentIndex(std::max(0, choix->findText(qstr(discipline))));
    return popup;
  }

  // ASSERT_NE needs a function that returns void, and it leaves only this one: a missing button
  // fails the test with its name, but the caller carries on.
  static void cliquer(QWidget* popup, const char* nom) {
    auto* b = popup->findChild<GradientCanvasButton*>(nom);
    ASSERT_NE(b, nullptr) << nom;
    b->invoke();
  }

  // The full label is the key, emoji included, so a label changed in the window has to be changed
  // in these tests too.
  bool actif(const char* libelle) const { return menu->bouton(libelle)->isEnabled(); }
};

// Without a competition, the buttons that work on one are disabled. Those that create or open one,
// or that need none, stay enabled.
TEST_F(Menu, EtatInitial) {
  EXPECT_EQ(utf8(menu->label_statut()->text()), "🔴 Aucune compétition chargée");
  EXPECT_TRUE(menu->label_date_lieu()->isHidden());
  for (const char* b : {"✨ CRÉER UNE NOUVELLE COMPÉTITION", "📂 ACCÉDER À UNE COMPÉTITION", "⚙️ GESTION DES DISCIPLINES",
                        "🏁 MÉTHODES DE VICTOIRE", "📝 FICHES D'INSCRIPTION", "🎓 TUTORIEL"}) {
    EXPECT_TRUE(actif(b)) << b;
  }
  for (const char* b : {"🥊 GESTION DES COMBATTANTS", "📊 STATISTIQUES PRE-COMPÉTITION",
                        "📄 FEUILLE DE CONTRÔLE DES COMBATTANTS", "⚖️ RÉPARTITION DES CATÉGORIES (DISPATCH)",
                        "👁️ ACCÈS AUX ARBRES (BRACKETS)", "📄 EXPORTER LES ARBRES (PDF)",
                        "📈 STATISTIQUES POST-COMPÉTITION", "📁 OUVRIR LE DOSSIER DES PDF"}) {
    EXPECT_FALSE(actif(b)) << b;
  }
}

TEST_F(Menu, ChoixDeDisciplinesDepuisLaConfiguration) {
  QWidget* popup = menu->popup_creation();
  EXPECT_EQ(utf8(popup->windowTitle()), "Nouvelle Compétition");
  auto* choix = popup->findChild<QComboBox*>("discipline");
  QStringList textes;
  for (int i = 0; i < choix->count(); ++i) textes << choix->itemText(i);
  // Entry 0 is the prompt, not a discipline, so a real choice starts at index 1. The names follow
  // in alphabetical order and not by id: MMA has id 1 and Grappling id 2, yet Grappling comes
  // first.
  EXPECT_EQ(textes, (QStringList{"Choisissez une discipline", "Grappling", "Kick-boxing K1", "MMA", "Pancrace"}));
  EXPECT_EQ(choix->currentIndex(), 0);
  EXPECT_GE(popup->width(), 400);
  EXPECT_GE(popup->height(), 500);
}

// The 31st of February has the right shape but is no real day, and gets the same message as a
// badly formed date. The popup must survive each refusal, so that the user can correct one field
// and try again without typing the others twice.
TEST_F(Menu, VerificationsLaissentLaFenetreOuverte) {
  QPointer<QWidget> popup = remplir_creation("Gala", "31/02/2026", "Lyon", "MMA");
  cliquer(popup, "creer");
  ASSERT_TRUE(popup);
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.dernier()->genre, Genre::Erreur);
  EXPECT_EQ(dialogues.dernier()->titre, "Erreur");
  EXPECT_EQ(dialogues.dernier()->texte, "La date doit être au format jj/mm/aaaa.");
  EXPECT_TRUE(menu->db_path().empty());

  // A day and month without leading zeros are accepted, so the checks now get as far as the
  // discipline, put back on the prompt.
  popup->findChild<QLineEdit*>("date")->setText("1/2/2026");
  popup->findChild<QComboBox*>("discipline")->setCurrentIndex(0);
  cliquer(popup, "creer");
  EXPECT_EQ(dialogues.dernier()->texte, "Veuillez sélectionner une discipline.");
  EXPECT_TRUE(popup);
}

// Spaces around the name and the place are trimmed. The colon, which Windows forbids in file
// names, becomes a dash on disk only: " Open: Paris " is shown as "Open: Paris" and stored in
// "Open- Paris/Open- Paris.db". The date is kept as it was typed.
TEST_F(Menu, CreationSansListe) {
  QPointer<QWidget> popup = remplir_creation(" Open: Paris ", "1/2/2026", " Paris ", "MMA");
  cliquer(popup, "creer");
  // Runs what the click left pending before the QPointer is read.
  QApplication::processEvents();
  EXPECT_FALSE(popup);
  ASSERT_EQ(dialogues.appels().size(), 1u);  // no import message, only the final one
  EXPECT_EQ(dialogues.dernier()->titre, "Succès");
  EXPECT_EQ(dialogues.dernier()->texte, "La base de données 'Open: Paris' est prête.");

  const fs::path base = tmp.app_data() / depuis_utf8("Compétitions") / "Open- Paris" / "Open- Paris.db";
  EXPECT_EQ(menu->db_path(), base);
  EXPECT_TRUE(fs::is_directory(base.parent_path() / "PDF"));
  EXPECT_EQ(lire_identite_competition(base)->date, "1/2/2026");
  EXPECT_EQ(utf8(menu->label_statut()->text()), "🟢 Open: Paris");
  EXPECT_EQ(utf8(menu->label_date_lieu()->text()), "📅 1/2/2026 | 📍 Paris");
  EXPECT_FALSE(menu->label_date_lieu()->isHidden());
  EXPECT_TRUE(actif("🥊 GESTION DES COMBATTANTS"));
  // A new competition has no fights yet, so its fighters can be managed but there are no brackets
  // to see.
  EXPECT_FALSE(actif("👁️ ACCÈS AUX ARBRES (BRACKETS)"));
}

// Each case creates a competition from another kind of list, then checks the messages in their
// order, the number of fighters stored and the competition loaded. The cases share one profile and
// one menu, so each has a name of its own and the recorded calls are cleared in between.
TEST_F(Menu, CreationAvecListes) {
  struct Cas {
    std::string nom;
    fs::path liste;
    std::vector<std::pair<std::string, std::string>> messages;  // (title, text) before "Succès"
    int combattants;
  };
  const fs::path csv = tmp / "listes/inscrits.csv";
  // Both rows are the same fighter, written with other capitals, extra spaces, a licence in lower
  // case and no birth date the second time. One is added and the other counted as a duplicate.
  test::ecrire_fichier(csv, "nom;prenom;date_naissance;categorie;licence;club\n"
                            "dupont; jean-pierre ;5/3/2001;Senior H -70 kg;A1;Lions\n"
                            "Dupont;Jean-Pierre;;Senior H -70 kg;a1;Lions\n");
  const fs::path xlsx = tmp / "listes/Inscription.xlsx";
  test::ecrire_xlsx(xlsx, {test::feuille_textes("Inscription", {{"nom", "prenom", "date_naissance", "categorie", "licence", "club"},
                                                                  {"MARTIN", "Léa", "01/02/2003", "Senior F -57 kg", "L9", "Tigres"}})});
  // The `club` column is left out. The whole list is then refused, with the missing column and
  // those found both named, but the competition is still created, with 0 fighters.
  const fs::path sans_club = tmp / "listes/sans_club.xlsx";
  test::ecrire_xlsx(sans_club, {test::feuille_textes("Inscription", {{"nom", "prenom", "categorie", "licence"},
                                                                       {"MARTIN", "Léa", "Senior F -57 kg", "L9"}})});
  const fs::path ods = tmp / "listes/exemple.ods";
  fs::copy_file(test::fixtures("formats") / "liste_exemple.ods", ods);
  const std::string echec = "La compétition a été créée, mais l'import a échoué (ou a importé 0 combattant).";
  const Cas cas[] = {
      {"Gala ODS", ods, {{"Import terminé", "Combattants ajoutés : 193\nDoublons ignorés : 7"}}, 193},
      {"Gala CSV", csv, {{"Import terminé", "Combattants ajoutés : 1\nDoublons ignorés : 1"}}, 1},
      {"Gala XLSX", xlsx, {{"Import terminé", "Combattants ajoutés : 1\nDoublons ignorés : 0"}}, 1},
      {"Gala sans club", sans_club,
       {{"Erreur", "Colonnes manquantes dans l'Excel : ['club']\nColonnes trouvées : ['nom', 'prenom', 'categorie', 'licence']"},
        {"Import combattants", echec}},
       0},
  };
  for (const auto& c : cas) {
    dialogues.effacer();
    QWidget* popup = remplir_creation(c.nom, "01/03/2027", "Lyon", "MMA");
    // Queued before the click, because the import button asks for its file straight away and takes
    // this answer.
    dialogues.repondre(vers_utf8(c.liste));
    cliquer(popup, "importer");
    EXPECT_EQ(utf8(popup->findChild<QLabel*>("fichier")->text()), "Fichier : " + vers_utf8(c.liste.filename()));
    cliquer(popup, "creer");
    std::vector<std::pair<std::string, std::string>> vus;
    for (const auto& a : dialogues.appels()) {
      // Choosing a file is recorded as a call too; only what the user was told is compared.
      if (a.genre != Genre::Ouvrir) vus.emplace_back(a.titre, a.texte);
    }
    auto attendu = c.messages;
    // The success message closes every case, even after a failed import: the database is there,
    // only without fighters.
    attendu.emplace_back("Succès", "La base de données '" + c.nom + "' est prête.");
    EXPECT_EQ(vus, attendu) << c.nom;
    auto db = ouvrir_base(menu->db_path());
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM combattants").getInt(), c.combattants) << c.nom;
    EXPECT_EQ(menu->nom_competition(), c.nom);
  }
  EXPECT_EQ(dialogues.derniers_filtres(),
            (std::vector<FiltreFichier>{{"Excel/LibreOffice/CSV", "*.xlsx *.xls *.ods *.csv"}}));
  // A workbook's birth dates are carried over at creation too.
  auto db = ouvrir_base(tmp.app_data() / depuis_utf8("Compétitions/Gala XLSX/Gala XLSX.db"));
  // The day comes first in the workbook and the year first in the database: "01/02/2003" is stored
  // as "2003-02-01", the 1st of February. A date lost on the way would read as an empty string and
  // fail the comparison.
  EXPECT_EQ(db.execAndGet("SELECT IFNULL(date_naissance, '') FROM combattants").getString(), "2003-02-01");
}

// Two different names can lead to one folder: "Gala: MMA" and "Gala- MMA" both end up in "Gala-
// MMA". The second creation must therefore ask first. A "no" leaves the identity as it was; a
// "yes" replaces name, date, place and discipline but keeps the fighters.
TEST_F(Menu, RecreationDemandeAvantDeReprendreLaBase) {
  cliquer(remplir_creation("Gala: MMA", "01/03/2027", "Lyon", "MMA"), "creer");
  const fs::path base = menu->db_path();
  {
    auto db = ouvrir_base(base);
    // This fighter is the witness: the count must still be 1 after either answer.
    db.exec("INSERT INTO combattants (nom, prenom) VALUES ('DURAND', 'Léa')");
  }
  const std::string question = "Une compétition de ce nom existe déjà :\n" + vers_utf8(base.parent_path()) +
                               "\n\nSes combattants et ses combats seront conservés ; son nom, sa date, son lieu et sa "
                               "discipline seront remplacés.\n\nContinuer ?";
  struct Cas {
    bool oui;
    std::string nom, lieu;  // the identity afterwards
  };
  // The "no" has to come first, while the database still has its first identity. After the "yes"
  // there would be no telling a refusal from an acceptance.
  for (const Cas& c : {Cas{false, "Gala: MMA", "Lyon"}, Cas{true, "Gala- MMA", "Nice"}}) {
    dialogues.effacer();
    // Another name that cleans to the same folder.
    QPointer<QWidget> popup = remplir_creation("Gala- MMA", "02/03/2027", "Nice", "Grappling");
    dialogues.repondre(c.oui);
    cliquer(popup, "creer");
    QApplication::processEvents();
    ASSERT_FALSE(dialogues.appels().empty());
    const test::Appel& q = dialogues.appels().front();
    EXPECT_EQ(q.genre, Genre::Question);
    EXPECT_EQ(q.titre, "Compétition existante");
    EXPECT_EQ(q.texte, question);
    EXPECT_TRUE(q.non_par_defaut);
    EXPECT_EQ(dialogues.appels().size(), c.oui ? 2u : 1u) << "only \"Succès\" after a yes";
    EXPECT_EQ(static_cast<bool>(popup), !c.oui) << "the popup stays open after a no";
    const auto id = lire_identite_competition(base);
    EXPECT_EQ(id->nom, c.nom);
    EXPECT_EQ(id->lieu, c.lieu);
    EXPECT_EQ(id->discipline_id, c.oui ? 2 : 1);  // GRAP, MMA in the seed
    auto db = ouvrir_base(base);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM combattants").getInt(), 1);
    // After a "yes" the popup is already gone, the pointer is null and delete does nothing. After
    // a "no" it is still open and must go before the next pass opens another.
    delete popup.data();
  }
}

TEST_F(Menu, CreationImpossibleNeDitPasSucces) {
  fs::remove_all(tmp.app_data() / depuis_utf8("Compétitions"));
  // A plain file under the folder's name makes the folder impossible to create, with no need to
  // change access rights.
  test::ecrire_fichier(tmp.app_data() / depuis_utf8("Compétitions"), "un fichier à la place du dossier");
  QPointer<QWidget> popup = remplir_creation("Gala", "01/03/2027", "Lyon", "MMA");
  cliquer(popup, "creer");
  QApplication::processEvents();
  EXPECT_TRUE(popup) << "the popup stays open";
  // A single call: the error must not be followed by the success message.
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.dernier()->titre, "Erreur");
  EXPECT_TRUE(dialogues.dernier()->texte.starts_with("Impossible de créer la compétition : Un fichier occupe la place du dossier ("))
      << dialogues.dernier()->texte;
  EXPECT_TRUE(menu->db_path().empty());
  EXPECT_EQ(utf8(menu->label_statut()->text()), "🔴 Aucune compétition chargée");
}

// Opens a database that holds an identity, then a file that holds none. The first shows its name,
// date and place; for the second, the file name without its extension serves as the name and the
// line for date and place is hidden.
TEST_F(Menu, OuvertureAvecOuSansIdentite) {
  const fs::path base = tmp / "ailleurs/Coupe.db";
  ASSERT_TRUE(initialiser_structure_competition(base, "Coupe régionale", "05/06/2027", "Brest"));
  dialogues.repondre(vers_utf8(base));
  menu->ouvrir_db();
  // For a file choice, `texte` holds the folder the dialog starts in: the profile's competitions
  // folder, although the file picked lies elsewhere.
  EXPECT_EQ(dialogues.appels(Genre::Ouvrir).at(0).texte, vers_utf8(tmp.app_data() / depuis_utf8("Compétitions")));
  EXPECT_EQ(menu->nom_competition(), "Coupe régionale");
  EXPECT_EQ(utf8(menu->label_date_lieu()->text()), "📅 05/06/2027 | 📍 Brest");

  const fs::path autre = tmp / "ailleurs/Archive 2019.db";
  test::ecrire_fichier(autre, "pas une base");
  dialogues.repondre(vers_utf8(autre));
  menu->ouvrir_db();
  EXPECT_EQ(menu->nom_competition(), "Archive 2019");
  EXPECT_TRUE(menu->label_date_lieu()->isHidden());
  // Opening a file that is not a database must leave its content untouched.
  EXPECT_EQ(test::lire_fichier(autre), "pas une base");

  menu->ouvrir_db();  // cancelled: nothing changes
  EXPECT_EQ(menu->nom_competition(), "Archive 2019");
}

// Opening a competition made before the index on categories adds it; a file that cannot be written
// opens all the same, without it.
TEST_F(Menu, OuvertureAjouteLIndexDesCategories) {
  const fs::path ancienne = tmp / "ailleurs/Ancienne.db";
  test::creer_base_sans_index_categories(ancienne, "Ancienne");
  const fs::path protegee = tmp / "ailleurs/Protegee.db";
  test::creer_base_sans_index_categories(protegee, "Protégée");
  // Takes away write access, so the index cannot be added. The competition is expected to open
  // regardless, and the last check shows that the file really was left without it.
  test::interdire_ecriture_sqlite(protegee);
  dialogues.repondre(vers_utf8(ancienne));
  menu->ouvrir_db();
  EXPECT_EQ(menu->nom_competition(), "Ancienne");
  EXPECT_TRUE(test::index_existe(ancienne, "idx_combattants_categorie"));
  dialogues.repondre(vers_utf8(protegee));
  menu->ouvrir_db();
  EXPECT_EQ(menu->nom_competition(), "Protégée");
  EXPECT_FALSE(test::index_existe(protegee, "idx_combattants_categorie"));
}

// Takes one competition from an empty state to a dispatched one and checks that each action gives
// its own reason for refusing. Before the dispatch, the brackets and the export are closed; after
// it, the fighters' registry is. No athlete is ever validated, so no action gets past its checks.
TEST_F(Menu, DispatchVerrouilleLeRegistre) {
  const fs::path base = tmp / "c/C.db";
  ASSERT_TRUE(initialiser_structure_competition(base, "C"));
  menu->charger_env(base, "C", "", "");
  menu->lancer_visualisation();
  EXPECT_EQ(dialogues.dernier()->titre, "Dispatch requis");
  EXPECT_EQ(dialogues.dernier()->texte,
            "Le dispatch n'a pas été réalisé.\nVeuillez d'abord faire la répartition des catégories (création des "
            "combats) avant d'accéder aux arbres.");
  menu->lancer_export_pdf();
  EXPECT_EQ(dialogues.dernier()->texte, "Impossible d'exporter : le dispatch n'a pas été réalisé (table combats vide).");
  menu->lancer_dispatch();
  EXPECT_EQ(dialogues.dernier()->titre, "Validation");
  EXPECT_EQ(dialogues.dernier()->texte, "Aucun athlète n'est validé pour organiser le dispatch.");

  {
    auto db = ouvrir_base(base);
    // One row in `combats` is enough for the dispatch to count as done. It is written behind the
    // window's back, so the buttons do not change until the menu reads the database again.
    db.exec("INSERT INTO combats (categorie, niveau) VALUES ('C', 'F')");
  }
  EXPECT_FALSE(actif("👁️ ACCÈS AUX ARBRES (BRACKETS)"));  // only once the rules are applied again
  menu->rafraichir_acces_arbres();
  EXPECT_TRUE(actif("👁️ ACCÈS AUX ARBRES (BRACKETS)"));
  EXPECT_TRUE(actif("📄 EXPORTER LES ARBRES (PDF)"));
  EXPECT_FALSE(actif("🥊 GESTION DES COMBATTANTS"));
  // Called directly, because its button is now disabled: the method checks the dispatch for itself
  // and does not rely on the button.
  menu->lancer_gestion();
  EXPECT_EQ(dialogues.dernier()->titre, "Dispatch validé");
  EXPECT_EQ(dialogues.dernier()->texte,
            "Le dispatch est validé : la gestion des combattants est verrouillée.\nAnnulez le dispatch pour "
            "réactiver l'accès.");
  // The dispatch is no longer the obstacle; the next check is, since there is no validated
  // athlete.
  menu->lancer_visualisation();
  EXPECT_EQ(dialogues.dernier()->texte, "Aucun athlète n'est validé pour générer les arbres.");
  menu->lancer_export_pdf();
  EXPECT_EQ(dialogues.dernier()->titre, "Export");
  EXPECT_EQ(dialogues.dernier()->texte, "Aucun athlète validé à exporter.");
}

// The collection is written to the competition's PDF folder; a save that fails says so, even with an
// earlier collection at the path.
TEST_F(Menu, ExportDuRecueilReussiOuEchoue) {
  const fs::path base = tmp / "c/C.db";
  ASSERT_TRUE(initialiser_structure_competition(base, "C"));
  {
    auto db = ouvrir_base(base);
    // Both fighters have file and weight validated, which the export asks for. They are the first
    // rows of a new table and so get ids 1 and 2, the ones the fight below refers to.
    db.exec("INSERT INTO combattants (nom, prenom, categorie, club, dossier_valide, poids_valide) VALUES "
            "('A', 'a', 'Cat', 'X', 1, 1), ('B', 'b', 'Cat', 'Y', 1, 1)");
    db.exec("INSERT INTO combats (categorie, niveau, num_combat, id_rouge, id_bleu, cage, slot) VALUES "
            "('Cat', 'F', 1, 1, 2, 1, 'FR1')");
  }
  menu->charger_env(base, "C", "", "");
  menu->lancer_export_pdf();
  EXPECT_EQ(dialogues.dernier()->genre, Genre::Information);
  EXPECT_EQ(dialogues.dernier()->titre, "Export");
  const fs::path recueil = tmp / "c" / "PDF" / "Recueil_Complet.pdf";
  EXPECT_EQ(dialogues.dernier()->texte, "PDF généré avec succès !\n" + vers_utf8(recueil));
  ASSERT_TRUE(fs::is_regular_file(recueil));

#if !defined(_WIN32)  // a full disk is made with a POSIX file-size limit
  // A full disk: the save cannot happen and the old file stays.
  const auto avant = test::lire_fichier(recueil);
  {
    // The limit lasts as long as this object, so only the export runs under it. The block ends
    // before the old file is read back.
    test::DisquePlein plein(1024);
    menu->lancer_export_pdf();
  }
  EXPECT_EQ(dialogues.dernier()->genre, Genre::Erreur);
  EXPECT_EQ(dialogues.dernier()->titre, "Erreur");
  // rfind() with position 0 can only match at the very start. What follows "Cause :" comes from
  // the system and is not compared.
  EXPECT_EQ(dialogues.dernier()->texte.rfind("Impossible de générer le PDF.\nCause : ", 0), 0u) << dialogues.dernier()->texte;
  // The failed save must not have cut short or replaced the earlier collection.
  EXPECT_EQ(test::lire_fichier(recueil), avant);
#endif
}

// A process killed during a write leaves a journal beside the database, and SQLite must roll that
// write back before the data can be used. Opening the competition and creating it again are two
// ways to such a file; both must end with the state from before the import, and without an error
// message.
TEST_F(Menu, JournalChaudAnnuleALOuvertureEtALaCreation) {
  // A dispatched competition with one fighter, killed in the middle of an import.
  const fs::path source = tmp / "source.db";
  ASSERT_TRUE(initialiser_structure_competition(source, "Gala", "01/03/2027", "Lyon"));
  {
    auto db = ouvrir_base(source);
    db.exec("INSERT INTO combats (categorie, niveau) VALUES ('C', 'F')");
    db.exec("INSERT INTO combattants (nom, prenom) VALUES ('DURAND', 'Léa')");
  }
  const fs::path base = tmp.app_data() / depuis_utf8("Compétitions/Gala/Gala.db");
  for (const bool par_creation : {false, true}) {
    // Copied again for each pass, because the first one leaves a database that is already
    // recovered.
    test::copier_en_pleine_ecriture(source, base, test::ECRITURE_INTERROMPUE);
    dialogues.effacer();
    if (par_creation) {
      dialogues.repondre(true);  // reuse the existing competition
      cliquer(remplir_creation("Gala", "02/03/2027", "Nice", "MMA"), "creer");
    } else {
      dialogues.repondre(vers_utf8(base));
      menu->ouvrir_db();
    }
    const std::string cas = par_creation ? "création" : "ouverture";
    EXPECT_TRUE(dialogues.appels(Genre::Erreur).empty()) << cas;
    EXPECT_EQ(menu->nom_competition(), "Gala") << cas;
    // Creating over the competition replaces its date and place; opening it keeps those of the
    // source.
    EXPECT_EQ(utf8(menu->label_date_lieu()->text()), par_creation ? "📅 02/03/2027 | 📍 Nice" : "📅 01/03/2027 | 📍 Lyon");
    // The dispatch dates from before the interrupted write, so it survives the rollback and still
    // locks the registry.
    EXPECT_FALSE(actif("🥊 GESTION DES COMBATTANTS")) << cas;
    EXPECT_TRUE(actif("👁️ ACCÈS AUX ARBRES (BRACKETS)")) << cas;
    auto db = ouvrir_base(base, Acces::Lecture);
    // The source had one fighter: 1 shows that nothing from the interrupted import was kept.
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM combattants").getInt(), 1) << cas;
  }
}

// When the fights cannot be read, nobody knows whether the dispatch was done, so the registry and
// the brackets both stay locked. A locked registry alone would suggest a dispatch, and locked
// brackets alone the lack of one.
TEST_F(Menu, DispatchIllisibleGardeLeRegistreVerrouille) {
  const fs::path autre = tmp / "ailleurs/Archive.db";
  test::ecrire_fichier(autre, "pas une base");
  dialogues.repondre(vers_utf8(autre));
  menu->ouvrir_db();
  const std::string debut = "L'état du dispatch de la compétition n'a pas pu être lu :\n";
  ASSERT_NE(dialogues.dernier(), nullptr);
  EXPECT_EQ(dialogues.dernier()->genre, Genre::Erreur);
  EXPECT_EQ(dialogues.dernier()->titre, "Erreur");
  EXPECT_TRUE(dialogues.dernier()->texte.starts_with(debut)) << dialogues.dernier()->texte;
  EXPECT_TRUE(dialogues.dernier()->texte.ends_with("\n\nLa gestion des combattants et les arbres restent verrouillés."));
  for (const char* b : {"🥊 GESTION DES COMBATTANTS", "👁️ ACCÈS AUX ARBRES (BRACKETS)", "📄 EXPORTER LES ARBRES (PDF)"}) {
    EXPECT_FALSE(actif(b)) << b;
  }
  // The three methods are called through member pointers, past their disabled buttons. Each must
  // read the state for itself and report the failure once, not twice.
  for (const auto& lancer : {&MenuPrincipal::lancer_gestion, &MenuPrincipal::lancer_visualisation,
                             &MenuPrincipal::lancer_export_pdf}) {
    dialogues.effacer();
    (menu.get()->*lancer)();
    ASSERT_EQ(dialogues.appels().size(), 1u);
    EXPECT_TRUE(dialogues.dernier()->texte.starts_with(debut));
  }
  // The registry window must not have opened behind the error message.
  EXPECT_EQ(fenetre_ouverte("korvalis::GestionCombattants"), nullptr);
}

TEST_F(Menu, FichesSansCompetitionNiDiscipline) {
  {
    auto db = ouvrir_base(get_config_db_path());
    // With every discipline inactive and no competition loaded, there is nothing to make a sheet
    // for. The refusal comes before anything is written: even the folder for the sheets must not
    // exist afterwards.
    db.exec("UPDATE disciplines SET actif = 0");
  }
  menu->creer_fiche_inscription_excel(std::nullopt);
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.dernier()->titre, "Discipline");
  EXPECT_EQ(dialogues.dernier()->texte, "Aucune discipline active.");
  EXPECT_FALSE(fs::exists(tmp.app_data() / "Modele fiche inscription"));
}

// A competition of the seed's MMA discipline, loaded in the menu.
fs::path charger_competition(MenuPrincipal& menu, const test::DossierTemp& tmp, const std::string& nom,
                             long long discipline = 1) {
  const fs::path base = tmp / ("c/" + nom + ".db");
  // EXPECT and not ASSERT, because ASSERT needs a function that returns void and this one returns
  // the path.
  EXPECT_TRUE(initialiser_structure_competition(base, nom));
  EXPECT_TRUE(definir_discipline_competition(base, discipline));
  menu.charger_env(base, nom, "", "");
  return base;
}

TEST_F(Menu, FicheCreeeEtConfirmee) {
  charger_competition(*menu, tmp, "Open de Lyon");
  const fs::path fichier = tmp.app_data() / "Modele fiche inscription" / "Fiche inscription - Open de Lyon.xlsx";
  bool vu = false;
  QObject contexte;  // the timers below end with this test, never firing in a later one
  // Creating the sheet blocks in its confirmation dialog, so the checks run from a timer that
  // fires inside the dialog's loop. It has to be armed before the call, which returns only once
  // the dialog is closed.
  QTimer::singleShot(0, &contexte, [&] {
    auto* d = menu->findChild<QDialog*>("fiche_creee");
    ASSERT_NE(d, nullptr);
    vu = true;
    EXPECT_EQ(utf8(d->windowTitle()), "Fiche créée");
    EXPECT_EQ(d->size(), QSize(520, 210));
    EXPECT_EQ(utf8(d->findChild<QLabel*>("chemin")->text()), vers_utf8(fichier));
    EXPECT_TRUE(fs::is_regular_file(fichier)) << "written before it is confirmed";
    d->findChild<QPushButton*>("ouvrir_fichier")->click();
    d->findChild<QPushButton*>("ouvrir_dossier")->click();
    EXPECT_TRUE(d->isVisible()) << "opening leaves the dialog open";
    // Focus can only be read once the window is active, hence this wait before the next line.
    EXPECT_TRUE(test::attendre_active(d));
    EXPECT_EQ(QApplication::focusWidget(), d->findChild<QPushButton*>("fermer"));
    // Ends the dialog's loop and lets creer_fiche_inscription_excel() return.
    d->findChild<QPushButton*>("fermer")->click();
  });
  menu->creer_fiche_inscription_excel(std::nullopt);
  EXPECT_TRUE(vu);
  // The paths come in the order of the clicks: the sheet first, then the folder that holds it.
  EXPECT_EQ(plateforme.ouverts, (std::vector<fs::path>{fichier, fichier.parent_path()}));
  EXPECT_TRUE(dialogues.appels().empty());
}

// The same call is made twice: without a competition no popup is created, with one loaded it is
// created and shown.
TEST_F(Menu, FeuillesDeControleDeLaCompetitionChargee) {
  menu->lancerfeuillecontrole();
  EXPECT_EQ(menu->findChild<PopupNombrePostes*>(), nullptr) << "no competition loaded";
  charger_competition(*menu, tmp, "Open");
  menu->lancerfeuillecontrole();
  auto* popup = menu->findChild<PopupNombrePostes*>();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  delete popup;
}

TEST_F(Menu, FicheSansCategorieOuNonEnregistree) {
  {
    auto db = ouvrir_base(get_config_db_path());
    // No category is attached to this discipline, so there is nothing to fill a sheet with.
    db.exec("INSERT INTO disciplines (id, code, nom) VALUES (90, 'VIDE', 'Vide')");
  }
  charger_competition(*menu, tmp, "Vide", 90);
  // No discipline is passed, yet the message names 90: it was taken from the loaded competition.
  menu->creer_fiche_inscription_excel(std::nullopt);
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.dernier()->genre, Genre::Avertissement);
  EXPECT_EQ(dialogues.dernier()->titre, "Catégories manquantes");
  EXPECT_TRUE(dialogues.dernier()->texte.starts_with("Aucune catégorie n'est définie pour la discipline 90.\n\n"));

  // A folder in the way of the file: the save fails, is said to fail, and confirms nothing.
  charger_competition(*menu, tmp, "Bloquee");
  // The folder contains another one, so it cannot be cleared away as an empty folder to make room
  // for the file.
  fs::create_directories(tmp.app_data() / "Modele fiche inscription" / "Fiche inscription - Bloquee.xlsx" / "x");
  dialogues.effacer();
  bool confirmee = false;
  QObject contexte;  // the timer below ends with this test, never firing in a later one
  QTimer::singleShot(0, &contexte, [&] {
    // No dialog is expected. If one did appear, it is closed here, so the test would fail on
    // `confirmee` instead of waiting forever.
    if (auto* d = menu->findChild<QDialog*>("fiche_creee")) {
      confirmee = true;
      d->close();
    }
  });
  menu->creer_fiche_inscription_excel(std::nullopt);
  EXPECT_FALSE(confirmee);
  ASSERT_EQ(dialogues.appels().size(), 1u);
  EXPECT_EQ(dialogues.dernier()->genre, Genre::Erreur);
  EXPECT_EQ(dialogues.dernier()->titre, "Erreur");
  EXPECT_TRUE(dialogues.dernier()->texte.starts_with("Erreur lors de la création de la fiche :\n"))
      << dialogues.dernier()->texte;
}

TEST_F(Menu, ChoixDeDisciplineAttendLaReponse) {
  // The popup blocks: the test acts from inside its loop.
  bool vu = false;
  QObject contexte;  // the timers below end with this test, never firing in a later one
  QTimer::singleShot(0, &contexte, [&] {
    auto* popup = menu->findChild<QWidget*>("popup_discipline");
    ASSERT_NE(popup, nullptr);
    vu = true;
    // The refusal must leave the popup open, since the same popup is used again just below to make
    // a valid choice.
    cliquer(popup, "valider");  // the first entry is not a discipline
    EXPECT_EQ(dialogues.dernier()->texte, "Veuillez choisir une discipline.");
    auto* choix = popup->findChild<QComboBox*>("discipline");
    choix->setCurrentIndex(choix->findText("Grappling"));
    cliquer(popup, "valider");
  });
  const auto id = menu->_popup_choisir_discipline();
  EXPECT_TRUE(vu);
  EXPECT_EQ(id, 2);  // GRAP in the seed

  // A single-shot timer fires once, so a second one is armed for the second popup. Cancelling
  // gives an empty optional, which a caller can tell apart from any id.
  QTimer::singleShot(0, &contexte, [&] { cliquer(menu->findChild<QWidget*>("popup_discipline"), "annuler"); });
  EXPECT_FALSE(menu->_popup_choisir_discipline());
}

TEST_F(Menu, DossierDesFichesEtFichiersGeneres) {
  QWidget* popup = menu->ouvrir_popup_fiche_inscription();
  EXPECT_EQ(utf8(popup->windowTitle()), "Fiche d'inscription");
  // The folder is created on demand: the button works before any sheet has been made.
  cliquer(popup, "dossier_fiches");
  const fs::path dossier = tmp.app_data() / "Modele fiche inscription";
  EXPECT_TRUE(fs::is_directory(dossier));
  ASSERT_EQ(plateforme.ouverts.size(), 1u);
  EXPECT_EQ(plateforme.ouverts[0], dossier);

  menu->ouvrir_fichiers_generes();
  EXPECT_EQ(dialogues.dernier()->titre, "Aucune compétition");
  EXPECT_EQ(dialogues.dernier()->texte, "Veuillez d'abord charger une compétition.");

  const fs::path base = tmp / "c/C.db";
  ASSERT_TRUE(initialiser_structure_competition(base, "C"));
  menu->charger_env(base, "C", "", "");
  // No viewer for the file: said with its path, and its folder opened on "yes".
  const fs::path recueil = tmp / "c" / "PDF" / "Recueil_Complet.pdf";
  // The fake platform fails to open the paths listed here, while folders still open.
  plateforme.sans_visionneuse = {recueil};
  // The two answers are used in order: first the file picked, then the "yes" to opening its
  // folder.
  dialogues.repondre(vers_utf8(recueil));
  dialogues.repondre(true);
  menu->ouvrir_fichiers_generes();
  EXPECT_EQ(dialogues.appels(Genre::Ouvrir).back().texte, vers_utf8(base.parent_path()));
  EXPECT_EQ(*dialogues.dernier(), (Appel{Genre::Question, "Ouverture du fichier",
                                         "Impossible d'ouvrir le fichier :\n" + vers_utf8(recueil) +
                                             "\n\nOuvrir le dossier qui le contient ?"}));
  // Failed attempts are recorded as well. The list reads: the folder of the sheets, the collection
  // that had no viewer, then the folder that holds it.
  EXPECT_EQ(plateforme.ouverts, (std::vector<fs::path>{dossier, recueil, recueil.parent_path()}));

  // Neither the file nor, after "yes", its folder: the folder's failure is an error with its reason.
  plateforme.ouverture_reussie = false;
  dialogues.effacer();
  dialogues.repondre(vers_utf8(recueil));
  dialogues.repondre(true);
  menu->ouvrir_fichiers_generes();
  // The choice of the file, the question, then the error: a failure after the "yes" is reported
  // and does not ask again.
  ASSERT_EQ(dialogues.appels().size(), 3u);
  EXPECT_EQ(dialogues.appels()[2], (Appel{Genre::Erreur, "Erreur",
                                          "Impossible d'ouvrir le dossier :\n" + vers_utf8(recueil.parent_path()) +
                                              "\n\naucune application associée"}));
}

TEST_F(Menu, OuvreLeReferentielEtLeRegistre) {
  menu->bouton("⚙️ GESTION DES DISCIPLINES")->click();
  QWidget* referentiel = fenetre_ouverte("korvalis::GestionReferentiel");
  ASSERT_NE(referentiel, nullptr);
  referentiel->close();

  // The registry's button is enabled only with a competition loaded, so one is created first; the
  // disciplines above needed none.
  cliquer(remplir_creation("Gala", "01/03/2027", "Lyon", "MMA"), "creer");
  menu->bouton("🥊 GESTION DES COMBATTANTS")->click();
  QWidget* registre = fenetre_ouverte("korvalis::GestionCombattants");
  ASSERT_NE(registre, nullptr);
  EXPECT_NE(utf8(registre->windowTitle()).find("Gala"), std::string::npos);
  registre->close();
}

TEST_F(Menu, OuvreLesMethodesDeVictoireSurLaConfiguration) {
  menu->bouton("🏁 MÉTHODES DE VICTOIRE")->click();
  QPointer<QWidget> methodes = fenetre_ouverte("korvalis::GestionMethodesVictoireFusion");
  ASSERT_TRUE(methodes);
  EXPECT_EQ(methodes->parentWidget(), menu.get());
  // Application modal: while this editor is open, no other window of the program takes input.
  EXPECT_EQ(methodes->windowModality(), Qt::ApplicationModal);
  // The user's configuration database: the seed's disciplines are offered.
  EXPECT_GE(methodes->findChild<QComboBox*>("choix_discipline")->findText(qstr("MMA")), 0);
  methodes->close();
  // Deleting the window on close is only posted as an event. This carries it out now, so that the
  // QPointer can show that closing really frees the window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(methodes);
}

// "🎓 TUTORIEL" hands the shipped manual to the system's viewer, through the platform layer.
// With a competition loaded, the editor opens on that competition's discipline.
TEST_F(Menu, MethodesDeVictoireSurLaDisciplineDeLaCompetition) {
  charger_competition(*menu, tmp, "Open");  // MMA, not the first by name (Grappling)
  menu->bouton("🏁 MÉTHODES DE VICTOIRE")->click();
  QPointer<QWidget> methodes = fenetre_ouverte("korvalis::GestionMethodesVictoireFusion");
  ASSERT_TRUE(methodes);
  // Grappling is listed first, so an editor that simply opened on its first discipline would fail
  // here.
  EXPECT_EQ(methodes->findChild<QComboBox*>("choix_discipline")->currentText(), qstr("MMA"));
  methodes->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(methodes);
}

TEST_F(Menu, TutorielOuvertParLaPlateforme) {
  const fs::path manuel = resource_path("Tutoriel/KORVALIS_Manuel_utilisation.pdf");
  ASSERT_TRUE(fs::is_regular_file(manuel)) << "the build stages the manual";
  menu->bouton("🎓 TUTORIEL")->click();
  EXPECT_EQ(plateforme.ouverts, std::vector<fs::path>{manuel});
  EXPECT_TRUE(dialogues.appels().empty());

  // No viewer: said with the manual's path; "no" leaves it there.
  plateforme.ouverture_reussie = false;
  // Every opening now fails in the fake platform. The method is called directly, as the button was
  // already tried above.
  menu->tutorial();
  EXPECT_EQ(dialogues.appels(), (std::vector<Appel>{{Genre::Question, "Ouverture du fichier",
                                                     "Impossible d'ouvrir le fichier :\n" + vers_utf8(manuel) +
                                                         "\n\nOuvrir le dossier qui le contient ?"}}));
  // The manual appears twice, for the opening that worked and the one that failed. Its folder does
  // not appear, since the question was not answered with "yes".
  EXPECT_EQ(plateforme.ouverts, (std::vector<fs::path>{manuel, manuel}));
}

TEST_F(Menu, TutorielAbsent) {
  const fs::path ressources = repertoire_ressources();
  // The resource folder is shared by the whole program. It is pointed elsewhere for a single call
  // and put back before the checks, so that a failed ASSERT cannot leave later tests without their
  // resources.
  definir_repertoire_ressources(tmp / "sans_ressources");
  menu->tutorial();
  definir_repertoire_ressources(ressources);
  EXPECT_TRUE(plateforme.ouverts.empty());
  ASSERT_TRUE(dialogues.dernier());
  EXPECT_EQ(dialogues.dernier()->titre, "Tutoriel introuvable");
  EXPECT_EQ(dialogues.dernier()->texte, "Le fichier PDF est introuvable :\n" +
                                            vers_utf8(tmp / "sans_ressources" / "Tutoriel/KORVALIS_Manuel_utilisation.pdf"));
}

TEST_F(Menu, QuitterEtAPropos) {
  dialogues.repondre(false);
  // Closing goes through the confirmation, and a "no" must keep the window on screen.
  menu->close();
  EXPECT_EQ(dialogues.dernier()->titre, "Quitter");
  EXPECT_EQ(dialogues.dernier()->texte, "Voulez-vous vraiment quitter KORVALIS ?");
  EXPECT_TRUE(menu->isVisible());

  menu->afficher_a_propos();
  EXPECT_EQ(dialogues.dernier()->titre, "À propos");
  EXPECT_TRUE(dialogues.dernier()->texte.starts_with("KORVALIS | v1.0.0\n\n"));
}

TEST_F(Menu, Calendrier) {
  QWidget* popup = menu->popup_creation();
  auto* date = popup->findChild<QLineEdit*>("date");
  date->setText("15/12/2026");
  cliquer(popup, "calendrier");
  auto* cal = popup->findChild<CalendarDialog*>("calendrier");
  ASSERT_NE(cal, nullptr);
  EXPECT_EQ(utf8(cal->windowTitle()), "Choix d'une date");
  // The picker opens on the month of the date already typed in the field, not on the current one.
  EXPECT_EQ(utf8(cal->findChild<QLabel*>("mois")->text()), "Décembre 2026");
  // One month after December must also move the year on, from 2026 to 2027.
  cliquer(cal, "suivant");
  EXPECT_EQ(utf8(cal->findChild<QLabel*>("mois")->text()), "Janvier 2027");
  QApplication::processEvents();
  // The button's name has the bare day number, but the date is written with two digits for day and
  // month: 9 January gives "09/01/2027".
  cliquer(cal, "jour_9");
  EXPECT_EQ(utf8(date->text()), "09/01/2027");
}

TEST(MenuPetitEcran, LargeurMinimaleEtEspaceDuStatut) {
  test::DossierTemp tmp;
  test::FaussePlateforme plateforme;
  plateforme.zone = {0, 0, 1366, 720};
  MenuPrincipal menu;
  menu.show();
  QApplication::processEvents();
  EXPECT_EQ(menu.width(), 900);
  EXPECT_EQ(menu.height(), 662);
  const QRect cadre = menu.frameGeometry();
  // QRect::right() is left + width - 1, so the space to the right of the frame is 1366 - 1 -
  // right. With a frame 900 wide, left is 233 and right is 1132, which leaves 1365 - 1132 = 233 on
  // the other side.
  EXPECT_EQ(cadre.left(), 1366 - 1 - cadre.right()) << "centred with the width it really has";
  // The status area takes 38 % of the content's height, cut to a whole number and kept between 135
  // and 295. A content 610 high gives 231.8 and so 231; 300 gives 114, raised to 135; 800 gives
  // 304, lowered to 295.
  EXPECT_EQ(menu.espace_statut(), std::clamp(static_cast<int>(menu.zone_contenu()->height() * 0.38), 135, 295));
}

}  // namespace
}  // namespace korvalis
