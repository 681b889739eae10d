/*
 * Fills a worksheet with a field judges' score sheet: title, labels, heading row, one block per
 * athlete and a table of eight places below. The kinds differ by data: sixAttempts and barHeights
 * give the two base layouts, the blank-sheet functions and recordingLayout adjust rows and widths,
 * and buildScoreSheet turns the result into cells. Later steps there override earlier ones on the
 * same cells, so sheet defaults come first and narrower alignments after them. Headings stand in
 * row 5 and athletes start in row 6; a layout's last grid row and places row have to agree with
 * its athlete count.
 */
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

// First row of athlete i, counted from 1. Both forms put athlete 1 in row 6; with two rows each,
// athlete 3 starts at 2 * 3 + 4 = 10 and also takes row 11, with one row each it has row 8.
int athleteRow(const ScoreSheetLayout& l, int i) { return l.rowsPerAthlete == 2 ? 2 * i + 4 : i + 5; }

// Column 0 means the layout has no place for this text, as for the unit on a sheet without a unit
// column.
void putText(Sheet& s, int row, int col, const QString& text) {
  if (col > 0 && !text.isEmpty()) s.setText(row, col, text);
}

}  // namespace

void buildScoreSheet(Sheet& s, const ScoreSheetLayout& l, const QVector<AthleteSlot>& lineup) {
  if (l.sheetCentred) {
    s.setDefaultHAlign(HAlign::Center);
    s.setDefaultVAlign(VAlign::Center);
  }
  // Factors multiply where spans overlap: {1, 28, 0.6} followed by {4, 24, 0.2} leaves columns 4
  // to 24 at 0.12 of their starting width and the rest at 0.6.
  for (const WidthStep& w : l.widths)
    for (int c = w.first; c <= w.last; ++c) s.setColumnWidth(c, s.columnWidth(c) * w.factor);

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

  // Last row of the athletes' blocks: 24 athletes of two rows end at 2 * 24 + 4 + 1 = 53. With no
  // athletes it is 5, the heading row itself.
  const int lastAthleteRow = std::max(5, athleteRow(l, l.athletes) + l.rowsPerAthlete - 1);
  // With one row per athlete a merge would swallow the next athlete's row, so athleteMerges counts
  // for the two-row form alone.
  if (l.rowsPerAthlete == 2)
    for (int col : l.athleteMerges)
      for (int i = 1; i <= l.athletes; ++i) s.merge(CellRange(athleteRow(l, i), col, athleteRow(l, i) + 1, col));
  for (int i = 1; i <= l.athletes; ++i) {
    const int row = athleteRow(l, i);
    s.setText(row, 1, numberText(i));
    // A lineup shorter than the athlete count leaves the remaining blocks with just their order
    // number; the blank sheets pass no lineup at all.
    if (i <= lineup.size()) {
      const AthleteSlot& a = lineup[i - 1];
      putText(s, row, l.bibCol, a.bib);
      putText(s, row, l.nameCol, a.name);
      putText(s, row, l.unitCol, a.unit);
    }
  }
  // The grid's end is set apart from the athletes': on the blank high-jump sheet the blocks end at
  // row 53 and the borders run on to 55.
  const CellRange grid(5, 1, std::max(l.gridLastRow, 5), l.lastCol);
  if (l.gridGeneral) {
    s.setHAlign(grid, HAlign::General);
    s.setVAlign(grid, VAlign::Center);
  }
  // Follows the grid's alignment because column A lies inside the grid and the later setting wins.
  if (l.orderFirstRow > 0) {
    const CellRange order(l.orderFirstRow, 1, lastAthleteRow, 1);
    s.setHAlign(order, HAlign::Center);
    s.setVAlign(order, VAlign::Center);
    if (l.orderWrapOff) s.setWrap(order, false);
  }
  border(s, grid);

  // Where sheetCentred is off, this is the step that centres the title.
  if (l.titleAlignedAgain) {
    s.setHAlign(title, HAlign::Center);
    s.setVAlign(title, VAlign::Center);
    s.setWrap(title, false);
  }

  const int p = l.placesRow;
  int placesLastCol = 1;
  for (const auto& [span, text] : l.placesHeadings) {
    const auto [from, to] = span;
    // The span is merged row by row, heading and eight places alike, so each place keeps its own
    // cell under the heading.
    if (to > from)
      for (int r = p; r <= p + 8; ++r) s.merge(CellRange(r, from, r, to));
    s.setText(p, from, text);
    placesLastCol = std::max(placesLastCol, to);
  }
  // A given width may pass the last heading: with 8 against headings ending in column 7, the
  // border takes in one more column.
  if (l.placesLastCol > 0) placesLastCol = l.placesLastCol;
  for (int place = 1; place <= 8; ++place) {
    s.setText(p + place, 1, numberText(place));
    s.setHAlign(CellRange(p + place, 1), HAlign::Center);
  }
  const CellRange places(p, 1, p + 8, placesLastCol);
  border(s, places);
  if (l.selectPlaces) s.setSelection(places);
}

