#pragma once
// The whole content of a SQLite file as text: every schema entry, then every row of every table in
// rowid order with its stored types. Two files with equal dumps hold the same data.
#include <filesystem>
#include <string>

namespace korvalis::test {

std::string vidage_complet(const std::filesystem::path& base);

}  // namespace korvalis::test
