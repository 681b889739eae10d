#include "platform/db/file_reads.h"

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <new>

namespace db::detail {

namespace {

// A database file opened through the layer: SQLite gives it the room the
// layer asks for, and the system layer's own file lies in that room just
// past this.
struct HeldFile {
  sqlite3_file base;  // its methods are the layer's
  sqlite3_file* inner;
  std::atomic<int> readFailure;
};
// Where the system layer's file starts: SQLite's room is aligned to 8.
constexpr int kInnerAt = int((sizeof(HeldFile) + 7) & ~std::size_t(7));

sqlite3_file* innerOf(sqlite3_file* file) { return reinterpret_cast<HeldFile*>(file)->inner; }
sqlite3_vfs* systemOf(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// A method of a file (or of the layer) that the system layer answers alone.
template <auto Method>
struct Pass;
template <typename R, typename... A, R (*sqlite3_io_methods::*Method)(sqlite3_file*, A...)>
struct Pass<Method> {
  static R call(sqlite3_file* file, A... a) {
    sqlite3_file* inner = innerOf(file);
    return (inner->pMethods->*Method)(inner, a...);
  }
};
template <typename R, typename... A, R (*sqlite3_vfs::*Method)(sqlite3_vfs*, A...)>
struct Pass<Method> {
  static R call(sqlite3_vfs* vfs, A... a) {
    sqlite3_vfs* system = systemOf(vfs);
    return (system->*Method)(system, a...);
  }
};

thread_local ReadFailures onThisThread;

int heldRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  auto* held = reinterpret_cast<HeldFile*>(file);
  sqlite3_file* inner = held->inner;
  errno = 0;
  const int rc = inner->pMethods->xRead(inner, buffer, amount, offset);
  int err = 0;
  // A read past the end is no failure: SQLite reads it as zeros.
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) {
    err = errno;
    int kept = 0;
    if (inner->pMethods->xFileControl(inner, SQLITE_FCNTL_LAST_ERRNO, &kept) == SQLITE_OK && kept != 0) err = kept;
    if (err == 0) err = rc == SQLITE_IOERR_NOMEM ? ENOMEM : EIO;
    ++onThisThread.count;
    onThisThread.err = err;
  }
  held->readFailure.store(err, std::memory_order_relaxed);
  return rc;
}

int heldClose(sqlite3_file* file) {
  sqlite3_file* inner = innerOf(file);
  const int rc = inner->pMethods ? inner->pMethods->xClose(inner) : SQLITE_OK;
  file->pMethods = nullptr;
  return rc;
}

// The layer's methods for a file whose system methods are of version 1, 2
// or 3: a method beyond its version is never called.
const std::array<sqlite3_io_methods, 3> kMethods = [] {
  const sqlite3_io_methods all{
      3,
      &heldClose,
      &heldRead,
      &Pass<&sqlite3_io_methods::xWrite>::call,
      &Pass<&sqlite3_io_methods::xTruncate>::call,
      &Pass<&sqlite3_io_methods::xSync>::call,
      &Pass<&sqlite3_io_methods::xFileSize>::call,
      &Pass<&sqlite3_io_methods::xLock>::call,
      &Pass<&sqlite3_io_methods::xUnlock>::call,
      &Pass<&sqlite3_io_methods::xCheckReservedLock>::call,
      &Pass<&sqlite3_io_methods::xFileControl>::call,
      &Pass<&sqlite3_io_methods::xSectorSize>::call,
      &Pass<&sqlite3_io_methods::xDeviceCharacteristics>::call,
      &Pass<&sqlite3_io_methods::xShmMap>::call,
      &Pass<&sqlite3_io_methods::xShmLock>::call,
      &Pass<&sqlite3_io_methods::xShmBarrier>::call,
      &Pass<&sqlite3_io_methods::xShmUnmap>::call,
      &Pass<&sqlite3_io_methods::xFetch>::call,
      &Pass<&sqlite3_io_methods::xUnfetch>::call,
  };
  std::array<sqlite3_io_methods, 3> versions{all, all, all};
  for (int v = 0; v < 3; ++v) versions[std::size_t(v)].iVersion = v + 1;
  return versions;
}();

bool isHeld(const sqlite3_file* file) {
  for (const sqlite3_io_methods& m : kMethods)
    if (file->pMethods == &m) return true;
  return false;
}

// Only a database file is held; SQLite's other files (journals, temporary
// files) are opened by the system layer straight into the room SQLite gave.
int heldOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  sqlite3_vfs* system = systemOf(vfs);
  if (!(flags & SQLITE_OPEN_MAIN_DB)) return system->xOpen(system, name, file, flags, outFlags);
  auto* held = new (file) HeldFile{{nullptr}, reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kInnerAt),
                                   {0}};
  held->inner->pMethods = nullptr;
  const int rc = system->xOpen(system, name, held->inner, flags, outFlags);
  // SQLite closes a file whose methods are set, even when its open failed.
  if (const sqlite3_io_methods* m = held->inner->pMethods)
    held->base.pMethods = &kMethods[std::size_t(m->iVersion < 1 ? 0 : m->iVersion > 3 ? 2 : m->iVersion - 1)];
  return rc;
}

// The layer, made over the system's default one.
sqlite3_vfs* makeLayer() {
  sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
  if (!system || system->xOpen == &heldOpen) return nullptr;
  static sqlite3_vfs layer{};
  layer.iVersion = system->iVersion < 3 ? system->iVersion : 3;
  layer.szOsFile = kInnerAt + system->szOsFile;
  layer.mxPathname = system->mxPathname;
  layer.zName = "meet-kept-reads";
  layer.pAppData = system;
  layer.xOpen = &heldOpen;
#define MEET_PASS(method) layer.method = system->method ? &Pass<&sqlite3_vfs::method>::call : nullptr
  MEET_PASS(xDelete);
  MEET_PASS(xAccess);
  MEET_PASS(xFullPathname);
  MEET_PASS(xDlOpen);
  MEET_PASS(xDlError);
  MEET_PASS(xDlSym);
  MEET_PASS(xDlClose);
  MEET_PASS(xRandomness);
  MEET_PASS(xSleep);
  MEET_PASS(xCurrentTime);
  MEET_PASS(xGetLastError);
  if (layer.iVersion >= 2) MEET_PASS(xCurrentTimeInt64);
  if (layer.iVersion >= 3) {
    MEET_PASS(xSetSystemCall);
    MEET_PASS(xGetSystemCall);
    MEET_PASS(xNextSystemCall);
  }
#undef MEET_PASS
  return sqlite3_vfs_register(&layer, 1) == SQLITE_OK ? &layer : nullptr;
}

}  // namespace

void keepReadFailures() {
  static sqlite3_vfs* const layer = makeLayer();
  (void)layer;
}

ReadFailures readFailuresOnThisThread() { return onThisThread; }

int lastReadFailure(sqlite3* handle) {
  sqlite3_file* file = nullptr;
  if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !isHeld(file))
    return 0;
  return reinterpret_cast<HeldFile*>(file)->readFailure.load(std::memory_order_relaxed);
}

}  // namespace db::detail
