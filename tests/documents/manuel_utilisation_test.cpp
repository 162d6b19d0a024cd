// The user manual as the build stages it, read back with poppler: A4 pages, a table of contents that
// names every chapter with the page it starts on, numbered pages, and every picture of a window that
// the chapters show, present in the PDF.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/utils_paths.h"
#include "support/dossier_temp.h"
#include "support/lecture_pdf.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;

struct Chapitre {
  std::string fichier;
  std::string titre;
  std::set<std::string> images;
};

// The non-breaking spaces of French typography read as plain spaces.
std::string espaces_simples(std::string texte) {
  for (std::size_t p; (p = texte.find("\xC2\xA0")) != std::string::npos;) texte.replace(p, 2, " ");
  return texte;
}

// The text as one line: a title that wraps reads as it is written.
std::string sur_une_ligne(const std::string& texte) {
  return std::regex_replace(espaces_simples(texte), std::regex(R"(\s+)"), " ");
}

// Each chapter's title (its first "# " line, after its number) and the pictures it shows.
std::vector<Chapitre> lire_chapitres() {
  std::vector<Chapitre> chapitres;
  std::set<fs::path> fichiers;
  for (const auto& e : fs::directory_iterator(test::chapitres_du_manuel())) {
    if (e.path().extension() == ".md") fichiers.insert(e.path());
  }
  const std::regex image(R"(!\[[^\]]*\]\(([^)\s]+)\))");
  for (const fs::path& f : fichiers) {
    Chapitre c{vers_utf8(f.filename()), "", {}};
    const std::string texte = test::lire_fichier(f);
    const auto debut = texte.starts_with("# ") ? 0 : texte.find("\n# ") + 1;
    // Chapters are numbered in file order.
    c.titre = std::to_string(chapitres.size() + 1) + ". " + texte.substr(debut + 2, texte.find('\n', debut) - debut - 2);
    for (auto it = std::sregex_iterator(texte.begin(), texte.end(), image); it != std::sregex_iterator(); ++it) {
      c.images.insert((*it)[1]);
    }
    chapitres.push_back(c);
  }
  return chapitres;
}

// Width and height of a PNG, from its header.
std::pair<int, int> taille_png(const fs::path& f) {
  const std::string o = test::lire_fichier(f);
  const auto u32 = [&](std::size_t i) {
    return (std::uint32_t(std::uint8_t(o[i])) << 24) | (std::uint32_t(std::uint8_t(o[i + 1])) << 16) |
           (std::uint32_t(std::uint8_t(o[i + 2])) << 8) | std::uint32_t(std::uint8_t(o[i + 3]));
  };
  EXPECT_GE(o.size(), 24u) << vers_utf8(f);
  return o.size() < 24 ? std::pair{0, 0} : std::pair{int(u32(16)), int(u32(20))};
}

// How many image objects of each pixel size the PDF holds.
std::map<std::pair<int, int>, int> images_du_pdf(const fs::path& pdf) {
  const std::string o = test::lire_fichier(pdf);
  const std::regex image(R"(/Subtype /Image\s*/Width (\d+)\s*/Height (\d+))");
  std::map<std::pair<int, int>, int> n;
  for (auto it = std::sregex_iterator(o.begin(), o.end(), image); it != std::sregex_iterator(); ++it) {
    ++n[{std::stoi((*it)[1]), std::stoi((*it)[2])}];
  }
  return n;
}

// The lines "title ... page" of the table of contents (the first line of each title kept).
std::map<std::string, int> lignes_de_table(const std::string& table) {
  std::map<std::string, int> entrees;
  const std::regex ligne(R"(^\s*(.*\S)\s+(\d+)\s*$)");
  std::istringstream flux(table);
  for (std::string l; std::getline(flux, l);) {
    std::smatch m;
    if (std::regex_match(l, m, ligne)) entrees.emplace(m[1], std::stoi(m[2]));
  }
  return entrees;
}

struct ManuelUtilisation : ::testing::Test {
  const fs::path pdf = test::ressources_de_test() / "Tutoriel" / "KORVALIS_Manuel_utilisation.pdf";
  const std::vector<Chapitre> chapitres = lire_chapitres();

  void SetUp() override { ASSERT_FALSE(chapitres.empty()); }
};

TEST_F(ManuelUtilisation, A4AvecTableDesMatieresEtPagesNumerotees) {
  const auto doc = test::lire_pdf(pdf);
  ASSERT_TRUE(doc) << "the build stages " << vers_utf8(pdf);
  ASSERT_GT(doc->pages.size(), chapitres.size() + 2);
  for (std::size_t i = 0; i < doc->pages.size(); ++i) {
    EXPECT_NEAR(doc->pages[i].largeur, 595.3, 1.0) << "page " << i + 1;
    EXPECT_NEAR(doc->pages[i].hauteur, 841.9, 1.0) << "page " << i + 1;
    if (i > 0) EXPECT_TRUE(doc->pages[i].contient("Page " + std::to_string(i + 1))) << "page " << i + 1;
  }
  EXPECT_TRUE(doc->pages[0].contient("Manuel d'utilisation"));

  // The table of contents: every chapter, with the page on which it starts.
  std::string table;
  std::size_t premiere_page_chapitre = 1;
  while (premiere_page_chapitre < doc->pages.size() &&
         !espaces_simples(doc->pages[premiere_page_chapitre].texte).starts_with(chapitres.front().titre)) {
    table += espaces_simples(doc->pages[premiere_page_chapitre++].texte) + "\n";
  }
  ASSERT_TRUE(table.starts_with("Table des matières"));
  const auto entrees = lignes_de_table(table);
  int precedente = 0;
  for (const Chapitre& c : chapitres) {
    const auto it = entrees.find(c.titre);
    ASSERT_NE(it, entrees.end()) << c.titre << "\n" << table;
    const int page = it->second;
    EXPECT_GT(page, precedente) << c.titre << ": chapters in file order";
    precedente = page;
    ASSERT_LE(page, int(doc->pages.size())) << c.titre;
    EXPECT_TRUE(sur_une_ligne(doc->pages[std::size_t(page - 1)].texte).starts_with(c.titre))
        << c.titre << " is announced on page " << page;
  }
}

// Every picture a chapter shows was taken by the build and is in the PDF; every picture the build
// takes is shown by some chapter.
TEST_F(ManuelUtilisation, ChaquePhotoDeFenetreEstDansLeManuel) {
  std::set<std::string> montrees;
  for (const Chapitre& c : chapitres) montrees.insert(c.images.begin(), c.images.end());
  std::set<std::string> prises;
  for (const auto& e : fs::directory_iterator(test::images_du_manuel())) {
    if (e.path().extension() == ".png") prises.insert(vers_utf8(e.path().filename()));
  }
  EXPECT_EQ(montrees, prises);
  ASSERT_GE(prises.size(), 12u);

  std::map<std::pair<int, int>, int> attendues;
  for (const std::string& nom : montrees) ++attendues[taille_png(test::images_du_manuel() / nom)];
  const auto dans_le_pdf = images_du_pdf(pdf);
  for (const auto& [taille, n] : attendues) {
    const auto it = dans_le_pdf.find(taille);
    EXPECT_GE(it == dans_le_pdf.end() ? 0 : it->second, n) << taille.first << " × " << taille.second;
  }
}

}  // namespace
}  // namespace korvalis
