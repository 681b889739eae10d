// The entry tools' rules over plain rows: numbering, same-name correction,
// sub-entries, consistency and limit checks, the multi-event matrix.
#include <gtest/gtest.h>

#include <QMap>

#include "chair/entries/bib_numbering.h"
#include "chair/entries/entry_checks.h"
#include "chair/entries/entry_rows.h"
#include "chair/entries/multi_event_matrix.h"
#include "chair/entries/sub_entries.h"
#include "chair/meet/codes.h"
#include "platform/ui/prompter.h"

using namespace chair::entries;
using chair::VozerModule;

namespace {
// A Null field, which the rules treat differently from an empty string: a Null ID stops idCheck,
// an empty one only raises a question.
const Value N = std::nullopt;

// Rows that leave out group and event all get 甲组 and 100米. Two such rows of one name therefore
// count as a repeated event in sameNameCheck, which the expected texts there include.
EntryRow E(Value id, Value name, Value sex, Value unit, Value group = QStringLiteral("甲组"),
           Value event = QStringLiteral("100米"), Value qn = std::nullopt) {
  return makeEntry(id, name, sex, unit, group, event, qn);
}

UnitCodeLookup codes(QMap<QString, QString> table) {
  // The table is captured by value, so the lookup stays valid after the temporary map passed in is
  // gone.
  return [table](const QString& unit) -> std::optional<QString> {
    if (!table.contains(unit)) return std::nullopt;
    return table.value(unit);
  };
}

// The ID each row ends with after the edits.
QStringList idsAfter(const QVector<EntryRow>& rows, const QVector<RowEdit>& edits) {
  QStringList ids;
  for (const EntryRow& r : rows) ids << (r.id ? *r.id : QStringLiteral("<null>"));
  // An edit addresses a row by its index in the input, and one that only cleans other fields
  // carries no ID, so that row keeps the ID it had.
  for (const RowEdit& e : edits)
    if (e.id) ids[e.index] = *e.id;
  return ids;
}

// Lists the whole plan as if each question were answered with yes, so checks can be tested without
// a prompter. A plan that ends early may have no closing text.
QStringList texts(const CheckPlan& p) {
  QStringList t;
  for (const CheckStep& s : p.steps) t << s.text;
  if (p.closing) t << *p.closing;
  return t;
}

VozerModule meetWithCombined() {
  VozerModule m;
  m.allRoundCount = 1;
  chair::AllRoundEntry e;
  e.name = QStringLiteral("男子三项");
  e.subCount = 3;
  // Sub-event codes count from 1, like AllRoundDef itself, so both lists begin with a placeholder.
  e.subCodes = QStringList{QString(), chair::subCodeSlot(QStringLiteral("100米")),
                           chair::subCodeSlot(QStringLiteral("跳远")),
                           chair::subCodeSlot(QStringLiteral("铅球"))};
  m.AllRoundDef = {chair::AllRoundEntry(), e};
  return m;
}
}  // namespace

// ---- rows, temporary IDs, add-rows answers ---------------------------------

TEST(EntryRows, TemporaryIdsContinueAfterTheLargestNumber) {
  // Only 新7 and 新12 carry a temporary number. A plain bib such as 03001, the prefix alone, a
  // prefix followed by a letter and a Null are ignored. The comparison is numeric: as text, 新7
  // would sort after 新12.
  QVector<EntryRow> rows{E("新7", "a", "男", "u"), E("新12", "b", "男", "u"),
                         E("03001", "c", "男", "u"), E("新", "d", "男", "u"),
                         E("新x", "e", "男", "u"), E(N, "f", "男", "u")};
  const double largest = largestTemporaryNumber(rows);
  EXPECT_EQ(largest, 12);
  EXPECT_EQ(nextTemporaryId(largest, 1), QStringLiteral("新13"));
  // The second argument is the distance from the largest number, so the third new row gets 12 + 3
  // = 15.
  EXPECT_EQ(nextTemporaryId(largest, 3), QStringLiteral("新15"));
  EXPECT_EQ(largestTemporaryNumber({}), 0);
  EXPECT_EQ(nextTemporaryId(0, 1), QStringLiteral("新1"));
}

