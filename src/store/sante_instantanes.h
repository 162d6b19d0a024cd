#pragma once
// Whether the automatic snapshots of a competition work, as the organiser must know it: the first
// failure is told once (not at every result), and again the first success after it. Each snapshot
// after an action notes its outcome here; the window that performed the write then asks what to
// tell, so that the organiser hears it from the window they are using.
#include <filesystem>
#include <optional>
#include <string>

namespace korvalis {

// The outcome of a snapshot after an action: none when it was written, else its reason.
void noter_instantane(const std::filesystem::path& db_path, const std::optional<std::string>& echec);

struct AnnonceSauvegardes {
  bool arretees = false;  // stopped; otherwise working again
  std::string texte;
};
// What the organiser has not been told yet, marked as told: that the snapshots stopped, and why, or
// that they work again. None when nothing changed since the last announcement.
std::optional<AnnonceSauvegardes> annonce_sauvegardes(const std::filesystem::path& db_path);

}  // namespace korvalis
