#include <gtest/gtest.h>

#include "base/texte.h"
#include "platform/erreur_systeme.h"

namespace korvalis {
namespace {

TEST(ErreurSysteme, FrancaisDAbordPuisLeTexteDuSysteme) {
  const std::pair<std::errc, std::string> cas[] = {
      {std::errc::filename_too_long, "Nom trop long"},
      {std::errc::read_only_file_system, "Dossier en lecture seule"},
      {std::errc::permission_denied, "Dossier en lecture seule"},
      {std::errc::no_space_on_device, "Disque plein"},
      {std::errc::not_a_directory, "Un fichier occupe la place du dossier"},
      {std::errc::bad_address, "Erreur du système"},
  };
  for (const auto& [code, motif] : cas) {
    const std::error_code ec = std::make_error_code(code);
    EXPECT_EQ(expliquer_erreur_systeme(ec), motif + " (" + texte_erreur_systeme(ec) + ")");
  }
}

// The system's own words (French ones on a French Windows, "Accès refusé") come as UTF-8, whole
// sentences without the final period or line break the system adds.
TEST(ErreurSysteme, TexteDuSystemeEnUtf8) {
  for (int code : {2, 3, 5, 32, 112}) {
    const std::string texte = texte_erreur_systeme({code, std::system_category()});
    EXPECT_FALSE(texte.empty()) << code;
    EXPECT_TRUE(est_utf8_valide(texte)) << code << " : " << texte;
    EXPECT_NE(texte.back(), '.') << texte;
    EXPECT_NE(texte.back(), '\n') << texte;
    EXPECT_NE(texte.back(), '\r') << texte;
  }
}

}  // namespace
}  // namespace korvalis
