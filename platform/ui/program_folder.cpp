#include "platform/ui/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/failure.h"

namespace ui {

QString programFolder(const QString& program) {
  const QByteArray var = program.toUpper().toLatin1() + "_FOLDER";
  QString folder = qEnvironmentVariable(var.constData());
  if (folder.isEmpty())
    folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/" + program;
  folder = QDir::cleanPath(QDir(folder).absolutePath());
  QDir().mkpath(folder);
  return folder;
}

QString programFile(const QString& program, const QString& name) {
  return programFolder(program) + "/" + name;
}

namespace {

// The system's number for why `folder` cannot be made, 0 when it stands: it
// is made part by part, as QDir::mkpath() makes it, to learn which part
// fails and why.
int makingFailure(const QString& folder) {
  const QString path = QDir::cleanPath(QDir(folder).absolutePath());
  qsizetype at = 0;
  while (at >= 0) {
    at = path.indexOf(QLatin1Char('/'), at + 1);
    const QString part = at < 0 ? path : path.left(at);
    if (QFileInfo(part).isDir()) continue;
    if (::mkdir(QFile::encodeName(part).constData(), 0777) == 0) continue;
    // A file in the folder's place.
    return errno == EEXIST ? ENOTDIR : errno;
  }
  return 0;
}

}  // namespace

QString folderFailure(const QString& folder) {
  if (!QFileInfo(folder).isDir()) {
    const int err = makingFailure(folder);
    if (err != 0) return QStringLiteral("无法建立程序文件夹：") + files::failure(err, folder, files::Doing::Write);
  }
  // The right the program itself has, as the system judges it (a read-only
  // disk too), not the bits of the folder's mode.
  if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0) return QString();
  const int err = errno;
  return QStringLiteral("无法使用程序文件夹：") + files::failure(err, folder, files::Doing::Write);
}

}  // namespace ui
