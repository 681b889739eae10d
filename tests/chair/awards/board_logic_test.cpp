// The board's layout, heat list entries, texts and rotation, without a window.
#include <gtest/gtest.h>

#include "chair/awards/board_logic.h"
#include "chair/mainwindow/heat_row.h"

using namespace chair::awards;

namespace {
// Board sizes are passed in twips, so the screen height has to be as well: 11520.
constexpr int kScreen768 = 768 * 15;  // a 768-pixel screen at 15 twips a pixel
}

// A window is laid out as soon as its width reaches 5000 or its height 4000. The cases step over
// each limit by one twip, then check the arithmetic at design size and maximised.
TEST(BoardLayout, ThresholdsAndArithmetic) {
  struct Case {
    int w, h;
    bool laidOut, big;
  } cases[] = {
      {4999, 3999, false, false},  // both under: nothing changes
      {4999, 4000, true, false},   // high enough alone
      {5000, 3999, true, false},   // wide enough alone
      {8850, 6390, true, false},   // design size: 6390 < 0.6 * 11520
      {15360, 11520, true, true},  // maximised
  };
  for (const Case& k : cases) {
    const BoardLayout l = boardLayout(k.w, k.h, kScreen768);
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h);
    EXPECT_EQ(l.laidOut, k.laidOut);
    // With no earlier layout passed in, a window too small on both counts gets the design layout
    // unchanged, and its laidOut is false as well.
    if (!l.laidOut) {
      BoardLayout expected = designBoardLayout();
      EXPECT_EQ(l, expected);
      continue;
    }
    // The board is 14 rows high and 9 columns wide. The row height keeps its fraction while the
    // column is rounded to a whole twip: 8850 x 6390 gives h of about 456.43 and c = 983 (from
    // 983.33). Rounding h too would shift the lower rows.
    const double h = k.h / 14.0;
    const int c = static_cast<int>(std::lround(k.w / 9.0));
    // The title is 5655 wide and centred: at a width of 8850 its left edge is 4425 - 2827.5 =
    // 1597.5.
    EXPECT_DOUBLE_EQ(l.title.left, k.w / 2.0 - 5655 / 2.0);
    EXPECT_DOUBLE_EQ(l.title.top, 0.6 * h);
    EXPECT_DOUBLE_EQ(l.line1Y, 3.6 * h);
    EXPECT_DOUBLE_EQ(l.line2Y, 4.8 * h);
    EXPECT_EQ(l.lineX1, c);
    EXPECT_EQ(l.lineX2, k.w - c);
    // The third remark starts at 4.5 columns plus 80, which is 4503.5 for c = 983.
    EXPECT_DOUBLE_EQ(l.rem[2].left, 3 * 1.5 * c + 80);
    EXPECT_DOUBLE_EQ(l.heading[6].left, 7 * c);
    EXPECT_DOUBLE_EQ(l.heading[0].top, 4 * h + 30);
    EXPECT_DOUBLE_EQ(l.mc[3].top, 8 * h);
    EXPECT_DOUBLE_EQ(l.cj[7].height, h);
    EXPECT_DOUBLE_EQ(l.cj[0].left, 6.3 * c);
    EXPECT_DOUBLE_EQ(l.dc[0].left, 2 * c);
    EXPECT_DOUBLE_EQ(l.hm[0].left, 3 * c);
    if (k.big) {
      EXPECT_EQ(l.laneFont, 16);
      EXPECT_EQ(l.headingFont, 16);
      EXPECT_EQ(l.remFont, 16);
      EXPECT_DOUBLE_EQ(l.rem[0].height, h);
      EXPECT_DOUBLE_EQ(l.rem[0].top, l.line1Y - h - 300);
      EXPECT_DOUBLE_EQ(l.xm[0].left, 3.8 * c);
      EXPECT_DOUBLE_EQ(l.xm[0].width, c);
      EXPECT_DOUBLE_EQ(l.dw[0].left, 4.8 * c);
      EXPECT_DOUBLE_EQ(l.dw[0].width, c + 50);
    } else {
      // A font size of 0 means that no big type has been set.
      EXPECT_EQ(l.laneFont, 0);
      // 255 is the remark's own height and 100 the gap above the line. The restore test below
      // checks the same rule with the height that a big layout leaves behind.
      EXPECT_DOUBLE_EQ(l.rem[0].top, l.line1Y - 255 - 100);
      EXPECT_DOUBLE_EQ(l.xm[0].left, 4 * c);
      EXPECT_DOUBLE_EQ(l.xm[0].width, 900);
      EXPECT_DOUBLE_EQ(l.dw[0].left, 5 * c);
    }
  }
  // Big means strictly taller than 0.6 of the screen.
  EXPECT_EQ(boardLayout(8850, 6912, kScreen768).laneFont, 0);
  // 0.6 * 11520 is exactly 6912, so a single twip more switches the big type on.
  EXPECT_EQ(boardLayout(8850, 6913, kScreen768).laneFont, 16);
}

