#pragma once
// The run-wide state of Check, the check-in desk. Nothing of it is stored:
// each start begins from the values below.
#include <QString>

#include "common/printb.h"

namespace check {

// "Check": the program's title, folder and settings store name.
inline const QString kProgram = QStringLiteral("Check");
// The main window's caption.
inline const QString kMainCaption = QStringLiteral("Tarvex 运动会自动化系统--------检录处工作站");
// The desk's heat table.
inline const QString kHeatTable = QStringLiteral("预备进程");

struct CheckModule {
  // The program folder with a trailing "/", and the heat table's database.
  QString appPath;
  QString connString;
  // The grid the selected heats are printed from, one heat at a time.
  common::HeatPrintGrid heatPrintGrid;
};

CheckModule& cm();

// Sets appPath and connString from the program folder ($CHECK_FOLDER, else
// $XDG_DATA_HOME/Check), creating the folder and a missing dbCheck.db.
// False, with the user's message in *error, when either cannot be made.
bool prepareFolder(QString* error);

}  // namespace check
