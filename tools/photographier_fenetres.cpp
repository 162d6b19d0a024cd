// Pictures of the program's real windows for the user manual, taken at build time on Qt's offscreen
// platform: a demonstration competition (the shipped example list, validated, dispatched over three
// cages, a few results entered) is built in a temporary data folder, then each window of the table
// below is opened on it, given its size and saved as a PNG (QWidget::grab).
// Usage: photographier_fenetres RESSOURCES DOSSIER_IMAGES
// Deterministic: fixed screen, fixed sizes, a seeded draw, fixed dates and texts; the snapshots are
// renamed to fixed times, the temporary data folder is shown under a fixed path, and the live
// broadcast is pictured stopped, but for its cage-side entry: that picture needs the server on, which
// listens on this computer only (127.0.0.1), on the usual port when it is free, with codes drawn from
// a fixed seed, and is stopped right after.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/qt_demarrage.h"
#include "app/saisie_bord_cage.h"
#include "app/ui_bord_cage.h"
#include "app/ui_calendrier.h"
#include "app/ui_menu.h"
#include "app/ui_sauvegardes.h"
#include "board/methodes_victoire.h"
#include "board/qualification.h"
#include "store/tableau_bdd.h"
#include "board/ui_corrections.h"
#include "board/ui_dialog_methode_victoire.h"
#include "board/ui_tableaux.h"
#include "dispatch/ui_dispatch.h"
#include "dispatch/ui_qualite_tirage.h"
#include "dispatch/validation_dispatch.h"
#include "documents/ui_feuille_controle.h"
#include "fighters/ui_combattants.h"
#include "fighters/ui_fiche_combattant.h"
#include "platform/dossiers_application.h"
#include "platform/plateforme.h"
#include "reference/ui_methode_victoire.h"
#include "reference/ui_referentiel.h"
#include "stats/ui_stats.h"
#include "stats/ui_stats_post_competition.h"
#include "store/combats_lus.h"
#include "store/config_globale.h"
#include "store/sqlite_outils.h"
#include "store/gestion_bdd.h"
#include "store/instantanes.h"
#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"
#include "widgets/ui_buttons.h"

using namespace korvalis;
namespace fs = std::filesystem;

namespace {

// The smallest screen the program accepts, less a task bar: every picture is taken on it.
constexpr ZoneTravail ZONE{0, 0, 1366, 720};
constexpr int CAGES = 3;
const char* const NOM = "Open de Lyon 2026";

// No viewer, no printer: the windows only have to be drawn.
class PlateformeFixe : public Plateforme {
 public:
  ZoneTravail zone_travail(int, int, double) override { return ZONE; }
  void activer_dpi() override {}
  bool ouvrir_avec_systeme(const fs::path&, std::string* erreur) override {
    if (erreur) *erreur = "pas de visionneuse pendant la construction";
    return false;
  }
  IssueImpression imprimer_fichier(const fs::path&, const std::optional<std::string>&, int, std::string*) override {
    return IssueImpression::Echec;
  }
};

// Message boxes would wait for a click nobody gives: they are written to the console instead, and an
// error box makes the whole run fail, so that a picture never shows a window that went wrong.
class DialoguesConsole : public Dialogues {
 public:
  bool erreur_vue = false;
  void information(QWidget*, const std::string&, const std::string&) override {}
  void avertissement(QWidget*, const std::string& titre, const std::string& texte) override {
    std::cerr << "photographier_fenetres: avertissement « " << titre << " » : " << texte << "\n";
  }
  void erreur(QWidget*, const std::string& titre, const std::string& texte) override {
    std::cerr << "photographier_fenetres: erreur « " << titre << " » : " << texte << "\n";
    erreur_vue = true;
  }
  bool question_oui_non(QWidget*, const std::string&, const std::string&) override { return true; }
  std::optional<std::string> fichier_a_ouvrir(QWidget*, const std::string&, const std::string&,
                                              const std::vector<FiltreFichier>&) override {
    return std::nullopt;
  }
  std::optional<std::string> fichier_a_enregistrer(QWidget*, const std::string&, const std::string&,
                                                   const std::string&, const std::vector<FiltreFichier>&) override {
    return std::nullopt;
  }
  std::optional<std::string> dossier(QWidget*, const std::string&, const std::string&) override { return std::nullopt; }
  std::optional<long long> nombre_entier(QWidget*, const std::string&, const std::string&, std::optional<long long>,
                                         std::optional<long long>, std::optional<long long>) override {
    return std::nullopt;
  }
  std::optional<std::string> texte(QWidget*, const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

// The build's output stays quiet: the program's console lines (the draw's checks) and Qt's notes
// about the offscreen platform are dropped; Qt's errors are kept.
void messages_qt(QtMsgType genre, const QMessageLogContext&, const QString& texte) {
  if (genre == QtCriticalMsg || genre == QtFatalMsg) std::cerr << texte.toStdString() << "\n";
}

void laisser_dessiner(int ms) {
  QElapsedTimer t;
  t.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  } while (t.elapsed() < ms);
}

template <class T>
T* enfant(QWidget* w, const char* nom) {
  T* e = w ? w->findChild<T*>(QString::fromUtf8(nom)) : nullptr;
  if (!e) throw std::runtime_error(std::string("élément introuvable : ") + nom);
  return e;
}

QWidget* fenetre_nommee(const char* nom) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->objectName() == QString::fromUtf8(nom)) return w;
  }
  throw std::runtime_error(std::string("fenêtre introuvable : ") + nom);
}

