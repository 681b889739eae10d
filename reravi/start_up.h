#pragma once
// Reravi's start: the skin, the program folder with its heat table, and the
// splash whose enter picture opens the main window.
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

// Has SIGTERM and the desktop's logout end the program (endAsAsked), puts
// the skin on, prepares the folder and vozevezo.db (a failure is reported and
// the result is nullptr: the program ends) and shows the splash.
common::FrmDL* Main();

// How SIGTERM and the desktop's logout end the program once no box, send or
// import is left (ui::endWhenAsked): the main window's unload as its 关闭
// runs it, asking nothing (a heat timed and not saved is lost, as there);
// from the splash the program just ends.
void endAsAsked();

}  // namespace reravi
