#include "check/check_module.h"

#include <QDir>
#include <QFileInfo>

#include "data/delivered_db.h"
#include "platform/ui/program_folder.h"

namespace check {

CheckModule& cm() {
  static CheckModule module;
  return module;
}

bool prepareFolder(QString* error) {
  const QString folder = ui::programFolder(kProgram);
  const QFileInfo info(folder);
  if (!info.isDir() || !info.isWritable()) {
    *error = QStringLiteral("无法建立程序文件夹：") + folder;
    return false;
  }
  if (!data::ensureDeliveredDatabase(folder, data::DeliveredDb::Check, error)) return false;
  cm().appPath = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  cm().connString = QDir(folder).filePath(data::deliveredFileName(data::DeliveredDb::Check));
  return true;
}

}  // namespace check
