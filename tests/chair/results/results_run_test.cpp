// The results steps on the entries' working copy of a real meet database:
// each step reads the copy once, writes its fields into it, and stores them
// with one batch write before its closing message.
#include <QMap>

#include <functional>

#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/meet/codes.h"
#include "chair/results/results_run.h"
#include "chair/results/results_steps.h"
#include "chair/vozer_module.h"
#include "chair_fixture.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

void PrintTo(const QString& s, std::ostream* os);

namespace {

using namespace chair::results;

// Sets up one group, three events and their finals, with the scoring rules put straight into the
// module. The tests then call the steps as plain functions, without the results window.
class ResultsRunTest : public ChairTest {
 protected:
  ResultsRunTest() : ChairTest("results_run", Databases::Chair) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ChairTest::SetUp());
    chair::VozerModule& m = chair::vz();
    m.eventCount = 3;
    m.eventCodes = QStringList{QString(), "100米", "跳远", "男子三项"};
    m.groupCount = 1;
    m.groupCodes = QStringList{QString(), "甲组"};
    m.allRoundCount = 1;
    chair::AllRoundEntry e;
    e.name = "男子三项";
    e.subCount = 3;
    e.subCodes = QStringList{QString(), chair::subCodeSlot("100米"), chair::subCodeSlot("跳远"),
                             chair::subCodeSlot("铅球")};
    m.AllRoundDef = {chair::AllRoundEntry(), e};
    // Addressed as [event][group], both from 1, hence one extra slot each way. The rows must have
    // their size before the points are filled in below.
    m.ScoreTable.resize(m.eventCount + 1);
    for (auto& row : m.ScoreTable) row.resize(m.groupCount + 1);
    const int rule[] = {7, 5, 4, 3, 2, 1};
    for (int ev = 1; ev <= m.eventCount; ++ev)
      for (int p = 1; p <= 6; ++p) m.ScoreTable[ev][1].points[p] = rule[p - 1];
    // Set by hand in place of the scoring confirmation; the ranking and final places steps refuse
    // to run without it.
    m.ScoringConfirmed = true;

