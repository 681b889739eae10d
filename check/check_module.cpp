/*
 * Keeps one state object, built on first use; prepareFolder fills its paths only after success, so
 * a failure leaves them unchanged.
 */
#include "check/check_module.h"

#include "common/station_folder.h"

namespace check {

CheckModule& cm() {
  static CheckModule module;
  return module;
}

bool prepareFolder(QString* error) {
  common::StationFolder folder;
  if (!common::prepareStationFolder(kProgram, data::DeliveredDb::Check, &folder, error)) return false;
  cm().appPath = folder.appPath;
  cm().connString = folder.connString;
  return true;
}

}  // namespace check
