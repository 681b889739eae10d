#include "platform/text/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Every error number the programs tell, in one table: what it is told as
// while reading a file, while writing one (each naming the file as %1), and
// while using a device (a reason the caller puts after the device's name).
// A number missing from a column is told by its number.
struct Told {
  int err;
  const char* read;
  const char* write;
  const char* device;
};

constexpr Told kTold[] = {
    {ENOSPC, nullptr, "磁盘已满，文件“%1”无法写入。", nullptr},
    {EDQUOT, nullptr, "磁盘已满，文件“%1”无法写入。", nullptr},
    {EFBIG, "文件“%1”过大，无法读取。", "文件“%1”超过了系统允许的大小，无法写入。", nullptr},
    {EOVERFLOW, "文件“%1”过大，无法读取。", "文件“%1”超过了系统允许的大小，无法写入。", nullptr},
    {ENOENT, "文件“%1”不存在。", "文件“%1”所在的文件夹不存在，无法写入。", "设备不存在，请检查设备是否已连接"},
    {EISDIR, "“%1”是一个文件夹，不是文件。", "“%1”是一个文件夹，不能作为文件写入。", "这是一个文件夹，不是设备"},
    {ENOTDIR, "文件“%1”的路径中有一部分不是文件夹，找不到该文件。", "文件“%1”的路径中有一部分不是文件夹，无法写入。",
     "设备路径中有一部分不是文件夹"},
    {ELOOP, "文件“%1”的路径中符号链接过多，找不到该文件。", "文件“%1”的路径中符号链接过多，无法写入。", nullptr},
    {EACCES, "没有读取文件“%1”的权限。", "没有写入文件“%1”的权限。", "没有使用该设备的权限"},
    {EPERM, "没有读取文件“%1”的权限。", "没有写入文件“%1”的权限。", "没有使用该设备的权限"},
    {EROFS, nullptr, "文件“%1”所在的磁盘只能读，不能写入。", nullptr},
    {EIO, "读取文件“%1”时磁盘出错。", "写入文件“%1”时磁盘出错。", "设备读写出错，可能已被拔出"},
    {ENOMEM, "内存不足，文件“%1”无法读取。", "内存不足，文件“%1”无法写入。", "系统资源不足"},
    {EAGAIN, nullptr, nullptr, "系统资源不足"},
    {ENAMETOOLONG, "文件名“%1”太长，无法读取。", "文件名“%1”太长，无法写入。", "设备名太长"},
    {EEXIST, nullptr, "文件“%1”已存在。", nullptr},
    {EMFILE, "同时打开的文件过多，文件“%1”无法读取。", "同时打开的文件过多，文件“%1”无法写入。", "同时打开的文件过多"},
    {ENFILE, "同时打开的文件过多，文件“%1”无法读取。", "同时打开的文件过多，文件“%1”无法写入。", "同时打开的文件过多"},
    {EBUSY, "文件“%1”正被占用，无法读取。", "文件“%1”正被占用，无法写入。", "设备正被占用"},
    {ETXTBSY, "文件“%1”正被占用，无法读取。", "文件“%1”正被占用，无法写入。", nullptr},
    {ENODEV, nullptr, nullptr, "设备未连接或已被拔出"},
    {ENXIO, nullptr, nullptr, "设备未连接或已被拔出"},
    {ENOTTY, nullptr, nullptr, "不是串口设备"},
    {EINVAL, nullptr, nullptr, "设备不接受这一设置"},
};