    // The capacity also tells the record step which way to compare: with 8, 100米 is a track event
    // where the lower result wins; with 0, the higher one does.
    for (const auto& [code, size] : {std::pair{"100米", 8}, {"跳远", 0}, {"男子三项", 0}})
      insert("项目", {"项目码", "小组容量"}, {code, size});
    // A combined event has a main entry and one entry for each sub-event, joined by "%". The main
    // entry has no final of its own; its points come from the sub-events.
    const char* rows[][2] = {{"张三", "100米"},         {"李四", "100米"},         {"王五", "100米"},
                             {"张三", "跳远"},          {"赵六", "男子三项"},      {"赵六", "男子三项%100米"},
                             {"赵六", "男子三项%跳远"}, {"赵六", "男子三项%铅球"}, {"钱七", "男子三项"},
                             {"钱七", "男子三项%100米"}, {"钱七", "男子三项%跳远"}, {"钱七", "男子三项%铅球"}};
    // The entries share one ID, so name and event together tell them apart.
    for (const auto& r : rows)
      insert("运动员", {"ID", "姓名", "性别", "单位", "组码", "项目码"}, {"0101", r[0], "男", "一中", "甲组", r[1]});
    final("100米", {"张三", "11.9", "1", "李四", "12.3", "2", "王五", "12.8", "3"});
    final("跳远", {"张三", "6.50", "1"});
    // In a sub-event's final the third value of a lane is its combined points, not a place. They
    // add up to 700 + 600 + 550 = 1850 for 赵六 and 650 + 640 + 500 = 1790 for 钱七.
    final("男子三项%100米", {"赵六", "12.5", "700", "钱七", "12.9", "650"});
    final("男子三项%跳远", {"赵六", "5.5", "600", "钱七", "5.9", "640"});
    final("男子三项%铅球", {"赵六", "10", "550", "钱七", "9", "500"});
    // 跳远 gets no record row, so 100米 is the event whose results can be compared with one.
    insert("历史记录", {"性别", "项目码", "组码", "记录"}, {"男", "100米", "甲组", "12.0"});
    // Opened after the 项目 rows are in, because the record step takes the capacities from this
    // recordset.
    EXPECT_TRUE(events.open(chair::vz().connString, "项目"));
  }

  // A final of group 甲组: name, result and place of each lane in turn.
  void final(const QString& event, const QStringList& lanes) {
    QStringList cols{"小组序号", "项目码", "组码", "属性"};
    QVariantList values{"1", event, "甲组", "决赛"};
    // Three texts make a lane, and lane j fills the columns numbered j + 1. An incomplete last
    // lane would be dropped by the division.
    for (int j = 0; j < lanes.size() / 3; ++j) {
      const QString n = QString::number(j + 1);
      cols << "姓名" + n << "成绩" + n << "名次" + n;
      values << lanes[3 * j] << lanes[3 * j + 1] << lanes[3 * j + 2];
    }
    insert("比赛进程", cols, values);
  }

  // The steps work on the loaded form's recordset, so changes left pending by one call can still
  // be seen by the checks after it.
  db::Recordset& entries() { return chair::loadForm<chair::FrmApply>().Adodc1; }
  // The refresh callback just counts: a step that reaches its end adds one, a step that stops
  // early adds none.
  StepContext context() { return StepContext{entries(), prompts(), nullptr, [this] { ++refreshes; }}; }

  // One stored field of every entry, by "name event".
  QMap<QString, QString> stored(const QString& col) {
    // Read from the database, not from the working copy, so a pending change does not show here.
    // An unset field reads "<null>".
    QMap<QString, QString> out;
    for (const QStringList& r : rowTexts("运动员", {"姓名", "项目码", col})) out[r[0] + ' ' + r[1]] = r[2];
    return out;
  }
  // An entry that does not exist gives an empty text, which an expected "" cannot tell from an
  // empty field; the names passed in must match exactly.
  QString stored(const QString& col, const QString& who) { return stored(col).value(who); }

  db::Recordset events;
  int refreshes = 0;
};