TEST(EntryRows, AddRowsAnswerTakesTheLeadingNumberRoundedHalfToEven) {
  // Digits after the leading number are rounded to the even neighbour, so 2.5 gives 2 and 3.5
  // gives 4. Text after the number is dropped, a negative number is passed on as it is, and
  // Cancel, text without a number and the far too large 99999 give 0.
  const QList<std::pair<std::optional<QString>, int>> cases{
      {QStringLiteral("100"), 100}, {QStringLiteral("101"), 101}, {QStringLiteral("-1"), -1},
      {QStringLiteral("0"), 0},     {QStringLiteral(""), 0},      {std::nullopt, 0},
      {QStringLiteral("12abc"), 12}, {QStringLiteral("2.5"), 2},  {QStringLiteral("3.5"), 4},
      {QStringLiteral("99999"), 0}, {QStringLiteral("abc"), 0}};
  for (const auto& [answer, rows] : cases)
    EXPECT_EQ(addRowsAnswer(answer), rows) << (answer ? answer->toStdString() : "cancel");
}

TEST(EntryRows, CleanedRemovesLineBreaksAndBlanks) {
  // Blanks and line breaks go from the middle of the value as well as from its ends.
  EXPECT_EQ(cleaned(QStringLiteral(" 张\r\n三 ")), QStringLiteral("张三"));
  EXPECT_EQ(cleaned(QStringLiteral("张三 \n")), QStringLiteral("张三"));
  EXPECT_TRUE(blank(N));
  // A value made up only of blanks and line breaks counts as blank, the same as Null.
  EXPECT_TRUE(blank(QStringLiteral(" \n")));
  EXPECT_FALSE(blank(QStringLiteral("a")));
}

// ---- numbering -------------------------------------------------------------

TEST(BibNumbering, RuleOneGivesBoysOddAndGirlsEvenRuleTwoCountsOn) {
  // Rule 1 keeps two counters within a unit, so the rows in order get 2, 1, 4, 3 behind the unit
  // code 03. Rule 2 has one counter and a two-digit serial, hence 0301 to 0304 in row order.
  const QVector<EntryRow> rows{E("新1", "a", "女", "三中"), E("新2", "b", "男", "三中"),
                               E("新3", "c", "女", "三中"), E("新4", "d", "男", "三中")};
  const auto lookup = codes({{"三中", "03"}});
  const NumberingOutcome one = numberBibs(rows, NumberingRule::OddEven, lookup);
  EXPECT_EQ(idsAfter(rows, one.edits), (QStringList{"03002", "03001", "03004", "03003"}));
  EXPECT_TRUE(one.messages.isEmpty());
  const NumberingOutcome two = numberBibs(rows, NumberingRule::Plain, lookup);
  EXPECT_EQ(idsAfter(rows, two.edits), (QStringList{"0301", "0302", "0303", "0304"}));
}

TEST(BibNumbering, OneAthleteOneBibAndUnitsStartAfresh) {
  // The three rows of a use up one serial, so the next boy b gets 003 and not 007. At 五中 both
  // counters start again, giving 05002 to the girl and 05001 to the boy.
  const QVector<EntryRow> rows{
      E("新1", "a", "男", "三中", "甲组", "100米"), E("新1", "a", "男", "三中", "甲组", "跳远"),
      E("新1", "a", "男", "三中", "甲组", "铅球"), E("新2", "b", "男", "三中"),
      E("新3", "c", "女", "五中"),                E("新4", "d", "男", "五中")};
  const NumberingOutcome out =
      numberBibs(rows, NumberingRule::OddEven, codes({{"三中", "03"}, {"五中", "05"}}));
  EXPECT_EQ(idsAfter(rows, out.edits),
            (QStringList{"03001", "03001", "03001", "03003", "05002", "05001"}));
}

TEST(BibNumbering, SerialTexts) {
  // The serial is padded to three digits under rule 1 and to two under rule 2. A longer one is
  // written in full, so 1001 makes the bib one digit longer instead of being cut.
  const QList<std::tuple<NumberingRule, int, QString>> cases{
      {NumberingRule::OddEven, 1, "001"},  {NumberingRule::OddEven, 9, "009"},
      {NumberingRule::OddEven, 11, "011"}, {NumberingRule::OddEven, 99, "099"},
      {NumberingRule::OddEven, 101, "101"}, {NumberingRule::OddEven, 1001, "1001"},
      {NumberingRule::Plain, 1, "01"},     {NumberingRule::Plain, 10, "10"},
      {NumberingRule::Plain, 100, "100"}};
  for (const auto& [rule, serial, text] : cases) EXPECT_EQ(serialText(rule, serial), text);
}

