// The five results steps as plain functions: entries, finals, records and the
// scoring table built in code, questions answered by a scripted prompter.
#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include "chair/meet/codes.h"
#include "chair/results/results_steps.h"
#include "platform/ui/prompter.h"

// Readable failures.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace chair::results;
using chair::entries::makeEntry;

// Stands for a Null cell in the tables below, as distinct from an empty string. Several steps
// treat the two differently, for example step 2, where a Null total fails its group.
const std::nullopt_t null = std::nullopt;

// An entry with the result fields given as text (nullopt for Null).
struct Results {
  // Defaults are text, not numbers, and place, record and medal start blank while the rest start
  // at "0". Tests name only the fields they care about through designated initializers, which must
  // follow this declaration order.
  Value qnResult = "0", qnPoints = "0", finalResult = "0", place = "", points = "0", bonus = "0",
        record = "", medal = "", total = "0";
};
// A missing value becomes an invalid QVariant and a present one a string QVariant, so spaces and
// malformed numbers reach the step exactly as the test wrote them.
QVariant cell(const Value& v) { return v ? QVariant(*v) : QVariant(); }
// Each row gets the same id, sex and unit, so within these tests athletes differ only by name,
// group and event. Only the nine result fields come from r.
EntryRow entry(Value name, Value group, Value event, const Results& r = {}) {
  EntryRow e = makeEntry("1", std::move(name), "男", "一中", std::move(group), std::move(event));
  e.qnResult = cell(r.qnResult);
  e.qnPoints = cell(r.qnPoints);
  e.finalResult = cell(r.finalResult);
  e.place = cell(r.place);
  e.points = cell(r.points);
  e.bonus = cell(r.bonus);
  e.record = cell(r.record);
  e.medal = cell(r.medal);
  e.total = cell(r.total);
  return e;
}

// The rows with the step's edits written into them, as the working copy
// would hold them.
QVector<EntryRow> after(QVector<EntryRow> rows, const StepOutcome& o) {
  using C = chair::entries::ResultColumn;
  // Edits are applied in the order the step produced them, so a later edit of the same field wins.
  // That lets a step clear a field first and fill it afterwards. Each index refers to the position
  // in the rows passed to the step, even when the outcome is flagged as sorted.
  for (const ResultEdit& e : o.edits) {
    EntryRow& r = rows[e.index];
    QVariant* field = nullptr;
    // The pointer picked here is dereferenced right after the switch, so a new result column needs
    // its own case.
    switch (e.column) {
      case C::QnResult: field = &r.qnResult; break;
      case C::QnPoints: field = &r.qnPoints; break;
      case C::FinalResult: field = &r.finalResult; break;
      case C::Place: field = &r.place; break;
      case C::Points: field = &r.points; break;
      case C::Bonus: field = &r.bonus; break;
      case C::Record: field = &r.record; break;
      case C::Medal: field = &r.medal; break;
      case C::Total: field = &r.total; break;
    }
    *field = e.value;
  }
  // The rows were taken by value, so the caller's input stays as it was and can be used for
  // another run.
  return rows;
}

// How many rows the edits touch.
int rowsTouched(const StepOutcome& o) {
  // A set, because one row usually carries several edits: clearing three fields of row 0 and one
  // of row 1 must count as 2, not 4.
  QSet<int> rows;
  for (const ResultEdit& e : o.edits) rows.insert(e.index);
  return rows.size();
}

// Makes Null visible as "<null>", so an expectation of "" fails when the step left or wrote a Null
// instead of blank text. Numbers are compared by their text, hence "10.0" copied as a number shows
// as "10".
QString text(const QVariant& v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); }

// One field of every row.
QStringList col(const QVector<EntryRow>& rows, QVariant EntryRow::*field) {
  // Keeps row order, so the expected lists can be read against the entries position by position.
  QStringList out;
  for (const EntryRow& r : rows) out << text(r.*field);
  return out;
}

// Result and place are optional text, because a lane may hold blanks, Null or words that are no
// number, and the steps must cope with each.
struct Lane {
  Value name, result, place;
};
// Lanes are filled from index 0 in the order listed, and messages count them from 1. Only the name
// is trimmed here; result and place go in raw, so any trimming of those seen in a test is the
// step's own work.
FinalRow final(const QString& event, const QString& group, std::initializer_list<Lane> lanes) {
  FinalRow f;
  f.event = event;
  f.group = group;
  int j = 0;
  for (const Lane& l : lanes) f.lanes[j++] = FinalLane{chair::entries::trimmed(l.name), l.result, l.place};
  return f;
}

// A meet of two events, a combined event of three sub-events, two groups; a
// rule "7/5/4/3/2/1/" for every event and group once confirmed.
chair::VozerModule meet(bool confirmed = true) {
  chair::VozerModule m;
  m.eventCount = 4;
  // Slot 0 of the code lists is a filler, so a count is also the last valid index: events are 1 to
  // 4 and groups 1 to 2. AllRoundDef, HeatSizeList and ScoreTable follow the same 1-based layout,
  // and a new event has to be added to all of them that apply.
  m.eventCodes = QStringList{QString(), "100米", "跳远", "男子三项", "甲项乙项"};
  m.groupCount = 2;
  m.groupCodes = QStringList{QString(), "甲组", "乙组"};
  m.allRoundCount = 1;
  chair::AllRoundEntry e;
  e.name = "男子三项";
  e.subCount = 3;
  e.subCodes = QStringList{QString(), chair::subCodeSlot("100米"), chair::subCodeSlot("跳远"),
                           chair::subCodeSlot("铅球")};
  m.AllRoundDef = {chair::AllRoundEntry(), e};
  // The heat size decides which way a record is broken in step 4. Event 1 (100米) has 8, so a
  // smaller result is better; the others have 0, so a larger one is.
  m.HeatSizeList = {0, 8, 0, 0, 0};
  // One extra row and column for the unused index 0. The table is sized from the counts at this
  // moment; a test that adds an event afterwards gets a catalogue larger than its rules.
  m.ScoreTable.resize(m.eventCount + 1);
  for (auto& row : m.ScoreTable) row.resize(m.groupCount + 1);
  // Only places 1 to 6 get a value here. Places 7 and beyond therefore score 0 in the expectations
  // of steps 2 and 3.
  const int rule[] = {7, 5, 4, 3, 2, 1};
  for (int e = 1; e <= m.eventCount; ++e)
    for (int g = 1; g <= m.groupCount; ++g)
      for (int p = 1; p <= 6; ++p) m.ScoreTable[e][g].points[p] = rule[p - 1];
  // Steps 2 and 3 refuse to run while this is false, which is what meet(false) is for.
  m.ScoringConfirmed = confirmed;
  return m;
}

// Holds the scripted prompter and the dialogue the steps ask through. A test queues its answers
// first, runs the step, then compares texts() with the questions it expected.
class StepsTest : public ::testing::Test {
 protected:
  // Must be declared before d, since members are initialised in declaration order and d is built
  // from *sp.
  ui::ScopedPrompter sp;
  Dialogue d = dialogueOf(*sp);
  QStringList texts() { return sp->texts(); }
};

// ---- step 1 -------------------------------------------------------------------------------

const QString kQn = QStringLiteral("男子三项");
// A sub-entry's event is the combined event and the sub-event joined by "%". An athlete has one
// total entry under the plain combined name and one entry for each sub-event under such a joined
// name.
const QString kQn100 = QStringLiteral("男子三项%100米");
const QString kQnJump = QStringLiteral("男子三项%跳远");
const QString kQnShot = QStringLiteral("男子三项%铅球");

