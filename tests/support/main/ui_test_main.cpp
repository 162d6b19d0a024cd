// Test entry point of the window tests: Qt's offscreen platform unless a display was chosen, the
// Fusion style and the numeric locale of the program, the staged resources.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include <cstdlib>

#include "base/locale_numerique.h"
#include "formats/lecteur_xls.h"
#include "platform/dossiers_application.h"
#include "support/dossier_temp.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) korvalis::test::definir_env("QT_QPA_PLATFORM", std::string("offscreen"));
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  korvalis::fixer_locale_numerique();  // as the program does right after its QApplication
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
  korvalis::definir_repertoire_ressources(korvalis::test::ressources_de_test());
  korvalis::definir_programme_lecteur_xls(korvalis::test::lecteur_xls_de_test());
  return RUN_ALL_TESTS();
}
