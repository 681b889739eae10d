#pragma once
// "添加": a statistics-table row by hand, or every data row of a sheet of a
// field result workbook.
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Recordset;
}

namespace chair {

// The heat number of a row added by hand: "1" on an empty table, else the
// last row's (in the table's current order) trimmed number followed by "b".
QString handRowHeatNumber(const db::Recordset& table);

// Adds the row by hand after the two questions; true when it was added.
bool addHandRow(db::Recordset& table);

// A cell's text (row and column from 1); "" for an empty one.
using SheetCell = std::function<QString(int row, int col)>;

// The refusal of a sheet before any row is taken (event, group, a result
// that is not a number in any row the import would take, already in the
// table), or empty text. `events` and `groups` are the catalogue lists;
// `sheetName` names the sheet in the refusal of a result.
QString sheetRefusal(const SheetCell& cell, const QStringList& events, const QStringList& groups,
                     const QString& connString, const QString& sheetName);

// Reads rows 2 onward into the table in one transaction (all or none),
// asking "行数太多，要继续吗？" after row 100 and every later row; a No keeps
// the rows taken so far. Returns the rows stored, -1 on a failure (told to
// the user), and sets `stoppedByUser`.
int importSheetRows(db::Recordset& table, const SheetCell& cell, bool* stoppedByUser);

// "已添加  12个记录，注意新加的记录小组号是否需要自己另行编号!"
QString importedMessage(int rows);

inline const QString kImportSheetPrompt = QStringLiteral(
    "请选定所打开EXCEL 中要导如入的表（在点击本窗口下面的“确定”按键之前，用鼠标点选 EXCEL 中的一个SHEET标题！）");

}  // namespace chair
