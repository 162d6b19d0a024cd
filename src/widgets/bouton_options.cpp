/*
 * Turns button options into a stored button state, and that state into what has to be painted. A
 * dictionary is read entry by entry through strict converters into a struct of optionals, where an
 * empty optional means "not given" all along the way. fusionner and resoudre_bouton_action lay one
 * set of options over another, and the second also fills in defaults. ModeleBouton::configurer
 * then copies only the given options into the model and reports what the surface must update.
 * apparence picks the colours for the current state, and cle, dessin and cget all draw on it, so
 * they agree with one another.
 */
#include "widgets/bouton_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace korvalis {

namespace {

// Being noreturn, it can end the converters below in place of a return value.
[[noreturn]] void mauvais_type(const std::string& nom) {
  throw OptionInvalide("valeur de type inattendu pour l'option " + nom);
}

// A bool is refused, not written as a number: get_if matches only the alternative the variant
// holds.
std::string en_texte(const std::string& nom, const ValeurOption& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* n = std::get_if<long long>(&v)) return std::to_string(*n);
  if (const auto* d = std::get_if<double>(&v)) {
    char tampon[64];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, *d);
    // to_chars writes no terminating zero, so r.ptr marks the end. It gives the shortest text that
    // reads back as the same double: 1.0 becomes "1", 0.1 becomes "0.1".
    return std::string(tampon, r.ptr);
  }
  mauvais_type(nom);
}

// Clamps before narrowing to int, so 5000000 becomes 1000000 and not an overflowed value. A double
// loses its fraction toward zero: 12.9 gives 12, -12.9 gives -12.
int en_entier(const std::string& nom, const ValeurOption& v) {
  if (const auto* n = std::get_if<long long>(&v)) return static_cast<int>(std::clamp<long long>(*n, -1000000, 1000000));
  if (const auto* d = std::get_if<double>(&v)) {
    // NaN would pass through clamp unchanged, and casting it to int is undefined. Infinities are
    // refused here too, not clamped.
    if (!std::isfinite(*d)) mauvais_type(nom);
    return static_cast<int>(std::clamp(*d, -1e6, 1e6));
  }
  mauvais_type(nom);
}

// Whole numbers count as booleans, with any value but 0 true; a double or a text such as "true"
// throws.
bool en_booleen(const std::string& nom, const ValeurOption& v) {
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  if (const auto* n = std::get_if<long long>(&v)) return *n != 0;
  mauvais_type(nom);
}

// No conversion at all: the value must already hold exactly T.
template <class T>
T en(const std::string& nom, const ValeurOption& v) {
  if (const auto* x = std::get_if<T>(&v)) return *x;
  mauvais_type(nom);
}

// The options shared by the button and the factory; false when `nom` is not one of them.
template <class O>
bool lire_option_commune(O& o, const std::string& nom, const ValeurOption& v) {
  if (nom == "command") o.command = en<Commande>(nom, v);
  else if (nom == "gradient") o.gradient = en<Degrade>(nom, v);
  else if (nom == "hover_gradient") o.hover_gradient = en<Degrade>(nom, v);
  else if (nom == "text_color") o.text_color = en<std::string>(nom, v);
  else if (nom == "disabled_text_color") o.disabled_text_color = en<std::string>(nom, v);
  else if (nom == "border_color") o.border_color = en<std::string>(nom, v);
  else if (nom == "hover_border_color") o.hover_border_color = en<std::string>(nom, v);
  else if (nom == "disabled_border_color") o.disabled_border_color = en<std::string>(nom, v);
  else if (nom == "font") o.font = en<Police>(nom, v);
  else if (nom == "wrap") o.wrap = en_booleen(nom, v);
  else if (nom == "wrap_pad") o.wrap_pad = en_entier(nom, v);
  else return false;
  // True means the name was recognised and its value stored. A known name with a wrong kind of
  // value has already thrown, so false can only mean an unknown name, which the caller goes on to
  // try against its own options.
  return true;
}

// Only presence counts: an empty text, a 0 or a false that was given still replaces the target.
template <class T>
void prendre(std::optional<T>& cible, const std::optional<T>& source) {
  if (source) cible = source;
}

