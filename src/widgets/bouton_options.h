#pragma once
// The options of the action buttons and the state a button draws from, without the toolkit.
//
// Options come in two forms, as callers written for keyword-style buttons expect:
//  - by name, through the structs below (designated initialisers: `{.text = "OK", .width = 14}`);
//  - as a dictionary of name -> value, for code that builds its options at run time.
// When both are given the named options win. The options of ordinary push buttons listed in
// TK_KWARGS_TO_IGNORE ("bg", "relief", ...) are dropped silently from a dictionary, so code
// written for ordinary buttons keeps working; any other unknown name is an error.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "widgets/boutons_geometrie.h"
#include "widgets/couleurs.h"

namespace korvalis {

// What a click runs. An empty function means no command.
using Commande = std::function<void()>;

// A font description. A positive size is in points, a negative one in pixels; the style holds
// words among "normal", "bold", "italic", "underline" and "overstrike".
struct Police {
  std::string famille = "Arial";
  int taille = 10;
  std::string style = "normal";
  bool operator==(const Police&) const = default;
};

// A (left colour, right colour) pair.
struct Degrade {
  std::string gauche;
  std::string droite;
  bool operator==(const Degrade&) const = default;
};

inline const Degrade DEGRADE_DEFAUT{"#F2F2F7", "#E5E5EA"};
inline const Degrade DEGRADE_SURVOL_DEFAUT{"#E9E9EF", "#CFCFD7"};
// A disabled button always shows this gradient, whatever its own.
inline const Degrade DEGRADE_DESACTIVE{"#F4F4F6", "#E6E6EA"};

using ValeurOption = std::variant<bool, long long, double, std::string, Degrade, Police, Commande>;
using DictOptions = std::map<std::string, ValeurOption>;

// Options of ordinary push buttons that the action buttons accept and drop.
inline constexpr std::array<std::string_view, 11> TK_KWARGS_TO_IGNORE = {
    "bd", "bg", "fg", "kind", "padx", "pady", "relief", "borderwidth", "activebackground", "activeforeground",
    "highlightthickness"};
bool est_option_ignoree(std::string_view nom);

// An unknown option name, or a value of the wrong kind for a known one.
class OptionInvalide : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The state value that means "enabled"; any other value disables the button.
inline constexpr std::string_view ETAT_NORMAL = "normal";
// Pointer shapes by name: "hand2" over an enabled button, "" (the default pointer) otherwise.
inline constexpr std::string_view CURSEUR_MAIN = "hand2";
bool est_curseur_connu(std::string_view nom);

// Options of a GradientCanvasButton, at creation and in configure. `width`, `height` and `cursor`
// are the drawing surface's own; `state` is only meaningful in configure (a button starts enabled).
struct OptionsBouton {
  std::optional<std::string> text{};
  std::optional<Commande> command{};
  std::optional<int> width{};
  std::optional<int> height{};
  std::optional<Degrade> gradient{};
  std::optional<Degrade> hover_gradient{};
  std::optional<std::string> text_color{};
  std::optional<std::string> disabled_text_color{};
  std::optional<std::string> border_color{};
  std::optional<std::string> hover_border_color{};
  std::optional<std::string> disabled_border_color{};
  std::optional<Police> font{};
  std::optional<bool> wrap{};
  std::optional<int> wrap_pad{};
  std::optional<std::string> state{};
  std::optional<std::string> cursor{};
};

// `base` with every option given in `prioritaires` replaced.
OptionsBouton fusionner(OptionsBouton base, const OptionsBouton& prioritaires);

// The dictionary form of OptionsBouton. `text` and `state` accept text or numbers (converted to
// text, 42 -> "42"). Throws OptionInvalide for an unknown name or a wrong kind of value.
OptionsBouton options_bouton(const DictOptions& dict);

// Options of make_action_button. `width` up to 60 is in characters, `height` up to 12 in lines
// (see largeur_action_px); `kind` names the button's role and changes nothing in its look.
struct OptionsAction {
  std::optional<Commande> command{};
  std::optional<std::string> kind{};
  std::optional<int> width{};
  std::optional<int> height{};
  std::optional<bool> expand{};
  std::optional<int> min_width{};
  std::optional<int> max_width{};
  std::optional<int> pad_x{};
  std::optional<Degrade> gradient{};
  std::optional<Degrade> hover_gradient{};
  std::optional<std::string> text_color{};
  std::optional<std::string> disabled_text_color{};
  std::optional<std::string> border_color{};
  std::optional<std::string> hover_border_color{};
  std::optional<std::string> disabled_border_color{};
  std::optional<Police> font{};
  std::optional<bool> wrap{};
  std::optional<int> wrap_pad{};
};

// What make_action_button builds: the button's options (sizes in pixels) and how it follows its
// parent's width.
struct BoutonAction {
  std::string kind = "default";
  OptionsBouton bouton;
  bool expand = false;
  int min_width = 180;
  std::optional<int> max_width{};
  int pad_x = 0;
};

// Named options win over the dictionary. In the dictionary `max_width` counts only as a whole
// number (another kind of value leaves no maximum); a name outside OptionsAction and
// TK_KWARGS_TO_IGNORE ("state", "cursor", a typo) throws OptionInvalide.
BoutonAction resoudre_bouton_action(const std::string& texte, const OptionsAction& nommees,
                                    const DictOptions& dict = {});

// Colours and label of one state of the button.
struct Apparence {
  Degrade degrade;
  std::string bordure;
  std::string texte;
  bool operator==(const Apparence&) const = default;
};

// Everything a drawing depends on: when it has not changed, the button is not repainted.
struct CleDessin {
  int largeur = 0;
  int hauteur = 0;
  Degrade degrade;
  std::string bordure;
  std::string texte;
  std::string couleur_texte;
  bool habillage = false;
  int largeur_habillage = 0;
  int retrait = 1;
  Police police;
  bool operator==(const CleDessin&) const = default;
};

// A drawing ready to paint: background, bands over rows 1 .. hauteur - 2, a one-pixel outline
// from (1, 1) to (largeur - 2, hauteur - 2), the label centred on (centre_x, centre_y).
struct Dessin {
  int largeur = 0;
  int hauteur = 0;
  Rgb fond;
  std::vector<Bande> bandes;
  Rgb bordure;
  std::string texte;
  Rgb couleur_texte;
  Police police;
  bool habillage = false;
  int largeur_habillage = 0;
  double centre_x = 0;
  double centre_y = 0;
};

// The state of one button: its options, its enabled/hover state and what it draws.
class ModeleBouton {
 public:
  explicit ModeleBouton(const OptionsBouton& options = {});

