/*
 * Checks how a list of entries becomes first-round heats: how a field is divided, where athletes
 * stand, how heats are numbered, which missing values are filled in and which entries are left
 * out. The tests build entries with entry() or field(), hand them to composeFirstRound with a
 * function that gives each event's capacity, and read the resulting rows. Lane heats are read
 * through name, unit and bib, pooled heats through the raw columns f[4] to f[27].
 */
#include "chair/heats/heat_composition.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace chair::heats;

namespace {

// The arguments follow the field order of EntryRow. Each is a Text, so std::nullopt can stand for
// a Null column and stay apart from an empty text.
EntryRow entry(const Text& event, const Text& group, const Text& name, const Text& unit, const Text& id) {
  return {event, group, name, unit, id};
}

// n entries of one event and group, names "<prefix>1".., bibs "<prefix>-1"..
QVector<EntryRow> field(const QString& event, const QString& group, int n, const QString& prefix) {
  QVector<EntryRow> out;
  for (int i = 1; i <= n; ++i) {
    out.append(entry(event, group, prefix + QString::number(i), QStringLiteral("单位") + QString::number(i % 5),
                     prefix + QStringLiteral("-") + QString::number(i)));
  }
  return out;
}

// The table is captured by value, so the returned function stays usable after the argument is
// gone. An unknown code gives 0 rather than std::nullopt, which counts as listed without heats.
CapacityOf capacities(QMap<QString, int> table) {
  return [table](const QString& code) { return table.value(code, 0); };
}

// The occupied lanes of a lane heat, e.g. "2-6" or "4"; "" when none.
QString occupied(const HeatRow& row) {
  int first = 0, last = 0;
  for (int lane = 1; lane <= 8; ++lane) {
    if (!isBlank(row.name(lane))) {
      if (!first) first = lane;
      last = lane;
    }
  }
  if (!first) return {};
  return first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
}

// Slots 1 to 24 are the columns f[4] to f[27]. A slot holding an empty text counts, only Null does
// not.
int pooledCount(const HeatRow& row) {
  int n = 0;
  for (int slot = 1; slot <= 24; ++slot) n += row.f[3 + slot].has_value() ? 1 : 0;
  return n;
}

}  // namespace

TEST(HeatComposition, HeatSizesAreBalancedAndNeverAboveCapacity) {
  struct Case {
    int capacity, entries;
    QVector<int> sizes;
  };
  // 17 entries at capacity 8 need three heats; 17 = 3 * 5 + 2, so the first two take 6 and the
  // last 5.
  const Case cases[] = {{8, 8, {8}},         {8, 10, {5, 5}},         {8, 17, {6, 6, 5}},
                        {6, 17, {6, 6, 5}},  {8, 3, {3}},             {20, 41, {14, 14, 13}},
                        {20, 40, {20, 20}},  {2, 5, {2, 2, 1}},       {8, 150, {}}};
  for (const Case& c : cases) {
    const QVector<int> sizes = heatSizes(c.entries, c.capacity);
    // An empty list marks a field, 150 at capacity 8, for which only the general rules below are
    // checked.
    if (!c.sizes.isEmpty()) EXPECT_EQ(sizes, c.sizes) << c.capacity << ":" << c.entries;
    int total = 0;
    for (int s : sizes) {
      total += s;
      EXPECT_LE(s, c.capacity);
      EXPECT_LE(sizes.front() - s, 1);
    }
    EXPECT_EQ(total, c.entries);
  }
}

TEST(HeatComposition, LaneHeatsAreCentred) {
  struct Case {
    int capacity, entries;
    QStringList lanes;
  };
  // The first lane is 1 + (capacity - athletes) / 2, rounded down: 5 of 8 start in lane 2, 1 of 8
  // in lane 4 and 7 of 8 in lane 1.
  const Case cases[] = {
      {8, 8, {"1-8"}},           {8, 10, {"2-6", "2-6"}}, {6, 17, {"1-6", "1-6", "1-5"}},
      {8, 1, {"4"}},             {8, 3, {"3-5"}},         {2, 5, {"1-2", "1-2", "1"}},
      {8, 7, {"1-7"}},           {8, 2, {"4-5"}},         {6, 4, {"2-5"}},
  };
  for (const Case& c : cases) {
    const auto r = composeFirstRound(field("100米", "少年男子", c.entries, "A"),
                                     capacities({{"100米", c.capacity}}));
    QStringList lanes;
    for (const HeatRow& row : r.heats) lanes << occupied(row);
    EXPECT_EQ(lanes, c.lanes) << c.capacity << ":" << c.entries;
  }
}

