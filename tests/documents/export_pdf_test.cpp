// Bracket pages and the collection written for real and read back with poppler.
#include <algorithm>
#include <regex>
#include <set>

#include "base/texte.h"
#include "base/utils_paths.h"
#include "documents/dessin_pdf.h"
#include "documents/lectures_tableau.h"
#include "store/ordre_categories.h"
#include "export_pdf_fixture.h"
#include "support/disque_plein.h"

namespace korvalis {
namespace {

namespace fs = std::filesystem;
using test::PagePdf;

// Words that are fighters' surnames as the tests name them ("NOM12").
std::vector<std::string> noms_sur_la_page(const PagePdf& p) {
  static const std::regex nom("NOM[0-9]+");
  std::vector<std::string> noms;
  for (const auto& m : p.mots) {
    if (std::regex_match(m.texte, nom)) noms.push_back(m.texte);
  }
  return noms;
}

// The page's place of a word centred on (x, y), within 4 pt.
bool mot_centre_pres_de(const PagePdf& p, const std::string& texte, double x, double y) {
  for (const auto& m : p.mots) {
    if (m.texte == texte && std::abs(m.x + m.largeur / 2 - x) < 4 && std::abs(m.y + m.hauteur / 2 - y) < 4) return true;
  }
  return false;
}

// The page's line "Catégorie: …", with its pool; "" when there is none.
std::string ligne_categorie(const PagePdf& p) {
  const auto debut = p.texte.find("Catégorie: ");
  if (debut == std::string::npos) return "";
  return p.texte.substr(debut, p.texte.find('\n', debut) - debut);
}

class ExportPdf : public test::CompetitionPdf {};

// 7 fighters in cage 2 under rules of 3 rounds of 120 s with 60 s rest: (120 + 60) × 3 + 120 = 660 s
// per fight, 6 fights, 66 minutes.
TEST_F(ExportPdf, TableauDeSeptEnAireDeux) {
  comp.inscrire("Autre", 4);
  const auto ids = comp.inscrire("Junior H -61 kg", 7);
  dispatcher({{"Autre"}, {"Junior H -61 kg"}});
  comp.executer("UPDATE combats SET vainqueur = " + std::to_string(ids[4]) +
                " WHERE categorie = 'Junior H -61 kg' AND niveau = 'F'");
  const auto chemin = chemin_pdf_tableau(comp.db(), "Open test", "Junior H -61 kg");
  ASSERT_TRUE(chemin);
  EXPECT_EQ(chemin->parent_path(), dossier_pdf());
  ASSERT_TRUE(generer_pdf_tableau(comp.db(), "Open test", "Junior H -61 kg", obtenir_mapping_logique(7), setup_coords(),
                                  options()));
  const auto doc = lire(*chemin);
  ASSERT_EQ(doc.pages.size(), 1u);
  const PagePdf& p = doc.pages[0];
  EXPECT_NEAR(p.largeur, 841.89, 0.01);
  EXPECT_NEAR(p.hauteur, 595.28, 0.01);
  for (const char* t : {"Open test - 12/04/2026 - Lyon", "AIRE 2", "Catégorie: Junior H -61 kg", "Combats: 6",
                        "Combattants: 7", "Durée estimée: 66 min", "VAINQUEUR", "KORVALIS v1.0.0"}) {
    EXPECT_TRUE(p.contient(t)) << t << "\n" << p.texte;
  }
  for (const auto& f : doc.polices) {
    EXPECT_NE(f.nom.find("LiberationSans"), std::string::npos) << f.nom;
    EXPECT_TRUE(f.integree) << f.nom;
  }

  // The winner's surname (NOM9, the fifth of the category) sits in the winner box, x 667.5 to 777.5,
  // under its label.
  const auto label = p.mot("VAINQUEUR");
  ASSERT_TRUE(label);
  const bool dans_la_boite = std::any_of(p.mots.begin(), p.mots.end(), [&](const test::MotPdf& m) {
    return m.texte == "NOM9" && m.x > 667.5 && m.x + m.largeur < 777.5 && m.y < label->y && m.y > label->y - 34;
  });
  EXPECT_TRUE(dans_la_boite) << p.texte;

  // Each fight's number in the circle at the junction of its two boxes.
  const std::map<char, double> jonction_x = {{'Q', 348.75}, {'D', 498.25}, {'F', 647.75}};
  const auto& y = setup_coords().y_slots;
  const auto milieu = [&](const std::string& code) { return p.hauteur - y.at(code) * 0.75 - 40 - 12; };
  int vus = 0;
  for (const auto& l : comp.combats()) {
    if (l.categorie != "Junior H -61 kg") continue;
    std::string bleu = l.slot;
    bleu[1] = 'B';
    EXPECT_TRUE(mot_centre_pres_de(p, std::to_string(l.num), jonction_x.at(l.slot[0]),
                                   (milieu(l.slot) + milieu(bleu)) / 2))
        << l.niveau << " " << l.num;
    ++vus;
  }
  EXPECT_EQ(vus, 6);
}

// Names of a French entry list that Windows-1252 lacks are printed as written, clubs too.
TEST_F(ExportPdf, NomsHorsWindows1252SurLaPage) {
  const auto ids = comp.inscrire("Senior -77 kg", 4);
  dispatcher({{"Senior -77 kg"}});
  const std::vector<std::pair<std::string, std::string>> noms = {
      {"Wiśniewski", "Łukasz"}, {"Şahin", "Emre"}, {"Nguyễn", "Văn"}, {"Иванов", "Дмитрий"}};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    comp.executer("UPDATE combattants SET nom = '" + noms[i].first + "', prenom = '" + noms[i].second +
                  "', club = 'Kraków Ğym' WHERE rowid = " + std::to_string(ids[i]));
  }
  ASSERT_TRUE(generer_pdf_tableau(comp.db(), "Open test", "Senior -77 kg", obtenir_mapping_logique(4), setup_coords(),
                                  options()));
  const auto doc = lire(*chemin_pdf_tableau(comp.db(), "Open test", "Senior -77 kg"));
  ASSERT_EQ(doc.pages.size(), 1u);
  for (const auto& [nom, prenom] : noms) {
    EXPECT_TRUE(doc.pages[0].contient(majuscules(nom) + " " + prenom)) << nom << "\n" << doc.pages[0].texte;
  }
  EXPECT_TRUE(doc.pages[0].contient("Kraków Ğym")) << doc.pages[0].texte;
}

// A seeded fighter's name is followed by its mark on the bracket page and on the collection's page
// of the same bracket; a name too long for its box is cut before the mark.
TEST_F(ExportPdf, TeteDeSerieApresLeNomSurLaPageEtLeRecueil) {
  const auto ids = comp.inscrire("Senior -77 kg", 4);
  dispatcher({{"Senior -77 kg"}});
  comp.executer("UPDATE combattants SET tete_de_serie = 1, nom = 'Roy' WHERE rowid = " + std::to_string(ids[0]));
  comp.executer("UPDATE combattants SET tete_de_serie = 2, nom = 'Constantinopolitanopoulos-Kazantzidis-Papadopoulos' "
                "WHERE rowid = " + std::to_string(ids[1]));
  ASSERT_TRUE(generer_pdf_tableau(comp.db(), "Open test", "Senior -77 kg", obtenir_mapping_logique(4), setup_coords(),
                                  options()));
  ASSERT_TRUE(generer_recueil().ok);
  for (const auto& chemin : {*chemin_pdf_tableau(comp.db(), "Open test", "Senior -77 kg"), recueil()}) {
    SCOPED_TRACE(chemin.filename().string());
    const auto doc = lire(chemin);
    std::string texte;
    for (const auto& p : doc.pages) texte += p.texte;
    EXPECT_NE(texte.find("ROY Prénom (TdS 1)"), std::string::npos) << texte;
    EXPECT_NE(texte.find("… (TdS 2)"), std::string::npos) << texte;
    EXPECT_NE(texte.find("CONSTANTINOP"), std::string::npos) << texte;
    EXPECT_EQ(texte.find("(TdS 3)"), std::string::npos);
  }
}

// The victory method stands by the winner's box of each decided fight: above a red corner, below a
// blue one, inside the box's column; a fight decided without a method shows none.
TEST_F(ExportPdf, MethodeDeVictoireAuPresDuVainqueur) {
  comp.inscrire("Cat", 4);
  dispatcher({{"Cat"}});
  comp.executer("UPDATE combats SET vainqueur = id_rouge, methode = 'Soumission' WHERE niveau = 'D1'");
  comp.executer("UPDATE combats SET vainqueur = id_bleu, methode = 'KO' WHERE niveau = 'D2'");
  comp.executer("UPDATE combats SET id_rouge = (SELECT id_rouge FROM combats WHERE niveau = 'D1'), "
                "id_bleu = (SELECT id_bleu FROM combats WHERE niveau = 'D2') WHERE niveau = 'F'");
  comp.executer("UPDATE combats SET vainqueur = id_bleu, methode = NULL WHERE niveau = 'F'");
  ASSERT_TRUE(generer_pdf_tableau(comp.db(), "Open test", "Cat", obtenir_mapping_logique(4), setup_coords(), options()));
  const PagePdf p = lire(*chemin_pdf_tableau(comp.db(), "Open test", "Cat")).pages.at(0);
  const auto& co = setup_coords();
  // Box of a slot on the page: left edge and bottom edge.
  const auto boite = [&](const std::string& code) {
    return std::pair{co.col_x.at(std::string(1, code[0])) * 0.65 + 50, p.hauteur - co.y_slots.at(code) * 0.75 - 40 - 24};
  };
  const auto soumission = p.mot("Soumission");
  ASSERT_TRUE(soumission) << p.texte;
  const auto [x_dr1, bas_dr1] = boite("DR1");
  EXPECT_GE(soumission->x, x_dr1);
  EXPECT_LE(soumission->x + soumission->largeur, x_dr1 + 110);
  EXPECT_GT(soumission->y, bas_dr1 + 24 - 1);   // above the box
  EXPECT_LT(soumission->y, bas_dr1 + 24 + 8);
  const auto ko = p.mot("KO");
  ASSERT_TRUE(ko) << p.texte;
  const auto [x_db2, bas_db2] = boite("DB2");
  EXPECT_GE(ko->x, x_db2);
  EXPECT_LE(ko->x + ko->largeur, x_db2 + 110);
  EXPECT_LT(ko->y + ko->hauteur, bas_db2 + 1);  // below the box
  EXPECT_GT(ko->y, bas_db2 - 10);
  EXPECT_EQ(lire_methodes_par_slot(comp.db(), "Cat"), (MethodesParSlot{{"DR1", "Soumission"}, {"DB2", "KO"}}));
}

TEST_F(ExportPdf, SansCageAireInconnueEtNumerosDeTousLesCombats) {
  comp.inscrire("Cat", 2);
  dispatcher({{"Cat"}});
  comp.executer("UPDATE combats SET cage = 0");
  const auto n = lire_nums_par_slot(comp.db(), "Cat");
  EXPECT_EQ(n.cage, 0);
  EXPECT_EQ(n.par_slot, (std::map<std::string, long long, std::less<>>{{"FR1", 1}}));
  ASSERT_TRUE(generer_pdf_tableau(comp.db(), "Open test", "Cat", obtenir_mapping_logique(2), setup_coords(), options()));
  const auto doc = lire(dossier_pdf() / "Tableau_Cat.pdf");
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_TRUE(doc.pages[0].contient("AIRE ?")) << doc.pages[0].texte;
  // The rules of a category missing from the configuration: 2 rounds of 180 s, 60 s rest.
  EXPECT_TRUE(doc.pages[0].contient("Durée estimée: 10 min")) << doc.pages[0].texte;
}

TEST_F(ExportPdf, LecturesDuTirageDeLaProgressionEtDesNumeros) {
  const auto ids = comp.inscrire("Cat", 3);
  dispatcher({{"Cat"}});
  // The semi-final's winner goes on to the final's red corner and wins it.
  const auto lignes = comp.combats();
  const auto d1 = std::find_if(lignes.begin(), lignes.end(), [](const auto& l) { return l.niveau == "D1"; });
  ASSERT_NE(d1, lignes.end());
  comp.executer("UPDATE combats SET id_rouge = " + std::to_string(*d1->rouge) + ", vainqueur = " +
                std::to_string(*d1->rouge) + " WHERE niveau = 'F'");
  const CarteSlots tirage = lire_tirage_avec_slots(comp.db(), "Cat");
  const CarteSlots progression = lire_progression_bdd(comp.db(), "Cat");
  for (const char* code : {"DR1", "DB1", "FB1"}) EXPECT_TRUE(tirage.contains(code)) << code;
  EXPECT_EQ(tirage.at("DR1").id, d1->rouge);
  EXPECT_EQ(progression.at("FR1").id, d1->rouge);
  EXPECT_EQ(progression.at(SLOT_VAINQUEUR).id, d1->rouge);
  EXPECT_EQ(progression.size(), 5u);  // DR1, DB1, FR1, FB1, VAINQUEUR
  const auto n = lire_nums_par_slot(comp.db(), "Cat");
  EXPECT_EQ(n.cage, 1);
  EXPECT_EQ(n.par_slot, (std::map<std::string, long long, std::less<>>{{"DR1", 1}, {"FR1", 2}}));
  (void)ids;
}

// Nothing keeps a failed reading: once the table is back, the next reading sees it.
TEST_F(ExportPdf, UneLectureEchoueeNeRestePasEnCache) {
  comp.inscrire("Cat", 2);
  dispatcher({{"Cat"}});
  comp.executer("ALTER TABLE combats RENAME TO combats_ailleurs");
  EXPECT_TRUE(lire_bracket_pdf(comp.db(), "Cat").tirage.empty());
  comp.executer("ALTER TABLE combats_ailleurs RENAME TO combats");
  EXPECT_EQ(lire_bracket_pdf(comp.db(), "Cat").tirage.size(), 2u);
}

TEST_F(ExportPdf, RecueilPoolsEtFinaleInterpool) {
  comp.inscrire("Vingt", 20);
  comp.inscrire("Trente-cinq", 35);
  dispatcher({{"Vingt"}, {"Trente-cinq"}});
  // The winner of pool 1 of the 35 has reached the interpool semi-final.
  const auto lignes = comp.combats();
  const auto pool1 = std::find_if(lignes.begin(), lignes.end(), [](const auto& l) {
    return l.categorie == "Trente-cinq" && l.bracket == "POOL" && l.pool == 1 && l.rouge;
  });
  ASSERT_NE(pool1, lignes.end());
  comp.executer("UPDATE combats SET id_rouge = " + std::to_string(*pool1->rouge) +
                " WHERE categorie = 'Trente-cinq' AND bracket = 'INTERPOOL' AND niveau = 'D1'");
  const auto r = generer_recueil();
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.chemin, recueil());
  const auto doc = lire(recueil());
  ASSERT_EQ(doc.pages.size(), 7u);  // 2 pools + final, 3 pools + final; no lone fighter, no page for them
  const std::vector<std::pair<std::string, std::size_t>> attendu = {
      {"Catégorie: Vingt - Pool 1", 10},       {"Catégorie: Vingt - Pool 2", 10},
      {"Catégorie: Vingt - Finale INTERPOOL", 0}, {"Catégorie: Trente-cinq - Pool 1", 12},
      {"Catégorie: Trente-cinq - Pool 2", 12}, {"Catégorie: Trente-cinq - Pool 3", 11},
      {"Catégorie: Trente-cinq - Finale INTERPOOL", 1}};
  for (std::size_t i = 0; i < attendu.size(); ++i) {
    const PagePdf& p = doc.pages[i];
    EXPECT_TRUE(p.contient(attendu[i].first)) << i << "\n" << p.texte;
    EXPECT_EQ(noms_sur_la_page(p).size(), attendu[i].second) << attendu[i].first;
  }
  // Every pool page shows its own counts, as the board does: the pool's fighters, one per pool on
  // the final.
  const std::vector<std::pair<std::size_t, int>> effectifs = {{0, 10}, {1, 10}, {2, 2}, {3, 12}, {5, 11}, {6, 3}};
  for (const auto& [page, n] : effectifs) {
    EXPECT_TRUE(doc.pages[page].contient("Combattants: " + std::to_string(n))) << page << "\n" << doc.pages[page].texte;
    EXPECT_TRUE(doc.pages[page].contient("Combats: " + std::to_string(n - 1))) << page;
  }
  EXPECT_TRUE(doc.pages[3].contient("AIRE 2"));
}