// Writes all of `data` at the descriptor's position (or at `offset` when not
// negative); 0 or the errno of the failure. A write the disk takes only in
// part is asked again for the rest, which then fails with its reason.
int writeAll(int fd, const char* data, qint64 size, qint64 offset = -1) {
  while (size > 0) {
    const ssize_t n = offset < 0 ? ::write(fd, data, size_t(size)) : ::pwrite(fd, data, size_t(size), off_t(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    data += n;
    size -= n;
    if (offset >= 0) offset += n;
  }
  return 0;
}

int syncFd(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    // A file system that cannot sync (a pipe, some network mounts) has
    // nothing more to give.
    if (errno == EINVAL || errno == EROFS) return 0;
    return errno;
  }
  return 0;
}

// The rename is made durable by syncing the folder that holds it; a folder
// that cannot be synced leaves the rename to the system's own time.
void syncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

QByteArray folderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// As many links as the system itself follows in one path.
constexpr int kMostLinks = 40;

// The file a write at `path` (absolute) lands on: a link is followed to the
// file it names, as an open would, so an export kept through a link to a
// stick or a synced folder is written there and the link stays. 0, or the
// error number of the failure (ELOOP past the bound).
int finalTarget(QByteArray path, QByteArray* target) {
  for (int hop = 0;; ++hop) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
      if (errno != ENOENT) return errno;
      break;  // a new file, or the one a dangling link names
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (hop == kMostLinks) return ELOOP;
    QByteArray link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.constData(), link.data(), size_t(link.size()));
    if (n < 0) return errno;
    if (n >= link.size()) return ENAMETOOLONG;
    link.truncate(n);
    path = link.startsWith('/') ? link : folderOf(path) + '/' + link;
  }
  *target = path;
  return 0;
}

// Names beside a file: "." + the file's name + "." + six letters, the name
// cut (at a whole character) where the folder would not take it whole.
constexpr int kRandomLetters = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QByteArray besidePrefix(const QByteArray& name) {
  QByteArray kept = name;
  const qsizetype room = NAME_MAX - 2 - kRandomLetters;
  if (kept.size() > room) {
    qsizetype cut = room;
    // Never half a character: a UTF-8 continuation byte is 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80) --cut;
    kept.truncate(cut);
  }
  return '.' + kept + '.';
}

QByteArray besideNameIn(const QByteArray& folder, const QByteArray& name) {
  QByteArray out = folder + '/' + besidePrefix(name);
  for (int k = 0; k < kRandomLetters; ++k)
    out += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
  return out;
}

bool isBesideName(const char* entry, const QByteArray& prefix) {
  const size_t length = std::strlen(entry);
  if (length != size_t(prefix.size()) + kRandomLetters || std::strncmp(entry, prefix.constData(), prefix.size()) != 0)
    return false;
  for (const char* c = entry + prefix.size(); *c; ++c)
    if (!std::strchr(kLetters, *c)) return false;
  return true;
}

// A writer holds a lock on its file beside for as long as it writes; a file
// beside whose lock can be taken was left by a writer that is gone (killed,
// the power cut) and is removed, so nothing piles up next to the file.
void removeLeftovers(const QByteArray& folder, const QByteArray& name) {
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return;
  const QByteArray prefix = besidePrefix(name);
  while (const dirent* entry = ::readdir(dir)) {
    if (!isBesideName(entry->d_name, prefix)) continue;
    const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {}, named {};
    // Removed only while held, and only if the name is still the file held.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(::dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
        named.st_dev == held.st_dev)
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// Gives the unnamed file `fd` the name `name`. The link through /proc needs
// no right beyond the folder's; the empty path is the fallback without /proc.
int linkIn(int fd, const QByteArray& name) {
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int err = errno;
  if (err != ENOENT || ::access("/proc/self/fd", F_OK) == 0) return err;
  if (::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0) return 0;
  return errno;
}

constexpr qint64 kMiB = qint64(1) << 20;

}  // namespace

QString failure(int err, const QString& path, Doing doing) {
  for (const Told& t : kTold) {
    if (t.err != err) continue;
    const char* text = doing == Doing::Read ? t.read : doing == Doing::Write ? t.write : t.device;
    if (!text) break;
    return doing == Doing::Device ? QString::fromUtf8(text) : QString::fromUtf8(text).arg(shown(path));
  }
  switch (doing) {
    case Doing::Read: return QStringLiteral("文件“%1”无法读取（系统错误代码 %2）。").arg(shown(path)).arg(err);
    case Doing::Write: return QStringLiteral("文件“%1”无法写入（系统错误代码 %2）。").arg(shown(path)).arg(err);
    case Doing::Device: break;
  }
  return QStringLiteral("系统错误代码 %1").arg(err);
}

