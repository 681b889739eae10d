/*
 * Checks the steps of exchanging two lanes between heats: parsing a lane and a row offset from
 * text, finding a heat with a repeated unit, testing whether a unit is already in the target heat,
 * and the exchange itself. Units are compared trimmed and with case, and Null is kept apart from
 * an empty text.
 */
#include "chair/heats/lane_swap.h"

#include <gtest/gtest.h>

using namespace chair::heats;

namespace {
HeatRow withUnits(const QList<Text>& units) {
  HeatRow row;
  for (int lane = 1; lane <= 8; ++lane) {
    // Lanes beyond the list get an empty text, not Null, because a single Null unit makes
    // hasSameUnitPair pass the whole row over.
    row.unit(lane) = lane <= units.size() ? units[lane - 1] : Text("");
    row.name(lane) = QStringLiteral("n%1").arg(lane);
    row.bib(lane) = QStringLiteral("b%1").arg(lane);
  }
  return row;
}
}  // namespace

TEST(LaneSwapInput, OnlyExactLanesAndOffsetsAreTaken) {
  for (int v = 1; v <= 8; ++v) EXPECT_EQ(parseLane(QString::number(v)), v);
  for (const char* bad : {"0", "9", "03", " 1", "1 ", "1/2", "/", "", "-1", "+1", "１"}) {
    EXPECT_EQ(parseLane(QString::fromUtf8(bad)), std::nullopt) << bad;
  }
  EXPECT_EQ(parseLane(std::nullopt), std::nullopt);

  // 0 is skipped, as an offset of no rows is refused along with the bad texts below.
  for (int v = -10; v <= 10; ++v) {
    if (v) EXPECT_EQ(parseRowOffset(QString::number(v)), v);
  }
  for (const char* bad : {"0", "11", "-11", "+1", "-", "-1/-2", "", " 1", "01", "-0"}) {
    EXPECT_EQ(parseRowOffset(QString::fromUtf8(bad)), std::nullopt) << bad;
  }
  EXPECT_EQ(parseRowOffset(std::nullopt), std::nullopt);
}

TEST(LaneSwapSearch, StopsAtHeatsWithTwoLanesOfOneUnit) {
  EXPECT_TRUE(hasSameUnitPair(withUnits({"", "一中", "", "", "一中"})));
  EXPECT_TRUE(hasSameUnitPair(withUnits({" 一中", "一中 "})));
  EXPECT_TRUE(hasSameUnitPair(withUnits({"A", "B", "A", "B"})));
  EXPECT_FALSE(hasSameUnitPair(withUnits({"abc", "ABC"})));
  EXPECT_FALSE(hasSameUnitPair(withUnits({"", "", "x"})));
  // Any Null unit passes the row over, even with a pair elsewhere.
  EXPECT_FALSE(hasSameUnitPair(withUnits({"A", "A", std::nullopt})));
}

TEST(LaneSwapUnitTest, TheSourceUnitMustNotBeInTheTargetHeat) {
  const HeatRow source = withUnits({"一中", "", std::nullopt, " 二中 "});
  const HeatRow target = withUnits({"三中", "二中", "四中", std::nullopt});
  EXPECT_FALSE(unitAlreadyInTarget(source, 1, target));
  EXPECT_TRUE(unitAlreadyInTarget(source, 4, target));   // trimmed
  EXPECT_TRUE(unitAlreadyInTarget(source, 2, target));   // empty equals an empty target lane
  EXPECT_FALSE(unitAlreadyInTarget(source, 3, target));  // Null equals nothing
  // All eight target lanes are filled, so the empty source unit finds no empty one to equal.
  EXPECT_FALSE(unitAlreadyInTarget(source, 2, withUnits({"A", "B", "C", "D", "E", "F", "G", "H"})));
  // The target lane itself counts.
  EXPECT_TRUE(unitAlreadyInTarget(withUnits({"三中"}), 1, target));
}

TEST(LaneSwapExchange, MovesTheThreeValuesAsStored) {
  HeatRow source = withUnits({" 一中 "});
  HeatRow target = withUnits({"二中"});
  target.name(3) = std::nullopt;
  target.bib(3) = "";
  target.unit(3) = "";
  // Lane 1 and lane 3 trade values untrimmed: the blanks around the unit survive, and the Null
  // name arrives as Null, not as an empty text.
  exchangeLanes(source, 1, target, 3);
  EXPECT_EQ(target.name(3), Text("n1"));
  EXPECT_EQ(target.unit(3), Text(" 一中 "));
  EXPECT_EQ(target.bib(3), Text("b1"));
  EXPECT_EQ(source.name(1), std::nullopt);
  EXPECT_EQ(source.unit(1), Text(""));
  EXPECT_EQ(source.bib(1), Text(""));
}
