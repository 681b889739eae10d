#pragma once
// The programs' file dialogs. Qt's own dialog is used rather than the
// desktop's: the desktop's speaks the desktop's language, Qt's speaks the
// program's (its texts come from the Chinese translation the program loads),
// and its dates follow the program's locale, not the machine's.
#include <QString>

class QFileDialog;
class QWidget;

namespace ui {

enum class FileDialogMode { Open, Save };

// A file dialog ready to run: titled, starting in `folder`, offering `filter`.
// Open asks for an existing file; Save asks before replacing one.
QFileDialog* makeFileDialog(QWidget* owner, const QString& title, const QString& filter,
                            const QString& folder, FileDialogMode mode);

}  // namespace ui
