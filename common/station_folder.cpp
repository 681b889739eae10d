/*
 * Tests the program's folder, then creates and checks its database in it, and fills *out only once
 * all of that has passed, so a failure leaves *out untouched.
 */
#include "common/station_folder.h"

#include <QDir>

#include "platform/ui/program_folder.h"

namespace common {

bool prepareStationFolder(const QString& program, data::DeliveredDb which, StationFolder* out, QString* error) {
  const QString folder = ui::programFolder(program);
  if (const QString why = ui::folderFailure(folder); !why.isEmpty()) {
    *error = why;
    return false;
  }
  const QString connString = QDir(folder).filePath(data::deliveredFileName(which));
  // A failed creation skips the check, so the check cannot overwrite the creation's message in
  // *error.
  if (!data::ensureDeliveredDatabase(folder, which, error) || !data::checkDeliveredDatabase(connString, which, error))
    return false;
  // "/a/b" becomes "/a/b/", while "/" stays as it is.
  out->appPath = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  out->connString = connString;
  return true;
}

}  // namespace common
