// The blank score sheets of the 田赛空白表 menu: what the three commands write
// (read back from the saved workbooks) and the formats each sheet is built with.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>

#include <algorithm>

#include "chair/field_sheets/score_sheet.h"
#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair_fixture.h"
#include "platform/workbook/workbook.h"

using namespace chair;
using workbook::CellRange;
using workbook::HAlign;
using workbook::Line;
using workbook::VAlign;

namespace {

// Reads from the first sheet of the saved file. An empty cell comes back as "<empty>" and a value
// that is not a string gets a leading "#", so a number 1 reads "#1" and cannot pass for the
// expected text " 1". The reference is dereferenced unchecked and must be a valid cell name.
QString text(const workbook::WorkbookReader& r, const QString& ref) {
  const auto rc = workbook::parseCellName(ref);
  const QVariant v = r.cell(0, rc->first, rc->second);
  return v.isNull() ? QStringLiteral("<empty>") : v.typeId() == QMetaType::QString ? v.toString() : "#" + v.toString();
}

// Matches the exact range: a cell or block lying inside a larger merge does not count as merged.
bool merged(const workbook::Sheet& s, const QString& address) {
  const CellRange r = *CellRange::parse(address);
  return std::find(s.merges().begin(), s.merges().end(), r) != s.merges().end();
}

// Expected values are written in this order. {M, T, M, T} is medium left, thin right, medium top,
// thin bottom, which is a top left corner.
struct Sides {
  Line left, right, top, bottom;
};
Sides sides(const workbook::Sheet& s, const QString& ref) {
  const auto rc = workbook::parseCellName(ref);
  const workbook::Style st = s.style(rc->first, rc->second);
  return {st.left, st.right, st.top, st.bottom};
}
bool operator==(const Sides& a, const Sides& b) {
  return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}
constexpr Line N = Line::None, T = Line::Thin, M = Line::Medium;

}  // namespace

class BlankSheetsTest : public ChairTest {
 protected:
  BlankSheetsTest() : ChairTest("blank_sheets", Databases::Chair) {}
};

// What a judge sees: the values of every named cell, read back from the file
// each menu command writes, and the cells that stay empty around them.
TEST_F(BlankSheetsTest, EachCommandWritesItsOneSheet) {
  insert("项目", {"项目码"}, {"跳高"});
  insert("分组", {"组码"}, {"男甲"});
  FrmChair& w = loadForm<FrmChair>();
  ASSERT_TRUE(w.loadSucceeded());
  struct Case {
    QAction* action;
    QString sheet;
    QList<QPair<QString, QString>> cells;
  };
  // The row numbers follow from the rows per athlete. Throws use one row each from row 6, so
  // athlete 40 is in row 45. Both jumps use two rows, so athlete 24 is in row 6 + 2 * 23 = 52 and
  // A7 reads empty. The eight placings follow their heading: rows 48 to 55 for throws, 58 to 65
  // for the jumps.
  const QList<Case> cases{
      {w.mnuTou,
       "投掷",
       {{"B1", "投掷成绩记录表"}, {"A4", "组别："},   {"F4", "项目："},   {"J4", "日期："},  {"A5", "顺序"},
        {"G5", "最好成绩"},       {"N5", "备注"},     {"A6", " 1"},       {"A7", " 2"},      {"A45", " 40"},
        {"A46", "<empty>"},       {"A47", "名次"},    {"G47", "签字:"},   {"A48", " 1"},     {"A55", " 8"},
        {"A56", "<empty>"},       {"H47", "<empty>"}, {"O5", "<empty>"}}},
      {w.mnuYuan,
       "跳远",
       {{"B1", "跳远成绩记录表"}, {"F4", "项目："},  {"L5", "比赛成绩"}, {"A6", " 1"},     {"A7", "<empty>"},
        {"A8", " 2"},             {"A52", " 24"},     {"A54", "<empty>"}, {"A56", "<empty>"}, {"A57", "名次"},
        {"D57", "单位"},          {"A58", " 1"},      {"A65", " 8"}}},
      {w.mnuGao,
       "跳高",
       {{"B1", "跳高成绩记录表"}, {"A4", "组别："},  {"H4", "项目："},   {"X4", "日期："},   {"C5", "姓名"},
        {"D5", "<empty>"},        {"Y5", "失败次数"}, {"AB5", "备注"},    {"A6", " 1"},       {"A52", " 24"},
        {"A54", "<empty>"},       {"A57", "名次"},    {"D57", "单位"},    {"G57", "成绩"},    {"J57", "备注"},
        {"M57", "签字:"},         {"A58", " 1"},      {"A65", " 8"}}},
  };
  QStringList written;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet.toStdString());
    ASSERT_TRUE(c.action->isEnabled());
    // Taken before the trigger so that a command which writes nothing is caught here, instead of
    // the previous command's file being read as its result.
    const QString before = newestExport();
    c.action->trigger();
    const QString file = newestExport();
    ASSERT_NE(file, before);
    written << file;
    workbook::WorkbookReader r;
    ASSERT_TRUE(r.open(file));
    EXPECT_EQ(r.sheetNames(), QStringList{c.sheet});
    for (const auto& [ref, want] : c.cells) EXPECT_EQ(text(r, ref).toStdString(), want.toStdString()) << ref.toStdString();
  }
  EXPECT_TRUE(prompts().texts().isEmpty());

  // A second run writes a file of its own and leaves the first as it was.
  w.mnuTou->trigger();
  EXPECT_NE(newestExport(), written.first());
  EXPECT_TRUE(QFileInfo::exists(written.first()));
}

