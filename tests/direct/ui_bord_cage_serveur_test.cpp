// The cage-side requests of the live server, from a phone's raw requests to the competition file:
// what each refusal answers and that it writes nothing, and the whole way of one result entered,
// seen on the public pages, then taken back by the page that entered it.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <chrono>
#include <functional>
#include <memory>

#include "app/saisie_bord_cage.h"
#include "board/resultats_tableau.h"
#include "bord_cage_http.h"
#include "competition_direct.h"
#include "direct/qt_serveur_direct.h"
#include "store/gestion_bdd.h"
#include "store/saisies_bord_cage.h"

namespace korvalis {
namespace {

namespace t = textes_bord_cage;
using test::RequeteBordCage;
using test::ReponseBordCage;

// Two different tokens play two pages open on the same cage, since an undo is granted to the page
// that made the entry. Both are 32 lower-case hexadecimal characters; one such as "court" is
// answered 400.
const QByteArray PAGE_A = "0123456789abcdef0123456789abcdef";
const QByteArray PAGE_B = "fedcba9876543210fedcba9876543210";

// A competition served with cage-side entry on for cages 1 and 2, every clock in the test's hands.
struct Banc {
  // The server has to listen before the rest, as the Origin header is built from its port. The
  // callbacks handed over capture this, so the bench must stay where it was built.
  Banc() {
    OptionsServeurDirect o;
    o.veille_ms = 50;
    serveur = std::make_unique<ServeurDirect>(c.db(), c.config(), o);
    EXPECT_TRUE(serveur->demarrer());
    acces = std::make_shared<AccesBordCage>(std::vector<int>{1, 2}, [this] { return instant; });
    serveur->activer_saisie_bord_cage(
        acces, services_bord_cage(c.db(), c.config(), [this](const EvenementBordCage& e) { evenements.push_back(e); },
                                  [this] { return secondes; }));
  }

  QByteArray origine() const { return "http://127.0.0.1:" + QByteArray::number(serveur->port()); }
  QByteArray code(int cage) const { return QByteArray::fromStdString(acces->code(cage)); }

  // Sends everything a well-behaved page does, so that a case can spoil one header at a time and
  // know which rule answered.
  RequeteBordCage poster(int cage, const QByteArray& quoi, const QByteArray& corps, const QByteArray& page) const {
    return {"POST", "/api/bord-cage/" + QByteArray::number(cage) + "/" + quoi,
            {{"Origin", origine()}, {"Content-Type", "application/json"}, {"X-Korvalis-Code", code(cage)},
             {"X-Korvalis-Page", page}},
            corps};
  }
  // The page's entry for the fight of cage 1 with that number, red or blue winning, as it shows it.
  RequeteBordCage saisie(long long numero, bool rouge = true, const QByteArray& page = PAGE_A) const {
    // Both corners are dereferenced, so the fight must already have its two fighters. The ids are
    // read from the file at the call. With fight id 7, red 11 and blue 12, rouge = false gives
    // combat 7, vainqueur 12, an empty methode, rouge 11 and bleu 12.
    const auto f = c.combat(1, numero);
    const QByteArray corps = "{\"combat\":" + QByteArray::number(f.id) + ",\"vainqueur\":" +
                             QByteArray::number(rouge ? *f.rouge : *f.bleu) + ",\"methode\":\"\",\"rouge\":" +
                             QByteArray::number(*f.rouge) + ",\"bleu\":" + QByteArray::number(*f.bleu) + "}";
    return poster(1, "saisie", corps, page);
  }
  RequeteBordCage annulation(long long id, const QByteArray& page) const {
    return poster(1, "annuler", "{\"saisie\":" + QByteArray::number(id) + "}", page);
  }
  RequeteBordCage lecture(int cage = 1, const QByteArray& page = PAGE_A) const {
    return {"GET", "/api/bord-cage/" + QByteArray::number(cage), {{"X-Korvalis-Code", code(cage)}, {"X-Korvalis-Page", page}}, {}};
  }
  ReponseBordCage envoyer(const RequeteBordCage& r) const { return test::envoyer_bord_cage(r, serveur->port()); }
  // The entry's number, once landed.
  long long saisir(long long numero, const QByteArray& page = PAGE_A) const {
    // A helper that returns a value cannot use ASSERT: a refusal is recorded and the caller goes
    // on with id 0, which is what an absent JSON value reads as.
    const auto r = envoyer(saisie(numero, true, page));
    EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
    return r.json().value("saisie").toInteger();
  }
  std::vector<long long> annulations() const {
    auto d = ouvrir_base_existante(c.db(), Acces::Lecture);
    return lire_annulations_bord_cage(d);
  }

