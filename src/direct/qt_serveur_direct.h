#pragma once
// The live pages' server on the venue network, on QtNetwork alone: HTTP/1.1 for the shipped pages
// and their JSON, a WebSocket to tell every open page, within a second, that a result came in
// (the core's requete_http and websocket read and write the bytes). It reads: a snapshot of the competition
// database when the file changes, and its own files, loaded from the resource folder at start. GET
// and HEAD only, size- and rate-limited requests, caps on the HTTP connections and, apart, on the
// WebSockets; loopback unless the organiser picks another interface. The one exception is
// cage-side entry, while the program turns it on: an official's page reads its cage and posts a
// result or takes its own back, each request with the cage's code, and the program's services do
// the writing.
//
// Cage-side requests (only while saisie_bord_cage_active(); otherwise answered as any unknown path):
//   GET  /api/bord-cage/<cage>          the cage as the page shows it (json_etat_bord_cage)
//   POST /api/bord-cage/<cage>/saisie   a result (lire_demande_saisie_bord_cage's body)
//   POST /api/bord-cage/<cage>/annuler  {"saisie": id}: the page's own last entry taken back
// Headers: X-Korvalis-Code (the cage's code; missing: 403, not counted against the address, since
// a cross-site form can never send it), X-Korvalis-Page (the page's token, jeton_page_valide), and
// for a POST, Content-Type: application/json (else 415) and a body of at most
// TAILLE_MAX_SAISIE_BORD_CAGE bytes (else 413, unread). Origin, when sent, must be the server's
// own (http://host:port as listened), else 403. Answers are JSON, never cached, with no CORS
// header: {"succes":…,"message":"…","saisie":id|null} with statut_http_bord_cage's status.
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "direct/acces_bord_cage.h"
#include "direct/donnees_direct.h"
#include "direct/saisie_bord_cage.h"
#include "direct/veille_base.h"

class QTcpServer;

namespace korvalis {

class ConnexionDirect;
struct RequeteHttp;

struct OptionsServeurDirect {
  QHostAddress adresse = QHostAddress::LocalHost;
  quint16 port = 0;  // 0: any free port
  std::filesystem::path dossier_web;  // empty: the shipped resources/web
  int veille_ms = 250;                // how often the file is looked at
  int rafraichissement_ms = 30000;    // estimates move with the clock even without a result

  // Requests and WebSockets are counted apart: every open page holds its WebSocket for hours, and a
  // full venue of them must never leave its own requests without a place.
  // HTTP: a page asks for a few hundred bytes every 2 s and is answered within milliseconds, so a
  // connection is mostly idle; 2,048 serve several thousand pages. One address (a phone, or the
  // router of a guest network) holds at most 128: it takes 16 addresses to fill the server, and an
  // address at its cap gives up its own oldest idle connection for a new one (browsers open another
  // when one they kept is closed), so a network of phones behind one address still gets through.
  int max_connexions = 2048;
  int max_connexions_par_adresse = 128;
  // WebSockets: one per open page. 4,096 is a full venue's phones and screens with room to spare; a
  // thousand phones may share one address (a guest network behind its router), and a page that went
  // away gives its place back within a minute (the pings below).
  int max_websockets = 4096;
  int max_websockets_par_adresse = 1024;
  double requetes_par_seconde = 20;   // per client address, with a burst of
  double rafale = 60;
  // ...and for each WebSocket the address holds (a page open there): a page asks for its JSON every
  // 2 s, and a reload asks for its four files at once.
  double requetes_par_page = 1;
  double rafale_par_page = 4;
  int duree_connexion_http_ms = 30000;  // an HTTP connection (not a WebSocket) is closed after this
  // A page sends its whole request at once (a few hundred bytes, one packet); 5 s still cover two
  // lost packets on a crowded Wi-Fi (TCP resends after 1 s, then 2 s). A head still unfinished then
  // is a client holding a place on purpose: the connection is cut.
  int delai_entetes_ms = 5000;
  // A connection with no request under way: a page asks every 2 s, so 10 s of silence is a page
  // gone or a connection a browser opened ahead and never used.
  int delai_inactivite_ms = 10000;
  // After a refusal the server stops sending at once and reads what the client still sends for this
  // long before closing: closing with unread bytes would reset the connection and lose the answer.
  int delai_fermeture_ms = 2000;
  // The server pings every WebSocket this often (a Wi-Fi router forgets a silent connection after a
  // minute or so) and lets go of one from which nothing came, not even a pong, for the second
  // delay: two pings missed, the phone is asleep or gone, and its place is given back.
  int ping_websocket_ms = 25000;
  int silence_websocket_ms = 60000;
};

// Where the pages can be offered: this computer only (the default), then every IPv4 address of a
// network interface that is up, with the interface's name.
struct AdresseDiffusion {
  QString libelle;
  QHostAddress adresse;
};
std::vector<AdresseDiffusion> adresses_diffusion();

class ServeurDirect : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 MAX_OCTETS_REQUETE = 16 * 1024;