TEST(BibNumbering, FiftyFirstBoyAndFifthGirl) {
  QVector<EntryRow> rows;
  for (int i = 0; i < 51; ++i)
    rows << E("x", QStringLiteral("b%1").arg(i, 2, 10, QLatin1Char('0')), "男", "u");
  for (int i = 0; i < 5; ++i) rows << E("x", QStringLiteral("g%1").arg(i), "女", "u");
  const QStringList ids = idsAfter(rows, numberBibs(rows, NumberingRule::OddEven,
                                                     codes({{"u", "07"}})).edits);
  EXPECT_EQ(ids[4], "07009");
  EXPECT_EQ(ids[5], "07011");
  EXPECT_EQ(ids[49], "07099");
  // The boy at index i gets 2 * i + 1: index 49 gives 99 and index 50 gives 101. The fifth girl,
  // at index 55, gets 2 * 5 = 10 from her own counter.
  EXPECT_EQ(ids[50], "07101");
  EXPECT_EQ(ids[55], "07010");
}

TEST(BibNumbering, RowsWithoutSexUnitOrNameAreSkippedWithAMessageEach) {
  // Six rows lack something rule 1 needs: a sex that is Null, empty or neither 男 nor 女, a unit, or
  // a name. The row lacking both sex and unit still brings a single message.
  const QVector<EntryRow> rows{E("新1", "a", N, "u"),     E("新2", "b", "男", N),
                               E("新3", N, "男", "u"),     E("新4", "c", "", "u"),
                               E("新5", "d", "男女", "u"), E("新6", "e", "男", "u"),
                               E("新7", "f", " ", " ")};
  const NumberingOutcome one = numberBibs(rows, NumberingRule::OddEven, codes({{"u", "01"}}));
  const QString skip1 = QStringLiteral("单位为空或者性别为空的行运动员将不能编码。");
  EXPECT_EQ(one.messages, QStringList(6, skip1));
  // Skipped rows keep their temporary IDs and use up no serial, so the one complete row gets
  // 01001.
  EXPECT_EQ(idsAfter(rows, one.edits),
            (QStringList{"新1", "新2", "新3", "新4", "新5", "01001", "新7"}));

  // Rule 2 does not look at the sex.
  const NumberingOutcome two = numberBibs(rows, NumberingRule::Plain, codes({{"u", "01"}}));
  // Rule 2 skips just the two rows without a unit and the one without a name. The rows with a
  // missing or odd sex are numbered along with the complete one, 01 to 04.
  const QString skip2 = QStringLiteral("单位为空或者姓名为空的行运动员将不能编码。");
  EXPECT_EQ(two.messages, QStringList(3, skip2));
  EXPECT_EQ(idsAfter(rows, two.edits),
            (QStringList{"0101", "新2", "新3", "0102", "0103", "0104", "新7"}));
}

TEST(BibNumbering, UnitWithoutCodeStopsTheWalkAfterCleaningItsFirstRow) {
  // 二中 has no code in the lookup. The walk ends at its first row, so 新4 is not numbered even
  // though 三中 does have a code.
  const QVector<EntryRow> rows{E("新1", "a", "男", "一中"), E("新2", " b\n", "男", " 二中"),
                               E("新3", " c ", "男", "二中"), E("新4", "d", "男", "三中")};
  const NumberingOutcome out =
      numberBibs(rows, NumberingRule::OddEven, codes({{"一中", "01"}, {"三中", "03"}}));
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(out.messages,
            QStringList{QStringLiteral("二中  的单位代号尚未确定，请重新打开单位输入表进行输入！")});
  EXPECT_EQ(idsAfter(rows, out.edits), (QStringList{"01001", "新2", "新3", "新4"}));
  // The first edit is the bib of row 0, the second the cleaning of the row that stopped the walk.
  // That cleaning is kept without an ID, and row 2, also in need of cleaning, is not reached.
  ASSERT_EQ(out.edits.size(), 2);
  EXPECT_EQ(out.edits[1].index, 1);
  EXPECT_EQ(out.edits[1].name, QStringLiteral("b"));
  EXPECT_EQ(out.edits[1].unit, QStringLiteral("二中"));
  EXPECT_FALSE(out.edits[1].id);
}

TEST(BibNumbering, CleanedValuesAreWrittenOnlyWhereTheyChange) {
  // The first row is tidy and already has the bib it would be given, so it yields no edit. The
  // second gets one edit that holds its three cleaned fields together with the new ID.
  const QVector<EntryRow> rows{E("01001", "a", "男", "u"), E("x", " b ", "女\n", "u ")};
  const NumberingOutcome out = numberBibs(rows, NumberingRule::OddEven, codes({{"u", "01"}}));
  ASSERT_EQ(out.edits.size(), 1);
  const RowEdit& e = out.edits.back();
  EXPECT_EQ(e.name, QStringLiteral("b"));
  EXPECT_EQ(e.sex, QStringLiteral("女"));
  EXPECT_EQ(e.unit, QStringLiteral("u"));
  EXPECT_EQ(e.id, QStringLiteral("01002"));
}

