#include "reravi/field_workbook.h"

#include "common/heat_row.h"

#include <thread>

namespace reravi {

namespace hr = common::heatrow;
using workbook::CellRange;
using workbook::Sheet;

namespace {

QString valueText(const QVariantList& row, int k) { return k < row.size() ? row[k].toString() : QString(); }

void writeHeader(Sheet& sheet, const QStringList& fieldNames) {
  for (int c = 0; c < fieldNames.size(); ++c) sheet.setText(1, c + 1, fieldNames[c]);
}

// As the chair writes its statistics table: a lane's result is a number that
// shows the decimals it was stored with (11.00 shows 11.00 and the column
// sorts as numbers), a place a number when it is a plain one; codes, names,
// units and bibs stay text, so a bib such as 01023 keeps its leading zero.
void writeRow(Sheet& sheet, int r, const QVariantList& row, int n) {
  for (int c = 0; c < n; ++c) {
    QString v = valueText(row, c);
    if (v.isEmpty()) continue;
    if (c >= hr::result(1) && c <= hr::result(hr::kLanes))
      sheet.setDecimal(r, c + 1, v);
    else if (c >= hr::place(1) && c <= hr::place(hr::kLanes))
      sheet.setTextOrNumber(r, c + 1, v);
    else
      sheet.setText(r, c + 1, std::move(v));
  }
}

void addDefaultSheets(workbook::Workbook& book) {
  for (const char* name : {"sheet1", "sheet2", "sheet3"}) book.addSheet(QLatin1String(name)).setHidden(true);
}

}  // namespace

QString runSheetKey(const QVariantList& row) {
  QString key = valueText(row, hr::kEvent) + valueText(row, hr::kGroup) + valueText(row, hr::kRound);
  key.replace(QLatin1Char('*'), QLatin1Char('X'));
  return key;
}

workbook::Workbook wholeTableWorkbook(const QStringList& fieldNames, const QList<QVariantList>& rows) {
  workbook::Workbook book;
  const int n = int(fieldNames.size());
  Sheet& all = book.addSheet(QStringLiteral("赛场全部小组表"));
  all.setDefaultVAlign(workbook::VAlign::Center);
  writeHeader(all, fieldNames);
  // The whole table is filled on a thread of its own while the runs' sheets
  // are made here: each side writes only to its own sheets.
  std::thread whole([&] {
    int r = 2;
    for (const QVariantList& row : rows) writeRow(all, r++, row, n);
    if (n > 0) {
      const CellRange block(1, 1, r - 1, n);
      all.setCentredBorders(block, workbook::Line::Medium, workbook::Line::Thin, workbook::Line::Thin);
    }
  });
  // Each run's sheet goes in front of the one before, so the tabs read from
  // the last run back to the first.
  Sheet* run = nullptr;
  int next = 0;
  QString previous;
  for (const QVariantList& row : rows) {
    const QString key = runSheetKey(row);
    if (!run || key != previous) {
      run = &book.insertSheet(0, key);
      writeHeader(*run, fieldNames);
      next = 2;
      previous = key;
    }
    writeRow(*run, next++, row, n);
  }
  whole.join();
  addDefaultSheets(book);
  return book;
}

workbook::Workbook typedHeatsWorkbook(const QStringList& fieldNames, const QList<QVariantList>& rows,
                                      const QString& typed) {
  workbook::Workbook book;
  const int n = int(fieldNames.size());
  Sheet& sheet = book.addSheet(QStringLiteral("指定小组表"));
  sheet.setDefaultVAlign(workbook::VAlign::Center);
  writeHeader(sheet, fieldNames);
  int r = 2;
  for (const QVariantList& row : rows) {
    const QVariant heat = row.value(hr::kHeat);
    if (heat.isNull() || !typed.contains(heat.toString().trimmed())) continue;
    for (int c = 0; c < n; ++c)
      if (fieldNames[c].contains(QStringLiteral("编码"))) sheet.setNumberFormat(CellRange(r, c + 1), QStringLiteral("@"));
    writeRow(sheet, r++, row, n);
  }
  addDefaultSheets(book);
  return book;
}

}  // namespace reravi