TEST(HeatComposition, AthletesAreDealtInReadingOrderWithTrimmedValues) {
  // The blanks around the first event and group must go before entries are grouped, or 张三 would
  // get a separate heat and the size check would fail.
  QVector<EntryRow> entries{entry(" 100米 ", " 少年男子", " 张三 ", " 一中 ", " 0101 "),
                            entry("100米", "少年男子", "李四", "二中", "0202"),
                            entry("100米", "少年男子", "王五", "三中", "0303")};
  const auto r = composeFirstRound(entries, capacities({{"100米", 8}}));
  ASSERT_EQ(r.heats.size(), 1);
  const HeatRow& h = r.heats[0];
  EXPECT_EQ(h.heatNumber(), Text("001"));
  EXPECT_EQ(h.event(), Text("100米"));
  EXPECT_EQ(h.group(), Text("少年男子"));
  EXPECT_EQ(h.f[3], Text("初赛"));
  EXPECT_EQ(h.name(3), Text("张三"));
  EXPECT_EQ(h.unit(3), Text("一中"));
  EXPECT_EQ(h.bib(3), Text("0101"));
  EXPECT_EQ(h.name(5), Text("王五"));
  // Empty lanes: no name, empty unit and bib, the lanes above a capacity included.
  for (int lane : {1, 2, 6, 7, 8}) {
    EXPECT_EQ(h.name(lane), std::nullopt) << lane;
    EXPECT_EQ(h.unit(lane), Text("")) << lane;
    EXPECT_EQ(h.bib(lane), Text("")) << lane;
  }
}

TEST(HeatComposition, HeatNumbersRunOnAcrossEventsWithQnAndSp) {
  // The serial number runs over all heats together, and events that give none use up no number:
  // five of them lie between 007 and 008. A "%" in the event brings the QN prefix, a pooled heat
  // the SP suffix.
  QVector<EntryRow> entries;
  entries += field("100米", "男", 10, "S");               // 001, 002
  entries += field("男子五项%跳远", "男", 3, "C");         // QN003
  entries += field("1500米", "男", 41, "M");              // 004SP..006SP
  entries += field("男子五项%800米", "男", 12, "D");       // QN007SP
  entries += field("男子五项", "男", 4, "X");             // capacity 0: none
  entries += field("跳高", "男", 4, "H");                 // capacity 0: none
  entries += field("10000米", "男", 30, "L");             // capacity 25: none
  entries += field("未知", "男", 3, "U");                 // not in the catalogue
  entries += field("铅球", "男", 3, "Q");                 // negative capacity
  entries += field("200米", "男", 2, "T");                // 008
  // A combined event is looked up by the part after "%": 男子五项%跳远 gets the 8 of 跳远, although 男子五项
  // itself has 0.
  const auto r = composeFirstRound(entries, capacities({{"100米", 8},
                                                         {"跳远", 8},
                                                         {"1500米", 20},
                                                         {"800米", 12},
                                                         {"男子五项", 0},
                                                         {"10000米", 25},
                                                         {"铅球", -3},
                                                         {"200米", 8}}));
  QStringList numbers;
  for (const HeatRow& h : r.heats) numbers << *h.heatNumber();
  EXPECT_EQ(numbers, (QStringList{"001", "002", "QN003", "004SP", "005SP", "006SP", "QN007SP", "008"}));
  EXPECT_EQ(r.heats[2].event(), Text("男子五项%跳远"));
  // Pooled heats: bibs in the first slots, no names or units, Null after the last.
  EXPECT_EQ(pooledCount(r.heats[3]), 14);
  EXPECT_EQ(pooledCount(r.heats[4]), 14);
  EXPECT_EQ(pooledCount(r.heats[5]), 13);
  // 41 bibs divide into 14, 14 and 13, so the second heat starts at M-15 and the third, M-29 to
  // M-41, ends in f[16].
  EXPECT_EQ(r.heats[3].f[4], Text("M-1"));
  EXPECT_EQ(r.heats[3].f[17], Text("M-14"));
  EXPECT_EQ(r.heats[4].f[4], Text("M-15"));
  EXPECT_EQ(r.heats[5].f[16], Text("M-41"));
  EXPECT_EQ(r.heats[5].f[17], std::nullopt);
  EXPECT_EQ(r.heats[6].f[15], Text("D-12"));
  EXPECT_EQ(r.blankEventCodes, 0);
}