// The fourth argument is the layout the board has now. An ordinary layout does not reset the type
// sizes, label widths and remark height that a big one set, so a board that was once maximised
// keeps them at design size.
TEST(BoardLayout, RestoreKeepsBigFontsAndWidths) {
  const BoardLayout big = boardLayout(15360, 11520, kScreen768);
  const BoardLayout restored = boardLayout(8850, 6390, kScreen768, big);
  const int c = static_cast<int>(std::lround(8850 / 9.0));
  EXPECT_EQ(restored.laneFont, 16);
  EXPECT_EQ(restored.headingFont, 16);
  EXPECT_EQ(restored.remFont, 16);
  EXPECT_DOUBLE_EQ(restored.xm[0].width, big.xm[0].width);
  EXPECT_DOUBLE_EQ(restored.dw[0].width, big.dw[0].width);
  EXPECT_DOUBLE_EQ(restored.rem[0].height, big.rem[0].height);
  // Positions and row heights follow the new size.
  EXPECT_DOUBLE_EQ(restored.xm[0].left, 4 * c);
  EXPECT_DOUBLE_EQ(restored.mc[0].height, 6390 / 14.0);
  // The kept height moves the top up: 1643.14 - 822.86 - 100 is about 720.29, where a fresh design
  // layout subtracts only 255 and 100.
  EXPECT_DOUBLE_EQ(restored.rem[0].top, restored.line1Y - big.rem[0].height - 100);
  // Too small afterwards: the last layout stays.
  const BoardLayout kept = boardLayout(3000, 3000, kScreen768, restored);
  EXPECT_FALSE(kept.laidOut);
  // Apart from the cleared flag, every field must equal the layout passed in.
  BoardLayout expected = restored;
  expected.laidOut = false;
  EXPECT_EQ(kept, expected);
}

TEST(BoardLayout, WideAndFlatWindows) {
  // No 16-bit overflow on a very wide window.
  const BoardLayout wide = boardLayout(400000, 6000, kScreen768);
  // 400000 / 9 rounds to 44444, so this edge lies at 222220, far beyond what 16 bits hold.
  EXPECT_DOUBLE_EQ(wide.dw[0].left, 5 * std::lround(400000 / 9.0));
  EXPECT_GT(wide.cj[0].left, 32767);
  // A flat window gives the headings no negative height.
  const BoardLayout flat = boardLayout(6000, 700, kScreen768);
  // Rows are only 700 / 14 = 50 twips high here. The width of 6000 is enough by itself to have the
  // window laid out.
  EXPECT_EQ(flat.heading[0].height, 0);
}

// heatNumberOfEntry has to recover the number from the very text heatListEntry builds, so the two
// must agree on the marks around it. A Null field becomes empty text but its separating blanks
// stay, which is why the third entry ends in two blanks.
TEST(HeatList, EntryAndHeatNumber) {
  struct Case {
    QVariant heat, event, group, round;
    QString entry, number;
  } cases[] = {
      {"12", "100米", "男甲", "预赛", "第12小组-----100米 男甲 预赛", "12"},
      {3, "五项%100米", "女乙", "决赛", "第3小组-----五项%100米 女乙 决赛", "3"},
      {"7", QVariant(), QVariant(), QVariant(), "第7小组-----  ", "7"},
      {QVariant(), "跳远", "男甲", QVariant(), "第小组-----跳远 男甲 ", ""},
  };
  for (const Case& k : cases) {
    const QString e = heatListEntry(k.heat, k.event, k.group, k.round);
    EXPECT_EQ(e, k.entry);
    EXPECT_EQ(heatNumberOfEntry(e), k.number);
  }
  // The text between the two marks comes back untrimmed.
  EXPECT_EQ(heatNumberOfEntry("第 5 小组"), " 5 ");
}

namespace {
// One row that covers the different kinds of cell: six lanes with padded texts, a seventh with
// nothing but a stored place of "0", and an eighth left Null.
QVariantList heatRow(const QVariant& heat, const QVariant& event) {
  // Sized up front, so columns not assigned below stay Null.
  QVariantList r(chair::heatrow::kColumns);
  r[chair::heatrow::kHeat] = heat;
  r[chair::heatrow::kEvent] = event;
  r[chair::heatrow::kGroup] = "男甲";
  r[chair::heatrow::kRound] = "决赛";
  for (int n = 1; n <= 6; ++n) {
    r[chair::heatrow::name(n)] = QStringLiteral(" 张%1 ").arg(n);
    r[chair::heatrow::unit(n)] = QStringLiteral("一中 ");
    r[chair::heatrow::bib(n)] = QStringLiteral("0%1").arg(n);
    r[chair::heatrow::result(n)] = QStringLiteral("  12.%1 ").arg(n);
    r[chair::heatrow::place(n)] = QString::number(n);
  }
  r[chair::heatrow::place(7)] = "0";  // a lane without a place, as stored
  return r;                            // lane 8 all Null
}
}  // namespace

