// The draw quality report opening the collection, written for real and read back with poppler.
#include <algorithm>

#include "export_pdf_fixture.h"
#include "formats/canevas_pdf.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::PagePdf;

std::size_t occurrences(const std::string& texte, const std::string& extrait) {
  std::size_t n = 0;
  for (auto p = texte.find(extrait); p != std::string::npos; p = texte.find(extrait, p + 1)) ++n;
  return n;
}

// The text with every run of white space, line ends included, as one blank: a table's columns
// read as words in a row.
std::string plat(const std::string& texte) {
  std::string sortie;
  for (const char ch : texte) {
    const bool blanc = ch == ' ' || ch == '\n' || ch == '\t';
    if (blanc && (sortie.empty() || sortie.back() == ' ')) continue;
    sortie += blanc ? ' ' : ch;
  }
  return sortie;
}

class QualiteTiragePdf : public test::CompetitionPdf {};

// Two club-mates alone in "Deux" meet in its final: the report is the first page, the brackets follow.
TEST_F(QualiteTiragePdf, LeRecueilSOuvreSurLesRencontresDePremierTour) {
  comp.inscrire("Deux", 2, {"Lyon"});
  comp.inscrire("Quatre", 4);
  comp.inscrire("Trois", 3);
  dispatcher({{"Deux", "Quatre"}, {"Trois"}});
  ASSERT_TRUE(generer_recueil().ok);
  const auto doc = lire(recueil());
  ASSERT_EQ(doc.pages.size(), 1u + 3u);
  const std::string p = plat(doc.pages[0].texte);
  const auto contient = [&](const std::string& extrait) { return p.find(extrait) != std::string::npos; };
  EXPECT_TRUE(contient("Open test QUALITÉ DU TIRAGE Combats de premier tour entre membres d'un même club : 1 (inévitable).")) << p;
  EXPECT_TRUE(contient("CATEGORIE COMBATS ENTRE COEQUIPIERS AU 1ER TOUR MINIMUM POSSIBLE VERDICT Deux 1 1 inévitable")) << p;
  std::string rencontre;
  for (const auto& l : comp.combats()) {
    if (l.categorie == "Deux") {
      rencontre = "F, combat n°" + std::to_string(l.num) + " : NOM" + std::to_string(*l.rouge) + " Prénom contre NOM" +
                  std::to_string(*l.bleu) + " Prénom (Lyon)";
    }
  }
  EXPECT_TRUE(contient(rencontre)) << rencontre << "\n" << p;
  EXPECT_TRUE(contient("Sans combat de premier tour entre membres d'un même club (2 catégories) : Quatre, Trois.")) << p;
  EXPECT_TRUE(contient("KORVALIS v1.0.0"));
  // Then the brackets, as before.
  for (std::size_t i = 1; i < doc.pages.size(); ++i) {
    EXPECT_TRUE(doc.pages[i].contient("Catégorie: ")) << i;
    EXPECT_FALSE(doc.pages[i].contient("QUALITÉ DU TIRAGE")) << i;
  }
}

// A long report goes on over pages that say so and repeat the table's header; every category is
// named once, the meetings of a category with their category, the others all together at the end.
TEST_F(QualiteTiragePdf, UnLongRapportSeSuitSurPlusieursPages) {
  std::vector<QualiteTirageCategorie> rapport;
  for (int i = 0; i < 40; ++i) {
    QualiteTirageCategorie q{"Avec " + std::to_string(100 + i), 2, i % 2 ? 2 : 1, {}, i % 3 == 0};
    for (int k = 1; k <= 2; ++k) {
      q.liste.push_back({CibleBracket::de_pool(k), "H" + std::to_string(k), 10L * i + k, "Club " + std::to_string(i),
                         "ROUGE" + std::to_string(i) + " Jean", "BLEU" + std::to_string(i) + " Paul"});
    }
    rapport.push_back(std::move(q));
  }
  for (int i = 0; i < 400; ++i) rapport.push_back({"Sans " + std::to_string(1000 + i), 0, 0, {}});
  CanevasPdf c(OrientationPage::Paysage);
  dessiner_pages_qualite_tirage(c, c.largeur(), c.hauteur(), "Open test", rapport);
  const fs::path chemin = comp.db().parent_path() / "qualite.pdf";
  ASSERT_TRUE(c.save(chemin));
  const auto doc = lire(chemin);
  ASSERT_GE(doc.pages.size(), 3u);
  std::string tout;
  for (std::size_t i = 0; i < doc.pages.size(); ++i) {
    const PagePdf& p = doc.pages[i];
    tout += plat(p.texte) + " ";
    EXPECT_TRUE(p.contient("KORVALIS v1.0.0")) << i;
    if (i == 0) continue;
    EXPECT_TRUE(p.contient("QUALITÉ DU TIRAGE - suite")) << i;
    // Below the bottom margin nothing is drawn but the footer.
    for (const auto& m : p.mots) {
      if (m.texte.find("KORVALIS") == std::string::npos && m.texte.find("v1.0.0") == std::string::npos) {
        EXPECT_GE(m.y, 60.0) << i << " " << m.texte;
      }
    }
  }
  EXPECT_TRUE(doc.pages[0].contient("Combats de premier tour entre membres d'un même club : 80, dont 20 évitables."))
      << doc.pages[0].texte;
  EXPECT_TRUE(tout.find("Sans combat de premier tour entre membres d'un même club (400 catégories) : Sans 1000,") !=
              std::string::npos);
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(occurrences(tout, "Avec " + std::to_string(100 + i) + " 2 "), 1u) << i;
    const std::string place = i % 3 == 0 ? "Pool 2 - H2" : "H2";
    EXPECT_EQ(occurrences(tout, place + ", combat n°" + std::to_string(10 * i + 2) + " : ROUGE" + n + " Jean contre BLEU" +
                                    n + " Paul (Club " + n + ")"),
              1u)
        << i;
  }
  for (int i = 0; i < 400; ++i) EXPECT_EQ(occurrences(tout, "Sans " + std::to_string(1000 + i)), 1u) << i;
  EXPECT_GT(occurrences(tout, "CATEGORIE"), 1u);  // the header again on the next page
}

}  // namespace
}  // namespace korvalis
