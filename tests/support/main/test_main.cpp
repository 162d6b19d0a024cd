// Test entry point of the Qt-free tests: the locale the program runs under (the environment's, as
// Qt takes it, numbers in C) and the resources the build staged.
#include <gtest/gtest.h>

#include <clocale>

#include "base/locale_numerique.h"
#include "formats/lecteur_xls.h"
#include "platform/dossiers_application.h"
#include "support/dossier_temp.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::setlocale(LC_ALL, "");
  korvalis::fixer_locale_numerique();
  korvalis::definir_repertoire_ressources(korvalis::test::ressources_de_test());
  korvalis::definir_programme_lecteur_xls(korvalis::test::lecteur_xls_de_test());
  return RUN_ALL_TESTS();
}