TEST(BoardTexts, FromOneHeatRow) {
  const BoardTexts t = boardTexts("4", heatRow("4", "100米"));
  EXPECT_EQ(t.rem[0], "第 4 小组");
  EXPECT_EQ(t.rem[1], "项目： 100米");
  EXPECT_EQ(t.rem[2], "分组： 男甲");
  EXPECT_EQ(t.rem[3], "决赛");
  EXPECT_EQ(t.firstHeading, "名次");
  EXPECT_EQ(t.xm[0], " 张1 ");  // names and units verbatim
  EXPECT_EQ(t.dw[0], "一中 ");
  EXPECT_EQ(t.cj[0], "12.1");   // the result trimmed
  EXPECT_EQ(t.hm[5], "06");
  EXPECT_EQ(t.mc[2], "3");
  EXPECT_EQ(t.mc[6], "0");
  EXPECT_EQ(t.xm[7], "");
  EXPECT_EQ(t.mc[7], "");
  // These numbers come from the lane's position and not from the row, so they stand even for lane
  // 8, which has no data.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(t.dc[k], QStringLiteral(" %1").arg(k + 1));

  EXPECT_EQ(boardTexts("5", heatRow("5", "五项%跳远")).firstHeading, "评分");
}

// The heat number comes from the caller, so the first remark is still filled when no row is found.
// The captions stay and whatever the row would have supplied is empty.
TEST(BoardTexts, HeatNoLongerInTable) {
  const BoardTexts t = boardTexts("9", std::nullopt);
  EXPECT_EQ(t.rem[0], "第 9 小组");
  EXPECT_EQ(t.rem[1], "项目： ");
  EXPECT_EQ(t.rem[2], "分组： ");
  EXPECT_EQ(t.rem[3], "");
  EXPECT_EQ(t.dc[7], " 8");
  EXPECT_EQ(t.xm[0], "");
  EXPECT_EQ(t.mc[0], "");
  EXPECT_EQ(t.firstHeading, "名次");
}

// Zero and no value are different results. A cancelled, empty or unreadable answer gives 0, while
// a number outside 0 to 32 gives nullopt, which the picker treats as a refusal.
TEST(Rotation, IntervalAnswers) {
  struct Case {
    std::optional<QString> answer;
    std::optional<int> seconds;
  } cases[] = {
      {"5", 5},     {"2.5", 2},   {"3.5", 4},   {"32", 32},        {"0", 0},
      {"", 0},      {"abc", 0},   {std::nullopt, 0}, {"33", std::nullopt}, {"-1", std::nullopt},
      {"99999", std::nullopt}, {" 7秒", 7}, {"32.4", 32}, {"-0.4", 0},
  };
  // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Rounding comes before the
  // range check, which lets 32.4 pass as 32 and -0.4 as 0. Text after a leading number is ignored.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer.value_or("<cancel>").toStdString());
    EXPECT_EQ(rotationSeconds(k.answer), k.seconds);
  }
}

// -1 stands for no selection: the first step goes to entry 0, the step after the last entry
// returns there, and an empty list stays at -1.
TEST(Rotation, NextIndexWraps) {
  EXPECT_EQ(nextRotationIndex(-1, 3), 0);
  EXPECT_EQ(nextRotationIndex(0, 3), 1);
  EXPECT_EQ(nextRotationIndex(2, 3), 0);
  EXPECT_EQ(nextRotationIndex(0, 1), 0);
  EXPECT_EQ(nextRotationIndex(-1, 0), -1);
}

// The bar opens centred unless it would cover the board's rows; then under
// the board, or above it when the screen has no room below.
TEST(BarPlace, CentredOrClearOfTheBoardsRows) {
  // The centred place is x = (1366 - 400) / 2 = 483 and y = (768 - 26) / 2 = 371. In the third
  // case the board ends at 760, and 760 + 2 + 26 = 788 exceeds 768, so the bar goes above the
  // board instead.
  const QRect area(0, 0, 1366, 768);
  const QSize bar(400, 26);
  const QRect board(388, 158, 590, 451);  // the board centred on the screen
  const struct {
    QRect board;
    QPoint at;
  } cases[] = {
      {board, {483, 158 + 451 + 2}},
      {QRect(388, 0, 590, 200), {483, 371}},             // the centre is free
      {QRect(388, 250, 590, 510), {483, 250 - 2 - 26}},  // no room below
      {QRect(388, 380, 590, 388), {483, 371}},           // the centre over the board's title
  };
  for (const auto& c : cases) EXPECT_EQ(barPlace(area, bar, c.board), c.at) << c.board.y();
}
