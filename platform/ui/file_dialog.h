#pragma once
// The programs' file dialogs. Qt's own dialog is used rather than the
// desktop's: the desktop's speaks the desktop's language, Qt's speaks the
// program's (its texts come from the Chinese translation the program loads),
// and its dates follow the program's locale, not the machine's.
#include <QString>

class QFileDialog;
class QWidget;

namespace ui {

// Open asks for an existing file. Save takes any name and leaves the
// question before replacing a file to its caller, which asks its own;
// SaveAskingFirst asks that question in the dialog.
enum class FileDialogMode { Open, Save, SaveAskingFirst };

// A file dialog ready to run: titled, starting at dialogStartPath(title,
// `folder`, mode), offering `filter`. The folder of the file the user picks
// is remembered for the next dialog of the same title.
QFileDialog* makeFileDialog(QWidget* owner, const QString& title, const QString& filter,
                            const QString& folder, FileDialogMode mode);

// Where a dialog of `title` starts: in the folder where a file was last
// picked in a dialog of this title during the run, else in the program's
// folder (the folder of the application's name), for a save in its "exports"
// folder; never in the folder the program happened to be started from.
// `suggested` is what the caller gives: a bare file name is placed in that
// folder, an absolute folder stands only until the user has picked elsewhere,
// and an absolute file path is taken as it is.
QString dialogStartPath(const QString& title, const QString& suggested, FileDialogMode mode);

// Remembers the folder of `chosen` for the dialogs of `title`.
void rememberDialogChoice(const QString& title, const QString& chosen);

}  // namespace ui
