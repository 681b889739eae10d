/*
 * Lays out recordsets as workbooks and, in the two export functions, asks the user before handing
 * the result to entries::presentExport. Each sheet is shaped first, so that the column widths set
 * afterwards replace the general ones, and ruled last, when the walk has shown how many rows it
 * takes. Building a workbook moves the recordset's current row.
 */
#include "chair/meet/master_exports.h"

#include "chair/entries/entry_exports.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"

namespace chair {

namespace {
using workbook::CellRange;
using workbook::Line;
using workbook::Sheet;
using workbook::VAlign;

constexpr double kStd = Sheet::kStandardColumnWidth;

void shapeSheet(Sheet& sheet) {
  sheet.setDefaultVAlign(VAlign::Center);
  // Only the first 14 columns are narrowed; a table with more fields keeps the sheet's own width
  // for the rest.
  for (int col = 1; col <= 14; ++col) sheet.setColumnWidth(col, kStd * 0.6);
}

void centreAndRule(Sheet& sheet, const CellRange& block) {
  sheet.setCentredBorders(block, Line::Medium, Line::Thin, Line::Thin);
}

// The spreadsheet is open before the table turns out empty, so the user is
// left with the named sheet, shaped but empty, beside the message.
workbook::Workbook emptySheetWorkbook(const QString& sheetName) {
  workbook::Workbook book;
  shapeSheet(book.addSheet(sheetName));
  return book;
}
}  // namespace

workbook::Workbook masterTableWorkbook(db::Recordset& rs, const QString& sheetName) {
  workbook::Workbook book;
  Sheet& sheet = book.addSheet(sheetName);
  shapeSheet(sheet);
  const int fields = rs.fieldCount();
  // Fields count from 0 and sheet columns from 1, hence col + 1 here and in the rows below.
  for (int col = 0; col < fields; ++col) sheet.setText(1, col + 1, rs.fieldName(col));
  sheet.setColumnWidth(1, kStd * 1.2);
  sheet.setColumnWidth(2, kStd * 1.8);
  int row = 2;
  for (bool on = rs.moveFirst(); on; on = rs.moveNext(), ++row)
    for (int col = 0; col < fields; ++col) sheet.setValue(row, col + 1, rs.value(col));
  // After the walk `row` is the first free row: three records fill rows 2 to 4, `row` is 5 and the
  // block ends at 6. qMax keeps the range at least one column wide when there are no fields.
  centreAndRule(sheet, CellRange(1, 1, row + 1, qMax(1, fields)));
  return book;
}

workbook::Workbook passwordTableWorkbook(db::Recordset& units) {
  workbook::Workbook book;
  Sheet& sheet = book.addSheet(QStringLiteral("报名密码表"));
  shapeSheet(sheet);
  sheet.setColumnWidth(1, kStd * 0.9);
  sheet.setColumnWidth(2, kStd * 1.8);
  sheet.setColumnWidth(3, kStd * 3.6);
  int r = 1;
  // Each unit takes three rows: the first has labels in row 1 and values in row 2, the second
  // starts at row 4.
  for (bool on = units.moveFirst(); on; on = units.moveNext(), r += 3) {
    sheet.setText(r, 2, QStringLiteral("单位名称"));
    sheet.setText(r, 3, QStringLiteral("报名密码"));
    // "@" is the spreadsheet's text format; it keeps the leading zero of a password such as
    // "03123456" if the cell is edited later.
    sheet.setNumberFormat(CellRange(r, 2, r + 1, 2), QStringLiteral("@"));
    sheet.setNumberFormat(CellRange(r + 1, 3), QStringLiteral("@"));
    const QVariant name = units.value(QStringLiteral("单位名称"));
    const QVariant password = units.value(QStringLiteral("报名密码"));
    if (!name.isNull()) sheet.setText(r + 1, 2, name.toString());
    if (!password.isNull()) sheet.setText(r + 1, 3, password.toString());
  }
  // With two units `r` ends at 7, so the ruled and selected block reaches row 8.
  const CellRange block(1, 1, r + 1, 3);
  centreAndRule(sheet, block);
  sheet.setSelection(block);
  return book;
}

void exportMasterTable(db::Recordset& rs, const QString& question, const QString& sheetName,
                       const QString& emptyMessage) {
  auto& p = ui::prompter();
  if (p.question(question) != ui::Answer::Yes) return;
  // Tested after the question, so an empty table is asked about as well.
  if (rs.recordCount() == 0) {
    entries::presentExport(emptySheetWorkbook(sheetName), sheetName);
    p.message(emptyMessage);
    return;
  }
  entries::presentExport(masterTableWorkbook(rs, sheetName), sheetName);
}

// Passwords are not generated here, which is why the question tells the user to do that first; a
// unit whose password is Null gets its labels and an empty cell.
void exportPasswordTable(db::Recordset& units) {
  auto& p = ui::prompter();
  if (p.question(QStringLiteral("提示：接下来将单位表密码内容输出到EXCEL表，如果密码栏有空，请先点“确定”操作生成密码"
                                "后再导出。现在开始输出吗？")) != ui::Answer::Yes)
    return;
  if (units.recordCount() == 0) {
    entries::presentExport(emptySheetWorkbook(QStringLiteral("报名密码表")), QStringLiteral("报名密码表"));
    p.message(QStringLiteral("单位表为空！"));
    return;
  }
  entries::presentExport(passwordTableWorkbook(units), QStringLiteral("报名密码表"));
}

}  // namespace chair
