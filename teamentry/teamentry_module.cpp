#include "teamentry/teamentry_module.h"

#include <QFileInfo>

#include "platform/ui/program_folder.h"

namespace teamentry {

TeamentryModule& te() {
  static TeamentryModule module;
  return module;
}

bool setAppPath(QString* error) {
  const QString folder = ui::programFolder(kProgram);
  const QFileInfo info(folder);
  if (!info.isDir() || !info.isWritable()) {
    *error = QStringLiteral("无法建立程序文件夹：") + folder;
    return false;
  }
  te().appPath = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  return true;
}

}  // namespace teamentry
