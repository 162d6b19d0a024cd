#include "app/saisie_bord_cage.h"

#include <gtest/gtest.h>

#include <functional>

#include "board/annulation.h"
#include "board/methodes_victoire.h"
#include "board/qualification.h"
#include "board/resultats_tableau.h"
#include "base/texte.h"
#include "bracket/slots.h"
#include "store/gestion_bdd.h"
#include "store/heures_resultats.h"
#include "store/instantanes.h"
#include "store/saisies_bord_cage.h"
#include "store/sqlite_outils.h"

namespace korvalis {
namespace {

namespace t = textes_bord_cage;
using test::CompetitionResultats;
using test::dump_combats;

constexpr long long T0 = 1776000000;

struct HorlogeFixe {
  HorlogeFixe() { definir_horloge_resultats([] { return T0; }); }
  ~HorlogeFixe() { definir_horloge_resultats(nullptr); }
};

// Four fighters of one category on cage 1: two semi-finals and the final.
struct Competition : CompetitionResultats {
  Competition() {
    inscrire("A", 4);
    dispatcher({{"A"}});
  }
  ContexteTableau a() const { return ctx("A"); }
  // What the page shows for the fight of that level, the winner being the fighter of `slot`.
  DemandeSaisieBordCage demande(const std::string& niveau, const std::string& slot, std::string methode) const {
    const auto c = a();
    return {id_combat(c, niveau), occupant(c, slot).value_or(0), std::move(methode),
            occupant(c, slot_rouge_du_niveau(niveau)), occupant(c, slot_bleu_du_niveau(niveau))};
  }
  ResultatSaisieBordCage saisir_tout(int cage, const DemandeSaisieBordCage& d) const {
    return saisir_resultat_bord_cage(db(), config(), cage, d, "127.0.0.1");
  }
  ReponseSaisieBordCage saisir(int cage, const DemandeSaisieBordCage& d) const { return saisir_tout(cage, d).reponse; }
  std::vector<SaisieBordCage> saisies() const {
    auto d = ouvrir_base_existante(db(), Acces::Lecture);
    return lire_saisies_bord_cage(d);
  }
  std::map<long long, long long> heures() const {
    auto d = ouvrir_base_existante(db(), Acces::Lecture);
    return lire_heures_resultats(d);
  }
  std::string nom(long long id) const {
    SQLite::Database d(vers_utf8(db()), SQLite::OPEN_READONLY);
    SQLite::Statement q(d, "SELECT nom, prenom FROM combattants WHERE rowid = ?");
    q.bind(1, static_cast<int64_t>(id));
    EXPECT_TRUE(q.executeStep());
    return majuscules(q.getColumn(0).getString()) + " " + q.getColumn(1).getString();
  }
};

// The same semi-final won at the cage and on the board: the same cells, the same time, and the
// entry recorded with it; the board's status text names it as the board names a result.
TEST(SaisieBordCage, UnResultatSaisiAtterritCommeCeluiDuTableau) {
  HorlogeFixe horloge;
  Competition table, cage;
  const std::string methode = lire_methodes_victoire(cage.config(), cage.db()).at(1);
  ASSERT_TRUE(table.gagner(table.a(), "DR1", methode).succes);

  const auto d = cage.demande("D1", "DR1", methode);
  const auto initial = dump_combats(cage.db());
  const auto r = cage.saisir_tout(1, d);
  EXPECT_EQ(r.reponse, (ReponseSaisieBordCage{true, "Résultat saisi au bord de la cage 1 : " + cage.nom(d.id_vainqueur) +
                                                        " en finale (" + methode + ")"}));
  EXPECT_EQ(r.libelle, cage.nom(d.id_vainqueur) + " en finale");
  EXPECT_EQ(dump_combats(cage.db()), dump_combats(table.db()));
  EXPECT_EQ(cage.heures(), table.heures());
  EXPECT_EQ(cage.saisies(), (std::vector<SaisieBordCage>{{d.id_combat, 1, T0, "127.0.0.1", d.id_vainqueur, methode}}));
  // The board's undo takes it back as it takes back its own; the record of the entry stays.
  ASSERT_TRUE(r.instantane);
  ASSERT_TRUE(annuler_qualification(cage.db(), *r.instantane).succes);
  EXPECT_EQ(dump_combats(cage.db()), initial);
  EXPECT_EQ(cage.saisies().size(), 1u);

  // The blue fighter of the other semi-final, without a method, either way of saying none.
  for (const char* sans : {"", TEXTE_NE_PAS_RENSEIGNER}) {
    Competition autre;
    const auto d2 = autre.demande("D2", "DB2", sans);
    ASSERT_TRUE(autre.saisir(1, d2).succes);
    EXPECT_EQ(dump_combats(autre.db()).at(d2.id_combat).at("methode"), "NULL");
    EXPECT_EQ(autre.occupant(autre.a(), "FB1"), std::optional<long long>(d2.id_vainqueur));
    EXPECT_EQ(autre.saisies().at(0).methode, std::nullopt);
  }
  EXPECT_EQ(texte_saisie_bord_cage(3, "DUPONT Jean en finale", std::nullopt),
            "Résultat saisi au bord de la cage 3 : DUPONT Jean en finale");
}

// Each refusal with its answer, and nothing written: not a cell, not a time, not an entry.
TEST(SaisieBordCage, RefusAvecLeurMessageSansRienEcrire) {
  HorlogeFixe horloge;
  struct Cas {
    const char* nom;
    std::function<void(Competition&)> avant;
    std::function<void(Competition&, DemandeSaisieBordCage&, int&)> changer;
    const char* message;
  };
  const auto rien = [](Competition&) {};
  const std::vector<Cas> cas = {
      {"combat inconnu", rien, [](Competition&, DemandeSaisieBordCage& d, int&) { d.id_combat = 99999; }, t::COMBAT_INCONNU},
      {"autre cage", rien, [](Competition&, DemandeSaisieBordCage&, int& cage) { cage = 2; }, t::MAUVAISE_CAGE},
      {"combat déjà décidé à la table", [](Competition& c) { ASSERT_TRUE(c.gagner(c.a(), "DB1").succes); },
       [](Competition&, DemandeSaisieBordCage&, int&) {}, t::COMBAT_DECIDE},
      {"coins échangés depuis l'affichage", rien,
       [](Competition&, DemandeSaisieBordCage& d, int&) { std::swap(d.rouge_affiche, d.bleu_affiche); }, t::PAGE_PERIMEE},
      {"un coin vide à l'affichage", rien, [](Competition&, DemandeSaisieBordCage& d, int&) { d.bleu_affiche.reset(); },
       t::PAGE_PERIMEE},
      {"combattant de l'autre demi-finale", rien,
       [](Competition& c, DemandeSaisieBordCage& d, int&) { d.id_vainqueur = *c.occupant(c.a(), "DR2"); },
       t::COMBATTANT_INCONNU},
      {"méthode inconnue", rien, [](Competition&, DemandeSaisieBordCage& d, int&) { d.methode = "Coup de pied volant"; },
       t::METHODE_REFUSEE},
      {"méthode d'une autre discipline",
       [](Competition& c) { c.definir_discipline(c.ajouter_discipline_vide()); }, [](Competition&, DemandeSaisieBordCage&, int&) {},
       t::METHODE_REFUSEE},
      {"finale sans ses combattants", rien,
       [](Competition& c, DemandeSaisieBordCage& d, int&) {
         d = {c.id_combat(c.a(), "F"), *c.occupant(c.a(), "DR1"), "", std::nullopt, std::nullopt};
       },
       t::COMBAT_INCOMPLET},
      {"finale déjà occupée : la table décide",
       [](Competition& c) {
         c.executer("UPDATE combats SET id_rouge = " + std::to_string(*c.occupant(c.a(), "DB1")) +
                    " WHERE categorie = 'A' AND niveau = 'F'");
       },
       [](Competition&, DemandeSaisieBordCage&, int&) {}, t::DECISION_TABLE},
      {"fichier sans la table des saisies", [](Competition& c) { c.executer("DROP TABLE saisies_bord_cage"); },
       [](Competition&, DemandeSaisieBordCage&, int&) {}, t::ECHEC_ECRITURE},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.nom);
    Competition c;
    auto d = c.demande("D1", "DR1", lire_methodes_victoire(c.config(), c.db()).at(0));
    k.avant(c);
    int cage = 1;
    k.changer(c, d, cage);
    const auto avant = dump_combats(c.db());
    const auto heures = c.heures();
    EXPECT_EQ(c.saisir(cage, d), (ReponseSaisieBordCage{false, k.message}));
    EXPECT_EQ(dump_combats(c.db()), avant);
    EXPECT_EQ(c.heures(), heures);
    EXPECT_TRUE(c.saisies().empty());
  }
}

// The whole way from the network: a wrong code and a locked-out address never reach the writer;
// the same result sent twice lands once, and the other fighter sent after it is refused too.
TEST(SaisieBordCage, CodeBlocageEtDoubleEnvoiParLeServeur) {
  HorlogeFixe horloge;
  Competition c;
  std::chrono::steady_clock::time_point maintenant{};
  AccesBordCage acces({1}, [&] { return maintenant; });
  std::vector<std::string> annonces;
  const auto traiteur = traiteur_saisie_bord_cage(c.db(), c.config(), [&](const ResultatSaisieBordCage& r) {
    EXPECT_TRUE(r.instantane);
    annonces.push_back(r.reponse.message);
  });
  const auto d = c.demande("D1", "DR1", "");
  const std::string corps = R"({"combat":)" + std::to_string(d.id_combat) + R"(,"vainqueur":)" +
                            std::to_string(d.id_vainqueur) + R"(,"methode":"","rouge":)" +
                            std::to_string(*d.rouge_affiche) + R"(,"bleu":)" + std::to_string(*d.bleu_affiche) + "}";
  const auto envoyer = [&](const std::string& code, const std::string& texte) {
    return traiter_saisie_bord_cage(acces, 1, code, "127.0.0.2", texte, traiteur);
  };
  const auto avant = dump_combats(c.db());
  for (int i = 0; i < AccesBordCage::ESSAIS_AVANT_BLOCAGE; ++i) {
    EXPECT_EQ(envoyer("12345", corps), (ReponseSaisieBordCage{false, t::CODE_INCORRECT})) << i;
  }
  EXPECT_EQ(envoyer(acces.code(1), corps), (ReponseSaisieBordCage{false, t::ADRESSE_BLOQUEE}));
  EXPECT_EQ(dump_combats(c.db()), avant);
  EXPECT_TRUE(c.saisies().empty());

  maintenant += AccesBordCage::DUREE_BLOCAGE;
  EXPECT_TRUE(envoyer(acces.code(1), corps).succes);
  const auto apres = dump_combats(c.db());
  EXPECT_EQ(envoyer(acces.code(1), corps), (ReponseSaisieBordCage{false, t::COMBAT_DECIDE}));
  std::string autre = corps;
  autre.replace(autre.find(R"("vainqueur":)" + std::to_string(d.id_vainqueur)),
                std::string(R"("vainqueur":)" + std::to_string(d.id_vainqueur)).size(),
                R"("vainqueur":)" + std::to_string(*d.bleu_affiche));
  EXPECT_EQ(envoyer(acces.code(1), autre), (ReponseSaisieBordCage{false, t::COMBAT_DECIDE}));
  EXPECT_EQ(dump_combats(c.db()), apres);
  EXPECT_EQ(c.saisies().size(), 1u);
  EXPECT_EQ(annonces, (std::vector<std::string>{"Résultat saisi au bord de la cage 1 : " + c.nom(d.id_vainqueur) +
                                                " en finale"}));
}

// The entry and its record are one action of the snapshots: a point of the journal like a double
// click, and the chain goes on after it instead of starting again with a full copy.
TEST(SaisieBordCage, UnPointDuJournalCommeUnDoubleClic) {
  HorlogeFixe horloge;
  std::chrono::system_clock::time_point instant =
      std::chrono::ceil<std::chrono::hours>(std::chrono::system_clock::now());
  definir_horloge_instantanes([&instant] { return instant += std::chrono::seconds(3); });
  {
    Competition c;
    const auto compter = [&c] {
      std::pair<int, int> copies_points;
      for (const auto& i : lister_instantanes(c.db())) ++(i.point ? copies_points.second : copies_points.first);
      return copies_points;
    };
    ASSERT_TRUE(c.gagner(c.a(), "DR1").succes);
    const auto avant = compter();
    ASSERT_TRUE(c.saisir(1, c.demande("D2", "DB2", "")).succes);
    EXPECT_EQ(compter(), std::make_pair(avant.first, avant.second + 1));
    ASSERT_TRUE(c.gagner(c.a(), "FR1").succes);
    EXPECT_EQ(compter(), std::make_pair(avant.first, avant.second + 2));
  }
  definir_horloge_instantanes(nullptr);
}

// A file of an older version gains the table at its opening, keyed for the snapshots' changesets,
// and then takes entries.
TEST(SaisieBordCage, AncienneBaseGagneLaTableALOuverture) {
  HorlogeFixe horloge;
  Competition c;
  c.executer("DROP TABLE saisies_bord_cage");
  ASSERT_TRUE(mettre_a_niveau_index_competition(c.db()));
  {
    SQLite::Database d(vers_utf8(c.db()), SQLite::OPEN_READONLY);
    EXPECT_EQ(d.execAndGet("SELECT name FROM pragma_table_info('saisies_bord_cage') WHERE pk = 1").getString(), "id");
  }
  EXPECT_TRUE(c.saisir(1, c.demande("D1", "DB1", "")).succes);
  EXPECT_EQ(c.saisies().size(), 1u);
}

// A file whose table of entries was made before the page's token was kept gains the column and
// the table of undos at its opening, keeps its entries, and records the token of the next one.
TEST(SaisieBordCage, TableSansJetonDePageCompleteeALOuverture) {
  HorlogeFixe horloge;
  Competition c;
  c.executer("DROP TABLE saisies_bord_cage");
  c.executer("DROP TABLE annulations_bord_cage");
  c.executer("CREATE TABLE saisies_bord_cage (id INTEGER PRIMARY KEY, id_combat INTEGER NOT NULL, cage INTEGER NOT NULL, "
             "heure INTEGER NOT NULL, adresse TEXT NOT NULL, vainqueur INTEGER NOT NULL, methode TEXT)");
  c.executer("INSERT INTO saisies_bord_cage (id_combat, cage, heure, adresse, vainqueur) VALUES (1, 1, 5, 'x', 2)");
  EXPECT_EQ(c.saisies().size(), 1u);  // read before the column is there
  ASSERT_TRUE(mettre_a_niveau_index_competition(c.db()));
  {
    SQLite::Database d(vers_utf8(c.db()), SQLite::OPEN_READONLY);
    EXPECT_TRUE(colonnes_table(d, "saisies_bord_cage").contains("page"));
    EXPECT_EQ(d.execAndGet("SELECT name FROM pragma_table_info('annulations_bord_cage') WHERE pk = 1").getString(), "id");
  }
  auto d = c.demande("D1", "DB1", "");
  d.page = std::string(32, 'f');
  EXPECT_TRUE(c.saisir(1, d).succes);
  const auto s = c.saisies();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].page, "");
  EXPECT_EQ(s[1].page, d.page);
}

}  // namespace
}  // namespace korvalis