// In a sub-event final the place column holds points, not a rank: "700" for 张三 in the 100 m. The
// jump lists him twice, 500 then 650, and has a lane with only spaces, so both the choice of lane
// and the handling of blanks are exercised.
Finals subFinals() {
  return Finals(5, {final(kQn100, "甲组", {{"李四", "12.9", "600"}, {"张三", "12.1", "700"}}),
                    final(kQnJump, "甲组",
                          {{"张三", "5.80", "500"}, {"王五", " ", " "}, {"张三", "6.10", "650"}}),
                    final(kQnShot, "甲组", {{"张三", "11.2", "620"}, {"李四", "10.0", "580"}})});
}

TEST_F(StepsTest, Step1CopiesSubResultsFromTheLastMatchingLaneAndSumsEachAthlete) {
  // 李四's total entry precedes his sub-entries and 张三 has an ordinary 100米 entry before his total
  // entry. 赵六 is in 乙组, which has no final at all, so his sub-entry must not pick up a result from
  // 甲组.
  const QVector<EntryRow> rows{
      entry("李四", "甲组", kQn),       entry("李四", "甲组", kQn100),
      entry("李四", "甲组", kQnJump),   entry("李四", "甲组", kQnShot),
      entry("张三", "甲组", "100米", {.total = "9"}), entry("张三", "甲组", kQn),
      entry("张三", "甲组", kQn100),    entry("张三", "甲组", kQnJump),
      entry("张三", "甲组", kQnShot),   entry("赵六", "乙组", kQn100)};
  const chair::VozerModule m = meet();
  // With Yes as the default an unexpected question would not stop the step, but it would still be
  // recorded, and the check for empty texts() at the end would show it.
  sp->setDefaultAnswer(ui::Answer::Yes);
  const StepOutcome o = combinedResultsStep(rows, subFinals(), m, d);
  ASSERT_TRUE(o.completed);
  EXPECT_TRUE(o.sorted);
  EXPECT_EQ(o.message, "第一步操作结束！");
  const QVector<EntryRow> got = after(rows, o);
  // 李四 is in no lane of the jump final: 0 and 0, and the question about
  // the missing result is not asked of him (he is not in that final).
  EXPECT_EQ(col(got, &EntryRow::qnResult),
            (QStringList{"0", "12.9", "0", "10", "0", "0", "12.1", "6.1", "11.2", "0"}));
  // 李四 gets 600 + 0 + 580 = 1180. 张三 gets 700 + 650 + 620 = 1970, where 650 comes from the second
  // of his two jump lanes; taking the first would give 1820.
  EXPECT_EQ(col(got, &EntryRow::qnPoints),
            (QStringList{"1180", "600", "0", "580", "0", "1970", "700", "650", "620", "0"}));
  // The ordinary 100米 entry came in with a total of "9", so this shows that clearing reaches rows
  // outside the combined event too.
  EXPECT_EQ(col(got, &EntryRow::total), QStringList(10, "0"));
  EXPECT_TRUE(texts().isEmpty()) << texts().join('\n').toStdString();
}

// Missing combined events, an empty schedule and an empty athlete table are each refused with no
// edits. The last part differs: when there are rows but no sub-entry among them, the message comes
// after the clearing, so the outcome carries edits although it is not completed.
TEST_F(StepsTest, Step1RefusesBeforeChangingAnything) {
  const QVector<EntryRow> rows{entry("张三", "甲组", kQn100)};
  chair::VozerModule none = meet();
  none.allRoundCount = 0;
  const chair::VozerModule m = meet();
  const struct {
    QVector<EntryRow> rows;
    Finals finals;
    const chair::VozerModule* m;
    QString message;
  } cases[] = {
      {rows, subFinals(), &none, "当前项目数为0,请打开项目表进行确定."},
      {rows, Finals(), &m, "比赛进程表为空！"},
      {{}, subFinals(), &m, "运动员表为空！"},
  };
  for (const auto& c : cases) {
    const StepOutcome o = combinedResultsStep(c.rows, c.finals, *c.m, d);
    EXPECT_EQ(o.message, c.message);
    EXPECT_TRUE(o.edits.isEmpty());
    EXPECT_FALSE(o.completed || o.sorted);
  }
  // Without any sub-entry the clearing stays pending.
  const QVector<EntryRow> plain{entry("张三", "甲组", "100米", {.qnPoints = "5", .total = "7"})};
  // The 5 and 7 in the entry make the pending clearing visible: both have to come out as "0" even
  // though the step ended with a message.
  const StepOutcome o = combinedResultsStep(plain, subFinals(), m, d);
  EXPECT_EQ(o.message, "表中未发现全能项目的子项报名，请在报名表内进行检查和扩展子项报名！");
  EXPECT_FALSE(o.completed);
  EXPECT_EQ(col(after(plain, o), &EntryRow::qnPoints), QStringList{"0"});
  EXPECT_EQ(col(after(plain, o), &EntryRow::total), QStringList{"0"});
}

// These stops end the step with a message and a row index, without asking anything. Each case
// includes a sub-entry, since a table without one ends earlier with another message.
TEST_F(StepsTest, Step1StopsOnRowsItCannotPlace) {
  chair::VozerModule m = meet();
  const struct {
    QVector<EntryRow> rows;
    QString message;
    int stop;
  } cases[] = {
      {{entry("张三", "甲组", null), entry("张三", "甲组", kQn100)}, "项目码不能为空!,请检查运动员：张三", 0},
      {{entry("张三", "甲组", "男子五项"), entry("张三", "甲组", "男子五项%100米")},
       "张三男子五项 全能项目尚未确认.请打开项目表检查并确认是否有此项目。", 0},
      // The next row is another athlete's: the athlete has no sub-entries.
      {{entry("张三", "甲组", kQn), entry("李四", "甲组", kQn100)}, "张三 全能项没有展开子项！", 0},
      // A total entry last in the table.
      {{entry("李四", "甲组", kQn100), entry("张三", "甲组", kQn)}, "张三 全能项没有展开子项！", 1},
  };
  for (const auto& c : cases) {
    const StepOutcome o = combinedResultsStep(c.rows, subFinals(), m, d);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.stopIndex, c.stop);
    EXPECT_FALSE(o.completed);
    // The sorted flag is set although the step stopped, so a caller has to honour it and the edits
    // separately from completed.
    EXPECT_TRUE(o.sorted);
    EXPECT_EQ(rowsTouched(o), c.rows.size()) << "the clearing stays pending";
  }
  EXPECT_TRUE(texts().isEmpty());
}

TEST_F(StepsTest, Step1BoundsAnAthletesRowsByTheName) {
  // 张三 has only two sub-entries; 李四's sub-entries that follow are not his.
  const QVector<EntryRow> rows{entry("张三", "甲组", kQn),     entry("张三", "甲组", kQn100),
                               entry("张三", "甲组", kQnJump), entry("李四", "甲组", kQn100),
                               entry("李四", "甲组", kQnShot)};
  // One answer is enough, because only the missing shot put is asked about. 张三 then gets 700 + 650
  // = 1350; running on into 李四's rows would have added 600 and 580.
  sp->answerYes();
  const StepOutcome o = combinedResultsStep(rows, subFinals(), meet(), d);
  ASSERT_TRUE(o.completed);
  EXPECT_EQ(texts(), QStringList{"张三 应报全能子项%铅球%在表内未找到，继续吗？"});
  EXPECT_EQ(col(after(rows, o), &EntryRow::qnPoints),
            (QStringList{"1350", "700", "650", "600", "580"}));
}

