/*
 * Builds the recording sheet of one pooled heat as a workbook with a single sheet. entryNamesByBib
 * gathers names from the entries, pooledHeatSlots pairs them with the bibs of the heat row,
 * pooledSheetKind turns the typed answer into a kind, and pooledHeatWorkbook lays the sheet out
 * from that kind's row in kKinds. The high jump's narrow and merged columns are handled apart in
 * the code. Formatting runs from the general to the particular, so later settings override earlier
 * ones.
 */
#include "chair/checkin_output/pooled_heat_sheet.h"

#include "platform/db/recordset.h"
#include "platform/text/basic.h"

namespace chair::checkin {

using workbook::CellRange;
using workbook::HAlign;
using workbook::Line;
using workbook::Sheet;
using workbook::VAlign;

namespace {

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// A serial or place number as the sheets show it: one leading blank.
QString serial(int n) { return QLatin1Char(' ') + QString::number(n); }

// Where each kind puts its parts (rows and columns count from 1).
struct KindLayout {
  const char* sheetName;
  const char* title;
  int lastCol;           // last table column
  // Multiplies the standard column width for table columns 1 to lastCol.
  double widthFactor;
  int titleLastCol;      // the title block is B1 to (2, titleLastCol)
  int eventCol, dateCol; // "项目：" and "日期：" on row 4
  int rowsPerSlot;       // 1 or 2
  int numberedRows;      // rows numbered under the headings
  int tableLastRow;
  int placeRow;          // heading row of the place box
  int placeLastCol;
};

// Indexed by kind - 1. The row numbers depend on each other: kind 1 numbers 24 single rows from
// row 6, so its table ends at 5 + 24 = 29, and kind 4 numbers 40 and ends at 45. A change to
// numberedRows or rowsPerSlot has to be carried into tableLastRow and placeRow.
const KindLayout kKinds[4] = {
    {"长跑项目", "长跑成绩记录表", 9, 0.8, 9, 4, 7, 1, 24, 29, 32, 7},
    {"跳高", "跳高成绩记录表", 28, 0.6, 27, 8, 24, 2, 24, 55, 57, 15},
    {"跳远", "跳远成绩记录表", 14, 0.6, 13, 6, 10, 2, 24, 55, 57, 7},
    {"投掷", "投掷成绩记录表", 14, 0.6, 13, 6, 10, 1, 40, 45, 47, 7},
};

const char* const kLongHeadings[] = {"顺序", "编码", "姓名", "成绩", "成绩", "成绩", "成绩", "名次", "备注"};
const char* const kJumpThrowHeadings[] = {"顺序",     "号码",     "姓名",  "第1次", "第2次", "第3次", "最好成绩",
                                          "决赛成绩", "第4次",    "第5次", "第6次", "比赛成绩", "名次", "备注"};

// Continuous lines, thin inside and medium around.
void box(Sheet& sheet, const CellRange& range) { sheet.setBorders(range, Line::Medium, Line::Thin, Line::Thin); }

}  // namespace

QHash<QString, QString> entryNamesByBib(const db::Recordset& entries) {
  QHash<QString, QString> names;
  const int n = entries.recordCount();
  names.reserve(n);
  for (int p = 0; p < n; ++p) {
    const QString id = basic::Trim(textOf(entries.valueAt(p, 0)));
    // The first row of a repeated ID wins, even when its name is empty.
    if (!names.contains(id)) names.insert(id, basic::Trim(textOf(entries.valueAt(p, 1))));
  }
  return names;
}

QVector<PooledSlot> pooledHeatSlots(const QStringList& heatFields, const QHash<QString, QString>& names) {
  QVector<PooledSlot> slotList(kPooledSlots);
  for (int k = 1; k <= kPooledSlots; ++k) {
    PooledSlot& s = slotList[k - 1];
    // Slot 1 is field 4 and slot 24 is field 27. value() gives an empty string past the end, so a
    // short row yields empty slots.
    s.bib = basic::Trim(heatFields.value(k + 3));
    if (!s.bib.isEmpty()) s.name = names.value(s.bib);
  }
  return slotList;
}

bool isPooledHeatNumber(const QString& heatNumber) { return heatNumber.contains(QLatin1String("SP")); }

PooledKindAnswer pooledSheetKind(const std::optional<QString>& answer) {
  const QString a = answer.value_or(QString());
  // An empty answer is part of any text, so it passes here and becomes 0 below. "23" passes too
  // but is out of range and gives kind 0, while "13" is not a run within "1234" and is wrong.
  if (!QStringLiteral("1234").contains(a)) return {0, true};
  const int value = a.toInt();
  return {value >= 1 && value <= 4 ? value : 0, false};
}

QString pooledSheetName(int kind) { return QString::fromUtf8(kKinds[kind - 1].sheetName); }
QString pooledSheetTitle(int kind) { return QString::fromUtf8(kKinds[kind - 1].title); }

workbook::Workbook pooledHeatWorkbook(int kind, const QVector<PooledSlot>& slotList) {
  // The kind is used as an index without a check, so it must be 1 to 4. CmdPrint_Click returns on
  // a wrong answer and on kind 0 before it gets here.
  const KindLayout& k = kKinds[kind - 1];
  workbook::Workbook book;
  Sheet& sheet = book.addSheet(pooledSheetName(kind));
  const int placeLastRow = k.placeRow + 8;
  const int usedCols = qMax(k.lastCol, k.placeLastCol);

  // Every cell centred both ways unless set otherwise below.
  sheet.setDefaultVAlign(VAlign::Center);
  sheet.setHAlign(CellRange(1, 1, placeLastRow, usedCols), HAlign::Center);

  for (int c = 1; c <= k.lastCol; ++c) {
    double w = Sheet::kStandardColumnWidth * k.widthFactor;
    // Columns 4 to 24 are 21 narrow cells, each 0.6 * 0.2 = 0.12 of the standard width.
    if (kind == 2 && c >= 4 && c <= 24) w *= 0.2;
    sheet.setColumnWidth(c, w);
  }

  const CellRange titleBlock(1, 2, 2, k.titleLastCol);
  sheet.merge(titleBlock);
  sheet.setFontSize(titleBlock, 18);
  sheet.setText(1, 2, pooledSheetTitle(kind));

  sheet.setText(4, 1, QStringLiteral("组别："));
  sheet.setText(4, k.eventCol, QStringLiteral("项目："));
  sheet.setText(4, k.dateCol, QStringLiteral("日期："));

  // Headings: left as general text, wrapped.
  if (kind == 1) {
    for (int c = 0; c < 9; ++c) sheet.setText(5, c + 1, QString::fromUtf8(kLongHeadings[c]));
  } else if (kind == 2) {
    sheet.setText(5, 1, QStringLiteral("顺序"));
    sheet.setText(5, 2, QStringLiteral("号码"));
    sheet.setText(5, 3, QStringLiteral("姓名"));
    sheet.setText(5, 25, QStringLiteral("失败次数"));
    sheet.setText(5, 26, QStringLiteral("比赛成绩"));
    sheet.setText(5, 27, QStringLiteral("名次"));
    sheet.setText(5, 28, QStringLiteral("备注"));
  } else {
    for (int c = 0; c < 14; ++c) sheet.setText(5, c + 1, QString::fromUtf8(kJumpThrowHeadings[c]));
  }
  const CellRange headings(5, 1, 5, k.lastCol);
  // Has to follow the centring of the whole range above, which covers row 5 as well.
  sheet.setHAlign(headings, HAlign::General);
  sheet.setWrap(headings);

  // Athlete rows.
  QList<int> mergedCols;
  // Columns not listed keep two separate cells per athlete: 4 to 24 for kind 2, and 4 to 6 and 9
  // to 11 for kind 3.
  if (kind == 2) mergedCols = {1, 2, 3, 25, 26, 27, 28};
  if (kind == 3) mergedCols = {1, 2, 3, 7, 8, 12, 13, 14};
  if (kind == 2)
    for (int c = 4; c <= 22; c += 3) sheet.merge(CellRange(5, c, 5, c + 2));
  for (int n = 1; n <= k.numberedRows; ++n) {
    // With two rows per slot, slot 1 starts at row 6 and slot 24 at row 52; with one row, slot 24
    // is row 29.
    const int row = k.rowsPerSlot == 2 ? 2 * n + 4 : 5 + n;
    if (k.rowsPerSlot == 2)
      for (int c : mergedCols) sheet.merge(CellRange(row, c, row + 1, c));
    sheet.setText(row, 1, serial(n));
    // Kind 4 numbers 40 rows, so rows numbered 25 to 40 stay without an athlete.
    if (n <= kPooledSlots && n <= slotList.size()) {
      const PooledSlot& s = slotList[n - 1];
      if (!s.bib.isEmpty()) sheet.setText(row, 2, s.bib);
      if (!s.name.isEmpty()) sheet.setText(row, 3, s.name);
    }
  }
  box(sheet, CellRange(5, 1, k.tableLastRow, k.lastCol));

  // Place box.
  const int p = k.placeRow;
  // The place box shares the narrow columns of the table above, so its cells are merged by threes
  // in each of its nine rows. The last group, 13 to 15, ends at placeLastCol.
  if (kind == 2) {
    for (int row = p; row <= placeLastRow; ++row)
      for (int c = 4; c <= 13; c += 3) sheet.merge(CellRange(row, c, row, c + 2));
    const QList<QPair<int, QString>> cells{{1, "名次"}, {2, "号码"}, {3, "姓名"}, {4, "单位"},
                                           {7, "成绩"}, {10, "备注"}, {13, "签字:"}};
    for (const auto& [c, text] : cells) sheet.setText(p, c, text);
  } else {
    const char* const labels[] = {"名次", "号码", "姓名", "单位", "成绩", "备注", "签字:"};
    for (int c = 0; c < 7; ++c) sheet.setText(p, c + 1, QString::fromUtf8(labels[c]));
  }
  for (int n = 1; n <= 8; ++n) sheet.setText(p + n, 1, serial(n));
  // The place box is the range the officials fill in: the sheet opens on it.
  const CellRange places(p, 1, placeLastRow, k.placeLastCol);
  box(sheet, places);
  sheet.setSelection(places);
  return book;
}

}  // namespace chair::checkin
