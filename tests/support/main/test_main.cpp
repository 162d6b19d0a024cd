// Test entry point of the Qt-free tests: the resources are those the build staged.
#include <gtest/gtest.h>

#include "formats/lecteur_xls.h"
#include "platform/dossiers_application.h"
#include "support/dossier_temp.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  korvalis::definir_repertoire_ressources(korvalis::test::ressources_de_test());
  korvalis::definir_programme_lecteur_xls(korvalis::test::lecteur_xls_de_test());
  return RUN_ALL_TESTS();
}