namespace {

const QList<QPair<QPair<int, int>, QString>> kSevenPlaceHeadings{
    {{1, 1}, QStringLiteral("名次")}, {{2, 2}, QStringLiteral("号码")}, {{3, 3}, QStringLiteral("姓名")},
    {{4, 4}, QStringLiteral("单位")}, {{5, 5}, QStringLiteral("成绩")}, {{6, 6}, QStringLiteral("备注")},
    {{7, 7}, QStringLiteral("签字:")}};

// The high-jump places table: unit, mark, remark and signature over three
// columns each.
const QList<QPair<QPair<int, int>, QString>> kHighJumpPlaceHeadings{
    {{1, 1}, QStringLiteral("名次")}, {{2, 2}, QStringLiteral("号码")},   {{3, 3}, QStringLiteral("姓名")},
    {{4, 6}, QStringLiteral("单位")}, {{7, 9}, QStringLiteral("成绩")},   {{10, 12}, QStringLiteral("备注")},
    {{13, 15}, QStringLiteral("签字:")}};

const QString kHighJumpTitle = QStringLiteral("跳高成绩记录表");

QList<QPair<int, QString>> numbered(const QStringList& headings, int first = 1) {
  QList<QPair<int, QString>> out;
  for (int c = 0; c < headings.size(); ++c) out << qMakePair(first + c, headings[c]);
  return out;
}

// The frame the throws and long-jump sheets share, and the recording sheets
// of the other field events: six attempts, best and final marks.
ScoreSheetLayout sixAttempts(const QString& title, bool withUnit) {
  ScoreSheetLayout l;
  l.title = title;
  // The unit column goes in as column 4, so each column after the name moves right by u.
  const int u = withUnit ? 1 : 0;
  l.lastCol = 14 + u;
  l.titleLastCol = 13;
  l.labels = {{1, QStringLiteral("组别：")}, {6, QStringLiteral("项目：")}, {10, QStringLiteral("日期：")}};
  QStringList headings{"顺序", "号码", "姓名", "第1次", "第2次", "第3次", "最好成绩",
                       "决赛成绩", "第4次", "第5次", "第6次", "比赛成绩", "名次", "备注"};
  if (withUnit) headings.insert(3, QStringLiteral("单位"));
  l.headings = numbered(headings);
  // The columns left out, 4 to 6 and 9 to 11 before the shift, are the six attempts; they keep two
  // separate cells per athlete.
  l.athleteMerges = {1, 2, 3, 7 + u, 8 + u, 12 + u, 13 + u, 14 + u};
  if (withUnit) l.athleteMerges.insert(3, 4);
  l.widths = {{1, 14, 0.6}};
  l.placesHeadings = kSevenPlaceHeadings;
  return l;
}

// The frame of the high-jump sheets: seven bar heights of three attempts.
ScoreSheetLayout barHeights(bool withUnit) {
  ScoreSheetLayout l;
  l.title = kHighJumpTitle;
  const int u = withUnit ? 1 : 0;
  l.lastCol = 28 + u;
  l.titleLastCol = 27;
  l.labels = {{1, QStringLiteral("组别：")}, {8, QStringLiteral("项目：")}, {24, QStringLiteral("日期：")}};
  l.headings = numbered({"顺序", "号码", "姓名"});
  if (withUnit) l.headings << qMakePair(4, QStringLiteral("单位"));
  l.headings << numbered({"失败次数", "比赛成绩", "名次", "备注"}, 25 + u);
  // Seven spans of three columns, 4-6 up to 22-24 without the unit column. They get no heading
  // text, which leaves room to write in the bar heights.
  for (int from = 4 + u; from <= 22 + u; from += 3) l.headingMerges << qMakePair(from, from + 2);
  l.rowsPerAthlete = 2;
  l.athleteMerges = {1, 2, 3};
  if (withUnit) l.athleteMerges << 4;
  l.athleteMerges << 25 + u << 26 + u << 27 + u << 28 + u;
  // The block numbers take the sheet's centring; no alignment step of their own.
  l.orderFirstRow = 0;
  l.titleAlignedAgain = false;
  l.placesHeadings = kHighJumpPlaceHeadings;
  return l;
}

workbook::Workbook oneSheet(const QString& name, const ScoreSheetLayout& l) {
  workbook::Workbook book;
  buildScoreSheet(book.addSheet(name), l);
  return book;
}

}  // namespace