// The collection reads once what its pages share: each of its pages is the page the bracket's own
// export draws, word for word and at the same place, pools, results and methods included.
TEST_F(ExportPdf, RecueilMemesPagesQueChaqueTableauSeul) {
  comp.inscrire("Vingt", 20);
  comp.inscrire("Junior H -61 kg", 7);
  comp.inscrire("Trois", 3);
  comp.inscrire("Seul", 1, {"Club seul"});
  dispatcher({{"Vingt", "Trois"}, {"Junior H -61 kg"}});
  comp.executer("UPDATE combats SET vainqueur = id_rouge, methode = 'Décision' "
                "WHERE id_rouge IS NOT NULL AND id_bleu IS NOT NULL AND id_combat % 2 = 0");
  comp.executer("UPDATE combats SET vainqueur = id_bleu, methode = 'KO' "
                "WHERE id_rouge IS NOT NULL AND id_bleu IS NOT NULL AND id_combat % 2 = 1 AND categorie <> 'Trois'");
  comp.executer("UPDATE combats SET id_rouge = (SELECT MIN(rowid) FROM combattants WHERE categorie = 'Vingt') "
                "WHERE categorie = 'Vingt' AND bracket = 'INTERPOOL'");
  ASSERT_TRUE(generer_recueil().ok);
  const auto recueil_lu = lire(recueil());

  // Each bracket alone, as the board exports it, by the category line of its page.
  std::map<std::string, PagePdf> seuls;
  const auto exporter = [&](const std::string& cat, int n, std::optional<CibleBracket> cible) {
    ASSERT_TRUE(generer_pdf_tableau(comp.db(), "Open test", cat, obtenir_mapping_logique(n), setup_coords(), options(cible)));
    const PagePdf page = lire(*chemin_pdf_tableau(comp.db(), "Open test", cat, cible)).pages.at(0);
    seuls.emplace(ligne_categorie(page), page);
  };
  exporter("Vingt", 10, CibleBracket::de_pool(1));
  exporter("Vingt", 10, CibleBracket::de_pool(2));
  exporter("Vingt", 2, CibleBracket::interpool());
  exporter("Junior H -61 kg", 7, std::nullopt);
  exporter("Trois", 3, std::nullopt);
  ASSERT_EQ(seuls.size(), 5u);

  ASSERT_EQ(recueil_lu.pages.size(), 6u);  // the lone fighter's page, then the five brackets
  EXPECT_TRUE(recueil_lu.pages[0].contient("COMBATTANTS SEULS PAR CLUB"));
  std::set<std::string> vues;
  for (std::size_t i = 1; i < recueil_lu.pages.size(); ++i) {
    const PagePdf& p = recueil_lu.pages[i];
    const std::string ligne = ligne_categorie(p);
    ASSERT_TRUE(seuls.contains(ligne)) << ligne << "\n" << p.texte;
    EXPECT_TRUE(vues.insert(ligne).second) << ligne;
    const PagePdf& seul = seuls.at(ligne);
    EXPECT_EQ(p.texte, seul.texte) << ligne;
    ASSERT_EQ(p.mots.size(), seul.mots.size()) << ligne;
    for (std::size_t m = 0; m < p.mots.size(); ++m) {
      EXPECT_EQ(p.mots[m].texte, seul.mots[m].texte) << ligne;
      EXPECT_DOUBLE_EQ(p.mots[m].x, seul.mots[m].x) << ligne << " " << p.mots[m].texte;
      EXPECT_DOUBLE_EQ(p.mots[m].y, seul.mots[m].y) << ligne << " " << p.mots[m].texte;
    }
  }
  // Results and methods are on the pages compared.
  EXPECT_TRUE(std::any_of(recueil_lu.pages.begin(), recueil_lu.pages.end(), [](const PagePdf& p) { return p.contient("KO"); }));
  EXPECT_TRUE(std::any_of(recueil_lu.pages.begin(), recueil_lu.pages.end(), [](const PagePdf& p) { return p.contient("Décision"); }));
}

