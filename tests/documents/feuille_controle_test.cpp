/*
 * Checks the control sheets from fighters to printed pages: sharing fighters among posts, reading
 * them from a SQLite file, and the PDF itself. Small builders make fighters, posts and databases,
 * so expected values follow from counts and names chosen in each test. The document tests write a
 * PDF through `generer`, read it back as words with positions, and compare text, page order and
 * coordinates. Pages come as one clubs page per post, then the sheets of each post in turn, which
 * is what the page indexes rely on. Positions are in points, with y growing upwards.
 */
#include "documents/feuille_controle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "base/utils_paths.h"
#include "store/sqlite_outils.h"
#include "support/disque_plein.h"
#include "support/dossier_temp.h"
#include "support/lecture_pdf.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::DossierTemp;

// The club comes first because the tests vary it most; the other two texts have defaults. Weight,
// validations and observations keep the values `CombattantControle` gives them.
CombattantControle combattant(std::string club, std::string nom, std::string prenom = "P",
                              std::string categorie = "Senior -70kg") {
  CombattantControle c;
  c.nom = std::move(nom);
  c.prenom = std::move(prenom);
  c.club = std::move(club);
  c.categorie = std::move(categorie);
  return c;
}

// `n` fighters of each club, in the order the clubs are given, named {club}{index}.
std::vector<CombattantControle> clubs(const std::vector<std::pair<std::string, int>>& effectifs) {
  std::vector<CombattantControle> v;
  for (const auto& [club, n] : effectifs) {
    for (int i = 0; i < n; ++i) v.push_back(combattant(club, club + std::to_string(i)));
  }
  return v;
}

// Club → number of its fighters, for each post.
std::vector<std::map<std::string, int>> composition(const std::vector<Poste>& postes) {
  // The order of fighters inside a post is lost here, so tests that compare compositions check
  // numbers, not sorting. Clubs are keyed by their exact spelling, which lets a test see two
  // spellings of one club side by side.
  std::vector<std::map<std::string, int>> r;
  for (const auto& p : postes) {
    // The map is added before the fighters are counted, so an empty post still gives an empty map
    // and index i stays post i + 1.
    auto& m = r.emplace_back();
    for (const auto& c : p) ++m[c.club];
  }
  return r;
}

using Composition = std::vector<std::map<std::string, int>>;

// `attendu` holds one map per post, in post order, empty posts included; `nom` is printed when the
// case fails.
struct CasRepartition {
  const char* nom;
  std::vector<std::pair<std::string, int>> effectifs;
  int postes;
  Composition attendu;
};

// The target is the number of fighters over the number of posts, rounded up, and a club above it
// is cut. In "deux grands clubs", 15 fighters on 3 posts give 5: A fills post 1 and leaves 2 on
// post 2, B fills post 3 and its last fighter joins post 2, the least loaded with 2, then C's 2
// bring post 2 from 3 to 5. The document tests reuse entries 1 and 2 by index, so inserting a case
// before them changes what they check.
const std::vector<CasRepartition> CAS_REPARTITION = {
    {"un club par poste puis le moins chargé", {{"A", 5}, {"B", 3}, {"C", 2}}, 2, {{{"A", 5}}, {{"B", 3}, {"C", 2}}}},
    {"un grand club coupé à la cible", {{"A", 8}, {"B", 2}, {"C", 2}}, 3, {{{"A", 4}}, {{"A", 4}}, {{"B", 2}, {"C", 2}}}},
    {"égalité : le plus petit numéro", {{"A", 3}, {"B", 3}, {"C", 1}}, 2, {{{"A", 3}, {"C", 1}}, {{"B", 3}}}},
    {"plus de postes que de combattants", {{"A", 1}, {"B", 1}}, 4, {{{"A", 1}}, {{"B", 1}}, {}, {}}},
    // 9 fighters on 2 posts: the target is 5, not 4.
    {"cible arrondie au-dessus", {{"A", 7}, {"B", 2}}, 2, {{{"A", 5}}, {{"A", 2}, {"B", 2}}}},
    {"un grand club sur trois postes", {{"A", 10}, {"B", 1}}, 3, {{{"A", 4}}, {{"A", 4}}, {{"A", 2}, {"B", 1}}}},
    {"deux grands clubs", {{"A", 7}, {"B", 6}, {"C", 2}}, 3,
     {{{"A", 5}}, {{"A", 2}, {"B", 1}, {"C", 2}}, {{"B", 5}}}},
};

TEST(RepartitionPostes, ExemplesDeRepartition) {
  for (const auto& c : CAS_REPARTITION) {
    EXPECT_EQ(composition(repartircombattantsparposte(clubs(c.effectifs), c.postes)), c.attendu) << c.nom;
  }
  // A post count of zero or less gives no post at all, whereas a valid count without fighters
  // still gives that many empty posts.
  EXPECT_TRUE(repartircombattantsparposte(clubs({{"A", 3}}), 0).empty());
  EXPECT_TRUE(repartircombattantsparposte(clubs({{"A", 3}}), -2).empty());
  EXPECT_EQ(composition(repartircombattantsparposte({}, 3)), (Composition{{}, {}, {}}));
}

