/*
 * Lays entries out on a single sheet per workbook and hands the finished book to the user. The
 * three builders only fill a workbook in memory; presentExport() is the one step that writes a
 * file. The bib table is placed by a running row and column, while the entry table and the matrix
 * map each source row to one sheet row and frame the whole.
 */
#include "chair/entries/entry_exports.h"

#include "platform/text/basic.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/prompter.h"
#include "platform/workbook/present.h"

namespace chair::entries {

using workbook::CellRange;
using workbook::Line;
using workbook::Sheet;
using workbook::VAlign;

namespace {
// Centred both ways, thin lines inside, a medium line around.
void frameTable(Sheet& sheet, const CellRange& range) {
  sheet.setCentredBorders(range, Line::Medium, Line::Thin, Line::Thin);
}
}  // namespace

workbook::Workbook bibTableWorkbook(const QVector<EntryRow>& rows) {
  workbook::Workbook book;
  Sheet& sheet = book.addSheet(kBibSheet);
  sheet.setDefaultVAlign(VAlign::Center);
  for (int c = 1; c <= 7; ++c) sheet.setColumnWidth(c, sheet.columnWidth(c) * 1.5);
  sheet.setText(2, 2, QStringLiteral("运动员编码表"));

  const QString label = QStringLiteral("单位：");
  // r is the bib line, with names on r + 1; n is the number of the next athlete in the block and c
  // its column. The first block puts its label on row 5 and its bibs on row 7.
  int r = 2, n = 1, c = 0;  // c == 0: no block opened yet
  QString lastUnit, lastName;
  auto openBlock = [&](const QString& unit) {
    r += 3;
    sheet.setText(r, 1, label + unit);
    n = 1;
    c = 1;
    r += 2;
  };
  for (const EntryRow& row : rows) {
    const QString unit = trimmed(row.unit);
    if (row.unit && !unit.isEmpty() && unit != lastUnit) openBlock(unit);
    // An athlete's entries stand together in this order, so only the first of them is written.
    if (!row.name || trimmed(row.name) == lastName) continue;
    // Athletes without a unit sort first; they get a block of their own
    // with an empty unit label.
    if (c == 0) openBlock(QString());
    // Format "@" marks the cell as text, so that a bib such as "01001" keeps its leading zero.
    sheet.setNumberFormat(CellRange(r, c), QStringLiteral("@"));
    if (row.id) sheet.setText(r, c, *row.id);
    if (row.sex && row.sex->contains(QStringLiteral("女")))
      sheet.setText(r + 1, c, trimmed(row.name) + QStringLiteral("/女"));
    else
      sheet.setText(r + 1, c, *row.name);
    lastUnit = unit;
    lastName = trimmed(row.name);
    ++n;
    // A full line moves on by three rows: bib, name and a gap. After the sixth athlete n is 7, so
    // r goes from 7 to 10 and c returns to 1.
    if (c == 6) r += 3;
    c = n % 6 == 0 ? 6 : n % 6;
  }
  return book;
}

workbook::Workbook entryTableWorkbook(const QStringList& header, const QVector<EntryRow>& rows) {
  workbook::Workbook book;
  Sheet& sheet = book.addSheet(kEntrySheet);
  sheet.setDefaultVAlign(VAlign::Center);
  for (int c = 0; c < 6 && c < header.size(); ++c) sheet.setText(1, c + 1, header[c]);
  int r = 2;
  for (const EntryRow& row : rows) {
    const Value* values[6] = {&row.id, &row.name, &row.sex, &row.unit, &row.group, &row.event};
    // A Null field leaves its cell empty, yet the cell stays inside the frame.
    for (int c = 0; c < 6; ++c)
      if (*values[c]) sheet.setTextOrNumber(r, c + 1, **values[c]);
    ++r;
  }
  frameTable(sheet, CellRange(1, 1, rows.size() + 1, 6));
  return book;
}

workbook::Workbook matrixWorkbook(const QVector<QStringList>& grid) {
  workbook::Workbook book;
  Sheet& sheet = book.addSheet(kMatrixSheet);
  sheet.setDefaultVAlign(VAlign::Center);
  int cols = 0;
  for (int r = 0; r < grid.size(); ++r) {
    // Lines may differ in length; the frame takes the widest.
    cols = qMax(cols, int(grid[r].size()));
    for (int c = 0; c < grid[r].size(); ++c)
      if (!grid[r][c].isEmpty()) sheet.setTextOrNumber(r + 1, c + 1, grid[r][c]);
  }
  // A range needs at least one row and one column, so an empty grid stays without a frame.
  if (!grid.isEmpty() && cols > 0) frameTable(sheet, CellRange(1, 1, grid.size(), cols));
  return book;
}

bool presentExport(const workbook::Workbook& book, const QString& name) {
  return workbook::presentToUser(book, ui::programFolder(QStringLiteral("Vozer")), name);
}

}  // namespace chair::entries
