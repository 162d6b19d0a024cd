#include "direct/code_qr.h"

#include <qrencode.h>

#include <memory>

namespace korvalis {

std::optional<CodeQr> encoder_qr(const std::string& texte) {
  if (texte.empty() || texte.find('\0') != std::string::npos) return std::nullopt;
  // Version 0: the smallest symbol that holds the text; level M survives a smudged screen.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> q(QRcode_encodeString8bit(texte.c_str(), 0, QR_ECLEVEL_M),
                                                    &QRcode_free);
  if (!q || q->width <= 0) return std::nullopt;
  CodeQr c;
  c.cote = q->width;
  c.modules.resize(static_cast<std::size_t>(c.cote) * c.cote);
  for (std::size_t k = 0; k < c.modules.size(); ++k) c.modules[k] = (q->data[k] & 1) != 0;
  return c;
}

}  // namespace korvalis