TEST_F(ExportPdf, PagesParAirePuisPremierCombatPuisSansAire) {
  for (const char* cat : {"Gamma", "Beta", "Alpha", "Zeta"}) comp.inscrire(cat, 2);
  dispatcher({{"Zeta", "Alpha"}, {"Beta"}, {"Gamma"}});
  comp.executer("UPDATE combats SET cage = 0 WHERE categorie = 'Gamma'");
  EXPECT_EQ(cle_tri_pages_par_cage_et_combat(comp.db(), "Alpha"), (CleOrdreCategorie{1, 2, "alpha"}));
  EXPECT_EQ(cle_tri_pages_par_cage_et_combat(comp.db(), "Absente"), (CleOrdreCategorie{9999, 999999, "absente"}));
  ASSERT_TRUE(generer_recueil().ok);
  const auto doc = lire(recueil());
  ASSERT_EQ(doc.pages.size(), 4u);  // no lone fighter: the brackets only
  const std::vector<std::string> ordre = {"Zeta", "Alpha", "Beta", "Gamma"};
  for (std::size_t i = 0; i < ordre.size(); ++i) {
    EXPECT_TRUE(doc.pages[i].contient("Catégorie: " + ordre[i])) << i << "\n" << doc.pages[i].texte;
    EXPECT_FALSE(doc.pages[i].contient("COMBATTANTS SEULS")) << i;
  }
}

