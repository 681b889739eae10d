#pragma once
// The statistics grids copied cell for cell into a workbook, as the report
// windows' "导出EXCEL表..." buttons hand them to the user.
#include <QString>
#include <QStringList>
#include <QVector>

#include "platform/workbook/workbook.h"

namespace chair {
class ReportGrid;
}

namespace chair::reports {

enum class GridStyle {
  Centred,  // centred texts, a medium outer frame, thin inner lines
  Left,     // texts aligned left, thin lines all round
};

// One sheet holding the grid's rows × cols cells from A1 on, framed as one
// table and left selected, so the sheet opens on the whole table. A text
// that is a plain decimal once trimmed becomes a number cell; every other
// text stays text ("3/3", "001", "2金1铜"). In the grid columns
// `resultCols` (from 0) a number keeps the decimals it was written with
// ("11.80" shows 11.80). No cell is merged.
workbook::Workbook gridWorkbook(const QVector<QStringList>& grid, int rows, int cols, const QString& sheetName,
                                GridStyle style, const QList<int>& resultCols = {});

// A cell's text as a sheet takes it: a number when its trimmed form is a
// plain decimal (with its written decimals shown when `result`), else the
// text as it stands.
void setGridCell(workbook::Sheet& sheet, int row, int col, const QString& text, bool result = false);

// Builds the grid's workbook and presents it; a failed save is told to the
// user. The grid's current cell ends on its last cell, as the cell-by-cell
// copy left it.
void gridToExcel(ReportGrid& grid, const QString& sheetName, GridStyle style, const QList<int>& resultCols = {});

}  // namespace chair::reports
