#pragma once
// A configuration database broken by a crash or a full disk is put aside and replaced by the
// shipped seed at start, instead of failing at every start from then on.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvalis {

enum class EtatBase {
  Absente,
  Saine,
  Vide,          // 0 bytes: what a copy killed before its first write leaves
  SansTable,     // a valid file that holds nothing
  Endommagee,    // not a database, or PRAGMA quick_check finds damage (a truncated file)
  Inaccessible,  // cannot be examined now (locked, no permission, not a file): not a sign of damage
};

// Looks at a SQLite file without writing to it.
EtatBase examiner_base(const std::filesystem::path& chemin);

struct ReparationConfig {
  std::optional<std::filesystem::path> mise_de_cote;  // the damaged file's new name, once replaced
  std::optional<std::string> erreur;                  // a replacement was needed and failed
};

// When the configuration database at `chemin` is empty, damaged or without any table and the seed
// is healthy: the file (with its SQLite journal files) gets a new name beside it, never over an
// earlier one, and the seed is copied in its place. If the copy fails, the damaged file takes its
// name back so that the next start tries again. A healthy file, or any file when there is no
// healthy seed, is left untouched.
// `horodatage` goes into the new name (the local date and time now when empty).
ReparationConfig reparer_base_configuration(const std::filesystem::path& chemin,
                                            const std::filesystem::path& graine,
                                            std::string_view horodatage = {});

// Puts the file at `chemin` aside as reparer_base_configuration does, whatever its state, and copies
// `remplacement` in its place (complete or absent, file times kept); when the copy fails the file
// takes its name back. The new name of the file put aside, or the reason of the failure.
ReparationConfig remplacer_en_mettant_de_cote(const std::filesystem::path& chemin,
                                             const std::filesystem::path& remplacement,
                                             std::string_view horodatage = {});

// "config_globale.db.endommage-2026-03-14_09-05-00", then "…-2", "…-3" when that name is taken.
std::filesystem::path nom_mise_de_cote(const std::filesystem::path& chemin, std::string_view horodatage,
                                       int rang);

}  // namespace korvalis