// With no bracket and no lone fighter the collection is the one page that says so.
TEST_F(ExportPdf, RecueilSansRienDitAucunCombattantSeul) {
  ASSERT_TRUE(generer_pdf_global(comp.db(), "Open test", {}, obtenir_mapping_logique, setup_coords(), options()).ok);
  const auto doc = lire(recueil());
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_TRUE(doc.pages[0].contient("COMBATTANTS SEULS PAR CLUB"));
  EXPECT_TRUE(doc.pages[0].contient("Aucun combattant seul"));
}

// 60 fighters alone in their category in one club: 26 rows on the first page, 28 on the next; the
// clubs by their lower-case names, the one without a name last.
TEST_F(ExportPdf, CombattantsSeulsSurPlusieursPages) {
  comp.inscrire("Seul sans club", 1, {"  "});
  comp.inscrire("Seul zulu", 1, {"Zulu"});
  for (int i = 0; i < 60; ++i) comp.inscrire("Seul " + std::to_string(100 + i), 1, {" team lyon "});
  comp.inscrire("Deux", 2);
  const auto seuls = lire_combattants_uniques_par_club(get_combattants_valides_par_categorie(comp.db()));
  ASSERT_EQ(seuls.size(), 3u);
  EXPECT_EQ(seuls.at("team lyon").size(), 60u);
  EXPECT_EQ(seuls.at("").size(), 1u);
  ASSERT_TRUE(generer_recueil().ok);
  const auto doc = lire(recueil());
  ASSERT_EQ(doc.pages.size(), 4u);  // three pages of lone fighters, then the bracket of "Deux"
  EXPECT_TRUE(doc.pages[0].contient("COMBATTANTS SEULS PAR CLUB"));
  EXPECT_FALSE(doc.pages[0].contient("- suite"));
  EXPECT_EQ(noms_sur_la_page(doc.pages[0]).size(), 26u);
  EXPECT_TRUE(doc.pages[1].contient("COMBATTANTS SEULS PAR CLUB - suite"));
  EXPECT_TRUE(doc.pages[1].contient("CLUB: team lyon"));  // the club line and header again
  EXPECT_TRUE(doc.pages[1].contient("NOM"));
  EXPECT_EQ(noms_sur_la_page(doc.pages[1]).size(), 28u);
  EXPECT_EQ(noms_sur_la_page(doc.pages[2]).size(), 6u + 1u + 1u);
  const std::string& fin = doc.pages[2].texte;
  EXPECT_LT(fin.find("CLUB: team lyon"), fin.find("CLUB: Zulu")) << fin;
  EXPECT_LT(fin.find("CLUB: Zulu"), fin.find("CLUB: (non renseigné)")) << fin;
  EXPECT_TRUE(doc.pages[3].contient("Catégorie: Deux"));
  for (const auto& p : doc.pages) EXPECT_TRUE(p.contient("KORVALIS v1.0.0"));
}

