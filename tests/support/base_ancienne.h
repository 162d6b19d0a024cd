#pragma once
// Competition files as older versions of the program, or a read-only medium, leave them.
#include <filesystem>
#include <string>

namespace korvalis::test {

// A competition file made before the register's index on categories: a new one without that index.
void creer_base_sans_index_categories(const std::filesystem::path& base, const std::string& nom);

// A competition file made before the seeds: a new one whose register has no seed column.
void creer_base_sans_tete_de_serie(const std::filesystem::path& base, const std::string& nom);

// Marks the file as one SQLite may read but never write (its header's write version above 2), as a
// file on a read-only medium is for any user, root included.
void interdire_ecriture_sqlite(const std::filesystem::path& base);

bool index_existe(const std::filesystem::path& base, const std::string& nom);

}  // namespace korvalis::test