TEST(BibNumbering, ARowContinuingAnAthleteTakesTheAthletesBib) {
  // Same name at the start of the next unit, and a row of the same name whose
  // sex differs: both keep the one bib of the athlete.
  const QVector<EntryRow> rows{E("x", "a", "男", "一中"), E("x", "b", "女", "一中"),
                               E("x", "b", "男", "一中"), E("x", "b", "女", "二中"),
                               E("x", "c", "女", "二中")};
  const NumberingOutcome out =
      numberBibs(rows, NumberingRule::OddEven, codes({{"一中", "01"}, {"二中", "02"}}));
  // The second 二中 row gets 02002, the first girl's number there: the row that carried 01002 over
  // from 一中 used up none of the new unit's serials.
  EXPECT_EQ(idsAfter(rows, out.edits), (QStringList{"01001", "01002", "01002", "01002", "02002"}));
}

TEST(BibNumbering, RuleAnswerAndOpeningMessage) {
  EXPECT_EQ(numberingRuleOf(QStringLiteral("1")), NumberingRule::OddEven);
  EXPECT_EQ(numberingRuleOf(QStringLiteral("2")), NumberingRule::Plain);
  // The answer must be exactly 1 or 2; blanks are not trimmed, so a digit with a space beside it
  // names no rule, and neither does Cancel.
  for (const char* bad : {" 1", "2 ", "3", "", "12"})
    EXPECT_FALSE(numberingRuleOf(QString::fromUtf8(bad))) << bad;
  EXPECT_FALSE(numberingRuleOf(std::nullopt));
  EXPECT_EQ(numberingCountsMessage(3, 4, 12),
            QStringLiteral("系统当前设定的 单位数是:  3     运动员分组数是 :  4     比赛项目数是:   12"));
}

TEST(SameNameCorrection, LaterRowsTakeTheFirstRowsBib) {
  // The second row of 甲 takes 03001 in place of its temporary ID. The two bibs of 乙 differ only in
  // blanks around them, which is not a difference worth an edit.
  const QVector<EntryRow> rows{E("03001", "甲", "男", "u", "g", "100米"),
                               E("新5", "甲", "男", "u", "g", "跳远"),
                               E("04001", "乙", "男", "u", "g", "100米"),
                               E(" 04001 ", "乙", "男", "u", "g", "跳远")};
  const CorrectionOutcome out = correctSameNameIds(rows);
  EXPECT_TRUE(out.stopMessage.isEmpty());
  ASSERT_EQ(out.edits.size(), 1);
  EXPECT_EQ(out.edits[0].index, 1);
  EXPECT_EQ(out.edits[0].id, QStringLiteral("03001"));
}

TEST(SameNameCorrection, StopsAtAMissingNameOrBib) {
  EXPECT_EQ(correctSameNameIds({E("1", N, "男", "u"), E("2", "a", "男", "u")}).stopMessage,
            QStringLiteral("运动员姓名有空值!"));
  const CorrectionOutcome out =
      correctSameNameIds({E("1", "a", "男", "u"), E("2", "a", "男", "u"), E(N, "a", "男", "u"),
                          E("4", "a", "男", "u")});
  EXPECT_EQ(out.stopMessage, QStringLiteral("运动员编码有空值!"));
  // Row 1 was corrected to bib 1 before the missing bib in row 2 ended the walk, so row 3 keeps
  // its 4 although it has the same name.
  EXPECT_EQ(out.stopIndex, 2);
  EXPECT_EQ(out.edits.size(), 1);  // the row before the stop keeps its correction
}

// ---- sub-entries -----------------------------------------------------------

