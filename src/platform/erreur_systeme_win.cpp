/*
 * Asks Windows for the wide text of an error code, trims its ending and converts it to UTF-8.
 */
#include "platform/erreur_systeme.h"

#include "base/utils_paths.h"

#include <windows.h>

namespace korvalis {

std::string texte_erreur_systeme(const std::error_code& ec) {
  // The C runtime's texts (generic category) are plain ASCII; only the system's are localised.
  if (ec.category() != std::system_category()) return ec.message();
  wchar_t* tampon = nullptr;
  // With ALLOCATE_BUFFER the call stores the address of its own buffer in tampon, hence the cast
  // of &tampon and the LocalFree below. IGNORE_INSERTS is needed because some texts hold %1 and no
  // arguments are given.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, static_cast<DWORD>(ec.value()), 0, reinterpret_cast<wchar_t*>(&tampon), 0,
                                 nullptr);
  if (n == 0 || !tampon) return "erreur " + std::to_string(ec.value());
  std::wstring texte(tampon, n);
  LocalFree(tampon);
  while (!texte.empty() && (texte.back() == L'\r' || texte.back() == L'\n' || texte.back() == L' ')) texte.pop_back();
  // The period comes after the line break is gone: "Accès refusé.\r\n" first loses "\r\n", then
  // ".".
  if (!texte.empty() && texte.back() == L'.') texte.pop_back();
  return vers_utf8(std::filesystem::path(texte));
}

std::error_code derniere_erreur_systeme() { return {static_cast<int>(GetLastError()), std::system_category()}; }

}  // namespace korvalis