// Builds the workbooks directly, with no window, database or saved file, and checks first what the
// two sheets share and then where they differ. Rows and columns count from 1, so style(1, 2) is
// B1.
TEST(BlankSheets, ThrowsAndLongJumpFormats) {
  const workbook::Workbook throws = field_sheets::throwsBlankSheet();
  const workbook::Workbook jump = field_sheets::longJumpBlankSheet();
  const workbook::Sheet& t = throws.sheet(0);
  const workbook::Sheet& j = jump.sheet(0);
  for (const workbook::Sheet* s : {&t, &j}) {
    EXPECT_EQ(s->defaultHAlign(), HAlign::Center);
    EXPECT_EQ(s->defaultVAlign(), VAlign::Center);
    EXPECT_DOUBLE_EQ(s->columnWidth(1), workbook::Sheet::kStandardColumnWidth * 0.6);
    // Column 14 (N) is the last of the table and 15 (O) the first outside it, so the pair pins
    // where the narrow width ends.
    EXPECT_DOUBLE_EQ(s->columnWidth(14), workbook::Sheet::kStandardColumnWidth * 0.6);
    EXPECT_DOUBLE_EQ(s->columnWidth(15), workbook::Sheet::kStandardColumnWidth);
    EXPECT_TRUE(merged(*s, "B1:M2"));
    EXPECT_EQ(s->style(1, 2).fontSize, 18.0);
    EXPECT_EQ(s->style(2, 13).fontSize, 18.0);
    EXPECT_EQ(s->style(1, 2).hAlign, HAlign::Center);
    EXPECT_EQ(s->style(1, 2).wrap, false);
    // General is set on the heading cell itself and overrides the sheet's centring. That differs
    // from a format without a value, as checked for the font size of A3 below, where the cell sets
    // nothing of its own.
    EXPECT_EQ(s->style(5, 2).hAlign, HAlign::General);
    EXPECT_EQ(s->style(5, 2).wrap, true);
    EXPECT_FALSE(s->style(3, 1).fontSize.has_value());
  }
  // Throws: one row an athlete, nothing merged below the title.
  EXPECT_EQ(t.merges().size(), 1u);
  EXPECT_EQ(t.style(5, 1).hAlign, HAlign::General);  // "顺序" stays with its heading row
  EXPECT_EQ(t.style(6, 1).hAlign, HAlign::Center);
  EXPECT_EQ(t.style(6, 1).wrap, false);
  // Long jump: eight columns merged over each athlete's two rows; the
  // attempts stay two cells; "顺序" centred with the order numbers.
  EXPECT_EQ(j.merges().size(), 1u + 8 * 24);
  // A6, C52 and N52 cover the first and last athletes. The refused list below holds attempt
  // columns D and K, the heading row, and row 54 just past athlete 24.
  for (const char* m : {"A6:A7", "C52:C53", "G6:G7", "H8:H9", "L6:L7", "N52:N53"}) EXPECT_TRUE(merged(j, m)) << m;
  for (const char* m : {"D6:D7", "K6:K7", "A5:A6", "A54:A55"}) EXPECT_FALSE(merged(j, m)) << m;
  EXPECT_EQ(j.style(5, 1).hAlign, HAlign::Center);
  EXPECT_EQ(j.style(5, 1).wrap, true);
  EXPECT_FALSE(j.style(6, 1).wrap.has_value());

  // Borders: thin inside, medium outline, nothing outside either block.
  struct B {
    const workbook::Sheet* s;
    const char* ref;
    Sides want;
  };
  // Each block is probed at corners and just outside. For throws, A5, N5, A45 and N45 are the
  // table's corners, F20 is inside, A46 is the gap row and O20 is past the last column. A47 and
  // G55 are opposite corners of the placings block, and H50 lies to its right.
  const QList<B> borders{
      {&t, "A5", {M, T, M, T}},  {&t, "N5", {T, M, M, T}},  {&t, "F20", {T, T, T, T}}, {&t, "A45", {M, T, T, M}},
      {&t, "N45", {T, M, T, M}}, {&t, "A46", {N, N, N, N}}, {&t, "O20", {N, N, N, N}}, {&t, "A47", {M, T, M, T}},
      {&t, "G55", {T, M, T, M}}, {&t, "H50", {N, N, N, N}}, {&j, "A53", {M, T, T, M}}, {&j, "A54", {N, N, N, N}},
      {&j, "A57", {M, T, M, T}}, {&j, "G65", {T, M, T, M}}, {&j, "A56", {N, N, N, N}}};
  // Sides has no stream output, so the sheet name and cell reference are what identify a failing
  // case.
  for (const B& b : borders) EXPECT_TRUE(sides(*b.s, b.ref) == b.want) << b.s->name().toStdString() << ' ' << b.ref;
  EXPECT_EQ(t.selection(), CellRange::parse("A47:G55"));
  EXPECT_EQ(j.selection(), CellRange::parse("A57:G65"));
  EXPECT_EQ(t.style(48, 1).hAlign, HAlign::Center);
}

