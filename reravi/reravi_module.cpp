/*
 * Holds the one shared state object, created at the first rv() call, and fills in its folder and
 * connection string.
 */
#include "reravi/reravi_module.h"

#include "common/station_folder.h"

namespace reravi {

ReraviModule& rv() {
  static ReraviModule module;
  return module;
}

bool prepareFolder(QString* error) {
  common::StationFolder folder;
  if (!common::prepareStationFolder(kProgram, data::DeliveredDb::Field, &folder, error)) return false;
  rv().appPath = folder.appPath;
  rv().connString = folder.connString;
  return true;
}

}  // namespace reravi