TEST_F(ExportPdf, EchecDEnregistrementGardeLAncienFichierEtNOuvreRien) {
  comp.inscrire("Cat", 16);
  dispatcher({{"Cat"}});
  test::ecrire_fichier(recueil(), "ancien recueil");
  test::ecrire_fichier(dossier_pdf() / "Tableau_Cat.pdf", "ancien tableau");
  {
    test::DisquePlein plein(2048);
    const auto r = generer_et_ouvrir_recueil(comp.db(), "Open test", get_combattants_valides_par_categorie(comp.db()),
                                             obtenir_mapping_logique, setup_coords(), options());
    EXPECT_FALSE(r.ok);
    // The cause for the caller's message, French first.
    EXPECT_TRUE(r.raison.starts_with("Enregistrement du recueil impossible (" + vers_utf8(recueil()) + ") : "))
        << r.raison;
    const auto t = generer_et_ouvrir_tableau(comp.db(), "Open test", "Cat", obtenir_mapping_logique(16), setup_coords(),
                                             options());
    EXPECT_FALSE(t.ok);
    EXPECT_TRUE(t.raison.starts_with("Enregistrement du PDF impossible (")) << t.raison;
    EXPECT_FALSE(generer_et_imprimer_recueil(comp.db(), "Open test", get_combattants_valides_par_categorie(comp.db()),
                                             obtenir_mapping_logique, setup_coords(), options()));
  }
  EXPECT_EQ(test::lire_fichier(recueil()), "ancien recueil");
  EXPECT_EQ(test::lire_fichier(dossier_pdf() / "Tableau_Cat.pdf"), "ancien tableau");
  EXPECT_TRUE(plateforme.ouverts.empty());
  EXPECT_TRUE(plateforme.imprimes.empty());
  // With room again the same call replaces the old file and opens the new one.
  const auto r = generer_et_ouvrir_recueil(comp.db(), "Open test", get_combattants_valides_par_categorie(comp.db()),
                                           obtenir_mapping_logique, setup_coords(), options());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(lire(recueil()).pages.size(), 1u);  // the bracket; no lone fighter
  EXPECT_EQ(plateforme.ouverts, (std::vector<fs::path>{recueil()}));
}

