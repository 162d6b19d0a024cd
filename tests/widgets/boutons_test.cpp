// The arithmetic and the option handling of the action buttons, without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/bouton_options.h"
#include "widgets/boutons_geometrie.h"
#include "widgets/couleurs.h"

namespace korvalis {
namespace {

// A small number is a count of characters or lines, a larger one is already in pixels. Widths up
// to 60 are multiplied by 14 with a floor of 28, heights up to 12 by 18 with a floor of 24. So 3
// gives 42 by 54, while 1 would give 14 by 18 and is raised to 28 by 24. The rows 12 and 13, then
// 60 and 61, sit on either side of the two limits.
TEST(TailleBoutonAction, LargeursEnCaracteresEtHauteursEnLignes) {
  struct Cas {
    int donnee;
    int largeur;
    int hauteur;
  };
  const std::vector<Cas> cas = {
      {14, 196, 14},  // 14 lines is beyond 12: pixels
      {3, 42, 54},    {2, 28, 36}, {1, 28, 24}, {0, 28, 24}, {-5, 28, 24},
      {12, 168, 216}, {13, 182, 13},
      {60, 840, 60},  {61, 61, 61}, {180, 180, 180}};
  for (const auto& c : cas) {
    EXPECT_EQ(largeur_action_px(c.donnee), c.largeur) << c.donnee;
    EXPECT_EQ(hauteur_action_px(c.donnee), c.hauteur) << c.donnee;
  }
}

// Reading strips surrounding blanks and one optional "#", then wants exactly six hexadecimal
// digits. Anything else gives the fallback colour, with no exception. The "#+1+2+3" row has the
// right length, and guards against a number parser that would accept "+1" as a pair of digits.
TEST(Couleurs, LectureEtRepli) {
  struct Cas {
    const char* texte;
    Rgb attendu;
  };
  const std::vector<Cas> cas = {
      {"#F2F2F7", {242, 242, 247}},
      {"  #afafb5\t", {175, 175, 181}},
      {"7E7E86", {126, 126, 134}},
      {"#000000", {0, 0, 0}},
      {"#FFF", COULEUR_REPLI},
      {"", COULEUR_REPLI},
      {"#", COULEUR_REPLI},
      {"#GGGGGG", COULEUR_REPLI},
      {"##AFAFB5", COULEUR_REPLI},  // only one "#" is taken off
      {"#AFAFB5FF", COULEUR_REPLI},
      {"white", COULEUR_REPLI},
      {"#+1+2+3", COULEUR_REPLI},
  };
  for (const auto& c : cas) EXPECT_EQ(lire_couleur(c.texte), c.attendu) << c.texte;
  // The table compares with the constant itself, so its actual value is pinned separately here.
  EXPECT_EQ(COULEUR_REPLI, (Rgb{242, 242, 247}));
}

TEST(Couleurs, EcritureEnMinusculesSurSixChiffres) {
  EXPECT_EQ(couleur_hex({10, 11, 12}), "#0a0b0c");
  EXPECT_EQ(couleur_hex({255, 0, 171}), "#ff00ab");
  EXPECT_EQ(couleur_hex(lire_couleur("#C9C9CE")), "#c9c9ce");
  // Components outside 0 to 255 are clamped, not wrapped: 300 becomes ff and -4 becomes 00.
  EXPECT_EQ(couleur_hex({300, -4, 128}), "#ff0080");
}

// The bands must cover the pixels from 1 to x1 without gap or overlap, leaving a pixel free on
// each side for ordinary widths. The test works out x1, the span and the step by itself, then
// checks each band start and each join between neighbours for the widths 2 to 2000.
TEST(Degrade, BandesContiguesDeDeuxPixelsAuMoins) {
  for (int largeur = 2; largeur <= 2000; ++largeur) {
    const auto bandes = bandes_degrade(largeur, {0, 0, 0}, {255, 255, 255});
    ASSERT_FALSE(bandes.empty()) << largeur;
    // The lower bounds matter for tiny widths: at 2, x1 would be 0 and the span -1, and both are
    // raised to 1.
    const int x1 = std::max(1, largeur - 2);
    const int span = std::max(1, x1 - 1);
    // Whole division, so the step grows only when the span reaches the next multiple of 48: a span
    // of 143 gives 2, a span of 144 gives 3.
    const int pas = std::max(2, span / 48);
    EXPECT_EQ(bandes.front().x_debut, 1) << largeur;
    // The last band is cut at x1, so it may be narrower than the step.
    EXPECT_EQ(bandes.back().x_fin, x1) << largeur;
    for (std::size_t i = 0; i < bandes.size(); ++i) {
      EXPECT_EQ(bandes[i].x_debut, 1 + static_cast<int>(i) * pas) << largeur;
      if (i + 1 < bandes.size()) EXPECT_EQ(bandes[i].x_fin + 1, bandes[i + 1].x_debut) << largeur;
    }
    // Wide buttons keep to about 48 bands instead of one per pixel.
    if (span >= 96) EXPECT_LE(bandes.size(), 97u) << largeur;
  }
  EXPECT_EQ(bandes_degrade(140, {}, {}).size(), 69u);   // step 2
  // x1 is 998 and the span 997, and 997 / 48 gives 20. The bands start at 1, 21 and so on up to
  // 981, and the last one covers 981 to 998.
  EXPECT_EQ(bandes_degrade(1000, {}, {}).size(), 50u);  // step 20
}

// A band takes the colour computed at its first pixel, with t = (x - 1) / span, and each component
// is cut down to a whole number, not rounded. Rounding would turn the 14.9 below into 15 and fail.
TEST(Degrade, CouleursTronqueesDeGaucheADroite) {
  // 100 pixels: span 1 .. 98 = 97, step 2.
  const auto bandes = bandes_degrade(100, {0, 10, 200}, {255, 20, 100});
  ASSERT_EQ(bandes.size(), 49u);
  EXPECT_EQ(bandes[0], (Bande{1, 2, {0, 10, 200}}));
  // x = 49: t = 48 / 97; 255 * t = 126.18, 10 + 10 * t = 14.9, 200 - 100 * t = 150.5.
  EXPECT_EQ(bandes[24], (Bande{49, 50, {126, 14, 150}}));
  // The last band starts at x = 97, t = 96 / 97, and stops at x1 = 98.
  EXPECT_EQ(bandes.back(), (Bande{97, 98, {252, 19, 101}}));
  // A button of 2 or 3 pixels still has its one band.
  EXPECT_EQ(bandes_degrade(2, {1, 2, 3}, {4, 5, 6}), (std::vector<Bande>{{1, 1, {1, 2, 3}}}));
  EXPECT_EQ(bandes_degrade(3, {1, 2, 3}, {4, 5, 6}), (std::vector<Bande>{{1, 1, {1, 2, 3}}}));
}

// The wrap width is the button width less the padding, and never under 10: 140 - 12 gives 128,
// while 20 - 12 gives 8 and is raised to 10.
TEST(Degrade, LargeurHabillage) {
  EXPECT_EQ(largeur_habillage(140, 12), 128);
  EXPECT_EQ(largeur_habillage(20, 12), 10);
  EXPECT_EQ(largeur_habillage(5, 0), 10);
}

// The arguments are the available width, the minimum, the optional maximum and the padding. The
// padding comes off first (500 - 20 = 480), then the minimum raises the result, then the maximum
// lowers it. Widths of 0 and 1 give no target at all, whereas 2 already does.
TEST(SuiviLargeur, CibleBorneeParMinimumEtMaximum) {
  EXPECT_EQ(largeur_suivie(1, 180, std::nullopt, 0), std::nullopt);
  EXPECT_EQ(largeur_suivie(0, 180, std::nullopt, 0), std::nullopt);
  EXPECT_EQ(largeur_suivie(500, 180, std::nullopt, 20), 480);
  EXPECT_EQ(largeur_suivie(150, 180, std::nullopt, 0), 180);
  EXPECT_EQ(largeur_suivie(500, 180, 300, 0), 300);
  EXPECT_EQ(largeur_suivie(2, 180, 100, 0), 100);  // the maximum caps the minimum too
}

// The named options are laid over the dictionary field by field: only the text is named, so the
// state and the width still come from the dictionary.
TEST(OptionsBouton, DictionnaireLesNommeesGagnent) {
  const auto dict = options_bouton({{"text", "du dictionnaire"}, {"state", "disabled"}, {"width", 200}});
  const auto o = fusionner(dict, {.text = "nommé"});
  EXPECT_EQ(o.text, "nommé");
  EXPECT_EQ(o.state, "disabled");
  EXPECT_EQ(o.width, 200);
}

TEST(OptionsBouton, OptionsIgnoreesEtInconnues) {
  DictOptions ignorees;
  // The ignored names get a text value here and "bd" a whole number: an ignored option is dropped
  // whatever the type of its value.
  for (auto nom : TK_KWARGS_TO_IGNORE) ignorees[std::string(nom)] = std::string("quelque chose");
  ignorees["bd"] = 3LL;
  const auto o = options_bouton(ignorees);
  // These fields are optionals, so this checks that they are unset, not that they hold empty or
  // zero values.
  EXPECT_FALSE(o.text || o.state || o.width || o.height || o.cursor || o.gradient || o.text_color);

  // Three separate refusals: an unknown name, a known name with a value of the wrong type, and a
  // cursor name that is not recognised.
  EXPECT_THROW(options_bouton({{"colour", "#FFFFFF"}}), OptionInvalide);
  EXPECT_THROW(options_bouton({{"width", "large"}}), OptionInvalide);
  EXPECT_THROW(options_bouton({{"cursor", "licorne"}}), OptionInvalide);
  try {
    options_bouton({{"txt", "x"}});
    FAIL();
  } catch (const OptionInvalide& e) {
    // The message has to quote the offending name, so that a misspelt option can be found from the
    // error alone.
    EXPECT_NE(std::string(e.what()).find("txt"), std::string::npos);
  }
}

// Numbers given for text options are turned into text, and no check is made that a state is a
// known word: 1.5 is kept as "1.5". A gradient has no text form and is refused.
TEST(OptionsBouton, TexteEtEtatConvertisEnTexte) {
  const auto o = options_bouton({{"text", 42}, {"state", 1.5}});
  EXPECT_EQ(o.text, "42");
  EXPECT_EQ(o.state, "1.5");
  EXPECT_THROW(options_bouton({{"text", Degrade{"#000000", "#FFFFFF"}}}), OptionInvalide);
}

// std::get throws when the variant holds another type, so the cget checks fix the type of each
// default as well as its value: "wrap" must be a bool, and "wrap_pad" a long long.
TEST(ModeleBouton, ValeursParDefaut) {
  const ModeleBouton m;
  EXPECT_EQ(m.largeur(), 140);
  EXPECT_EQ(m.hauteur(), 36);
  EXPECT_EQ(m.texte(), "");
  EXPECT_TRUE(m.actif());
  EXPECT_FALSE(m.commande());
  EXPECT_EQ(std::get<Police>(m.cget("font")), (Police{"Arial", 10, "normal"}));
  EXPECT_EQ(std::get<Degrade>(m.cget("gradient")), (Degrade{"#F2F2F7", "#E5E5EA"}));
  EXPECT_EQ(std::get<Degrade>(m.cget("hover_gradient")), (Degrade{"#E9E9EF", "#CFCFD7"}));
  EXPECT_EQ(std::get<std::string>(m.cget("text_color")), "#111111");
  EXPECT_EQ(std::get<std::string>(m.cget("disabled_text_color")), "#9A9AA0");
  EXPECT_EQ(std::get<std::string>(m.cget("border_color")), "#AFAFB5");
  EXPECT_EQ(std::get<std::string>(m.cget("hover_border_color")), "#7E7E86");
  EXPECT_EQ(std::get<std::string>(m.cget("disabled_border_color")), "#C9C9CE");
  EXPECT_EQ(std::get<bool>(m.cget("wrap")), false);
  EXPECT_EQ(std::get<long long>(m.cget("wrap_pad")), 12);
  EXPECT_EQ(std::get<std::string>(m.cget("cursor")), "hand2");
  EXPECT_EQ(std::get<std::string>(m.cget("relief")), "flat");
  EXPECT_EQ(std::get<long long>(m.cget("highlightthickness")), 0);
  EXPECT_THROW(m.cget("couleur"), OptionInvalide);
}

TEST(ModeleBouton, AspectSelonEtatEtSurvol) {
  ModeleBouton m({.gradient = Degrade{"#112233", "#445566"},
                  .hover_gradient = Degrade{"#778899", "#AABBCC"},
                  .text_color = "#010203",
                  .border_color = "#0A0A0A",
                  .hover_border_color = "#0B0B0B"});
  EXPECT_EQ(m.apparence(), (Apparence{{"#112233", "#445566"}, "#0A0A0A", "#010203"}));
  EXPECT_TRUE(m.changer_survol(true));
  // The return value says whether the flag changed, so repeating the same hover state reports
  // nothing.
  EXPECT_FALSE(m.changer_survol(true));
  EXPECT_EQ(m.apparence(), (Apparence{{"#778899", "#AABBCC"}, "#0B0B0B", "#010203"}));
  // Any state but "normal" disables, with the fixed grey gradient whatever the button's own.
  for (const char* etat : {"disabled", "readonly", "active", "Normal", ""}) {
    m.configurer({.state = etat});
    EXPECT_FALSE(m.actif()) << etat;
    EXPECT_EQ(m.apparence(), (Apparence{{"#F4F4F6", "#E6E6EA"}, "#C9C9CE", "#9A9AA0"})) << etat;
    EXPECT_EQ(m.curseur(), "") << etat;
    // "bg" follows the current look: it is the first colour of the disabled gradient, written back
    // in lower case.
    EXPECT_EQ(std::get<std::string>(m.cget("bg")), "#f4f4f6");
  }
  // The hover flag kept its value while disabled: "normal" brings back the hover look.
  const auto effets = m.configurer({.state = "normal"});
  // The cursor goes from "" back to "hand2", and the returned effects report that change.
  EXPECT_TRUE(effets.curseur);
  EXPECT_EQ(m.curseur(), "hand2");
  EXPECT_EQ(m.apparence().degrade, (Degrade{"#778899", "#AABBCC"}));
}

// The drawing key stands for what a drawing shows: equal keys mean the same picture, so a new
// visible property that is left out of the key would make a changed button look unchanged.
TEST(ModeleBouton, CleDeDessinInchangeeQuandRienNeChange) {
  ModeleBouton m({.text = "Valider"});
  const CleDessin avant = m.cle(140, 36);
  m.configurer({.text = "Valider"});
  EXPECT_EQ(m.cle(140, 36), avant);
  // The hover flag changes while disabled, but the disabled look does not depend on it.
  m.configurer({.state = "disabled"});
  const CleDessin desactive = m.cle(140, 36);
  m.changer_survol(true);
  EXPECT_EQ(m.cle(140, 36), desactive);
  // Everything the drawing shows is in the key.
  EXPECT_NE(m.cle(141, 36), desactive);
  m.configurer({.font = Police{"Arial", 12, "bold"}});
  EXPECT_NE(m.cle(140, 36), desactive);
  // A fresh reference taken after the font change, so that the next inequality can only come from
  // wrapping.
  const CleDessin p = m.cle(140, 36);
  m.configurer({.wrap = true});
  EXPECT_NE(m.cle(140, 36), p);
  // The default padding of 12 comes off the 140 pixels passed to the key.
  EXPECT_EQ(m.cle(140, 36).largeur_habillage, 128);
}

TEST(ModeleBouton, DessinDuBoutonDesactive) {
  ModeleBouton m({.text = "🗑 SUPPRIMER", .width = 60, .height = 30});
  m.configurer({.state = "disabled"});
  const Dessin d = m.dessin(60, 30);
  // The plain background is the first colour of the gradient.
  EXPECT_EQ(d.fond, (Rgb{0xF4, 0xF4, 0xF6}));
  EXPECT_EQ(d.bordure, (Rgb{0xC9, 0xC9, 0xCE}));
  EXPECT_EQ(d.couleur_texte, (Rgb{0x9A, 0x9A, 0xA0}));
  EXPECT_EQ(d.bandes, bandes_degrade(60, {0xF4, 0xF4, 0xF6}, {0xE6, 0xE6, 0xEA}));
  // The centre is that of the pixel indices 0 to 59, hence (60 - 1) / 2 = 29.5 and not 30. The
  // height follows the same rule: (30 - 1) / 2 = 14.5.
  EXPECT_DOUBLE_EQ(d.centre_x, 29.5);
  EXPECT_DOUBLE_EQ(d.centre_y, 14.5);
  // An unreadable colour is drawn as the fallback.
  ModeleBouton faux({.gradient = Degrade{"rouge", "#12"}, .border_color = "#XYZXYZ"});
  const Dessin f = faux.dessin(60, 30);
  EXPECT_EQ(f.fond, COULEUR_REPLI);
  EXPECT_EQ(f.bordure, COULEUR_REPLI);
  // Both ends of the gradient fall back to the same colour, so the bands in between have nothing
  // to interpolate and keep it too.
  for (const auto& b : f.bandes) EXPECT_EQ(b.couleur, COULEUR_REPLI);
}

TEST(ModeleBouton, ConfigurationRefuseeNeChangeRien) {
  ModeleBouton m({.text = "A"});
  // The valid text and the bad cursor come in one call: the whole set must be checked before any
  // of it is stored, otherwise "B" would remain after the exception.
  EXPECT_THROW(m.configurer({.text = "B", .cursor = "licorne"}), OptionInvalide);
  EXPECT_EQ(m.texte(), "A");
  // The size effect is reported only for a real change: 140 to 200 counts, 200 to 200 does not.
  EXPECT_TRUE(m.configurer({.width = 200}).taille);
  EXPECT_FALSE(m.configurer({.width = 200}).taille);
  // An absent width means "keep the current one", and 36 is already the default height, so nothing
  // changes.
  EXPECT_FALSE(m.changer_taille(std::nullopt, 36));
  EXPECT_TRUE(m.changer_taille(std::nullopt, 40));
}

// With no options an action button is 180 wide, against 140 for the bare model. Both 180 and 36
// lie above the limits for characters and lines, so they read the same as pixels.
TEST(BoutonAction, TaillesEtValeursParDefaut) {
  const auto d = resoudre_bouton_action("OK", {});
  EXPECT_EQ(d.kind, "default");
  EXPECT_EQ(d.bouton.width, 180);
  EXPECT_EQ(d.bouton.height, 36);
  EXPECT_EQ(d.bouton.text, "OK");
  EXPECT_FALSE(d.expand);
  EXPECT_EQ(d.min_width, 180);
  EXPECT_EQ(d.max_width, std::nullopt);
  EXPECT_EQ(d.pad_x, 0);
  EXPECT_EQ(d.bouton.gradient, DEGRADE_DEFAUT);
  EXPECT_EQ(d.bouton.hover_gradient, DEGRADE_SURVOL_DEFAUT);

  const auto c = resoudre_bouton_action("OK", {.width = 14, .height = 2});
  EXPECT_EQ(c.bouton.width, 196);
  EXPECT_EQ(c.bouton.height, 36);
  // Dictionary sizes go through the same conversion as named ones: 3 characters make 42 pixels,
  // and 1 line makes 18, raised to 24.
  EXPECT_EQ(resoudre_bouton_action("OK", {}, {{"width", 3}, {"height", 1}}).bouton.width, 42);
  EXPECT_EQ(resoudre_bouton_action("OK", {}, {{"width", 3}, {"height", 1}}).bouton.height, 24);
}

// The kind is carried through unchanged, even an unknown one, and has no influence on size or
// colours. Code that wants to tell kinds apart has to read the kind field, not the look.
TEST(BoutonAction, LesCinqGenresDonnentLeMemeBouton) {
  const auto reference = resoudre_bouton_action("✅ VALIDER", {.width = 20});
  for (const char* genre : {"valid", "quit", "reset", "auto", "default", "inconnu"}) {
    const auto b = resoudre_bouton_action("✅ VALIDER", {.kind = genre, .width = 20});
    EXPECT_EQ(b.kind, genre);
    EXPECT_EQ(b.bouton.width, reference.bouton.width);
    EXPECT_EQ(b.bouton.gradient, reference.bouton.gradient);
    EXPECT_EQ(b.bouton.hover_gradient, reference.bouton.hover_gradient);
    EXPECT_EQ(b.bouton.border_color, reference.bouton.border_color);
    EXPECT_EQ(b.bouton.text_color, reference.bouton.text_color);
  }
}

TEST(BoutonAction, DictionnaireIgnoreesInconnuesEtMaximum) {
  // One dictionary mixes options that are applied, options accepted without effect and a named
  // width that must win: 10 characters give 140, where the dictionary's 30 would have given 420.
  const auto b = resoudre_bouton_action(
      "X", {.width = 10},
      {{"width", 30}, {"kind", "quit"}, {"bg", "#FF0000"}, {"fg", "white"}, {"padx", 8}, {"pady", 4},
       {"relief", "ridge"}, {"borderwidth", 2}, {"font", Police{"Arial", 12, "bold"}}, {"wrap", true},
       {"text_color", "#222222"}, {"expand", true}, {"max_width", 400.5}, {"pad_x", 10}});
  EXPECT_EQ(b.bouton.width, 140);  // the named width wins
  EXPECT_EQ(b.kind, "quit");
  EXPECT_EQ(b.bouton.font, (Police{"Arial", 12, "bold"}));
  EXPECT_EQ(b.bouton.wrap, true);
  EXPECT_EQ(b.bouton.text_color, "#222222");
  EXPECT_TRUE(b.expand);
  EXPECT_EQ(b.max_width, std::nullopt);  // not a whole number: no maximum
  EXPECT_EQ(b.pad_x, 10);
  EXPECT_EQ(resoudre_bouton_action("X", {}, {{"max_width", 400}}).max_width, 400);

  // "state" is refused here although options_bouton accepts it: a state is set by configuring the
  // button afterwards.
  EXPECT_THROW(resoudre_bouton_action("X", {}, {{"state", "disabled"}}), OptionInvalide);
  EXPECT_THROW(resoudre_bouton_action("X", {}, {{"widht", 10}}), OptionInvalide);
  EXPECT_THROW(resoudre_bouton_action("X", {}, {{"expand", "oui"}}), OptionInvalide);
}

}  // namespace
}  // namespace korvalis
