/*
 * Takes a fingerprint of the file at each call and compares it with the one kept from the call
 * before.
 */
#include "direct/veille_base.h"

#include "store/sqlite_outils.h"

namespace korvalis {

namespace fs = std::filesystem;

VeilleBase::VeilleBase(fs::path chemin) : chemin_(std::move(chemin)) {}

VeilleBase::~VeilleBase() = default;

VeilleBase::Empreinte VeilleBase::lire() {
  Empreinte e;
  std::error_code ec;
  const auto taille = fs::file_size(chemin_, ec);
  if (!ec) e.taille = static_cast<long long>(taille);
  const auto date = fs::last_write_time(chemin_, ec);
  if (!ec) e.date = static_cast<long long>(date.time_since_epoch().count());
  // A size still at -1 means the file could not be measured; the connection is dropped so that a
  // file put back there is opened afresh.
  if (e.taille < 0) {
    db_.reset();
    return e;
  }
  try {
    if (!db_) db_ = std::make_unique<SQLite::Database>(ouvrir_base_existante(chemin_, Acces::Lecture));
    // Values of data_version compare only within one connection, which is why db_ outlives the
    // call.
    e.version = db_->execAndGet("PRAGMA data_version").getInt64();
  } catch (const std::exception&) {
    db_.reset();  // opened again at the next look
  }
  return e;
}

bool VeilleBase::a_change() {
  const Empreinte e = lire();
  const bool change = !derniere_ || !(e == *derniere_);
  derniere_ = e;
  return change;
}

}  // namespace korvalis
