#include "common/printb.h"

#include <gtest/gtest.h>

#include "platform/print/print_surface.h"

using common::HeatPrintGrid;
using platform::RecordingSurface;
using Kind = platform::RecordingSurface::Kind;

namespace {

struct Placed {
  QString text;
  double x, y;
};

// One heat with lanes 1 to 6 filled and lanes 7 and 8 empty.
void fillHeat(HeatPrintGrid& g) {
  common::clearHeatGrid(g);
  common::setHeatCell(g, 0, 1, "12");
  common::setHeatCell(g, 0, 2, "100米");
  common::setHeatCell(g, 0, 3, "少年男子甲组");
  common::setHeatCell(g, 0, 4, "预赛");
  for (int lane = 1; lane <= 6; ++lane) {
    common::setHeatCell(g, 1, lane, QStringLiteral("选手%1").arg(lane));
    common::setHeatCell(g, 2, lane, "一中");
    common::setHeatCell(g, 3, lane, QStringLiteral("%1").arg(100 + lane));
    common::setHeatCell(g, 4, lane, "12.3");
    common::setHeatCell(g, 5, lane, QString::number(lane));
  }
}

}  // namespace

TEST(HeatCell, HoldsExactlySixCharacters) {
  EXPECT_EQ(common::heatCell(""), "      ");
  EXPECT_EQ(common::heatCell("张三"), "张三    ");
  EXPECT_EQ(common::heatCell("欧阳小明同学啊"), "欧阳小明同学");  // 7 characters: first 6
  EXPECT_EQ(common::heatCell("123456"), "123456");
}

TEST(Printb, DrawsTheTableInTheBoxGiven) {
  HeatPrintGrid g;
  fillHeat(g);
  RecordingSurface s;
  s.setFontName("黑体");
  s.setFontSize(9);
  s.setDrawWidth(4);
  const double L = 1000, T = 2000;
  // 900 by 110: a column is 100 and a band 10.
  common::printb(s, g, L, T, 900, 110);

  const auto lines = s.ops(Kind::Line);
  ASSERT_EQ(lines.size(), 17);
  for (int k = 0; k < 7; ++k) {  // rules from top + 30 to top + 90, across the box
    EXPECT_DOUBLE_EQ(lines[k].x, L);
    EXPECT_DOUBLE_EQ(lines[k].x2, L + 900);
    EXPECT_DOUBLE_EQ(lines[k].y, T + 30 + 10 * k);
    EXPECT_DOUBLE_EQ(lines[k].y2, lines[k].y);
  }
  for (int k = 0; k < 10; ++k) {
    const auto& v = lines[7 + k];
    EXPECT_DOUBLE_EQ(v.x, L + 100 * k);
    EXPECT_DOUBLE_EQ(v.x2, v.x);
    EXPECT_DOUBLE_EQ(v.y, T + 30);
    EXPECT_DOUBLE_EQ(v.y2, T + 90);
  }
  for (const auto& l : lines) EXPECT_EQ(l.width, 1);
  // Lines come before texts.
  EXPECT_EQ(s.ops()[16].kind, Kind::Line);

  const double t3 = 10.0 / 3;
  QVector<Placed> want = {
      {"小组序号:", L + 25, T + 20 + t3}, {"赛道", L + 25, T + 30 + t3},
      {"姓名", L + 25, T + 40 + t3},      {"单位", L + 25, T + 50 + t3},
      {"编码", L + 25, T + 60 + t3},      {"成绩", L + 25, T + 70 + t3},
      {"名次", L + 25, T + 80 + t3},      {"备注:", L + 25, T + 90 + t3},
      {"12    ", L + 175, T + 22.5},
  };
  for (int lane = 1; lane <= 8; ++lane)
    want.push_back({QStringLiteral(" %1").arg(lane), L + 100 * lane + 100.0 / 3, T + 30 + t3});
  want += QVector<Placed>{
      {"项目:", L + 325, T + 22.5}, {"分组:", L + 525, T + 22.5}, {"属性:", L + 725, T + 22.5},
      {"100米  ", L + 400, T + 22.5}, {"少年男子甲组", L + 600, T + 22.5},
      {"预赛    ", L + 800, T + 22.5},
  };
  // Lane cells as the grid holds them: six characters each.
  const QString rowText[] = {{}, "选手%1   ", "一中    ", "10%1   ", "12.3  ", "%1     "};
  for (int row = 1; row <= 5; ++row)
    for (int lane = 1; lane <= 8; ++lane)
      want.push_back({lane > 6 ? "      " : rowText[row].contains("%1") ? rowText[row].arg(lane) : rowText[row],
                      L + 100 * lane + 20, T + 10 * row + 30 + t3});
  EXPECT_EQ(want[23].x, L + 120);  // lane 1's name cell starts 120 in
  EXPECT_EQ(want[23].text, "选手1   ");

  const auto texts = s.ops(Kind::Text);
  ASSERT_EQ(texts.size(), want.size());
  for (int i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].text.toStdString());
    EXPECT_EQ(texts[i].text, want[i].text);
    EXPECT_NEAR(texts[i].x, want[i].x, 1e-3);
    EXPECT_NEAR(texts[i].y, want[i].y, 1e-3);
    EXPECT_EQ(texts[i].fontName, "黑体");  // whatever font the caller set
    EXPECT_LE(texts[i].fontSize, 9);       // smaller only where a text would not fit
  }

  // It neither starts a page nor ends the document.
  EXPECT_TRUE(s.ops(Kind::NewPage).isEmpty());
  EXPECT_TRUE(s.ops(Kind::EndDoc).isEmpty());
  EXPECT_EQ(s.page(), 1);
}

TEST(Printb, EmptyCellsPrintBlanksAndARemarkGoesAfterItsLabel) {
  HeatPrintGrid g;  // never filled: every cell empty
  RecordingSurface s;
  common::printb(s, g, 0, 0, 900, 110, "本小组平均成绩为: 12.4");
  const auto texts = s.ops(Kind::Text);
  // Labels, heat number, remark, 8 lanes, 3 headings, 3 values, 40 cells.
  ASSERT_EQ(texts.size(), 8 + 1 + 1 + 8 + 3 + 3 + 40);
  EXPECT_EQ(texts[7].text, "备注:");
  EXPECT_EQ(texts[9].text, "本小组平均成绩为: 12.4");
  EXPECT_NEAR(texts[9].x, 125, 1e-3);
  EXPECT_NEAR(texts[9].y, 90 + 10.0 / 3, 1e-3);
  EXPECT_EQ(texts[10].text, " 1");  // lane numbers print all the same
  for (int i = texts.size() - 40; i < texts.size(); ++i) EXPECT_EQ(texts[i].text, "      ");
  EXPECT_EQ(texts[8].text, "      ");  // heat number
}
