/*
 * Puts a thin layer between SQLite and its default VFS. Opening a file through it yields a wrapper
 * whose method table forwards calls to the real file stored right behind it, while writes,
 * truncations, syncs and deletions first pass through one shared counter. The layer is built and
 * registered on the first call of interrompre_a_l_ecriture; later calls only reset the counter and
 * its limit.
 */
#include "support/interruption_disque.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

namespace korvalis::test {

namespace {

sqlite3_vfs* reel = nullptr;
sqlite3_vfs compteur;
sqlite3_io_methods methodes;
int compte = 0;
int limite_actuelle = 0;

void compter() {
  // The count rises before the call is forwarded, so the operation that reaches the limit never
  // happens: with a limit of 3, two go through and the third ends the process. _Exit runs no
  // destructors or atexit handlers, so SQLite cannot roll back on the way out.
  if (++compte == limite_actuelle) std::_Exit(0);
}

struct Fichier {
  // Must stay the first member: SQLite only knows this part, and the casts in d() and x_open rely
  // on both sharing one address.
  sqlite3_file base;
  sqlite3_file* dessous;
};
sqlite3_file* d(sqlite3_file* f) { return reinterpret_cast<Fichier*>(f)->dessous; }

int x_close(sqlite3_file* f) { return d(f)->pMethods->xClose(d(f)); }
int x_read(sqlite3_file* f, void* o, int n, sqlite3_int64 p) { return d(f)->pMethods->xRead(d(f), o, n, p); }
int x_write(sqlite3_file* f, const void* o, int n, sqlite3_int64 p) {
  compter();
  return d(f)->pMethods->xWrite(d(f), o, n, p);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 n) {
  compter();
  return d(f)->pMethods->xTruncate(d(f), n);
}
int x_sync(sqlite3_file* f, int flags) {
  compter();
  return d(f)->pMethods->xSync(d(f), flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* n) { return d(f)->pMethods->xFileSize(d(f), n); }
int x_lock(sqlite3_file* f, int n) { return d(f)->pMethods->xLock(d(f), n); }
int x_unlock(sqlite3_file* f, int n) { return d(f)->pMethods->xUnlock(d(f), n); }
int x_check(sqlite3_file* f, int* n) { return d(f)->pMethods->xCheckReservedLock(d(f), n); }
int x_control(sqlite3_file* f, int op, void* a) { return d(f)->pMethods->xFileControl(d(f), op, a); }
int x_sector(sqlite3_file* f) { return d(f)->pMethods->xSectorSize(d(f)); }
int x_device(sqlite3_file* f) { return d(f)->pMethods->xDeviceCharacteristics(d(f)); }
int x_shm_map(sqlite3_file* f, int i, int n, int e, void volatile** p) {
  return d(f)->pMethods->xShmMap(d(f), i, n, e, p);
}
int x_shm_lock(sqlite3_file* f, int o, int n, int fl) { return d(f)->pMethods->xShmLock(d(f), o, n, fl); }
void x_shm_barrier(sqlite3_file* f) { d(f)->pMethods->xShmBarrier(d(f)); }
int x_shm_unmap(sqlite3_file* f, int del) { return d(f)->pMethods->xShmUnmap(d(f), del); }
int x_fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return d(f)->pMethods->xFetch(d(f), o, n, p); }
int x_unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return d(f)->pMethods->xUnfetch(d(f), o, p); }

int x_open(sqlite3_vfs*, sqlite3_filename nom, sqlite3_file* f, int flags, int* sortie) {
  auto* fichier = reinterpret_cast<Fichier*>(f);
  fichier->dessous = reinterpret_cast<sqlite3_file*>(fichier + 1);
  const int code = reel->xOpen(reel, nom, fichier->dessous, flags, sortie);
  // SQLite calls xClose even after a failed open when pMethods is set, so the table goes in only
  // if the real file has one to forward to.
  fichier->base.pMethods = fichier->dessous->pMethods ? &methodes : nullptr;
  return code;
}

int x_delete(sqlite3_vfs*, const char* nom, int sync) {
  compter();
  return reel->xDelete(reel, nom, sync);
}

void installer() {
  // Must come before the registration below: afterwards the default would be compteur itself, and
  // forwarded opens would recurse.
  reel = sqlite3_vfs_find(nullptr);
  compteur = *reel;
  compteur.zName = "korvalis-interruption";
  // SQLite allocates this many bytes per file: the wrapper, then the real VFS's own structure,
  // which x_open places at fichier + 1.
  compteur.szOsFile = static_cast<int>(sizeof(Fichier)) + reel->szOsFile;
  compteur.xOpen = x_open;
  compteur.xDelete = x_delete;
  compteur.pNext = nullptr;
  std::memset(&methodes, 0, sizeof methodes);
  methodes.iVersion = 3;
  methodes.xClose = x_close;
  methodes.xRead = x_read;
  methodes.xWrite = x_write;
  methodes.xTruncate = x_truncate;
  methodes.xSync = x_sync;
  methodes.xFileSize = x_file_size;
  methodes.xLock = x_lock;
  methodes.xUnlock = x_unlock;
  methodes.xCheckReservedLock = x_check;
  methodes.xFileControl = x_control;
  methodes.xSectorSize = x_sector;
  methodes.xDeviceCharacteristics = x_device;
  methodes.xShmMap = x_shm_map;
  methodes.xShmLock = x_shm_lock;
  methodes.xShmBarrier = x_shm_barrier;
  methodes.xShmUnmap = x_shm_unmap;
  methodes.xFetch = x_fetch;
  methodes.xUnfetch = x_unfetch;
  sqlite3_vfs_register(&compteur, 1);
}

}  // namespace

void interrompre_a_l_ecriture(int limite) {
  if (!reel) installer();
  compte = 0;
  limite_actuelle = limite;
}

int ecritures_comptees() { return compte; }

}  // namespace korvalis::test
