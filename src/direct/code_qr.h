#pragma once
// The address of the live pages as a QR code, for a phone to scan: the modules of the symbol, dark
// or light, made by libqrencode. Drawing it is the window's business.
#include <optional>
#include <string>
#include <vector>

namespace korvalis {

struct CodeQr {
  int cote = 0;                 // modules per side
  std::vector<bool> modules;    // row by row, true for dark
  bool sombre(int x, int y) const { return modules[static_cast<std::size_t>(y) * cote + x]; }
};

// None when the text cannot be encoded (empty, or too long for a symbol).
std::optional<CodeQr> encoder_qr(const std::string& texte);

}  // namespace korvalis
