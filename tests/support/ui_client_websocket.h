#pragma once
// A small WebSocket client for the tests, on QTcpSocket alone: it opens the handshake, masks what it
// sends, and gathers what comes back (text messages, and every frame as it came, so that a test can
// see a pong or a close). Written apart from the server's own framing, so that each checks the other.
#include <QByteArray>
#include <QString>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <vector>

namespace korvalis::test {

class ClientWebSocket {
 public:
  struct Trame {
    quint8 code = 0;
    QByteArray charge;
  };

  ClientWebSocket();

  // Connects and sends the opening handshake; the answer comes in the event loop.
  void ouvrir(const QUrl& url);
  // The handshake was answered 101 with the right key, and the connection is still there.
  bool ouverte() const;
  // The connection ended (whatever the handshake said).
  bool fermee() const { return fermee_; }
  // The status of the handshake's answer (0 until it came).
  int statut() const { return statut_; }

  void envoyer(const QString& texte);
  // Any frame, masked or not: what a faulty client would send.
  void envoyer_trame(quint8 code, const QByteArray& charge, bool masquee = true, bool finale = true);
  void envoyer_brut(const QByteArray& octets) { socket_.write(octets); }
  // The bytes of one frame as a client writes it (masked unless told otherwise): trame_client.
  static QByteArray trame(quint8 code, const QByteArray& charge, bool masquee = true, bool finale = true);
  // Sends a close; the server answers it and ends the connection.
  void fermer();

  std::function<void(const QString&)> sur_message;
  std::vector<Trame> trames;  // every frame received, in order

 private:
  void lire();
  void lire_poignee();
  void lire_trames();

  QTcpSocket socket_;
  QByteArray cle_;
  QByteArray tampon_;
  QByteArray message_;  // a text message in several frames, until its last
  int statut_ = 0;
  bool ouverte_ = false;
  bool commencee_ = false;
  bool fermee_ = false;
};

}  // namespace korvalis::test