TEST_F(ResultsRunTest, TheFiveStepsInOrderStoreEveryResult) {
  // The second round starts with the fields already filled, so a step that added to old values
  // instead of replacing them would fail.
  for (int round = 0; round < 2; ++round) {
    prompts().clear();
    refreshes = 0;
    ASSERT_TRUE(runCombinedResults(context(), chair::vz()));
    EXPECT_EQ(prompts().texts(), QStringList{"第一步操作结束！"});
    EXPECT_EQ(stored("全能分", "赵六 男子三项"), "1850");
    EXPECT_EQ(stored("全能分", "钱七 男子三项"), "1790");
    EXPECT_EQ(stored("全能成绩", "钱七 男子三项%跳远"), "5.9");
    // The step leaves the working copy sorted by name, whatever the order was before.
    EXPECT_EQ(entries().sort().first().field, "姓名");

    ASSERT_TRUE(runCombinedRanking(context(), chair::vz()));
    // 1850 beats 1790, so 赵六 is first and 钱七 second, which the rule 7/5/4/3/2/1 pays with 5
    // points.
    EXPECT_EQ(stored("名次", "赵六 男子三项"), "1");
    EXPECT_EQ(stored("得分", "钱七 男子三项"), "5");
    EXPECT_EQ(stored("最后成绩", "钱七 男子三项"), "1790");

    // This step takes places from the finals, but the main entry of the combined event keeps the
    // place from the ranking. The sub-entry must end with none, although its final has 700 in the
    // place column.
    ASSERT_TRUE(runFinalPlaces(context(), chair::vz()));
    const QMap<QString, QString> places = stored("名次");
    EXPECT_EQ((QStringList{places["张三 100米"], places["李四 100米"], places["王五 100米"], places["张三 跳远"],
                           places["赵六 男子三项"], places["赵六 男子三项%100米"]}),
              (QStringList{"1", "2", "3", "1", "1", ""}));
    EXPECT_EQ(stored("得分", "王五 100米"), "4");
    EXPECT_EQ(stored("最后成绩", "张三 跳远"), "6.5");

    // Queued in the order of the questions: go on, scheme 1, 3 bonus points, confirm. They must be
    // in place before the step runs.
    prompts().answerYes().answerText("1").answerText("3").answerYes();
    ASSERT_TRUE(runRecords(context(), chair::vz(), events));
    // Filled by the record step, by event position: slot 0 is unused, 100米 has 8 lanes and the
    // other two have 0.
    EXPECT_EQ(chair::vz().HeatSizeList, (QVector<int>{0, 8, 0, 0}));
    // 11.9 is below the record of 12.0, so the field gets 破 and the old record as it was stored,
    // and the 3 bonus points follow.
    EXPECT_EQ(stored("记录", "张三 100米"), "破12.0");
    EXPECT_EQ(stored("加分", "张三 100米"), "3");
    EXPECT_EQ(stored("奖牌", "王五 100米"), "铜牌");
    EXPECT_EQ(stored("奖牌", "赵六 男子三项"), "金牌");
    EXPECT_EQ(stored("奖牌", "赵六 男子三项%100米"), "");

    ASSERT_TRUE(runTotals(context()));
    EXPECT_EQ(prompts().texts().last(), "第五步操作结束！");
    const QMap<QString, QString> totals = stored("总分");
    // 7 points for first place and 3 for the record. A sub-entry scores nothing itself, so its
    // total below is 0.
    EXPECT_EQ(totals["张三 100米"], "10");
    EXPECT_EQ(totals["张三 跳远"], "7");
    EXPECT_EQ(totals["李四 100米"], "5");
    EXPECT_EQ(totals["钱七 男子三项"], "5");
    EXPECT_EQ(totals["钱七 男子三项%铅球"], "0");
    EXPECT_EQ(refreshes, 5);
    EXPECT_FALSE(entries().hasPendingChanges());
  }
}

TEST_F(ResultsRunTest, AnEarlyEndLeavesTheChangesPendingAndTheOrderAsTheStepLeftIt) {
  // A sort that no step sets, so an untouched order can be told from the sort by name that step 1
  // leaves.
  entries().setSort("单位");
  // Refused before anything: the order stays.
  chair::vz().ScoringConfirmed = false;
  EXPECT_FALSE(runCombinedRanking(context(), chair::vz()));
  EXPECT_EQ(entries().sort().first().field, "单位");
  // The callback fails the test if it is called, which holds the refusal to come before any
  // reading.
  EXPECT_FALSE(runFinalPlaces(context(), chair::vz(), [] { ADD_FAILURE() << "read before the refusal"; }));
  EXPECT_FALSE(entries().hasPendingChanges());
  EXPECT_EQ(prompts().texts(), QStringList(2, kScoringNotConfirmed));
  chair::vz().ScoringConfirmed = true;
  prompts().clear();

  // A No to the last question of step 1: cleared and copied, not stored.
  insert("运动员", {"姓名", "组码", "项目码"}, {"孙八", "甲组", "男子三项"});
  // 孙八 enters one of the three sub-events, so the step has to ask about 跳远 and 铅球.
  insert("运动员", {"姓名", "组码", "项目码"}, {"孙八", "甲组", "男子三项%100米"});
  // The working copy was loaded above, before these two rows were inserted, and would not hold
  // them otherwise.
  EXPECT_TRUE(entries().requery());
  prompts().answerNo();
  EXPECT_FALSE(runCombinedResults(context(), chair::vz()));
  EXPECT_EQ(prompts().texts(), QStringList{"孙八 应报全能子项%跳远%铅球%在表内未找到，继续吗？"});
  // The No comes after the fields were changed in the working copy but before the batch write: the
  // changes are pending while the database still reads "<null>".
  EXPECT_TRUE(entries().hasPendingChanges());
  EXPECT_EQ(entries().sort().first().field, "姓名");
  EXPECT_EQ(stored("全能分", "赵六 男子三项"), "<null>");
  EXPECT_EQ(refreshes, 0);
}

