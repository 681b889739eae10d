#include "chair/checkin_output/checkin_workbook.h"

#include <array>
#include <thread>

#include "platform/text/basic.h"

namespace chair::checkin {

using workbook::CellRange;
using workbook::Line;
using workbook::Sheet;
using workbook::VAlign;

namespace {

// The texts every heat block repeats, made once: each block's cells share
// them rather than each holding a copy of its own.
struct BlockTexts {
  std::array<QString, 7> rowLabels;
  std::array<QString, 4> headingLabels;
  std::array<QString, 8> lanes;
  BlockTexts() {
    const char* const rows[] = {"道次", "姓名", "单位", "编码", "成绩", "名次", "分数"};
    const char* const headings[] = {"序号：", "项目：", "分组：", "属性："};
    for (int i = 0; i < 7; ++i) rowLabels[i] = QString::fromUtf8(rows[i]);
    for (int i = 0; i < 4; ++i) headingLabels[i] = QString::fromUtf8(headings[i]);
    for (int lane = 1; lane <= 8; ++lane) lanes[lane - 1] = QStringLiteral(" %1").arg(lane);
  }
};

// Centred both ways, every cell boxed with thin lines. The range is formatted
// as selected, so the sheet opens on the last range formatted.
void tableFormat(Sheet& sheet, const CellRange& range) {
  sheet.setCentredBorders(range, workbook::Line::Thin, workbook::Line::Thin, workbook::Line::Thin);
  sheet.setSelection(range);
}

// The cell takes the text over: a big table spares a count up and down on
// each of its texts.
void putText(Sheet& sheet, int row, int col, QString&& text) {
  if (!text.isEmpty()) sheet.setText(row, col, std::move(text));
}

// A heat block with its heading on row r: the labels, the lane numbers and,
// when a row is given, its trimmed values by field position.
void heatBlock(Sheet& sheet, const BlockTexts& texts, int r, const QStringList* fields) {
  auto field = [&](int position) {
    return fields && position < fields->size() ? basic::Trim(fields->at(position)) : QString();
  };
  for (int i = 0; i < 4; ++i) {
    sheet.setText(r, 1 + 2 * i, texts.headingLabels[i]);
    putText(sheet, r, 2 + 2 * i, field(i));
  }
  // Row by row, left to right, so that each cell goes at the end of the
  // sheet rather than being looked for among thousands of rows.
  for (int i = 0; i < 7; ++i) {
    const int row = r + 1 + i;
    sheet.setText(row, 1, texts.rowLabels[i]);
    for (int lane = 1; lane <= 8; ++lane) {
      if (i == 0)
        sheet.setText(row, 1 + lane, texts.lanes[lane - 1]);
      else if (i <= 3)
        putText(sheet, row, 1 + lane, field(3 + 8 * (i - 1) + lane));  // names, units, codes
    }
  }
  tableFormat(sheet, CellRange(r + 1, 1, r + 7, 9));
}

// The table, one row per heat.
void fillTable(Sheet& table, const QStringList& columnNames, const QVector<QStringList>& rows) {
  table.setDefaultVAlign(VAlign::Center);
  const int columns = int(columnNames.size());
  for (int c = 0; c < columns; ++c) putText(table, 1, c + 1, QString(columnNames[c]));
  int sheetRow = 2;
  for (const QStringList& row : rows) {
    for (int c = 0; c < columns; ++c) putText(table, sheetRow, c + 1, row.value(c));
    ++sheetRow;
  }
  if (columns > 0) tableFormat(table, CellRange(1, 1, int(rows.size()) + 1, columns));
}

}  // namespace

workbook::Workbook checkinTableWorkbook(const QStringList& columnNames, const QVector<QStringList>& rows) {
  workbook::Workbook book;
  // Each sheet goes in front of the one before it, as the spreadsheet adds
  // sheets; the last one added is in front and active.
  Sheet& table = book.addSheet(kCheckinTableSheet);
  if (rows.isEmpty()) {
    fillTable(table, columnNames, rows);
    book.insertSheet(0, kBlankBlocksSheet).setDefaultVAlign(VAlign::Center);
    return book;
  }
  Sheet& blank = book.insertSheet(0, kBlankBlocksSheet);
  Sheet& heats = book.insertSheet(0, kHeatBlocksSheet);
  const BlockTexts texts;
  // The table is laid out while the heat blocks are: each sheet is an object
  // of its own, and the two take about the same time on a meet of thousands
  // of heats.
  std::thread tableThread([&] { fillTable(table, columnNames, rows); });
  blank.setDefaultVAlign(VAlign::Center);
  for (int k = 0; k < 12; ++k) heatBlock(blank, texts, 2 + 9 * k, nullptr);
  heats.setDefaultVAlign(VAlign::Center);
  int r = 2;
  for (const QStringList& row : rows) {
    heatBlock(heats, texts, r, &row);
    r += 10;
  }
  tableThread.join();
  return book;
}

}  // namespace chair::checkin