TEST(RepartitionPostes, ChaquePosteTrieParClubNomPrenomSansCasse) {
  // A single post keeps all five fighters together, so the result shows the sort alone. "martin"
  // and "Martin" tie when case is ignored, and the first name decides: "anne" comes before "Paul",
  // although a plain byte comparison would put the capital P first.
  const auto postes = repartircombattantsparposte(
      {combattant("b club", "Zed"), combattant("A club", "martin", "Paul"), combattant("A club", "Martin", "anne"),
       combattant("a club", "Durand"), combattant("b club", "alpha")},
      1);
  std::vector<std::string> ordre;
  for (const auto& c : postes.at(0)) ordre.push_back(c.club + "/" + c.nom + "/" + c.prenom);
  // "A club" and "a club" are one key: their fighters mix, by surname.
  EXPECT_EQ(ordre, (std::vector<std::string>{"a club/Durand/P", "A club/Martin/anne", "A club/martin/Paul",
                                             "b club/alpha/P", "b club/Zed/P"}));
  // One line per club of a post, under the spelling most of its fighters carry.
  EXPECT_EQ(get_clubs_per_post(postes), (std::vector<std::pair<int, std::vector<std::string>>>{{1, {"A club", "b club"}}}));
}

// The same club typed with another case goes whole to one post, as one club.
TEST(RepartitionPostes, UnClubParCleQuelleQueSoitLaCasse) {
  // Taken together the two spellings of the dojo make 4 fighters against 3 for B, so the dojo is
  // placed first and gets post 1. Counted apart they would be 2 and 2, and B would come first. The
  // spellings tie at 2, so the one met first, "Dojo Nord", names the club.
  const auto postes = repartircombattantsparposte(
      {combattant("B", "b1"), combattant("Dojo Nord", "d1"), combattant("dojo nord", "d2"), combattant("B", "b2"),
       combattant("Dojo Nord", "d3"), combattant("B", "b3"), combattant("dojo nord", "d4")},
      2);
  EXPECT_EQ(composition(postes), (Composition{{{"Dojo Nord", 2}, {"dojo nord", 2}}, {{"B", 3}}}));
  EXPECT_EQ(get_clubs_per_post(postes),
            (std::vector<std::pair<int, std::vector<std::string>>>{{1, {"Dojo Nord"}}, {2, {"B"}}}));
}

// The file chosen in the save chooser: ".pdf" only when the name has no extension at all.
TEST(RepartitionPostes, ExtensionDuFichierChoisi) {
  // An extension other than ".pdf" is kept as typed, and so is the case of ".PDF". The last case
  // has its dot in the folder name, which must not pass for an extension of the file.
  const std::pair<fs::path, fs::path> cas[] = {
      {"feuilles", "feuilles.pdf"},
      {"feuilles.pdf", "feuilles.pdf"},
      {"feuilles.PDF", "feuilles.PDF"},
      {"feuilles.txt", "feuilles.txt"},
      {fs::path("gala.2026") / "feuilles", fs::path("gala.2026") / "feuilles.pdf"},
  };
  for (const auto& [choisi, attendu] : cas) EXPECT_EQ(avec_extension_pdf(choisi), attendu) << choisi;
}

TEST(RepartitionPostes, PagesDUnPoste) {
  // A page takes 43 lines, so the pairs sit on both sides of each limit: 43 and 44, 86 and 87. A
  // post without fighters still has one page.
  const std::pair<int, int> cas[] = {{0, 1}, {1, 1}, {43, 1}, {44, 2}, {86, 2}, {87, 3}};
  for (const auto& [n, pages] : cas) {
    // The parentheses build a post of n default fighters; their content does not matter, as the
    // page count depends on how many there are.
    EXPECT_EQ(compte_pages_poste(Poste(static_cast<std::size_t>(n))), pages) << n;
  }
  // The second argument replaces the 43 lines per page: 16 fighters at 15 a page need 2.
  EXPECT_EQ(compte_pages_poste(Poste(16), 15), 2);
}

TEST(RepartitionPostes, NombreDePostesSaisi) {
  // Surrounding blanks, a plus sign and leading zeros are accepted. The limit of 100 applies to
  // the value and not to the number of digits, so a 20-digit text worth 42 passes.
  const std::pair<const char*, std::optional<int>> bons[] = {{"2", 2}, {" 7 ", 7}, {"+3", 3}, {"007", 7}, {"100", 100},
                                                              {"0100", 100}, {"+0005", 5}, {"00000000000000000042", 42}};
  for (const auto& [texte, n] : bons) EXPECT_EQ(lire_nombre_postes(texte).nombre, n) << texte;
  // The three messages tell apart text that is not a whole number, a value of zero or less, and a
  // value above 100. The last entry does not fit in 64 bits and must still be reported as too
  // large, not as invalid; "-000" is zero and gets the second message.
  const std::pair<const char*, const char*> mauvais[] = {
      {"", "Veuillez saisir un nombre de postes valide."},
      {"deux", "Veuillez saisir un nombre de postes valide."},
      {"2.5", "Veuillez saisir un nombre de postes valide."},
      {"0", "Le nombre de postes doit être supérieur à 0."},
      {"-4", "Le nombre de postes doit être supérieur à 0."},
      {"00", "Le nombre de postes doit être supérieur à 0."},
      {"-000", "Le nombre de postes doit être supérieur à 0."},
      {"0101", "Le nombre de postes ne peut pas dépasser 100."},
      {"101", "Le nombre de postes ne peut pas dépasser 100."},
      {"200000", "Le nombre de postes ne peut pas dépasser 100."},
      {"99999999999999999999", "Le nombre de postes ne peut pas dépasser 100."},
  };
  for (const auto& [texte, message] : mauvais) {
    const auto s = lire_nombre_postes(texte);
    EXPECT_FALSE(s.nombre) << texte;
    EXPECT_EQ(s.message, message) << texte;
  }
}