TEST(SubEntries, CatalogueFaultsStopTheSplit) {
  // A fresh module has a combined-event count of 0, which is the first fault looked for.
  VozerModule m;
  EXPECT_EQ(combinedCatalogueFault(m), QStringLiteral("当前全能项目数为0!请检查项目表输入。"));
  m = meetWithCombined();
  EXPECT_EQ(combinedCatalogueFault(m), QString());
  m.AllRoundDef[1].name = QStringLiteral("  ");
  EXPECT_EQ(combinedCatalogueFault(m), QStringLiteral("全能项目名不能为空！请检查项目表输入。"));
  m = meetWithCombined();
  // Eleven sub-events are refused with the same text as none, so the message alone does not tell
  // which end of the range was left.
  m.AllRoundDef[1].subCount = 11;
  EXPECT_EQ(combinedCatalogueFault(m),
            QStringLiteral("全能项目的子项目数不能为0！请检查项目表输入。"));
  m.AllRoundDef[1].subCount = 0;
  EXPECT_EQ(combinedCatalogueFault(m),
            QStringLiteral("全能项目的子项目数不能为0！请检查项目表输入。"));
  // Starts from a sound catalogue again, because the sub-event count of 0 left above would be a
  // fault of its own.
  m = meetWithCombined();
  // A code made of blanks only counts as empty.
  m.AllRoundDef[1].subCodes[2] = QStringLiteral("          ");
  EXPECT_EQ(combinedCatalogueFault(m),
            QStringLiteral("全能项目的子项目码不能为空！请检查项目表输入。"));
}

TEST(SubEntries, SplitAddsOneRowPerSubEventWithTheEntrysFields) {
  const VozerModule m = meetWithCombined();
  // ID, name and unit carry blanks here, and the added rows are expected to hold them trimmed.
  const QVector<EntryRow> rows{E(" 01001 ", " 甲 ", "男", "一中 ", "甲组", "男子三项")};
  const QVector<EntryRow> added = planSplit(rows, m);
  ASSERT_EQ(added.size(), 3);
  QStringList events;
  for (const EntryRow& r : added) {
    EXPECT_EQ(r.id, QStringLiteral("01001"));
    EXPECT_EQ(r.name, QStringLiteral("甲"));
    EXPECT_EQ(r.unit, QStringLiteral("一中"));
    EXPECT_EQ(r.group, QStringLiteral("甲组"));
    EXPECT_TRUE(r.qnPoints.isNull());
    events << *r.event;
  }
  // A sub-entry's event is the combined code, a percent sign and the sub-event code, in catalogue
  // order. Other rules recognise sub-entries by that sign.
  EXPECT_EQ(events, (QStringList{"男子三项%100米", "男子三项%跳远", "男子三项%铅球"}));
  EXPECT_EQ(splitDoneMessage(1), QStringLiteral("共完成  1 个全能项目的子项报名！"));
}

TEST(SubEntries, SplitTakesEveryCombinedEntryOnceAndNeverTwice) {
  const VozerModule m = meetWithCombined();
  // 甲: combined then a later-sorting event of his own: still split.
  // 乙: already split, one sub-entry deleted by hand: not completed.
  // 丙: combined code not in the catalogue. 丁: no ID. 戊: entered twice.
  const QVector<EntryRow> rows{
      E("1", "甲", "男", "u", "g", "男子三项"), E("1", "甲", "男", "u", "g", "铅球"),
      E("2", "乙", "男", "u", "g", "男子三项"), E("2", "乙", "男", "u", "g", "男子三项%跳远"),
      E("3", "丙", "男", "u", "g", "男子五项"), E(N, "丁", "男", "u", "g", "男子三项"),
      E("5", "戊", "男", "u", "甲组", "男子三项"), E("5", "戊", "男", "u", "乙组", "男子三项")};
  const QVector<EntryRow> added = planSplit(rows, m);
  QStringList who;
  for (const EntryRow& r : added) who << (*r.name + "/" + *r.id);
  // 戊 gets three rows, not six, though entered in two groups, and the one sub-entry of 乙 is enough
  // to leave him out. The loop dereferences the ID, so the rows of 丁 must hold an empty ID and not
  // a Null one.
  EXPECT_EQ(who, (QStringList{"甲/1", "甲/1", "甲/1", "丁/", "丁/", "丁/", "戊/5", "戊/5", "戊/5"}));

  // A second run over the result adds nothing.
  EXPECT_TRUE(planSplit(rows + added, m).isEmpty());
}

