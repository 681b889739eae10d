#include "common/heat_print_layout.h"

#include <gtest/gtest.h>

using common::HeatListKind;
using common::HeatPrintGrid;

namespace {

// A row by field position: head fields, then lanes as "name/unit/bib"
// ("" = an empty lane), then results and places when given.
QStringList heatRow(const QStringList& head, const QStringList& lanes, const QStringList& results = {},
                    const QStringList& places = {}) {
  QStringList f = head;
  QStringList names, units, bibs;
  for (int lane = 0; lane < 8; ++lane) {
    const QStringList p = lanes.value(lane).split('/');
    names << p.value(0);
    units << p.value(1);
    bibs << p.value(2);
  }
  f << names << units << bibs;
  if (!results.isEmpty() || !places.isEmpty()) {
    for (int lane = 0; lane < 8; ++lane) f << results.value(lane);
    for (int lane = 0; lane < 8; ++lane) f << places.value(lane);
  }
  return f;
}

QString cell(const HeatPrintGrid& g, int row, int col) { return g[row][col]; }

}  // namespace

// A result is printed in number form exactly when the reader of numbers
// reads it; anything else is printed as it stands.
TEST(HeatPrintLayout, ResultNumberForm) {
  const QString past = QStringLiteral("1") + QString(400, u'0');  // past what a double holds
  const struct {
    QString stored;
    QString printed;
  } cases[] = {
      {"12.50", "12.5"}, {" 11 ", "11"}, {"12.", "12"},  {"011.0", "11"}, {"0", "0"},
      {"", ""},          {"  ", ""},     {"弃权", "弃权"}, {" 1:23.45 ", "1:23.45"},
      {"12.5s", "12.5s"}, {"-3.10", "-3.1"}, {"+8", "8"}, {" .50", ".5"},
      {"１２.５", "１２.５"}, {" 1e3", "1e3"},   {" " + past + " ", past}, {"-" + past, "-" + past},
  };
  for (const auto& c : cases) EXPECT_EQ(common::resultNumberForm(c.stored), c.printed) << c.stored.toStdString();
}

TEST(HeatPrintLayout, FillsTheGridByFieldPosition) {
  HeatPrintGrid g;
  common::clearHeatGrid(g);
  // A full later-round heat first, then a first-round heat with empty lanes:
  // nothing of the first may show in the second.
  QStringList full;
  for (int lane = 1; lane <= 8; ++lane) full << QStringLiteral("选手%1/单位%1/%1").arg(lane);
  const QStringList later = heatRow({" 001 ", "100米跨栏跑", "男甲", "决赛"}, full,
                                    {"12.50", "11", "弃权", " 1:02.30", "", "13.0", "0012", "9"},
                                    {"1", "0", " 3 ", "", "", "", "", ""});
  common::fillHeatPrintGrid(g, later, true);
  EXPECT_EQ(cell(g, 0, 1), "001   ");
  EXPECT_EQ(cell(g, 0, 2), "100米跨栏");  // cut to six characters
  EXPECT_EQ(cell(g, 0, 3), "男甲    ");
  EXPECT_EQ(cell(g, 0, 4), "决赛    ");
  EXPECT_EQ(cell(g, 1, 8), "选手8   ");
  EXPECT_EQ(cell(g, 2, 3), "单位3   ");
  EXPECT_EQ(cell(g, 3, 5), "5     ");
  const QStringList results{"12.5  ", "11    ", "弃权    ", "1:02.3", "      ", "13    ", "12    ", "9     "};
  const QStringList places{"1     ", "0     ", "3     ", "      "};
  for (int lane = 1; lane <= 8; ++lane) EXPECT_EQ(cell(g, 4, lane), results[lane - 1]) << lane;
  for (int lane = 1; lane <= 4; ++lane) EXPECT_EQ(cell(g, 5, lane), places[lane - 1]) << lane;

  QStringList first = heatRow({"002", "跳远", QString(), "初赛"}, {"张三丰同学好/一中/101", "", " 李四 / 二中 / 102 "});
  first[10] = QString();  // a null name
  common::fillHeatPrintGrid(g, first, true);
  EXPECT_EQ(cell(g, 0, 3), "      ");
  EXPECT_EQ(cell(g, 1, 1), "张三丰同学好");
  EXPECT_EQ(cell(g, 1, 3), "李四    ");
  EXPECT_EQ(cell(g, 2, 3), "二中    ");
  EXPECT_EQ(cell(g, 3, 3), "102   ");
  for (int lane : {2, 4, 5, 6, 7, 8})
    for (int row = 1; row <= 5; ++row) EXPECT_EQ(cell(g, row, lane), "      ") << row << "/" << lane;
  for (int lane = 1; lane <= 8; ++lane) {
    EXPECT_EQ(cell(g, 4, lane), "      ");
    EXPECT_EQ(cell(g, 5, lane), "      ");
  }

  // Results not asked for: the 成绩 and 名次 rows stay empty.
  common::fillHeatPrintGrid(g, later, false);
  for (int lane = 1; lane <= 8; ++lane) {
    EXPECT_EQ(cell(g, 4, lane), "      ");
    EXPECT_EQ(cell(g, 5, lane), "      ");
  }
}

TEST(HeatPrintLayout, FirstRoundPlacesSixToALandscapePage) {
  // W 16000, H 11000: wb 7200, hb 3300, gx 400, gy 275; the right column at 3 gx + wb.
  const common::HeatPageLayout l = common::heatPageLayout(HeatListKind::FirstRound, 16000, 11000);
  EXPECT_EQ(l.orientation, platform::Orientation::Landscape);
  EXPECT_EQ(l.perPage, 6);
  EXPECT_DOUBLE_EQ(l.tableWidth, 7200);
  EXPECT_DOUBLE_EQ(l.tableHeight, 3300);
  const QPointF want[] = {{400, 275}, {400, 3850}, {400, 7425}, {8400, 275}, {8400, 3850}, {8400, 7425}};
  for (int c = 1; c <= 13; ++c) {
    EXPECT_EQ(l.place(c), want[(c - 1) % 6]) << c;
    EXPECT_EQ(l.startsNewPage(c), c == 7 || c == 13) << c;
  }
}

TEST(HeatPrintLayout, LaterRoundPlacesFiveToAPortraitPage) {
  const common::HeatPageLayout l = common::heatPageLayout(HeatListKind::LaterRound, 11000, 16000);
  EXPECT_EQ(l.orientation, platform::Orientation::Portrait);
  EXPECT_EQ(l.perPage, 5);
  EXPECT_DOUBLE_EQ(l.tableWidth, 9350);
  EXPECT_DOUBLE_EQ(l.tableHeight, 3200);
  // The five tables fill the page height: no gap between them.
  for (int c = 1; c <= 11; ++c) {
    EXPECT_EQ(l.place(c), QPointF(825, 3200 * ((c - 1) % 5))) << c;
    EXPECT_EQ(l.startsNewPage(c), c == 6 || c == 11) << c;
  }
}
