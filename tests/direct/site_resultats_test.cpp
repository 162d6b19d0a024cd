/*
 * Exports a small played competition as a folder of HTML pages plus a zip, then reads both back as
 * maps from file name to bytes, so that one equality covers names, contents and missing or extra
 * files. The fixture's fights feed the export, and the pages are searched for escaped names,
 * medals, drawings and links that resolve inside the folder. Other tests cover a category split
 * into pools, the way names become distinct file names, and a failed export that must leave the
 * earlier folder and archive byte for byte as they were.
 */
#include "direct/site_resultats.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <functional>
#include <regex>
#include <set>

#include "competition_direct.h"
#include "support/disque_plein.h"
#include "support/dossier_temp.h"
#include "support/locale_francaise.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::CompetitionDirect;

// Every file of a folder, by its name.
std::map<std::string, std::string> lire_dossier(const fs::path& dossier) {
  std::map<std::string, std::string> f;
  // A missing folder gives an empty map instead of the exception directory_iterator would throw,
  // so the caller sees a failed comparison.
  if (!fs::exists(dossier)) return f;
  for (const auto& e : fs::directory_iterator(dossier)) f[e.path().filename().string()] = test::lire_fichier(e.path());
  return f;
}

// Every entry of an archive with its bytes, read back with libzip.
std::map<std::string, std::string> lire_archive(const fs::path& chemin) {
  std::map<std::string, std::string> f;
  int erreur = 0;
  zip_t* z = zip_open(chemin.string().c_str(), ZIP_RDONLY, &erreur);
  // An archive that cannot be opened also reads as empty, which fails the equality with the
  // expected entries.
  if (!z) return f;
  for (zip_int64_t k = 0; k < zip_get_num_entries(z, 0); ++k) {
    zip_stat_t st;
    zip_stat_index(z, k, 0, &st);
    // The buffer takes the uncompressed size from the entry's stat, so binary content and zero
    // bytes are kept in the comparison.
    std::string octets(st.size, '\0');
    zip_file_t* e = zip_fopen_index(z, k, 0);
    zip_fread(e, octets.data(), st.size);
    zip_fclose(e);
    f[st.name] = octets;
  }
  zip_close(z);
  return f;
}

// The fights are not played in a SetUp, because a test may need to change the data first: the
// seeding test updates a fighter and only then calls jouer().
class SiteResultats : public ::testing::Test {
 protected:
  // The first category decided (both semi-finals, then its final), the other one half played.
  void jouer() {
    c.gagner(1, 1, true, "Soumission");
    c.gagner(1, 2, false, "Décision unanime");
    // The angle brackets in the method are deliberate: the category page must show them as "KO
    // &lt;direct&gt;".
    c.gagner(1, 3, true, "KO <direct>");
    c.gagner(2, 1, false, "Arbitre");
  }

  CompetitionDirect c;
};

