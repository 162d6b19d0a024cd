#include "app/qt_demarrage.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QScreen>

#include "app/demarrage.h"
#include "platform/dossiers_application.h"
#include "platform/plateforme.h"
#include "widgets/dialogues.h"
#include "widgets/qt_texte.h"

namespace korvalis {

namespace {
double g_echelle = 96.0 / 72.0;
}

ZoneTravail get_work_area() {
  // The screen's size needs no pending layout, and the main window asks from its constructor.
  const QScreen* ecran = QGuiApplication::primaryScreen();
  const QSize taille = ecran ? ecran->size() : QSize(0, 0);
  return plateforme().zone_travail(taille.width(), taille.height(), ecran ? ecran->devicePixelRatio() : 1.0);
}

double echelle_affichage() { return g_echelle; }

void apply_tk_scaling() {
  const QScreen* ecran = QGuiApplication::primaryScreen();
  if (!ecran) return;
  const double natif = ecran->logicalDotsPerInch() / 72.0;
  if (natif <= 0) return;
  g_echelle = facteur_echelle(ecran->logicalDotsPerInch());
  // Qt already turns points into pixels with the screen's DPI; the clamp only changes it on very
  // low or very high DPI screens, where the application font is resized by the same ratio.
  if (g_echelle != natif) {
    QFont f = QApplication::font();
    f.setPointSizeF(f.pointSizeF() * g_echelle / natif);
    QApplication::setFont(f);
  }
}

bool check_min_work_area() {
  const auto message = message_zone_insuffisante(get_work_area());
  if (!message) return true;
  dialogues().erreur(nullptr, TITRE_RESOLUTION, *message);
  return false;
}

void installer_traductions_qt() {
  static QTranslator traducteur;  // lives as long as the application
  if (traducteur.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&traducteur);
  }
}

void apply_app_icon() {
  // The application's icon is every window's icon (title bar, task bar, dialogs), on every system;
  // the .ico holds each size drawn for itself. Without the file the system's default icon stays.
  const auto icone = resource_path("assets/korvalis_app.ico");
  if (!QFile::exists(qstr(icone))) return;
  const QIcon lue(qstr(icone));
  if (!lue.availableSizes().isEmpty()) QApplication::setWindowIcon(lue);
}

}  // namespace korvalis