TEST(RepartitionPostes, TexteTronqueALaLargeur) {
  const auto par_caractere = [](std::string_view t) {  // one point per character
    double n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "É", two bytes long,
    // counts for one point.
    for (unsigned char c : t) n += (c & 0xC0) != 0x80;
    return n;
  };
  EXPECT_EQ(tronquer_a_largeur("Bonjour", 7, par_caractere), "Bonjour");
  // The ellipsis counts in the width: 4 letters and "…" make the 5 points allowed.
  EXPECT_EQ(tronquer_a_largeur("Bonjour", 5, par_caractere), "Bonj…");
  // The cut falls between characters, not bytes; splitting an accented letter would leave invalid
  // UTF-8.
  EXPECT_EQ(tronquer_a_largeur("Éléonore", 4, par_caractere), "Élé…");
  EXPECT_EQ(tronquer_a_largeur("Le club", 4, par_caractere), "Le…") << "no blank before the ellipsis";
  // The ellipsis is returned even when it is itself wider than the room given, so a cut text does
  // not come back empty.
  EXPECT_EQ(tronquer_a_largeur("Bonjour", 0.5, par_caractere), "…");
}

// A competition file with the identity table and columns spelt as given.
fs::path base_infos(const DossierTemp& tmp, const std::string& nom, const std::string& table,
                    const std::string& colonnes) {
  const fs::path chemin = tmp / (nom + ".db");
  auto db = ouvrir_base(chemin);
  // Names of tables and columns cannot be bound as SQL parameters, hence the concatenation; the
  // texts come from the tests themselves.
  db.exec("CREATE TABLE " + table + " (" + colonnes + ")");
  // The values are inserted by position, so the same statement serves whatever the columns are
  // called. The blanks around the name and the NULL place are there to check trimming and the
  // reading of NULL as empty text.
  db.exec("INSERT INTO " + table + " VALUES ('  Open de Lyon ', '15/03/2026', NULL)");
  return chemin;
}

TEST(LectureCompetition, LesQuatreOrthographesDeLIdentite) {
  DossierTemp tmp;
  const std::pair<const char*, const char*> variantes[] = {
      {"info_competition", "nom, date, lieu"},
      {"infocompetition", "nom, date, lieu"},
      {"info_competition", "nomcompetition, datecompetition, lieucompetition"},
      {"infocompetition", "nomcompetition, datecompetition, lieucompetition"},
  };
  int i = 0;
  for (const auto& [table, colonnes] : variantes) {
    // Each variant gets its own file, v0 to v3. A shared one would already hold the table when a
    // later variant creates it, and would mix the spellings.
    const fs::path base = base_infos(tmp, "v" + std::to_string(i++), table, colonnes);
    EXPECT_EQ(lireinfoscompetition(base), (InfosCompetition{"Open de Lyon", "15/03/2026", ""})) << table << colonnes;
  }
  // A table under an unknown name gives the empty identity, the same answer as a missing file.
  EXPECT_EQ(lireinfoscompetition(base_infos(tmp, "autre", "autre", "nom, date, lieu")), InfosCompetition{});
  EXPECT_EQ(lireinfoscompetition(tmp / "absente.db"), InfosCompetition{});
  EXPECT_FALSE(fs::exists(tmp / "absente.db")) << "reading never creates the file";
}