TEST(SubEntries, MergeRefusesOnPointsAndCountsSubRows) {
  // A percent sign in the event makes a sub-row, even in x%y, which names no combined event here.
  // A Null event is not one, and an empty points text counts as no points.
  const QVector<EntryRow> clean{E("1", "a", "男", "u", "g", "男子三项"),
                                E("1", "a", "男", "u", "g", "男子三项%跳远"),
                                E("1", "a", "男", "u", "g", N),
                                E("1", "a", "男", "u", "g", "x%y", QStringLiteral(""))};
  const MergePlan plan = planMerge(clean);
  EXPECT_EQ(plan.pointsRow, -1);
  EXPECT_EQ(plan.subRows, (QVector<int>{1, 3}));
  QVector<EntryRow> scored = clean;
  // A score of 0 is a score: the merge has to point at this row, since deleting it would lose the
  // result.
  scored[3].qnPoints = QStringLiteral("0");
  EXPECT_EQ(planMerge(scored).pointsRow, 3);
  EXPECT_EQ(mergeCountQuestion(0), QStringLiteral("共有  0 行全能子项，都删除吗？"));
}

// ---- consistency checks ------------------------------------------------------

TEST(ConsistencyChecks, SameNameFindsEachDifferenceAgainstTheRunsFirstRow) {
  // Row 1 differs from row 0 in unit and group, and row 3 repeats the event of row 1. Row 2 agrees
  // with row 0, so it raises nothing although it differs from the row just before it. Each
  // question ends with the row's own value followed by the earlier one, as in 二中一中.
  const QVector<EntryRow> rows{E("1", "甲", "男", "一中", "甲组", "100米"),
                               E("1", "甲", "男", "二中", "乙组", "跳远"),
                               E("1", "甲", "男", "一中", "甲组", "铅球"),
                               E("1", "甲", "男", "一中", "甲组", "跳远"),
                               E("2", "乙", "男", "一中", "甲组", "100米"),
                               E("3", "乙", "女", "一中", "甲组", "100米")};
  EXPECT_EQ(texts(sameNameCheck(rows)),
            (QStringList{
                "甲 警告：该运动员其单位不同于前！继续检查吗？二中一中",
                "甲 警告：该运动员其分组不同于前！继续检查吗？乙组甲组",
                // the repeated event is found against an earlier row that is not the first
                "甲  报名项目有重复！继续检查吗？跳远跳远",
                "乙 兼项中性别有异！继续检查吗？女男",
                "乙  报名项目有重复！继续检查吗？100米100米",
                "乙  同名运动员ID有异！不纠正该ID并继续检查吗？32",
                "除有提示外，未发现同名运动员！"}));
}

TEST(ConsistencyChecks, NoEndsTheCheckAtOnce) {
  const QVector<EntryRow> rows{E("1", "甲", "男", "一中"), E("1", "甲", "女", "二中", "甲组", "跳远")};
  ui::ScopedPrompter sp;
  // One queued No answers the first question. The unit differs too, but that question and the
  // closing text must not appear.
  sp->answerNo();
  const CheckRun run = runCheck(sameNameCheck(rows));
  EXPECT_FALSE(run.completed);
  EXPECT_EQ(run.stoppedAt, 1);
  EXPECT_EQ(sp->texts(), QStringList{"甲 兼项中性别有异！继续检查吗？女男"});
}

TEST(ConsistencyChecks, BlankNameAndMissingIdStopWithTheirNotices) {
  ui::ScopedPrompter sp;
  const CheckRun run = runCheck(sameNameCheck({E("1", " ", "男", "u"), E("2", "a", "男", "u"),
                                               E("3", "a", "女", "u")}));
  // Stopping at a notice is not a refusal by the user: the run counts as completed, and the
  // closing text is shown. The two rows of a after the blank name differ in sex and ID but are not
  // examined.
  EXPECT_TRUE(run.completed);
  EXPECT_EQ(run.stoppedAt, 0);
  EXPECT_EQ(sp->texts(), (QStringList{"运动员姓名不可为空！", "除有提示外，未发现同名运动员！"}));

  EXPECT_EQ(texts(idCheck({E(N, "a", "男", "u"), E("1", "b", "男", "u")})),
            (QStringList{"运动员编码有空值!",
                         "除有提示外，未发现不同的运动员，其运动员ID(运动员编码)相同！"}));
  // An empty ID is questioned and the walk goes on, unlike the Null ID above. For ID 1, c differs
  // from b and is asked about; the last row is b again and raises nothing, so names are held
  // against the first row of the ID.
  EXPECT_EQ(texts(idCheck({E("", "a", "男", "u"), E("1", "b", "男", "u"), E("1", "c", "男", "u"),
                           E("1", "b", "男", "u")})),
            (QStringList{" 同ID运动员姓名有异！继续检查吗？a", "1 同ID运动员姓名有异！继续检查吗？cb",
                         "除有提示外，未发现不同的运动员，其运动员ID(运动员编码)相同！"}));

  const CheckPlan blankName = blankNameCheck({E("1", "a", "男", "u"), E("2", N, "男", "u"),
                                              E("3", "", "男", "u")});
  EXPECT_EQ(texts(blankName), QStringList{"运动员姓名不能为空！"});
  // Null and empty names both stop this check, and it reports only the first, so row 2 goes
  // unmentioned and there is no closing text.
  EXPECT_EQ(blankName.stopIndex, 1);
  EXPECT_EQ(texts(blankNameCheck({E("1", "a", "男", "u")})),
            QStringList{"已完成检查，除已提示外，未发现运动员姓名为空。"});
}

