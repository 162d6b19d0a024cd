#pragma once
// The action buttons of every window: a button painting a horizontal two-colour gradient, a
// one-pixel border and a centred label, with hover, disabled and focus looks. Its state and
// arithmetic live in ModeleBouton (bouton_options.h); this file only paints and handles events.
//
// It is a real button for the keyboard and assistive tools: Tab reaches it (a click does not move
// the focus), Space and Return run its command, a ring shows the focus, and it is announced as a
// push button named by its label. The command runs when the mouse button or the key goes down.
#include <QAbstractButton>
#include <QTimer>

#include <optional>
#include <string>

#include "widgets/bouton_options.h"

namespace korvalis {

class GradientCanvasButton : public QAbstractButton {
  Q_OBJECT

 public:
  // Options by name win over the dictionary; see bouton_options.h for both forms.
  explicit GradientCanvasButton(QWidget* parent, const OptionsBouton& options = {}, const DictOptions& dict = {});

  // Changes options and schedules a redraw. `state` = "normal" enables the button (hand pointer),
  // any other value disables it (default pointer). Ignored options are dropped; an unknown one
  // throws OptionInvalide and leaves the button as it was.
  void configure(const OptionsBouton& nommees);
  void configure(const DictOptions& dict, const OptionsBouton& nommees = {});
  void config(const OptionsBouton& nommees) { configure(nommees); }
  void config(const DictOptions& dict, const OptionsBouton& nommees = {}) { configure(dict, nommees); }

  ValeurOption cget(const std::string& cle) const { return modele_.cget(cle); }
  const std::string& texte() const { return modele_.texte(); }
  const std::string& etat() const { return modele_.etat(); }
  bool actif() const { return modele_.actif(); }
  bool survol() const { return modele_.survol(); }

  // Runs the command when the button is enabled and has one; true when it ran. An exception from
  // the command goes to the caller (a click, unlike invoke, catches it).
  bool invoke();

  // Changes the requested size; a redraw follows after 20 ms when a value differs.
  void set_size(std::optional<int> largeur = std::nullopt, std::optional<int> hauteur = std::nullopt);

  // Makes the button follow its parent's width (see largeur_suivie): used by make_action_button.
  void suivre_largeur_parent(int min_width, std::optional<int> max_width, int pad_x);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // How many drawings were built since creation: a redraw whose inputs did not change builds none.
  int nombre_dessins() const { return nombre_dessins_; }
  bool dessin_en_attente() const { return minuterie_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* objet, QEvent* event) override;

 private:
  void appliquer(const OptionsBouton& options);
  void cliquer();
  void demander_dessin(int delai_ms);
  void redessiner();
  void appliquer_curseur();
  void appliquer_etat();
  void appliquer_taille();
  void suivre_parent();

  ModeleBouton modele_;
  QTimer minuterie_;
  std::optional<CleDessin> derniere_cle_;
  std::optional<Dessin> dessin_;
  int nombre_dessins_ = 0;

  struct Suivi {
    int min_width = 180;
    std::optional<int> max_width;
    int pad_x = 0;
  };
  std::optional<Suivi> suivi_;
};

// A new action button on `parent` (to be placed by the caller). The kinds "valid", "quit",
// "reset", "auto" and "default" look the same. Throws OptionInvalide for an unknown option.
// In a layout the button keeps its requested size (fixed size policy; a caller wanting it
// stretched changes the policy); with `expand` it follows its parent's width.
GradientCanvasButton* make_action_button(QWidget* parent, const std::string& texte, const OptionsAction& options = {},
                                         const DictOptions& autres = {});
// The same factory under its other name.
GradientCanvasButton* makeactionbutton(QWidget* parent, const std::string& texte, const OptionsAction& options = {},
                                       const DictOptions& autres = {});

}  // namespace korvalis