// Walks through the four possible stops: pass no answers Yes to the first no questions and No to
// the next one. The list of questions asked must end exactly there, which shows that a No ends the
// step at once.
TEST_F(StepsTest, Step1QuestionsAndANoLeavesTheChangesPending) {
  // The 100 m final holds 张三丰, not 张三; 张三 stands in the long jump
  // final without a result; his ordinary 100 m entry falls among his rows.
  Finals finals(4, {final(kQn100, "甲组", {{"张三丰", "12.0", "710"}}),
                    final(kQnJump, "甲组", {{"张三", "", "0"}}),
                    final("100米", "甲组", {{"张三", "11.0", "1"}})});
  const QVector<EntryRow> rows{entry("张三", "甲组", kQn), entry("张三", "甲组", kQn100),
                               entry("张三", "甲组", kQnJump), entry("张三", "甲组", "100米")};
  // The order follows the athlete's rows: the jump without a result, then the ordinary 100米 entry,
  // asked about twice because it is no sub-event and has no combined result, and last the
  // sub-event he has no entry for. His 100 m sub-entry raises no question, as 张三丰 is a different
  // name and he is not in that final.
  const QStringList questions{"进入决赛的 张三 所报全能项目的子项 男子三项%跳远 尚无成绩!继续吗？",
                              "进入决赛的 张三 所报全能项目 100米 不属于全能子项，继续吗？",
                              "进入决赛的 张三 所报全能项目的子项 100米 尚无成绩!继续吗？",
                              "张三 应报全能子项%铅球%在表内未找到，继续吗？"};
  for (int no = 0; no < questions.size(); ++no) {
    sp->clear();
    // Queues exactly as many answers as questions are expected, with the No last.
    for (int k = 0; k <= no; ++k) k == no ? sp->answerNo() : sp->answerYes();
    const StepOutcome o = combinedResultsStep(rows, finals, meet(), d);
    EXPECT_FALSE(o.completed);
    EXPECT_TRUE(o.message.isEmpty());
    EXPECT_EQ(texts(), questions.mid(0, no + 1));
    // The clearing and the sub-results stay pending; the total is not written.
    EXPECT_EQ(rowsTouched(o), rows.size());
    EXPECT_EQ(text(after(rows, o)[0].qnPoints), "0");
  }
  sp->clear();
  sp->setDefaultAnswer(ui::Answer::Yes);
  const StepOutcome o = combinedResultsStep(rows, finals, meet(), d);
  ASSERT_TRUE(o.completed);
  EXPECT_EQ(texts(), questions);
  // With every question answered Yes the step still completes, and sub-events without a result
  // count 0 towards the total.
  EXPECT_EQ(col(after(rows, o), &EntryRow::qnPoints), (QStringList{"0", "0", "0", "0"}));
}

// The two identical sub-entries are the trigger: the first uses up the sub-event's mark, so the
// second no longer counts as a sub-event and is asked about. The cases then vary only the finals,
// which changes the status word at the front of the question.
TEST_F(StepsTest, Step1StatusWordsOfTheSubEventQuestion) {
  // A duplicate sub-entry finds its mark gone; the status word says whether
  // the athlete stands in that final.
  const struct {
    Finals finals;
    QString status;
  } cases[] = {
      {Finals(1, {}), "因本项未进行决赛， "},
      {Finals(1, {final(kQn100, "甲组", {{"张三丰", "12", "700"}})}), "未进入决赛的"},
      {Finals(1, {final(kQn100, "甲组", {{" 张三 ", "12", "700"}})}), "进入决赛的"},
  };
  for (const auto& c : cases) {
    sp->clear();
    sp->setDefaultAnswer(ui::Answer::Yes);
    const QVector<EntryRow> rows{entry("张三", "甲组", kQn), entry("张三", "甲组", kQn100),
                                 entry("张三", "甲组", kQn100)};
    const StepOutcome o = combinedResultsStep(rows, c.finals, meet(), d);
    ASSERT_TRUE(o.completed);
    ASSERT_FALSE(texts().isEmpty());
    // Only the first question is compared. Further ones follow about the sub-events this athlete
    // has no entry for, and the default Yes lets them pass.
    EXPECT_EQ(texts()[0], c.status + " 张三 所报全能项目 男子三项%100米 不属于全能子项，继续吗？");
  }
}

// ---- step 2 -------------------------------------------------------------------------------

QVector<EntryRow> totals(const QString& event, const QString& group, const QList<Value>& points) {
  // The stale values 99, 9 and 9 are there on purpose: a row the step forgets to overwrite or
  // clear keeps them and fails the comparison.
  QVector<EntryRow> rows;
  int k = 0;
  for (const Value& p : points)
    rows << entry(QStringLiteral("选手%1").arg(++k), group, event,
                  {.qnPoints = p, .finalResult = "99", .place = "9", .points = "9"});
  return rows;
}

// Equal totals share a place and the next total takes the following number, so 860, 750, 750, 640
// gives 1, 2, 2, 3 rather than 1, 2, 2, 4. Totals of 0 or less get no place and no points. In
// 845.5 and 846.5 both round half to even to 846, hence the shared first place, while the final
// results keep their fractions.
TEST_F(StepsTest, Step2RanksCombinedTotalsWithSharedPlacesAndTheRulesPoints) {
  const struct {
    QList<Value> totals;
    QStringList places, points, results;
  } cases[] = {
      {{"860", "750", "750", "640"}, {"1", "2", "2", "3"}, {"7", "5", "5", "4"}, {"860", "750", "750", "640"}},
      {{"900", "0", "0"}, {"1", "", ""}, {"7", "0", "0"}, {"900", "0", "0"}},
      {{"845.5", "846.5", "-3"}, {"1", "1", ""}, {"7", "7", "0"}, {"845.5", "846.5", "-3"}},
      // Nine different totals: the 9th is cleared, not left with a stale place.
      {{"90", "80", "70", "60", "50", "40", "30", "20", "10"},
       {"1", "2", "3", "4", "5", "6", "7", "8", ""},
       {"7", "5", "4", "3", "2", "1", "0", "0", "0"},
       {"90", "80", "70", "60", "50", "40", "30", "20", "0"}},
      // The 8th and 9th equal: both 8th; the 10th cleared.
      {{"100", "90", "80", "70", "60", "50", "40", "30", "30", "10"},
       {"1", "2", "3", "4", "5", "6", "7", "8", "8", ""},
       {"7", "5", "4", "3", "2", "1", "0", "0", "0", "0"},
       {"100", "90", "80", "70", "60", "50", "40", "30", "30", "0"}},
  };
  // Expected columns are checked after applying the edits, so it does not matter how many edits
  // the step used to get there.
  for (const auto& c : cases) {
    const QVector<EntryRow> rows = totals(kQn, "甲组", c.totals);
    const StepOutcome o = combinedRankingStep(rows, meet());
    ASSERT_TRUE(o.completed);
    EXPECT_EQ(o.message, "第二步操作结束！");
    const QVector<EntryRow> got = after(rows, o);
    EXPECT_EQ(col(got, &EntryRow::place), c.places);
    EXPECT_EQ(col(got, &EntryRow::points), c.points);
    EXPECT_EQ(col(got, &EntryRow::finalResult), c.results);
  }
}

// Five rows of small groups come first, then 40 of one group from index 5, then two rows that must
// stay as they are at 45 and 46. The later index sums rely on this layout.
TEST_F(StepsTest, Step2RanksEachEventAndGroupApartAndLeavesOtherRows) {
  // "甲项" in group "乙项组" and "甲项乙项" in group "组" join to the same
  // text but are different event-groups; 40 entries in one group are ranked.
  chair::VozerModule m = meet();
  QVector<EntryRow> rows;
  rows << entry("甲", "乙项组", "甲项", {.qnPoints = "10"}) << entry("乙", "组", "甲项乙项", {.qnPoints = "5"});
  rows << totals(kQn, "甲组", {"300", "200"}) << totals(kQn, "乙组", {"100"});
  QList<Value> many;
  // Totals fall from 1000 to 961 without a tie, so the k-th row of this block has place k + 1 as
  // far as 8.
  for (int k = 0; k < 40; ++k) many << Value(QString::number(1000 - k));
  rows << totals("甲项乙项", "甲组", many);
  rows << entry("丙", "甲组", kQn100, {.qnPoints = "700", .place = "4"})
       << entry("丙", "甲组", "100米", {.finalResult = "11", .place = "4", .points = "3"});
  const StepOutcome o = combinedRankingStep(rows, m);
  ASSERT_TRUE(o.completed);
  const QVector<EntryRow> got = after(rows, o);
  EXPECT_EQ(col(got, &EntryRow::place).mid(0, 5), (QStringList{"1", "1", "1", "2", "1"}));
  // Events or groups outside the catalogue score 0.
  EXPECT_EQ(col(got, &EntryRow::points).mid(0, 5), (QStringList{"0", "0", "7", "5", "7"}));
  // Index 5 + 7 is the eighth total and the last with a place; the ninth and the fortieth are
  // blank.
  EXPECT_EQ(text(got[5 + 7].place), "8");
  EXPECT_EQ(text(got[5 + 8].place), "");
  EXPECT_EQ(text(got[5 + 39].place), "");
  for (int i : {45, 46}) EXPECT_FALSE(std::any_of(o.edits.begin(), o.edits.end(), [i](const ResultEdit& e) {
    return e.index == i;
  })) << i;
}

