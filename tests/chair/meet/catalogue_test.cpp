/*
 * Checks the lookups in the meet's in-memory tables of events, groups and heat capacities, and the
 * database helpers that fill and filter them. The tables keep slot 0 unused, so an index of 0
 * means not found and each list is one longer than its count. Capacities run through most of the
 * tests: they are read strictly from the stored value, rebuilt into a list by event order, and
 * used to decide whether a bigger or a smaller result wins. Plain lookups run on a meet built by
 * hand; the rest open record sets on a test database.
 */
#include <gtest/gtest.h>

#include "chair/forms.h"
#include "chair/meet/FrmUnit.h"
#include "chair/meet/catalogue.h"
#include "chair/meet/master_rules.h"
#include "meet_fixture.h"
#include "platform/db/recordset.h"

using namespace chair;

namespace {
// A meet with three events, two groups and one combined event, which is itself the third event.
// Only 100米 has a capacity, at index 1 of both lists. The combined event's parts carry trailing
// spaces, unlike the event codes.
VozerModule smallMeet() {
  VozerModule m;
  m.eventCount = 3;
  m.eventCodes = {QString(), "100米", "跳远", "男子五项"};
  m.HeatSizeList = {0, 8, 0, 0};
  m.groupCount = 2;
  m.groupCodes = {QString(), "少年男子", "少年女子"};
  m.allRoundCount = 1;
  AllRoundEntry e;
  e.name = "男子五项";
  e.subCount = 2;
  e.subCodes = {QString(), "100米     ", "跳远      "};
  m.AllRoundDef = {AllRoundEntry(), e};
  return m;
}
}  // namespace

// Each lookup is tried with a value it knows and with one it does not, and 0 is the answer for the
// second kind. For a capacity, 0 therefore covers both an unlisted event and a listed one without
// capacity.
TEST(Catalogue, Lookups) {
  const VozerModule m = smallMeet();
  EXPECT_EQ(eventIndex("跳远", m), 2);
  EXPECT_EQ(eventIndex("跳远 ", m), 0);  // the argument is not trimmed
  EXPECT_EQ(eventIndex("", m), 0);
  EXPECT_EQ(groupIndex("少年女子", m), 2);
  EXPECT_EQ(groupIndex("青年女子", m), 0);
  EXPECT_EQ(heatSizeOf("100米", m), 8);
  EXPECT_EQ(heatSizeOf("", m), 0);
  EXPECT_EQ(heatSizeOf("100 米", m), 0);
  EXPECT_EQ(heatSizeOf("铅球", m), 0);
  EXPECT_EQ(allRoundIndex("男子五项", m), 1);
  EXPECT_EQ(allRoundIndex("男子十项", m), 0);

  // Before the events window is confirmed there are no combined events and no
  // heat capacities; the lookups answer 0 rather than fail.
  VozerModule fresh = m;
  // Only these three members are reset. The event count stays at 3, so 100米 is still found at
  // index 1 while the capacity list has just slot 0; the lookup must not read past its end.
  fresh.allRoundCount = 0;
  fresh.AllRoundDef = {AllRoundEntry()};
  fresh.HeatSizeList = {0};
  EXPECT_EQ(allRoundIndex("男子五项", fresh), 0);
  EXPECT_EQ(heatSizeOf("100米", fresh), 0);
}

// A stored capacity is read whole or not at all: "８" read as 0 would make a
// track event a field event.
TEST(Catalogue, HeatCapacityValues) {
  // An empty optional means unreadable, which is kept apart from 0, the reading of Null and blank
  // values. Numbers and their text forms must give the same result, as 40000 and "40000" do.
  const std::vector<std::pair<QVariant, std::optional<int>>> stored{
      {QVariant(), 0},         {QString(), 0},         {"   ", 0},           {8, 8},
      {"12", 12},              {" 6 ", 6},             {"８", std::nullopt},  {"8人", std::nullopt},
      {"8,0", std::nullopt},   {"1e1", std::nullopt},  {"8.0.0", std::nullopt},
      // Out of 0 to 32767 it is no capacity either: 40000 was read as 0.
      {40000, std::nullopt},   {"40000", std::nullopt}, {"32768", std::nullopt}, {"99999", std::nullopt},
      {-1, std::nullopt},      {"-1", std::nullopt},    {"32767", 32767},        {32767, 32767},
      {"0", 0},                {0, 0},
      // The range is the stored value's, before rounding: "-0.4" is no 0.
      {"-0.4", std::nullopt},  {"-0.2", std::nullopt}, {"-0.5", std::nullopt}, {-0.4, std::nullopt},
      {"32767.4", std::nullopt}, {"-0", 0},
  };
  for (const auto& [value, capacity] : stored)
    EXPECT_EQ(readHeatCapacity(value), capacity) << value.toString().toStdString();

  // Typed: plain digits of a 16-bit whole number, or nothing.
  const std::vector<std::pair<QVariant, bool>> typed{
      {"8", true},   {" 12 ", true},  {"", true},      {"0", true},    {"32767", true}, {"32768", false},
      {"８", false}, {"8人", false}, {"8.5", false},  {"-1", false},  {"+8", false},   {"1e1", false},
      {"008", true}, {QVariant(), true},
  };
  // The refusal is a message, and an empty message means accepted. Null and blank text are
  // accepted, since an event may have no capacity.
  for (const auto& [value, accepted] : typed)
    EXPECT_EQ(typedCapacityRefusal(value).isEmpty(), accepted) << value.toString().toStdString();
  EXPECT_EQ(typedCapacityRefusal("８"), "小组容量“８”不是有效的数字，未写入！\n" + kCapacityTypingHint);
  // The message comes in two wordings, one for text that is no number and one for a number out of
  // range. Event and value are shown without their outer spaces, so " -1 " appears as -1.
  EXPECT_EQ(unreadableCapacityMessage(" 100米 ", "８", "请改正！"),
            "项目“100米”的小组容量“８”不是数字，请改正！\n" + kCapacityTypingHint);
  EXPECT_EQ(unreadableCapacityMessage("100米", 40000, "请改正！"),
            "项目“100米”的小组容量“40000”不在0至32767之间，请改正！\n" + kCapacityTypingHint);
  EXPECT_EQ(unreadableCapacityMessage("100米", " -1 ", "请改正！"),
            "项目“100米”的小组容量“-1”不在0至32767之间，请改正！\n" + kCapacityTypingHint);
  EXPECT_EQ(unreadableCapacityMessage("100米", "-0.4", "请改正！"),
            "项目“100米”的小组容量“-0.4”不在0至32767之间，请改正！\n" + kCapacityTypingHint);
}