TEST(HeatComposition, SerialFormats) {
  // The tenth heat is 010 and the hundredth 100.
  const auto r = composeFirstRound(field("100米", "男", 100, "A"), capacities({{"100米", 1}}));
  ASSERT_EQ(r.heats.size(), 100);
  // Capacity 1 gives each athlete a heat, so index 9 is the tenth heat; numbers are padded to
  // three digits.
  EXPECT_EQ(r.heats[9].heatNumber(), Text("010"));
  EXPECT_EQ(r.heats[98].heatNumber(), Text("099"));
  EXPECT_EQ(r.heats[99].heatNumber(), Text("100"));
}

TEST(HeatComposition, LargeFieldsAreComposedWhole) {
  const auto r = composeFirstRound(field("100米", "男", 150, "A"), capacities({{"100米", 8}}));
  // 150 athletes need 19 heats: 17 of eight and two of seven, so the last one ends in lane 7 with
  // A150.
  ASSERT_EQ(r.heats.size(), 19);
  QSet<QString> seen;
  for (const HeatRow& h : r.heats) {
    for (int lane = 1; lane <= 8; ++lane) {
      if (h.name(lane)) {
        EXPECT_FALSE(seen.contains(*h.name(lane)));
        seen.insert(*h.name(lane));
        EXPECT_EQ(*h.bib(lane), "A-" + h.name(lane)->mid(1));
      }
    }
  }
  EXPECT_EQ(seen.size(), 150);
  EXPECT_EQ(r.heats.last().name(7), Text("A150"));
  EXPECT_EQ(r.heats.last().bib(7), Text("A-150"));
}

TEST(HeatComposition, EventAndGroupArePairsAndStayWhole) {
  // A with BC and AB with C join to the same text, so grouping must keep the two parts apart.
  // Heats come in the order in which each pair first appears.
  QVector<EntryRow> entries{
      entry("A", "BC", "p1", "u", "1"), entry("AB", "C", "p2", "u", "2"),
      // Same event and group again after another one: one set of heats.
      entry("A", "BC", "p3", "u", "3"),
      entry("a", "BC", "p4", "u", "4"),  // another case is another event
  };
  const auto r = composeFirstRound(entries, [](const QString&) { return 8; });
  ASSERT_EQ(r.heats.size(), 3);
  EXPECT_EQ(r.heats[0].event(), Text("A"));
  EXPECT_EQ(r.heats[0].group(), Text("BC"));
  EXPECT_EQ(occupied(r.heats[0]), "4-5");
  EXPECT_EQ(r.heats[0].name(4), Text("p1"));
  EXPECT_EQ(r.heats[0].name(5), Text("p3"));
  EXPECT_EQ(r.heats[1].event(), Text("AB"));
  EXPECT_EQ(r.heats[2].event(), Text("a"));
}