// Contrasts a refusal, which leaves no edits, with a failure part way, which keeps the edits of
// groups already ranked. An empty table ends silently, with neither message nor completion.
TEST_F(StepsTest, Step2RefusalsAndFailures) {
  const StepOutcome refused = combinedRankingStep(totals(kQn, "甲组", {"1"}), meet(false));
  EXPECT_EQ(refused.message,
            "尚未确定计分规则，请先打开“计分规定”菜单并在“设定计分规则”窗口里做相应的确认处理！");
  EXPECT_TRUE(refused.edits.isEmpty());
  EXPECT_FALSE(refused.sorted);

  const StepOutcome empty = combinedRankingStep({}, meet());
  EXPECT_TRUE(empty.message.isEmpty());
  EXPECT_FALSE(empty.completed);

  // A Null total fails its group; the groups before it stay written.
  QVector<EntryRow> rows = totals(kQn, "甲组", {"300"});
  rows << totals(kQn, "乙组", {"200", null});
  StepOutcome o = combinedRankingStep(rows, meet());
  EXPECT_FALSE(o.completed);
  EXPECT_TRUE(o.message.startsWith("过程中出错！")) << o.message.toStdString();
  // The 300 of 甲组 is ranked first, while both rows of 乙组 keep the "9" they came with: the failing
  // group is left untouched as a whole, including its valid 200.
  EXPECT_EQ(col(after(rows, o), &EntryRow::place), (QStringList{"1", "9", "9"}));

  // The catalogue grew since the rules were confirmed.
  chair::VozerModule grown = meet();
  grown.eventCodes << "男子五项";
  // Event 5 now exists, but ScoreTable was sized for indices 0 to 4, so there is no rule row for
  // it. The step has to report this as an error instead of reading beyond the table.
  grown.eventCount = 5;
  o = combinedRankingStep(totals("男子五项", "甲组", {"300"}), grown);
  EXPECT_FALSE(o.completed);
  EXPECT_TRUE(o.message.startsWith("过程中出错！"));

  // A total beyond 16 bits.
  o = combinedRankingStep(totals(kQn, "甲组", {"40000"}), meet());
  EXPECT_TRUE(o.message.startsWith("过程中出错！"));
}

// ---- step 3 -------------------------------------------------------------------------------

TEST_F(StepsTest, Step3WritesResultsPlacesAndPointsFromTheFinal) {
  // The lanes cover the borders of a valid place. Place 3 scores 4; 8 and 16 are kept but score 0;
  // place 0 becomes blank. A place next to an empty, zero or negative result is dropped, and the
  // shared place 2 gives both athletes 5 points.
  const Finals finals(3, {final("100米", "甲组",
                                {{"甲", "12.5", "3"}, {"乙", "13.0", "8"}, {"丙", "13.1", "16"},
                                 {"丁", "10.2", "0"}, {"戊", "", "1"}, {"己", "0", "1"},
                                 {"庚", "12.0", "2"}, {" 辛 ", "12.0", "2"}}),
                          final("跳远", "乙组", {{"甲", "6.1", " 1 "}, {"乙", "-1", "2"}, {"丙", "5", null}}),
                          final(kQn100, "甲组", {{"甲", "11", "700"}})});
  // Beyond plain matches, the rows hold the cases that must end up cleared: an athlete in no lane,
  // a sub-entry, a Null name, a blank group and an event without a final. Spaces around 辛 and "
  // 100米 " must not prevent a match.
  const QVector<EntryRow> rows{
      entry("甲", "甲组", "100米", {.total = "12"}), entry("乙", "甲组", "100米"),
      entry("丙", "甲组", "100米"),                  entry("丁", "甲组", "100米"),
      entry("戊", "甲组", "100米"),                  entry("己", "甲组", "100米"),
      entry("庚", "甲组", "100米"),                  entry("辛  ", "甲组", " 100米 "),
      entry("甲", "乙组", "跳远"),                   entry("乙", "乙组", "跳远"),
      entry("丙", "乙组", "跳远"),                   entry("壬", "甲组", "100米", {.finalResult = "9", .place = "1", .points = "7"}),
      entry("甲", "甲组", kQn100, {.finalResult = "5", .place = "1", .points = "7", .total = "3"}),
      entry("甲", "甲组", kQn, {.finalResult = "900", .place = "1", .points = "7", .total = "7"}),
      entry(null, "甲组", "100米", {.place = "1"}),  entry("甲", "  ", "100米"),
      entry("甲", "甲组", "跳高")};
  // The combined total entry at index 13 is the one row that keeps its result, place, points and
  // total, as step 2 wrote them and the ordinary finals have nothing for it. The sub-entry just
  // before it is cleared, even though its final exists.
  const StepOutcome o = finalPlacesStep(rows, finals, meet());
  ASSERT_TRUE(o.completed);
  EXPECT_FALSE(o.sorted);
  EXPECT_EQ(o.message, "第三步操作结束！");
  const QVector<EntryRow> got = after(rows, o);
  EXPECT_EQ(col(got, &EntryRow::finalResult),
            (QStringList{"12.5", "13", "13.1", "10.2", "0", "0", "12", "12", "6.1", "-1", "5", "0",
                         "0", "900", "0", "0", "0"}));
  EXPECT_EQ(col(got, &EntryRow::place),
            (QStringList{"3", "8", "16", "", "", "", "2", "2", "1", "", "", "", "", "1", "", "", ""}));
  EXPECT_EQ(col(got, &EntryRow::points),
            (QStringList{"4", "0", "0", "0", "0", "0", "5", "5", "7", "0", "0", "0", "0", "7", "0", "0", "0"}));
  QStringList totalsAfter(17, "0");
  // Totals of other rows go back to 0, since their points have just changed and step 5 has to add
  // them up again.
  totalsAfter[13] = "7";
  EXPECT_EQ(col(got, &EntryRow::total), totalsAfter);
}

TEST_F(StepsTest, Step3RefusalsAndTheTwoFinalsStop) {
  // The 100米 entry sits in the middle so that the stop at index 1 has one row filled before it and
  // one only cleared after it.
  const QVector<EntryRow> rows{entry("甲", "甲组", "跳远", {.finalResult = "6", .place = "1"}),
                               entry("甲", "甲组", "100米", {.finalResult = "11", .place = "1"}),
                               entry("乙", "甲组", "跳远", {.finalResult = "5", .place = "2"})};
  // The duplicated 100米 甲组 final is what stops the step, and only when an entry needs it: the jump
  // entry before it is still filled.
  const Finals two(2, {final("100米", "甲组", {{"甲", "11", "1"}}), final("100米", "甲组", {{"甲", "11", "1"}}),
                       final("跳远", "甲组", {{"甲", "6", "1"}})});
  StepOutcome o = finalPlacesStep(rows, two, meet(false));
  EXPECT_EQ(o.message,
            "尚未确定计分规则，请先打开“计分规定”菜单并在“设定计分规则”窗口里做相应的确认处理！");
  EXPECT_TRUE(o.edits.isEmpty());
  EXPECT_EQ(finalPlacesStep(rows, Finals(), meet()).message, "比赛进程表为空！");
  EXPECT_EQ(finalPlacesStep({}, two, meet()).message, "运动员表为空！");

  o = finalPlacesStep(rows, two, meet());
  EXPECT_FALSE(o.completed);
  EXPECT_EQ(o.stopIndex, 1);
  EXPECT_EQ(o.message,
            "提示：主席台主屏内统计表中的 100米  甲组 组的决赛记录行不能多于一行，请处理后再重新进行本步骤的操作！");
  // Cleared everywhere, filled before the stop.
  EXPECT_EQ(col(after(rows, o), &EntryRow::place), (QStringList{"1", "", ""}));
}