TEST_F(ExportPdf, OuvrirEtImprimer) {
  comp.inscrire("Cat", 4);
  dispatcher({{"Cat"}});
  EXPECT_FALSE(ouvrir_pdf(""));
  EXPECT_FALSE(ouvrir_pdf(dossier_pdf() / "absent.pdf"));
  EXPECT_FALSE(imprimer_pdf(""));
  EXPECT_FALSE(imprimer_pdf(dossier_pdf() / "absent.pdf"));
  EXPECT_TRUE(plateforme.ouverts.empty());
  EXPECT_TRUE(plateforme.imprimes.empty());

  // The board asks for pool 1 of a category drawn as one bracket: no pool in its label or name.
  const auto pool = CibleBracket::de_pool(1);
  const auto r = generer_et_ouvrir_tableau(comp.db(), "Open test", "Cat", obtenir_mapping_logique(4), setup_coords(),
                                           options(pool));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.chemin, dossier_pdf() / "Tableau_Cat.pdf");
  EXPECT_TRUE(lire(*r.chemin).pages.at(0).contient("Catégorie: Cat\n")) << lire(*r.chemin).pages.at(0).texte;
  EXPECT_FALSE(lire(*r.chemin).pages.at(0).contient("Pool"));
  EXPECT_EQ(plateforme.ouverts, (std::vector<fs::path>{*r.chemin}));

  EXPECT_TRUE(generer_et_imprimer_recueil(comp.db(), "Open test", get_combattants_valides_par_categorie(comp.db()),
                                          obtenir_mapping_logique, setup_coords(), options(), {"Salle 2", 3}));
  ASSERT_EQ(plateforme.imprimes.size(), 1u);
  EXPECT_EQ(plateforme.imprimes[0].chemin, recueil());
  EXPECT_EQ(plateforme.imprimes[0].imprimante, "Salle 2");
  EXPECT_EQ(plateforme.imprimes[0].copies, 3);

  for (auto issue : {IssueImpression::Echec, IssueImpression::CommandeIntrouvable}) {
    plateforme.issue_impression = issue;
    EXPECT_FALSE(generer_et_imprimer_tableau(comp.db(), "Open test", "Cat", obtenir_mapping_logique(4), setup_coords(),
                                             options()));
  }
  plateforme.ouverture_reussie = false;
  const auto sans_visionneuse = generer_et_ouvrir_recueil(
      comp.db(), "Open test", get_combattants_valides_par_categorie(comp.db()), obtenir_mapping_logique, setup_coords(),
      options());
  EXPECT_FALSE(sans_visionneuse.ok);
  EXPECT_EQ(sans_visionneuse.chemin, recueil());
  EXPECT_TRUE(sans_visionneuse.raison.starts_with("Le PDF est enregistré (" + vers_utf8(recueil()) +
                                                  ") mais la visionneuse n'a pas pu l'ouvrir : "))
      << sans_visionneuse.raison;
}