TEST_F(SiteResultats, DossierEtArchiveComplets) {
  jouer();
  const fs::path dossier = dossier_site_propose(c.dossier().chemin(), "Open test");
  EXPECT_EQ(dossier.filename(), "resultats-open-test");
  const auto r = exporter_site_resultats(c.db(), c.config(), dossier);
  ASSERT_TRUE(r.ok) << r.message;
  // Six pages for seven files: the home page, two categories and three clubs count, the style
  // sheet does not.
  EXPECT_EQ(r.pages, 6);

  const auto fichiers = lire_dossier(dossier);
  std::set<std::string> noms;
  for (const auto& [nom, contenu] : fichiers) noms.insert(nom);
  // "Open <b>&</b>" becomes "open-b-b": each run of other characters gives one hyphen, and the run
  // at the end gives none.
  EXPECT_EQ(noms, (std::set<std::string>{"index.html", "style.css", "categorie-senior-h-57-kg.html", "categorie-open-b-b.html",
                                         "club-club-0.html", "club-club-1.html", "club-team-x.html"}));

  const std::string& accueil = fichiers.at("index.html");
  EXPECT_NE(accueil.find("<h1>Open test</h1>"), std::string::npos);
  EXPECT_NE(accueil.find("12/04/2026 · Lyon"), std::string::npos);
  EXPECT_NE(accueil.find("Médailles par club"), std::string::npos);
  EXPECT_NE(accueil.find("<a href=\"categorie-open-b-b.html\">Open &lt;b&gt;&amp;&lt;/b&gt;</a>"), std::string::npos);
  EXPECT_NE(accueil.find("<a href=\"club-team-x.html\">Team &quot;X&quot;</a>"), std::string::npos);

  const std::string& cat = fichiers.at("categorie-senior-h-57-kg.html");
  EXPECT_NE(cat.find("<svg class=\"arbre\""), std::string::npos);
  EXPECT_NE(cat.find("<span class=\"rang\">1er</span>"), std::string::npos);
  EXPECT_NE(cat.find("Combat 3 : <strong>"), std::string::npos);
  EXPECT_NE(cat.find("(KO &lt;direct&gt;)"), std::string::npos);
  EXPECT_NE(cat.find("&lt;SCRIPT&gt;ALERT(1)&lt;/SCRIPT&gt; Jean"), std::string::npos);
  const std::string& libre = fichiers.at("categorie-open-b-b.html");
  EXPECT_NE(libre.find("La finale n'a pas été disputée."), std::string::npos);
  EXPECT_NE(libre.find("Combat 2 : GIRARD Léa contre ROUX Léa (non disputé)"), std::string::npos) << libre;
  const std::string& club = fichiers.at("club-club-0.html");
  EXPECT_NE(club.find("médaille"), std::string::npos);

  // Group 1 is the link's target, looked up as it stands among the folder's file names, so an
  // outside address or a link with an anchor would fail.
  const std::regex lien("href=\"([^\"]*)\"");
  for (const auto& [nom, contenu] : fichiers) {
    // No markup from the data, no private column, every link a file of the folder.
    EXPECT_EQ(contenu.find("<script"), std::string::npos) << nom;
    EXPECT_EQ(contenu.find("<b>"), std::string::npos) << nom;
    for (const auto& prive : test::TEXTES_PRIVES) EXPECT_EQ(contenu.find(prive), std::string::npos) << nom << " : " << prive;
    for (auto it = std::sregex_iterator(contenu.begin(), contenu.end(), lien); it != std::sregex_iterator(); ++it) {
      EXPECT_TRUE(fichiers.contains((*it)[1].str())) << nom << " → " << (*it)[1].str();
    }
  }

  std::map<std::string, std::string> attendu;
  // Entries sit under the folder's name, so unpacking yields one folder. Since whole maps are
  // compared, a separate entry for the folder itself would fail too.
  for (const auto& [nom, contenu] : fichiers) attendu["resultats-open-test/" + nom] = contenu;
  EXPECT_EQ(lire_archive(r.archive), attendu);
  EXPECT_EQ(r.archive, c.dossier().chemin() / "resultats-open-test.zip");

  // The same bytes under a French desktop's locale; the export again replaces the folder whole.
  test::LocaleFrancaise fr;
  // A file the export does not write: if it survived the second export, the folder would no longer
  // equal the files read before the locale changed.
  test::ecrire_fichier(dossier / "vieux.html", "avant");
  ASSERT_TRUE(exporter_site_resultats(c.db(), c.config(), dossier).ok);
  EXPECT_EQ(lire_dossier(dossier), fichiers);
  EXPECT_EQ(lire_archive(r.archive), attendu);
  std::set<std::string> voisins;
  for (const auto& e : fs::directory_iterator(c.dossier().chemin())) voisins.insert(e.path().filename().string());
  // The working names used beside the folder and the archive must be gone once the export has
  // succeeded.
  EXPECT_FALSE(voisins.contains("resultats-open-test.en-cours"));
  EXPECT_FALSE(voisins.contains("resultats-open-test.ancien"));
  EXPECT_FALSE(voisins.contains("resultats-open-test.zip.en-cours"));
}

// A seeded fighter's name is followed by the mark in the drawing and in the lists of the pages.
TEST_F(SiteResultats, TeteDeSerieApresLeNom) {
  c.executer("UPDATE combattants SET tete_de_serie = 1 WHERE nom = 'Durand'");
  jouer();
  const fs::path dossier = c.dossier().chemin() / "site";
  ASSERT_TRUE(exporter_site_resultats(c.db(), c.config(), dossier).ok);
  const std::string cat = test::lire_fichier(dossier / "categorie-senior-h-57-kg.html");
  // The first check ties the mark to a box of the drawing, with [^>]* passing over the text
  // element's other attributes; the plain search after it accepts any element.
  EXPECT_TRUE(std::regex_search(cat, std::regex(R"(class="nom-boite"[^>]*>DURAND Paul \(TdS 1\)</text>)"))) << cat;
  EXPECT_NE(cat.find("DURAND Paul (TdS 1)</"), std::string::npos);
  EXPECT_EQ(cat.find("HÉLÈNE Marie (TdS"), std::string::npos);
}

// A category drawn as two pools has their brackets and the final between them, each with its title
// and drawing, and every fight of the three in its list.
TEST(SiteResultatsPools, UnArbreParPoolEtLaFinale) {
  test::CompetitionTableau c;
  c.inscrire("Open 20", 20);
  c.dispatcher({{"Open 20"}});
  const auto r = exporter_site_resultats(c.db(), c.config(), c.dossier().chemin() / "site");
  ASSERT_TRUE(r.ok) << r.message;
  const std::string page = test::lire_fichier(c.dossier().chemin() / "site" / "categorie-open-20.html");
  std::vector<std::string> titres;
  const std::regex h2("<h2>([^<]*)</h2>");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), h2); it != std::sregex_iterator(); ++it) titres.push_back((*it)[1]);
  // A vector, not a set: the order of the sections on the page is checked as well.
  EXPECT_EQ(titres, (std::vector<std::string>{"Podium", "(Pool 1/2)", "(Pool 2/2)", "(Finale Pool 1 et 2)"}));
  auto compter = [&](const std::string& motif) {
    int n = 0;
    for (auto pos = page.find(motif); pos != std::string::npos; pos = page.find(motif, pos + 1)) ++n;
    return n;
  };
  EXPECT_EQ(compter("<svg "), 3);
  // Each fight eliminates one fighter, so 20 fighters need 19 fights however the pools are split:
  // (a - 1) + (b - 1) + 1 with a + b = 20.
  EXPECT_EQ(compter("<li>Combat "), 19);
}

