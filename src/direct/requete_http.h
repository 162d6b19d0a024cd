#pragma once
// The requests the live pages' server reads: HTTP/1.1 (and 1.0) request heads, read as the bytes
// arrive, with hard limits so that a client can make it hold no more than a few kilobytes. A body is
// taken only where the server says so (a cage-side result, of a known length and at most a couple
// of kilobytes); anywhere else a request that announces one is refused. Pure code over bytes: no
// socket here, so that every malformed case can be fed to it directly.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvalis {

struct RequeteHttp {
  std::string methode;
  std::string cible;  // the request target as sent (origin form: path and query)
  int version = 11;   // 10 for HTTP/1.0, 11 for HTTP/1.1
  std::vector<std::pair<std::string, std::string>> entetes;  // names in lower case, values trimmed
  std::string corps;  // only where a body is allowed (LecteurRequeteHttp::permettre_corps)

  // The first value of a header (name in lower case), empty when absent.
  std::string valeur(std::string_view nom) const;
  int nombre(std::string_view nom) const;
  // Whether a comma-separated header (every occurrence of it) holds `jeton`, case-insensitive.
  bool contient_jeton(std::string_view nom, std::string_view jeton) const;
  // HTTP/1.1 keeps the connection unless the client said `Connection: close`; HTTP/1.0 never does.
  bool garder_ouverte() const;
};

struct LimitesHttp {
  std::size_t ligne_requete = 8 * 1024;  // beyond: 414
  std::size_t ligne_entete = 8 * 1024;   // beyond: 431
  int entetes = 64;                      // beyond: 431
  std::size_t total = 16 * 1024;         // request line and headers together; beyond: 431
};

// Reads the requests of one connection, one after the other (pipelined requests wait in the buffer).
// Lines end with CR LF; a bare LF is refused (400) rather than guessed at, so that this server and
// anything in front of it cannot disagree on where a request ends.
class LecteurRequeteHttp {
 public:
  enum class Etat { Complete, Incomplete, Erreur };
  struct Lecture {
    Etat etat = Etat::Incomplete;
    int statut = 0;       // with Erreur: 400, 413, 414, 431 or 505
    RequeteHttp requete;  // with Complete; with Erreur, what was read of it (the method, when known)
  };

  explicit LecteurRequeteHttp(LimitesHttp limites = {}) : limites_(limites) {}

  // The longest body a request with that head may bring, told by Content-Length (never in chunks);
  // 0, the default for every request, refuses any body (413). A longer one is refused (413) before
  // a byte of it is read.
  using CorpsPermis = std::function<std::size_t(const RequeteHttp& tete)>;
  void permettre_corps(CorpsPermis permis) { permis_ = std::move(permis); }

  void ajouter(std::string_view octets) { tampon_.append(octets); }
  // The next request. Complete takes it out of the buffer; after an error the reader stays in error
  // (the connection cannot be read further: it is answered and closed).
  Lecture lire();
  std::size_t en_attente() const { return tampon_.size(); }
  // A head was read whose body has not all come yet.
  bool corps_en_cours() const { return corps_attendu_ > 0; }
  // What follows the last complete request (the first frames of an upgraded connection).
  std::string prendre_reste();

 private:
  Lecture echec(int statut);

  LimitesHttp limites_;
  std::string tampon_;
  std::size_t debut_ligne_ = 0;  // where the line being read starts in the buffer
  bool ligne_requete_lue_ = false;
  RequeteHttp courante_;
  int erreur_ = 0;
  CorpsPermis permis_;
  std::size_t corps_attendu_ = 0;  // bytes of the current request's body still to come
};

}  // namespace korvalis