TEST(LectureCompetition, CombattantsCompletsOuReduits) {
  DossierTemp tmp;
  {
    // Both connections live in this block and close at its end, before the files are read by path.
    auto db = ouvrir_base(tmp / "complet.db");
    db.exec("CREATE TABLE combattants (id INTEGER PRIMARY KEY, nom TEXT, prenom TEXT, club TEXT, categorie TEXT, "
            "poids_reel REAL, dossier_valide INTEGER, poids_valide INTEGER, observations TEXT)");
    // The club holds blanks only and must come out as "Sans club", like a NULL club; the name and
    // the observations are trimmed.
    db.exec("INSERT INTO combattants VALUES (1, ' Dupont ', 'Jean', '  ', 'Senior', 70.5, 1, 0, ' rien ')");
    db.exec("INSERT INTO combattants VALUES (2, 'Martin', NULL, 'Team', NULL, NULL, NULL, NULL, NULL)");
    auto reduit = ouvrir_base(tmp / "reduit.db");
    // The shorter table lacks the weight, validation and observation columns; its fighters must
    // still be read, with those fields unset.
    reduit.exec("CREATE TABLE combattants (nom TEXT, prenom TEXT, club TEXT, categorie TEXT)");
    reduit.exec("INSERT INTO combattants VALUES ('Durand', 'Léa', NULL, 'Junior')");
  }
  auto complet = lirecombattants(tmp / "complet.db");
  ASSERT_EQ(complet.size(), 2u);
  EXPECT_EQ(complet[0].nom, "Dupont");
  EXPECT_EQ(complet[0].club, "Sans club");
  EXPECT_EQ(complet[0].poids_reel, 70.5);
  EXPECT_EQ(complet[0].dossier_valide, 1);
  EXPECT_EQ(complet[0].poids_valide, 0);
  EXPECT_EQ(complet[0].observations, "rien");
  // A NULL text other than the club becomes an empty string; the club alone has a replacement
  // label.
  EXPECT_EQ(complet[1].prenom, "");
  EXPECT_EQ(complet[1].categorie, "");
  EXPECT_FALSE(complet[1].poids_reel);

  auto reduit = lirecombattants(tmp / "reduit.db");
  ASSERT_EQ(reduit.size(), 1u);
  EXPECT_EQ(reduit[0].prenom, "Léa");
  EXPECT_EQ(reduit[0].club, "Sans club");
  EXPECT_FALSE(reduit[0].dossier_valide);

  EXPECT_TRUE(lirecombattants(tmp / "absente.db").empty());
}

TEST(LectureCompetition, PreparationDepuisLaBase) {
  DossierTemp tmp;
  // An empty path and a path to a missing file give the same outcome.
  EXPECT_EQ(preparer_feuilles_controle({}, "X", 2).genre, PreparationFeuilles::Genre::BaseIntrouvable);
  EXPECT_EQ(preparer_feuilles_controle(tmp / "absente.db", "X", 2).genre, PreparationFeuilles::Genre::BaseIntrouvable);
  const fs::path base = tmp / "c" / "Gala.db";
  // SQLite creates a missing database file but not the folder it goes in.
  fs::create_directories(base.parent_path());
  {
    auto db = ouvrir_base(base);
    db.exec("CREATE TABLE combattants (nom TEXT, prenom TEXT, club TEXT, categorie TEXT)");
  }
  // The table exists without a row, which is told apart from a missing file.
  EXPECT_EQ(preparer_feuilles_controle(base, "X", 2).genre, PreparationFeuilles::Genre::AucunCombattant);
  {
    auto db = ouvrir_base(base);
    db.exec("INSERT INTO combattants VALUES ('A', 'a', 'C1', 'K'), ('B', 'b', 'C2', 'K'), ('C', 'c', 'C3', 'K')");
  }
  const auto p = preparer_feuilles_controle(base, " Gala du soir ", 2);
  EXPECT_EQ(p.genre, PreparationFeuilles::Genre::Prete);
  EXPECT_EQ(p.infos.nom, "Gala du soir") << "no identity table: the name given by the caller";
  EXPECT_EQ(p.postes.size(), 2u);
  // With neither an identity table nor a name from the caller, the default title is used.
  EXPECT_EQ(preparer_feuilles_controle(base, "", 1).infos.nom, "Compétition");

  // The PDF subfolder is proposed only once it exists; until then the starting folder is the one
  // holding the database.
  EXPECT_EQ(dossier_initial_feuilles(base), base.parent_path());
  fs::create_directories(base.parent_path() / "PDF");
  EXPECT_EQ(dossier_initial_feuilles(base), base.parent_path() / "PDF");
}

// ---- The document, read back ------------------------------------------------------------------

// Whether a clubs page lists the club: "- {club}" on one line (the reader may join the dash to
// the first word).
bool liste_club(const test::PagePdf& page, const std::string& club) {
  std::map<double, std::string> lignes;  // one text per line and column, words joined by spaces
  for (const auto& m : page.mots) {
    // The key joins the rounded height and the column, split at x = 300: a word at height 612.3
    // goes under 6120000 on the left and 6120001 on the right. Without the column digit, two clubs
    // printed at the same height would merge into one text.
    auto& l = lignes[std::round(m.y) * 10000 + std::round(m.x > 300 ? 1 : 0)];
    l += (l.empty() ? "" : " ") + m.texte;
  }
  for (const auto& [cle, texte] : lignes) {
    // The whole line must match, so a search for "Team" does not succeed on "- Team X".
    if (texte == "- " + club || texte == "-" + club) return true;
  }
  return false;
}

test::DocumentPdf generer(const fs::path& chemin, const std::vector<Poste>& postes, const std::string& nom = "Open",
                          const std::string& date = "15/03/2026", const std::string& lieu = "Lyon") {
  std::string erreur;
  // The checks here are EXPECT because ASSERT macros of GoogleTest need a function returning void.
  // After a failure the caller receives a document without pages and has to assert the page count
  // before indexing.
  EXPECT_TRUE(genererpdffeuillescontrole(chemin, nom, date, lieu, postes, &erreur)) << erreur;
  const auto doc = test::lire_pdf(chemin);
  EXPECT_TRUE(doc);
  return doc ? *doc : test::DocumentPdf{};
}