[[noreturn]] void inconnue(const std::string& nom) { throw OptionInvalide("option inconnue : " + nom); }

}  // namespace

bool est_option_ignoree(std::string_view nom) {
  return std::find(TK_KWARGS_TO_IGNORE.begin(), TK_KWARGS_TO_IGNORE.end(), nom) != TK_KWARGS_TO_IGNORE.end();
}

bool est_curseur_connu(std::string_view nom) {
  // The empty name is listed because it is the default pointer, which configurer itself sets on a
  // disabled button.
  static constexpr std::string_view connus[] = {"", "arrow", "left_ptr", "hand1", "hand2", "watch", "xterm",
                                                "crosshair", "fleur", "sb_h_double_arrow", "sb_v_double_arrow"};
  return std::find(std::begin(connus), std::end(connus), nom) != std::end(connus);
}

// `base` is taken by value, so the caller's options stay as they were. A field added to
// OptionsBouton needs its line here, or the overriding value is lost.
OptionsBouton fusionner(OptionsBouton base, const OptionsBouton& p) {
  prendre(base.text, p.text);
  prendre(base.command, p.command);
  prendre(base.width, p.width);
  prendre(base.height, p.height);
  prendre(base.gradient, p.gradient);
  prendre(base.hover_gradient, p.hover_gradient);
  prendre(base.text_color, p.text_color);
  prendre(base.disabled_text_color, p.disabled_text_color);
  prendre(base.border_color, p.border_color);
  prendre(base.hover_border_color, p.hover_border_color);
  prendre(base.disabled_border_color, p.disabled_border_color);
  prendre(base.font, p.font);
  prendre(base.wrap, p.wrap);
  prendre(base.wrap_pad, p.wrap_pad);
  prendre(base.state, p.state);
  prendre(base.cursor, p.cursor);
  return base;
}

OptionsBouton options_bouton(const DictOptions& dict) {
  OptionsBouton o;
  for (const auto& [nom, v] : dict) {
    // Ignored names are skipped before any conversion, so their values may be of any kind.
    // Otherwise the call stores a common option as it tests the name.
    if (est_option_ignoree(nom) || lire_option_commune(o, nom, v)) continue;
    if (nom == "text") o.text = en_texte(nom, v);
    else if (nom == "state") o.state = en_texte(nom, v);
    else if (nom == "width") o.width = en_entier(nom, v);
    else if (nom == "height") o.height = en_entier(nom, v);
    else if (nom == "cursor") o.cursor = en<std::string>(nom, v);
    else inconnue(nom);
  }
  if (o.cursor && !est_curseur_connu(*o.cursor)) throw OptionInvalide("curseur inconnu : " + *o.cursor);
  return o;
}