  test::CompetitionDirect c;
  std::unique_ptr<ServeurDirect> serveur;
  // Time for the lock-out and the per-minute count. No test moves it, so however slow the machine,
  // the requests of a case fall at one instant.
  std::chrono::steady_clock::time_point instant{};
  // A second clock, for the undo's delay: cases add to it instead of waiting two minutes.
  long long secondes = 1776000000;
  std::shared_ptr<AccesBordCage> acces;
  std::vector<EvenementBordCage> evenements;
};

// Works on a copy and drops every header of that name. The comparison is case-sensitive, so the
// name must be spelt as the request has it.
RequeteBordCage sans(RequeteBordCage r, const QByteArray& nom) {
  std::erase_if(r.entetes, [&](const auto& e) { return e.first == nom; });
  return r;
}
// Replaces and does not add, so the server gets a single value; the case with two origins appends
// to the list itself.
RequeteBordCage avec(RequeteBordCage r, const QByteArray& nom, const QByteArray& valeur) {
  r = sans(std::move(r), nom);
  r.entetes.emplace_back(nom, valeur);
  return r;
}

// Each request refused with its status and French answer, nothing written; none with a CORS header.
TEST(BordCageServeur, RequetesRefuseesAvecLeurStatutSansRienEcrire) {
  struct Cas {
    const char* nom;
    // Puts the bench in the state wanted and returns the last request unsent; those it sends on
    // the way are not the ones judged.
    std::function<RequeteBordCage(Banc&)> preparer;
    int statut;
    const char* message;  // none: the server's plain text answer
    // Whether the returned request changes the file: true asks for a change in both the fights and
    // the entry records, false for none in either.
    bool ecrit = false;
  };
  const std::vector<Cas> cas = {
      {"code faux", [](Banc& b) { return avec(b.saisie(1), "X-Korvalis-Code", b.code(1) + "9"); }, 403, t::CODE_INCORRECT},
      {"sans en-tête de code", [](Banc& b) { return sans(b.saisie(1), "X-Korvalis-Code"); }, 403, t::CODE_INCORRECT},
      // A form of another site cannot send the header: those never lock the official out.
      {"sans en-tête de code, six fois, puis le bon",
       [](Banc& b) {
         // Six is one more than the five wrong codes that block an address: if a missing header
         // counted as one, the good request would be answered 429.
         for (int k = 0; k < 6; ++k) b.envoyer(sans(b.saisie(1), "X-Korvalis-Code"));
         return b.saisie(1);
       },
       200, nullptr, true},
      // Reads count towards the lock-out like entries.
      {"adresse bloquée après cinq codes faux",
       [](Banc& b) {
         // Four reads and one entry make five wrong codes. The request returned has the right code
         // and is still refused: it does not lift the block.
         for (int k = 0; k < 4; ++k) b.envoyer(avec(b.lecture(), "X-Korvalis-Code", "1"));
         b.envoyer(avec(b.saisie(1), "X-Korvalis-Code", "1"));
         return b.saisie(1);
       },
       429, t::ADRESSE_BLOQUEE},
      // ...but not towards the code's twenty entries a minute.
      {"lectures hors du débit des saisies",
       [](Banc& b) {
         // With the limit at 20 this is 25 reads at one standing instant; were they counted, the
         // entry that follows would be over the limit.
         for (int k = 0; k < AccesBordCage::SAISIES_PAR_MINUTE + 5; ++k) b.envoyer(b.lecture());
         return b.saisie(1);
       },
       200, nullptr, true},
      {"origine étrangère", [](Banc& b) { return avec(b.saisie(1), "Origin", "http://exemple.invalid"); }, 403, t::ORIGINE_REFUSEE},
      {"origine par un autre nom",
       [](Banc& b) { return avec(b.saisie(1), "Origin", "http://localhost:" + QByteArray::number(b.serveur->port())); }, 403,
       t::ORIGINE_REFUSEE},
      {"deux origines",
       [](Banc& b) {
         // The second Origin repeats the good value of the first, so the refusal comes from there
         // being two, not from what they say.
         auto r = b.saisie(1);
         r.entetes.emplace_back("Origin", b.origine());
         return r;
       },
       403, t::ORIGINE_REFUSEE},
      {"sans origine", [](Banc& b) { return sans(b.saisie(1), "Origin"); }, 200, nullptr, true},
      {"type d'un formulaire",
       [](Banc& b) { return avec(b.saisie(1), "Content-Type", "application/x-www-form-urlencoded"); }, 415, t::FORMAT_REFUSE},
      {"type texte", [](Banc& b) { return avec(b.saisie(1), "Content-Type", "text/plain"); }, 415, t::FORMAT_REFUSE},
      {"sans type", [](Banc& b) { return sans(b.saisie(1), "Content-Type"); }, 415, t::FORMAT_REFUSE},
      {"type JSON avec son jeu de caractères",
       [](Banc& b) { return avec(b.saisie(1), "Content-Type", "Application/JSON; charset=utf-8"); }, 200, nullptr, true},
      {"corps trop long",
       [](Banc& b) {
         auto r = b.saisie(1);
         // The JSON already takes some bytes, so the maximum added in spaces is sure to exceed the
         // limit. Trailing spaces keep the JSON readable, which leaves only the length to refuse.
         r.corps += QByteArray(TAILLE_MAX_SAISIE_BORD_CAGE, ' ');
         return r;
       },
       413, nullptr},
      {"corps illisible",
       [](Banc& b) {
         auto r = b.saisie(1);
         r.corps = "{";
         return r;
       },
       400, t::DEMANDE_ILLISIBLE},
      {"jeton de page invalide", [](Banc& b) { return avec(b.saisie(1), "X-Korvalis-Page", "court"); }, 400,
       t::DEMANDE_ILLISIBLE},
      {"combat déjà décidé",
       [](Banc& b) {
         // Done before the entry is built, so the body has the current corners and only the
         // existing result stands in its way.
         b.c.gagner(1, 1, false, "Soumission");
         return b.saisie(1);
       },
       409, t::COMBAT_DECIDE},
      {"page périmée : coins échangés",
       [](Banc& b) {
         auto r = b.saisie(1);
         const auto f = b.c.combat(1, 1);
         // For red 11 and blue 12 the body now ends with rouge 12 and bleu 11, while vainqueur
         // stays 11. The replacement works on text, so it depends on saisie writing these two
         // fields side by side, in this order and without spaces.
         r.corps.replace("\"rouge\":" + QByteArray::number(*f.rouge) + ",\"bleu\":" + QByteArray::number(*f.bleu),
                         "\"rouge\":" + QByteArray::number(*f.bleu) + ",\"bleu\":" + QByteArray::number(*f.rouge));
         return r;
       },
       409, t::PAGE_PERIMEE},
      {"combat d'une autre cage",
       [](Banc& b) {
         auto r = b.saisie(1);
         // Path and code both belong to cage 2, so access is granted and it is the fight, one of
         // cage 1, that is refused.
         r.chemin = "/api/bord-cage/2/saisie";
         return avec(r, "X-Korvalis-Code", b.code(2));
       },
       409, t::MAUVAISE_CAGE},
      {"cage sans code",
       [](Banc& b) {
         auto r = b.saisie(1);
         r.chemin = "/api/bord-cage/3/saisie";
         return r;
       },
       403, t::CODE_INCORRECT},
      {"OPTIONS", [](Banc& b) {
         // Plays a browser's preflight, which has no body and no length. Answered 405 without a
         // CORS header, a browser does not go on to send another site's request with the custom
         // headers.
         auto r = b.saisie(1);
         r.methode = "OPTIONS";
         r.corps.clear();
         r.avec_longueur = false;
         return avec(r, "Access-Control-Request-Method", "POST");
       }, 405, nullptr},
      {"GET de la saisie", [](Banc& b) {
         auto r = b.lecture();
         r.chemin += "/saisie";
         return r;
       }, 405, nullptr},
      {"annulation par une autre page", [](Banc& b) { return b.annulation(b.saisir(1), PAGE_B); }, 409,
       t::ANNULATION_AUTRE_PAGE},
      {"annulation sans jeton de page", [](Banc& b) { return sans(b.annulation(b.saisir(1), PAGE_A), "X-Korvalis-Page"); },
       400, t::DEMANDE_ILLISIBLE},
      {"annulation d'une saisie inconnue", [](Banc& b) { return b.annulation(99, PAGE_A); }, 409, t::ANNULATION_AUTRE_PAGE},
      {"annulation après deux minutes",
       [](Banc& b) {
         // One past the delay is refused, while the last case, exactly at the delay, is accepted:
         // the limit is inclusive.
         const long long id = b.saisir(1);
         b.secondes += DELAI_ANNULATION_BORD_CAGE + 1;
         return b.annulation(id, PAGE_A);
       },
       409, t::ANNULATION_DELAI},
      {"annulation derrière une saisie plus récente de la cage",
       [](Banc& b) {
         // The clock stands still between the two entries, so time alone cannot order them. The
         // later one comes from another page and blocks the undo all the same.
         const long long id = b.saisir(1);
         b.saisir(2, PAGE_B);
         return b.annulation(id, PAGE_A);
       },
       409, t::ANNULATION_PLUS_RECENTE},
      // The board's undo re-checks the rows: the final decided since stands on this semi-final.
      {"annulation sous un résultat qui en dépend",
       [](Banc& b) {
         // The two results that follow do not come from cage-side entry, so this is still the
         // cage's latest entry; what holds it back is the fight that depends on it.
         const long long id = b.saisir(1);
         b.c.gagner(1, 2, true, "Soumission");
         b.c.gagner(1, 3, true, "Soumission");
         return b.annulation(id, PAGE_A);
       },
       409, t::ANNULATION_REFUSEE},
      {"annulation dans les deux minutes",
       [](Banc& b) {
         const long long id = b.saisir(1);
         b.secondes += DELAI_ANNULATION_BORD_CAGE;
         return b.annulation(id, PAGE_A);
       },
       200, nullptr, true},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.nom);
    Banc b;
    // Has to run before the two snapshots, so that what the preparation writes belongs to the
    // starting point. The new bench keeps lock-outs and results from reaching the next case.
    const RequeteBordCage r = k.preparer(b);
    const auto avant = test::dump_combats(b.c.db());
    // Entries and undos are summed, so an accepted undo must leave the entry's record in place: 1
    // + 0 becomes 1 + 1, whereas swapping one record for the other would stay at 1 and fail the
    // case.
    const auto saisies = [&] {
      auto d = ouvrir_base_existante(b.c.db(), Acces::Lecture);
      return lire_saisies_bord_cage(d).size() + lire_annulations_bord_cage(d).size();
    };
    const auto lignes = saisies();
    const ReponseBordCage rep = b.envoyer(r);
    EXPECT_EQ(rep.statut, k.statut) << rep.corps.toStdString();
    if (k.message) EXPECT_EQ(rep.message().toStdString(), k.message);
    if (k.statut < 400) EXPECT_TRUE(rep.json().value("succes").toBool()) << rep.corps.toStdString();
    EXPECT_FALSE(rep.tete.toLower().contains("access-control")) << rep.tete.toStdString();
    EXPECT_TRUE(rep.tete.contains("Cache-Control: no-store\r\n")) << rep.tete.toStdString();
    if (k.statut == 405) EXPECT_TRUE(rep.tete.contains("Allow: POST\r\n")) << rep.tete.toStdString();
    EXPECT_EQ(test::dump_combats(b.c.db()) != avant, k.ecrit);
    EXPECT_EQ(saisies() != lignes, k.ecrit);
  }
}

// Off, the requests are answered as any path the server does not know; on, one result goes from
// the page to the file and the public pages, and back again by the page's undo.
TEST(BordCageServeur, SaisieVueDesPagesPubliquesPuisAnnulee) {
  Banc b;
  const auto inconnu = [&](const QByteArray& methode, const QByteArray& chemin) {
    return b.envoyer({methode, chemin, {{"X-Korvalis-Code", b.code(1)}}, {}, methode == "POST"});
  };
  const auto pareils = [&](const ReponseBordCage& x, const ReponseBordCage& y) {
    EXPECT_EQ(x.statut, y.statut);
    EXPECT_EQ(x.corps, y.corps);
  };
  const auto initial = test::dump_combats(b.c.db());
  b.serveur->desactiver_saisie_bord_cage();
  EXPECT_FALSE(b.serveur->saisie_bord_cage_active());
  pareils(inconnu("GET", "/api/bord-cage/1"), inconnu("GET", "/api/autre"));
  EXPECT_EQ(inconnu("GET", "/api/bord-cage/1").statut, 404);
  // Even a complete entry with the right code gets the same status and body as an unknown path
  // while entry is off.
  pareils(b.envoyer(b.saisie(1)), inconnu("POST", "/api/autre"));
  EXPECT_EQ(test::dump_combats(b.c.db()), initial);
  // The same access object is handed back, so the codes from before still open the cage; b.code
  // reads from it in both states.
  b.serveur->activer_saisie_bord_cage(
      b.acces, services_bord_cage(b.c.db(), b.c.config(), [&](const EvenementBordCage& e) { b.evenements.push_back(e); },
                                  [&] { return b.secondes; }));

  // The page's view: the fight on now with its corners named as the board names boxes.
  const auto lu = b.envoyer(b.lecture());
  ASSERT_EQ(lu.statut, 200) << lu.corps.toStdString();
  const QJsonObject e = lu.json();
  const auto f1 = b.c.combat(1, 1);
  EXPECT_EQ(e.value("en_cours").toObject().value("id").toInteger(), f1.id);
  EXPECT_EQ(e.value("en_cours").toObject().value("tour").toString(), "Demi-finale");
  EXPECT_EQ(e.value("en_cours").toObject().value("rouge").toObject().value("id").toInteger(), *f1.rouge);
  EXPECT_EQ(e.value("suivant").toObject().value("numero").toInteger(), 2);
  EXPECT_EQ(e.value("methodes").toArray().first().toString(), "(Ne pas renseigner)");
  EXPECT_TRUE(e.value("annulable").isNull());
  EXPECT_FALSE(lu.corps.contains('<')) << lu.corps.toStdString();  // the script-named fighter, escaped
  for (const auto& prive : test::TEXTES_PRIVES) EXPECT_FALSE(lu.corps.contains(prive.c_str())) << prive;

  const auto publique = [&] {
    return b.envoyer({"GET", "/api/cage?n=1", {}, {}, false}).corps;
  };
  ASSERT_TRUE(publique().contains(R"("termines":0)"));
  const auto r = b.envoyer(b.saisie(1));
  ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
  EXPECT_TRUE(r.message().startsWith("Résultat saisi au bord de la cage 1 : ")) << r.corps.toStdString();
  const long long id = r.json().value("saisie").toInteger();
  EXPECT_GT(id, 0);
  // The public pages may trail the file by a moment, so the new count is awaited for up to a
  // second.
  EXPECT_TRUE(test::attendre_que([&] { return publique().contains(R"("termines":1)"); }, 1000));
  ASSERT_EQ(b.evenements.size(), 1u);
  EXPECT_FALSE(b.evenements[0].annulation);
  {
    // The block closes this connection before the undo below writes to the file.
    auto d = ouvrir_base_existante(b.c.db(), Acces::Lecture);
    const auto s = lire_saisies_bord_cage(d);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].page, PAGE_A.toStdString());
    EXPECT_EQ(s[0].adresse, "127.0.0.1");
  }

  // That page sees fight 2 now and may take its entry back; another page may not.
  const QJsonObject apres = b.envoyer(b.lecture()).json();
  EXPECT_EQ(apres.value("en_cours").toObject().value("numero").toInteger(), 2);
  EXPECT_EQ(apres.value("annulable").toObject().value("saisie").toInteger(), id);
  // The whole delay is left because the bench's clock has not moved since the entry.
  EXPECT_EQ(apres.value("annulable").toObject().value("secondes").toInteger(), DELAI_ANNULATION_BORD_CAGE);
  EXPECT_TRUE(b.envoyer(b.lecture(1, PAGE_B)).json().value("annulable").isNull());

  const auto a = b.envoyer(b.annulation(id, PAGE_A));
  ASSERT_EQ(a.statut, 200) << a.corps.toStdString();
  EXPECT_TRUE(a.message().startsWith("Résultat annulé au bord de la cage 1 : ")) << a.corps.toStdString();
  // The whole dump is compared, not fight 1 alone, so whatever the result changed in other fights
  // must be gone too.
  EXPECT_EQ(test::dump_combats(b.c.db()), initial);
  EXPECT_EQ(b.annulations(), std::vector<long long>{id});
  ASSERT_EQ(b.evenements.size(), 2u);
  EXPECT_TRUE(b.evenements[1].annulation);
  EXPECT_EQ(b.evenements[1].resultat.libelle, b.evenements[0].resultat.libelle);
  EXPECT_TRUE(test::attendre_que([&] { return publique().contains(R"("termines":0)"); }, 1000));
  const QJsonObject fin = b.envoyer(b.lecture()).json();
  EXPECT_EQ(fin.value("en_cours").toObject().value("id").toInteger(), f1.id);
  EXPECT_TRUE(fin.value("annulable").isNull());
  EXPECT_EQ(b.envoyer(b.annulation(id, PAGE_A)).message().toStdString(), t::ANNULATION_AUTRE_PAGE);  // once only
}