QString besideName(const QString& path) {
  const QByteArray absolute = QFile::encodeName(QFileInfo(path).absoluteFilePath());
  return QFile::decodeName(besideNameIn(folderOf(absolute), nameOf(absolute)));
}

bool openForReading(QFile& file, QString* error) {
  const QString path = file.fileName();
  auto fail = [&](int err) {
    if (error) *error = failure(err, path, Doing::Read);
    return false;
  };
  if (path.isEmpty()) return fail(ENOENT);
  // Opened without waiting, so a pipe with no writer or a device cannot
  // hold the window; only a plain file is then read.
  int fd;
  do {
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = errno;
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (st.st_mode != 0) {
      if (error) *error = QStringLiteral("“%1”不是普通文件，无法读取。").arg(shown(path));
      return false;
    }
    return fail(err);
  }
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
      !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return fail(EIO);
  }
  return true;
}

QString readFailure(const QFile& file) { return failure(EIO, file.fileName(), Doing::Read); }

bool readWhole(const QString& path, QByteArray* bytes, QString* error, qint64 maxBytes) {
  QFile file(path);
  if (!openForReading(file, error)) return false;
  // Read no further than the bound, whatever size the file gives itself,
  // and held only as it comes.
  QByteArray all;
  for (qint64 room = maxBytes + 1; room > 0; room = maxBytes + 1 - all.size()) {
    const QByteArray more = file.read(std::min(room, kMiB));
    if (file.error() != QFileDevice::NoError) {
      if (error) *error = readFailure(file);
      return false;
    }
    if (more.isEmpty()) break;
    all += more;
  }
  if (all.size() > maxBytes) {
    if (error)
      *error = QStringLiteral("文件“%1”大于 %2 MB，超出程序所能读入的，未读入。")
                   .arg(shown(path))
                   .arg((maxBytes + kMiB - 1) / kMiB);
    return false;
  }
  if (bytes) *bytes = std::move(all);
  return true;
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error, Existing existing, bool* existed) {
  WholeFile file(path, existing);
  const bool ok = file.begin(error) && file.write(bytes) == bytes.size() && file.commit(error);
  if (!ok && error && error->isEmpty()) *error = file.failureText();
  if (existed) *existed = file.existed();
  return ok;
}

// ------------------------------------------------------------------ WholeFile

WholeFile::WholeFile(const QString& path, Existing existing) : path_(path), existing_(existing) {}

WholeFile::~WholeFile() { discard(); }

QString WholeFile::failureText() const {
  return err_ == 0 ? QString() : failure(err_, path_, Doing::Write);
}

void WholeFile::failWith(int err) {
  if (err_ == 0) err_ = err == 0 ? EIO : err;
}

bool WholeFile::begin(QString* error) {
  discard();
  err_ = 0;
  existed_ = false;
  auto fail = [&](int err) {
    failWith(err);
    if (error) *error = failureText();
    return false;
  };
  if (path_.isEmpty()) return fail(ENOENT);
  const QString absolute = QFileInfo(path_).absoluteFilePath();
  if (const int err = finalTarget(QFile::encodeName(absolute), &target_)) return fail(err);
  struct stat st {};
  const bool exists = ::stat(target_.constData(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (QFileInfo(path_).fileName().isEmpty()) return fail(EISDIR);
  if (existing_ == Existing::Keep && exists) {
    existed_ = true;
    return fail(EEXIST);
  }
  // The folder's right is enough to rename over a file: a file the user may
  // not write is refused here, as every writer refuses it (root writes on).
  if (exists && ::faccessat(AT_FDCWD, target_.constData(), W_OK, AT_EACCESS) != 0) return fail(errno);
  const QByteArray folder = folderOf(target_);
  removeLeftovers(folder, nameOf(target_));
  // Where the file system allows, the new file has no name until it is
  // whole: a writer killed meanwhile leaves nothing.
  int fd;
  do {
    fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    // Held, as a file beside is: its name for a moment at the end is its.
    ::flock(fd, LOCK_EX);
    fd_ = fd;
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return fail(errno);
  }
  // Elsewhere a named file beside, held while it is written.
  for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
    const QByteArray name = besideNameIn(folder, nameOf(target_));
    fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST || errno == EINTR) continue;
      return fail(errno);
    }
    // Another write removing leftovers may have taken it first, between its
    // making and its lock: then it is theirs to remove, and another is made.
    struct stat held {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || held.st_nlink == 0) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    beside_ = name;
  }
  if (fd_ < 0) return fail(EEXIST);
  // Made as any new file is made (0666 less the umask, never read or set);
  // a file replaced keeps the permissions it had.
  if (exists) ::fchmod(fd_, st.st_mode & 07777);
  QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  return true;
}