// Works in three layers: the dictionary fills `o`, the named options overwrite it, and value_or
// supplies what neither gave. With a width of 20 in the dictionary and 14 by name, 14 goes on to
// largeur_action_px; with neither, 180 does.
BoutonAction resoudre_bouton_action(const std::string& texte, const OptionsAction& nommees, const DictOptions& dict) {
  OptionsAction o;
  for (const auto& [nom, v] : dict) {
    // "kind" is among the ignored options of an ordinary button, but here it is the factory's own.
    if (nom == "kind") o.kind = en<std::string>(nom, v);
    else if (est_option_ignoree(nom) || lire_option_commune(o, nom, v)) continue;
    else if (nom == "width") o.width = en_entier(nom, v);
    else if (nom == "height") o.height = en_entier(nom, v);
    else if (nom == "expand") o.expand = en_booleen(nom, v);
    else if (nom == "min_width") o.min_width = en_entier(nom, v);
    else if (nom == "max_width") {
      // Only a whole number caps the width.
      if (std::holds_alternative<long long>(v)) o.max_width = en_entier(nom, v);
    } else if (nom == "pad_x") o.pad_x = en_entier(nom, v);
    else inconnue(nom);
  }
  // This has to come after the whole dictionary is read, since that is what makes the named
  // options win.
  prendre(o.command, nommees.command);
  prendre(o.kind, nommees.kind);
  prendre(o.width, nommees.width);
  prendre(o.height, nommees.height);
  prendre(o.expand, nommees.expand);
  prendre(o.min_width, nommees.min_width);
  prendre(o.max_width, nommees.max_width);
  prendre(o.pad_x, nommees.pad_x);
  prendre(o.gradient, nommees.gradient);
  prendre(o.hover_gradient, nommees.hover_gradient);
  prendre(o.text_color, nommees.text_color);
  prendre(o.disabled_text_color, nommees.disabled_text_color);
  prendre(o.border_color, nommees.border_color);
  prendre(o.hover_border_color, nommees.hover_border_color);
  prendre(o.disabled_border_color, nommees.disabled_border_color);
  prendre(o.font, nommees.font);
  prendre(o.wrap, nommees.wrap);
  prendre(o.wrap_pad, nommees.wrap_pad);

  BoutonAction r;
  r.kind = o.kind.value_or("default");
  r.expand = o.expand.value_or(false);
  // The width limits and pad_x are copied as given; only width and height below go through a unit
  // conversion.
  r.min_width = o.min_width.value_or(180);
  r.max_width = o.max_width;
  r.pad_x = o.pad_x.value_or(0);
  OptionsBouton& b = r.bouton;
  b.text = texte;
  b.command = o.command;
  b.width = largeur_action_px(o.width.value_or(180));
  b.height = hauteur_action_px(o.height.value_or(36));
  b.gradient = o.gradient.value_or(DEGRADE_DEFAUT);
  b.hover_gradient = o.hover_gradient.value_or(DEGRADE_SURVOL_DEFAUT);
  // From here on, options nobody gave stay empty, so the model keeps its own colours, font and
  // wrapping. State and cursor are not set either, which leaves the button enabled with the hand
  // pointer.
  b.text_color = o.text_color;
  b.disabled_text_color = o.disabled_text_color;
  b.border_color = o.border_color;
  b.hover_border_color = o.hover_border_color;
  b.disabled_border_color = o.disabled_border_color;
  b.font = o.font;
  b.wrap = o.wrap;
  b.wrap_pad = o.wrap_pad;
  return r;
}

// The member initialisers have already set the defaults, so options left empty keep them. Throws
// OptionInvalide for an unknown cursor.
ModeleBouton::ModeleBouton(const OptionsBouton& options) { configurer(options); }

ModeleBouton::Effets ModeleBouton::configurer(const OptionsBouton& o) {
  Effets effets;
  // Checked before any member is touched, so a refused cursor leaves the button unchanged.
  if (o.cursor && !est_curseur_connu(*o.cursor)) throw OptionInvalide("curseur inconnu : " + *o.cursor);
  if (o.text) texte_ = *o.text;
  if (o.command) commande_ = *o.command;
  if (o.gradient) degrade_ = *o.gradient;
  if (o.hover_gradient) degrade_survol_ = *o.hover_gradient;
  if (o.text_color) couleur_texte_ = *o.text_color;
  if (o.disabled_text_color) couleur_texte_desactive_ = *o.disabled_text_color;
  if (o.border_color) couleur_bordure_ = *o.border_color;
  if (o.hover_border_color) couleur_bordure_survol_ = *o.hover_border_color;
  if (o.disabled_border_color) couleur_bordure_desactivee_ = *o.disabled_border_color;
  if (o.font) police_ = *o.font;
  if (o.wrap) habillage_ = *o.wrap;
  if (o.wrap_pad) wrap_pad_ = *o.wrap_pad;
  if (o.state) {
    etat_ = *o.state;
    // actif() reads etat_, which must therefore be stored first. Giving a state, even the current
    // one, resets the pointer: a "watch" cursor goes back to "hand2" on a new "normal".
    const std::string curseur{actif() ? CURSEUR_MAIN : ""};
    effets.curseur = curseur != curseur_;
    curseur_ = curseur;
  }
  // An explicit pointer shape is applied after the one the state chose.
  if (o.cursor) {
    // The first operand keeps a change already made by the state step above.
    effets.curseur = effets.curseur || *o.cursor != curseur_;
    curseur_ = *o.cursor;
  }
  effets.taille = changer_taille(o.width, o.height);
  return effets;
}

bool ModeleBouton::changer_survol(bool survol) {
  if (survol == survol_) return false;
  survol_ = survol;
  return true;
}

