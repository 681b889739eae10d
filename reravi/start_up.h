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
// load), shows it and hands it back; the splash then closes at once.
QWidget* enterMainWindow();

// Puts the skin on, prepares the folder and vozevezo.db (a failure is
// reported and the result is nullptr: the program ends) and shows the splash.
common::FrmDL* Main();

}  // namespace reravi