TEST(DocumentFeuilles, ExemplesDeRepartitionPageParPage) {
  DossierTemp tmp;
  // The first example: A to post 1, B and C to post 2; clubs pages first, then the sheets.
  const auto postes = repartircombattantsparposte(clubs({{"A", 5}, {"B", 3}, {"C", 2}}), 2);
  // The test does not create the "PDF" folder, so generating the file has to.
  const auto doc = generer(tmp / "PDF" / "feuilles.pdf", postes);
  ASSERT_EQ(doc.pages.size(), 4u);
  EXPECT_TRUE(doc.pages[0].contient("Clubs affectés au poste 1"));
  EXPECT_TRUE(liste_club(doc.pages[0], "A"));
  EXPECT_FALSE(liste_club(doc.pages[0], "B"));
  EXPECT_TRUE(doc.pages[1].contient("Clubs affectés au poste 2"));
  EXPECT_TRUE(liste_club(doc.pages[1], "B") && liste_club(doc.pages[1], "C"));
  EXPECT_FALSE(liste_club(doc.pages[1], "A"));
  EXPECT_TRUE(doc.pages[1].contient("Présentez-vous à ce poste pour le contrôle du dossier et de la pesée"));
  for (int i : {0, 1}) EXPECT_TRUE(doc.pages[static_cast<std::size_t>(i)].contient("page 1/1"));
  EXPECT_TRUE(doc.pages[2].contient("Poste de contrôle 1"));
  for (const char* nom : {"A0 P", "A4 P"}) EXPECT_TRUE(doc.pages[2].contient(nom)) << nom;
  EXPECT_FALSE(doc.pages[2].contient("B0"));
  for (const char* nom : {"B0 P", "B2 P", "C0 P", "C1 P"}) EXPECT_TRUE(doc.pages[3].contient(nom)) << nom;
  EXPECT_TRUE(doc.pages[3].contient("Poste 2 : page 1/1"));
  EXPECT_TRUE(doc.pages[3].contient("KORVALIS v1.0.0"));
  // The column titles, in order, each apart from the next (a title once ran into the next one).
  const std::vector<std::string> titres = {"Club", "Nom", "Catégorie", "Poids", "Pesée", "Dossier", "Observations"};
  std::vector<test::MotPdf> lus;
  for (const auto& t : titres) {
    const auto m = doc.pages[3].mot(t);
    // The word is dereferenced just below, so a missing title has to stop the test here.
    ASSERT_TRUE(m) << t << "\n" << doc.pages[3].texte;
    lus.push_back(*m);
  }
  for (std::size_t i = 1; i < lus.size(); ++i) {
    // Each title must start at least 8 points after the end of the one before, computed from its
    // position plus its width.
    EXPECT_GE(lus[i].x, lus[i - 1].x + lus[i - 1].largeur + 8) << titres[i - 1] << " / " << titres[i];
  }
  // 595.28 points is the width of an A4 page; with a margin of 20 the last title must end by
  // 575.28.
  EXPECT_LE(lus.back().x + lus.back().largeur, 595.28 - 20) << "Observations within the right margin";
  EXPECT_TRUE(doc.pages[3].contient("Nom / Prénom"));
  EXPECT_TRUE(doc.pages[3].contient("15/03/2026 - Lyon"));

  // The other two examples: as many clubs pages as posts, then one sheet page each.
  for (const auto& c : {CAS_REPARTITION[1], CAS_REPARTITION[2]}) {
    const auto d = generer(tmp / "x.pdf", repartircombattantsparposte(clubs(c.effectifs), c.postes));
    // Each post of these cases has fewer than 43 fighters, so it takes one clubs page and one
    // sheet: 3 posts make 6 pages.
    ASSERT_EQ(d.pages.size(), static_cast<std::size_t>(2 * c.postes)) << c.nom;
    for (int p = 0; p < c.postes; ++p) {
      // The sheets follow all the clubs pages: with 3 posts, the sheet of post 1 is at index 3,
      // while its clubs page is at index 0.
      const auto& feuille = d.pages[static_cast<std::size_t>(c.postes + p)];
      EXPECT_TRUE(feuille.contient("Poste de contrôle " + std::to_string(p + 1))) << c.nom;
      for (const auto& [club, n] : c.attendu[static_cast<std::size_t>(p)]) {
        EXPECT_TRUE(liste_club(d.pages[static_cast<std::size_t>(p)], club)) << c.nom << " " << club;
      }
    }
  }
}

