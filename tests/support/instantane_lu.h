#pragma once
// A listed snapshot as a file the tests can read: a full copy is its own file; a point of the
// journal is rebuilt into a file of the given folder (replaced if it exists).
#include <filesystem>

#include "store/instantanes.h"

namespace korvalis::test {

std::filesystem::path fichier_instantane(const std::filesystem::path& db, const Instantane& instantane,
                                         const std::filesystem::path& dossier);

}  // namespace korvalis::test