TEST(ConsistencyChecks, CatalogueChecks) {
  VozerModule m;
  m.unitCount = 2;
  m.unitNames = QStringList{QString(), "一中", "Abc"};
  m.eventCount = 1;
  m.eventCodes = QStringList{QString(), "100米"};
  m.groupCount = 1;
  m.groupCodes = QStringList{QString(), "甲组"};
  // Names are compared as they stand: abc is not Abc, and the blanks in 一 中 are not removed. An
  // empty value is asked about like an unknown one, while the Null values further down end the
  // check with a notice.
  const QVector<EntryRow> rows{E("1", "a", "男", "一中", "甲组", "100米"),
                               E("1", "a", "男", "abc", "甲组", "男子五项%跳远"),
                               E("1", "a", "男", " 一 中", "乙组", "跳高"),
                               E("1", "a", "男", "", "", "")};
  EXPECT_EQ(texts(catalogueCheck(rows, CatalogueField::Unit, m)),
            (QStringList{"单位名称  abc  超出单位表范围！继续检查吗？",
                         "单位名称  一 中  超出单位表范围！继续检查吗？",
                         "单位名称    超出单位表范围！继续检查吗？",
                         "已完成检查，除已提示外，未发现单位名称超出单位表范围。"}));
  // The second row is passed over because its event contains a percent sign, though 男子五项 is not in
  // the catalogue.
  EXPECT_EQ(texts(catalogueCheck(rows, CatalogueField::Event, m)),
            (QStringList{"项目  跳高  超出项目表范围！继续检查吗？",
                         "项目    超出项目表范围！继续检查吗？",
                         "已完成检查，除已提示和全能子项目外，未发现项目码超出项目表范围。"}));
  EXPECT_EQ(texts(catalogueCheck({E("1", "a", "男", "u", N)}, CatalogueField::Group, m)),
            QStringList{"分组栏内有空值!"});
  EXPECT_EQ(texts(catalogueCheck({E("1", "a", "男", N)}, CatalogueField::Unit, m)),
            QStringList{"单位栏内有空值!"});
  EXPECT_EQ(texts(catalogueCheck({E("1", "a", "男", "u", "g", N)}, CatalogueField::Event, m)),
            QStringList{"项目栏内有空值!"});
}

// ---- limit checks ------------------------------------------------------------

TEST(LimitChecks, EventCountAllowsNPlusOneCountedRows) {
  auto athlete = [](int counted) {
    // Neither the relay nor the sub-entry counts towards the limit, so the argument alone is the
    // number of counted events.
    QVector<EntryRow> rows{E("1", "甲", "男", "u", "g", "4*100米"),
                           E("1", "甲", "男", "u", "g", "男子三项%跳远")};
    for (int i = 0; i < counted; ++i)
      rows << E("1", "甲", "男", "u", "g", QStringLiteral("项目%1").arg(i));
    return rows;
  };
  const QString q = QStringLiteral("甲  兼项报名超过限制！继续检查吗？");
  // With a limit of 2, three counted rows pass, the fourth raises a question and the fifth
  // another. With a limit of 0 the first row still passes, so three rows raise two.
  EXPECT_EQ(eventCountCheck(athlete(3), 2).steps.size(), 0);
  EXPECT_EQ(eventCountCheck(athlete(4), 2).steps.size(), 1);
  EXPECT_EQ(eventCountCheck(athlete(5), 2).steps.size(), 2);
  EXPECT_EQ(eventCountCheck(athlete(3), 0).steps.size(), 2);
  EXPECT_EQ(texts(eventCountCheck(athlete(4), 2)),
            (QStringList{q, "蒹项检查完毕,除已提示外，未发现超限！"}));
  // A relay coded only with 接力 counts.
  EXPECT_EQ(eventCountCheck({E("1", "乙", "男", "u", "g", "100米"),
                             E("1", "乙", "男", "u", "g", "男子接力")},
                            0)
                .steps.size(),
            1);
}

