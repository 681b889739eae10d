#include "platform/workbook/xlsx_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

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
  QTemporaryFile tmp(folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
  tmp.setAutoRemove(true);
  if (!tmp.open()) {
    setError(error, failed + tmp.errorString());
    return false;
  }
  tmp.close();
  const QByteArray tmpName = QFile::encodeName(tmp.fileName());
  {
    QString why;
    if (!detail::writeXlsx(book, tmpName, &why)) {
      setError(error, failed + why);
      return false;
    }
  }
  // The temporary file was made private; the workbook gets the permissions
  // of any new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(tmpName.constData(), 0666 & ~mask);
  const QByteArray target = QFile::encodeName(info.absoluteFilePath());
  if (keepExisting) {
    if (::renameat2(AT_FDCWD, tmpName.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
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
  }
  // The temporary name is gone after a rename; after a link it is removed
  // here. QTemporaryFile removes what is left either way.
  return true;
}

}  // namespace detail

bool Workbook::save(const QString& path, QString* error) const {
  return detail::saveXlsx(*this, path, false, error);
}

}  // namespace workbook