bool ModeleBouton::changer_taille(std::optional<int> largeur, std::optional<int> hauteur) {
  bool change = false;
  if (largeur && *largeur != largeur_) {
    largeur_ = *largeur;
    change = true;
  }
  if (hauteur && *hauteur != hauteur_) {
    hauteur_ = *hauteur;
    change = true;
  }
  return change;
}

Apparence ModeleBouton::apparence() const {
  // Tested before the hover flag, which is still kept while the button is disabled: enabled again
  // under the pointer, it shows its hover look at once.
  if (!actif()) return {DEGRADE_DESACTIVE, couleur_bordure_desactivee_, couleur_texte_desactive_};
  if (survol_) return {degrade_survol_, couleur_bordure_survol_, couleur_texte_};
  return {degrade_, couleur_bordure_, couleur_texte_};
}

// Holds the resolved colours, not the state or the raw options, so a new disabled colour on an
// enabled button leaves the key equal and causes no repaint. A new field that affects dessin must
// also enter this key.
CleDessin ModeleBouton::cle(int largeur, int hauteur) const {
  const Apparence a = apparence();
  CleDessin c;
  c.largeur = largeur;
  c.hauteur = hauteur;
  c.degrade = a.degrade;
  c.bordure = a.bordure;
  c.texte = texte_;
  c.couleur_texte = a.texte;
  c.habillage = habillage_;
  // Without wrapping the width is fixed at 0, so a change of wrap_pad_ alone does not alter the
  // key.
  c.largeur_habillage = habillage_ ? largeur_habillage(largeur, wrap_pad_) : 0;
  c.police = police_;
  return c;
}

// Colour texts are parsed here, not in configurer. The size is the one passed in, which may differ
// from the stored requested size.
Dessin ModeleBouton::dessin(int largeur, int hauteur) const {
  const Apparence a = apparence();
  const Rgb gauche = lire_couleur(a.degrade.gauche);
  Dessin d;
  d.largeur = largeur;
  d.hauteur = hauteur;
  d.fond = gauche;
  d.bandes = bandes_degrade(largeur, gauche, lire_couleur(a.degrade.droite));
  d.bordure = lire_couleur(a.bordure);
  d.texte = texte_;
  d.couleur_texte = lire_couleur(a.texte);
  d.police = police_;
  d.habillage = habillage_;
  d.largeur_habillage = habillage_ ? largeur_habillage(largeur, wrap_pad_) : 0;
  // Pixels run from 0 to largeur - 1, so a width of 140 is centred on 69.5; dividing by 2.0 keeps
  // the half.
  d.centre_x = (largeur - 1) / 2.0;
  d.centre_y = (hauteur - 1) / 2.0;
  return d;
}

// Sizes come back as long long, the variant's whole-number kind, so en_entier accepts them again.
// Not every ignored name can be read: "fg", "padx" or "kind" throws here.
ValeurOption ModeleBouton::cget(const std::string& cle) const {
  if (cle == "text") return texte_;
  if (cle == "state") return etat_;
  if (cle == "command") return commande_;
  if (cle == "width") return static_cast<long long>(largeur_);
  if (cle == "height") return static_cast<long long>(hauteur_);
  if (cle == "gradient") return degrade_;
  if (cle == "hover_gradient") return degrade_survol_;
  if (cle == "text_color") return couleur_texte_;
  if (cle == "disabled_text_color") return couleur_texte_desactive_;
  if (cle == "border_color") return couleur_bordure_;
  if (cle == "hover_border_color") return couleur_bordure_survol_;
  if (cle == "disabled_border_color") return couleur_bordure_desactivee_;
  if (cle == "font") return police_;
  if (cle == "wrap") return habillage_;
  if (cle == "wrap_pad") return static_cast<long long>(wrap_pad_);
  if (cle == "cursor") return curseur_;
  // The drawing surface's own settings: no border, no focus ring, flat, the gradient's left colour
  // behind the bands.
  if (cle == "bg" || cle == "background") return couleur_hex(lire_couleur(apparence().degrade.gauche));
  if (cle == "relief") return std::string("flat");
  if (cle == "bd" || cle == "borderwidth" || cle == "highlightthickness") return 0LL;
  inconnue(cle);
}

}  // namespace korvalis