TEST(DocumentFeuilles, SuiteNumeroteeEtPostesVides) {
  DossierTemp tmp;
  std::vector<Poste> postes(3);
  // One fighter more than a page holds. The sheet keeps the order it is given: sorted as text, N9
  // would come last instead of N43.
  for (int i = 0; i < 44; ++i) postes[0].push_back(combattant("Team", "N" + std::to_string(i)));
  postes[1].push_back(combattant(SANS_CLUB, "Seul"));
  const auto doc = generer(tmp / "f.pdf", postes, "", "", "");
  // 3 clubs pages + 2 + 1 + 1 sheet pages.
  ASSERT_EQ(doc.pages.size(), 7u);
  EXPECT_TRUE(doc.pages[3].contient("Poste de contrôle 1"));
  EXPECT_FALSE(doc.pages[3].contient("(suite)"));
  EXPECT_TRUE(doc.pages[3].contient("Poste 1 : page 1/2"));
  EXPECT_TRUE(doc.pages[3].contient("N42 P"));
  EXPECT_FALSE(doc.pages[3].contient("N43 P"));
  EXPECT_TRUE(doc.pages[4].contient("Poste de contrôle 1 (suite)"));
  EXPECT_TRUE(doc.pages[4].contient("Poste 1 : page 2/2"));
  EXPECT_TRUE(doc.pages[4].contient("N43 P"));
  EXPECT_TRUE(liste_club(doc.pages[1], "Sans club"));
  EXPECT_TRUE(doc.pages[5].contient("Sans club"));
  // An extra post: a clubs page without club, a sheet without line, both page 1/1.
  EXPECT_TRUE(doc.pages[2].contient("Clubs affectés au poste 3"));
  // This test works because the date and the place are empty; the line joining them with " - "
  // would contain the same characters.
  EXPECT_FALSE(doc.pages[2].contient("- "));
  EXPECT_TRUE(doc.pages[6].contient("Poste 3 : page 1/1"));
  EXPECT_TRUE(doc.pages[6].contient("Observations"));
  // No name: "Compétition"; no date nor place: nothing under it.
  const auto titre = doc.pages[0].mot("Compétition");
  ASSERT_TRUE(titre);
  for (const auto& m : doc.pages[0].mots) {
    // The band from 5 to 30 points below the name is where a date and place line would be. The
    // first 5 points are left out so that words on the name's own line are not caught.
    EXPECT_FALSE(m.y < titre->y - 5 && m.y > titre->y - 30) << "sous le nom : " << m.texte;
  }
}

TEST(DocumentFeuilles, QuatreVingtsClubsSurUnPoste) {
  DossierTemp tmp;
  std::vector<Poste> postes(1);
  for (int i = 0; i < 80; ++i) {
    // The zero in front gives every number two digits, so the order as text is also the order of
    // the numbers.
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    postes[0].push_back(combattant("Club " + n, "N" + n));
  }
  const auto doc = generer(tmp / "f.pdf", postes);
  ASSERT_EQ(doc.pages.size(), 3u);
  const auto& page = doc.pages[0];
  // Two columns of 39 lines hold 78 clubs, 00 to 77, which leaves 2 of the 80 for the note.
  EXPECT_TRUE(page.contient("... et 2 autre(s) club(s)"));
  int gauche = 0, droite = 0;
  for (const auto& m : page.mots) {
    // The dashes that open the club lines are counted by their horizontal position, one position
    // per column, with a point of tolerance.
    if (m.texte != "-") continue;
    if (std::abs(m.x - 30) < 1) ++gauche;
    if (std::abs(m.x - 317.64) < 1) ++droite;
  }
  EXPECT_EQ(gauche, 39);
  EXPECT_EQ(droite, 39);
  EXPECT_TRUE(page.contient("Club 77"));
  EXPECT_FALSE(page.contient("Club 78"));
  const auto note = page.mot("autre(s)");
  ASSERT_TRUE(note);
  // The note has to stay clear of the foot of the page even when both columns are full.
  EXPECT_GE(note->y, 45.0);
}

// Each sheet page tells its place among the post's pages: 43 lines fill a page, the 44th starts
// the next one.
TEST(DocumentFeuilles, PiedDePageSurLeTotalDuPoste) {
  DossierTemp tmp;
  const int effectifs[] = {43, 86, 87};
  std::vector<Poste> postes(3);
  for (std::size_t p = 0; p < 3; ++p) {
    // Starting at 100 gives names of equal length, so none is contained in another; with N1 and
    // N10, a text search for the first would also find the second. The last names are N142, N185
    // and N186 for 43, 86 and 87 fighters.
    for (int i = 0; i < effectifs[p]; ++i) postes[p].push_back(combattant("Team", "N" + std::to_string(100 + i)));
  }
  const auto doc = generer(tmp / "f.pdf", postes);
  // 3 clubs pages, then 1 + 2 + 3 sheet pages.
  ASSERT_EQ(doc.pages.size(), 9u);
  const std::pair<std::size_t, std::string> pieds[] = {
      {3, "Poste 1 : page 1/1"}, {4, "Poste 2 : page 1/2"}, {5, "Poste 2 : page 2/2"},
      {6, "Poste 3 : page 1/3"}, {7, "Poste 3 : page 2/3"}, {8, "Poste 3 : page 3/3"},
  };
  for (const auto& [page, pied] : pieds) EXPECT_TRUE(doc.pages[page].contient(pied)) << page << "\n" << doc.pages[page].texte;
  EXPECT_TRUE(doc.pages[3].contient("N142 P"));
  EXPECT_TRUE(doc.pages[5].contient("N185 P"));
  EXPECT_FALSE(doc.pages[5].contient("N186 P"));
  EXPECT_TRUE(doc.pages[8].contient("N186 P"));
}

