#include "platform/files/reading.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/failure.h"

namespace files {

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

}  // namespace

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

}  // namespace files
