// The plain functions of the results windows: points strings, the scoring
// confirmation, the record checks, column widths and the step layout.
#include <gtest/gtest.h>

#include "chair/meet/master_rules.h"
#include "chair/results/records.h"
// With records.h in one unit: the two headers' messages must not clash.
#include "chair/results/results_steps.h"
#include "chair/results/results_table.h"
#include "chair/results/score_rules.h"
#include "chair/vozer_module.h"

using namespace chair;
using namespace chair::results;

namespace {
// Places count from 1, so slots 1 to 15 are copied; the end pointer at 16 is exclusive and slot 0
// is left out.
std::vector<int> pointsOf(const ScoreTableEntry& e) { return std::vector<int>(e.points + 1, e.points + 16); }

// Codes are counted from 1: slot 0 is a blank filler, and each count is one less than the length
// of its list.
VozerModule smallMeet() {
  VozerModule m;
  m.eventCount = 2;
  m.eventCodes = {QString(), "100米", "跳远"};
  m.groupCount = 2;
  m.groupCodes = {QString(), "甲", "乙"};
  return m;
}

// Keeps three cases apart: no row gives nullopt, a stored Null gives a null variant, anything else
// gives its value. The map is captured by copy because the tests pass temporaries.
PointsLookup tableLookup(const QMap<QString, QVariant>& stored) {
  return [stored](const QString& e, const QString& g) -> std::optional<QVariant> {
    auto it = stored.find(e + "|" + g);
    if (it == stored.end()) return std::nullopt;
    return *it;
  };
}
}  // namespace

TEST(PointsString, ReadsPlacesAndPoints) {
  struct Case {
    QString text;
    int places;
    std::vector<int> first;  // points of places 1..n (the rest 0)
    bool faulty;
  };
  // A slash closes a value, and the slashes give the place count. A faulty value ends the filling
  // but not the count: "5/3x/1/" has 3 places, yet the 1 after the fault is not stored.
  const Case cases[] = {
      {"7/5/4/3/2/1/", 6, {7, 5, 4, 3, 2, 1}, false},
      {"9/7/6/5/4/3/2/1", 7, {9, 7, 6, 5, 4, 3, 2}, false},  // no last "/": the last 1 is not a value
      {"8", 0, {}, false},
      {"", 0, {}, false},
      {"7.5/2.5/3.5/", 3, {8, 2, 4}, false},  // halves to even
      {"-2/ 3 /", 2, {-2, 3}, false},          // negative kept, blanks around skipped
      {"5/3x/1/", 3, {5}, true},               // read whole or refused, never by its first digits
      {"ab/", 1, {}, true},
      {"5/３/", 2, {5}, true},
      {"5/2,5/", 2, {5}, true},
      {"40000/5/", 2, {0, 5}, false},          // out of 16 bits: no points
      {"/5/", 2, {}, true},
      {"5//3/", 3, {5}, true},
      {"1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/17/", 17, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       false},
  };
  for (const Case& c : cases) {
    const PointsReading r = readPointsString(c.text);
    std::vector<int> want = c.first;
    // Padding to 15 makes the comparison cover the unused slots too. In the seventeen-value case
    // the place count is 17 while the points end at place 15.
    want.resize(15, 0);
    EXPECT_EQ(r.entry.placeCount, c.places) << c.text.toStdString();
    EXPECT_EQ(pointsOf(r.entry), want) << c.text.toStdString();
    EXPECT_EQ(r.entry.points[0], 0);
    EXPECT_EQ(r.faulty, c.faulty) << c.text.toStdString();
  }
}

TEST(PointsString, PresetsAndTheFillCheck) {
  const QStringList presets = pointsPresets();
  ASSERT_EQ(presets.size(), 11);
  // In the order of the presets, so a preset added or moved needs the same change here. The last
  // one, "5/3/2/1/", closes four values.
  const int places[] = {8, 6, 8, 6, 8, 6, 10, 9, 7, 5, 4};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(readPointsString(presets[i]).entry.placeCount, places[i]) << i;
    EXPECT_TRUE(isFillablePointsText(presets[i]));
  }
  EXPECT_EQ(presets[0], "9/7/6/5/4/3/2/1/");
  EXPECT_EQ(presets[10], "5/3/2/1/");
  // "/5/" has two slashes and is still refused, because its first value is empty; "5/3" has one
  // slash.
  for (const QString& bad : {"", "/5/", "5/3"}) EXPECT_FALSE(isFillablePointsText(bad)) << bad.toStdString();
  EXPECT_TRUE(isFillablePointsText("5//3/"));  // two "/" pass here and fail at confirmation
}

