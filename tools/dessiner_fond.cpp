// Draws the main window's background picture: a warm paper texture with a faint cage octagon.
// Usage: dessiner_fond SORTIE.png   (deterministic: the same picture at every build)
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdint>
#include <iostream>

#include "octogone.h"

namespace {

// A small fixed-seed generator so the picture does not change between builds.
struct Bruit {
  std::uint32_t etat = 0x9E3779B9u;
  int suivant(int amplitude) {
    etat ^= etat << 13;
    etat ^= etat >> 17;
    etat ^= etat << 5;
    return static_cast<int>(etat % (2 * amplitude + 1)) - amplitude;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dessiner_fond SORTIE.png\n";
    return 2;
  }
  QGuiApplication app(argc, argv);
  const int w = 1920, h = 1280;
  QImage image(w, h, QImage::Format_RGB32);

  Bruit bruit;
  for (int y = 0; y < h; ++y) {
    auto* ligne = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int grain = bruit.suivant(6);
      const int fibre = (y % 7 == 0) ? -3 : 0;  // faint horizontal laid lines
      ligne[x] = qRgb(std::clamp(236 + grain + fibre, 0, 255), std::clamp(229 + grain + fibre, 0, 255),
                      std::clamp(214 + grain + fibre, 0, 255));
    }
  }

  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  QRadialGradient vignette(QPointF(w / 2.0, h / 2.0), w * 0.75);
  vignette.setColorAt(0.0, QColor(255, 255, 255, 0));
  vignette.setColorAt(0.7, QColor(120, 100, 70, 25));
  vignette.setColorAt(1.0, QColor(80, 60, 40, 90));
  p.fillRect(image.rect(), vignette);

  const QPointF centre(w / 2.0, h * 0.58);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(16, 23, 34, 28), 14));
  p.drawPath(octogone(centre, h * 0.40));
  p.setPen(QPen(QColor(16, 23, 34, 18), 4));
  p.drawPath(octogone(centre, h * 0.36));
  // the mesh of the cage, very light
  p.setPen(QPen(QColor(16, 23, 34, 10), 1.5));
  p.setClipPath(octogone(centre, h * 0.40));
  for (int k = -h; k < w + h; k += 36) {
    p.drawLine(QPointF(k, 0), QPointF(k + h, h));
    p.drawLine(QPointF(k, h), QPointF(k + h, 0));
  }
  p.setClipping(false);
  p.end();

  if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::cerr << "cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
