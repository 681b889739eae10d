#include "common/station_folder.h"

#include <QDir>
#include <QFileInfo>

#include "platform/ui/program_folder.h"

namespace common {

bool prepareStationFolder(const QString& program, data::DeliveredDb which, StationFolder* out, QString* error) {
  const QString folder = ui::programFolder(program);
  const QFileInfo info(folder);
  if (!info.isDir() || !info.isWritable()) {
    *error = QStringLiteral("无法建立程序文件夹：") + folder;
    return false;
  }
  if (!data::ensureDeliveredDatabase(folder, which, error)) return false;
  out->appPath = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  out->connString = QDir(folder).filePath(data::deliveredFileName(which));
  return true;
}

}  // namespace common