// A file written before the pool columns, with the old column names: every reading still works and
// a pool restriction reads the whole category.
TEST_F(ExportPdf, AncienneTableDesCombats) {
  const auto ids = comp.inscrire("Cat", 2);
  comp.executer("DROP TABLE combats");
  comp.executer("CREATE TABLE combats (id_combat INTEGER PRIMARY KEY, categorie TEXT, niveau TEXT, numcombat INTEGER, "
                "idrouge INTEGER, idbleu INTEGER, vainqueur INTEGER, methode TEXT, cage INTEGER, slot TEXT)");
  comp.executer("INSERT INTO combats (categorie, niveau, numcombat, idrouge, idbleu, vainqueur, cage, slot) VALUES "
                "('Cat', 'F', 4, " + std::to_string(ids[0]) + ", " + std::to_string(ids[1]) + ", " +
                std::to_string(ids[1]) + ", '3', 'FR1')");
  const LectureBracketPdf l = lire_bracket_pdf(comp.db(), "Cat", CibleBracket::de_pool(2));
  EXPECT_EQ(l.tirage.at("FR1").id, ids[0]);
  EXPECT_EQ(l.tirage.at("FB1").id, ids[1]);
  EXPECT_EQ(l.progression.at(SLOT_VAINQUEUR).id, ids[1]);
  EXPECT_EQ(l.numeros.cage, 3);  // a cage stored as text
  EXPECT_EQ(l.numeros.par_slot.at("FR1"), 4);
  EXPECT_EQ(nb_pools_effectif_bdd(comp.db(), "Cat"), 1);
  EXPECT_EQ(cle_tri_pages_par_cage_et_combat(comp.db(), "Cat"), (CleOrdreCategorie{3, 4, "cat"}));
}