TEST(Catalogue, ModuleTablesSizedByCounts) {
  VozerModule m;
  // With 18 events and 6 groups the tables get 19 rows of 7, because both directions count from 1
  // and leave slot 0 unused.
  sizeModuleTables(m, 18, 6);
  ASSERT_EQ(m.ScoreTable.size(), 19);
  EXPECT_EQ(m.ScoreTable[18].size(), 7);
  EXPECT_EQ(m.ScoreTable[18][6].placeCount, 0);
  ASSERT_EQ(m.entryCountTable.size(), 19);
  EXPECT_EQ(m.entryCountTable[0].size(), 7);
}

class CatalogueDb : public MeetTest {};

TEST_F(CatalogueDb, FiltersMatchValuesWithApostrophes) {
  // The first and third names differ only in capitals and the codes tell the rows apart, so each
  // filter's result can be identified by its code.
  insert("单位", {"单位名称", "代号"}, {"O'Neil中学", "01"});
  insert("单位", {"单位名称", "代号"}, {"第一中学", "02"});
  insert("单位", {"单位名称", "代号"}, {"o'neil中学", "03"});
  db::Recordset rs;
  ASSERT_TRUE(rs.open(vz().connString, "单位"));

  ASSERT_TRUE(setFilter1(rs, "单位名称", "O'Neil中学"));
  EXPECT_EQ(rs.recordCount(), 2);  // ASCII case is ignored, as by the original database
  EXPECT_EQ(rs.value("代号").toString(), "01");

  ASSERT_TRUE(setFilter2(rs, "单位名称", "O'Neil中学", "代号", "03"));
  EXPECT_EQ(rs.recordCount(), 1);
  EXPECT_EQ(rs.value("代号").toString(), "03");

  // A value built to change a spliced query only matches itself.
  ASSERT_TRUE(setFilter1(rs, "单位名称", "x' or '1'='1"));
  EXPECT_EQ(rs.recordCount(), 0);

  // The first two terms match a row by themselves. The third names a column that was never filled,
  // and empty text must not match its Null.
  ASSERT_TRUE(setFilter3(rs, "单位名称", "第一中学", "代号", "02", "部门", ""));
  EXPECT_EQ(rs.recordCount(), 0);  // a Null field matches nothing
  // An unknown column is reported as failure, unlike a filter that works and finds no rows.
  EXPECT_FALSE(setFilter1(rs, "没有这列", "1"));
}

TEST_F(CatalogueDb, FiltersOfFourAndFiveTerms) {
  QStringList cols{"小组序号", "项目码", "组码", "属性", "姓名1"};
  insert("比赛进程", cols, {"001", "100米", "少年男子", "决赛", "张三"});
  insert("比赛进程", cols, {"002", "100米", "少年男子", "初赛", "张三"});
  db::Recordset rs;
  ASSERT_TRUE(rs.open(vz().connString, "比赛进程"));
  ASSERT_TRUE(setFilter4(rs, "项目码", "100米", "组码", "少年男子", "属性", "决赛", "姓名1", "张三"));
  EXPECT_EQ(rs.recordCount(), 1);
  // The filter replaces the one before it: row 002 was shut out by the four terms above and is
  // found now.
  ASSERT_TRUE(setFilter5(rs, "项目码", "100米", "组码", "少年男子", "属性", "初赛", "姓名1", "张三", "小组序号",
                         "002"));
  EXPECT_EQ(rs.recordCount(), 1);
  EXPECT_EQ(rs.value("小组序号").toString(), "002");
}