// The clubs page lists the first half of the clubs (the larger half) on the left, the rest on the
// right, 39 lines each at most.
TEST(DocumentFeuilles, ClubsEnDeuxColonnes) {
  DossierTemp tmp;
  struct Cas {
    int clubs;
    int gauche, droite;
    std::string note;
  };
  // With 5 clubs the left column takes 3 and the right 2; 77 still fits, as 39 and 38; 79
  // overflows by one. An empty `note` means that the page must not mention further clubs.
  const Cas cas[] = {{1, 1, 0, ""}, {2, 1, 1, ""}, {5, 3, 2, ""}, {6, 3, 3, ""}, {77, 39, 38, ""},
                     {79, 39, 39, "... et 1 autre(s) club(s)"}};
  for (const auto& k : cas) {
    std::vector<Poste> postes(1);
    for (int i = 0; i < k.clubs; ++i) {
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      postes[0].push_back(combattant("Club " + n, "N" + n));
    }
    const auto doc = generer(tmp / "f.pdf", postes);
    ASSERT_FALSE(doc.pages.empty());
    const auto& page = doc.pages[0];
    std::vector<std::string> gauche, droite;
    std::map<double, std::string> numeros_par_ligne_gauche, numeros_par_ligne_droite;
    for (const auto& m : page.mots) {
      if (m.texte != "-") continue;
      if (std::abs(m.x - 30) < 1) gauche.push_back(m.texte);
      if (std::abs(m.x - 317.64) < 1) droite.push_back(m.texte);
    }
    for (const auto& m : page.mots) {
      // The height limits leave out header and footer. Another two-letter word lower down, such as
      // "et" in the note, does no harm, since only the first entry of each map is used.
      if (m.texte.size() != 2 || m.y > 700 || m.y < 40) continue;  // the clubs' numbers
      // Keys are the height negated, so the map starts with the topmost line of the column.
      if (m.x < 300) numeros_par_ligne_gauche[-m.y] = m.texte;
      else numeros_par_ligne_droite[-m.y] = m.texte;
    }
    EXPECT_EQ(static_cast<int>(gauche.size()), k.gauche) << k.clubs;
    EXPECT_EQ(static_cast<int>(droite.size()), k.droite) << k.clubs;
    // The left column starts with the first club, the right one with the club after the left's last.
    ASSERT_FALSE(numeros_par_ligne_gauche.empty()) << k.clubs;
    EXPECT_EQ(numeros_par_ligne_gauche.begin()->second, "00") << k.clubs;
    // With a single club the right column is empty and its map has no first entry to read.
    if (k.droite > 0) {
      ASSERT_FALSE(numeros_par_ligne_droite.empty()) << k.clubs;
      // Numbering starts at 00, so the count of the left column is also the number of the first
      // club on the right: 5 clubs put 00 to 02 on the left and start the right at "03".
      const std::string n = (k.gauche < 10 ? "0" : "") + std::to_string(k.gauche);
      EXPECT_EQ(numeros_par_ligne_droite.begin()->second, n) << k.clubs;
    }
    if (k.note.empty()) EXPECT_FALSE(page.contient("autre(s) club(s)")) << k.clubs;
    else EXPECT_TRUE(page.contient(k.note)) << k.clubs;
  }
}

TEST(DocumentFeuilles, TextesLongsCoupesASaColonne) {
  DossierTemp tmp;
  const std::string long_club = "Association Sportive des Arts Martiaux Mixtes de la Vallée";
  std::vector<Poste> postes{{combattant(long_club, "De La Fontaine-Montgolfier", "Jean-Baptiste Alexandre",
                                        "Senior Masculin Poids Welters Professionnels -77kg Élite")}};
  const auto doc = generer(tmp / "f.pdf", postes);
  ASSERT_EQ(doc.pages.size(), 2u);
  const auto& feuille = doc.pages[1];
  EXPECT_FALSE(feuille.contient(long_club));
  EXPECT_TRUE(feuille.contient("Association"));
  EXPECT_TRUE(feuille.contient("…"));
  // Columns: club 20-120, name 120-235, category 235-355, then the weight and the boxes.
  const std::pair<double, double> colonnes[] = {{20, 120}, {120, 235}, {235, 355}};
  for (const auto& m : feuille.mots) {
    if (m.y > 700 || m.y < 30) continue;  // header and footer
    for (const auto& [debut, fin] : colonnes) {
      // A word belongs to the column where it starts, with half a point of tolerance on the
      // limits: one at x = 119.7 counts as a name, not as a club. It must then end before its
      // column does.
      if (m.x >= debut - 0.5 && m.x < fin - 0.5) EXPECT_LE(m.x + m.largeur, fin + 0.5) << m.texte;
    }
  }
}

