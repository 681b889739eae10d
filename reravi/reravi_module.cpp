#include "reravi/reravi_module.h"

#include <QDir>
#include <QFileInfo>

#include "data/delivered_db.h"
#include "platform/ui/program_folder.h"

namespace reravi {

ReraviModule& rv() {
  static ReraviModule module;
  return module;
}

bool prepareFolder(QString* error) {
  const QString folder = ui::programFolder(kProgram);
  const QFileInfo info(folder);
  if (!info.isDir() || !info.isWritable()) {
    *error = QStringLiteral("无法建立程序文件夹：") + folder;
    return false;
  }
  if (!data::ensureDeliveredDatabase(folder, data::DeliveredDb::Field, error)) return false;
  rv().appPath = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  rv().connString = QDir(folder).filePath(data::deliveredFileName(data::DeliveredDb::Field));
  return true;
}

}  // namespace reravi
