/*
 * Copies a grid's texts into a one-sheet workbook, deciding cell by cell between number and text,
 * then frames the whole table. gridToExcel takes the texts and size from a live grid and hands the
 * finished book on to be presented.
 */
#include "chair/reports/grid_export.h"

#include "chair/entries/entry_exports.h"
#include "chair/report_grid.h"
#include "platform/text/basic.h"

namespace chair::reports {

using workbook::CellRange;
using workbook::HAlign;
using workbook::Line;
using workbook::Sheet;
using workbook::VAlign;

void setGridCell(Sheet& sheet, int row, int col, const QString& text, bool result) {
  // An empty text writes no cell; the frame drawn later still covers its place.
  if (text.isEmpty()) return;
  const QString t = basic::Trim(text);
  // The result form is tried first, because the plain number below would show "11.80" as 11.8.
  if (result && Sheet::writtenDecimals(t))
    sheet.setDecimal(row, col, t);
  else if (Sheet::isPlainDecimal(t))
    sheet.setNumber(row, col, t.toDouble());
  else
    sheet.setText(row, col, text);
}

workbook::Workbook gridWorkbook(const QVector<QStringList>& grid, int rows, int cols, const QString& sheetName,
                                GridStyle style, const QList<int>& resultCols) {
  workbook::Workbook book;
  Sheet& sheet = book.addSheet(sheetName);
  sheet.setDefaultVAlign(VAlign::Center);
  // Stops where the texts end: rows or columns promised beyond them stay empty but are framed.
  for (int r = 0; r < rows && r < grid.size(); ++r)
    for (int c = 0; c < cols && c < grid[r].size(); ++c)
      setGridCell(sheet, r + 1, c + 1, grid[r][c], resultCols.contains(c));
  if (rows > 0 && cols > 0) {
    const CellRange table(1, 1, rows, cols);
    sheet.setHAlign(table, style == GridStyle::Left ? HAlign::Left : HAlign::Center);
    sheet.setVAlign(table, VAlign::Center);
    sheet.setBorders(table, style == GridStyle::Left ? Line::Thin : Line::Medium, Line::Thin, Line::Thin);
    sheet.setSelection(table);
  }
  return book;
}

void gridToExcel(ReportGrid& grid, const QString& sheetName, GridStyle style, const QList<int>& resultCols) {
  const workbook::Workbook book = gridWorkbook(grid.texts(), grid.rows(), grid.cols(), sheetName, style, resultCols);
  // Without rows or columns there is no last cell, and the index would be -1.
  if (grid.rows() > 0 && grid.cols() > 0) grid.setCurrent(grid.rows() - 1, grid.cols() - 1);
  entries::presentExport(book, sheetName);
}

}  // namespace chair::reports
