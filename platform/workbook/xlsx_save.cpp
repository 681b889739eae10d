#include "platform/workbook/xlsx_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/workbook/workbook.h"
#include "platform/workbook/xlsx_writer.h"

namespace workbook {

namespace {

void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

// A name beside the workbook's, for this save alone, removed on every way
// out unless the workbook was moved away from it.
class TempName {
 public:
  TempName() = default;
  TempName(const TempName&) = delete;
  TempName& operator=(const TempName&) = delete;
  ~TempName() {
    if (!path_.isEmpty()) ::unlink(path_.constData());
  }

  // Makes the file as any new file is made, 0666 less the umask (or as the
  // folder's default permissions say), so the workbook moved into place has
  // the mode a plain new file would: the mask is never read, let alone set.
  // 0 or the errno of the failure.
  int create(const QByteArray& prefix) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
      QByteArray name = prefix;
      for (int k = 0; k < 6; ++k) name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
      const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        ::close(fd);
        path_ = name;
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }
  const QByteArray& path() const { return path_; }
  // The file is no longer under this name.
  void moved() { path_.clear(); }

 private:
  QByteArray path_;
};

}  // namespace

namespace detail {

bool saveXlsx(const Workbook& book, const QString& path, bool keepExisting, QString* error, bool* existed) {
  if (existed) *existed = false;
  const QFileInfo info(path);
  const QString folder = info.absolutePath();
  const QString failed = QStringLiteral("保存工作簿“%1”失败：").arg(QDir::toNativeSeparators(path));
  if (!QFileInfo(folder).isDir()) {
    setError(error, failed + QStringLiteral("文件夹“%1”不存在").arg(QDir::toNativeSeparators(folder)));
    return false;
  }
  if (info.isDir()) {
    setError(error, failed + QStringLiteral("同名的文件夹已存在"));
    return false;
  }
  if (keepExisting && info.exists()) {
    if (existed) *existed = true;
    setError(error, failed + QStringLiteral("文件已存在"));
    return false;
  }

  // The workbook goes to a temporary file in the same folder first, so a
  // failure never leaves a half-written file under the wanted name.
  TempName tmp;
  if (const int err = tmp.create(QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() + u'.'))) {
    setError(error, failed + QString::fromLocal8Bit(std::strerror(err)));
    return false;
  }
  const QByteArray tmpName = tmp.path();
  {
    QString why;
    if (!detail::writeXlsx(book, tmpName, &why)) {
      setError(error, failed + why);
      return false;
    }
  }
  const QByteArray target = QFile::encodeName(info.absoluteFilePath());
  if (keepExisting) {
    if (::renameat2(AT_FDCWD, tmpName.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
      tmp.moved();
    } else {
      const int err = errno;
      if (err == EEXIST) {
        if (existed) *existed = true;
        setError(error, failed + QStringLiteral("文件已存在"));
        return false;
      }
      // File systems without the no-replace rename: a hard link refuses an
      // existing name just the same.
      if (::link(tmpName.constData(), target.constData()) != 0) {
        const int linkErr = errno;
        if (existed) *existed = (linkErr == EEXIST);
        setError(error, failed + QString::fromLocal8Bit(std::strerror(linkErr)));
        return false;
      }
    }
  } else if (::rename(tmpName.constData(), target.constData()) != 0) {
    setError(error, failed + QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  } else {
    tmp.moved();
  }
  // After a link the temporary name is still there: it goes with tmp.
  return true;
}

}  // namespace detail

bool Workbook::save(const QString& path, QString* error) const {
  return detail::saveXlsx(*this, path, false, error);
}

}  // namespace workbook
