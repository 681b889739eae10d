#pragma once
// Hands a finished workbook to the user: it is saved under the program
// folder's "exports" folder and opened in the desktop's spreadsheet program,
// which stands for the spreadsheet left open and unsaved.
#include <QString>

#include <functional>

#include "platform/workbook/workbook.h"

namespace workbook {

// baseName with characters a file name cannot hold (/ \ : * ? " < > | and
// control characters) replaced by "_", trimmed; "export" when nothing is left.
QString safeFileBaseName(const QString& baseName);

// How handing a workbook over ended.
enum class Presented {
  Failed,     // the folder or the file could not be written
  Saved,      // written; opening it was not asked for
  Opened,     // written and handed to the spreadsheet program
  NotOpened,  // written, but no spreadsheet program could open it
};

// Saves workbook as <programFolder>/exports/<safe baseName>_<yyyyMMdd_HHmmss>.xlsx
// (with "_2", "_3", ... added when that name is taken; never overwrites) and
// opens it unless open is false, the settings store says exports/open=false,
// or the environment has MEET_EXPORT_NO_OPEN=1.
// savedPath receives the file's path, error a Chinese text when Failed.
Presented present(const Workbook& workbook, const QString& programFolder, const QString& baseName,
                  QString* savedPath, QString* error, bool open = true);

// As present(); true when the file was written, whether or not it could be
// opened.
bool presentWorkbook(const Workbook& workbook, const QString& programFolder,
                     const QString& baseName, QString* savedPath, QString* error,
                     bool open = true);

// Saves and opens the workbook and tells the user what only they can act
// on: a file that could not be written is a warning, failureText + "\n" +
// the reason (failureText is tableName + "导出失败！" when empty); a file saved
// that no spreadsheet program could open is information naming its path.
// True when the file was written.
bool presentToUser(const Workbook& workbook, const QString& programFolder, const QString& tableName,
                   const QString& failureText = {});

// "<tableName>已保存到“<path>”。没有找到可以打开它的电子表格程序，请手工打开。"
QString savedNotOpenedMessage(const QString& tableName, const QString& path);

// What opens a saved workbook: true when a program took it. By default the
// desktop's program for .xlsx files; tests put their own in (an empty
// function restores the default).
using WorkbookOpener = std::function<bool(const QString& path)>;
void setWorkbookOpener(WorkbookOpener opener);

}  // namespace workbook
