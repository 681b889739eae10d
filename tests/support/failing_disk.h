#pragma once
// A disk that fails under one SQLite database file: SQLite's own layer of
// file calls, which lets a program put its own in place of the system's,
// gets a pread64 or pwrite64 that fails on that file with a chosen error
// number, as a failing disk or a stick pulled out fails it. Every other
// file is read and written as ever. Nothing is preloaded and no device is
// needed: SQLite meets the failure just where it meets a real one, and does
// with it what it does with a real one.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>

namespace testenv {

class FailingDisk {
 public:
  // Reads of the file at `path` at or past byte `readsFrom` fail (-1: none
  // fails), and every write of it with `writes`, each with `err`. False
  // from held() when SQLite's layer would not take the calls.
  FailingDisk(const QString& path, qint64 readsFrom, bool writes, int err = EIO) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return;
    state().dev = st.st_dev;
    state().ino = st.st_ino;
    state().readsFrom = readsFrom;
    state().writes = writes;
    state().err = err;
    state().failed = 0;
    sqlite3_vfs* layer = sqlite3_vfs_find("unix");
    if (!layer || layer->iVersion < 3) return;
    state().pread = reinterpret_cast<Pread>(layer->xGetSystemCall(layer, "pread64"));
    state().pwrite = reinterpret_cast<Pwrite>(layer->xGetSystemCall(layer, "pwrite64"));
    held_ = state().pread && state().pwrite &&
            layer->xSetSystemCall(layer, "pread64", reinterpret_cast<sqlite3_syscall_ptr>(&failingPread)) ==
                SQLITE_OK &&
            layer->xSetSystemCall(layer, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&failingPwrite)) ==
                SQLITE_OK;
  }
  // The disk reads and writes again.
  ~FailingDisk() {
    sqlite3_vfs* layer = sqlite3_vfs_find("unix");
    if (!layer || layer->iVersion < 3) return;
    layer->xSetSystemCall(layer, "pread64", nullptr);
    layer->xSetSystemCall(layer, "pwrite64", nullptr);
  }
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;

  bool held() const { return held_; }
  // How many calls failed so far.
  int failed() const { return state().failed.load(); }

 private:
  using Pread = ssize_t (*)(int, void*, size_t, off_t);
  using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
  struct State {
    dev_t dev = 0;
    ino_t ino = 0;
    qint64 readsFrom = -1;
    bool writes = false;
    int err = EIO;
    Pread pread = nullptr;
    Pwrite pwrite = nullptr;
    std::atomic<int> failed{0};
  };
  static State& state() {
    static State s;
    return s;
  }
  static bool onTheFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_dev == state().dev && st.st_ino == state().ino;
  }
  static ssize_t fail() {
    ++state().failed;
    errno = state().err;
    return -1;
  }
  static ssize_t failingPread(int fd, void* buffer, size_t size, off_t offset) {
    if (state().readsFrom >= 0 && offset >= state().readsFrom && onTheFile(fd)) return fail();
    return state().pread(fd, buffer, size, offset);
  }
  static ssize_t failingPwrite(int fd, const void* buffer, size_t size, off_t offset) {
    if (state().writes && onTheFile(fd)) return fail();
    return state().pwrite(fd, buffer, size, offset);
  }

  bool held_ = false;
};

}  // namespace testenv