// Of four stored units one has a blank name and one a Null name. Both are left out, so the count
// is 2 while the list has three slots, the first unused, and the remaining name is trimmed.
TEST_F(CatalogueDb, RefreshApplyListsKeepsUnitCountEqualToNames) {
  insert("单位", {"单位名称", "代号"}, {" 第一中学 ", "01"});
  insert("单位", {"单位名称", "代号"}, {"   ", "02"});
  insert("单位", {"代号"}, {"03"});
  insert("单位", {"单位名称", "代号"}, {"第二中学", "04"});
  loadForm<FrmUnit>();
  refreshApplyLists();
  EXPECT_EQ(vz().unitCount, 2);
  EXPECT_EQ(vz().unitNames, (QStringList{QString(), "第一中学", "第二中学"}));
}

TEST_F(CatalogueDb, HeatSizeListRebuiltFromEvents) {
  insert("项目", {"项目码", "小组容量"}, {"100米", 8});
  insert("项目", {"项目码", "小组容量"}, {"跳远", QVariant()});
  insert("项目", {"项目码", "小组容量"}, {"800米", 12});
  db::Recordset rs;
  ASSERT_TRUE(rs.open(vz().connString, "项目"));
  VozerModule m;
  EXPECT_EQ(rebuildHeatSizeList(rs, m), "");
  // Positions follow the order of the events, so 跳远 with its Null capacity must still take a slot
  // as 0. Leaving it out would give 800米 the wrong index.
  EXPECT_EQ(m.HeatSizeList, (QVector<int>{0, 8, 0, 12}));
  EXPECT_TRUE(rs.eof());

  // A capacity that is no number stops the rebuild, naming its event; the
  // list stays as it was.
  insert("项目", {"项目码", "小组容量"}, {"400米", "８"});
  // The record set was opened before this event was inserted and has to be read again to see it.
  ASSERT_TRUE(rs.requery());
  // A list unlike any that the rebuild could produce, so that a partial overwrite would show.
  m.HeatSizeList = {0, 5};
  EXPECT_EQ(rebuildHeatSizeList(rs, m, "请改正！"), unreadableCapacityMessage("400米", "８", "请改正！"));
  EXPECT_EQ(m.HeatSizeList, (QVector<int>{0, 5}));
  EXPECT_TRUE(rs.eof());
}

TEST_F(CatalogueDb, PlaceOrderFollowsTheEventsCapacity) {
  using common::PlaceOrder;
  insert("项目", {"项目码", "小组容量"}, {"100米", "8"});
  insert("项目", {"项目码", "小组容量"}, {" 跳远 ", "0"});
  insert("项目", {"项目码", "小组容量"}, {"跳高", QVariant()});
  insert("项目", {"项目码", "小组容量"}, {"铅球", "  "});
  insert("项目", {"项目码", "小组容量"}, {"1500米", "12"});
  insert("项目", {"项目码", "小组容量"}, {"十项全能", "0"});
  insert("项目", {"项目码", "小组容量"}, {"400米", "８"});
  db::Recordset rs;
  ASSERT_TRUE(rs.open(vz().connString, "项目"));
  // Placed on a row in the middle so that a lookup that moved the record set and did not return
  // would be noticed.
  rs.setAbsolutePosition(2);
  // A capacity above 0 ranks smaller results first; 0, Null and blank rank bigger ones first. For
  // a combined event the part after % decides: 十项全能 has capacity 0, yet 十项全能%100米 follows 100米. An
  // unlisted part such as 标枪 does not fall back on the whole event, which would give the opposite
  // order.
  const struct {
    QString event;
    PlaceOrder order;
  } cases[] = {
      {"跳远", PlaceOrder::BiggerFirst},        {" 跳远", PlaceOrder::BiggerFirst},
      {"跳高", PlaceOrder::BiggerFirst},        {"铅球", PlaceOrder::BiggerFirst},
      {"100米", PlaceOrder::SmallerFirst},      {"1500米", PlaceOrder::SmallerFirst},
      {"十项全能%跳远", PlaceOrder::BiggerFirst}, {"十项全能%100米", PlaceOrder::SmallerFirst},
      {"十项全能", PlaceOrder::BiggerFirst},
      // Not listed: the track rule, as before any event is typed.
      {"", PlaceOrder::SmallerFirst},           {"标枪", PlaceOrder::SmallerFirst},
      {"十项全能%标枪", PlaceOrder::SmallerFirst},
  };
  for (const auto& c : cases) EXPECT_EQ(placeOrderOf(rs, c.event), c.order) << c.event.toStdString();
  EXPECT_EQ(rs.absolutePosition(), 2);
  // A capacity that is no number tells no order.
  for (const QString event : {"400米", "十项全能%400米"}) {
    QString stop;
    EXPECT_EQ(placeOrderOf(rs, event, &stop, "请改正！"), std::nullopt) << event.toStdString();
    // For the combined event too, the message names the part whose capacity could not be read, not
    // the whole typed text.
    EXPECT_EQ(stop, unreadableCapacityMessage("400米", "８", "请改正！"));
  }
}
