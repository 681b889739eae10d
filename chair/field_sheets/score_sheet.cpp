#include "chair/field_sheets/score_sheet.h"

#include <algorithm>

#include "platform/text/basic.h"

namespace chair::field_sheets {

using workbook::CellRange;
using workbook::HAlign;
using workbook::Line;
using workbook::Sheet;
using workbook::VAlign;

QString numberText(int n) { return basic::Str(n); }

namespace {

// Thin lines on every edge inside, a medium outline.
void border(Sheet& s, const CellRange& r) { s.setBorders(r, Line::Medium, Line::Thin, Line::Thin); }

int athleteRow(const ScoreSheetLayout& l, int i) { return l.rowsPerAthlete == 2 ? 2 * i + 4 : i + 5; }

}  // namespace

void buildScoreSheet(Sheet& s, const ScoreSheetLayout& l) {
  s.setDefaultHAlign(HAlign::Center);
  s.setDefaultVAlign(VAlign::Center);
  const double standard = Sheet::kStandardColumnWidth;
  for (int c = 1; c <= l.narrowLast; ++c) s.setColumnWidth(c, standard * l.narrow);
  for (int c = l.slimFirst; c >= 1 && c <= l.slimLast; ++c) s.setColumnWidth(c, s.columnWidth(c) * l.slim);

  const CellRange title(1, 2, 2, l.titleLastCol);
  s.setFontSize(title, 18);
  s.merge(title);
  s.setText(1, 2, l.title);
  for (const auto& [col, text] : l.labels) s.setText(4, col, text);
  for (const auto& [col, text] : l.headings) s.setText(5, col, text);
  const CellRange headingRow(5, 1, 5, l.lastCol);
  s.setHAlign(headingRow, HAlign::General);
  s.setVAlign(headingRow, VAlign::Center);
  s.setWrap(headingRow, true);
  for (const auto& [from, to] : l.headingMerges) s.merge(CellRange(5, from, 5, to));

  const int lastAthleteRow = athleteRow(l, l.athletes) + l.rowsPerAthlete - 1;
  if (l.rowsPerAthlete == 2)
    for (int col : l.athleteMerges)
      for (int i = 1; i <= l.athletes; ++i) s.merge(CellRange(athleteRow(l, i), col, athleteRow(l, i) + 1, col));
  for (int i = 1; i <= l.athletes; ++i) s.setText(athleteRow(l, i), 1, numberText(i));
  if (l.orderFirstRow > 0) {
    const CellRange order(l.orderFirstRow, 1, lastAthleteRow, 1);
    s.setHAlign(order, HAlign::Center);
    s.setVAlign(order, VAlign::Center);
    if (l.orderWrapOff) s.setWrap(order, false);
  }
  border(s, CellRange(5, 1, l.gridLastRow, l.lastCol));

  if (l.titleAlignedAgain) {
    s.setHAlign(title, HAlign::Center);
    s.setVAlign(title, VAlign::Center);
    s.setWrap(title, false);
  }

  const int p = l.placesRow;
  int placesLastCol = 1;
  for (const auto& [span, text] : l.placesHeadings) {
    const auto [from, to] = span;
    if (to > from)
      for (int r = p; r <= p + 8; ++r) s.merge(CellRange(r, from, r, to));
    s.setText(p, from, text);
    placesLastCol = std::max(placesLastCol, to);
  }
  for (int place = 1; place <= 8; ++place) {
    s.setText(p + place, 1, numberText(place));
    s.setHAlign(CellRange(p + place, 1), HAlign::Center);
  }
  const CellRange places(p, 1, p + 8, placesLastCol);
  border(s, places);
  s.setSelection(places);
}

namespace {

const QList<QPair<QPair<int, int>, QString>> kSevenPlaceHeadings{
    {{1, 1}, QStringLiteral("名次")}, {{2, 2}, QStringLiteral("号码")}, {{3, 3}, QStringLiteral("姓名")},
    {{4, 4}, QStringLiteral("单位")}, {{5, 5}, QStringLiteral("成绩")}, {{6, 6}, QStringLiteral("备注")},
    {{7, 7}, QStringLiteral("签字:")}};

// The frame the throws and long-jump sheets share.
ScoreSheetLayout sixAttempts(const QString& title) {
  ScoreSheetLayout l;
  l.title = title;
  l.lastCol = 14;
  l.titleLastCol = 13;
  l.labels = {{1, QStringLiteral("组别：")}, {6, QStringLiteral("项目：")}, {10, QStringLiteral("日期：")}};
  const QStringList headings{"顺序", "号码", "姓名", "第1次", "第2次", "第3次", "最好成绩",
                             "决赛成绩", "第4次", "第5次", "第6次", "比赛成绩", "名次", "备注"};
  for (int c = 0; c < headings.size(); ++c) l.headings << qMakePair(c + 1, headings[c]);
  l.narrowLast = 14;
  l.placesHeadings = kSevenPlaceHeadings;
  return l;
}

workbook::Workbook oneSheet(const QString& name, const ScoreSheetLayout& l) {
  workbook::Workbook book;
  buildScoreSheet(book.addSheet(name), l);
  return book;
}

}  // namespace

workbook::Workbook throwsBlankSheet() {
  ScoreSheetLayout l = sixAttempts(QStringLiteral("投掷成绩记录表"));
  l.athletes = 40;
  l.rowsPerAthlete = 1;
  l.gridLastRow = 45;
  l.orderFirstRow = 6;
  l.orderWrapOff = true;
  l.placesRow = 47;
  return oneSheet(QStringLiteral("投掷"), l);
}

workbook::Workbook longJumpBlankSheet() {
  ScoreSheetLayout l = sixAttempts(QStringLiteral("跳远成绩记录表"));
  l.athletes = 24;
  l.rowsPerAthlete = 2;
  l.athleteMerges = {1, 2, 3, 7, 8, 12, 13, 14};
  l.gridLastRow = 53;
  l.orderFirstRow = 5;
  l.orderWrapOff = false;
  l.placesRow = 57;
  return oneSheet(QStringLiteral("跳远"), l);
}

workbook::Workbook highJumpBlankSheet() {
  ScoreSheetLayout l;
  l.title = QStringLiteral("跳高成绩记录表");
  l.lastCol = 28;
  l.titleLastCol = 27;
  l.labels = {{1, QStringLiteral("组别：")}, {8, QStringLiteral("项目：")}, {24, QStringLiteral("日期：")}};
  l.headings = {{1, QStringLiteral("顺序")},     {2, QStringLiteral("号码")},     {3, QStringLiteral("姓名")},
                {25, QStringLiteral("失败次数")}, {26, QStringLiteral("比赛成绩")}, {27, QStringLiteral("名次")},
                {28, QStringLiteral("备注")}};
  for (int from = 4; from <= 22; from += 3) l.headingMerges << qMakePair(from, from + 2);
  l.athletes = 24;
  l.rowsPerAthlete = 2;
  l.athleteMerges = {1, 2, 3, 25, 26, 27, 28};
  l.gridLastRow = 55;
  // The block numbers take the sheet's centring; no alignment step of their own.
  l.orderFirstRow = 0;
  l.narrowLast = 28;
  l.slimFirst = 4;
  l.slimLast = 24;
  l.slim = 0.2;
  l.titleAlignedAgain = false;
  l.placesRow = 57;
  l.placesHeadings = {{{1, 1}, QStringLiteral("名次")},   {{2, 2}, QStringLiteral("号码")},
                      {{3, 3}, QStringLiteral("姓名")},   {{4, 6}, QStringLiteral("单位")},
                      {{7, 9}, QStringLiteral("成绩")},   {{10, 12}, QStringLiteral("备注")},
                      {{13, 15}, QStringLiteral("签字:")}};
  return oneSheet(QStringLiteral("跳高"), l);
}

}  // namespace chair::field_sheets
