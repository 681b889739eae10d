#pragma once
// Hands a finished workbook to the user: it is saved under the program
// folder's "exports" folder and opened in the desktop's spreadsheet program,
// which stands for the spreadsheet left open and unsaved.
#include <QString>

#include "platform/workbook/workbook.h"

namespace workbook {

// baseName with characters a file name cannot hold (/ \ : * ? " < > | and
// control characters) replaced by "_", trimmed; "export" when nothing is left.
QString safeFileBaseName(const QString& baseName);

// Saves workbook as <programFolder>/exports/<safe baseName>_<yyyyMMdd_HHmmss>.xlsx
// (with "_2", "_3", ... added when that name is taken; never overwrites) and
// opens it unless open is false, the settings store says exports/open=false,
// or the environment has MEET_EXPORT_NO_OPEN=1.
// savedPath receives the file's path. False with a Chinese error text when the
// folder or the file cannot be written, or the file cannot be opened.
bool presentWorkbook(const Workbook& workbook, const QString& programFolder,
                     const QString& baseName, QString* savedPath, QString* error,
                     bool open = true);

}  // namespace workbook