workbook::Workbook throwsBlankSheet() {
  ScoreSheetLayout l = sixAttempts(QStringLiteral("投掷成绩记录表"), false);
  l.athletes = 40;
  l.rowsPerAthlete = 1;
  l.athleteMerges.clear();
  l.gridLastRow = 45;
  l.orderFirstRow = 6;
  l.orderWrapOff = true;
  l.placesRow = 47;
  return oneSheet(QStringLiteral("投掷"), l);
}

workbook::Workbook longJumpBlankSheet() {
  ScoreSheetLayout l = sixAttempts(QStringLiteral("跳远成绩记录表"), false);
  l.athletes = 24;
  l.rowsPerAthlete = 2;
  l.gridLastRow = 53;
  l.orderFirstRow = 5;
  l.orderWrapOff = false;
  l.placesRow = 57;
  return oneSheet(QStringLiteral("跳远"), l);
}

workbook::Workbook highJumpBlankSheet() {
  ScoreSheetLayout l = barHeights(false);
  l.athletes = 24;
  l.gridLastRow = 55;
  l.widths = {{1, 28, 0.6}, {4, 24, 0.2}};
  l.placesRow = 57;
  return oneSheet(QStringLiteral("跳高"), l);
}

// Fits a base layout to the number of athletes. Two rows each from row 6 on end at 2 * n + 5, so
// the grid closes with the last athlete; for 10 athletes it ends at row 25 and the places table
// starts at row 30 for high jump, 29 otherwise.
ScoreSheetLayout recordingLayout(bool highJump, bool withUnit, const QString& event, const QString& group,
                                 int athletes) {
  ScoreSheetLayout l = highJump ? barHeights(withUnit) : sixAttempts(QStringLiteral("田赛成绩记录表"), withUnit);
  const int n = athletes;
  l.athletes = n;
  l.rowsPerAthlete = 2;
  l.gridLastRow = 2 * n + 5;
  // Group and event stand beside their labels, from column B on.
  l.labels[0] = qMakePair(2, l.labels[0].second + group);
  // Relies on the label order both base layouts share: group first, event second.
  l.labels[1].second += event;
  l.selectPlaces = false;
  l.bibCol = 2;
  l.nameCol = 3;
  l.unitCol = withUnit ? 4 : 0;
  if (highJump) {
    l.placesRow = 2 * n + 10;
    if (withUnit) {
      l.gridGeneral = true;
      // These spans don't overlap, so the factors are final; the variant below reaches 0.12 for
      // the attempts as 0.6 * 0.2.
      l.widths = {{1, 1, 0.36}, {2, 3, 0.78}, {4, 4, 1.5}, {5, 25, 0.12}, {26, 28, 0.6}};
    } else {
      l.widths = {{1, 28, 0.6}, {4, 24, 0.2}, {2, 3, 1.5}};
    }
  } else {
    l.sheetCentred = false;
    l.orderFirstRow = 5;
    l.orderWrapOff = false;
    l.placesRow = 2 * n + 9;
    l.placesLastCol = 8;
    l.widths = {{1, 14, 0.6}, {2, 3, 1.5}};
    if (withUnit) l.widths << WidthStep{1, 1, 0.7} << WidthStep{4, 4, 2.5};
  }
  return l;
}

// The athlete count comes from the lineup itself, so each slot gets a block and no spare blocks
// follow.
void buildRecordingSheet(Sheet& sheet, bool highJump, bool withUnit, const QString& event, const QString& group,
                         const QVector<AthleteSlot>& lineup) {
  buildScoreSheet(sheet, recordingLayout(highJump, withUnit, event, group, int(lineup.size())), lineup);
}

}  // namespace chair::field_sheets