// The demonstration competition, as an organiser has it on the evening before the event.
struct Demonstration {
  fs::path donnees;  // the temporary data folder
  fs::path db;
  fs::path config;
  MenuPrincipal* menu = nullptr;
  std::string categorie_tableau;      // the category the board shows, with results entered
  std::string categorie_interversion;  // a category left without results, where a swap is allowed

  CombattantsParCategorie valides() const { return get_combattants_valides_par_categorie(db); }
};

long long id_discipline(const fs::path& config, const std::string& nom) {
  for (const auto& d : lire_disciplines_actives(config)) {
    if (d.nom == nom) return d.id;
  }
  throw std::runtime_error("discipline introuvable : " + nom);
}

// Nine fighters in ten have their file and weight checked; a category typed by hand differs from the
// discipline's list, so that the correction has something to show.
void valider_presque_tous(const fs::path& db) {
  SQLite::Database d(vers_utf8(db), SQLite::OPEN_READWRITE);
  d.exec("UPDATE combattants SET dossier_valide = 1, poids_valide = 1 WHERE rowid % 10 <> 0");
  d.exec("UPDATE combattants SET dossier_valide = 1 WHERE rowid % 20 = 0");
  d.exec("UPDATE combattants SET observations = 'Certificat médical à fournir' WHERE rowid = 10");
}

void ecart_de_categorie(const fs::path& db) {
  SQLite::Database d(vers_utf8(db), SQLite::OPEN_READWRITE);
  d.exec("UPDATE combattants SET categorie = 'senior h -70 kg' WHERE rowid = 10");
}

// The categories spread over the cages in turn, then validated with a seeded draw.
void dispatcher(const Demonstration& demo) {
  std::vector<std::vector<std::string>> cages(CAGES);
  std::size_t i = 0;
  for (const auto& cat : demo.valides()) cages[i++ % CAGES].push_back(cat.categorie);
  GenerateurAleatoire gen(7);
  const auto r = valider_dispatch(demo.db, cages, gen);
  if (!r.succes) throw std::runtime_error("dispatch : " + r.erreur);
}

// The category the board shows: the largest that fits one bracket.
std::string categorie_pour_tableau(const Demonstration& demo) {
  std::string choisie;
  std::size_t taille = 0;
  for (const auto& cat : demo.valides()) {
    if (cat.combattants.size() <= 16 && cat.combattants.size() > taille) {
      choisie = cat.categorie;
      taille = cat.combattants.size();
    }
  }
  if (choisie.empty()) throw std::runtime_error("aucune catégorie pour le tableau");
  return choisie;
}

// The category of the swap picture: another one that fits one bracket, the smallest of at least
// four fighters, so that its boxes read large.
std::string categorie_pour_interversion(const Demonstration& demo) {
  std::string choisie;
  std::size_t taille = 17;
  for (const auto& cat : demo.valides()) {
    const std::size_t n = cat.combattants.size();
    if (cat.categorie != demo.categorie_tableau && n >= 4 && n < taille) {
      choisie = cat.categorie;
      taille = n;
    }
  }
  if (choisie.empty()) throw std::runtime_error("aucune catégorie pour l'interversion");
  return choisie;
}

LectureBracket lire_premier_bracket(const Demonstration& demo, const std::string& categorie) {
  return lire_bracket(demo.db, categorie, CibleBracket::de_pool(1));
}

