// The action button as a widget: what it paints, how it answers clicks, hover and configuration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "support/faux_dialogues.h"
#include "ui_outils.h"
#include "widgets/boutons_geometrie.h"
#include "widgets/ui_buttons.h"

namespace korvalis {
namespace {

using test::attendre;
using test::attendre_dessin;
using test::hex;

// A shown window holding the buttons of one test, away from the pointer so that no button starts
// hovered.
struct Fenetre {
  // Owns the window. The tests create their buttons as its children, so Qt deletes them with it
  // and the raw pointers are never deleted by hand.
  std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
  Fenetre() {
    const QPoint pointeur = QCursor::pos();
    w->setGeometry(pointeur.x() + 50, pointeur.y() + 50, 700, 200);
    w->show();
  }
};

// Presses at the centre of the widget. sendEvent returns only once the handler has run, so the
// caller can check the effect on the next line without running the event loop.
void presser(QWidget* w, Qt::MouseButton bouton = Qt::LeftButton) {
  const QPointF local(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent e(QEvent::MouseButtonPress, local, w->mapToGlobal(local), bouton, bouton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

void relacher(QWidget* w) {
  const QPointF local(w->width() / 2.0, w->height() / 2.0);
  // The held buttons are NoButton here, unlike in a press, because Qt describes the state after
  // the event and the left button is already up.
  QMouseEvent e(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Only the event is sent; the real pointer stays where it is, outside the window.
void entrer(QWidget* w) {
  const QPointF local(2, 2);
  QEnterEvent e(local, local, w->mapToGlobal(local));
  QApplication::sendEvent(w, &e);
}

void sortir(QWidget* w) {
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(w, &e);
}

// Waits for any scheduled redraw first, otherwise the picture could still show the look from
// before the last config or hover change.
QImage image(GradientCanvasButton* b) {
  attendre_dessin(b);
  return b->grab().toImage();
}

// The gradient, border and background of an image of the button, checked pixel by pixel against
// the arithmetic (the label is left out: rows around the middle are skipped).
void verifier_fond(const QImage& img, const std::string& gauche, const std::string& droite,
                   const std::string& bordure) {
  const int w = img.width();
  const int h = img.height();
  // The border is a one-pixel ring, one pixel inside the edge. For a 200 x 40 button it runs along
  // rows 1 and 38 and columns 1 and 198.
  for (int x = 1; x <= w - 2; ++x) {
    EXPECT_EQ(hex(img, x, 1), bordure) << "x=" << x;
    EXPECT_EQ(hex(img, x, h - 2), bordure) << "x=" << x;
  }
  for (int y = 1; y <= h - 2; ++y) {
    EXPECT_EQ(hex(img, 1, y), bordure) << "y=" << y;
    EXPECT_EQ(hex(img, w - 2, y), bordure) << "y=" << y;
  }
  // The outer ring shows the background: the gradient's left colour.
  const std::string fond = couleur_hex(lire_couleur(gauche));
  EXPECT_EQ(hex(img, 0, 0), fond);
  EXPECT_EQ(hex(img, w - 1, h - 1), fond);
  for (const Bande& b : bandes_degrade(w, lire_couleur(gauche), lire_couleur(droite))) {
    // Both ends of a band are inclusive. Clipping to 2 .. w - 3 keeps the border and the outer
    // ring out when a band reaches the edge.
    for (int x = std::max(2, b.x_debut); x <= std::min(w - 3, b.x_fin); ++x) {
      for (int y : {2, 3, h - 4, h - 3}) EXPECT_EQ(hex(img, x, y), couleur_hex(b.couleur)) << "x=" << x << " y=" << y;
    }
  }
}

// Pixels of the label: those clearly darker than the gradient behind them.
struct Encre {
  // The minima start above and the maxima below any real coordinate, so the first ink pixel
  // replaces them all. x_max still at -1 means that no ink was found, which callers check before
  // using the box.
  int x_min = 1 << 20, x_max = -1, y_min = 1 << 20, y_max = -1;
  int plus_sombre = 1 << 20;  // smallest r + g + b
  Rgb couleur;
};

Encre encre(const QImage& img, const std::string& gauche, const std::string& droite) {
  Encre e;
  const auto bandes = bandes_degrade(img.width(), lire_couleur(gauche), lire_couleur(droite));
  for (const Bande& b : bandes) {
    for (int x = std::max(3, b.x_debut); x <= std::min(img.width() - 4, b.x_fin); ++x) {
      for (int y = 3; y <= img.height() - 4; ++y) {
        const Rgb p = test::pixel(img, x, y);
        const int somme = p.r + p.g + p.b;
        // A pixel is ink only if its sum is at least 60 below that of its own band. On #F2F2F7
        // (242 + 242 + 247 = 731) that means 671 or less.
        if (somme + 60 > b.couleur.r + b.couleur.g + b.couleur.b) continue;
        e.x_min = std::min(e.x_min, x);
        e.x_max = std::max(e.x_max, x);
        e.y_min = std::min(e.y_min, y);
        e.y_max = std::max(e.y_max, y);
        if (somme < e.plus_sombre) {
          e.plus_sombre = somme;
          e.couleur = p;
        }
      }
    }
  }
  return e;
}

// Compares channel by channel with a margin, since the smoothed edges of thin letters may leave no
// pixel at the exact text colour.
void proche(Rgb a, Rgb b, int tolerance) {
  EXPECT_NEAR(a.r, b.r, tolerance);
  EXPECT_NEAR(a.g, b.g, tolerance);
  EXPECT_NEAR(a.b, b.b, tolerance);
}

TEST(BoutonDessin, AspectDesactiveLuDansLImage) {
  Fenetre f;
  auto* b = make_action_button(f.w.get(), "", {.width = 200, .height = 40});
  // A hidden button draws nothing, so it must be shown before its image is read.
  b->show();
  b->config({.state = "disabled"});
  const QImage img = image(b);
  ASSERT_EQ(img.size(), QSize(200, 40));
  verifier_fond(img, "#F4F4F6", "#E6E6EA", "#c9c9ce");
  // Whatever the button's own gradient.
  b->config({.gradient = Degrade{"#FF0000", "#00FF00"}, .border_color = "#0000FF"});
  // Compares whole images: custom gradient and border colours must not change a single pixel while
  // the button is disabled.
  EXPECT_EQ(image(b), img);
}

TEST(BoutonDessin, AspectSelonSurvolEtEtat) {
  Fenetre f;
  auto* b = make_action_button(f.w.get(), "", {.width = 160});
  b->show();
  verifier_fond(image(b), "#F2F2F7", "#E5E5EA", "#afafb5");
  entrer(b);
  EXPECT_TRUE(b->survol());
  verifier_fond(image(b), "#E9E9EF", "#CFCFD7", "#7e7e86");
  b->config({.state = "disabled"});
  verifier_fond(image(b), "#F4F4F6", "#E6E6EA", "#c9c9ce");
  // "normal" restores the look of the current hover state.
  b->config({.state = "normal"});
  // No new Enter event was sent: the hover state has to survive the time spent disabled for these
  // colours to come back.
  verifier_fond(image(b), "#E9E9EF", "#CFCFD7", "#7e7e86");
  sortir(b);
  verifier_fond(image(b), "#F2F2F7", "#E5E5EA", "#afafb5");
}

TEST(BoutonDessin, LibelleCentreDansLaCouleurDeLEtat) {
  Fenetre f;
  auto* b = make_action_button(f.w.get(), "HHHHHH", {.width = 200, .height = 40, .font = Police{"Arial", 14, "bold"}});
  b->show();
  const Encre actif = encre(image(b), "#F2F2F7", "#E5E5EA");
  // Fatal on purpose: without ink the box keeps its starting values and the centres below would
  // mean nothing.
  ASSERT_GE(actif.x_max, 0) << "no label drawn";
  proche(actif.couleur, {0x11, 0x11, 0x11}, 12);
  // Columns 0 to 199 have their middle at 99.5, and rows 0 to 39 at 19.5.
  EXPECT_NEAR((actif.x_min + actif.x_max) / 2.0, 99.5, 2.0);
  EXPECT_NEAR((actif.y_min + actif.y_max) / 2.0, 19.5, 2.0);

  b->config({.state = "disabled"});
  const QImage img = image(b);
  verifier_fond(img, "#F4F4F6", "#E6E6EA", "#c9c9ce");
  // The disabled text colour is lighter than the gradient only by little: compare the darkest ink.
  Encre desactive;
  // Same three-pixel margin as in encre, written out for a 200 x 40 image.
  for (int x = 3; x < 197; ++x)
    for (int y = 3; y < 37; ++y) {
      const Rgb p = test::pixel(img, x, y);
      if (p.r + p.g + p.b < desactive.plus_sombre) {
        desactive.plus_sombre = p.r + p.g + p.b;
        desactive.couleur = p;
      }
    }
  // A missing label fails here too: the darkest pixel left would be the gradient's #E6E6EA, 230 in
  // red against the 154 expected.
  proche(desactive.couleur, {0x9A, 0x9A, 0xA0}, 12);
}

TEST(BoutonDessin, LibelleHabilleSurPlusieursLignes) {
  Fenetre f;
  auto* b = make_action_button(f.w.get(), "MMMM MMMM MMMM", {.width = 90, .height = 80, .wrap = true});
  b->show();
  const Encre e = encre(image(b), "#F2F2F7", "#E5E5EA");
  ASSERT_GE(e.x_max, 0);
  // Measures the painted letters, not the layout: the widest line must fit the wrapping width
  // computed for a 90 pixel button.
  EXPECT_LE(e.x_max - e.x_min, largeur_habillage(90, 12));
  EXPECT_GT(e.y_max - e.y_min, 20);  // more than one line
  EXPECT_NEAR((e.x_min + e.x_max) / 2.0, 44.5, 3.0);
}

TEST(BoutonDessin, LesCinqGenresSeRessemblent) {
  Fenetre f;
  std::vector<QImage> images;
  for (const char* genre : {"valid", "quit", "reset", "auto", "default"}) {
    auto* b = make_action_button(f.w.get(), "✅ VALIDER", {.kind = genre, .width = 12});
    b->show();
    EXPECT_EQ(b->property("kind").toString().toStdString(), genre);
    images.push_back(image(b));
  }
  // The kind is kept as a property but must not affect the painting, so all the images are
  // compared with the first, pixel for pixel.
  for (const auto& img : images) EXPECT_EQ(img, images.front());
}

TEST(BoutonClic, LaCommandeCourtAuPressionPasAuRelachement) {
  Fenetre f;
  int appels = 0;
  auto* b = make_action_button(f.w.get(), "OK", {.command = [&] { ++appels; }});
  b->show();
  presser(b);
  EXPECT_EQ(appels, 1);
  relacher(b);
  EXPECT_EQ(appels, 1);
  // The right button must leave the count at 1; invoke then runs the command without any mouse
  // event and reports true.
  presser(b, Qt::RightButton);
  EXPECT_EQ(appels, 1);
  EXPECT_TRUE(b->invoke());
  EXPECT_EQ(appels, 2);
}

TEST(BoutonClic, DesactiveIgnoreClicsEtInvokeEtMontreLeCurseurParDefaut) {
  Fenetre f;
  int appels = 0;
  auto* b = make_action_button(f.w.get(), "OK", {.command = [&] { ++appels; }});
  EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
  b->config({.state = "disabled"});
  presser(b);
  EXPECT_FALSE(b->invoke());
  EXPECT_EQ(appels, 0);
  EXPECT_EQ(b->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(b->etat(), "disabled");
  // std::get throws if the variant holds another type, so this checks the type of the option as
  // well as its value.
  EXPECT_EQ(std::get<std::string>(b->cget("state")), "disabled");
  b->config({.state = "normal"});
  EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
  presser(b);
  EXPECT_EQ(appels, 1);
  // Without a command nothing runs.
  auto* vide = make_action_button(f.w.get(), "Rien");
  presser(vide);
  // invoke returns false here although the button is enabled: the result tells whether a command
  // ran, not what the state is.
  EXPECT_FALSE(vide->invoke());
}

TEST(BoutonClic, ExceptionDeLaCommandeMontreErreurEtLeBoutonResteUtilisable) {
  // Declared before the window, so it outlives the button whose error messages it records.
  test::FauxDialogues dialogues;
  Fenetre f;
  int appels = 0;
  auto* b = make_action_button(f.w.get(), "💾 ENREGISTRER", {.command = [&] {
                                                        ++appels;
                                                        throw std::runtime_error("disque plein");
                                                      }});
  b->show();
  presser(b);
  // The second press shows that an exception leaves the button clickable: two calls, two messages.
  presser(b);
  EXPECT_EQ(appels, 2);
  const auto erreurs = dialogues.appels(test::Genre::Erreur);
  ASSERT_EQ(erreurs.size(), 2u);
  EXPECT_EQ(erreurs[0].titre, "Erreur");
  EXPECT_EQ(erreurs[0].texte, "Erreur lors de l'action du bouton :\ndisque plein");
  EXPECT_TRUE(b->actif());
  // invoke does not catch.
  EXPECT_THROW(b->invoke(), std::runtime_error);
  EXPECT_EQ(dialogues.appels(test::Genre::Erreur).size(), 2u);
  // Something thrown that is not an exception class is caught as well.
  b->config({.command = [] { throw 42; }});
  EXPECT_NO_THROW(presser(b));
  ASSERT_EQ(dialogues.appels(test::Genre::Erreur).size(), 3u);
  EXPECT_EQ(dialogues.appels(test::Genre::Erreur)[2].texte, "Erreur lors de l'action du bouton :\nerreur inconnue");
}

TEST(BoutonClic, UneCommandeQuiSeRemplacePendantQuElleCourt) {
  test::FauxDialogues dialogues;
  Fenetre f;
  std::string trace;
  GradientCanvasButton* b = make_action_button(f.w.get(), "Étape 1");
  // The pointer b is captured by value and trace by reference, so the command can reconfigure its
  // own button while running.
  b->config({.command = [&trace, b] {
    // Replaces (and so destroys the stored copy of) the running command, then uses its capture.
    b->config({.text = "Étape 2", .command = [&trace] { trace += "2"; }});
    trace += "1";
    throw std::logic_error("après remplacement");
  }});
  presser(b);
  // The first press runs the old command to its end (trace "1", then the error), the second runs
  // the replacement (trace "12"), hence a single message.
  presser(b);
  EXPECT_EQ(trace, "12");
  EXPECT_EQ(b->texte(), "Étape 2");
  ASSERT_EQ(dialogues.appels(test::Genre::Erreur).size(), 1u);
  EXPECT_EQ(dialogues.appels(test::Genre::Erreur)[0].texte, "Erreur lors de l'action du bouton :\naprès remplacement");
}

TEST(BoutonRedessin, RienNeChangePasDeNouveauDessin) {
  Fenetre f;
  auto* b = make_action_button(f.w.get(), "Valider");
  b->show();
  attendre_dessin(b);
  const int n = b->nombre_dessins();
  EXPECT_GE(n, 1);
  // Setting the text it already has is no change, so the count must stay at n.
  b->config({.text = "Valider"});
  b->config({.text = "Valider"});
  attendre_dessin(b);
  EXPECT_EQ(b->nombre_dessins(), n);
  // Requests are coalesced: several changes before the loop runs give one drawing.
  for (const char* t : {"A", "B", "C", "D"}) b->config({.text = t});
  attendre_dessin(b);
  EXPECT_EQ(b->nombre_dessins(), n + 1);
  // Entering twice changes the look once; leaving while disabled draws nothing new.
  entrer(b);
  attendre_dessin(b);
  entrer(b);
  // Checked before the event loop runs again: the second Enter must not even schedule a redraw.
  EXPECT_FALSE(b->dessin_en_attente());
  EXPECT_EQ(b->nombre_dessins(), n + 2);
  b->config({.state = "disabled"});
  attendre_dessin(b);
  sortir(b);
  attendre_dessin(b);
  EXPECT_EQ(b->nombre_dessins(), n + 3);
  // A hidden button draws nothing.
  b->hide();
  b->config({.text = "Caché"});
  attendre_dessin(b);
  EXPECT_EQ(b->nombre_dessins(), n + 3);
}

TEST(BoutonTaille, SetSizeEtTaillesDeLaFabrique) {
  Fenetre f;
  auto* b = make_action_button(f.w.get(), "X", {.width = 14});
  // Small widths count in units of 14 pixels: 14 gives 196 and 3 gives 42, but 1 gives 28, not 14.
  // A width of 61 is taken as pixels. Heights of 1 and 2 give 24 and 36, and 36 is also the
  // default.
  EXPECT_EQ(b->size(), QSize(196, 36));
  EXPECT_EQ(b->sizeHint(), QSize(196, 36));
  EXPECT_EQ(make_action_button(f.w.get(), "X", {.width = 61, .height = 1})->size(), QSize(61, 24));
  EXPECT_EQ(makeactionbutton(f.w.get(), "X", {.width = 3, .height = 2})->size(), QSize(42, 36));
  EXPECT_EQ(makeactionbutton(f.w.get(), "X", {}, {{"width", 1}})->size(), QSize(28, 36));

  b->show();
  attendre_dessin(b);
  const int n = b->nombre_dessins();
  // nullopt leaves the width as it is, and 36 is already the height.
  b->set_size(std::nullopt, 36);  // unchanged: nothing scheduled
  EXPECT_FALSE(b->dessin_en_attente());
  b->set_size(250);
  EXPECT_EQ(b->size(), QSize(250, 36));
  // After set_size the option reads back in pixels.
  EXPECT_EQ(std::get<long long>(b->cget("width")), 250);
  attendre_dessin(b);
  EXPECT_EQ(b->nombre_dessins(), n + 1);
  EXPECT_EQ(b->grab().toImage().size(), QSize(250, 36));
  verifier_fond(b->grab().toImage(), "#F2F2F7", "#E5E5EA", "#afafb5");
}

TEST(BoutonOptions, OptionsIgnoreesSansEffetNiErreur) {
  Fenetre f;
  auto* b = make_action_button(
      f.w.get(), "Texte", {},
      {{"bg", "#FF0000"}, {"fg", "#00FF00"}, {"padx", 10}, {"pady", 4}, {"relief", "ridge"}, {"borderwidth", 3}});
  b->show();
  auto* temoin = make_action_button(f.w.get(), "Texte");
  temoin->show();
  const QImage avant = image(b);
  // The witness has the same text and none of the ignored options, so equal images prove that they
  // had no effect at creation.
  EXPECT_EQ(avant, image(temoin));
  EXPECT_NO_THROW(b->config({{"bg", "#FF0000"}, {"fg", "white"}, {"padx", 8}, {"pady", 8}, {"relief", "sunken"},
                             {"borderwidth", 2}, {"activebackground", "#000000"}, {"highlightthickness", 2}}));
  EXPECT_EQ(image(b), avant);
  EXPECT_EQ(b->texte(), "Texte");
}

TEST(BoutonOptions, DictionnaireNommeesEtOptionInconnue) {
  Fenetre f;
  auto* b = make_action_button(f.w.get(), "Avant");
  // Both sources are applied, and the named option wins when a key is in both: the text is
  // "nommé", while the state comes from the dictionary.
  b->configure({{"text", "dictionnaire"}, {"state", "disabled"}}, {.text = "nommé"});
  EXPECT_EQ(b->texte(), "nommé");
  EXPECT_EQ(b->etat(), "disabled");
  b->config({{"text", 7}});
  EXPECT_EQ(std::get<std::string>(b->cget("text")), "7");
  EXPECT_THROW(b->config({{"texte", "faute de frappe"}}), OptionInvalide);
  // A call is applied whole or not at all: the bad cursor name also discards the valid text "B",
  // so the text stays "7".
  EXPECT_THROW(b->config({{"text", "B"}, {"cursor", "licorne"}}), OptionInvalide);
  EXPECT_EQ(b->texte(), "7");
  EXPECT_THROW(make_action_button(f.w.get(), "X", {}, {{"couleur", "#FFFFFF"}}), OptionInvalide);
  EXPECT_THROW(GradientCanvasButton(f.w.get(), {}, {{"kind_of", 1}}), OptionInvalide);
}

TEST(BoutonExpand, SuitLaLargeurDuParent) {
  Fenetre f;
  // On the stack but also a child of the window: being declared after it, it is destroyed first
  // and leaves the window's list of children. In the other order the window would delete a stack
  // object.
  QWidget parent(f.w.get());
  parent.resize(500, 60);
  parent.show();
  auto* b = make_action_button(&parent, "Large", {.expand = true, .pad_x = 20});
  b->show();
  attendre(5);
  // pad_x is taken off once, not per side: 500 - 20 = 480.
  EXPECT_EQ(b->width(), 480);
  parent.resize(100, 60);
  attendre(5);
  // 100 - 20 = 80 falls below the default minimum, so the button ends up wider than its parent.
  EXPECT_EQ(b->width(), 180);  // min_width
  attendre_dessin(b);
  EXPECT_EQ(b->grab().toImage().width(), 180);

  QWidget large(f.w.get());
  large.resize(900, 60);
  large.show();
  auto* borne = make_action_button(&large, "Borné", {.expand = true, .min_width = 100}, {{"max_width", 300}});
  attendre(5);
  EXPECT_EQ(borne->width(), 300);
  // Another handler of the parent's resizes still sees them: the button only listens.
  large.resize(200, 60);
  attendre(5);
  EXPECT_EQ(large.width(), 200);
  // With max_width 300 and min_width 100, a 900 pixel parent gives 300 and a 200 pixel one gives
  // 200.
  EXPECT_EQ(borne->width(), 200);
}

TEST(BoutonExpand, DansUneDispositionLaCibleResteLaLargeur) {
  // Windows place their buttons in layouts: the layout must not widen the button past its target.
  Fenetre f;
  QWidget parent(f.w.get());
  auto* colonne = new QVBoxLayout(&parent);
  // Zero margins give the buttons the full width of the parent, so the expected widths come only
  // from the buttons' own options.
  colonne->setContentsMargins(0, 0, 0, 0);
  auto* borne = make_action_button(&parent, "Borné", {.expand = true, .min_width = 100, .max_width = 300});
  auto* marge = make_action_button(&parent, "Marge", {.expand = true, .min_width = 100, .pad_x = 40});
  colonne->addWidget(borne);
  colonne->addWidget(marge);
  parent.resize(900, 100);
  parent.show();
  attendre(10);
  EXPECT_EQ(borne->width(), 300);
  // 900 - 40 = 860, and 250 - 40 = 210 after the resize below.
  EXPECT_EQ(marge->width(), 860);
  parent.resize(250, 100);
  attendre(10);
  EXPECT_EQ(borne->width(), 250);
  EXPECT_EQ(marge->width(), 210);
  // Following the parent never raises the parent's own minimum width.
  EXPECT_LE(parent.minimumSizeHint().width(), 100);
}

}  // namespace
}  // namespace korvalis