// ---- a final's result that is no number ----------------------------------------------------

const QString kResultHint =
    QStringLiteral("\n成绩只填数字：时间以秒计，如1:02.35填62.35；距离和高度以米计，如5.85；无成绩留空或填0。");

// Both steps check the results they will read before writing anything, and each checks only its
// own finals. Step 3 reports heat 005 and says nothing of "12秒" in heat 006; step 1 does the
// reverse.
TEST_F(StepsTest, Steps1And3StopBeforeAnyWriteOnAFinalResultThatIsNoNumber) {
  auto heat = [](const QString& number, FinalRow f) {
    f.heat = number;
    return f;
  };
  // A lane without a name is never read, nor is a combined total's final.
  const auto finals = [&](const QString& lane2) {
    return Finals(4, {heat("005", final("100米", "甲组",
                                        {{"中一", "2:05.10", "1"}, {"中二", lane2, "2"}, {"中三", "130.50", "3"},
                                         {null, "abc", null}})),
                      heat("006", final(kQn100, "甲组", {{"甲", "12秒", "700"}})),
                      heat("007", final(kQn, "甲组", {{"甲", "9:00", "1"}}))});
  };
  const QVector<EntryRow> rows{entry("中一", "甲组", "100米"), entry("甲", "甲组", kQn100),
                               entry("甲", "甲组", kQn)};
  const QString stopped = QStringLiteral("本步骤未作任何改动，请在主席台统计表中改正后再进行本步骤！");
  StepOutcome o = finalPlacesStep(rows, finals(" 2:10.00 "), meet());
  EXPECT_FALSE(o.completed);
  EXPECT_TRUE(o.edits.isEmpty());
  // The fault lies in a final, not in an entry, so there is no row to make current.
  EXPECT_EQ(o.stopIndex, -1);
  // Several faults give a count followed by one line each; a single fault is told in the sentence
  // itself, as the next check shows. The quoted result is trimmed: " 2:10.00 " appears without its
  // spaces.
  EXPECT_EQ(o.message, "有2处成绩不是有效的成绩，" + stopped +
                           "\n第005小组第1道成绩“2:05.10”\n第005小组第2道成绩“2:10.00”" + kResultHint);
  EXPECT_EQ(finalPlacesStep(rows, finals(""), meet()).message,
            "第005小组第1道成绩“2:05.10”不是有效的成绩，" + stopped + kResultHint);

  sp->setDefaultAnswer(ui::Answer::Yes);
  o = combinedResultsStep(rows, finals(""), meet(), d);
  EXPECT_FALSE(o.completed);
  EXPECT_TRUE(o.edits.isEmpty());
  EXPECT_EQ(o.message, "第006小组第1道成绩“12秒”不是有效的成绩，" + stopped + kResultHint);
  EXPECT_TRUE(texts().isEmpty());
}

// ---- step 4 -------------------------------------------------------------------------------

Records records(std::initializer_list<std::array<Value, 3>> rows) {
  // Each row is event, group, record. Rows are added in the order given, which matters when an
  // event and group occur twice.
  Records r;
  for (const auto& row : rows) r.add(row[0], row[1], row[2]);
  return r;
}

