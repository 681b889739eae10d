// The plain functions of qualification: compiling a round, result masks, the
// marking rules and clearing, the qualifier count, and the next-round heats.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

#include "chair/heats/heat_numbers.h"
#include "chair/qualification/next_round.h"
#include "chair/qualification/qualifier_marking.h"
#include "chair/qualification/round_summary.h"

using namespace chair::qualification;
using chair::heats::NextRoundHeatRow;
using chair::heats::Text;

namespace {

// Keeps a Null text apart from an empty one in comparisons: Null prints as "<null>", an empty text
// as "".
QString show(const Text& t) { return t ? *t : QStringLiteral("<null>"); }

// A statistics row: heat, event, group, round, then lanes "name/result/unit/bib/place"
// ("-" in a field stands for Null; a lane not given is all Null).
StatisticsRow heat(const Text& number, const QString& event, const QString& group, const QString& round,
                   const QStringList& lanes = {}) {
  // The columns written here are 0 to 3 for heat, event, group and round, then blocks of eight per
  // field: names in 4 to 11, results in 12 to 19, units in 20 to 27, bibs in 28 to 35 and places
  // in 36 to 43.
  StatisticsRow r;
  r.f[0] = number;
  r.f[1] = event;
  r.f[2] = group;
  r.f[3] = round;
  // At most eight lanes may be given, since the blocks lie side by side: a ninth name would land
  // in column 12, which holds the result of lane 1.
  for (int lane = 1; lane <= lanes.size(); ++lane) {
    // split keeps empty parts, so "赵////" gives a name and four empty texts, not Null ones.
    const QStringList v = lanes[lane - 1].split('/');
    // A field missing at the end of the lane text falls back to "-" and so becomes Null, the same
    // as one written out as "-".
    auto put = [&](int index, int column) {
      const QString s = v.value(index, QStringLiteral("-"));
      r.f[column] = s == QStringLiteral("-") ? Text() : Text(s);
    };
    put(0, 3 + lane);
    put(1, 11 + lane);
    put(2, 19 + lane);
    put(3, 27 + lane);
    put(4, 35 + lane);
  }
  return r;
}

// Summary row "heat|unit|name|result|bib|place|mark" ("-" = Null).
QStringList fields(const SummaryRow& r) {
  return {show(r.heatNumber), show(r.unit), show(r.name), show(r.result), show(r.bib), show(r.place), show(r.mark)};
}

// Rows for marking: heat, result, place, mark.
SummaryRow row(const QString& heat, const QString& result, const QString& place, const Text& mark = QString("N")) {
  SummaryRow r;
  r.heatNumber = heat;
  r.unit = QStringLiteral("U");
  r.name = QStringLiteral("n") + heat + result;
  r.result = result;
  r.bib = QStringLiteral("0");
  r.place = place;
  r.mark = mark;
  return r;
}

// Builds the expected refusal for a count box that is filled but unusable. Callers pass the typed
// text already trimmed, because the refusal quotes it without its outer blanks.
QString notACount(const QString& box, const QString& typed, int most) {
  return box + "“" + typed + "”不是有效的名额，录取未作任何改动！\n名额只填半角数字：1至" + QString::number(most) +
         "之间的整数。";
}

QStringList marksText(const QVector<Text>& marks) {
  QStringList out;
  for (const Text& m : marks) out << show(m);
  return out;
}

// The position sits behind a shared pointer, so copies of the source go on through one script
// instead of each starting again. Once the values run out it returns 0.0, which draws the first
// free lane.
chair::heats::RandomSource scripted(QVector<double> values) {
  auto pos = std::make_shared<int>(0);
  return [values, pos]() { return *pos < values.size() ? values[(*pos)++] : 0.0; };
}

// n qualifiers named q1..qn with result "r<i>" and place "p<i>", in order.
QVector<SummaryRow> qualifiers(int n) {
  // The units carry blanks on both sides on purpose, so that a test can see them trimmed on the
  // way into a heat. Every row is marked "Y"; tests that need other marks change them afterwards.
  QVector<SummaryRow> rows;
  for (int i = 1; i <= n; ++i) {
    SummaryRow r;
    r.heatNumber = QStringLiteral("1");
    r.name = QStringLiteral("q%1").arg(i);
    r.unit = QStringLiteral(" u%1 ").arg(i);
    r.bib = QStringLiteral("b%1").arg(i);
    r.result = QStringLiteral("r%1").arg(i);
    r.place = QStringLiteral("p%1").arg(i);
    r.mark = QStringLiteral("Y");
    rows << r;
  }
  return rows;
}

// The qualifier names in lanes 1 to 8 of a heat, "" for an empty lane.
QStringList laneNames(const NextRoundHeatRow& h) {
  // Null and empty names look alike in this list, so a test that cares about Null has to ask the
  // heat row itself.
  QStringList out;
  for (int lane = 1; lane <= 8; ++lane) out << (h.name(lane) ? *h.name(lane) : QString());
  return out;
}

}  // namespace