// The first-round fights of a bracket won by their red corner, each with a method in turn; at most
// `combien` of them.
void entrer_premier_tour(const Demonstration& demo, const std::string& categorie, int combien) {
  const ContexteTableau ctx{demo.db, categorie, CibleBracket::de_pool(1)};
  const LectureBracket lecture = lire_premier_bracket(demo, categorie);
  const char* methodes[] = {"Knock Down (KO)", "Soumission", "Décision unanime"};
  int entres = 0;
  for (const auto& [slot, combattant] : lecture.tirage) {
    if (entres == combien) break;
    const auto adversaire = _slot_adversaire(slot);
    if (slot.size() < 2 || slot[1] != 'R' || !adversaire || !lecture.fighter_id_slot(*adversaire)) continue;
    const auto id = lecture.fighter_id_slot(slot);
    if (!id) continue;
    const auto r = qualifier(ctx, {*id, slot, std::string(methodes[entres % 3]), {}});
    if (!r.succes) throw std::runtime_error("résultat : " + r.erreur);
    ++entres;
  }
}

// Three fights of the shown bracket, and the first round of every other bracket but the one kept
// for the swap: the statistics have results to count.
void entrer_resultats(const Demonstration& demo) {
  entrer_premier_tour(demo, demo.categorie_tableau, 3);
  for (const auto& cat : demo.valides()) {
    const std::size_t n = cat.combattants.size();
    if (cat.categorie == demo.categorie_tableau || cat.categorie == demo.categorie_interversion) continue;
    if (n >= 2 && n <= 16) entrer_premier_tour(demo, cat.categorie, 16);
  }
}

// The snapshots are taken on the day of the event, a few minutes apart from 09:00 local time on,
// whatever day the manual is built.
void dater_instantanes() {
  std::tm debut{};
  debut.tm_year = 2026 - 1900;
  debut.tm_mon = 2;
  debut.tm_mday = 14;
  debut.tm_hour = 9;
  debut.tm_isdst = -1;
  const auto premier = std::chrono::system_clock::from_time_t(std::mktime(&debut));
  definir_horloge_instantanes([premier, n = 0]() mutable { return premier + std::chrono::seconds(167) * n++; });
}

// A window the size the program gives it once maximised on the screen above.
QWidget* plein_ecran(QWidget* w) {
  w->showNormal();
  w->setGeometry(ZONE.x, ZONE.y, ZONE.largeur, ZONE.hauteur);
  return w;
}

QWidget* montre(QWidget* w) {
  w->show();
  return w;
}

// One entry per picture: its file name (without ".png") and how to open its window on the
// demonstration. A window the manual shows is one line here.
struct Photo {
  const char* nom;
  std::function<QWidget*(Demonstration&)> ouvrir;
};

QWidget* creation_remplie(Demonstration& demo) {
  QWidget* p = demo.menu->popup_creation();
  enfant<QLineEdit>(p, "nom")->setText(qstr(NOM));
  enfant<QLineEdit>(p, "date")->setText(QStringLiteral("14/03/2026"));
  enfant<QLineEdit>(p, "lieu")->setText(QStringLiteral("Lyon"));
  auto* choix = enfant<QComboBox>(p, "discipline");
  choix->setCurrentIndex(choix->findText(QStringLiteral("MMA")));
  return p;
}

QWidget* correction(Demonstration& demo) {
  QWidget* registre = plein_ecran(new GestionCombattants(nullptr, demo.db, NOM));
  laisser_dessiner(50);
  enfant<GradientCanvasButton>(registre, "bouton_corriger")->invoke();
  QWidget* d = fenetre_nommee("correction_categories");
  enfant<QListWidget>(d, "liste_groupes")->setCurrentRow(0);
  return d;
}

QWidget* dispatch_automatique(Demonstration& demo) {
  auto* f = new FenetreDispatch(nullptr, demo.valides(), demo.db, demo.config);
  enfant<QSpinBox>(f, "choix_cages")->setValue(CAGES);
  f->dispatch_automatique();
  return plein_ecran(f);
}

// The board opens on the first category in fighting order; the operator then picks the one with
// the results.
QWidget* tableau_avec_resultats(Demonstration& demo) {
  auto* board = new VisualisationTableau(nullptr, demo.valides(), demo.categorie_tableau, NOM, demo.db, demo.config);
  plein_ecran(board);
  laisser_dessiner(50);
  board->charger_categorie(demo.categorie_tableau);
  return board;
}

