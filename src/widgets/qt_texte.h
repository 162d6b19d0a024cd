#pragma once
// UTF-8 std::string <-> QString, the one conversion every window uses.
#include <QString>

#include <filesystem>
#include <string>

#include "base/utils_paths.h"

namespace korvalis {

inline QString qstr(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline QString qstr(const char* s) { return QString::fromUtf8(s); }
inline QString qstr(const std::filesystem::path& p) { return qstr(vers_utf8(p)); }
inline std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

}  // namespace korvalis
