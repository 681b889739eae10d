#include "platform/text/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString writeFailure(int err, const QString& name) {
  switch (err) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘已满，文件“%1”无法写入。").arg(name);
    case EFBIG: return QStringLiteral("文件“%1”超过了系统允许的大小，无法写入。").arg(name);
    case ENOENT: return QStringLiteral("文件“%1”所在的文件夹不存在，无法写入。").arg(name);
    case EISDIR: return QStringLiteral("“%1”是一个文件夹，不能作为文件写入。").arg(name);
    case ENOTDIR: return QStringLiteral("文件“%1”的路径中有一部分不是文件夹，无法写入。").arg(name);
    case EACCES:
    case EPERM: return QStringLiteral("没有写入文件“%1”的权限。").arg(name);
    case EROFS: return QStringLiteral("文件“%1”所在的磁盘只能读，不能写入。").arg(name);
    case EIO: return QStringLiteral("写入文件“%1”时磁盘出错。").arg(name);
    case ENOMEM: return QStringLiteral("内存不足，文件“%1”无法写入。").arg(name);
    case ENAMETOOLONG: return QStringLiteral("文件名“%1”太长，无法写入。").arg(name);
    case EEXIST: return QStringLiteral("文件“%1”已存在。").arg(name);
    case EMFILE:
    case ENFILE: return QStringLiteral("同时打开的文件过多，文件“%1”无法写入。").arg(name);
    case EBUSY:
    case ETXTBSY: return QStringLiteral("文件“%1”正被占用，无法写入。").arg(name);
    default: return QStringLiteral("文件“%1”无法写入（系统错误代码 %2）。").arg(name).arg(err);
  }
}

QString readFailure(int err, const QString& name) {
  switch (err) {
    case ENOENT: return QStringLiteral("文件“%1”不存在。").arg(name);
    case EISDIR: return QStringLiteral("“%1”是一个文件夹，不是文件。").arg(name);
    case ENOTDIR: return QStringLiteral("文件“%1”的路径中有一部分不是文件夹，找不到该文件。").arg(name);
    case EACCES:
    case EPERM: return QStringLiteral("没有读取文件“%1”的权限。").arg(name);
    case EIO: return QStringLiteral("读取文件“%1”时磁盘出错。").arg(name);
    case ENOMEM: return QStringLiteral("内存不足，文件“%1”无法读取。").arg(name);
    case ENAMETOOLONG: return QStringLiteral("文件名“%1”太长，无法读取。").arg(name);
    case EMFILE:
    case ENFILE: return QStringLiteral("同时打开的文件过多，文件“%1”无法读取。").arg(name);
    case EFBIG:
    case EOVERFLOW: return QStringLiteral("文件“%1”过大，无法读取。").arg(name);
    case EBUSY:
    case ETXTBSY: return QStringLiteral("文件“%1”正被占用，无法读取。").arg(name);
    default: return QStringLiteral("文件“%1”无法读取（系统错误代码 %2）。").arg(name).arg(err);
  }
}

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

}  // namespace

QString failure(int err, const QString& path, Doing doing) {
  const QString name = shown(path);
  return doing == Doing::Write ? writeFailure(err, name) : readFailure(err, name);
}

bool openForReading(QFile& file, QString* error) {
  const QString path = file.fileName();
  auto fail = [&](int err) {
    if (error) *error = failure(err, path, Doing::Read);
    return false;
  };
  if (path.isEmpty()) return fail(ENOENT);
  int fd;
  do {
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return fail(err);
  }
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return fail(EIO);
  }
  return true;
}

QString readFailure(const QFile& file) { return failure(EIO, file.fileName(), Doing::Read); }

bool readWhole(const QString& path, QByteArray* bytes, QString* error) {
  QFile file(path);
  if (!openForReading(file, error)) return false;
  QByteArray all = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    if (error) *error = readFailure(file);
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

bool appendWhole(const QString& path, const QByteArray& bytes, QString* error) {
  auto fail = [&](int err) {
    if (error) *error = failure(err, path, Doing::Write);
    return false;
  };
  if (QFileInfo(path).isDir()) return fail(EISDIR);
  const QByteArray name = QFile::encodeName(path);
  const bool isNew = !QFileInfo::exists(path);
  int fd;
  do {
    fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(err);
  }
  const off_t before = st.st_size;
  int err = writeAll(fd, bytes.constData(), bytes.size());
  if (err == 0) err = syncFd(fd);
  if (err != 0) {
    // The tail that went in is taken back off; a file made for it goes.
    if (isNew) ::unlink(name.constData());
    else if (::ftruncate(fd, before) == 0) syncFd(fd);
  }
  ::close(fd);
  return err == 0 ? true : fail(err);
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
  const QFileInfo info(path_);
  if (path_.isEmpty()) return fail(ENOENT);
  if (info.isDir()) return fail(EISDIR);
  if (existing_ == Existing::Keep && info.exists()) {
    existed_ = true;
    return fail(EEXIST);
  }
  // Made as any new file is made (0666 less the umask, never read or set);
  // a file replaced keeps the permissions it had.
  const QString folder = info.absolutePath();
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const QByteArray prefix = QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() + u'.');
  for (int attempt = 0; attempt < 100; ++attempt) {
    QByteArray name = prefix;
    for (int k = 0; k < 6; ++k) name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      beside_ = name;
      break;
    }
    if (errno == EEXIST || errno == EINTR) continue;
    // The name beside may be the one too long; the wanted name tells it.
    return fail(errno);
  }
  if (fd_ < 0) return fail(EEXIST);
  struct stat st {};
  if (existing_ == Existing::Replace && ::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0)
    ::fchmod(fd_, st.st_mode & 07777);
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
  auto fail = [&](int err) {
    failWith(err);
    if (error) *error = failureText();
    removeBeside();
    return false;
  };
  if (fd_ < 0) return fail(err_ != 0 ? err_ : EBADF);
  if (err_ != 0) return fail(err_);
  if (const int err = syncFd(fd_)) return fail(err);
  const int fd = std::exchange(fd_, -1);
  QIODevice::close();
  if (::close(fd) != 0 && errno != EINTR) return fail(errno);
  const QFileInfo info(path_);
  const QByteArray target = QFile::encodeName(info.absoluteFilePath());
  if (existing_ == Existing::Keep) {
    if (::renameat2(AT_FDCWD, beside_.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
      const int err = errno;
      if (err == EEXIST) {
        existed_ = true;
        return fail(EEXIST);
      }
      // File systems without the no-replace rename: a hard link refuses an
      // existing name just the same.
      if (::link(beside_.constData(), target.constData()) != 0) {
        existed_ = errno == EEXIST;
        return fail(errno);
      }
      removeBeside();
    }
  } else if (::rename(beside_.constData(), target.constData()) != 0) {
    return fail(errno);
  }
  beside_.clear();
  syncFolder(QFile::encodeName(info.absolutePath()));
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