TEST_F(ResultsRunTest, AStoredResultThatIsNoNumberStopsTheStepThatReadsItBeforeAnyWrite) {
  const QString hint =
      QStringLiteral("\n成绩只填数字：时间以秒计，如1:02.35填62.35；距离和高度以米计，如5.85；无成绩留空或填0。");
  const QString stopped = QStringLiteral("不是有效的成绩，本步骤未作任何改动，请在主席台统计表中改正后再进行本步骤！");
  // As a table written before the rule, or by hand: read by its first
  // digits, 2:10.00 would be 2 and take first place.
  ASSERT_TRUE(db::Database::execute(chair::vz().connString,
                                    "update 比赛进程 set 成绩2 = '2:10.00' where 项目码 = '100米'"));
  EXPECT_FALSE(runFinalPlaces(context(), chair::vz()));
  EXPECT_EQ(prompts().texts(), QStringList{"第1小组第2道成绩“2:10.00”" + stopped + hint});
  EXPECT_FALSE(entries().hasPendingChanges());
  EXPECT_EQ(stored("最后成绩", "李四 100米"), "<null>");
  EXPECT_EQ(stored("名次", "张三 100米"), "<null>");
  EXPECT_EQ(refreshes, 0);

  // Step 1 reads the combined events' finals only.
  prompts().clear();
  // The bad 100米 result is still stored, and the step succeeds because that event is not a
  // combined one.
  ASSERT_TRUE(runCombinedResults(context(), chair::vz()));
  ASSERT_TRUE(db::Database::execute(chair::vz().connString,
                                    "update 比赛进程 set 成绩1 = '12.5秒' where 项目码 = '男子三项%100米'"));
  prompts().clear();
  EXPECT_FALSE(runCombinedResults(context(), chair::vz()));
  EXPECT_EQ(prompts().texts(), QStringList{"第1小组第1道成绩“12.5秒”" + stopped + hint});
  EXPECT_FALSE(entries().hasPendingChanges());
  // The value from the successful run above is still there: the stop came before the clearing of
  // old results.
  EXPECT_EQ(stored("全能成绩", "赵六 男子三项%100米"), "12.5");
}

