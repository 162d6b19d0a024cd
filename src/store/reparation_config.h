#pragma once
// A configuration database broken by a crash or a full disk is put aside and replaced by the
// shipped seed at start, instead of failing at every start from then on.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Puts the file at `chemin` aside as reparer_base_configuration does, whatever its state, and puts a
// copy of `remplacement` in its place (file times kept). The copy is written complete beside it
// first, as nom_remplacement_pret(chemin); only then does the file go aside and the copy take its
// name, so that a kill at any moment leaves the file under its name or the complete copy ready
// (terminer_remplacement_interrompu). On a failure the file keeps or takes back its name. The new
// name of the file put aside, or the reason of the failure.
ReparationConfig remplacer_en_mettant_de_cote(const std::filesystem::path& chemin,
                                             const std::filesystem::path& remplacement,
                                             std::string_view horodatage = {});

// "<chemin>.remplacement": the complete copy waiting to take the name of a file being put aside.
std::filesystem::path nom_remplacement_pret(const std::filesystem::path& chemin);

// A replacement killed after the file went aside and before its copy took the name: when no file
// is at `chemin` and the copy is a sound database, the copy takes the name (true). False when
// there is nothing to finish, or with the reason when the rename fails.
bool terminer_remplacement_interrompu(const std::filesystem::path& chemin, std::string* erreur = nullptr);

// The files put aside from `chemin` (not their journals), in name order.
std::vector<std::filesystem::path> mises_de_cote(const std::filesystem::path& chemin);

// For a file put aside or a copy waiting (never a journal or a temporary file): the path of the
// database it belongs to; none for any other file.
std::optional<std::filesystem::path> base_de_fichier_de_reparation(const std::filesystem::path& fichier);

// "config_globale.db.endommage-2026-03-14_09-05-00", then "…-2", "…-3" when that name is taken.
std::filesystem::path nom_mise_de_cote(const std::filesystem::path& chemin, std::string_view horodatage,
                                       int rang);

}  // namespace korvalis
