#include "platform/ui/program_folder.h"

#include <QDir>
#include <QStandardPaths>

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

}  // namespace ui