  struct Effets {
    bool taille = false;   // the requested size changed
    bool curseur = false;  // the pointer shape changed
  };
  Effets configurer(const OptionsBouton& options);

  // "text" and "state" give the stored label and state; the other options give their value, and
  // the surface's constants ("bg" is the background now shown, "relief" "flat", "bd" 0...).
  // Throws OptionInvalide for an unknown key.
  ValeurOption cget(const std::string& cle) const;

  const std::string& texte() const { return texte_; }
  const std::string& etat() const { return etat_; }
  const std::string& curseur() const { return curseur_; }
  const Commande& commande() const { return commande_; }
  bool actif() const { return etat_ == ETAT_NORMAL; }
  int largeur() const { return largeur_; }
  int hauteur() const { return hauteur_; }

  bool survol() const { return survol_; }
  // True when the flag changed (entering a hovered button changes nothing).
  bool changer_survol(bool survol);

  // True when a given value differs from the stored one (which then changes).
  bool changer_taille(std::optional<int> largeur, std::optional<int> hauteur);

  Apparence apparence() const;
  CleDessin cle(int largeur, int hauteur) const;
  Dessin dessin(int largeur, int hauteur) const;

 private:
  int largeur_ = 140;
  int hauteur_ = 36;
  std::string texte_;
  Commande commande_;
  Degrade degrade_ = DEGRADE_DEFAUT;
  Degrade degrade_survol_ = DEGRADE_SURVOL_DEFAUT;
  std::string couleur_texte_ = "#111111";
  std::string couleur_texte_desactive_ = "#9A9AA0";
  std::string couleur_bordure_ = "#AFAFB5";
  std::string couleur_bordure_survol_ = "#7E7E86";
  std::string couleur_bordure_desactivee_ = "#C9C9CE";
  Police police_;
  bool habillage_ = false;
  int wrap_pad_ = 12;
  std::string etat_{ETAT_NORMAL};
  std::string curseur_{CURSEUR_MAIN};
  bool survol_ = false;
};

}  // namespace korvalis
