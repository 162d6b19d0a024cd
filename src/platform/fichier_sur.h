#pragma once
// Putting a file in place so that a crash, a kill or a full disk never leaves a half-written file
// under its final name, and never replaces a file that is already there.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvalis {

// When a new file reaches the disk. Forcee: before it takes its name, and the name after it.
// Differee: when the system writes it back, for a file that only repeats a state another file
// already holds on disk (a copy of it that a power cut may lose or leave torn, which whoever reads
// it must then tell by checking it). Either way a kill leaves the file whole or absent.
enum class MiseSurDisque { Forcee, Differee };

// Copies `source` to `destination`, which must not exist yet: the bytes go to a temporary file
// beside it, are forced to disk and their count checked against the source, the file times are
// copied, and only then the file takes its name, never over an existing file. On any failure the
// temporary file is removed and the destination is left as it was (false, and the reason in
// `erreur`). Temporary files left beside the destination by an earlier, interrupted copy are
// removed once the destination exists.
bool copier_par_fichier_temporaire(const std::filesystem::path& source,
                                   const std::filesystem::path& destination, std::string* erreur = nullptr);

// Writes into a new file `cible` (which must not exist) the bytes `lire` gives, until it gives 0
// (none: it could not read), forces them to disk (unless `mise` is Differee) and checks their count
// against `taille`. On failure, false with the reason, which names `source`; `cible` may then hold
// part of the bytes and is the caller's to remove.
using LecteurOctets = std::function<std::optional<std::size_t>(char* tampon, std::size_t n)>;
bool ecrire_fichier_nouveau(const std::filesystem::path& cible, const LecteurOctets& lire, std::uintmax_t taille,
                            const std::string& source, std::string* erreur = nullptr,
                            MiseSurDisque mise = MiseSurDisque::Forcee);

// Writes `octets` to a temporary file beside `destination`, forces them to disk, then renames the
// file over `destination`, replacing an earlier file of that name. On any failure the temporary file
// is removed and an earlier file keeps its bytes (false, and the reason in `erreur`). The folder must
// exist.
bool remplacer_par_fichier_temporaire(const std::filesystem::path& destination, std::string_view octets,
                                      std::string* erreur = nullptr);

// The same for a file written by other code (a library that only takes a file name): `ecrire`
// writes the whole content to the temporary path it is given, beside `destination`. When `ecrire`
// fails (false, with its reason) or writes nothing, the temporary file is removed and an earlier
// file keeps its bytes.
using EcritureFichier = std::function<bool(const std::filesystem::path& temporaire, std::string* erreur)>;
bool remplacer_par_fichier_temporaire(const std::filesystem::path& destination, const EcritureFichier& ecrire,
                                      std::string* erreur = nullptr);

// Like the above for a new file: the written file takes its name only when no file has it yet
// (false otherwise). `ecrire` must create the file complete, and forced to disk unless `mise` is
// Differee, which leaves the new name to the system's write-back too. The temporary file is removed
// on every failure, including an exception from `ecrire`, which goes on to the caller.
bool ecrire_par_fichier_temporaire(const std::filesystem::path& destination, const EcritureFichier& ecrire,
                                   std::string* erreur = nullptr, MiseSurDisque mise = MiseSurDisque::Forcee);

// Gives `de` the name `vers` only when no file has that name (false, with the reason, otherwise).
bool renommer_sans_ecraser(const std::filesystem::path& de, const std::filesystem::path& vers,
                           std::string* erreur = nullptr);

// A temporary file beside `destination`, named as a copy to it would name its own, removed when the
// object goes (the file itself is created by whoever writes it).
class CopieTemporaire {
 public:
  explicit CopieTemporaire(const std::filesystem::path& destination);
  ~CopieTemporaire();
  CopieTemporaire(const CopieTemporaire&) = delete;
  CopieTemporaire& operator=(const CopieTemporaire&) = delete;
  const std::filesystem::path& chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

// True for the name of a temporary file that a copy to `destination` writes before renaming it.
bool est_copie_temporaire_de(const std::filesystem::path& fichier, const std::filesystem::path& destination);

// The destination a temporary file of such a copy was meant for, beside it; none for any other file.
std::optional<std::filesystem::path> destination_de_copie_temporaire(const std::filesystem::path& fichier);

}  // namespace korvalis
