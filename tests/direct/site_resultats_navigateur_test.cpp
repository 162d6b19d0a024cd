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

  // The document as Chromium built it from the file, serialised back.
  std::string rendu(const fs::path& page) {
    std::string commande = std::string(CHROMIUM) + " --headless --disable-gpu --no-first-run --disable-background-networking"
                           " --disable-component-update --disable-sync --user-data-dir='" + (c.dossier().chemin() / "profil").string() + "'";
#ifndef _WIN32
    if (geteuid() == 0) commande += " --no-sandbox";  // Chromium refuses to start as root otherwise
#endif
    commande += " --dump-dom '" + url_fichier(page) + "' 2>/dev/null";
    std::string sortie;
    if (FILE* f = popen(commande.c_str(), "r")) {
      char tampon[4096];
      for (std::size_t n; (n = std::fread(tampon, 1, sizeof tampon, f)) > 0;) sortie.append(tampon, n);
      pclose(f);
    }
    return sortie;
  }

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

}  // namespace
}  // namespace korvalis
