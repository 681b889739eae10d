/*
 * Holds the run's one shared state object, created on first use, and fills in its folder path once
 * the folder has passed its check.
 */
#include "teamentry/teamentry_module.h"

#include "platform/ui/program_folder.h"

namespace teamentry {

TeamentryModule& te() {
  static TeamentryModule module;
  return module;
}

bool setAppPath(QString* error) {
  const QString folder = ui::programFolder(kProgram);
  if (const QString why = ui::folderFailure(folder); !why.isEmpty()) {
    *error = why;
    return false;
  }
  // The slash is added only when missing, so a file name can be appended directly.
  te().appPath = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  return true;
}

}  // namespace teamentry