// The board on the category kept without results, its first fighter picked for a swap (outlined in
// purple): a click on a second box would ask for the confirmation.
QWidget* tableau_interversion(Demonstration& demo) {
  const std::string& categorie = demo.categorie_interversion;
  auto* board = new VisualisationTableau(nullptr, demo.valides(), categorie, NOM, demo.db, demo.config);
  plein_ecran(board);
  laisser_dessiner(50);
  board->charger_categorie(categorie);
  for (const BoiteDessinee& b : board->plan().boites) {
    if (!b.combattant || !b.combattant->id || *b.combattant->id == 0) continue;
    board->on_box_swap_click(b.tag());
    break;
  }
  if (!board->corrections()->slot_selectionne()) {
    throw std::runtime_error("aucune case choisie pour l'interversion dans " + categorie);
  }
  return board;
}

QWidget* onglet(QWidget* fenetre, const char* nom_onglets, const char* titre) {
  auto* onglets = enfant<QTabWidget>(fenetre, nom_onglets);
  for (int i = 0; i < onglets->count(); ++i) {
    if (onglets->tabText(i) == QString::fromUtf8(titre)) {
      onglets->setCurrentIndex(i);
      return fenetre;
    }
  }
  throw std::runtime_error(std::string("onglet introuvable : ") + titre);
}

QWidget* stats_post(Demonstration& demo) {
  return plein_ecran(new FenetreStatsPostCompetition(nullptr, demo.db, NOM));
}

// The fighters of the clubs of one town, the first of them chosen: the details show their fights.
QWidget* stats_post_combattants(Demonstration& demo) {
  auto* f = static_cast<FenetreStatsPostCompetition*>(onglet(stats_post(demo), "onglets", "Combattants"));
  enfant<QLineEdit>(f, "filtre")->setText(QStringLiteral("Lyon"));
  f->_apply_fighter_filter();
  auto* table = enfant<QTreeWidget>(f, "table_combattants");
  if (table->topLevelItemCount() == 0) throw std::runtime_error("aucun combattant de Lyon");
  table->setCurrentItem(table->topLevelItem(0));
  return f;
}

// The live broadcast's window as the menu opens it, stopped: the build never listens on a port.
QWidget* diffusion(Demonstration& demo) {
  demo.menu->lancer_diffusion();
  return fenetre_nommee("diffusion");
}

