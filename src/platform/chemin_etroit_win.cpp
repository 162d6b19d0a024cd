/*
 * Gives libraries that take narrow paths an ASCII name for a file whose real path is not plain
 * ASCII. Both classes test the path with est_ascii and, when it fails, take a name from
 * chemin_temporaire_ascii: the reader copies the source there at construction, the writer only
 * picks the name and leaves the move to terminer(). An empty copie_ or provisoire_ means the
 * original path is in use, and the destructors then delete nothing.
 */
#include "platform/chemin_etroit.h"

#include <atomic>
#include <stdexcept>
#include <vector>

#include "base/utils_paths.h"
#include "platform/erreur_systeme.h"

#include <windows.h>

namespace korvalis {

namespace fs = std::filesystem;

namespace {

bool est_ascii(const std::wstring& s) {
  for (wchar_t c : s) {
    // A NUL is refused too, since a char* path would end there. An empty string passes.
    if (c == 0 || c >= 0x80) return false;
  }
  return true;
}

// The first folder among the user's temporary folder, its short (8.3) form and the shared
// ProgramData folder whose path is plain ASCII.
fs::path dossier_temporaire_ascii() {
  std::vector<std::wstring> candidats;
  wchar_t tampon[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, tampon);
  // When the buffer is too small the call returns the size it needs, not a length written, so a
  // value above MAX_PATH means tampon holds no usable path.
  if (n > 0 && n <= MAX_PATH) {
    candidats.emplace_back(tampon, n);
    wchar_t court[MAX_PATH + 1];
    const DWORD c = GetShortPathNameW(tampon, court, MAX_PATH + 1);
    if (c > 0 && c <= MAX_PATH) candidats.emplace_back(court, c);
  }
  if (const wchar_t* commun = _wgetenv(L"ProgramData")) candidats.emplace_back(commun);
  for (const auto& d : candidats) {
    if (est_ascii(d)) return fs::path(d);
  }
  throw std::runtime_error("aucun dossier temporaire à un chemin ASCII pour un fichier de classeur");
}

// A fresh file name in the ASCII temporary folder, for this process.
fs::path chemin_temporaire_ascii(const wchar_t* prefixe) {
  // The process id separates running instances, the counter the calls within one: in process 4242
  // the first two names end in 4242_0.tmp and 4242_1.tmp.
  static std::atomic<unsigned> compteur{0};
  return dossier_temporaire_ascii() / (std::wstring(prefixe) + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                       std::to_wstring(compteur++) + L".tmp");
}

}  // namespace

CheminEtroit::CheminEtroit(const fs::path& source) {
  if (est_ascii(source.wstring())) {
    texte_ = source.string();
    return;
  }
  copie_ = chemin_temporaire_ascii(L"korvalis_xls_");
  std::error_code ec;
  // FALSE lets the copy overwrite a leftover of an earlier process that had the same id.
  if (!CopyFileW(source.c_str(), copie_.c_str(), FALSE)) ec = derniere_erreur_systeme();
  if (ec) {
    fs::remove(copie_, ec);
    copie_.clear();
    throw std::runtime_error("copie temporaire du classeur impossible : " + texte_erreur_systeme(ec));
  }
  texte_ = copie_.string();
}

CheminEtroit::~CheminEtroit() {
  if (copie_.empty()) return;
  std::error_code ec;
  fs::remove(copie_, ec);
}

SortieEtroite::SortieEtroite(const fs::path& cible) : cible_(cible) {
  if (est_ascii(cible.wstring())) {
    texte_ = cible.string();
    return;
  }
  provisoire_ = chemin_temporaire_ascii(L"korvalis_sortie_");
  texte_ = provisoire_.string();
}

SortieEtroite::~SortieEtroite() {
  if (provisoire_.empty()) return;
  std::error_code ec;
  fs::remove(provisoire_, ec);
}

bool SortieEtroite::terminer(std::error_code& ec) {
  ec.clear();
  if (provisoire_.empty()) return true;
  // The temporary folder may be on another volume than the target: the system copies then.
  if (!MoveFileExW(provisoire_.c_str(), cible_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
    ec = derniere_erreur_systeme();
    return false;
  }
  // Clearing the name stops the destructor from deleting and makes a second call succeed at once.
  // After a failed move the name stays, so the call can be repeated and the destructor still
  // cleans up.
  provisoire_.clear();
  return true;
}

}  // namespace korvalis
