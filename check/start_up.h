#pragma once
// Check's start: the skin, the program folder with its heat table, and the
// splash whose enter picture opens the main window.
#include "platform/ui/program_end.h"

class QWidget;

namespace common {
class FrmDL;
}

namespace check {

// What the splash's enter picture does: loads the main window (creation and
// load) and shows it. A heat table that cannot be opened is reported and the
// program ends; nullptr then.
QWidget* enterMainWindow();

// Has SIGTERM and the desktop's logout end the program (programEnd), puts
// the skin on, prepares the folder and dbCheck.db (a failure is reported and
// the result is nullptr: the program ends) and shows the splash.
common::FrmDL* Main();

// How SIGTERM and the desktop's logout end the desk (ui::endWhenAsked): as
// 关  闭, the current heat's edit written (a write that fails is told, and
// keeps the program where the official can be asked; with nobody to ask it
// goes to the error output and the program ends all the same); from the
// splash the program just ends.
ui::ProgramEnd programEnd();

}  // namespace check