TEST(NomsFichiersSite, SursEtDistincts) {
  // Letters lose case and accents, other runs become one hyphen, the ends are trimmed and the
  // result stops at 60 characters. No dot or slash survives, so "../../etc/passwd" cannot point
  // out of the folder. When nothing is left, the name is "sans-nom".
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"Senior H -57 kg", "senior-h-57-kg"},
      {"Élite Dames / Vétérans", "elite-dames-veterans"},
      {"Straße", "strasse"},
      {"../../etc/passwd", "etc-passwd"},
      {"a.b.c", "a-b-c"},
      {"CON", "con"},
      {"<>:\"/\\|?*", "sans-nom"},
      {"", "sans-nom"},
      {"日本", "sans-nom"},
      {"  -- Club   des  Lilas --  ", "club-des-lilas"},
      {std::string("\xff\xfe") + "x", "x"},
      {std::string(100, 'a'), std::string(60, 'a')},
  };
  for (const auto& [nom, attendu] : cas) EXPECT_EQ(nom_fichier_sur(nom), attendu) << nom;

  // Names that give one file name, and a category named like the home page.
  InstantaneDirect i;
  i.lisible = true;
  // The first three all reduce to "open-a" and are told apart by -2 and -3 in list order, as are
  // the last two, which reduce to "sans-nom". The "categorie-" prefix keeps "index" off the home
  // page and "con" off the Windows device name.
  for (const char* n : {"Open A", "open-a", "OPEN  A !", "index", "CON", "日本", "한국"}) i.categories.push_back({n, 1, 0, {}});
  i.combattants[1] = {"Nom", "Prénom", "Club A"};
  i.combattants[2] = {"Autre", "Prénom", "club  a"};  // one club under two spellings
  // An empty club gets no page, and the two spellings above share one, where categories that
  // collide are numbered instead.
  i.combattants[3] = {"Sans", "Club", ""};
  std::vector<std::string> fichiers;
  for (const auto& p : pages_site(i)) fichiers.push_back(p.fichier);
  EXPECT_EQ(fichiers, (std::vector<std::string>{"index.html", "style.css", "categorie-open-a.html", "categorie-open-a-2.html",
                                                "categorie-open-a-3.html", "categorie-index.html", "categorie-con.html",
                                                "categorie-sans-nom.html", "categorie-sans-nom-2.html", "club-club-a.html"}));
}

TEST_F(SiteResultats, UnExportManqueLaisseLePrecedent) {
  jouer();
  const fs::path dossier = c.dossier().chemin() / "resultats";
  ASSERT_TRUE(exporter_site_resultats(c.db(), c.config(), dossier).ok);
  const auto avant = lire_dossier(dossier);
  const auto archive_avant = test::lire_fichier(c.dossier().chemin() / "resultats.zip");
  c.gagner(2, 2, true, "KO");  // the next export would differ

  struct Cas {
    const char* quoi;
    std::function<ResultatExportSite()> exporter;
  };
  const std::vector<Cas> cas = {
      {"base illisible", [&] { return exporter_site_resultats(c.dossier().chemin() / "absente.db", c.config(), dossier); }},
#if !defined(_WIN32)
      {"disque plein", [&] {
         // The object lives until the lambda returns, so it spans the whole export and is gone
         // before the files are read back for comparison.
         test::DisquePlein plein(2000);
         return exporter_site_resultats(c.db(), c.config(), dossier);
       }},
#endif
  };
  // The cases run in turn against the same saved state, so damage left by one would also show in
  // the next.
  for (const auto& k : cas) {
    const auto r = k.exporter();
    EXPECT_FALSE(r.ok) << k.quoi;
    EXPECT_FALSE(r.message.empty()) << k.quoi;
    EXPECT_EQ(lire_dossier(dossier), avant) << k.quoi;
    EXPECT_EQ(test::lire_fichier(c.dossier().chemin() / "resultats.zip"), archive_avant) << k.quoi;
    EXPECT_FALSE(fs::exists(c.dossier().chemin() / "resultats.en-cours")) << k.quoi;
    EXPECT_FALSE(fs::exists(c.dossier().chemin() / "resultats.zip.en-cours")) << k.quoi;
  }
}

}  // namespace
}  // namespace korvalis