TEST_F(ResultsRunTest, AStoredValueThatIsNoNumberStopsEachStepThatReadsItAndWritesNothing) {
  // Every field the steps fill holds what they wrote, as after a meet's
  // results; then one value at a time is put back as a table kept from
  // before, or changed outside the program, holds it.
  prompts().answerYes().answerText("2").answerText("3").answerYes();
  // The && chain runs the steps in order and ends at the first failure, whose message is then the
  // last text printed.
  ASSERT_TRUE(runCombinedResults(context(), chair::vz()) && runCombinedRanking(context(), chair::vz()) &&
              runFinalPlaces(context(), chair::vz()) && runRecords(context(), chair::vz(), events) &&
              runTotals(context()))
      << prompts().texts().join('|').toStdString();
  const QStringList all{"ID", "姓名", "组码", "项目码", "全能成绩", "全能分", "最后成绩", "名次", "得分", "加分",
                        "记录", "奖牌", "总分"};
  const QString resultHint =
      QStringLiteral("成绩只填数字：时间以秒计，如1:02.35填62.35；距离和高度以米计，如5.85；无成绩留空或填0。");
  const QString recordHint =
      QStringLiteral("记录只填数字，小数用小数点：径赛以秒计，如2:10.50填130.5；田赛以米计，如8.20；无记录留空。");
  const QString pointsHint = QStringLiteral("分值只填数字，小数用小数点，如7或2.5；无分值留空或填0。");
  const QString unchanged = QStringLiteral("不是数字，本步骤未作任何改动，请改正后再进行本步骤！\n");
  // Finals are corrected in another window than entries, so their message sends the chair there.
  const QString unchangedFinals =
      QStringLiteral("不是数字，本步骤未作任何改动，请在主席台统计表中改正后再进行本步骤！\n");
  const QString zhang = QStringLiteral("姓名 = '张三' and 项目码 = '100米'");
  const std::function<bool()> step1 = [&] { return runCombinedResults(context(), chair::vz()); },
                              step2 = [&] { return runCombinedRanking(context(), chair::vz()); },
                              step4 = [&] { return runRecords(context(), chair::vz(), events); },
                              step5 = [&] { return runTotals(context()); };
  // Scheme 1 reads no points; scheme 2 multiplies the breaker's.
  const QStringList scheme1{"1", "3"}, scheme2{"2", "3"};
  // The condition must pick a single row: one old value is read before the change and written back
  // to whatever matches.
  const struct {
    QString table, column, where, bad;
    std::function<bool()> step;
    QStringList answers;  // after the first question, each confirmed
    QString message;
  } cases[] = {
      // The place columns of a sub-event's final hold its combined points.
      {"比赛进程", "名次1", "项目码 = '男子三项%100米'", "700分", step1, {},
       "第1小组第1道名次栏的全能分“700分”" + unchangedFinals + pointsHint},
      {"比赛进程", "名次2", "项目码 = '男子三项%跳远'", "６４０", step1, {},
       "第1小组第2道名次栏的全能分“６４０”" + unchangedFinals + pointsHint},
      {"运动员", "全能分", "姓名 = '赵六' and 项目码 = '男子三项'", "1,850", step2, {},
       "赵六（男子三项 甲组）的全能分“1,850”" + unchanged + pointsHint},
      {"运动员", "最后成绩", zhang, "2:10.00", step4, scheme1,
       "张三（100米 甲组）的最后成绩“2:10.00”" + unchanged + resultHint},
      {"运动员", "最后成绩", zhang, "128.4秒", step4, scheme1,
       "张三（100米 甲组）的最后成绩“128.4秒”" + unchanged + resultHint},
      {"运动员", "最后成绩", zhang, "128,4", step4, scheme1,
       "张三（100米 甲组）的最后成绩“128,4”" + unchanged + resultHint},
      {"运动员", "最后成绩", zhang, "１２８.４", step4, scheme1,
       "张三（100米 甲组）的最后成绩“１２８.４”" + unchanged + resultHint},
      {"历史记录", "记录", "项目码 = '100米'", "2:10.50", step4, scheme1,
       "历史记录中100米 甲组的记录“2:10.50”" + unchanged + recordHint},
      {"历史记录", "记录", "项目码 = '100米'", "2分10.5", step4, scheme1,
       "历史记录中100米 甲组的记录“2分10.5”" + unchanged + recordHint},
      {"历史记录", "记录", "项目码 = '100米'", "130.5秒", step4, scheme1,
       "历史记录中100米 甲组的记录“130.5秒”" + unchanged + recordHint},
      {"历史记录", "记录", "项目码 = '100米'", "130,5", step4, scheme1,
       "历史记录中100米 甲组的记录“130,5”" + unchanged + recordHint},
      // A capacity read as 0 would take 100米 for a field event: its record
      // broken by the longest time.
      {"项目", "小组容量", "项目码 = '100米'", "８", step4, scheme1,
       "项目“100米”的小组容量“８”" + unchanged +
           "小组容量只填数字：径赛项目填赛道数，如8；其他项目填分组人数；0或留空表示不分组。"},
      // 40000 was read as 0 the same way.
      {"项目", "小组容量", "项目码 = '100米'", "40000", step4, scheme1,
       "项目“100米”的小组容量“40000”不在0至32767之间，本步骤未作任何改动，请改正后再进行本步骤！\n"
       "小组容量只填数字：径赛项目填赛道数，如8；其他项目填分组人数；0或留空表示不分组。"},
      // So was -0.4, rounded before its range was checked.
      {"项目", "小组容量", "项目码 = '100米'", "-0.4", step4, scheme1,
       "项目“100米”的小组容量“-0.4”不在0至32767之间，本步骤未作任何改动，请改正后再进行本步骤！\n"
       "小组容量只填数字：径赛项目填赛道数，如8；其他项目填分组人数；0或留空表示不分组。"},
      {"运动员", "得分", zhang, "7分", step4, scheme2, "张三（100米 甲组）的得分“7分”" + unchanged + pointsHint},
      {"运动员", "得分", zhang, "７", step5, {}, "张三（100米 甲组）的得分“７”" + unchanged + pointsHint},
      {"运动员", "加分", zhang, "2,5", step5, {}, "张三（100米 甲组）的加分“2,5”" + unchanged + pointsHint},
  };
  const QString conn = chair::vz().connString;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad.toStdString());
    db::Database d;
    ASSERT_TRUE(d.open(conn));
    // Kept as a variant so that the old value goes back with its own type, or as Null.
    const QVariant before = d.select("select " + c.column + " from " + c.table + " where " + c.where).value(0).value(0);
    ASSERT_TRUE(db::Database::execute(conn, "update " + c.table + " set " + c.column + " = ? where " + c.where, {c.bad}));
    // Both recordsets hold rows read earlier; without a requery the step would still see the good
    // value.
    EXPECT_TRUE(entries().requery());
    EXPECT_TRUE(events.requery());
    // Taken after the bad value is stored, so a later difference can only come from the step
    // itself.
    const QList<QStringList> entriesBefore = rowTexts("运动员", all);
    prompts().clear();
    refreshes = 0;
    // The record step uses this yes, then the scheme, the points and a closing yes. The other
    // steps have no answers listed, so nothing further is queued for them.
    prompts().answerYes();
    for (const QString& a : c.answers) prompts().answerText(a);
    if (!c.answers.isEmpty()) prompts().answerYes();
    EXPECT_FALSE(c.step());
    ASSERT_FALSE(prompts().texts().isEmpty());
    // The last text is compared because the record step puts its questions before it reports the
    // bad value.
    EXPECT_EQ(prompts().texts().last(), c.message);
    EXPECT_FALSE(entries().hasPendingChanges());
    EXPECT_EQ(rowTexts("运动员", all), entriesBefore);
    EXPECT_EQ(refreshes, 0);

    // Put right, the step runs to its end again.
    ASSERT_TRUE(db::Database::execute(conn, "update " + c.table + " set " + c.column + " = ? where " + c.where,
                                      {before}));
    EXPECT_TRUE(entries().requery());
    EXPECT_TRUE(events.requery());
    prompts().clear();
    prompts().answerYes();
    for (const QString& a : c.answers) prompts().answerText(a);
    if (!c.answers.isEmpty()) prompts().answerYes();
    // Running to the end shows that the bad value alone caused the stop.
    EXPECT_TRUE(c.step()) << prompts().texts().join('|').toStdString();
  }
}

TEST_F(ResultsRunTest, AFailedBatchWriteSaysSoAndKeepsTheChanges) {
  ASSERT_TRUE(db::Database::execute(
      chair::vz().connString,
      "create trigger refuse before update on 运动员 begin select raise(abort, '只读'); end"));
  // Run without the earlier steps: the points are still Null, which counts as no points, so the
  // step gets as far as the batch write the trigger refuses.
  EXPECT_FALSE(runTotals(context()));
  ASSERT_EQ(prompts().texts().size(), 1);
  // Just the opening is compared; what follows the line break is left open.
  EXPECT_TRUE(prompts().texts()[0].startsWith("报名表未能写入数据库，修改仍保留在报名表中。\n"))
      << prompts().texts()[0].toStdString();
  // The failed write must not drop the totals already worked out: they stay in the working copy,
  // while the database below still has none.
  EXPECT_TRUE(entries().hasPendingChanges());
  EXPECT_EQ(stored("总分", "张三 100米"), "<null>");
}

}  // namespace
