// The request reader of the live pages' server, fed bytes directly: what it takes, what it refuses
// and with which status, and that the way the bytes arrive changes nothing.
#include "direct/requete_http.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvalis {
namespace {

using Etat = LecteurRequeteHttp::Etat;

// Uses a fresh reader, one append and one read, so a case cannot inherit anything from the one
// before. Only the first request is returned: bytes left behind it go away with the reader.
LecteurRequeteHttp::Lecture lire_tout(const std::string& octets) {
  LecteurRequeteHttp l;
  l.ajouter(octets);
  return l.lire();
}

// A count of zero or less gives an empty string.
std::string repete(const std::string& motif, int fois) {
  std::string s;
  for (int k = 0; k < fois; ++k) s += motif;
  return s;
}

// The status depends on what kind of fault is found. A malformed version such as HTTP/1.10 gives
// 400, while a well-formed one that is not served, such as HTTP/1.2, gives 505. A readable body
// announcement gives 413, but a length that is not a number, two different lengths, or a length
// together with chunks give 400.
TEST(RequeteHttp, RequetesRefuseesAvecLeurStatut) {
  // Closes a head with its Host line and the blank line. Rows about a missing or broken Host write
  // their own ending, and the "deux Host" row relies on this one to supply the second Host.
  const std::string fin = "Host: x\r\n\r\n";
  struct Cas {
    const char* quoi;
    std::string octets;
    Etat etat;
    // Stays 0 unless the state is Erreur, so the complete and unfinished rows also check that no
    // status is left set.
    int statut;
  };
  // The long rows aim at different limits. A target or a header value of 9000 characters is too
  // long for one line, giving 414 or 431. Sixty-four X-A lines plus Host make 65 headers, too many
  // although they are tiny. Five lines of 4007 bytes, 20035 in all, are meant to fail on their
  // total. These sizes are written against the default limits, so changing a default can call for
  // new numbers here.
  const std::vector<Cas> cas = {
      {"simple", "GET /a?b=c HTTP/1.1\r\n" + fin, Etat::Complete, 0},
      {"1.0 sans Host", "GET / HTTP/1.0\r\n\r\n", Etat::Complete, 0},
      {"ligne vide avant la requête", "\r\nGET / HTTP/1.1\r\n" + fin, Etat::Complete, 0},
      {"longueur nulle", "GET / HTTP/1.1\r\nContent-Length: 0\r\n" + fin, Etat::Complete, 0},
      {"pas finie", "GET / HTTP/1.1\r\nHost: x\r\n", Etat::Incomplete, 0},
      {"ligne de requête sans version", "GET /\r\n" + fin, Etat::Erreur, 400},
      {"deux espaces", "GET  / HTTP/1.1\r\n" + fin, Etat::Erreur, 400},
      {"texte après la version", "GET / HTTP/1.1 x\r\n" + fin, Etat::Erreur, 400},
      {"méthode hors jetons", "G(T / HTTP/1.1\r\n" + fin, Etat::Erreur, 400},
      {"cible sans barre", "GET index.html HTTP/1.1\r\n" + fin, Etat::Erreur, 400},
      {"forme absolue", "GET http://x/ HTTP/1.1\r\n" + fin, Etat::Erreur, 400},
      {"caractère de contrôle dans la cible", "GET /a\x7f HTTP/1.1\r\n" + fin, Etat::Erreur, 400},
      {"octet non ASCII dans la cible", "GET /\xc3\xa9 HTTP/1.1\r\n" + fin, Etat::Erreur, 400},
      {"cible trop longue", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n" + fin, Etat::Erreur, 414},
      {"version mal écrite", "GET / HTTQ/1.1\r\n" + fin, Etat::Erreur, 400},
      {"version à deux chiffres", "GET / HTTP/1.10\r\n" + fin, Etat::Erreur, 400},
      {"HTTP/2.0", "GET / HTTP/2.0\r\n" + fin, Etat::Erreur, 505},
      {"HTTP/1.2", "GET / HTTP/1.2\r\n" + fin, Etat::Erreur, 505},
      {"1.1 sans Host", "GET / HTTP/1.1\r\n\r\n", Etat::Erreur, 400},
      {"deux Host", "GET / HTTP/1.1\r\nHost: y\r\n" + fin, Etat::Erreur, 400},
      {"en-tête sans deux-points", "GET / HTTP/1.1\r\nHost x\r\n\r\n", Etat::Erreur, 400},
      {"blanc avant les deux-points", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", Etat::Erreur, 400},
      {"nom vide", "GET / HTTP/1.1\r\n: x\r\n" + fin, Etat::Erreur, 400},
      {"ligne repliée", "GET / HTTP/1.1\r\nX-A: a\r\n b\r\n" + fin, Etat::Erreur, 400},
      {"contrôle dans une valeur", "GET / HTTP/1.1\r\nX-A: a\x01b\r\n" + fin, Etat::Erreur, 400},
      {"LF seul", "GET / HTTP/1.1\nHost: x\n\n", Etat::Erreur, 400},
      {"LF seul en fin d'en-têtes", "GET / HTTP/1.1\r\nHost: x\n\r\n", Etat::Erreur, 400},
      {"en-tête trop long", "GET / HTTP/1.1\r\nX-A: " + std::string(9000, 'a') + "\r\n" + fin, Etat::Erreur, 431},
      {"trop d'en-têtes", "GET / HTTP/1.1\r\n" + repete("X-A: a\r\n", 64) + fin, Etat::Erreur, 431},
      {"en-têtes trop lourds ensemble",
       "GET / HTTP/1.1\r\n" + repete("X-A: " + std::string(4000, 'a') + "\r\n", 5) + fin, Etat::Erreur, 431},
      {"corps annoncé", "GET / HTTP/1.1\r\nContent-Length: 5\r\n" + fin + "abcde", Etat::Erreur, 413},
      {"corps par morceaux", "GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n" + fin + "5\r\nabcde\r\n0\r\n\r\n",
       Etat::Erreur, 413},
      {"longueur illisible", "GET / HTTP/1.1\r\nContent-Length: 5a\r\n" + fin, Etat::Erreur, 400},
      {"deux longueurs", "GET / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n" + fin, Etat::Erreur, 400},
      {"longueur et morceaux", "GET / HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n" + fin,
       Etat::Erreur, 400},
  };
  for (const auto& k : cas) {
    const auto l = lire_tout(k.octets);
    // The row's label is printed on failure, as the bytes themselves can run to thousands of
    // characters.
    EXPECT_EQ(l.etat, k.etat) << k.quoi;
    EXPECT_EQ(l.statut, k.statut) << k.quoi;
  }
}

TEST(RequeteHttp, CeQueLaRequeteDit) {
  // The Connection value has two blanks before it, one after it and one on either side of its
  // comma, to separate trimming the whole value from trimming a token.
  const auto l = lire_tout("GET /api/cage?n=1 HTTP/1.1\r\nHost: x\r\nConnection:  Keep-Alive , Upgrade \r\n"
                           "X-Vide:\r\n\r\n");
  // Stops the test here if the read failed, since the fields below mean nothing for an unfinished
  // request.
  ASSERT_EQ(l.etat, Etat::Complete);
  EXPECT_EQ(l.requete.methode, "GET");
  EXPECT_EQ(l.requete.cible, "/api/cage?n=1");
  // The name is looked up in lower case although it was sent as "Connection". Only the outer
  // blanks are dropped: those around the comma stay.
  EXPECT_EQ(l.requete.valeur("connection"), "Keep-Alive , Upgrade");
  // Tokens are split at the comma, trimmed and compared without regard to case, so "Upgrade"
  // matches "upgrade".
  EXPECT_TRUE(l.requete.contient_jeton("connection", "upgrade"));
  // The count is what proves the header was there, since its value is empty.
  EXPECT_EQ(l.requete.nombre("x-vide"), 1);
  EXPECT_EQ(l.requete.valeur("x-vide"), "");
  // The method is known even when the request is refused, so that the server can say 405 first.
  EXPECT_EQ(lire_tout("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc").requete.methode, "POST");
}

// An HTTP/1.1 connection stays open unless a close token appears, in any case, anywhere in a list
// or in a second Connection header. An HTTP/1.0 one is closed even when it asks for keep-alive.
TEST(RequeteHttp, ConnexionGardeeSelonVersionEtEnTete) {
  struct Cas {
    std::string octets;
    bool gardee;
  };
  const std::vector<Cas> cas = {
      {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", true},
      {"GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", false},
      {"GET / HTTP/1.1\r\nHost: x\r\nConnection: keep-alive, CLOSE\r\n\r\n", false},
      {"GET / HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\nConnection: close\r\n\r\n", false},
      {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", false},
  };
  for (const auto& k : cas) {
    const auto l = lire_tout(k.octets);
    // Checked first, because garder_ouverte is only meaningful on a request read to its end.
    ASSERT_EQ(l.etat, Etat::Complete) << k.octets;
    EXPECT_EQ(l.requete.garder_ouverte(), k.gardee) << k.octets;
  }
}

TEST(RequeteHttp, RequetesALaSuiteLuesUneAUne) {
  LecteurRequeteHttp l;
  // Two whole requests and a third cut in the middle of its version arrive in one append.
  l.ajouter("GET /a HTTP/1.1\r\nHost: x\r\n\r\nGET /b HTTP/1.1\r\nHost: x\r\n\r\nGET /c HT");
  std::vector<std::string> cibles;
  // Each successful read removes one request from the buffer and leaves the rest. The loop ends on
  // "GET /c HT", which has to stay buffered for the next append.
  for (auto r = l.lire(); r.etat == Etat::Complete; r = l.lire()) cibles.push_back(r.requete.cible);
  EXPECT_EQ(cibles, (std::vector<std::string>{"/a", "/b"}));
  // Finishes the third request and brings two more bytes that are not HTTP, so they must not be
  // lost or read as part of it.
  l.ajouter("TP/1.1\r\nHost: x\r\n\r\n\x81\x80");
  const auto c = l.lire();
  ASSERT_EQ(c.etat, Etat::Complete);
  EXPECT_EQ(c.requete.cible, "/c");
  // What follows the last request (a WebSocket's first frame) is handed on as it came.
  EXPECT_EQ(l.prendre_reste(), "\x81\x80");
  // Taking the rest has to empty the buffer too, or the same bytes would be handed on twice.
  EXPECT_EQ(l.en_attente(), 0u);
}

TEST(RequeteHttp, OctetParOctetCommeEnUneFois) {
  const std::string octets = "GET /recherche.html?q=%C3%A9 HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nAccept: */*\r\n"
                            "User-Agent: essai\r\n\r\n";
  // The reading in one go is the reference, so the loop below compares two results of the reader
  // rather than a second copy of the expected values.
  const auto entiere = lire_tout(octets);
  ASSERT_EQ(entiere.etat, Etat::Complete);
  LecteurRequeteHttp l;
  for (std::size_t k = 0; k < octets.size(); ++k) {
    l.ajouter(std::string_view(octets).substr(k, 1));
    // Reading after every byte makes the reader resume from each possible cut, including between a
    // CR and its LF.
    const auto r = l.lire();
    // Only the last byte, the LF of the blank line, may complete the request. Any earlier answer
    // other than Incomplete is a failure.
    if (k + 1 < octets.size()) {
      ASSERT_EQ(r.etat, Etat::Incomplete) << k;
      continue;
    }
    ASSERT_EQ(r.etat, Etat::Complete);
    EXPECT_EQ(r.requete.cible, entiere.requete.cible);
    EXPECT_EQ(r.requete.entetes, entiere.requete.entetes);
  }
}

TEST(RequeteHttp, LigneSansFinRefuseeDesQuElleDepasse) {
  // A line that never ends is refused once it is too long, without waiting for its end, and the
  // reader stays in error whatever comes next.
  struct Cas {
    std::string debut;
    int statut;
  };
  // The first start never ends its request line and gets 414. The second has a finished request
  // line and never ends a header, and gets 431.
  for (const auto& k : std::vector<Cas>{{"GET /", 414}, {"GET / HTTP/1.1\r\nX-A: ", 431}}) {
    LimitesHttp limites;
    LecteurRequeteHttp l(limites);
    l.ajouter(k.debut);
    std::size_t envoyes = k.debut.size();
    auto r = l.lire();
    // The cap of three times the limit ends the loop even if the reader never refuses, so that
    // fault shows as a failed check and not as a hang.
    while (r.etat == Etat::Incomplete && envoyes < 3 * limites.ligne_requete) {
      l.ajouter("a");
      ++envoyes;
      r = l.lire();
    }
    EXPECT_EQ(r.etat, Etat::Erreur) << k.debut;
    EXPECT_EQ(r.statut, k.statut) << k.debut;
    // Allows the limit, two spare bytes and what was sent at the start. The header case is held to
    // the same bound, so a header-line limit raised well above ligne_requete would fail here.
    EXPECT_LE(envoyes, limites.ligne_requete + 2 + k.debut.size()) << k.debut;
    // These bytes would have ended the pending line properly, yet the status must not change.
    l.ajouter(" HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(l.lire().statut, k.statut);
  }
}

// A body only where the server allows one (here, a POST to /saisie, up to 8 bytes), read whole
// before the request is complete, byte by byte as well as at once, and the next request after it.
TEST(RequeteHttp, CorpsLuSeulementOuLeServeurLePermet) {
  // Makes a new reader with the body rule already set, before any byte reaches it.
  const auto lecteur = [] {
    LecteurRequeteHttp l;
    // The rule receives the request as known from its head and returns the largest body accepted,
    // in bytes. Zero means that no body is allowed.
    l.permettre_corps([](const RequeteHttp& t) -> std::size_t { return t.methode == "POST" && t.cible == "/saisie" ? 8 : 0; });
    return l;
  };
  // Left without its blank line so that each row can add its own length header first.
  const std::string tete = "POST /saisie HTTP/1.1\r\nHost: x\r\n";
  struct Cas {
    const char* quoi;
    std::string octets;
    Etat etat;
    int statut;
    std::string corps;
  };
  // The first body is exactly 8 bytes and passes; {"a":123} is 9 and gets 413. Chunks are refused
  // even where a body is allowed. Unless the request is complete, corps is expected empty, so a
  // partial body never shows.
  const std::vector<Cas> cas = {
      {"corps permis", tete + "Content-Length: 8\r\n\r\n{\"a\":12}", Etat::Complete, 0, "{\"a\":12}"},
      {"corps vide", tete + "Content-Length: 0\r\n\r\n", Etat::Complete, 0, ""},
      {"sans longueur", tete + "\r\n", Etat::Complete, 0, ""},
      {"corps pas encore venu", tete + "Content-Length: 8\r\n\r\n{\"a\"", Etat::Incomplete, 0, ""},
      {"corps trop long", tete + "Content-Length: 9\r\n\r\n{\"a\":123}", Etat::Erreur, 413, ""},
      {"corps par morceaux", tete + "Transfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n\r\n", Etat::Erreur, 413, ""},
      {"ailleurs", "POST /autre HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}", Etat::Erreur, 413, ""},
      {"GET avec un corps", "GET /saisie HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}", Etat::Erreur, 413, ""},
  };
  for (const auto& k : cas) {
    auto l = lecteur();
    l.ajouter(k.octets);
    const auto r = l.lire();
    EXPECT_EQ(r.etat, k.etat) << k.quoi;
    EXPECT_EQ(r.statut, k.statut) << k.quoi;
    EXPECT_EQ(r.requete.corps, k.corps) << k.quoi;
    if (k.etat == Etat::Erreur) EXPECT_FALSE(r.requete.methode.empty()) << k.quoi;
  }
  // Row 0 is reused as the first of two requests, so it must stay the accepted POST with its body.
  const std::string deux = cas[0].octets + "GET /a HTTP/1.1\r\nHost: x\r\n\r\n";
  auto l = lecteur();
  std::vector<std::string> lus;
  for (const char o : deux) {
    l.ajouter(std::string_view(&o, 1));
    // Reads until nothing complete is left, as a server would after each arrival.
    for (auto r = l.lire(); r.etat == Etat::Complete; r = l.lire()) lus.push_back(r.requete.cible + "|" + r.requete.corps);
  }
  // "/a|" shows that the second request does not inherit the body of the first.
  EXPECT_EQ(lus, (std::vector<std::string>{"/saisie|{\"a\":12}", "/a|"}));
  // Between the head and the body's end, the server knows a request is under way.
  auto m = lecteur();
  // Sends 3 of the 8 announced bytes; the 5 that follow complete them.
  m.ajouter(tete + "Content-Length: 8\r\n\r\n{\"a");
  EXPECT_EQ(m.lire().etat, Etat::Incomplete);
  EXPECT_TRUE(m.corps_en_cours());
  m.ajouter("\":12}");
  EXPECT_EQ(m.lire().etat, Etat::Complete);
  EXPECT_FALSE(m.corps_en_cours());
}

}  // namespace
}  // namespace korvalis