TEST(LimitChecks, EntrantCountJudgesEveryRunTheLastIncluded) {
  // The first two rows would read the same if event, group and unit were joined, as both give
  // ABCC. No question is expected for them, so the fields have to be compared one by one. The 跳远
  // run ends with the list and must be judged there too.
  const QVector<EntryRow> rows{
      E("1", "a", "男", "C", "BC", "A"), E("2", "b", "男", "C", "C", "AB"),
      E("3", "c", "男", "u", "g", "男子三项"), E("4", "d", "男", "u", "g", "男子三项"),
      E("5", "e", "男", "u", "g", "男子三项%跳远"), E("6", "f", "男", "u", "g", "男子三项%跳远"),
      E("7", "g", "男", "v", "g", "跳远"), E("8", "h", "男", "v", "g", "跳远")};
  EXPECT_EQ(texts(entrantCountCheck(rows, 1)),
            (QStringList{"男子三项gu 报名人数超限！继续检查吗？",
                         "男子三项%跳远gu 报名人数超限！继续检查吗？",
                         "跳远gv 报名人数超限！继续检查吗？",
                         "检查完毕,除已提示外，未发现超限！"}));
  // With a limit of 0 each of the five runs is over, and a run raises one question however many
  // rows it has.
  EXPECT_EQ(entrantCountCheck(rows, 0).steps.size(), 5);
  EXPECT_EQ(entrantLimitQuestion(2), QStringLiteral("将按照最大人数 2 检查各项目分组，继续吗？"));
}

TEST(LimitChecks, LimitTextsReadAsRoundedNumbers) {
  // Halves go to the even neighbour, as in the answer for added rows, but a number out of range is
  // held at 32767 or -32768 instead of turning into 0. Text without a number reads as 0.
  const QList<std::pair<QString, int>> cases{{"2.5", 2}, {"3.5", 4}, {"0.3", 0}, {" 7 ", 7},
                                             {"x", 0},   {"40000", 32767}, {"-40000", -32768}};
  for (const auto& [text, n] : cases) EXPECT_EQ(limitOf(text), n) << text.toStdString();
}

TEST(LimitChecks, CombinedEventAthletesEnterNothingElse) {
  // 甲 has the other event before the combined one and 丁 after it, so row order must not matter.
  // The sub-entry of 乙 and the relay of 丙 are allowed beside a combined event.
  const QVector<EntryRow> rows{
      E("1", "甲", "男", "u", "g", "跳远"),          E("1", "甲", "男", "u", "g", "男子三项"),
      E("2", "乙", "男", "u", "g", "男子三项"),      E("2", "乙", "男", "u", "g", "男子三项%跳远"),
      E("3", "丙", "男", "u", "g", "男子三项"),      E("3", "丙", "男", "u", "g", "4*100米"),
      E("4", "丁", "男", "u", "g", "男子三项"),      E("4", "丁", "男", "u", "g", "铅球")};
  EXPECT_EQ(texts(combinedEventCheck(rows)),
            (QStringList{"甲 超限！继续吗？", "丁 超限！继续吗？",
                         "蒹项检查完毕,除已提示外，未发现超限！"}));
}

// ---- multi-event matrix ------------------------------------------------------

TEST(MultiEventMatrix, CountsEntriesByExactName) {
  // One list of names for each event. The blanks around 王五 in the first list must not keep it from
  // matching the second.
  const QVector<QVector<Value>> names{
      {QStringLiteral("张三丰"), QStringLiteral("李四"), QStringLiteral(" 王五 ")},
      {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("李四"), QStringLiteral("王五"),
       N},
      {},
      {QStringLiteral("三丰李")}};
  const auto m = crossCounts(names);
  EXPECT_EQ(m[0][0], 3);
  // The diagonal holds the number of entries in the event, counting 李四 twice and the Null name as
  // well.
  EXPECT_EQ(m[1][1], 5);
  EXPECT_EQ(m[1][0], 3);  // 李四 twice, 王五; not 张三 (part of 张三丰), not the Null name
  EXPECT_EQ(m[3][0], 0);  // never across two joined names
  EXPECT_EQ(m[2][2], 0);
  EXPECT_EQ(m[2][0], 0);
  EXPECT_EQ(m[3][2], 0);
  // Above the diagonal there is no count; -1 marks the cell and cannot be taken for a real 0.
  EXPECT_EQ(m[0][1], -1);
}
