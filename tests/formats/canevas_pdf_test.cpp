/*
 * Exercises the PDF canvas, mainly by drawing with it, saving, and reading the saved file back
 * with test::lire_pdf, so that text, positions and font names are judged from the file itself. One
 * drawing routine serves two tests, first with the normal test resources and then with a resources
 * folder that has no fonts, and the expected names and characters differ accordingly. That folder
 * is a setting shared by the tests, so whoever moves it must put it back. The other cases cover
 * text conversion, width measurement, saved state, and failed saves that must leave the earlier
 * file untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/utils_paths.h"
#include "formats/canevas_pdf.h"
#include "platform/dossiers_application.h"
#include "support/disque_plein.h"
#include "support/dossier_temp.h"
#include "support/lecture_pdf.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::DossierTemp;

TEST(ConversionCp1252, TableDeCas) {
  struct Cas {
    std::string utf8;
    std::string attendu;
  };
  // Several literals are cut after a hex escape because a following hex digit would be taken into
  // it: "\xE9e" is one escape, not "é" then "e". An unsupported character gives a single "?"
  // whatever its UTF-8 length, so the four bytes of "🥊" become one, while the invalid bytes FF FE
  // give one each. Tab and control characters are replaced too.
  const std::vector<Cas> cas = {
      {"Durée estimée", "Dur\xE9" "e estim\xE9" "e"},
      {"Cœur…", "C\x9C" "ur\x85"},
      {"Œuvre 5 €", "\x8C" "uvre 5 \x80"},
      {"e\xCC\x81", "\xE9"},          // e + combining acute becomes é
      {"🥊 Łódź", "? \x3F\xF3" "d?"},  // outside CP1252
      {"a\tb\x01", "a?b?"},
      {"\xFF\xFE", "??"},  // not UTF-8
  };
  for (const auto& c : cas) EXPECT_EQ(vers_cp1252(c.utf8), c.attendu) << c.utf8;
}

// Draws the same small page with the three fonts and reads it back.
test::DocumentPdf page_des_trois_polices(const fs::path& cible, double* largeur_page = nullptr) {
  CanevasPdf c(OrientationPage::Paysage);
  EXPECT_DOUBLE_EQ(c.largeur(), A4_GRAND_COTE);
  if (largeur_page) *largeur_page = c.largeur();
  // Each of the three fonts must draw some text, since the callers compare the full list of fonts
  // found in the file.
  c.setFont(PolicePdf::HelveticaGras, 16);
  c.drawCentredString(c.largeur() / 2, c.hauteur() - 40, "Open de Lyon - Cœur…");
  c.setFont(PolicePdf::Helvetica, 8);
  c.drawRightString(c.largeur() - 20, 15, "KORVALIS v1.0.0");
  c.setFont(PolicePdf::HelveticaOblique, 9);
  c.drawString(50, 100, "Łódź");
  c.setStrokeColor("#e74c3c");
  c.setFillGray(0.95);
  c.rect(50, 200, 110, 24, true, true);
  c.circle(300, 300, 6, true, true);
  c.line(0, 0, 100, 100);
  c.showPage();
  c.showPage();  // an empty page is never made
  EXPECT_EQ(c.nombre_pages(), 1);
  std::string erreur;
  EXPECT_TRUE(c.save(cible, &erreur)) << erreur;
  auto doc = test::lire_pdf(cible);
  EXPECT_TRUE(doc);
  // The checks here are non-fatal because gtest's ASSERT macros need a function returning void. If
  // reading failed, an empty document goes back and the caller stops at its own page count check.
  return doc.value_or(test::DocumentPdf{});
}

std::vector<std::string> noms_des_polices(const test::DocumentPdf& doc, bool integrees) {
  std::vector<std::string> noms;
  for (const auto& f : doc.polices) {
    // An embedded font is named with a subset prefix ("HPDFAA+") and its style after a comma.
    const auto plus = f.nom.find('+');
    // With "HPDFAA+LiberationSans-Bold,Bold", plus is 6 and the comma is at 26, so 19 characters
    // are kept: "LiberationSans-Bold". Without a comma, npos makes the length huge and substr
    // simply stops at the end of the name.
    noms.push_back(plus == std::string::npos ? f.nom : f.nom.substr(plus + 1, f.nom.find(',') - plus - 1));
    EXPECT_EQ(f.integree, integrees) << f.nom;
  }
  // Sorted so that the comparison does not depend on the order in which the file lists its fonts.
  std::sort(noms.begin(), noms.end());
  return noms;
}

TEST(CanevasPdf, PagesA4TextesEtLiberationSansIntegree) {
  DossierTemp tmp;
  // The test does not create the "Compétitions" folder itself, so the save can only succeed if the
  // folder is made along the way.
  const fs::path cible = tmp / "Compétitions" / "essai.pdf";
  double largeur = 0;
  const auto doc = page_des_trois_polices(cible, &largeur);
  ASSERT_EQ(doc.pages.size(), 1u);
  const auto& p = doc.pages[0];
  // A4 landscape in points: 297 mm × 72 / 25.4 = 841.89, and 210 mm gives 595.28.
  EXPECT_NEAR(p.largeur, 841.89, 0.01);
  EXPECT_NEAR(p.hauteur, 595.28, 0.01);
  EXPECT_TRUE(p.contient("Open de Lyon - Cœur…")) << p.texte;
  EXPECT_TRUE(p.contient("Łódź")) << p.texte;
  const auto pied = p.mot("v1.0.0");
  ASSERT_TRUE(pied);
  // "v1.0.0" is the last word of the footer, so its right edge is the right edge of the whole
  // string: 841.89 - 20 = 821.89.
  EXPECT_NEAR(pied->x + pied->largeur, largeur - 20, 0.5);  // right-aligned on the measured text
  EXPECT_EQ(noms_des_polices(doc, true),
            (std::vector<std::string>{"LiberationSans", "LiberationSans-Bold", "LiberationSans-Italic"}));
}

TEST(CanevasPdf, SansFichierDePoliceLesPolicesStandardEnCp1252) {
  DossierTemp tmp;
  definir_repertoire_ressources(tmp / "sans_polices");
  const auto doc = page_des_trois_polices(tmp / "essai.pdf");
  // Restored before the first ASSERT, which returns from the test on failure and would otherwise
  // leave the following tests without their font files.
  definir_repertoire_ressources(test::ressources_de_test());
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_TRUE(doc.pages[0].contient("Open de Lyon - Cœur…")) << doc.pages[0].texte;
  // Without the font files only CP1252 characters survive: "ó" has a code there, "Ł" and "ź" do
  // not.
  EXPECT_TRUE(doc.pages[0].contient("?ód?")) << doc.pages[0].texte;
  EXPECT_EQ(noms_des_polices(doc, false),
            (std::vector<std::string>{"Helvetica", "Helvetica-Bold", "Helvetica-Oblique"}));
}

TEST(CanevasPdf, NomsHorsWindows1252ImprimesTelsQuels) {
  DossierTemp tmp;
  const std::vector<std::string> noms = {"Łukasz Wiśniewski", "Şahin", "Nguyễn", "Дмитрий Иванов", "Ærøskøbing Œdipe"};
  CanevasPdf c(OrientationPage::Portrait);
  c.setFont(PolicePdf::HelveticaGras, 12);
  double y = 700;
  std::vector<double> largeurs;
  for (const auto& n : noms) {
    c.drawString(50, y, n);
    largeurs.push_back(c.stringWidth(n, PolicePdf::HelveticaGras, 12));
    y -= 30;
  }
  c.drawString(50, y, "🥊 KO");  // no glyph beyond the basic plane: "?"
  // No showPage was called, so the save has to finish the page in progress by itself.
  ASSERT_TRUE(c.save(tmp / "noms.pdf"));
  const auto doc = test::lire_pdf(tmp / "noms.pdf");
  ASSERT_TRUE(doc);
  const auto& p = doc->pages.at(0);
  for (std::size_t i = 0; i < noms.size(); ++i) EXPECT_TRUE(p.contient(noms[i])) << noms[i] << "\n" << p.texte;
  EXPECT_TRUE(p.contient("? KO")) << p.texte;
  // The width the layout measures is the width the reader sees.
  const auto mot = p.mot("Şahin");
  ASSERT_TRUE(mot);
  // Index 1 is "Şahin" in noms and must follow it if the list is reordered. A name without a space
  // is used because the reader gives the width of one word, whereas the canvas measured the whole
  // string.
  EXPECT_NEAR(mot->largeur, largeurs[1], 0.5);
}

TEST(CanevasPdf, LargeurMesureeSurLeTexteConverti) {
  CanevasPdf c;
  // Helvetica: "é" is as wide as "e"; a character outside CP1252 measures as "?".
  EXPECT_DOUBLE_EQ(c.stringWidth("été", PolicePdf::Helvetica, 10), c.stringWidth("ete", PolicePdf::Helvetica, 10));
  EXPECT_DOUBLE_EQ(c.stringWidth("🥊", PolicePdf::Helvetica, 10), c.stringWidth("?", PolicePdf::Helvetica, 10));
  EXPECT_GT(c.stringWidth("AIRE", PolicePdf::HelveticaGras, 11), c.stringWidth("AIRE", PolicePdf::Helvetica, 11));
  EXPECT_DOUBLE_EQ(c.stringWidth("", PolicePdf::Helvetica, 10), 0);
  // Width grows in proportion to the font size; the small tolerance only absorbs floating-point
  // rounding.
  EXPECT_NEAR(c.stringWidth("KORVALIS", PolicePdf::Helvetica, 10) * 2, c.stringWidth("KORVALIS", PolicePdf::Helvetica, 20),
              1e-9);
}

TEST(CanevasPdf, EtatSauveEtRestaure) {
  CanevasPdf c;
  c.setFont(PolicePdf::HelveticaGras, 11);
  c.saveState();
  c.setFont(PolicePdf::Helvetica, 8);
  c.restoreState();
  EXPECT_EQ(c.police(), PolicePdf::HelveticaGras);
  EXPECT_EQ(c.taille_police(), 11);
  // The single saved state was used up by the first restore, so this call finds an empty stack and
  // must leave the current font alone.
  c.restoreState();  // nothing saved: no change
  EXPECT_EQ(c.police(), PolicePdf::HelveticaGras);
}

TEST(CanevasPdf, UneErreurDeDessinFaitEchouerLEnregistrementEtGardeLAncienFichier) {
  DossierTemp tmp;
  const fs::path cible = tmp / "Tableau.pdf";
  test::ecrire_fichier(cible, "ancien");
  CanevasPdf c;
  c.setFont(PolicePdf::Helvetica, 10000);  // beyond what a PDF font size may be
  c.drawString(10, 10, "trop grand");
  c.drawString(10, 30, "encore");
  ASSERT_TRUE(c.erreur());
  // Two strings are drawn after the bad font size, yet the message may hold only one "[": later
  // failures must not be appended to the first. The ASSERT above guards the dereference.
  EXPECT_EQ(std::count(c.erreur()->begin(), c.erreur()->end(), '['), 1) << *c.erreur();
  std::string erreur;
  EXPECT_FALSE(c.save(cible, &erreur));
  EXPECT_FALSE(erreur.empty());
  EXPECT_EQ(test::lire_fichier(cible), "ancien");
}

#if !defined(_WIN32)
TEST(CanevasPdf, DisquePleinGardeLAncienFichier) {
  DossierTemp tmp;
  const fs::path cible = tmp / "Recueil.pdf";
  test::ecrire_fichier(cible, "ancien recueil");
  CanevasPdf c;
  // The document has to be big enough to run into the limit set below, hence 40 pages of 60
  // strings. The last string of a page sits at y = 20 + 59 × 9 = 551, still on the sheet.
  for (int i = 0; i < 40; ++i) {
    for (int k = 0; k < 60; ++k) c.drawString(20 + k, 20 + k * 9, "Texte de remplissage " + std::to_string(i * k));
    c.showPage();
  }
  std::string erreur;
  {
    // The inner block ends the simulated full disk right after the save, before the checks below
    // read the folder again.
    test::DisquePlein plein(4096);
    EXPECT_FALSE(c.save(cible, &erreur));
  }
  EXPECT_FALSE(erreur.empty());
  EXPECT_EQ(test::lire_fichier(cible), "ancien recueil");
  // Only the old file may remain: a second entry would be a partial or temporary file left by the
  // failed save.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.chemin()), fs::directory_iterator()), 1);
}
#endif

TEST(CanevasPdf, DocumentSansDessinDonneUnePageBlanche) {
  DossierTemp tmp;
  CanevasPdf c(OrientationPage::Portrait);
  // Nothing was drawn and no page was closed, but the save must still succeed and give one page in
  // the requested orientation.
  ASSERT_TRUE(c.save(tmp / "vide.pdf"));
  const auto doc = test::lire_pdf(tmp / "vide.pdf");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->pages.size(), 1u);
  EXPECT_NEAR(doc->pages[0].largeur, 595.28, 0.01);
}

}  // namespace
}  // namespace korvalis