TEST(HeatComposition, MissingBibsAndUnitsComeFromTheFirstEntryOfTheName) {
  QVector<EntryRow> entries{
      entry("100米", "男", "张三", "一中", "0101"),
      entry("200米", "男", "张三", "  ", std::nullopt),  // blank unit, Null bib
      entry("200米", "男", "无名", std::nullopt, ""),     // no entry of that name has a bib
      entry("400米", "男", "李四", "二中", std::nullopt),
      entry("400米", "男", std::nullopt, "三中", "0303"),  // no name: an empty lane
      entry("1500米", "男", "王五", "四中", std::nullopt),  // pooled: Null bib gives ""
  };
  const auto r = composeFirstRound(entries, capacities({{"100米", 8}, {"200米", 8}, {"400米", 8}, {"1500米", 12}}));
  ASSERT_EQ(r.heats.size(), 4);
  const HeatRow& h200 = r.heats[1];
  EXPECT_EQ(h200.name(4), Text("张三"));
  // Both values come from the 100米 entry; a unit of blanks counts as missing just like a Null bib.
  EXPECT_EQ(h200.bib(4), Text("0101"));
  EXPECT_EQ(h200.unit(4), Text("一中"));
  EXPECT_EQ(h200.name(5), Text("无名"));
  EXPECT_EQ(h200.bib(5), Text(""));
  EXPECT_EQ(h200.unit(5), Text(""));
  const HeatRow& h400 = r.heats[2];
  EXPECT_EQ(h400.bib(4), Text(""));  // its own entry, the first of the name, has none
  EXPECT_EQ(h400.unit(4), Text("二中"));
  // The nameless entry still takes a lane of its heat, but its own unit and bib are not written.
  EXPECT_EQ(h400.name(5), Text(""));
  EXPECT_EQ(h400.unit(5), Text(""));
  EXPECT_EQ(h400.bib(5), Text(""));
  const HeatRow& pooled = r.heats[3];
  EXPECT_EQ(pooled.heatNumber(), Text("004SP"));
  // An empty text marks a slot taken by an entry without a bib; Null in the next column marks an
  // unused slot.
  EXPECT_EQ(pooled.f[4], Text(""));
  EXPECT_EQ(pooled.f[5], std::nullopt);
}

TEST(HeatComposition, EntriesWithoutEventCodeAreCountedAndPassedOver) {
  QVector<EntryRow> entries{entry(std::nullopt, "男", "a", "u", "1"), entry("100米", "男", "b", "u", "2"),
                            entry(std::nullopt, "女", "c", "u", "3"), entry("", "男", "d", "u", "4")};
  const auto r = composeFirstRound(entries, capacities({{"100米", 8}}));
  EXPECT_EQ(r.blankEventCodes, 2);
  ASSERT_EQ(r.heats.size(), 1);
  EXPECT_EQ(r.heats[0].name(4), Text("b"));
  EXPECT_TRUE(composeFirstRound(entries, capacities({})).heats.isEmpty());
}

// Entries whose event, or whose sub-event, the events table lacks are left out
// and counted per code; an event listed with a capacity that gives no heats
// is not missing.
TEST(HeatComposition, EntriesOfEventsNotInTheEventsTableAreCountedPerCode) {
  const QMap<QString, int> table{{"100米", 8}, {"跳远", 0}, {"男子三项", 0}, {"铅球", 30}};
  // Unlike capacities(), this tells an unlisted code (std::nullopt) from a listed one whose
  // capacity gives no heats, such as 跳远 with 0 or 铅球 with 30.
  const CapacityOf listed = [table](const QString& code) -> std::optional<int> {
    if (!table.contains(code)) return std::nullopt;
    return table.value(code);
  };
  const QVector<EntryRow> entries{
      entry("男子三项%100米", "男", "a", "u", "1"), entry("男子三项%跳高", "男", "a", "u", "1"),
      entry("男子三项%跳高", "男", "b", "u", "2"),  entry("400米", "女", "c", "u", "3"),
      entry("男子三项%跳高", "女", "d", "u", "4"),  entry("跳远", "男", "e", "u", "5"),
      entry("铅球", "男", "f", "u", "6"),           entry(" 400米 ", "男", "g", "u", "7")};
  const auto r = composeFirstRound(entries, listed);
  ASSERT_EQ(r.heats.size(), 1);
  EXPECT_EQ(r.heats[0].event(), Text("男子三项%100米"));
  // The count is per code, over both groups and with blanks trimmed: 跳高 has two entries in 男 and
  // one in 女, 400米 one in each. Codes stand in order of first appearance.
  EXPECT_EQ(r.missingEvents, (QVector<MissingEvent>{{"跳高", 3}, {"400米", 2}}));
  EXPECT_EQ(missingEventsMessage(r.missingEvents),
            "以下项目不在项目表内，其报名未编入检录表：\n跳高：3 人次\n400米：2 人次");
  EXPECT_EQ(missingEventsMessage({}), "");

  // A capacity table that knows every code leaves nothing missing.
  EXPECT_TRUE(composeFirstRound(entries, capacities({})).missingEvents.isEmpty());
}