// The usual port when nothing listens on it (the picture then stays the same from one build to the
// next), else any free one.
quint16 port_pour_photo() {
  QTcpServer essai;
  if (essai.listen(QHostAddress::LocalHost, PORT_DIFFUSION_DEFAUT)) return PORT_DIFFUSION_DEFAUT;
  if (!essai.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("aucun port libre pour la diffusion");
  return essai.serverPort();
}

// The cage-side tab with entry on for every cage, the broadcast on this computer only.
QWidget* diffusion_bord_cage(Demonstration& demo) {
  demo.menu->lancer_diffusion();
  auto* f = static_cast<FenetreDiffusion*>(fenetre_nommee("diffusion"));
  f->definir_tirage_codes([g = std::mt19937(2026)]() mutable { return static_cast<unsigned>(g()); });
  enfant<QSpinBox>(f, "port")->setValue(port_pour_photo());
  f->demarrer();
  if (!f->serveur()) throw std::runtime_error("diffusion non démarrée");
  enfant<QTabWidget>(f, "onglets_diffusion")->setCurrentIndex(1);
  f->activer_bord_cage();
  if (!f->serveur()->saisie_bord_cage_active()) throw std::runtime_error("saisie au bord de la cage non activée");
  laisser_dessiner(50);  // the panels settle their size
  return f;
}

// The board after a result came from beside a cage: the next fight of the shown category, its red
// corner winning by the discipline's second method, entered by the one writer the live server is
// given, as an official's page sends it.
QWidget* tableau_bord_cage(Demonstration& demo) {
  auto* board = static_cast<VisualisationTableau*>(tableau_avec_resultats(demo));
  laisser_dessiner(50);
  std::optional<CombatLu> combat;
  {
    auto db = ouvrir_base_existante(demo.db, Acces::Lecture);
    for (auto& c : lire_tous_combats(db)) {
      if (c.categorie == demo.categorie_tableau && c.rouge && c.bleu && !c.vainqueur && c.cage > 0) {
        combat = std::move(c);
        break;
      }
    }
  }
  if (!combat) throw std::runtime_error("aucun combat à saisir au bord de la cage");
  const auto methodes = lire_methodes_victoire(demo.config, demo.db);
  const DemandeSaisieBordCage demande{combat->id, *combat->rouge, methodes.size() > 1 ? methodes[1] : std::string(),
                                      combat->rouge, combat->bleu};
  const auto services = services_bord_cage(demo.db, demo.config, [board](const EvenementBordCage& e) {
    transmettre_bord_cage({board}, e);
  });
  const auto r = services.saisir(combat->cage, demande, "127.0.0.1");
  if (!r.succes) throw std::runtime_error("saisie au bord de la cage : " + r.message);
  return board;
}

// The draw quality window with a meeting to show: the two fighters of the first fight of the
// category kept without results are made club-mates in the register, as a club typed in two ways
// and corrected after the draw would make them.
QWidget* qualite_tirage(Demonstration& demo) {
  SQLite::Database db(vers_utf8(demo.db), SQLite::OPEN_READWRITE);
  SQLite::Statement q(db, "SELECT id_rouge, id_bleu FROM combats WHERE categorie = ? AND bracket = 'POOL' AND pool = 1 "
                          "AND id_rouge IS NOT NULL AND id_bleu IS NOT NULL ORDER BY num_combat LIMIT 1");
  q.bind(1, demo.categorie_interversion);
  if (!q.executeStep()) throw std::runtime_error("aucun combat de premier tour dans " + demo.categorie_interversion);
  SQLite::Statement m(db, "UPDATE combattants SET club = (SELECT club FROM combattants WHERE rowid = ?) WHERE rowid = ?");
  m.bind(1, q.getColumn(0).getInt64());
  m.bind(2, q.getColumn(1).getInt64());
  if (m.exec() != 1) throw std::runtime_error("club non modifié pour la qualité du tirage");
  return ouvrir_qualite_tirage(nullptr, demo.db).data();
}

// Before the dispatch: creation, the register and its popups, the reference editors, the documents,
// the pre-competition figures and the dispatch under way.
const std::vector<Photo> PHOTOS_AVANT_DISPATCH = {
    {"creation", creation_remplie},
    {"calendrier",
     [](Demonstration& d) {
       enfant<GradientCanvasButton>(creation_remplie(d), "calendrier")->invoke();
       return static_cast<QWidget*>(enfant<CalendarDialog>(d.menu, "calendrier"));
     }},
    {"registre", [](Demonstration& d) { return plein_ecran(new GestionCombattants(nullptr, d.db, NOM)); }},
    {"fiche_combattant", [](Demonstration& d) { return popup_fiche_combattant(nullptr, d.db, 10); }},
    {"correction", correction},
    {"disciplines", [](Demonstration&) { return montre(new GestionReferentiel(nullptr)); }},
    {"methodes_victoire",
     [](Demonstration& d) { return montre(new GestionMethodesVictoireFusion(nullptr, d.config)); }},
    {"fiche_inscription", [](Demonstration& d) { return d.menu->ouvrir_popup_fiche_inscription(); }},
    {"stats_pre", [](Demonstration& d) { return plein_ecran(new FenetreStats(nullptr, d.db, NOM)); }},
    {"feuilles_controle", [](Demonstration& d) { return montre(new PopupNombrePostes(nullptr, d.db, NOM)); }},
    {"dispatch", dispatch_automatique},
};

// After the dispatch and the first results.
const std::vector<Photo> PHOTOS_APRES_DISPATCH = {
    {"menu", [](Demonstration& d) { return d.menu; }},
    {"tableau", tableau_avec_resultats},
    {"tableau_interversion", tableau_interversion},
    {"methode_victoire", [](Demonstration& d) { return montre(new DialogMethodeVictoire(nullptr, d.config, d.db)); }},
    {"stats_post", stats_post_combattants},
    {"stats_post_graphiques", [](Demonstration& d) { return onglet(stats_post(d), "onglets", "Graphiques"); }},
    {"stats_post_palmares", [](Demonstration& d) { return onglet(stats_post(d), "onglets", "Palmarès"); }},
    {"sauvegardes", [](Demonstration& d) { return static_cast<QWidget*>(new FenetreSauvegardes(*d.menu)); }},
    {"diffusion", diffusion},
    {"diffusion_bord_cage", diffusion_bord_cage},
    {"tableau_bord_cage", tableau_bord_cage},
    // Last: it changes the draw of the category the swap picture showed.
    {"qualite_tirage", qualite_tirage},
};

// Where the data folder of an organiser's computer is; a path a window shows is written under it
// instead of the build's temporary folder, so that the pictures do not change from one build to the next.
constexpr const char* DOSSIER_MONTRE = "C:\\Users\\Organisateur\\AppData\\Local";

void montrer_dossier_habituel(QWidget* w, const fs::path& temporaire) {
  const QString dossier = qstr(vers_utf8(temporaire));
  for (QLabel* l : w->findChildren<QLabel*>()) {
    if (!l->text().contains(dossier)) continue;
    QString texte = l->text().replace(dossier, QString::fromUtf8(DOSSIER_MONTRE));
    l->setText(texte.replace(QLatin1Char('/'), QLatin1Char('\\')));
  }
}

void photographier(const std::vector<Photo>& photos, Demonstration& demo, const fs::path& sortie) {
  for (const Photo& photo : photos) {
    const QPointer<QWidget> w = photo.ouvrir(demo);
    if (!w) throw std::runtime_error(std::string("fenêtre non ouverte : ") + photo.nom);
    laisser_dessiner(120);
    montrer_dossier_habituel(w, demo.donnees);
    laisser_dessiner(20);
    const fs::path fichier = sortie / (std::string(photo.nom) + ".png");
    // Opaque pixels: the manual's PDF then holds each picture as one image, without a mask.
    if (!w->grab().toImage().convertToFormat(QImage::Format_RGB32).save(qstr(vers_utf8(fichier)))) {
      throw std::runtime_error("image non enregistrée : " + vers_utf8(fichier));
    }
    // Every window but the main one is closed before the next picture.
    for (QWidget* ouverte : QApplication::topLevelWidgets()) {
      if (ouverte != demo.menu && ouverte->isVisible()) ouverte->close();
    }
    // Windows of their own are deleted; those of a parent (the menu's popups, a list's drop-down)
    // belong to it.
    for (QWidget* ouverte : QApplication::topLevelWidgets()) {
      if (ouverte != demo.menu && !ouverte->parentWidget() && !ouverte->isVisible()) ouverte->deleteLater();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void executer(const fs::path& ressources, const fs::path& sortie, const fs::path& donnees, DialoguesConsole& dialogues) {
  definir_repertoire_ressources(ressources);
  fs::create_directories(sortie);
  const fs::path config = get_config_db_path();
  MenuPrincipal menu;
  menu.show();
  Demonstration demo;
  demo.donnees = donnees;
  demo.menu = &menu;
  demo.config = config;
  const fs::path liste = ressources / depuis_utf8(NOM_DOSSIER_IMPORT) / NOM_LISTE_EXEMPLE;
  if (!menu.executer_creation_base(NOM, liste, "14/03/2026", "Lyon", id_discipline(config, "MMA"))) {
    throw std::runtime_error("compétition de démonstration non créée");
  }
  demo.db = menu.db_path();
  valider_presque_tous(demo.db);
  ecart_de_categorie(demo.db);
  photographier(PHOTOS_AVANT_DISPATCH, demo, sortie);

  dater_instantanes();
  dispatcher(demo);
  demo.categorie_tableau = categorie_pour_tableau(demo);
  demo.categorie_interversion = categorie_pour_interversion(demo);
  entrer_resultats(demo);
  definir_horloge_instantanes(nullptr);
  menu.rafraichir_acces_arbres();
  photographier(PHOTOS_APRES_DISPATCH, demo, sortie);
  if (FenetreDiffusion* f = menu.fenetre_diffusion()) f->arreter();
  if (dialogues.erreur_vue) throw std::runtime_error("une fenêtre a signalé une erreur");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: photographier_fenetres RESSOURCES DOSSIER_IMAGES\n";
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(messages_qt);
  std::ostringstream console;
  std::streambuf* sortie_standard = std::cout.rdbuf(console.rdbuf());
  QApplication app(argc, argv);
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
  installer_traductions_qt();
  // The demonstration lives in a temporary data folder, removed at the end.
  QTemporaryDir donnees;
  if (!donnees.isValid()) return 1;
  setenv("LOCALAPPDATA", donnees.path().toUtf8().constData(), 1);
  PlateformeFixe plateforme;
  installer_plateforme(&plateforme);
  DialoguesConsole dialogues;
  installer_dialogues(&dialogues);
  int statut = 0;
  try {
    executer(depuis_utf8(argv[1]), depuis_utf8(argv[2]), depuis_utf8(donnees.path().toStdString()), dialogues);
  } catch (const std::exception& e) {
    std::cerr << "photographier_fenetres: " << e.what() << "\n";
    statut = 1;
  }
  installer_dialogues(nullptr);
  installer_plateforme(nullptr);
  std::cout.rdbuf(sortie_standard);
  return statut;
}
