// Draws the window icon: a cage octagon around a "K", in the main menu's colours, at several sizes
// gathered in one .ico file (each size stored as a PNG image, which every Windows since Vista reads).
// Usage: dessiner_icone SORTIE.ico   (deterministic: the same file at every build)
#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <iostream>
#include <vector>

#include "base/utils_paths.h"
#include "platform/fichier_sur.h"

#include "octogone.h"

namespace {

constexpr int TAILLES[] = {16, 24, 32, 48, 64, 128, 256};

// Drawn at each size rather than scaled down, so that the small sizes stay sharp.
QImage dessiner(int taille) {
  QImage image(taille, taille, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double t = taille;
  const QPointF centre(t / 2, t / 2);
  QLinearGradient fond(0, 0, 0, t);
  fond.setColorAt(0, QColor("#214A63"));
  fond.setColorAt(1, QColor("#101722"));
  p.setPen(QPen(QColor("#D7C08A"), std::max(1.0, t / 16)));
  p.setBrush(fond);
  p.drawPath(octogone(centre, t * 0.47));
  QFont police(QStringLiteral("Liberation Sans"));
  police.setBold(true);
  police.setPixelSize(static_cast<int>(t * 0.62));
  p.setFont(police);
  p.setPen(QColor("#EAF6FF"));
  p.drawText(QRectF(0, 0, t, t * 1.02), Qt::AlignCenter, QStringLiteral("K"));
  return image;
}

void ecrire_u16(QByteArray& o, int v) {
  o.append(static_cast<char>(v & 0xFF));
  o.append(static_cast<char>((v >> 8) & 0xFF));
}

void ecrire_u32(QByteArray& o, qint64 v) {
  ecrire_u16(o, static_cast<int>(v & 0xFFFF));
  ecrire_u16(o, static_cast<int>((v >> 16) & 0xFFFF));
}

// The .ico container: a header, one directory entry per size, then the PNG images.
QByteArray ico(const std::vector<QByteArray>& pngs) {
  QByteArray o;
  ecrire_u16(o, 0);
  ecrire_u16(o, 1);  // icon
  ecrire_u16(o, static_cast<int>(pngs.size()));
  qint64 position = 6 + 16 * static_cast<qint64>(pngs.size());
  for (std::size_t i = 0; i < pngs.size(); ++i) {
    const int taille = TAILLES[i];
    o.append(static_cast<char>(taille >= 256 ? 0 : taille));  // 0 means 256
    o.append(static_cast<char>(taille >= 256 ? 0 : taille));
    o.append('\0');  // no palette
    o.append('\0');
    ecrire_u16(o, 1);   // colour planes
    ecrire_u16(o, 32);  // bits per pixel
    ecrire_u32(o, pngs[i].size());
    ecrire_u32(o, position);
    position += pngs[i].size();
  }
  for (const QByteArray& png : pngs) o.append(png);
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dessiner_icone SORTIE.ico\n";
    return 2;
  }
  QGuiApplication app(argc, argv);
  std::vector<QByteArray> pngs;
  for (const int taille : TAILLES) {
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    if (!dessiner(taille).save(&tampon, "PNG")) return 1;
    pngs.push_back(png);
  }
  const QByteArray octets = ico(pngs);
  std::string erreur;
  if (!korvalis::remplacer_par_fichier_temporaire(korvalis::depuis_utf8(argv[1]),
                                                  std::string_view(octets.constData(), octets.size()), &erreur)) {
    std::cerr << "dessiner_icone: " << erreur << "\n";
    return 1;
  }
  return 0;
}