// A club typed three ways is one club, printed under its most frequent spelling on both pages, the
// first met between equals.
TEST(DocumentFeuilles, UnClubSousSonOrthographeLaPlusFrequente) {
  DossierTemp tmp;
  // The variants differ by case and by a doubled space, and both differences are ignored when
  // clubs are compared. "Dojo des Lilas" wins by frequency; "Team X" and "team x" have one fighter
  // each, so the first met is kept.
  const std::vector<Poste> postes{{combattant("Dojo des lilas", "A"), combattant("Dojo  des Lilas", "B"),
                                   combattant("Dojo des Lilas", "C"), combattant("Dojo des Lilas", "D"),
                                   combattant("Team X", "E"), combattant("team x", "F")}};
  EXPECT_EQ(get_clubs_per_post(postes),
            (std::vector<std::pair<int, std::vector<std::string>>>{{1, {"Dojo des Lilas", "Team X"}}}));
  const auto doc = generer(tmp / "f.pdf", postes);
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_TRUE(liste_club(doc.pages[0], "Dojo des Lilas"));
  // The sheet must print the chosen spelling for every fighter, including those entered under
  // another one.
  EXPECT_FALSE(doc.pages[1].contient("lilas")) << doc.pages[1].texte;
  EXPECT_FALSE(doc.pages[1].contient("team x")) << doc.pages[1].texte;
}

// Names of a French entry list that Windows-1252 lacks, on the clubs page and on the sheet.
TEST(DocumentFeuilles, NomsHorsWindows1252ImprimesTelsQuels) {
  DossierTemp tmp;
  const std::vector<Poste> postes{{combattant("Kraków", "Wiśniewski", "Łukasz"), combattant("Kraków", "Şahin", "Emre"),
                                   combattant("Kraków", "Nguyễn", "Văn"), combattant("Kraków", "Иванов", "Дмитрий")}};
  const auto doc = generer(tmp / "f.pdf", postes, "Open de Łódź");
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_TRUE(liste_club(doc.pages[0], "Kraków")) << doc.pages[0].texte;
  for (const char* t : {"Open de Łódź", "Wiśniewski Łukasz", "Şahin Emre", "Nguyễn Văn", "Иванов Дмитрий"}) {
    EXPECT_TRUE(doc.pages[1].contient(t)) << t << "\n" << doc.pages[1].texte;
  }
}

// A competition name too long for the header line is cut with "…" before the post's title, on the
// clubs page and on the sheet alike; so is a long date and place line, at the margin.
TEST(DocumentFeuilles, NomDeCompetitionLongCoupeAvantLeTitre) {
  DossierTemp tmp;
  const std::string nom = "Championnat Régional Auvergne-Rhône-Alpes de Mixed Martial Arts Amateur et Espoirs 2026";
  const std::string lieu = "Palais des Sports Marcel Cerdan, 12 avenue du Général de Gaulle, 69100 Villeurbanne, Métropole de Lyon, Auvergne-Rhône-Alpes, France";
  const auto doc = generer(tmp / "f.pdf", {{combattant("A", "A0")}}, nom, "15/03/2026", lieu);
  ASSERT_EQ(doc.pages.size(), 2u);
  for (const auto& page : doc.pages) {
    EXPECT_FALSE(page.contient(nom));
    EXPECT_TRUE(page.contient("Championnat Régional"));
    EXPECT_TRUE(page.contient("…")) << page.texte;
    EXPECT_FALSE(page.contient(lieu));
    const auto poste = page.mot("Poste");
    ASSERT_TRUE(poste) << page.texte;
    for (const auto& m : page.mots) {
      // Words that do not overlap the title in height, or that start at or after it, are skipped;
      // what remains is the competition name to its left.
      if (m.y > poste->y + poste->hauteur || m.y + m.hauteur < poste->y || m.x >= poste->x) continue;
      EXPECT_LE(m.x + m.largeur, poste->x - 6) << m.texte;  // the name stops before "Poste de contrôle"
    }
    for (const auto& m : page.mots) EXPECT_LE(m.x + m.largeur, 595.28 - 20 + 0.5) << m.texte;
  }
}

TEST(DocumentFeuilles, UnEchecDEcritureGardeLAncienFichier) {
  DossierTemp tmp;
  const fs::path cible = tmp / "feuilles_controle.pdf";
  // A recognisable text stands in for an earlier document, so any change to the target shows up at
  // the end.
  test::ecrire_fichier(cible, "le PDF d'hier");
  std::vector<Poste> postes(2);
  // The fighters alternate between the two posts, 100 each, which makes three sheet pages per
  // post.
  for (int i = 0; i < 200; ++i) postes[static_cast<std::size_t>(i % 2)].push_back(combattant("T", "N" + std::to_string(i)));
  std::string erreur;
  {
    // The block ends the simulated full disk before the target is read back.
    test::DisquePlein plein(4096);
    EXPECT_FALSE(genererpdffeuillescontrole(cible, "Open", "", "", postes, &erreur));
  }
  EXPECT_FALSE(erreur.empty());
  // The old content must survive a failed write whole, so the target cannot be emptied or
  // overwritten before the new document is complete.
  EXPECT_EQ(test::lire_fichier(cible), "le PDF d'hier");
}

}  // namespace
}  // namespace korvalis
