#pragma once
// A disk that takes no more, for tests of what writes files.
//
// FileSizeLimit needs no rights: while it lives, no file this process writes
// may grow past `bytes` (RLIMIT_FSIZE), and a write past it fails with EFBIG
// as a full disk fails with ENOSPC; SIGXFSZ is ignored meanwhile so the
// process lives to tell. A file already longer keeps what it holds.
//
// SmallDisk is a real full disk: a tmpfs of its own, mounted where the test
// may mount (root, a mount namespace of its own); elsewhere it is not there
// and the test that wants it skips.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace testenv {

// What the disk holds at `path` (empty when nothing can be read there), and
// the names in `folder`, hidden ones included: what a test of a writer
// compares before and after.
inline QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

class SmallDisk {
 public:
  // A tmpfs of `bytes` (whole pages) on a new folder.
  explicit SmallDisk(qint64 bytes = 64 * 1024) {
    if (!dir_.isValid()) return;
    const QByteArray options = "size=" + QByteArray::number(bytes);
    mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       options.constData()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }

  qint64 available() const {
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(dir_.path()).constData(), &s) != 0) return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
  }

  // Fills the disk with a file of its own until at most `room` bytes are free.
  void leaveRoom(qint64 room) {
    const int fd = ::open(QFile::encodeName(file(QStringLiteral(".filler"))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const QByteArray page(4096, 'x');
    while (available() > room) {
      const qint64 n = std::min<qint64>(page.size(), available() - room);
      if (::write(fd, page.constData(), size_t(n)) <= 0) break;
    }
    ::close(fd);
  }

 private:
  QTemporaryDir dir_;
  bool mounted_ = false;
};

}  // namespace testenv