TEST(RoundCompile, EightRowsPerHeatOfTheRoundInTableOrder) {
  const QVector<StatisticsRow> table = {
      heat(QString("2"), "100m", "男甲", "初赛", {"张/12.5/一中/101/2", "李/ 11.9 /二中/102/1", "-/-/-/-/-"}),
      heat(QString("9"), "100m", "男甲", "决赛", {"x/1/u/1/1"}),    // another round
      heat(QString("3"), "100m  ", " 男甲", "初赛 ", {"王/13/三中/103/1"}),  // blanks around
      heat(QString("4"), "100M", "男甲", "初赛"),                    // letter case counts
      heat(QString("5"), "１００m", "男甲", "初赛"),                 // character width counts
      heat(std::nullopt, "100m", "男甲", "初赛", {"赵////"}),         // no heat number
      heat(QString("1"), "100m", "男甲", QString())};
  // heat() takes the round as a plain QString and can't pass Null, so the column is overwritten
  // here. The last row of the table above covers the other case, a round that is present but
  // empty.
  StatisticsRow nullRound = heat(QString("6"), "100m", "男甲", "初赛");
  nullRound.f[3] = std::nullopt;
  QVector<StatisticsRow> all = table;
  all << nullRound;

  const QVector<SummaryRow> rows = compileRound(all, {"100m", "男甲", "初赛"});
  // Three heats match, "2", "3" and the one without a number, and each gives eight rows whether
  // its lanes are filled or not: 3 x 8 = 24. Lane n of the heat at index h is therefore row 8 * h
  // + n - 1.
  ASSERT_EQ(rows.size(), 24);
  EXPECT_EQ(fields(rows[0]), (QStringList{"2", "一中", "张", "12.5", "101", "2", "N"}));
  EXPECT_EQ(fields(rows[1]), (QStringList{"2", "二中", "李", "11.9", "102", "1", "N"}));
  // Row 2 is a lane whose fields were written out as Null, row 7 a lane never given. Both come out
  // with "0" in each field from the unit to the place, while empty texts, checked further down,
  // are not replaced.
  EXPECT_EQ(fields(rows[2]), (QStringList{"2", "0", "0", "0", "0", "0", "N"}));
  EXPECT_EQ(fields(rows[7]), (QStringList{"2", "0", "0", "0", "0", "0", "N"}));
  EXPECT_EQ(fields(rows[8]), (QStringList{"3", "三中", "王", "13", "103", "1", "N"}));
  // Empty texts stay empty; a Null heat number stays Null.
  EXPECT_EQ(fields(rows[16]), (QStringList{"<null>", "", "赵", "", "", "", "N"}));
  for (const SummaryRow& r : rows) EXPECT_EQ(show(r.mark), "N");
  EXPECT_TRUE(compileRound(all, {"100m", "男甲", "复赛"}).isEmpty());
}