TEST(TexteAjuste, ReduitPuisRaccourcit) {
  CanevasPdf c;
  const std::string court = "Catégorie: -70 kg";
  const double l9 = c.stringWidth(court, PolicePdf::Helvetica, 9);
  struct Cas {
    std::string texte;
    double largeur;
    std::string attendu;
    double taille;
  };
  const std::string long_texte(80, 'M');
  const std::vector<Cas> cas = {
      {court, 200, court, 9},
      {court, l9 * 7.5 / 9, court, 7},  // fits once shrunk to 7
      {"", 200, "", 9},
      {long_texte, 0, "", 6},
      {"MMMMM", c.stringWidth("…", PolicePdf::Helvetica, 6) / 2, "", 6},  // not even "…" fits
  };
  for (const auto& k : cas) {
    const TexteAjuste a = ajuster_texte(c, k.texte, k.largeur, PolicePdf::Helvetica, 9, 6);
    EXPECT_EQ(a.texte, k.attendu) << k.texte << " " << k.largeur;
    EXPECT_EQ(a.taille, k.taille) << k.texte << " " << k.largeur;
  }
  // Too long even at 6: the longest beginning that fits with "…", cut between whole characters.
  const TexteAjuste a = ajuster_texte(c, "Catégorie: " + std::string(60, 'e') + "é", 200, PolicePdf::Helvetica, 9, 6);
  EXPECT_EQ(a.taille, 6);
  EXPECT_TRUE(a.texte.ends_with("…")) << a.texte;
  EXPECT_LE(c.stringWidth(a.texte, PolicePdf::Helvetica, 6), 200);
  EXPECT_GT(c.stringWidth(a.texte.substr(0, a.texte.size() - 3) + "e…", PolicePdf::Helvetica, 6), 200);
}

TEST(NomsDeFichiersPdf, TableDeCas) {
  const std::string e150 = [] {
    std::string s;
    for (int i = 0; i < 150; ++i) s += "é";
    return s;
  }();
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"Senior H -70 kg", "Senior H -70 kg"},
      {"A/B\\C:D*E?F\"G<H>I|J", "A-B-C-D-E-F-G-H-I-J"},
      {"  Junior \t\n F  +70  ", "Junior F +70"},
      {"x\x01y\x7F" "z", "xyz"},
      {"../../etc", "..-..-etc"},
      {e150, e150.substr(0, 200)},  // 100 letters of 2 bytes
      {std::string(199, 'a') + "é", std::string(199, 'a')},
  };
  for (const auto& [entree, attendu] : cas) EXPECT_EQ(nettoyer_nom_fichier_pdf(entree), attendu) << entree;
  // A deep folder leaves less room: the cut comes sooner, still between whole letters.
  EXPECT_EQ(nettoyer_nom_fichier_pdf("Senior -70 kg été", 15), "Senior -70 kg");
}

TEST(NomsDeFichiersPdf, TousDansLeDossierPdf) {
  test::DossierTemp tmp;
  const fs::path db = tmp / "Compétitions" / "Gala" / "Gala.db";
  const fs::path pdf = tmp / "Compétitions" / "Gala" / "PDF";
  EXPECT_EQ(chemin_pdf_tableau(db, "Gala", "../../x"), pdf / "Tableau_..-..-x.pdf");
  EXPECT_EQ(chemin_pdf_tableau(db, "Gala", "Cat", CibleBracket::de_pool(2)), pdf / "Tableau_Cat_Pool2.pdf");
  EXPECT_EQ(chemin_pdf_tableau(db, "Gala", "Cat", CibleBracket::interpool()), pdf / "Tableau_Cat_Finale_INTERPOOL.pdf");
  EXPECT_EQ(chemin_pdf_recueil("Gala", db), pdf / "Recueil_Complet.pdf");
  EXPECT_TRUE(fs::is_directory(pdf));
  // Without a database, the competition's folder in the data folder.
  EXPECT_EQ(chemin_pdf_recueil("Gala d'été"),
            tmp.app_data() / depuis_utf8("Compétitions") / depuis_utf8(nettoyer_nom_fichier("Gala d'été")) / "PDF" /
                "Recueil_Complet.pdf");
}

TEST(TaillesPools, RegleDuRecueil) {
  const std::vector<std::pair<int, std::vector<int>>> cas = {
      {2, {2}}, {16, {16}}, {17, {9, 8}}, {20, {10, 10}}, {33, {11, 11, 11}}, {35, {12, 12, 11}}, {49, {49}}};
  for (const auto& [n, attendu] : cas) EXPECT_EQ(tailles_pools(n), attendu) << n;
}

}  // namespace
}  // namespace korvalis