  ServeurDirect(std::filesystem::path db_path, std::filesystem::path config_db, OptionsServeurDirect options = {},
                QObject* parent = nullptr);
  ~ServeurDirect() override;

  // Loads the pages, reads the database and listens. False, with the reason, when the pages are
  // missing or the address cannot be used.
  bool demarrer(QString* erreur = nullptr);
  void arreter();
  bool actif() const;
  quint16 port() const { return port_; }
  QString adresse_texte() const;
  const QHostAddress& adresse_ecoute() const { return options_.adresse; }
  int clients_websocket() const;
  // The caps in force: the options', lowered when the system lets the process hold fewer sockets.
  int max_connexions() const { return options_.max_connexions; }
  int max_websockets() const { return options_.max_websockets; }

  // Cage-side entry: the write requests exist only between these two calls, for the cages `acces`
  // holds a code for; stopping the server turns it off too.
  void activer_saisie_bord_cage(std::shared_ptr<AccesBordCage> acces, ServicesBordCage services);
  void desactiver_saisie_bord_cage();
  bool saisie_bord_cage_active() const { return actif() && acces_bord_cage_ != nullptr; }
  const std::shared_ptr<AccesBordCage>& acces_bord_cage() const { return acces_bord_cage_; }
  // The address an official opens for a cage: the code travels in the fragment, which a browser
  // never sends, so it shows in no request line, no Referer and no log. Empty when not listening.
  QString adresse_bord_cage(int cage, const std::string& code) const;

  // Looks at the file now instead of at the next tick (tests, and the board after a write).
  void verifier_maintenant();

 signals:
  void publie(qint64 version);

 private:
  struct Reponse {
    int statut = 200;
    QByteArray type;
    QByteArray corps;
    bool api = false;
    QByteArray autorise;  // the Allow of a 405; empty: GET, HEAD
  };
  enum class ActionBordCage { Lire, Saisir, Annuler };
  struct CheminBordCage {
    int cage = 0;
    ActionBordCage action = ActionBordCage::Lire;
  };
  static std::optional<CheminBordCage> chemin_bord_cage(const QString& chemin);
  struct Seau {
    double jetons = 0;
    qint64 dernier_ms = 0;
  };

  // A reading of the database and the answers it gives, prepared off the interface thread.
  struct Lecture {
    bool lisible = false;
    SuiviResultats suivi;
    std::shared_ptr<PublicationDirect> publication;
  };
  static Lecture lire_et_preparer(const std::filesystem::path& db_path, const std::filesystem::path& config_db,
                                  SuiviResultats suivi);

  bool charger_pages(QString* erreur);
  void verifier(bool forcer);
  void lancer_lecture();
  void publier(Lecture lecture);
  static Reponse texte(int statut);
  void nouvelles_connexions();
  void lire(ConnexionDirect* c);
  void lire_http(ConnexionDirect* c);
  void lire_websocket(ConnexionDirect* c);
  void ecrire(ConnexionDirect* c, const Reponse& reponse, bool fermer, bool tete_seule = false);
  void finir_envoi(ConnexionDirect* c);
  bool faire_place(const QString& adresse, bool meme_adresse);
  void pinger();
  void passer_en_websocket(ConnexionDirect* c, const std::string& acceptation);
  void fermer_websocket(ConnexionDirect* c, std::uint16_t code);
  void oublier(ConnexionDirect* c);
  Reponse repondre(const RequeteHttp& requete, const QString& client);
  Reponse repondre_api(const QString& chemin, const QUrl& url);
  Reponse repondre_bord_cage(const CheminBordCage& chemin, const RequeteHttp& requete, const QString& client);
  // The longest body a request with that head may bring: a cage-side POST while entry is on, else none.
  std::size_t corps_permis(const RequeteHttp& tete) const;
  bool accepter_requete(const QString& cle);
  void diffuser();

  std::filesystem::path db_path_;
  std::filesystem::path config_db_;
  OptionsServeurDirect options_;
  std::unique_ptr<QTcpServer> ecoute_;  // parent of every connection
  std::vector<ConnexionDirect*> connexions_;  // HTTP and WebSocket alike, owned by ecoute_
  int nb_http_ = 0;
  int nb_websockets_ = 0;
  QHash<QString, int> http_par_adresse_;
  QHash<QString, int> websockets_par_adresse_;
  QTimer ping_;
  quint16 port_ = 0;
  QTimer veille_;
  QTimer rafraichissement_;
  std::unique_ptr<VeilleBase> veille_base_;
  SuiviResultats suivi_;
  std::shared_ptr<PublicationDirect> publication_;
  bool lecture_en_cours_ = false;
  bool relire_ = false;  // the file changed again while it was being read
  std::map<QString, QByteArray> categories_;  // answers written for this publication
  qint64 version_ = 0;
  QHash<QString, Reponse> pages_;
  std::map<QString, Seau> seaux_;
  std::shared_ptr<AccesBordCage> acces_bord_cage_;
  ServicesBordCage services_bord_cage_;
};

}  // namespace korvalis
