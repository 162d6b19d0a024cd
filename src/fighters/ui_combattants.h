#pragma once
// The fighter register window of a competition: filters, counters, the table of every fighter with
// its status, the double-click actions, the cards, the import and the category correction. It only
// shows; everything it computes comes from registre.h, fiche_combattant.h and
// correction_categories.h.
#include <QAbstractTableModel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "fighters/correction_categories.h"
#include "fighters/registre.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace korvalis {

class GradientCanvasButton;

// The displayed rows of the register, straight from the core: thousands of rows cost nothing until
// they are painted.
class ModeleRegistre : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ModeleRegistre(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void definir(const RegistreCombattants* registre, std::vector<std::size_t> affichees);
  const std::vector<std::size_t>& affichees() const { return affichees_; }
  const LigneAffichee* ligne(int rangee) const;
  // The displayed row showing position `position` of the register's rows, or -1.
  int rangee_de(std::size_t position) const;
  // One row brought up to date or taken out, the others (their order, the selection, the scroll
  // position) left as they are.
  void actualiser_rangee(int rangee);
  void retirer_rangee(int rangee);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  const RegistreCombattants* registre_ = nullptr;
  std::vector<std::size_t> affichees_;
};

class GestionCombattants : public QWidget {
  Q_OBJECT

 public:
  // Builds the window hidden, loads it, then shows it maximised (full screen on macOS). The window
  // deletes itself when closed.
  GestionCombattants(QWidget* parent, std::filesystem::path db_path, std::string nom_competition);
  ~GestionCombattants() override;

  // Reloads every fighter and the official categories, rebuilds the filter choices and filters.
  void charger_donnees();
  // After a write to one fighter from this window (a validation, the weight, the note): reads that
  // fighter back from the database and updates its row where it stands, or takes it out when it no
  // longer passes the filters. A fighter gone from the file reloads everything.
  void actualiser_combattant(long long rowid);
  void appliquer_filtres();
  void reset_filtres();
  void ajouter_nouveau_combattant();
  void ouvrir_fiche_combattant_selection();
  void importer_liste_combattants();
  void ouvrir_correction_categories();
  void toggle_validation_globale();
  void trier_colonne(int colonne);
  // A double click on a cell of the displayed row `rangee`.
  void on_double_click(int rangee, int colonne);
  void ouvrir_popup_observations(long long rowid);

  int _compter_categories_invalides() const { return registre_._compter_categories_invalides(); }
  std::vector<GroupeCategorie> _get_categories_invalides_groupes() const;
  void _appliquer_correction_categorie(const std::vector<long long>& rowids, const std::string& libelle);
  // Ticks "⚠ Catégories invalides" (filters again).
  void afficher_seulement_invalides(bool actif);

  const std::filesystem::path& db_path() const { return db_path_; }
  const RegistreCombattants& registre() const { return registre_; }
  const ModeleRegistre& modele() const { return *modele_; }
  QTableView* table() const { return table_; }
  bool sort_reverse() const { return sort_reverse_; }
  // Widths the flexible columns were last given (for the pending 60 ms debounce).
  bool redimensionnement_en_attente() const { return minuterie_largeurs_.isActive(); }
  void calculer_largeurs_colonnes();

 protected:
  bool eventFilter(QObject* objet, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void construire_interface();
  void afficher_fenetre();
  void remplir_choix(QComboBox* boite, const std::vector<std::string>& choix, std::string& valeur);
  void mettre_a_jour_compteurs(const Compteurs& c);
  long long rowid_de_la_rangee(int rangee) const;
  // The weight prompt, asked again until the entry is empty or a positive number: none when
  // cancelled, else the weight to store (none for an empty entry).
  std::optional<std::optional<double>> demander_poids(std::string initiale);
  // The seed prompt, asked again until the entry is empty or 1 to 4: none when cancelled, else the
  // number to store (0 for none).
  std::optional<int> demander_tete_de_serie(int actuelle);
  std::optional<int> premiere_rangee_selectionnee() const;
  void survol_souris(const QPoint& position);
  void masquer_infobulle();
  void afficher_infobulle(const std::string& texte, const QPoint& global);

  std::filesystem::path db_path_;
  std::string nom_competition_;
  RegistreCombattants registre_;
  Filtres filtres_;
  std::string club_choisi_;
  std::string categorie_choisie_;
  bool sort_reverse_ = false;

  QLineEdit* recherche_ = nullptr;
  QComboBox* club_ = nullptr;
  QComboBox* categorie_ = nullptr;
  QCheckBox* invalides_ = nullptr;
  QLabel* compteur_affiches_ = nullptr;
  QLabel* compteur_valides_ = nullptr;
  QLabel* compteur_partiels_ = nullptr;
  QLabel* compteur_incomplets_ = nullptr;
  QWidget* conteneur_table_ = nullptr;
  QTableView* table_ = nullptr;
  ModeleRegistre* modele_ = nullptr;
  QTimer minuterie_largeurs_;
  std::array<int, NB_COLONNES> planchers_{};  // narrowest width a drag may give each column
  QPointer<QWidget> infobulle_;
};

}  // namespace korvalis