TEST_F(StepsTest, Step4MarksRecordsByDirectionAndGivesMedals) {
  // 100米 has capacity 8 (track), 跳远 0 (field); record 12.5 and "8.20".
  const Records recs = records({{"100米", "甲组", "12.5"}, {"跳远", "甲组", " 8.20 "}, {"跳远", "甲组", "9"},
                                {"100米", "乙组", "0"}, {"A", "BC", "1"}});
  const QVector<EntryRow> rows{
      entry("a", "甲组", "100米", {.finalResult = "12.4", .place = "1", .points = "7", .bonus = "4", .total = "9"}),
      entry("b", "甲组", "100米", {.finalResult = "12.5", .place = "3"}),
      entry("c", "甲组", "100米", {.finalResult = "12.3", .place = "2"}),
      entry("d", "甲组", "100米", {.finalResult = "12.6", .place = "1"}),
      entry("e", "乙组", "100米", {.finalResult = "1", .place = "1"}),
      entry("f", "甲组", "跳远", {.finalResult = "8.21", .place = "1"}),
      entry("g", "甲组", "跳远", {.finalResult = "8.2", .place = "5"}),
      entry("h", "甲组", "跳远", {.finalResult = "0", .place = ""}),
      entry("i", "甲组", kQn100, {.finalResult = "9", .place = "1", .record = "破1", .medal = "金牌"}),
      entry("j", "C", "AB", {.finalResult = "2", .place = "1"}),
      entry("k", "乙组", "100米", {.finalResult = "3", .place = ""})};
  int refills = 0;
  // Answers in the order they are used: go on, scheme 1, value 5, confirm.
  sp->answerYes().answerText("1").answerText("5").answerYes();
  const StepOutcome o = recordsStep(rows, recs, [&] { ++refills; return QString(); }, meet(), d);
  ASSERT_TRUE(o.completed) << o.message.toStdString();
  EXPECT_TRUE(o.sorted);
  // The step calls back for the refill exactly once, after the first question has been answered.
  EXPECT_EQ(refills, 1);
  EXPECT_EQ(o.message, "第四步操作结束！");
  EXPECT_EQ(texts(), (QStringList{kRecordQuestion, kSchemePrompt, kFixedBonusPrompt,
                                  "将按照分值 5 进行加分，继续吗？"}));
  const QVector<EntryRow> got = after(rows, o);
  EXPECT_EQ(col(got, &EntryRow::record),
            (QStringList{"破12.5", "平12.5", "", "", "", "破8.20", "平8.20", "", "", "", ""}));
  EXPECT_EQ(col(got, &EntryRow::medal),
            (QStringList{"金牌", "铜牌", "银牌", "金牌", "金牌", "金牌", "", "", "", "金牌", ""}));
  // Only the two who broke a record receive the 5. Those who equalled one get 0, and the bonus of
  // 4 that entry a came with is replaced, not added to.
  EXPECT_EQ(col(got, &EntryRow::bonus), (QStringList{"5", "0", "0", "0", "0", "5", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(col(got, &EntryRow::total), QStringList(11, "0"));
}

// Entries a and b break the record, c wins without breaking it, and d is faster but second. That
// separates the schemes: 1 and 2 reward the breakers, while 3 asks about each first place, c
// included.
TEST_F(StepsTest, Step4BonusSchemes) {
  const Records recs = records({{"100米", "甲组", "12.5"}});
  const QVector<EntryRow> rows{
      entry("a", "甲组", "100米", {.finalResult = "12.4", .place = "1", .points = "7"}),
      entry("b", "甲组", "100米", {.finalResult = "12.4", .place = "1", .points = " "}),
      entry("c", "甲组", "100米", {.finalResult = "12.6", .place = "1", .points = "x"}),
      entry("d", "甲组", "100米", {.finalResult = "12.3", .place = "2", .points = "5"})};
  const auto bonuses = [&](const StepOutcome& o) { return col(after(rows, o), &EntryRow::bonus); };
  // Runs the step on the same rows each time, so differences in bonus come from the scripted
  // answers alone.
  auto run = [&] { return recordsStep(rows, recs, [] { return QString(); }, meet(), d); };

  // Scheme 1: a blank value is 0; a value beyond 16 bits is asked again.
  sp->clear();
  sp->answerYes().answerText(" 1 ").answerText("70000").answerText("").answerYes();
  StepOutcome o = run();
  ASSERT_TRUE(o.completed);
  // mid(2) skips the opening question and the scheme prompt, which are the same for each scheme.
  EXPECT_EQ(texts().mid(2), (QStringList{kFixedBonusPrompt, "加分值不合法 请重输", kFixedBonusPrompt,
                                         "将按照分值 0 进行加分，继续吗？"}));
  EXPECT_EQ(bonuses(o), (QStringList{"0", "0", "0", "0"}));

  // Scheme 2: the breaker's own points times the factor; blank points count 0.
  sp->clear();
  sp->answerYes().answerText("2").answerText("3").answerYes();
  o = run();
  ASSERT_TRUE(o.completed);
  EXPECT_EQ(texts().last(), "将按照运动员自身得分的 3 倍进行加分，继续吗？");
  // 7 × 3 = 21 for a, and b's blank points give 0. The "x" of entry c causes no error, because its
  // points are not needed when the record stands.
  EXPECT_EQ(bonuses(o), (QStringList{"21", "0", "0", "0"}));

  // Scheme 3: every winner asked, digits only; what was typed stays.
  sp->clear();
  // "1.5", "-1" and " 2" are refused, each followed by the same question again; "007" is taken and
  // shows up as 7. The cancelled input for b gives 0, and 4 goes to c.
  sp->answerYes().answerText("3").answerText("1.5").answerText("-1").answerText(" 2").answerText("007");
  sp->cancelText().answerText("4");
  o = run();
  ASSERT_TRUE(o.completed);
  const QString askA = "100米 甲组  组的 a 成绩是:12.4 名次是:1 得分: 7 该项目组的当前记录是： 12.5 ,请输入其加分值:";
  EXPECT_EQ(texts().mid(2), (QStringList{askA, "加分值不合法 请重输", askA, "加分值不合法 请重输", askA,
                                         "加分值不合法 请重输", askA,
                                         "100米 甲组  组的 b 成绩是:12.4 名次是:1 得分:  该项目组的当前记录是： 12.5 ,请输入其加分值:",
                                         "100米 甲组  组的 c 成绩是:12.6 名次是:1 得分: x 该项目组的当前记录是： 12.5 ,请输入其加分值:"}));
  EXPECT_EQ(bonuses(o), (QStringList{"7", "0", "4", "0"}));
  EXPECT_EQ(col(after(rows, o), &EntryRow::record), (QStringList{"破12.5", "破12.5", "", ""}));
}

// Until the last confirmation the step writes nothing, so each of these exits has to leave no
// edits and no sorting. The refill count shows where each one falls: an empty record table is
// noticed before the refill, a wrong scheme after it.
TEST_F(StepsTest, Step4EndsEarly) {
  const Records recs = records({{"100米", "甲组", "12.5"}});
  const QVector<EntryRow> rows{entry("a", "甲组", "100米", {.finalResult = "12", .place = "1"}),
                               entry("b", "甲组", "100米", {.finalResult = "13", .place = " "}),
                               entry("c", "甲组", "100米", {.finalResult = "14", .place = "3"})};
  int refills = 0;
  auto refill = [&] { ++refills; return QString(); };
  const struct {
    std::function<void()> script;
    Records recs;
    bool eventsEmpty;
    QString message;
    int refills;
  } cases[] = {
      {[&] { sp->answerNo(); }, recs, false, "", 0},
      {[&] { sp->answerYes(); }, Records(), false, "历史记录表为空！", 0},
      {[&] { sp->answerYes(); }, recs, true, "项目表为空！", 1},
      {[&] { sp->answerYes().answerText("4"); }, recs, false, "输入错误，只能是1，2，3", 1},
      {[&] { sp->answerYes().cancelText(); }, recs, false, "输入错误，只能是1，2，3", 1},
      {[&] { sp->answerYes().answerText("1").answerText("5").answerNo(); }, recs, false, "", 1},
      {[&] { sp->answerYes().answerText("2").answerText("5").answerNo(); }, recs, false, "", 1},
  };
  for (const auto& c : cases) {
    // Drops answers and recorded texts of the previous case, so nothing left over can feed the
    // next one.
    sp->clear();
    refills = 0;
    c.script();
    // The refill reports trouble through its return value: an empty string lets the step go on,
    // and other text such as kNoEvents becomes the step's message.
    const StepOutcome o = recordsStep(rows, c.recs, [&] { refill(); return c.eventsEmpty ? kNoEvents : QString(); }, meet(), d);
    EXPECT_EQ(o.message, c.message);
    EXPECT_TRUE(o.edits.isEmpty());
    EXPECT_FALSE(o.completed || o.sorted);
    EXPECT_EQ(refills, c.refills);
  }
  // A result without a place, where there is a record, stops the walk.
  sp->clear();
  sp->answerYes().answerText("1").answerText("5").answerYes();
  const StepOutcome o = recordsStep(rows, recs, refill, meet(), d);
  EXPECT_FALSE(o.completed);
  EXPECT_TRUE(o.sorted);
  EXPECT_EQ(o.stopIndex, 1);
  EXPECT_EQ(o.message, "有最后成绩却没有名次，请检查： 100米  甲组");
  // Entry a was marked before the walk reached b at index 1, and that mark stays among the edits.
  EXPECT_EQ(col(after(rows, o), &EntryRow::record), (QStringList{"破12.5", "", ""}));
}

// A text is checked only when the step would use it, so the same bad value may stop one run and
// pass in another. "7分" stops scheme 2 for a winner who breaks the record, but passes under scheme
// 1 or when the record stands.
TEST_F(StepsTest, Step4ReadsWholeTheRecordsResultsAndPointsItComparesOrMultiplies) {
  const QString hint = "\n记录只填数字，小数用小数点：径赛以秒计，如2:10.50填130.5；田赛以米计，如8.20；无记录留空。";
  const QString points = "\n分值只填数字，小数用小数点，如7或2.5；无分值留空或填0。";
  const QString results =
      "\n成绩只填数字：时间以秒计，如1:02.35填62.35；距离和高度以米计，如5.85；无成绩留空或填0。";
  const QString unchanged = "本步骤未作任何改动，请改正后再进行本步骤！";
  // 100米 甲组 (track, record 130.5), 跳远 甲组 (field, no record): 800 m
  // results as a spreadsheet or a stopwatch shows them.
  auto rowsWith = [](const QString& result, const QString& winnersPoints) {
    // Only entry a varies. The "6,1" and "7分" of c and the "12秒" of d are permanently malformed,
    // so each successful case also shows that they are not read.
    return QVector<EntryRow>{
        entry("a", "甲组", "100米", {.finalResult = result, .place = "1", .points = winnersPoints}),
        entry("b", "甲组", "100米", {.finalResult = "131", .place = "2", .points = "5"}),
        entry("c", "甲组", "跳远", {.finalResult = "6,1", .place = "1", .points = "7分"}),
        entry("d", "甲组", kQn100, {.finalResult = "12秒", .place = "1"})};
  };
  const struct {
    QString record, result, points, scheme;
    QString message;  // empty: the step runs to its end
  } cases[] = {
      {"130.5", "2:10.00", "7", "1", "a（100米 甲组）的最后成绩“2:10.00”不是数字，" + unchanged + results},
      {"130.5", "１２８.４", "7", "1", "a（100米 甲组）的最后成绩“１２８.４”不是数字，" + unchanged + results},
      {"2分10.5", "128.4", "7", "1", "历史记录中100米 甲组的记录“2分10.5”不是数字，" + unchanged + hint},
      {" 130.5秒 ", "128.4", "7", "1", "历史记录中100米 甲组的记录“130.5秒”不是数字，" + unchanged + hint},
      // Both told, each kind's hint after them.
      {"130,5", "2:08.40", "7", "1",
       "有2处数值不是数字，" + unchanged + "\n历史记录中100米 甲组的记录“130,5”\na（100米 甲组）的最后成绩“2:08.40”" +
           results + hint},
      // Scheme 2 multiplies the points of a winner who breaks the record.
      {"130.5", "128.4", "7分", "2", "a（100米 甲组）的得分“7分”不是数字，" + unchanged + points},
      // Read by nothing: points under scheme 1, points of a winner who does
      // not break it, results where there is no record, a sub-entry's.
      {"130.5", "128.4", "7分", "1", ""},
      {"130.5", "130.6", "7分", "2", ""},
      {"", "2:10.00", "7", "1", ""},
      {"130.5", "128.4", "7", "2", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    const QVector<EntryRow> rows = rowsWith(c.result, c.points);
    const Records recs = records({{"100米", "甲组", c.record}});
    sp->clear();
    // Queued in full for each case, although a run that stops at a bad value may not use them all.
    sp->answerYes().answerText(c.scheme).answerText("3").answerYes();
    const StepOutcome o = recordsStep(rows, recs, [] { return QString(); }, meet(), d);
    if (c.message.isEmpty()) {
      EXPECT_TRUE(o.completed) << o.message.toStdString();
      continue;
    }
    EXPECT_FALSE(o.completed || o.sorted);
    EXPECT_EQ(o.message, c.message);
    // When both a record and a result are bad, the message starts with the count and the index is
    // still 0, because one of the two faults belongs to an entry.
    EXPECT_TRUE(o.edits.isEmpty());
    // The entry it names becomes current; a record names no entry.
    EXPECT_EQ(o.stopIndex, c.message.startsWith("历史记录") ? -1 : 0);
  }
  // A record broken by 128.4 under 130.5 is marked with its own text.
  sp->clear();
  sp->answerYes().answerText("1").answerText("3").answerYes();
  const QVector<EntryRow> rows = rowsWith("128.4", "7");
  const StepOutcome o = recordsStep(rows, records({{"100米", "甲组", "130.50"}}), [] { return QString(); }, meet(), d);
  ASSERT_TRUE(o.completed);
  // The comparison is numeric, 128.4 < 130.5, but the mark repeats the record's text, so the
  // trailing zero of "130.50" survives.
  EXPECT_EQ(col(after(rows, o), &EntryRow::record), (QStringList{"破130.50", "", "", ""}));

  // A fixed bonus typed with a unit or a comma is asked again.
  sp->clear();
  sp->answerYes().answerText("1").answerText("3分").answerText("2,5").answerText("2").answerYes();
  const StepOutcome typed = recordsStep(rows, records({{"100米", "甲组", "130.5"}}), [] { return QString(); }, meet(), d);
  ASSERT_TRUE(typed.completed);
  EXPECT_EQ(texts().mid(2), (QStringList{kFixedBonusPrompt, kBonusRefused, kFixedBonusPrompt, kBonusRefused,
                                         kFixedBonusPrompt, "将按照分值 2 进行加分，继续吗？"}));
  EXPECT_EQ(col(after(rows, typed), &EntryRow::bonus), (QStringList{"2", "0", "0", "0"}));
}

// ---- step 5 -------------------------------------------------------------------------------

TEST_F(StepsTest, Step5AddsPointsAndBonusHalfToEven) {
  const struct {
    Value points, bonus;
    QString total;
  } cases[] = {{"", null, "0"},   {"0", null, "0"}, {null, null, "0"}, {" 7 ", "3", "10"},
               {"7", "2.5", "10"}, {"7", "1.5", "8"}, {" ", "0", "0"},  {"-2", "1", "-1"}};
  QVector<EntryRow> rows;
  QStringList want;
  for (const auto& c : cases) {
    // The old total is Null, so every row needs an edit, even where the sum is 0.
    rows << entry("a", "甲组", "100米", {.points = c.points, .bonus = c.bonus, .total = null});
    want << c.total;
  }
  const StepOutcome o = totalsStep(rows);
  ASSERT_TRUE(o.completed);
  EXPECT_FALSE(o.sorted);
  EXPECT_EQ(o.message, "第五步操作结束！");
  EXPECT_EQ(col(after(rows, o), &EntryRow::total), want);

  // 30000 + 2767.5 = 32767.5 rounds to 32768, just above the 16-bit limit of 32767. The earlier
  // rows are valid, yet the outcome has no edits at all, so this step is all or nothing.
  rows << entry(" 张三 ", "甲组", "跳远", {.points = "30000", .bonus = "2767.5"});
  const StepOutcome over = totalsStep(rows);
  EXPECT_FALSE(over.completed);
  EXPECT_TRUE(over.edits.isEmpty());
  EXPECT_EQ(over.message, "过程中出错！总分超出范围：张三  跳远  甲组");

  const StepOutcome none = totalsStep({});
  EXPECT_TRUE(none.message.isEmpty());
  EXPECT_FALSE(none.completed);
}

// Stricter than a usual number conversion: units, full-width digits, a decimal comma and exponent
// notation are refused. Surrounding spaces are accepted, as " 700 " shows.
TEST_F(StepsTest, Steps1_2And5StopBeforeAnyWriteOnPointsThatAreNoNumber) {
  const QString hint = "\n分值只填数字，小数用小数点，如7或2.5；无分值留空或填0。";
  const QString unchanged = "不是数字，本步骤未作任何改动，请改正后再进行本步骤！";
  const struct {
    Value points, bonus;
    QString message;
  } step5[] = {{"7分", "0", "甲（100米 甲组）的得分“7分”" + unchanged + hint},
               {"７", "0", "甲（100米 甲组）的得分“７”" + unchanged + hint},
               {"7", "2,5", "甲（100米 甲组）的加分“2,5”" + unchanged + hint},
               {"7", "1e1", "甲（100米 甲组）的加分“1e1”" + unchanged + hint}};
  for (const auto& c : step5) {
    // A valid row comes first, so the index 1 proves that the step names the faulty row, and the
    // empty edits prove that the valid one was not written either.
    const QVector<EntryRow> rows{entry("乙", "甲组", "100米", {.points = "5"}),
                                 entry(" 甲 ", "甲组", "100米", {.points = c.points, .bonus = c.bonus})};
    const StepOutcome o = totalsStep(rows);
    EXPECT_FALSE(o.completed);
    EXPECT_TRUE(o.edits.isEmpty());
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.stopIndex, 1);
  }

  // Step 2 ranks by 全能分; the other rows' are not read.
  const QVector<EntryRow> totals{entry("甲", "甲组", kQn, {.qnPoints = "1,850"}),
                                 entry("乙", "甲组", kQn, {.qnPoints = "1790"}),
                                 entry("丙", "甲组", kQn100, {.qnPoints = "７００"})};
  StepOutcome o = combinedRankingStep(totals, meet());
  EXPECT_FALSE(o.completed);
  EXPECT_TRUE(o.edits.isEmpty());
  EXPECT_EQ(o.message, "甲（男子三项 甲组）的全能分“1,850”" + unchanged + hint);
  EXPECT_EQ(o.stopIndex, 0);

  // Step 1 copies a sub-event final's place column, which holds the points.
  sp->setDefaultAnswer(ui::Answer::Yes);
  const QVector<EntryRow> rows{entry("甲", "甲组", kQn), entry("甲", "甲组", kQn100)};
  auto sub = [](const Value& points) {
    // The second lane has no name, so its "x" must be ignored both in the check and in the
    // copying.
    FinalRow f = final(kQn100, "甲组", {{"甲", "12.5", points}, {null, "1", "x"}});
    f.heat = "006";
    return Finals(1, {f});
  };
  o = combinedResultsStep(rows, sub("700分"), meet(), d);
  EXPECT_FALSE(o.completed);
  EXPECT_TRUE(o.edits.isEmpty());
  EXPECT_EQ(o.message,
            "第006小组第1道名次栏的全能分“700分”不是数字，本步骤未作任何改动，请在主席台统计表中改正后再进行本步骤！" + hint);
  o = combinedResultsStep(rows, sub(" 700 "), meet(), d);
  ASSERT_TRUE(o.completed);
  // The sub-entry takes 700 from the final and the total entry sums the one sub-event present; the
  // questions about the other two are answered by the default Yes.
  EXPECT_EQ(col(after(rows, o), &EntryRow::qnPoints), (QStringList{"700", "700"}));
}

// ---- the fields each step is given --------------------------------------------------------

// The row as the working copy gives it when only `fields` are read: the
// others Null.
EntryRow only(EntryRow r, EntryFields fields) {
  namespace e = chair::entries;
  // Pairs each bit with its member, so a mask can be applied in one loop. Text fields and result
  // fields need separate tables because their member types differ. A new field must be added here,
  // or it would never be blanked and a step reading it undeclared would go unnoticed.
  const std::pair<EntryFields, Value EntryRow::*> texts[] = {
      {e::kFieldId, &EntryRow::id},       {e::kFieldName, &EntryRow::name},   {e::kFieldSex, &EntryRow::sex},
      {e::kFieldUnit, &EntryRow::unit},   {e::kFieldGroup, &EntryRow::group}, {e::kFieldEvent, &EntryRow::event}};
  const std::pair<EntryFields, QVariant EntryRow::*> cells[] = {
      {e::kFieldQnResult, &EntryRow::qnResult}, {e::kFieldQnPoints, &EntryRow::qnPoints},
      {e::kFieldFinalResult, &EntryRow::finalResult}, {e::kFieldPlace, &EntryRow::place},
      {e::kFieldPoints, &EntryRow::points},     {e::kFieldBonus, &EntryRow::bonus},
      {e::kFieldRecord, &EntryRow::record},     {e::kFieldMedal, &EntryRow::medal},
      {e::kFieldTotal, &EntryRow::total}};
  for (const auto& [bit, member] : texts)
    if (!(fields & bit)) r.*member = std::nullopt;
  for (const auto& [bit, member] : cells)
    if (!(fields & bit)) r.*member = QVariant();
  return r;
}

// Runs each step twice with the same script, once on full rows and once on rows where undeclared
// fields are Null, and demands the same edits, message, stop index and questions. When a step
// starts to read another field, its field constant has to grow with it.
TEST_F(StepsTest, EachStepNeedsOnlyTheFieldsItNames) {
  // Every field holds a value, so a field a step reads without naming it
  // changes what the step writes or asks.
  auto row = [](Value name, Value group, Value event, Results r) {
    EntryRow e = entry(std::move(name), std::move(group), std::move(event), r);
    // Replaces the values makeEntry was given, so id and unit are also real content that a
    // careless read would pick up.
    e.id = "0107";
    e.unit = "二中";
    return e;
  };
  const Results full{.qnResult = "6.1", .qnPoints = "640", .finalResult = "12.4", .place = "1",
                     .points = "7", .bonus = "3", .record = "破1", .medal = "金牌", .total = "9"};
  // Numbers where the working copy holds numbers, as a clearing leaves them:
  // a step writes no field that already holds its value.
  auto cleared = [&row](Value name, Value group, Value event) {
    // Such rows catch a step that compares with the old value of a field it does not name: with
    // full rows it would write nothing, but with the field Null it would produce an extra edit.
    EntryRow e = row(std::move(name), std::move(group), std::move(event), {.place = "", .points = "0"});
    for (QVariant EntryRow::*f : {&EntryRow::qnResult, &EntryRow::qnPoints, &EntryRow::finalResult,
                                  &EntryRow::bonus, &EntryRow::total})
      e.*f = 0.0;
    return e;
  };
  // 李四 has one sub-entry instead of three and 张三 has no result in the jump, so step 1 has
  // questions to ask and the comparison of asked texts has something to compare.
  const QVector<EntryRow> combined{row("张三", "甲组", kQn, full), row("张三", "甲组", kQn100, full),
                                   row("张三", "甲组", kQnJump, full), row("张三", "甲组", kQnShot, full),
                                   row("李四", "甲组", kQn, {.qnPoints = "600"}), row("李四", "甲组", kQn100, full),
                                   cleared("王五", "甲组", kQn100)};
  const QVector<EntryRow> ordinary{row("甲", "甲组", "100米", full),
                                   row("乙", "甲组", "100米", {.finalResult = "12.0", .place = "2", .points = "5"}),
                                   row("丙", "甲组", "100米", {.finalResult = "12.8", .place = "3", .bonus = "2.5", .total = null}),
                                   row("甲", "乙组", "跳远", full), cleared("丁", "甲组", "100米")};
  const Finals finals(4, {final(kQn100, "甲组", {{"张三", "12.1", "700"}, {"李四", "12.9", "600"}}),
                          final(kQnJump, "甲组", {{"张三", "", "650"}}),
                          final("100米", "甲组", {{"甲", "12.2", "1"}, {"乙", "12.5", "2"}, {"丙", "13", "3"}})});
  const Records recs = records({{"100米", "甲组", "12.5"}, {"跳远", "乙组", "6"}});
  const chair::VozerModule m = meet();
  const struct {
    EntryFields fields;
    QVector<EntryRow> rows;
    std::function<void()> script;
    std::function<StepOutcome(const QVector<EntryRow>&)> step;
  } cases[] = {
      {kCombinedResultsFields, combined, [&] { sp->setDefaultAnswer(ui::Answer::Yes); },
       [&](const QVector<EntryRow>& rows) { return combinedResultsStep(rows, finals, m, d); }},
      {kCombinedRankingFields, combined, {}, [&](const QVector<EntryRow>& rows) { return combinedRankingStep(rows, m); }},
      {kFinalPlacesFields, ordinary, {}, [&](const QVector<EntryRow>& rows) { return finalPlacesStep(rows, finals, m); }},
      {kRecordsFields, ordinary, [&] { sp->answerYes().answerText("2").answerText("3").answerYes(); },
       [&](const QVector<EntryRow>& rows) { return recordsStep(rows, recs, [] { return QString(); }, m, d); }},
      {kRecordsFields, ordinary, [&] { sp->answerYes().answerText("3").answerText("4").answerText("5"); },
       [&](const QVector<EntryRow>& rows) { return recordsStep(rows, recs, [] { return QString(); }, m, d); }},
      {kTotalsFields, ordinary, {}, [&](const QVector<EntryRow>& rows) { return totalsStep(rows); }},
  };
  // The type name is part of the text, so a number 0 and a string "0" count as different edits.
  auto edits = [](const StepOutcome& o) {
    QStringList out;
    for (const ResultEdit& e : o.edits)
      out << QStringLiteral("%1/%2=%3:%4").arg(e.index).arg(int(e.column)).arg(e.value.typeName(), text(e.value));
    return out;
  };
  for (int k = 0; k < int(std::size(cases)); ++k) {
    const auto& c = cases[k];
    QVector<EntryRow> given;
    for (const EntryRow& r : c.rows) given << only(r, c.fields);
    sp->clear();
    // Steps that ask nothing have no script, and calling an empty std::function would throw.
    if (c.script) c.script();
    const StepOutcome want = c.step(c.rows);
    const QStringList asked = texts();
    sp->clear();
    if (c.script) c.script();
    const StepOutcome got = c.step(given);
    // Without this the comparison could pass for the wrong reason, as two runs that are both
    // refused at the start would also agree.
    EXPECT_TRUE(want.completed) << k << want.message.toStdString();
    EXPECT_EQ(edits(got), edits(want)) << k;
    EXPECT_EQ(got.message, want.message) << k;
    EXPECT_EQ(got.stopIndex, want.stopIndex) << k;
    EXPECT_EQ(texts(), asked) << k;
  }
}

}  // namespace