TEST(ScoringConfirmation, ListsEventGroupsWithoutPointsAndStopsAtAFaultyString) {
  const VozerModule m = smallMeet();
  // 100米|乙 missing, 跳远|甲 Null, 跳远|乙 empty.
  ScoringConfirmation c = confirmScoring(
      m, tableLookup({{"100米|甲", "9/7/"}, {"跳远|甲", QVariant()}, {"跳远|乙", ""}}));
  // A missing row, a Null and an empty string count alike as no points: they are listed, event by
  // event, but do not stop the confirmation.
  EXPECT_TRUE(c.complete);
  EXPECT_EQ(c.message, "除下列项目组没有计分外,计分设置完成! 没有计分的是: 100米乙,跳远甲,跳远乙,");
  // Two events and the unused slot 0 make three rows; the groups give three columns the same way.
  ASSERT_EQ(c.table.size(), 3);
  ASSERT_EQ(c.table[0].size(), 3);
  EXPECT_EQ(c.table[1][1].points[1], 9);
  EXPECT_EQ(c.table[1][1].points[2], 7);
  EXPECT_EQ(c.table[1][1].placeCount, 2);
  EXPECT_EQ(c.table[0][0].points[1], 0);

  c = confirmScoring(m, tableLookup({{"100米|甲", "8"}, {"100米|乙", "3/"}, {"跳远|甲", "1/"}, {"跳远|乙", "2/"}}));
  EXPECT_TRUE(c.complete);
  EXPECT_EQ(c.message, "计分设置全部完成!");  // "8" gives nothing and is not listed

  // Both "4//" and "/1/" are faulty. Events are walked first and groups within them, so 100米 乙 is
  // met first and the message names that one alone.
  c = confirmScoring(m, tableLookup({{"100米|甲", "5/"}, {"100米|乙", "4//"}, {"跳远|甲", "/1/"}}));
  EXPECT_FALSE(c.complete);
  EXPECT_EQ(c.message, "100米 乙组的计分设置有误,请修改!");
}

// The score table is addressed by the positions of event and group, so the same codes in another
// order would put points under the wrong group. That is why a mere swap clears the flag.
TEST(ScoringConfirmation, ACatalogueWithOtherCodesOrOrderClearsTheFlag) {
  VozerModule m = smallMeet();
  m.ScoringConfirmed = true;
  confirmGroupRows({"甲", "乙"}, m);  // same codes, same order
  EXPECT_TRUE(m.ScoringConfirmed);
  confirmGroupRows({"乙", "甲"}, m);
  EXPECT_FALSE(m.ScoringConfirmed);

  m.ScoringConfirmed = true;
  QList<EventRowValues> rows;
  for (const char* code : {"100米", "跳远"}) {
    EventRowValues r;
    r.code = QString::fromUtf8(code);
    rows << r;
  }
  confirmEventRows(rows, m);
  EXPECT_TRUE(m.ScoringConfirmed);
  // Dropping the last event leaves the remaining position unchanged, yet the shorter catalogue
  // also needs a new confirmation.
  rows.removeLast();
  confirmEventRows(rows, m);
  EXPECT_FALSE(m.ScoringConfirmed);
}

TEST(ScoringRows, SelectionByEventAndGroup) {
  struct Case {
    QVariant event, group;
    QString eventChoice, groupChoice;
    bool match;
  };
  // The two "所有" choices match any code, even a Null one, while an empty choice matches none of
  // these rows. Codes are compared untrimmed: "100米 " with a trailing blank is not "100米".
  const Case cases[] = {
      {"100米", "甲", "100米", "甲", true},     {"100米", "甲", "所有项目", "甲", true},
      {"100米", "甲", "所有项目", "所有分组", true}, {"100米", "甲", "跳远", "所有分组", false},
      {"100米 ", "甲", "100米", "甲", false},   {QVariant(), "甲", "所有项目", "甲", true},
      {QVariant(), "甲", "", "甲", false},      {"100米", "甲", "", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchesSelection(c.event, c.group, c.eventChoice, c.groupChoice), c.match)
        << c.event.toString().toStdString() << "/" << c.eventChoice.toStdString();
}

TEST(Records, RowsTakeTheirSexFromTheGroupCode) {
  VozerModule m = smallMeet();
  m.groupCount = 4;
  m.groupCodes = {QString(), "中学男甲", "中学女甲", "教工", "男女混合"};
  // The count decides, not the list: 跳远 is still in eventCodes, but one event times four groups
  // gives four rows.
  m.eventCount = 1;
  const QVector<RecordRow> rows = catalogueRecordRows(m);
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0], (RecordRow{"100米", "中学男甲", "男"}));
  EXPECT_EQ(rows[1].sex, "女");
  EXPECT_EQ(rows[2].sex, "");
  // "男女混合" holds both characters and 女 wins; "教工" holds neither and leaves the sex empty.
  EXPECT_EQ(rows[3].sex, "女");
  m.groupCount = 0;
  EXPECT_TRUE(catalogueRecordRows(m).isEmpty());
}