// The undo and its record land together: a record the file refuses leaves the result entered and
// the page told, and the same undo goes through once the file takes it.
TEST(BordCageServeur, AnnulationSansSonEnregistrementNAtterritPas) {
  Banc b;
  const long long id = b.saisir(1);
  const auto decide = test::dump_combats(b.c.db());
  // The connection closes when the call returns, so the trigger is in the file and no lock remains
  // when the server comes to write.
  const auto executer = [&](const char* sql) {
    auto d = ouvrir_base_existante(b.c.db());
    d.exec(sql);
  };
  // RAISE(ABORT) takes back only the insert and leaves the surrounding transaction open. The
  // fights being unchanged below therefore shows that the undo itself did not land, and not merely
  // that its record is absent.
  executer("CREATE TRIGGER refus BEFORE INSERT ON annulations_bord_cage BEGIN SELECT RAISE(ABORT, 'plein'); END");
  const auto refusee = b.envoyer(b.annulation(id, PAGE_A));
  EXPECT_EQ(refusee.statut, 500) << refusee.corps.toStdString();
  EXPECT_EQ(refusee.message().toStdString(), t::ANNULATION_NON_ENREGISTREE);
  EXPECT_EQ(test::dump_combats(b.c.db()), decide);
  EXPECT_TRUE(b.annulations().empty());
  ASSERT_EQ(b.evenements.size(), 1u);  // the entry alone: the board keeps its undo

  executer("DROP TRIGGER refus");
  // Nothing has changed but the trigger, so this also shows that the failed try did not use up the
  // page's single undo.
  const auto faite = b.envoyer(b.annulation(id, PAGE_A));
  EXPECT_EQ(faite.statut, 200) << faite.corps.toStdString();
  EXPECT_EQ(b.annulations(), std::vector<long long>{id});
  EXPECT_NE(test::dump_combats(b.c.db()), decide);
}

}  // namespace
}  // namespace korvalis
