#pragma once
// Reravi's start: the skin, the program folder with its heat table, and the
// splash whose enter picture opens the main window.
#include "platform/ui/program_end.h"

class QWidget;

namespace common {
class FrmDL;
}

namespace reravi {

class FrmAutoTimer;

// The main window once it is loaded, else nullptr.
FrmAutoTimer* mainWindow();

// What the splash's enter picture does: loads the main window (creation and
// load), shows it and hands it back; the splash then closes at once. A heat
// table that cannot be read is told and ends the program: nullptr.
QWidget* enterMainWindow();

// Has SIGTERM and the desktop's logout end the program (programEnd), puts
// the skin on, prepares the folder and vozevezo.db (a failure is reported and
// the result is nullptr: the program ends) and shows the splash.
common::FrmDL* Main();

// How SIGTERM and the desktop's logout end the field (ui::endWhenAsked): as
// its 关闭, asking about a heat being timed where the official can be asked
// (否 keeps the program); with nobody to ask, the heat timed and not saved
// is lost, as when 关闭 is answered 是. Then the main window's unload; from
// the splash the program just ends.
ui::ProgramEnd programEnd();

}  // namespace reravi