TEST(Records, ChecksOfTheConfirmationInOrder) {
  VozerModule m = smallMeet();
  m.unitCount = 2;
  m.unitNames = {QString(), "一中", "二中"};
  auto rows = [](std::initializer_list<QVariant> records) {
    QVector<StoredRecord> out;
    for (const QVariant& r : records) out.append({"800米", " 男甲 ", r});
    return out;
  };
  // Starts at -1 to show that a faultless list leaves the caller's row untouched.
  int row = -1;
  EXPECT_EQ(recordsFault(m, rows({"12.5", " 118.3 ", QVariant(), "", "8.20"}), &row), "");
  EXPECT_EQ(row, -1);
  // A unit word is told first, wherever it stands; then a record that is no
  // number, which the record step could not compare.
  EXPECT_EQ(recordsFault(m, rows({"12.5", "1分58", "11.3秒", "5米"}), &row), "表内记录值不能包含‘米’‘秒’等汉字！");
  // Rows count from 0, so this is "11.3秒". Row 1, "1分58", is no number either, but it holds
  // neither 米 nor 秒, and the search for those words covers the rows before the number check
  // begins.
  EXPECT_EQ(row, 2);
  const QString hint = "\n记录只填数字，小数用小数点：径赛以秒计，如2:10.50填130.5；田赛以米计，如8.20；无记录留空。";
  // Neither a decimal comma, full-width digits nor an exponent passes, though "1e2" would be a
  // number to a general parser.
  for (const QString& typed : {"2分10.5", "2:10.50", "130,5", "１３０.５", "1e2"}) {
    EXPECT_EQ(recordsFault(m, rows({"12.5", typed}), &row), "800米 男甲的记录“" + typed + "”不是数字，请改正后再确定！" + hint);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(typedRecordRefusal("800米", "男甲", " " + typed),
              "800米 男甲的记录“" + typed + "”不是数字，未写入历史记录表，请改正后再输入！" + hint);
  }
  for (const QString& typed : {"", " ", "130.5", "8.20", "0"}) EXPECT_EQ(typedRecordRefusal("800米", "男甲", typed), "");
  // The record is still faulty, but a blank event code is told first. The blank unit name set
  // below then comes before both, with the event code left blank.
  m.eventCodes[2] = " ";
  EXPECT_EQ(recordsFault(m, rows({"11.3秒"})), "提示：尚有空白的项目码！");
  m.unitNames[1] = "  ";
  EXPECT_EQ(recordsFault(m, rows({"11.3秒"})), "提示：尚有空白的单位名称！");
  EXPECT_EQ(recordsCloseQuestion(0), "系统已接受 0个历史记录的设定，现在要关闭历史记录窗口吗？");
}

TEST(ResultsTable, ColumnWidthsNarrowingAndStepLayout) {
  // Each width is a fixed share of the total, such as a fifth for column 3 and a sixteenth for
  // column 0. 10080 divides evenly by these shares, so the floats can be compared exactly.
  const std::array<float, 11> w = results::setColumnWidths(10080);
  const std::array<float, 11> want{630, 840, 504, 2016, 840, 1008, 720, 720, 720, 560, 630};
  EXPECT_EQ(w, want);
  const std::array<float, 11> w2 = results::setColumnWidths(11475);
  EXPECT_FLOAT_EQ(w2[3], 2295);
  EXPECT_FLOAT_EQ(w2[9], 637.5f);

  QList<float> load(w.begin(), w.end());
  narrowColumns(load, 0.8f);
  // Column 3 is narrowed twice, to 2016 × 0.42 = 846.72. The factor passed in reaches column 6,
  // column 1 has a fixed 0.7, and column 5 keeps its width.
  EXPECT_FLOAT_EQ(load[3], 2016 * 0.6f * 0.7f);
  EXPECT_FLOAT_EQ(load[6], 720 * 0.8f);
  EXPECT_FLOAT_EQ(load[1], 840 * 0.7f);
  EXPECT_FLOAT_EQ(load[5], 1008);
  // A fresh copy, since narrowColumns changes the list it is given.
  QList<float> store(w.begin(), w.end());
  narrowColumns(store, 0.6f);
  EXPECT_FLOAT_EQ(store[6], 720 * 0.6f);

  // The grid takes 950 of 1000. A fifth of that is 190: the first button gets 1.25 such shares,
  // 237.5, and the second 0.8, 152. The five together take 931, which leaves a gap of 19.
  const StepLayout l = stepLayout(1000);
  EXPECT_FLOAT_EQ(l.gridWidth, 950);
  EXPECT_FLOAT_EQ(l.buttonWidths[0], 237.5f);
  EXPECT_FLOAT_EQ(l.buttonWidths[1], 152);
  EXPECT_FLOAT_EQ(l.buttonWidths[0] / l.buttonWidths[4], 1.25f / 0.8f);
  EXPECT_FLOAT_EQ(l.buttonWidths[0] + l.buttonWidths[1] + l.buttonWidths[2] + l.buttonWidths[3] +
                      l.buttonWidths[4],
                  0.98f * 950);
  EXPECT_EQ(rowCountText(0), "合计人次:0");
  EXPECT_EQ(rowCountText(1234), "合计人次:1234");
}
