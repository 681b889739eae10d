#pragma once
// The chair program's start: the skin, the databases of its folder, the two
// connection texts, and the splash.
#include <QString>

#include "platform/ui/program_end.h"

class QWidget;

namespace common {
class FrmDL;
}

namespace chair {

// Sets connString and qnConnString to the meet database and the scoring
// tables' database in `folder`, creating whichever is missing and checking
// each is the delivered one. False, with the user's message in *error, when
// the folder cannot be written, a database cannot be created or is of
// another version.
bool prepareDatabases(const QString& folder, QString* error);

// What the splash's enter picture does: loads the main window (whose load
// runs the rest of the start-up) and shows it. When the load cannot open the
// meet's tables, everything is unloaded, the program ends and the result is
// nullptr.
QWidget* enterMainWindow();

// The start procedure: has SIGTERM and the desktop's logout end the program
// (programEnd), puts the skin on, prepares the databases (a failure is
// reported and the result is false: the program ends) and shows the splash,
// which it returns.
common::FrmDL* Main();

// How SIGTERM and the desktop's logout end the chair (ui::endWhenAsked): it
// settles as 退出 settles (settleBeforeExit), then the main window is
// unloaded as 退出 unloads it, saving the counts of events and groups; from
// the splash the program just ends.
ui::ProgramEnd programEnd();

}  // namespace chair
