#pragma once
// Taking one sheet of a workbook the user picks: the file dialog, then the
// sheet list when there are several (which stands for the sheet left active
// in the spreadsheet program), and its cells read as text.
#include <QString>
#include <QVariant>
#include <functional>

namespace workbook {

class WorkbookReader;

// A cell as text: texts as they stand, numbers as numberText makes them of
// the cell's number format (a time, date, percentage or fraction as the
// sheet shows it, fixed decimals kept, any other number bare), logical
// values TRUE/FALSE; "" for an empty cell. Rows and columns count from 1.
// A caller that needs a number cell's stored value asks reader.cell().
QString cellText(const WorkbookReader& reader, int sheet, int row, int col);
// A value as the reader gives it, without a format: numbers bare (whole
// numbers without a decimal point, others with up to 15 significant digits).
QString cellText(const QVariant& value);
using CellText = std::function<QString(int row, int col)>;
CellText sheetCells(const WorkbookReader& reader, int sheet);

enum class PickOutcome { Picked, Cancelled, Unreadable, NotAWorkbook, ReadCancelled };
// Opens the workbook the user picks (.xlsx, .xls) and lets the user choose a
// sheet with `sheetPrompt` when it has several. The read shows its progress
// (ui::Prompter::progress) and 取消 stops it: ReadCancelled, nothing read,
// nothing more to tell the user. Cancelled: no file or no sheet was chosen.
// Unreadable: `error` says why, naming the file and what failed.
// NotAWorkbook: `error` says the file is no workbook (ReadOutcome::NotAWorkbook).
PickOutcome pickWorkbookSheet(const QString& dialogTitle, WorkbookReader& reader, int* sheet, QString* error,
                              const QString& sheetPrompt = QStringLiteral("请选择工作表："));

}  // namespace workbook