qint64 WholeFile::readData(char*, qint64) { return -1; }

qint64 WholeFile::writeData(const char* data, qint64 size) {
  if (fd_ < 0 || err_ != 0) return -1;
  if (const int err = writeAll(fd_, data, size)) {
    failWith(err);
    return -1;
  }
  return size;
}

bool WholeFile::writeAt(qint64 offset, const char* data, qint64 size) {
  if (fd_ < 0 || err_ != 0) return false;
  if (const int err = writeAll(fd_, data, size, offset)) {
    failWith(err);
    return false;
  }
  return true;
}

bool WholeFile::commit(QString* error) {
  int held = -1;  // keeps the lock on the file while it takes its names
  auto fail = [&](int err) {
    failWith(err);
    if (error) *error = failureText();
    removeBeside();
    if (held >= 0) ::close(held);
    return false;
  };
  if (fd_ < 0) return fail(err_ != 0 ? err_ : EBADF);
  if (err_ != 0) return fail(err_);
  if (const int err = syncFd(fd_)) return fail(err);
  held = ::dup(fd_);
  if (held < 0) return fail(errno);
  const int fd = std::exchange(fd_, -1);
  QIODevice::close();
  if (::close(fd) != 0 && errno != EINTR) return fail(errno);
  if (beside_.isEmpty()) {
    // The whole file is linked in: straight at its place when no file may
    // be replaced, else under a hidden name first.
    if (existing_ == Existing::Keep) {
      if (const int err = linkIn(held, target_)) {
        existed_ = err == EEXIST;
        return fail(err);
      }
    } else {
      int err = EEXIST;
      for (int attempt = 0; err == EEXIST && attempt < 100; ++attempt) {
        beside_ = besideNameIn(folderOf(target_), nameOf(target_));
        err = linkIn(held, beside_);
      }
      if (err != 0) {
        beside_.clear();
        return fail(err);
      }
    }
  }
  if (existing_ == Existing::Keep) {
    if (!beside_.isEmpty() &&
        ::renameat2(AT_FDCWD, beside_.constData(), AT_FDCWD, target_.constData(), RENAME_NOREPLACE) != 0) {
      const int err = errno;
      if (err == EEXIST) {
        existed_ = true;
        return fail(EEXIST);
      }
      // File systems without the no-replace rename: a hard link refuses an
      // existing name just the same.
      if (::link(beside_.constData(), target_.constData()) != 0) {
        existed_ = errno == EEXIST;
        return fail(errno);
      }
      removeBeside();
    }
  } else if (::rename(beside_.constData(), target_.constData()) != 0) {
    return fail(errno);
  }
  beside_.clear();
  ::close(held);
  syncFolder(folderOf(target_));
  return true;
}

void WholeFile::discard() {
  removeBeside();
  err_ = 0;
}

void WholeFile::removeBeside() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (isOpen()) QIODevice::close();
  if (!beside_.isEmpty()) {
    ::unlink(beside_.constData());
    beside_.clear();
  }
}

}  // namespace files