TEST(RoundCompile, ResultMasks) {
  EXPECT_EQ(resultMasks(), (QStringList{"0.0", "0.00", "00.0", "00.00", "000.0", "000.00", "0000.0", "0000.00",
                                        "0000.000", "0", "00", "000", "0000"}));
  // The leading number is read, rounded to the decimals of the mask and padded with zeros:
  // "1:23.45" gives 1.00 and "DNF" gives 00.00. The mask sets a least width and cuts nothing off,
  // so 125.5 under "00.00" stays 125.50. Halves go up here, 2.5 to 3, unlike in the count boxes,
  // where 2.5 reads as 2.
  const struct {
    const char* result;
    const char* mask;
    const char* shown;
  } cases[] = {
      {"9.8", "00.00", "09.80"},    {"61.2", "00.00", "61.20"},    {"125.5", "00.00", "125.50"},
      {"0", "00.00", "00.00"},      {"", "00.00", "00.00"},        {"DNF", "00.00", "00.00"},
      {"9.6", "000", "010"},        {"10.345", "00.00", "10.35"},  {" 12.5", "0.0", "12.5"},
      {"12.3456", "0000.000", "0012.346"}, {"1:23.45", "0.00", "1.00"}, {"3.14159", "0.000", "3.142"},
      {"7", "0000", "0007"},        {"2.5", "0", "3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(maskResult(QString::fromUtf8(c.result), QString::fromUtf8(c.mask)), QString::fromUtf8(c.shown))
        << c.result << " under " << c.mask;

  // The second row gets a Null result, which row() can't take, to show that masking a whole table
  // passes over Null rather than turning it into 00.00.
  QVector<SummaryRow> rows = {row("1", "9.8", "1"), row("1", "", "0")};
  rows[1].result = std::nullopt;
  maskResults(rows, "00.00");
  EXPECT_EQ(show(rows[0].result), "09.80");
  EXPECT_EQ(show(rows[1].result), "<null>");
}

TEST(RoundCompile, ResultsThatAreNoNumberAreNamedByHeatAndLane) {
  const QVector<StatisticsRow> table = {
      heat(QString("005"), "800m", "男甲", "初赛", {"a/128.4/u/1/1", "b/2:10.00/u/2/2", "-/-/-/-/-"}),
      heat(QString("6"), "800m", "男甲", "初赛", {"c/ /u/3/1", "d/0/u/4/2", "e/130,5/u/5/3", "f/130.5秒/u/6/4"})};
  const QList<common::UnreadableResult> found = unmaskableResults(compileRound(table, {"800m", "男甲", "初赛"}));
  // Only filled results that are not a plain number are listed. The blank, the "0" and the lanes
  // without a runner, which compile to "0", are passed over. The heat number is quoted as stored,
  // so "005" keeps its zeros.
  ASSERT_EQ(found.size(), 3);
  EXPECT_EQ(found[0].where + found[0].value, "第005小组第2道2:10.00");
  EXPECT_EQ(found[1].where + found[1].value, "第6小组第3道130,5");
  EXPECT_EQ(found[2].where + found[2].value, "第6小组第4道130.5秒");
}

TEST(QualifierMarking, ByResultTakesTheFirstNResultsInTheShownOrder) {
  // Shown after "按成绩排升序": blank, zero and non-numbers first.
  const QVector<SummaryRow> rows = {row("1", "00.00", "0"), row("2", "", "0"),     row("1", "0.00", "0"),
                                    row("2", "09.80", "1"), row("1", "10.35", "1"), row("2", "10.35", "2"),
                                    row("1", "DNF", "0"),   row("1", "11.00", "2")};
  // The rule trusts the shown order and does not sort: it walks down and marks rows with a usable
  // result until the count is reached. With "2" it takes 09.80 and the first 10.35, and the equal
  // 10.35 below stays "N". With "20" it marks the four usable results and stops there.
  const struct {
    const char* count;
    QStringList marks;
  } cases[] = {
      {"1", {"N", "N", "N", "Y", "N", "N", "N", "N"}},
      {"2", {"N", "N", "N", "Y", "Y", "N", "N", "N"}},
      {" 3 ", {"N", "N", "N", "Y", "Y", "Y", "N", "N"}},
      {"20", {"N", "N", "N", "Y", "Y", "Y", "N", "Y"}},
      {"2.5", {"N", "N", "N", "Y", "Y", "N", "N", "N"}},  // rounds half to even
  };
  for (const auto& c : cases) {
    // The four counts are, in order, the one for ByResult, the one for ByPlace, and the place and
    // top-up counts for ByPlaceToppedUp. Each rule is given only its own.
    const Marking m = markQualifiers(Rule::ByResult, rows, {c.count, {}, {}, {}}, "成绩");
    EXPECT_TRUE(m.ok()) << c.count;
    EXPECT_EQ(marksText(m.marks), c.marks) << c.count;
    EXPECT_TRUE(m.sortText.isEmpty());
  }
  // Sorted descending, the largest come first.
  const QVector<SummaryRow> down = {row("1", "11.00", "2"), row("1", "10.35", "1"), row("1", "00.00", "0")};
  EXPECT_EQ(marksText(markQualifiers(Rule::ByResult, down, {"5", {}, {}, {}}, "成绩 DESC").marks),
            (QStringList{"Y", "Y", "N"}));
}

// Every box is read by its leading number; a box that is not blank but
// reads below 1 is refused quoting what was typed, a blank one keeps its own
// message.
TEST(QualifierMarking, CountBoxes) {
  // ByResult rounds to a whole number with halves to even, so 2.5 gives 2, 3.5 gives 4, and 0.4
  // falls to 0 and is refused. ByPlace keeps its fraction, and it lets 40000 through because a
  // count above 8 gets a message of its own from markQualifiers.
  const struct {
    CountBox box;
    const char* typed;
    double value;  // 0: refused
  } cases[] = {
      {CountBox::ByResult, " 3 ", 3},    {CountBox::ByResult, "2.5", 2},    {CountBox::ByResult, "3.5", 4},
      {CountBox::ByResult, "0.6", 1},    {CountBox::ByResult, "3名", 3},    {CountBox::ByResult, "32767", 32767},
      {CountBox::ByResult, "８", 0},     {CountBox::ByResult, "0", 0},      {CountBox::ByResult, "0.4", 0},
      {CountBox::ByResult, "-2", 0},     {CountBox::ByResult, "abc", 0},    {CountBox::ByResult, "40000", 0},
      {CountBox::ByPlace, "2.5", 2.5},   {CountBox::ByPlace, "9", 9},       {CountBox::ByPlace, "40000", 40000},
      {CountBox::ByPlace, "２", 0},      {CountBox::ByPlace, "0.5", 0},     {CountBox::ByPlace, "-1", 0},
      {CountBox::ByPlace, "x", 0},       {CountBox::TopUp, "1", 1},         {CountBox::TopUp, "３", 0},
      {CountBox::TopUp, "0", 0},
  };
  // Both arrays are indexed by the numeric value of CountBox, so their order must follow that of
  // the enum.
  const QString names[] = {"按成绩录取名额", "小组录取名额", "按成绩递补名额"};
  const int most[] = {32767, 8, 32767};
  for (const auto& c : cases) {
    const QString typed = QString::fromUtf8(c.typed);
    const Count n = readCountBox(c.box, typed);
    // Zero can stand for "refused" in the table because an accepted count is at least 1.
    if (c.value > 0) {
      EXPECT_TRUE(n.ok()) << c.typed << " " << n.refusal.toStdString();
      EXPECT_EQ(n.value, c.value) << c.typed;
    } else {
      const int b = int(c.box);
      EXPECT_EQ(n.refusal, notACount(names[b], typed.trimmed(), most[b])) << c.typed;
    }
  }
  EXPECT_EQ(readCountBox(CountBox::ByResult, "  ").refusal, "按成绩录取名额栏不能为空！");
  EXPECT_EQ(readCountBox(CountBox::ByPlace, "").refusal, "小组录取名额栏不能为空！");
  EXPECT_EQ(readCountBox(CountBox::TopUp, " ").refusal, "按成绩递补名额栏不能为空！");
  EXPECT_EQ(readCountBox(CountBox::TopUp, " ３ ").refusal,
            "按成绩递补名额“３”不是有效的名额，录取未作任何改动！\n名额只填半角数字：1至32767之间的整数。");
}

// The cases with two faults at once fix the order of the checks. The place box comes before the
// top-up box, so "9" with an empty top-up is reported as too large, and both boxes come before the
// sort order, so an empty sort text is not mentioned while a box is wrong. ByHand needs neither
// counts nor a sort order.
TEST(QualifierMarking, RefusalsOfEachRule) {
  const QVector<SummaryRow> rows = {row("1", "10", "1")};
  const QString resultEmpty = "按成绩录取名额栏不能为空！";
  const QString placeEmpty = "小组录取名额栏不能为空！";
  const QString tooLarge = "小组录取名额大于8，超限！";
  const QString topUpEmpty = "按成绩递补名额栏不能为空！";
  const QString byResultFirst = "须将当前汇总表按成绩排序后再录取！";
  const QString byPlaceFirst = "须将当前汇总表按各小组排名次后再录取！";
  const QString byPlace = "小组序号,小组名次";
  const struct {
    Rule rule;
    MarkingCounts counts;
    QString sort;
    QString refusal;
  } cases[] = {
      {Rule::ByResult, {"", {}, {}, {}}, "成绩", resultEmpty},
      {Rule::ByResult, {"  ", {}, {}, {}}, "成绩", resultEmpty},
      {Rule::ByResult, {"０", {}, {}, {}}, "成绩", notACount("按成绩录取名额", "０", 32767)},
      {Rule::ByResult, {"3", {}, {}, {}}, "", byResultFirst},
      {Rule::ByResult, {"3", {}, {}, {}}, byPlace, byResultFirst},
      {Rule::ByResult, {"3", {}, {}, {}}, "录取 desc,成绩", ""},
      {Rule::ByPlace, {{}, "", {}, {}}, byPlace, placeEmpty},
      {Rule::ByPlace, {{}, "２", {}, {}}, byPlace, notACount("小组录取名额", "２", 8)},
      {Rule::ByPlace, {{}, "9", {}, {}}, byPlace, tooLarge},
      {Rule::ByPlace, {{}, " 8.5", {}, {}}, byPlace, tooLarge},
      {Rule::ByPlace, {{}, "8", {}, {}}, byPlace, ""},
      {Rule::ByPlace, {{}, "2", {}, {}}, "成绩", byPlaceFirst},
      {Rule::ByPlace, {{}, "2", {}, {}}, "", byPlaceFirst},
      {Rule::ByPlaceToppedUp, {{}, "", "", ""}, "", placeEmpty},
      {Rule::ByPlaceToppedUp, {{}, {}, "２", "1"}, byPlace, notACount("小组录取名额", "２", 8)},
      {Rule::ByPlaceToppedUp, {{}, {}, "9", ""}, "", tooLarge},
      {Rule::ByPlaceToppedUp, {{}, {}, "2", " "}, "", topUpEmpty},
      {Rule::ByPlaceToppedUp, {{}, {}, "2", "３"}, byPlace, notACount("按成绩递补名额", "３", 32767)},
      {Rule::ByPlaceToppedUp, {{}, {}, "2", "1"}, "成绩", byPlaceFirst},
      {Rule::ByPlaceToppedUp, {{}, {}, "1", "1"}, byPlace, ""},
      {Rule::ByHand, {}, "", ""},
  };
  for (const auto& c : cases) {
    const Marking m = markQualifiers(c.rule, rows, c.counts, c.sort);
    EXPECT_EQ(m.refusal, c.refusal) << int(c.rule) << " " << c.counts.byResult.toStdString()
                                    << c.counts.byPlace.toStdString() << c.counts.toppedPlace.toStdString();
  }
}

// The count starts again in each heat and goes by rows taken, not by the place value. Rows without
// a usable result use up nothing: with "1", heat 1 skips 00.00 and the blank and takes 10.1. The
// fraction is not rounded away, so "2.5" lets a third row of heat 1 in.
TEST(QualifierMarking, ByPlaceCountsRowsPerHeat) {
  // Shown after "按小组名次排序": heat, then place as text.
  const QVector<SummaryRow> rows = {
      row("1", "00.00", "0"), row("1", "", ""),       row("1", "10.1", "1"), row("1", "10.5", "2"),
      row("1", "10.5", "2"),  row("1", "11.0", "4"),  row("2", "00.00", "0"), row("2", "10.0", "1"),
      row("2", "10.2", "2"),  row("3", "12.0", "1")};
  const struct {
    const char* k;
    QStringList marks;
  } cases[] = {
      {"1", {"N", "N", "Y", "N", "N", "N", "N", "Y", "N", "Y"}},
      // Of two rows sharing the second place only the first is taken.
      {"2", {"N", "N", "Y", "Y", "N", "N", "N", "Y", "Y", "Y"}},
      {"2.5", {"N", "N", "Y", "Y", "Y", "N", "N", "Y", "Y", "Y"}},
      {"8", {"N", "N", "Y", "Y", "Y", "Y", "N", "Y", "Y", "Y"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(marksText(markQualifiers(Rule::ByPlace, rows, {{}, c.k, {}, {}}, "小组序号,小组名次").marks), c.marks)
        << c.k;
}

// With 2 and 3, places 1 and 2 give "Y" to four rows, both 10.5s included. The smallest results
// left, 11.5, 11.7 and 11.9, get "Yb", and 12.2 misses out. With 8 and 1, the row in place 5 gets
// "Y" although its result is blank, since the first step looks at the place alone. No row with a
// result is then left to top up.
TEST(QualifierMarking, ByPlaceToppedUpTakesAllSharingAPlaceThenTheSmallestResults) {
  const QVector<SummaryRow> rows = {
      row("1", "10.1", "1"),  row("1", "10.5", "2"),  row("1", "10.5", "2"),  row("1", "11.9", "4"),
      row("1", "00.00", "0"), row("2", "10.0", "1"),  row("2", "12.2", "3"),  row("2", "11.5", "4"),
      row("2", "", "5"),      row("2", "11.7", "6"),  row("2", "0", "0")};
  const struct {
    const char* k;
    const char* b;
    QStringList marks;
  } cases[] = {
      {"2", "3", {"Y", "Y", "Y", "Yb", "N", "Y", "N", "Yb", "N", "Yb", "N"}},
      {"2", "40", {"Y", "Y", "Y", "Yb", "N", "Y", "Yb", "Yb", "N", "Yb", "N"}},
      {"8", "1", {"Y", "Y", "Y", "Y", "N", "Y", "Y", "Y", "Y", "Y", "N"}},
  };
  for (const auto& c : cases) {
    const Marking m = markQualifiers(Rule::ByPlaceToppedUp, rows, {{}, {}, c.k, c.b}, "小组序号,小组名次");
    EXPECT_EQ(marksText(m.marks), c.marks) << c.k << "+" << c.b;
    // Where ByResult leaves the sort text empty, this rule hands one back. ByResult accepts that
    // same text as an order by result, as the refusal cases show.
    EXPECT_EQ(m.sortText, "录取 desc,成绩");
  }
}

TEST(QualifierMarking, TopUpOrderMarksFirstThenResultsEqualKeysInStoredOrder) {
  const QVector<SummaryRow> rows = {row("1", "10.5", "2", "N"), row("1", "09.9", "1", "Y"),
                                    row("2", "10.5", "3", "N"), row("2", "10.1", "1", "Yb"),
                                    row("2", "08.0", "0", ""),  row("2", "07.0", "0", std::nullopt)};
  // The marks are passed apart from the rows, so an order can be worked out for marks that are not
  // yet stored in them.
  QVector<Text> marks;
  for (const SummaryRow& r : rows) marks << r.mark;
  // The answer lists row indexes. Marks go in descending order, "Yb", "Y", "N", empty, then Null,
  // and the result only decides within one mark: 07.0 is the smallest result but comes last
  // because its mark is Null.
  EXPECT_EQ(topUpOrder(rows, marks), (QVector<int>{3, 1, 0, 2, 4, 5}));
  // Shown in another order, equal keys keep the table's order.
  EXPECT_EQ(topUpOrder(rows, marks, {60, 50, 40, 30, 20, 10}), (QVector<int>{3, 1, 2, 0, 4, 5}));
}

TEST(QualifierMarking, GuardClearingAndCount) {
  // Three different readings of a mark. The guard wants exactly "Y", a qualifier is a mark with a
  // capital Y anywhere in it, and clearing empties a mark unless it is blank or Null, which stay
  // as they are. So " Y" counts as a qualifier but does not trip the guard.
  const struct {
    Text mark;
    bool guards;
    bool qualifies;
    Text cleared;
  } cases[] = {
      {QString("Y"), true, true, QString("")},     {QString("Yb"), false, true, QString("")},
      {QString("N"), false, false, QString("")},   {QString("y"), false, false, QString("")},
      {QString(" Y"), false, true, QString("")},   {QString("xYz"), false, true, QString("")},
      {QString(""), false, false, QString("")},    {QString("  "), false, false, QString("  ")},
      {std::nullopt, false, false, std::nullopt},
  };
  // Gathers the single rows into one table, so that the total is checked against the sum of the
  // separate answers: four here, for "Y", "Yb", " Y" and "xYz".
  QVector<SummaryRow> all;
  int count = 0;
  for (const auto& c : cases) {
    const QVector<SummaryRow> one = {row("1", "10", "1", c.mark)};
    EXPECT_EQ(holdsQualifierMark(one), c.guards) << show(c.mark).toStdString();
    EXPECT_EQ(isQualifier(c.mark), c.qualifies) << show(c.mark).toStdString();
    EXPECT_EQ(clearedMarks(one).front(), c.cleared) << show(c.mark).toStdString();
    all << one;
    count += c.qualifies ? 1 : 0;
  }
  EXPECT_EQ(qualifierCount(all), count);
  EXPECT_EQ(qualifierCountLabel(12), "共有:  12 名选手被录取。");
  EXPECT_EQ(qualifierCountLabel(3), "共有:  3 名选手被录取。");
  EXPECT_EQ(handOverQuestion("100米", "男甲", "初赛"),
            "确认已录取符合要求的选手了吗，这些有‘Y’录取符的运动员都是从 100米 男甲 初赛项目组 编汇 "
            "获得且经过排序后刚刚录取的吗？");
  // hasResult is stricter than the mask: the whole text must be a number above zero. "12a" and
  // "1:02.3" fail here, though masking would read their leading number.
  const struct {
    const char* text;
    bool result;
  } results[] = {{"10.35", true}, {" 9.8 ", true}, {"0", false},   {"0.00", false}, {"", false},
                 {"  ", false},   {"DNF", false},  {"-1", false},  {"1:02.3", false}, {"12a", false}};
  for (const auto& r : results) EXPECT_EQ(hasResult(QString::fromUtf8(r.text)), r.result) << r.text;
  EXPECT_FALSE(hasResult(std::nullopt));
}

TEST(NextRoundHeats, SettingsAndSizeRefusals) {
  // The settings are heat size, start number, round and lane order. Cases with several faults fix
  // which is named first: a blank size before a blank start number, a blank start number before a
  // blank round, and an unreadable size before a missing lane order.
  const struct {
    NextRoundSettings s;
    QString refusal;
  } cases[] = {
      {{"7", "21", "", LaneOrder::Random}, "请指定属性!"},
      {{"7", "", " ", LaneOrder::Random}, "给定序号不能为空！"},
      {{" ", " ", "决赛", LaneOrder::Random}, "小组人数不能为空！"},
      {{"７", "21", "决赛", LaneOrder::Random}, "每小组人数“７”不是数字，请填3至8之间的数字！"},
      {{" 7人 ", "21", "决赛", LaneOrder::Random}, "每小组人数“7人”不是数字，请填3至8之间的数字！"},
      {{"7,5", "21", "决赛", LaneOrder::None}, "每小组人数“7,5”不是数字，请填3至8之间的数字！"},
      {{" 7 ", "21", "决赛", LaneOrder::Random}, ""},
      {{"7", "21", "决赛", LaneOrder::None}, "请指定编组原则!"},
      {{"7", "21", "决赛", LaneOrder::Sequential}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(settingsRefusal(c.s), c.refusal);

  const QString random = "跑道数超出限制，本软件仅支持3,4,5,6,7,8赛道分组。 ";
  const QString centre = "跑道数超出限制，本软件支持3,4，5，6，7，8道。 ";
  // The size is rounded with halves to even, so 7.5 gives 8 and 6.5 gives 6. A text without a
  // number and 99999 both read as 0, which the limits of 3 to 8 then refuse. Random and sequential
  // orders share one message; centre-out has its own.
  const struct {
    const char* size;
    int k;
    QString randomRefusal, centreRefusal, sequentialRefusal;
  } sizes[] = {
      {"7", 7, "", "", ""},          {" 3 ", 3, "", "", ""},         {"7.5", 8, "", "", ""},
      {"6.5", 6, "", "", ""},        {"8", 8, "", "", ""},           {"9", 9, random, centre, random},
      {"2", 2, random, centre, random}, {"1", 1, random, centre, random}, {"编组", 0, random, centre, random},
      {"-4", -4, random, centre, random}, {"99999", 0, random, centre, random},
  };
  for (const auto& c : sizes) {
    const int k = readHeatSize(QString::fromUtf8(c.size));
    EXPECT_EQ(k, c.k) << c.size;
    EXPECT_EQ(heatSizeRefusal(LaneOrder::Random, k), c.randomRefusal) << c.size;
    EXPECT_EQ(heatSizeRefusal(LaneOrder::CentreOut, k), c.centreRefusal) << c.size;
    EXPECT_EQ(heatSizeRefusal(LaneOrder::Sequential, k), c.sequentialRefusal) << c.size;
  }
}

TEST(NextRoundHeats, LaneOrders) {
  // Entry i is the lane of the runner in position i + 1, so with eight lanes the first goes to
  // lane 4 and the second to lane 5. Sizes 5 and 7 don't step evenly from side to side like the
  // others, so one simple formula can't replace the table.
  const QVector<int> centre[] = {{2, 1, 3},          {2, 3, 1, 4},          {3, 4, 2, 1, 5},
                                 {3, 4, 2, 5, 1, 6}, {4, 3, 5, 6, 2, 1, 7}, {4, 5, 3, 6, 2, 7, 1, 8}};
  for (int k = 3; k <= 8; ++k) {
    EXPECT_EQ(centreOutLanes(k), centre[k - 3]) << k;
    EXPECT_EQ(sequentialLanes(k).size(), k);
    EXPECT_EQ(sequentialLanes(k).last(), k);
  }
  // Position k first: u = 0 takes the first free lane, u near 1 the last.
  EXPECT_EQ(randomLanes(3, scripted({0.0, 0.0, 0.0})), (QVector<int>{3, 2, 1}));
  EXPECT_EQ(randomLanes(3, scripted({0.99, 0.99, 0.99})), (QVector<int>{1, 2, 3}));
  // Position 4 draws from lanes 1 to 4 with 0.5 and gets lane 3. Position 3 draws from 1, 2 and 4
  // with 0.0 and gets lane 1. Position 2 draws from 2 and 4 with 0.9 and gets lane 4, which leaves
  // lane 2 for position 1.
  EXPECT_EQ(randomLanes(4, scripted({0.5, 0.0, 0.9, 0.0})), (QVector<int>{2, 4, 1, 3}));
  for (int k = 3; k <= 8; ++k) {
    // With a real random source only the shape can be checked: sorted, the draw must hold each
    // lane from 1 to k exactly once.
    QVector<int> drawn = randomLanes(k, chair::heats::seededRandomSource());
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, sequentialLanes(k));
  }
  EXPECT_TRUE(laneOrderFor(LaneOrder::None, 8, scripted({})).isEmpty());
}

TEST(NextRoundHeats, HeatsNumberedOnFromTheStartInTheLaneOrder) {
  const NextRoundHeading heading{" 100米 ", " 男甲", " 决赛 ", " 21 "};
  const QVector<NextRoundHeatRow> heats = buildNextRound(qualifiers(10), centreOutLanes(4), heading);
  ASSERT_EQ(heats.size(), 3);
  QStringList numbers;
  for (const NextRoundHeatRow& h : heats) numbers << show(h.heatNumber());
  // The first heat keeps the start number as typed, trimmed. The later ones are counted on from it
  // and carry a leading blank where a minus sign would stand, so comparisons elsewhere must allow
  // for that blank.
  EXPECT_EQ(numbers, (QStringList{"21", " 22", " 23"}));
  EXPECT_EQ(laneNames(heats[0]), (QStringList{"q3", "q1", "q2", "q4", "", "", "", ""}));
  EXPECT_EQ(laneNames(heats[1]), (QStringList{"q7", "q5", "q6", "q8", "", "", "", ""}));
  // The last heat has two runners for four lanes. They take the lanes of positions 1 and 2, so
  // lanes 1 and 4 stay empty rather than the runners moving up.
  EXPECT_EQ(laneNames(heats[2]), (QStringList{"", "q9", "q10", "", "", "", "", ""}));
  const NextRoundHeatRow& h = heats[0];
  EXPECT_EQ(show(h.event()), "100米");
  EXPECT_EQ(show(h.group()), "男甲");
  EXPECT_EQ(show(h.round()), "决赛");
  // Lane 2 holds q1, the first in the centre-out order for four lanes. The result and place of the
  // earlier round travel along with the name, unit and bib.
  EXPECT_EQ(show(h.unit(2)), "u1");
  EXPECT_EQ(show(h.bib(2)), "b1");
  EXPECT_EQ(show(h.result(2)), "r1");
  EXPECT_EQ(show(h.place(2)), "p1");
  // Unused lanes are Null rather than empty, both beyond the heat size, as here, and inside it, as
  // in lane 1 of the last heat.
  EXPECT_EQ(show(h.name(5)), "<null>");
  EXPECT_EQ(show(heats[2].unit(1)), "<null>");

  // An empty list in shown means that only the existence of that heat is checked. With 17 runners
  // and eight lanes a third heat is made for one runner, who gets lane 4 in centre-out order but
  // lane 1 in sequential order.
  const struct {
    int qualifiers;
    QVector<int> lanes;
    QList<QStringList> shown;
  } cases[] = {
      {5, centreOutLanes(8), {{"", "q5", "q3", "q1", "q2", "q4", "", ""}}},
      {17, centreOutLanes(8), {{}, {}, {"", "", "", "q17", "", "", "", ""}}},
      {17, sequentialLanes(8), {{}, {}, {"q17", "", "", "", "", "", "", ""}}},
      {6, sequentialLanes(3), {{"q1", "q2", "q3", "", "", "", "", ""}, {"q4", "q5", "q6", "", "", "", "", ""}}},
      // A random draw is one permutation for every heat of the run.
      {16, randomLanes(8, scripted({0.3, 0.9, 0.1, 0.5, 0.7, 0.2, 0.6, 0.4})),
       {{"q6", "q3", "q8", "q1", "q5", "q4", "q2", "q7"}, {"q14", "q11", "q16", "q9", "q13", "q12", "q10", "q15"}}},
      {0, centreOutLanes(8), {}},
  };
  for (const auto& c : cases) {
    const QVector<NextRoundHeatRow> made = buildNextRound(qualifiers(c.qualifiers), c.lanes, heading);
    // This has to stop the test on a mismatch, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(made.size(), c.shown.size()) << c.qualifiers;
    for (int i = 0; i < made.size(); ++i)
      if (!c.shown[i].isEmpty()) EXPECT_EQ(laneNames(made[i]), c.shown[i]) << c.qualifiers << " heat " << i;
  }
}

TEST(NextRoundHeats, QualifiersStartNumbersAndNulls) {
  // Only marks with a capital Y go forward, so "y", "N" and Null drop out and q1, q2 and q6 move
  // together into one heat. The missing result of q6 doesn't bar it and is carried over as Null.
  QVector<SummaryRow> rows = qualifiers(6);
  rows[1].mark = QStringLiteral("Yb");
  rows[2].mark = QStringLiteral("y");
  rows[3].mark = QStringLiteral("N");
  rows[4].mark = std::nullopt;
  rows[5].result = std::nullopt;
  const QVector<NextRoundHeatRow> one = buildNextRound(rows, sequentialLanes(3), {"E", "G", "R", "1"});
  ASSERT_EQ(one.size(), 1);
  EXPECT_EQ(laneNames(one[0]), (QStringList{"q1", "q2", "q6", "", "", "", "", ""}));
  EXPECT_EQ(show(one[0].result(3)), "<null>");

  // Later numbers count on from the leading number of the start text: "009" is followed by 10, and
  // "A", which has none, counts as 0 and is followed by 1. A negative number has its sign where
  // the blank would be, so "-2" leads to "-1" and then " 0".
  const struct {
    const char* start;
    QStringList numbers;
  } starts[] = {{"009", {"009", " 10", " 11"}}, {"A", {"A", " 1", " 2"}}, {"-2", {"-2", "-1", " 0"}},
                {" 7 ", {"7", " 8", " 9"}}};
  for (const auto& s : starts) {
    QStringList numbers;
    for (const NextRoundHeatRow& h : buildNextRound(qualifiers(9), sequentialLanes(3), {"E", "G", "R", s.start}))
      numbers << show(h.heatNumber());
    EXPECT_EQ(numbers, s.numbers) << s.start;
  }
}

TEST(NextRoundHeats, AStartNumberNamingATakenHeatIsRefused) {
  const QString refused = "小组序号 %1 已被占用，当前最大的小组序号为 012，请输入更大的起始小组序号！";
  const QString notLarger = "起始小组序号 %1 不大于当前最大的小组序号 012，请输入更大的起始小组序号！";
  // Two heat numbers are the same if they differ only in outer blanks, leading zeros or letter
  // case, or in letters after the number, as with "12SP" and "012". Letters in front do count:
  // "QN005" is not "005".
  const struct {
    const char* start;
    const char* taken;
    bool same;
  } cases[] = {
      {"5", "005", true},     {" 5", "005", true},   {"05", "005", true},   {"007", " 7", true},
      {"5", " 5 ", true},     {"sp01", "SP01", true}, {"12SP", "012", true}, {"6", "005", false},
      {"QN005", "005", false}, {"5", "QN005", false}, {"SP01", "SP02", false},
  };
  for (const auto& c : cases) {
    const QString start = QString::fromUtf8(c.start), taken = QString::fromUtf8(c.taken);
    // The comparison is checked both ways round, since its answer must not depend on which number
    // is the new one.
    EXPECT_EQ(chair::heats::sameHeatNumber(start, taken), c.same) << c.start << " / " << c.taken;
    EXPECT_EQ(chair::heats::sameHeatNumber(taken, start), c.same) << c.taken << " / " << c.start;
    // QN012 is the largest serial in use, named as a number one can type above.
    const QVector<NextRoundHeatRow> heats = buildNextRound(qualifiers(1), sequentialLanes(3), {"E", "G", "R", start});
    // No start number in the table lies above 12, so each case is refused, and the flag only
    // decides which of the two messages is expected.
    EXPECT_EQ(takenHeatNumberRefusal(heats, {"QN012", taken}),
              c.same ? refused.arg(start.trimmed()) : notLarger.arg(start.trimmed()))
        << c.start << " / " << c.taken;
  }
}

TEST(NextRoundHeats, AStartNumberMustBeLargerThanEveryHeatInUse) {
  // The label asks for a number above the largest in the check-in tables;
  // a free number below it is refused as well, a taken one by its own text.
  const QStringList inUse{"001", "QN004", "010SP", " 7"};
  // Each heat made is checked, not only the first: starting at 8 with three heats gives 8, 9 and
  // 10, and the refusal names 10, the one that is taken. Starting at 2 with two heats hits nothing
  // in use but is still too low.
  const struct {
    const char* start;
    int heats;
    QString refusal;  // empty: accepted
  } cases[] = {
      {"11", 3, ""},
      {" 011 ", 1, ""},
      {"10", 1, "小组序号 10 已被占用，当前最大的小组序号为 010，请输入更大的起始小组序号！"},
      {"8", 3, "小组序号 10 已被占用，当前最大的小组序号为 010，请输入更大的起始小组序号！"},
      {"2", 2, "起始小组序号 2 不大于当前最大的小组序号 010，请输入更大的起始小组序号！"},
      {"QN009", 1, "起始小组序号 QN009 不大于当前最大的小组序号 010，请输入更大的起始小组序号！"},
      {"A", 1, "起始小组序号 A 不大于当前最大的小组序号 010，请输入更大的起始小组序号！"},
  };
  for (const auto& c : cases) {
    // With a single lane each qualifier fills a heat of its own, so the number of qualifiers is
    // also the number of heats. buildNextRound accepts this size; the limit of 3 to 8 is kept by
    // heatSizeRefusal.
    const QVector<NextRoundHeatRow> heats =
        buildNextRound(qualifiers(c.heats), sequentialLanes(1), {"E", "G", "R", QString::fromUtf8(c.start)});
    EXPECT_EQ(takenHeatNumberRefusal(heats, inUse), c.refusal) << c.start;
  }
  // Nothing in use, or no heat to add: nothing to refuse.
  const QVector<NextRoundHeatRow> one = buildNextRound(qualifiers(1), sequentialLanes(1), {"E", "G", "R", "A"});
  // Even "A", refused above when there were numbers to compare with, passes if no heat is in use.
  EXPECT_EQ(takenHeatNumberRefusal(one, {}), QString());
  EXPECT_EQ(takenHeatNumberRefusal({}, inUse), QString());
}
