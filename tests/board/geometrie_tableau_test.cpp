#include "board/geometrie_tableau.h"

#include <gtest/gtest.h>

#include <set>

#include "base/texte.h"
#include "bracket/slots.h"
#include "competition_tableau.h"
#include "store/combats_bdd.h"

namespace korvalis {
namespace {

TEST(GeometrieTableau, CasesMontreesDepuisLesEntrees) {
  struct Cas {
    int n;
    std::vector<std::string> slots;
  };
  const std::vector<Cas> cas = {
      {2, {"FR1", "FB1", "VAINQUEUR"}},
      {3, {"DR1", "DB1", "FR1", "FB1", "VAINQUEUR"}},
      {5, {"QR1", "QB1", "DR1", "DB1", "DR2", "DB2", "FR1", "FB1", "VAINQUEUR"}},
      {9, {"HR6", "HB6", "QR1", "QB1", "QR2", "QB2", "QR3", "QB3", "QR4", "QB4", "DR1", "DB1", "DR2", "DB2", "FR1",
           "FB1", "VAINQUEUR"}},
      {1, {}},
      {17, {}},
  };
  for (const auto& c : cas) {
    const auto montres = slots_affiches(c.n);
    EXPECT_EQ(std::set<std::string>(montres.begin(), montres.end()), std::set<std::string>(c.slots.begin(), c.slots.end()))
        << c.n;
    EXPECT_EQ(montres.size(), c.slots.size()) << c.n;  // each once
  }
}

TEST(GeometrieTableau, EchelleEtTaillesDesExemples) {
  struct Cas {
    int n, largeur, hauteur;
    double zoom;
    double scale;
    int x_offset, y_offset;
    Tailles tailles;
  };
  const std::vector<Cas> cas = {
      // 1128 × 708 of content on 1200 × 700: the height sets the scale.
      {16, 1200, 700, 1.0, 660.0 / 708, 46, 1, {171, 35, 13, 11, 1, 11, 24, 9, 7, 8}},
      // Twice as large: it overflows both ways and starts 20 pixels from the edges.
      {16, 1200, 700, 2.0, 2 * 660.0 / 708, -35, -17, {343, 70, 27, 22, 3, 22, 48, 18, 14, 14}},
      // Never enlarged at zoom 1 on a big canvas: base size, centred.
      {16, 3000, 2000, 1.0, 1.0, 906, 626, {184, 38, 15, 12, 2, 12, 26, 10, 8, 8}},
      // A two-pool final (FR1, FB1 and the winner): 438 × 398 of content.
      {2, 1366, 600, 1.0, 1.0, (1366 - 438) / 2 - 720, (600 - 398) / 2 - 175, {184, 38, 15, 12, 2, 12, 26, 10, 8, 8}},
      // A small canvas at the lowest zoom: floors of the circle, line and fonts.
      {8, 400, 300, 0.5, 0.5 * 260.0 / 668, 0, 0, {}},
  };
  for (const auto& c : cas) {
    const auto e = _calculer_echelle_et_offsets(slots_affiches(c.n), c.largeur, c.hauteur, c.zoom);
    EXPECT_NEAR(e.scale, c.scale, 1e-9) << c.n << " " << c.largeur;
    if (c.tailles == Tailles{}) {
      const auto t = tailles_a_l_echelle(e.scale);
      EXPECT_EQ(t.rayon, 10);
      EXPECT_EQ(t.ligne, 1);
      EXPECT_EQ(t.police_nom, 8);
      EXPECT_EQ(t.police_club, 6);
      EXPECT_EQ(t.police_numero, 8);
      continue;
    }
    EXPECT_EQ(e.x_offset, c.x_offset) << c.n << " " << c.largeur;
    EXPECT_EQ(e.y_offset, c.y_offset) << c.n << " " << c.largeur;
    EXPECT_EQ(tailles_a_l_echelle(e.scale), c.tailles) << c.n << " " << c.largeur;
  }
  EXPECT_NEAR(_calculer_echelle_et_offsets(slots_affiches(16), 1200, 700, 1.0).scale, 0.9322, 1e-4);
  // A canvas not laid out yet: the zoom itself and 20-pixel offsets.
  const auto e = _calculer_echelle_et_offsets(slots_affiches(16), 4, 700, 1.5);
  EXPECT_EQ(e.scale, 1.5);
  EXPECT_EQ(e.x_offset, 30);
}

TEST(GeometrieTableau, MessagesPourTropPeuEtFormatInconnu) {
  struct Cas {
    int n;
    double zoom;
    const char* texte;
    int x, y, taille;
  };
  for (const Cas& c : {Cas{1, 1.0, TEXTE_TROP_PEU_COMBATTANTS, 500, 200, 12}, Cas{0, 0.5, TEXTE_TROP_PEU_COMBATTANTS, 250, 100, 9},
                       Cas{49, 2.0, TEXTE_FORMAT_INCONNU, 1000, 400, 24}}) {
    const auto plan = planifier_dessin(c.n, {}, 1200, 700, c.zoom);
    ASSERT_TRUE(plan.message);
    EXPECT_EQ(plan.message->texte, c.texte);
    EXPECT_EQ(plan.message->x, c.x);
    EXPECT_EQ(plan.message->y, c.y);
    EXPECT_EQ(plan.message->taille, c.taille);
    EXPECT_TRUE(plan.boites.empty());
    EXPECT_EQ(plan.format_inconnu, c.n > 16);
  }
}

// Every size drawn from a real dispatch: 2n − 1 boxes with the gold winner box, n − 1 numbered
// circles, every fighter in the box of its corner and findable there by the pointer.
TEST(GeometrieTableau, ChaqueTailleDeDeuxASeize) {
  test::CompetitionTableau c;
  std::vector<std::string> cage;
  for (int n = 2; n <= 16; ++n) {
    c.inscrire("Cat " + std::to_string(n), n);
    cage.push_back("Cat " + std::to_string(n));
  }
  c.dispatcher({cage});
  std::map<long long, std::string> noms;
  {
    SQLite::Database d(vers_utf8(c.db()), SQLite::OPEN_READONLY);
    SQLite::Statement q(d, "SELECT rowid, nom, prenom FROM combattants");
    while (q.executeStep()) noms[q.getColumn(0).getInt64()] = majuscules(q.getColumn(1).getString()) + " " + q.getColumn(2).getString();
  }
  const auto lignes = c.combats();
  const auto colonnes = lire_colonnes_combats(c.db()).value();
  for (int n = 2; n <= 16; ++n) {
    const std::string cat = "Cat " + std::to_string(n);
    const auto lecture = lire_bracket(c.db(), colonnes, cat, CibleBracket::de_pool(1));
    const auto plan = planifier_dessin(n, lecture, 1200, 700, 1.0);
    ASSERT_EQ(plan.boites.size(), static_cast<std::size_t>(2 * n - 1)) << n;
    EXPECT_EQ(plan.cercles.size(), static_cast<std::size_t>(n - 1)) << n;
    ASSERT_TRUE(plan.boite("VAINQUEUR")) << n;
    EXPECT_EQ(plan.boite("VAINQUEUR")->couleur, COULEUR_BOITE_VAINQUEUR);
    std::set<std::string> tags;
    for (const auto& b : plan.boites) {
      tags.insert(b.tag());
      EXPECT_EQ(slot_au_point(plan, b.x + b.w / 2.0, b.y + b.h / 2.0), b.tag());
      EXPECT_EQ(slot_au_point(plan, b.x, b.y), b.tag());  // edges count
    }
    EXPECT_EQ(tags.size(), plan.boites.size());
    EXPECT_FALSE(slot_au_point(plan, 1, 1));
    int places = 0;
    for (const auto& l : lignes) {
      if (l.categorie != cat) continue;
      const auto slots = {std::pair{slot_rouge_du_niveau(l.niveau), l.rouge}, std::pair{slot_bleu_du_niveau(l.niveau), l.bleu}};
      for (const auto& [slot, id] : slots) {
        if (!id) continue;
        const auto* b = plan.boite(slot);
        ASSERT_TRUE(b) << n << " " << slot;
        EXPECT_EQ(b->ligne_nom, noms[*id]) << n << " " << slot;
        EXPECT_EQ(b->combattant->id, id);
        EXPECT_EQ(b->couleur, slot[1] == 'R' ? COULEUR_BOITE_ROUGE : COULEUR_BOITE_BLEU);
        ++places;
      }
      const auto* cercle = std::find_if(plan.cercles.begin(), plan.cercles.end(),
                                        [&](const CercleNumero& k) { return k.niveau == l.niveau; }).base();
      EXPECT_EQ(cercle->texte, std::to_string(l.num)) << n << " " << l.niveau;
    }
    EXPECT_EQ(places, n) << n;
  }
}

TEST(GeometrieTableau, VainqueurEtNumeroManquant) {
  test::CompetitionTableau c;
  const auto ids = c.inscrire("Duo", 2);
  c.dispatcher({{"Duo"}});
  const auto colonnes = lire_colonnes_combats(c.db()).value();
  c.executer("UPDATE combats SET vainqueur = " + std::to_string(ids[1]) + ", id_rouge = NULL, id_bleu = NULL, num_combat = NULL");
  const auto lecture = lire_bracket(c.db(), colonnes, "Duo", CibleBracket::de_pool(1));
  const auto plan = planifier_dessin(2, lecture, 1200, 700, 1.0);
  EXPECT_TRUE(plan.cercles.empty());
  ASSERT_TRUE(plan.boite("VAINQUEUR")->combattant);
  EXPECT_EQ(plan.boite("VAINQUEUR")->combattant->id, ids[1]);
  EXPECT_FALSE(plan.boite("FR1")->combattant);
  // Both corners and the final's number centred at their junction.
  c.executer("UPDATE combats SET num_combat = 0");
  const auto p2 = planifier_dessin(2, lire_bracket(c.db(), colonnes, "Duo", CibleBracket::de_pool(1)), 1200, 700, 1.0);
  ASSERT_EQ(p2.cercles.size(), 1u);
  EXPECT_EQ(p2.cercles[0].texte, "0");
  const auto* fr = p2.boite("FR1");
  const auto* fb = p2.boite("FB1");
  EXPECT_NEAR(p2.cercles[0].cx, fr->x + fr->w + p2.tailles.stub, 0.5);
  EXPECT_NEAR(p2.cercles[0].cy, (fr->y + fb->y) / 2.0 + fr->h / 2.0, 1.0);
}

// Fights without a level still place their fighters by their `slot` (the blue one under the
// slot with "B"), but without an id; a fighter in both readings comes with the progression's id.
TEST(GeometrieTableau, TirageSeulSansIdentifiant) {
  test::CompetitionTableau c;
  const auto ids = c.inscrire("Quatre", 4);
  c.dispatcher({{"Quatre"}});
  const auto colonnes = lire_colonnes_combats(c.db()).value();
  c.executer("UPDATE combats SET niveau = NULL WHERE niveau = 'D1'");
  const auto lecture = lire_bracket(c.db(), colonnes, "Quatre", CibleBracket::de_pool(1));
  const auto plan = planifier_dessin(4, lecture, 1200, 700, 1.0);
  for (const char* slot : {"DR1", "DB1"}) {
    const auto* b = plan.boite(slot);
    ASSERT_TRUE(b && b->combattant) << slot;
    EXPECT_FALSE(b->combattant->id) << slot;
    EXPECT_FALSE(b->ligne_nom.empty()) << slot;
  }
  for (const char* slot : {"DR2", "DB2"}) {
    const auto* b = plan.boite(slot);
    ASSERT_TRUE(b && b->combattant) << slot;
    ASSERT_TRUE(b->combattant->id) << slot;
    EXPECT_NE(std::find(ids.begin(), ids.end(), *b->combattant->id), ids.end()) << slot;
  }
  // The semi-final without a level has no number shown; the other one keeps its circle.
  EXPECT_EQ(plan.cercles.size(), 2u);
}

TEST(GeometrieTableau, ArrondiDesCentres) {
  struct Cas { double v; int ligne; double attendu; };
  for (const Cas& c : {Cas{10.25, 1, 10.0}, Cas{10.26, 2, 10.5}, Cas{10.75, 2, 11.0}, Cas{10.5, 3, 10.0}, Cas{11.5, 3, 12.0}}) {
    EXPECT_EQ(arrondi_centre(c.v, c.ligne), c.attendu) << c.v << " " << c.ligne;
  }
}

TEST(VueTableau, ZoomEnDixiemesEntreLesBornes) {
  Zoom z;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(z.zoom_out());
  EXPECT_EQ(z.valeur(), 0.5);
  EXPECT_FALSE(z.zoom_out());
  z.reset();
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(z.zoom_in());
  EXPECT_EQ(z.valeur(), 2.0);
  EXPECT_FALSE(z.zoom_in());
  EXPECT_EQ(z.dixiemes(), 20);
}

TEST(VueTableau, MoletteDansLesDeuxSens) {
  struct Cas { int delta; bool ctrl; ActionMolette action; };
  for (const Cas& c : {Cas{120, false, ActionMolette::DefilerHaut}, Cas{-120, false, ActionMolette::DefilerBas},
                       Cas{120, true, ActionMolette::ZoomAvant}, Cas{-15, true, ActionMolette::ZoomArriere},
                       Cas{0, false, ActionMolette::DefilerHaut}}) {
    EXPECT_EQ(action_molette(c.delta, c.ctrl), c.action) << c.delta << c.ctrl;
  }
}

// A notch per mouse event; small deltas add up to a step, and turning back drops the rest.
TEST(VueTableau, CransDeMoletteCumules) {
  struct Cas {
    std::vector<int> deltas;
    std::vector<int> pas;
  };
  const std::vector<Cas> cas = {
      {{120, -120, 240}, {1, -1, 2}},
      {{40, 40, 40, 40}, {0, 0, 1, 0}},
      {{-15, -15, -15, -15, -15, -15, -15, -15}, {0, 0, 0, 0, 0, 0, 0, -1}},
      {{100, -30, -100}, {0, 0, -1}},
      {{0, 130, 110}, {0, 1, 1}},
  };
  for (const auto& c : cas) {
    CumulMolette m;
    std::vector<int> pas;
    for (int d : c.deltas) pas.push_back(m.ajouter(d));
    EXPECT_EQ(pas, c.pas) << c.deltas.size();
  }
}

TEST(VueTableau, RecentrageEtButees) {
  // A drawing narrower than the canvas: the region widens equally and the view shows it centred.
  auto v = recentrer(100, 500, 1000, 0);
  EXPECT_EQ(v.debut, -200);
  EXPECT_EQ(v.fin, 800);
  EXPECT_EQ(v.haut, -200);
  // Wider: the view centred on the drawing.
  v = recentrer(0, 2000, 1000, 0);
  EXPECT_EQ(v.haut, 500);
  // Vertical stops: a fitting drawing comes back to its centred top, a tall one stays inside.
  v = butees_verticales(100, 500, 800, {100, 500, 0});
  EXPECT_EQ(v.haut, -100);
  v = butees_verticales(0, 2000, 700, {0, 2000, 1900});
  EXPECT_EQ(v.haut, 1300);
  v = butees_verticales(0, 2000, 700, {0, 2000, 600});
  EXPECT_EQ(v.haut, 600);
}

}  // namespace
}  // namespace korvalis
