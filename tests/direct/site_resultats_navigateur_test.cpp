// The exported results site in a real browser, opened from the disk as the organiser or a visitor
// who downloaded the archive would: headless Chromium renders each page from file:// and gives back
// its document. Skipped when Chromium is not there.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>

#include "competition_direct.h"
#include "direct/site_resultats.h"
#include "support/dossier_temp.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace korvalis {
namespace {

namespace fs = std::filesystem;

constexpr const char* CHROMIUM = "/usr/bin/chromium";

std::string url_fichier(const fs::path& p) {
  std::string u = "file://";
  for (unsigned char c : p.string()) {
    if (std::isalnum(c) || std::string_view("/-_.~").find(static_cast<char>(c)) != std::string_view::npos) u += static_cast<char>(c);
    else {
      char t[4];
      std::snprintf(t, sizeof t, "%%%02X", c);
      u += t;
    }
  }
  return u;
}

// Chromium's answer for one page: `action` is "--dump-dom" (the document as it built it from the
// file, serialised back) or "--screenshot=…".
std::string chromium(const fs::path& profil, const std::string& action, const fs::path& page) {
  std::string commande = std::string(CHROMIUM) + " --headless --disable-gpu --no-first-run --disable-background-networking"
                         " --disable-component-update --disable-sync --hide-scrollbars --user-data-dir='" + profil.string() + "'";
#ifndef _WIN32
  if (geteuid() == 0) commande += " --no-sandbox";  // Chromium refuses to start as root otherwise
#endif
  commande += " " + action + " '" + url_fichier(page) + "' 2>/dev/null";
  std::string sortie;
#ifndef _WIN32
  if (FILE* f = popen(commande.c_str(), "r")) {
    char tampon[4096];
    for (std::size_t n; (n = std::fread(tampon, 1, sizeof tampon, f)) > 0;) sortie.append(tampon, n);
    pclose(f);
  }
#endif
  return sortie;
}

std::string rendu(const fs::path& profil, const fs::path& page) { return chromium(profil, "--dump-dom", page); }

class SiteNavigateur : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "Chromium is driven from a POSIX shell";
#else
    if (!fs::exists(CHROMIUM)) GTEST_SKIP() << "chromium not found";
    c.gagner(1, 1, true, "Soumission");
    c.gagner(1, 2, false, "Décision unanime");
    c.gagner(1, 3, true, "KO");
    dossier = c.dossier().chemin() / "site web";
    ASSERT_TRUE(exporter_site_resultats(c.db(), c.config(), dossier).ok);
#endif
  }

  std::string rendu(const fs::path& page) { return korvalis::rendu(c.dossier().chemin() / "profil", page); }

  test::CompetitionDirect c;
  fs::path dossier;
};

TEST_F(SiteNavigateur, PagesLiensEtNomsCommeTexte) {
  const std::string accueil = rendu(dossier / "index.html");
  ASSERT_NE(accueil.find("<h1>Open test</h1>"), std::string::npos) << accueil;
  EXPECT_NE(accueil.find("Médailles par club"), std::string::npos);

  // Every page the home page links to opens from the disk, shows its name and links back home.
  const std::regex lien("href=\"([^\"]+\\.html)\"");
  std::set<std::string> cibles;
  for (auto it = std::sregex_iterator(accueil.begin(), accueil.end(), lien); it != std::sregex_iterator(); ++it) {
    cibles.insert((*it)[1].str());
  }
  EXPECT_EQ(cibles, (std::set<std::string>{"categorie-senior-h-57-kg.html", "categorie-open-b-b.html", "club-club-0.html",
                                           "club-club-1.html", "club-team-x.html"}));
  for (const auto& cible : cibles) {
    const std::string page = rendu(dossier / cible);
    EXPECT_NE(page.find("<a href=\"index.html\">Accueil</a>"), std::string::npos) << cible;
    EXPECT_NE(page.find("<h1>"), std::string::npos) << cible;
    EXPECT_EQ(page.find("<script"), std::string::npos) << cible;
  }

  // The fighter named like a script is a text in the box and in the list, never an element.
  const std::string cat = rendu(dossier / "categorie-senior-h-57-kg.html");
  EXPECT_NE(cat.find("<h1>Senior H -57 kg</h1>"), std::string::npos);
  EXPECT_NE(cat.find("<svg class=\"arbre\""), std::string::npos);
  EXPECT_NE(cat.find("<text"), std::string::npos);
  EXPECT_NE(cat.find("&lt;SCRIPT&gt;ALERT(1)&lt;/SCRIPT&gt; Jean"), std::string::npos) << cat;
  EXPECT_EQ(cat.find("<script"), std::string::npos);
  const std::string libre = rendu(dossier / "categorie-open-b-b.html");
  EXPECT_NE(libre.find("<h1>Open &lt;b&gt;&amp;&lt;/b&gt;</h1>"), std::string::npos) << libre;
}

// Pictures of the site at a phone's and a desktop's width, to look at: a bracket of 16 with long
// names and clubs, played to its end, and a small category beside it.
TEST(SiteCaptures, Capture) {
  const char* captures = std::getenv("KORVALIS_CAPTURES");
  if (!captures || !*captures) GTEST_SKIP() << "KORVALIS_CAPTURES not set";
  if (!fs::exists(CHROMIUM)) GTEST_SKIP() << "chromium not found";
  test::CompetitionSeize c;
  c.jouer(test::CAT_SEIZE);
  c.jouer("Open 4", 2);
  const fs::path site = fs::path(captures) / "site";
  ASSERT_TRUE(exporter_site_resultats(c.db(), c.config(), site).ok);
  const std::vector<std::pair<std::string, std::string>> pages = {
      {"accueil", "index.html"}, {"categorie", "categorie-senior-h-70-kg.html"}, {"club", "club-club-z.html"}};
  for (const auto& [nom, fichier] : pages) {
    for (const auto& [appareil, taille] : {std::pair{"telephone", "390,1600"}, std::pair{"bureau", "1280,1400"}}) {
      const fs::path image = fs::path(captures) / ("site_" + nom + "_" + appareil + ".png");
      chromium(c.dossier().chemin() / "profil", std::string("--window-size=") + taille + " --screenshot='" + image.string() + "'",
               site / fichier);
      EXPECT_TRUE(fs::exists(image)) << image;
    }
  }
}

}  // namespace
}  // namespace korvalis