TEST(BlankSheets, HighJumpFormats) {
  const workbook::Workbook book = field_sheets::highJumpBlankSheet();
  const workbook::Sheet& s = book.sheet(0);
  const double standard = workbook::Sheet::kStandardColumnWidth;
  for (int c : {1, 3, 25, 28}) EXPECT_DOUBLE_EQ(s.columnWidth(c), standard * 0.6) << c;
  // Columns 4 to 24 are 7 * 3 = 21 attempt columns at a fifth of the narrow width, 0.12 of the
  // standard one.
  for (int c : {4, 14, 24}) EXPECT_DOUBLE_EQ(s.columnWidth(c), standard * 0.6 * 0.2) << c;
  EXPECT_DOUBLE_EQ(s.columnWidth(29), standard);
  EXPECT_TRUE(merged(s, "B1:AA2"));
  EXPECT_EQ(s.style(2, 27).fontSize, 18.0);
  // Seven bar heights over three attempt columns each, in the heading row only.
  for (const char* m : {"D5:F5", "G5:I5", "V5:X5"}) EXPECT_TRUE(merged(s, m)) << m;
  for (const char* m : {"A6:A7", "C52:C53", "Y6:Y7", "AB52:AB53", "D57:F57", "M65:O65", "J60:L60"})
    EXPECT_TRUE(merged(s, m)) << m;
  for (const char* m : {"D6:D7", "X52:X53", "A54:A55", "A5:A6"}) EXPECT_FALSE(merged(s, m)) << m;
  // One title, seven bar heights, the seven columns outside the attempts (28 - 21) for 24
  // athletes, and four three-column groups over the placings heading and its eight rows: 1 + 7 +
  // 168 + 36 = 212.
  EXPECT_EQ(s.merges().size(), 1u + 7 + 7 * 24 + 4 * 9);
  EXPECT_EQ(s.style(5, 1).hAlign, HAlign::General);
  EXPECT_EQ(s.style(5, 28).wrap, true);
  EXPECT_FALSE(s.style(6, 1).hAlign.has_value());  // the sheet's centring
  EXPECT_EQ(s.style(58, 1).hAlign, HAlign::Center);
  EXPECT_TRUE(sides(s, "A5") == (Sides{M, T, M, T}));
  // The outline runs to row 55, two rows beyond the last athlete in 52 and 53. Rows 54 and 55 are
  // therefore ruled like the grid but have no order number and no merged cells.
  EXPECT_TRUE(sides(s, "AB55") == (Sides{T, M, T, M}));
  EXPECT_TRUE(sides(s, "D54") == (Sides{T, T, T, T}));
  EXPECT_TRUE(sides(s, "A56") == (Sides{N, N, N, N}));
  EXPECT_TRUE(sides(s, "O65") == (Sides{T, M, T, M}));
  EXPECT_TRUE(sides(s, "P60") == (Sides{N, N, N, N}));
}
