#pragma once
// Check's start: the skin, the program folder with its heat table, and the
// splash whose enter picture opens the main window.
class QWidget;

namespace common {
class FrmDL;
}

namespace check {

// What the splash's enter picture does: loads the main window (creation and
// load) and shows it. A heat table that cannot be opened is reported and the
// program ends; nullptr then.
QWidget* enterMainWindow();

// Puts the skin on, prepares the folder and dbCheck.db (a failure is
// reported and the result is nullptr: the program ends) and shows the splash.
common::FrmDL* Main();

}  // namespace check
