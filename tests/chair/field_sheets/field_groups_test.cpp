// The recording sheets worked out without a window: the count table, the walk
// that picks the event groups and fills their slots, the layouts and the
// workbook of their sheets.
#include <gtest/gtest.h>

#include <algorithm>

#include "chair/field_sheets/field_groups.h"
#include "chair/vozer_module.h"
#include "platform/workbook/workbook.h"

using namespace chair;
using namespace chair::field_sheets;
using chair::entries::EntryRow;
using chair::entries::makeEntry;
using workbook::CellRange;
using workbook::HAlign;
using workbook::Line;
using workbook::VAlign;

namespace {

// Codes and capacities are numbered from 1, so slot 0 of each list is a filler that the counts
// leave out. eventCodes and HeatSizeList must stay parallel, because an event's capacity is found
// at the same index as its code.
VozerModule catalogue(const QList<QPair<QString, int>>& events, const QStringList& groups) {
  VozerModule m;
  m.eventCount = int(events.size());
  m.eventCodes = {QString()};
  m.HeatSizeList = {0};
  for (const auto& [code, capacity] : events) {
    m.eventCodes << code;
    m.HeatSizeList << capacity;
  }
  m.groupCount = int(groups.size());
  m.groupCodes = QStringList{QString()} + groups;
  return m;
}

// Takes event and group first, the reverse of makeEntry, so that the tests need spell out only
// what they vary. Passing std::nullopt for name, ID or unit gives a null field.
EntryRow entry(const QString& event, const QString& group, entries::Value name = QStringLiteral("甲"),
               entries::Value id = QStringLiteral("1"), entries::Value unit = QStringLiteral("一中")) {
  return makeEntry(id, name, QStringLiteral("男"), unit, group, event);
}

// Looks for exactly this range: a part of a larger merge does not count. The address must parse,
// as the result is dereferenced at once.
bool merged(const workbook::Sheet& s, const QString& address) {
  const CellRange r = *CellRange::parse(address);
  return std::find(s.merges().begin(), s.merges().end(), r) != s.merges().end();
}

struct Sides {
  Line left, right, top, bottom;
  // Lets EXPECT_EQ compare all four borders of a cell at once, in the order left, right, top,
  // bottom.
  bool operator==(const Sides&) const = default;
};
Sides sides(const workbook::Sheet& s, const QString& ref) {
  const auto rc = workbook::parseCellName(ref);
  const workbook::Style st = s.style(rc->first, rc->second);
  return {st.left, st.right, st.top, st.bottom};
}
constexpr Line N = Line::None, T = Line::Thin, M = Line::Medium;

// Tells a cell never written ("<empty>") from one holding an empty string, but turns numbers into
// plain text.
QString cell(const workbook::Sheet& s, const QString& ref) {
  const auto rc = workbook::parseCellName(ref);
  const QVariant v = s.value(rc->first, rc->second);
  return v.isNull() ? QStringLiteral("<empty>") : v.toString();
}

}  // namespace

TEST(FieldGroupTable, ListsEventsWithoutHeatsThenSubEntriesAndCountsEachGroup) {
  struct Case {
    const char* what;
    QList<QPair<QString, int>> events;
    QVector<EntryRow> rows;
    CountTable want;
  };
  const QStringList g{"男甲", "女甲"};
  // In the first case 4x100米 drops out at capacity 9 as 100米 does at 8, 男子十项 itself is not listed
  // despite its 0, and its 100米 part goes because that event has heats. In the second, 100米 is not
  // in the catalogue, so the part is listed. Codes are trimmed for display but not for counting:
  // "shot'a" and "SHOT'A" make "2 人", while "Shot'A " and the group "女甲 " are not counted.
  const QList<Case> cases{
      {"capacities 0, 8 and 9; a combined event; sub-entries of a field and of a track event",
       {{"跳高", 0}, {"100米", 8}, {"跳远", 0}, {"4x100米", 9}, {"男子十项", 0}},
       {entry("跳高", "男甲"), entry("男子十项%100米", "男甲"), entry("跳高", "女甲"), entry("跳高", "男甲"),
        entry("100米", "男甲"), entry("男子十项%跳高", "男甲"), entry("", "男甲"), entry("男子十项%跳高", "男甲")},
       {{"", "男甲", "女甲"},
        {"跳高", "2 人", "1 人"},
        {"跳远", "", ""},
        {"男子十项%跳高", "2 人", ""},
        {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}}},
      {"an unknown sub-event and a track event without heats are listed; codes compare as stored, case ignored",
       {{" 800米 ", 0}, {"Shot'A", 0}, {"", 0}},
       {entry("男子十项%100米", "男甲"), entry(" 男子十项%跳高 ", "女甲"), entry("800米", "女甲"),
        entry("shot'a", "男甲"), entry("Shot'A ", "男甲"), entry("Shot'A", "女甲 "), entry("SHOT'A", "男甲")},
       {{"", "男甲", "女甲"},
        {"800米", "", "1 人"},
        {"Shot'A", "2 人", ""},
        {"男子十项%100米", "1 人", ""},
        {"男子十项%跳高", "", ""},
        {"", "", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VozerModule m = catalogue(c.events, g);
    // The groups are built from the very rows passed beside them, as the two arguments must
    // describe the same entries.
    EXPECT_EQ(fieldGroupTable(c.rows, EntryGroups(c.rows), m), c.want);
  }
}

TEST(FieldGroupTable, SubEntryCodesAreTrimmedDistinctInFirstOrderAndUncapped) {
  // Five rows give three codes: the null event is skipped, " B%跳高" equals the first code once
  // trimmed, and "a%跳高" stays apart from "A%跳高" because this comparison heeds case.
  QVector<EntryRow> rows{entry("B%跳高 ", "男甲"), makeEntry("1", "甲", "男", "一中", "男甲", std::nullopt),
                         entry("A%跳高", "男甲"), entry(" B%跳高", "女甲"), entry("a%跳高", "男甲")};
  EXPECT_EQ(subEntryCodes(rows), (QStringList{"B%跳高", "A%跳高", "a%跳高"}));
  for (int i = 0; i < 60; ++i) rows << entry(QStringLiteral("十项%跳%1").arg(i), "男甲");
  EXPECT_EQ(subEntryCodes(rows).size(), 63);
  const CountTable t = fieldGroupTable(rows, EntryGroups(rows), catalogue({{"跳高", 0}}, {"男甲"}));
  // One heading, 63 sub-entry codes and one catalogue event make 65 rows. The sub-entries fill
  // rows 2 to 64, so the last one generated must be at index 64.
  EXPECT_EQ(t.size(), 1 + 63 + 1);
  EXPECT_EQ(t[64], (QStringList{"十项%跳59", "1 人"}));
}

TEST(SelectEventGroups, WalksRowsThenColumnsMessagesBeforeTheKindTest) {
  // Written by hand so that it can disagree with the entries. The row without an event code is
  // passed over although it shows counts, and " 3 人 " stands for a filled cell with no entry
  // behind it.
  const CountTable table{{"", "男甲", "女甲"},
                         {"跳高", "1 人", ""},
                         {"铅球", "2 人", "9 人"},
                         {"男子十项%撑竿跳高", "1 人", ""},
                         {"", "5 人", "5 人"},
                         {"跳远", "", " 3 人 "}};
  // The last entry's group has a trailing space and so does not match 女甲. That leaves the cell
  // showing "9 人" without athletes and brings up the first message.
  const QVector<EntryRow> rows{entry("铅球", "男甲"), entry("跳高", "男甲"), entry("男子十项%撑竿跳高", "男甲"),
                               entry("铅球", "男甲"), entry("铅球", "女甲 ")};
  const EntryGroups groups(rows);
  const QStringList messages{"提示：报名表内无 铅球 女甲 项目分组的运动员。", "提示：报名表内无 跳远 女甲 项目分组的运动员。"};
  struct Case {
    Recording which;
    QStringList sheets;
  };
  for (const Case& c : QList<Case>{{Recording::HighJump, {"跳高男甲", "男子十项%撑竿跳高男甲"}},
                                   {Recording::Other, {"铅球男甲"}},
                                   {Recording::All, {"跳高男甲", "铅球男甲", "男子十项%撑竿跳高男甲"}}}) {
    const Selection s = selectEventGroups(table, rows, groups, c.which);
    QStringList names;
    for (const EventGroupSheet& e : s.sheets) names << e.event + e.group;
    EXPECT_EQ(names, c.sheets) << int(c.which);
    // The same two messages are expected for every kind, so a high-jump run also reports the empty
    // 铅球 and 跳远 groups that it would not export anyway.
    EXPECT_EQ(s.messages, messages) << int(c.which);
  }
  // 撑竿跳 counts even without 高 at the end, while 跳 alone is not enough, as 跳远 shows.
  EXPECT_TRUE(isHighJumpKind("女子撑竿跳"));
  EXPECT_FALSE(isHighJumpKind("跳远"));
}

TEST(SelectEventGroups, SlotsCutAndPadNamesAndBibsAndPassOverEntriesWithoutAName) {
  struct Case {
    Recording which;
    QString event;
    QVector<AthleteSlot> lineup;
  };
  // Names are fitted to four characters and bibs to five: "张三" gains two spaces and "1234567"
  // becomes "12345". A null bib stays empty and is not padded. Units are trimmed for high jump,
  // kept as stored for the other kind and left out when both are exported together.
  const QList<Case> cases{
      {Recording::HighJump, "跳高", {{"1234 ", "张三  ", "一中"}, {"12345", "欧阳娜娜", ""}, {"", "李四  ", "三中"}, {}}},
      {Recording::Other, "铅球", {{"1234 ", "张三  ", " 一中 "}, {"12345", "欧阳娜娜", ""}, {"", "李四  ", "三中"}, {}}},
      {Recording::All, "铅球", {{"1234 ", "张三  ", ""}, {"12345", "欧阳娜娜", ""}, {"", "李四  ", ""}, {}}},
  };
  for (const Case& c : cases) {
    const QVector<EntryRow> rows{
        entry(c.event, "男甲", "张三", "1234", " 一中 "),
        entry(c.event, "男甲", std::nullopt, "99", "二中"),
        entry(c.event, "男甲", "欧阳娜娜娜", "1234567", std::nullopt),
        entry(c.event, "男甲", "李四", std::nullopt, "三中"),
    };
    // The cell's "4 人" sets the number of slots. Three entries have names, so the fourth slot is
    // empty, and bib 99 of the nameless entry must not appear.
    const CountTable table{{"", "男甲"}, {c.event, "4 人"}};
    const Selection s = selectEventGroups(table, rows, EntryGroups(rows), c.which);
    ASSERT_EQ(s.sheets.size(), 1);
    EXPECT_EQ(s.sheets[0].lineup, c.lineup) << int(c.which);
  }
}

// Every layout for one athlete, three and a full sheet of twenty: the place
// table's rows, the merges, the two bordered blocks, widths and alignments.
TEST(RecordingLayouts, EachKindForOneToTwentyAthletes) {
  struct Kind {
    // These two choose the layout; dropping the unit column moves the later columns one to the
    // left, so the table ends at AB instead of AC, or at N instead of O.
    bool highJump, withUnit;
    QString lastCol;       // of the athlete table
    int placesOffset;      // place table head at 2n + this
    QString placesLastCol;
    int athleteMerges;     // columns merged over each athlete's two rows
    // For high jump this is 1 title, 7 in row 5 and 4 in each of the place table's 9 rows,
    // together 44; the other kind merges only its title. Three athletes on the high-jump sheet
    // with units thus give 8 * 3 + 44 = 68 merges.
    int otherMerges;       // title, row 5 and place table
    QList<QPair<QString, double>> widths;  // column and factor of the standard width
    // Tells whether the sheet has a default horizontal alignment, which cells without their own
    // setting take over.
    bool centred;          // the sheet's own centring
    QString groupLabel, eventLabel;
  };
  const QList<Kind> kinds{
      {true, true, "AC", 10, "O", 8, 1 + 7 + 4 * 9,
       {{"A", 0.36}, {"B", 0.78}, {"C", 0.78}, {"D", 1.5}, {"E", 0.12}, {"Y", 0.12}, {"Z", 0.6}, {"AB", 0.6}, {"AC", 1}},
       true, "B4", "H4"},
      {true, false, "AB", 10, "O", 7, 1 + 7 + 4 * 9,
       {{"A", 0.6}, {"B", 0.9}, {"C", 0.9}, {"D", 0.12}, {"X", 0.12}, {"Y", 0.6}, {"AB", 0.6}, {"AC", 1}},
       true, "B4", "H4"},
      {false, true, "O", 9, "H", 9, 1,
       {{"A", 0.42}, {"B", 0.9}, {"C", 0.9}, {"D", 1.5}, {"E", 0.6}, {"N", 0.6}, {"O", 1}},
       false, "B4", "F4"},
      {false, false, "N", 9, "H", 8, 1,
       {{"A", 0.6}, {"B", 0.9}, {"C", 0.9}, {"D", 0.6}, {"N", 0.6}, {"O", 1}},
       false, "B4", "F4"},
  };
  for (const Kind& k : kinds) {
    for (int n : {1, 3, 20}) {
      SCOPED_TRACE(QStringLiteral("%1 %2 n=%3").arg(k.highJump).arg(k.withUnit).arg(n).toStdString());
      QVector<AthleteSlot> lineup(n);
      // Only the first slot is filled. The others must still get their number, their merged rows
      // and their borders, ready to be written on by hand.
      lineup[0] = {"007  ", "张三  ", " 一中"};
      workbook::Workbook book;
      workbook::Sheet& s = book.addSheet("x");
      buildRecordingSheet(s, k.highJump, k.withUnit, "跳'高", "男甲", lineup);
      // Athletes start in row 6 with two rows each, so three of them end in row 11. The place
      // table's head is then in row 16 for high jump and in row 15 for the other kind.
      const int last = 2 * n + 5;
      const int p = 2 * n + k.placesOffset;
      const auto at = [](const QString& col, int row) { return col + QString::number(row); };

      EXPECT_EQ(cell(s, "B1"), k.highJump ? "跳高成绩记录表" : "田赛成绩记录表");
      EXPECT_TRUE(merged(s, k.highJump ? "B1:AA2" : "B1:M2"));
      EXPECT_EQ(cell(s, k.groupLabel), "组别：男甲");
      EXPECT_EQ(cell(s, k.eventLabel), "项目：跳'高");
      EXPECT_EQ(cell(s, "A4"), "<empty>");
      EXPECT_EQ(cell(s, "A6"), " 1");
      EXPECT_EQ(cell(s, "B6"), "007  ");
      EXPECT_EQ(cell(s, "C6"), "张三  ");
      EXPECT_EQ(cell(s, "D6"), k.withUnit ? " 一中" : "<empty>");
      // The order number is in the upper of the athlete's two rows, hence the row before the last.
      EXPECT_EQ(cell(s, at("A", last - 1)), numberText(n));
      EXPECT_EQ(cell(s, at("A", last + 1)), "<empty>");
      EXPECT_EQ(cell(s, at("A", p)), "名次");
      EXPECT_EQ(cell(s, at("D", p)), "单位");
      EXPECT_EQ(cell(s, at("A", p + 8)), " 8");
      EXPECT_EQ(cell(s, at("A", p + 9)), "<empty>");
      EXPECT_EQ(s.style(p + 8, 1).hAlign, HAlign::Center);
      EXPECT_EQ(int(s.merges().size()), k.athleteMerges * n + k.otherMerges);
      EXPECT_TRUE(merged(s, at("A", last - 1) + ":" + at("A", last)));
      EXPECT_TRUE(merged(s, at(k.lastCol, last - 1) + ":" + at(k.lastCol, last)));
      // Guards against the two-row merges starting one row early and swallowing the heading in row
      // 5.
      EXPECT_FALSE(merged(s, at("A", 5) + ":" + at("A", 6)));

      // Borders: the athlete table and the place table, nothing between them.
      EXPECT_EQ(sides(s, "A5"), (Sides{M, T, M, T}));
      EXPECT_EQ(sides(s, at(k.lastCol, last)), (Sides{T, M, T, M}));
      EXPECT_EQ(sides(s, at("A", last + 1)), (Sides{N, N, N, N}));
      EXPECT_EQ(sides(s, at("A", p - 1)), (Sides{N, N, N, N}));
      EXPECT_EQ(sides(s, at("A", p)), (Sides{M, T, M, T}));
      EXPECT_EQ(sides(s, at(k.placesLastCol, p + 8)), (Sides{T, M, T, M}));
      // Steps one column past the place table, from O to P or from H to I, in a middle row, to
      // show that the borders end there.
      EXPECT_EQ(sides(s, at(workbook::columnName(workbook::parseCellName(k.placesLastCol + "1")->second + 1), p + 4)),
                (Sides{N, N, N, N}));

      for (const auto& [col, factor] : k.widths)
        EXPECT_NEAR(s.columnWidth(workbook::parseCellName(col + "1")->second),
                    workbook::Sheet::kStandardColumnWidth * factor, 1e-9)
            << col.toStdString();
      EXPECT_EQ(s.defaultHAlign().has_value(), k.centred);
      EXPECT_EQ(s.style(5, 2).hAlign, HAlign::General);
      EXPECT_EQ(s.style(5, 2).wrap, true);
      EXPECT_EQ(s.style(1, 2).fontSize, 18.0);
      EXPECT_FALSE(s.selection().has_value());
    }
  }
}

// What differs inside the athlete table: the high-jump sheet with units is
// aligned general throughout, the one without keeps the sheet's centring; the
// other kind centres its order column and sets its title's alignment again.
TEST(RecordingLayouts, AlignmentsOfTheAthleteTables) {
  // Two athletes fill rows 6 to 9, so row 9 is the last inside the table and row 10 the first
  // below it.
  const QVector<AthleteSlot> two(2);
  workbook::Workbook book;
  workbook::Sheet& hu = book.addSheet("hu");
  workbook::Sheet& hn = book.addSheet("hn");
  workbook::Sheet& ou = book.addSheet("ou");
  buildRecordingSheet(hu, true, true, "跳高", "男甲", two);
  buildRecordingSheet(hn, true, false, "跳高", "男甲", two);
  buildRecordingSheet(ou, false, true, "铅球", "男甲", two);
  EXPECT_EQ(hu.style(7, 10).hAlign, HAlign::General);
  // Row 9, column 29 is AC9, the bottom right corner, so the alignment is seen to reach the
  // table's far end.
  EXPECT_EQ(hu.style(9, 29).vAlign, VAlign::Center);
  EXPECT_FALSE(hu.style(9, 29).wrap.has_value());
  // No value means the cell has no alignment of its own and follows the sheet's default, which
  // differs from an explicit General.
  EXPECT_FALSE(hu.style(10, 1).hAlign.has_value());
  EXPECT_FALSE(hn.style(7, 10).hAlign.has_value());
  EXPECT_TRUE(merged(hu, "E5:G5") && merged(hu, "W5:Y5") && merged(hn, "D5:F5") && merged(hn, "V5:X5"));
  EXPECT_FALSE(merged(hu, "E6:E7"));
  EXPECT_EQ(cell(hu, "D5"), "单位");
  EXPECT_EQ(cell(hu, "AC5"), "备注");
  EXPECT_EQ(cell(hn, "AB5"), "备注");
  EXPECT_EQ(ou.style(5, 1).hAlign, HAlign::Center);
  EXPECT_EQ(ou.style(9, 1).hAlign, HAlign::Center);
  EXPECT_FALSE(ou.style(9, 2).hAlign.has_value());
  EXPECT_EQ(ou.style(1, 2).hAlign, HAlign::Center);
  // Column 13 of row 2 is M2, the far corner of the title merged over B1:M2, so the style must
  // cover the merged range and not just its first cell.
  EXPECT_EQ(ou.style(2, 13).wrap, false);
  EXPECT_EQ(cell(ou, "O5"), "备注");
  EXPECT_TRUE(merged(ou, "D6:D7") && merged(ou, "H8:H9") && merged(ou, "O6:O7"));
  EXPECT_FALSE(merged(ou, "E6:E7") || merged(ou, "L6:L7"));
}

TEST(RecordingWorkbook, LastSheetWrittenComesFirstNamesMadeValidAndAnEmptyRunGetsOneSheet) {
  Selection s;
  // Two groups share the name 跳高男甲 and one name has characters that a sheet name may not contain.
  // Each lineup is a single empty slot, enough to build a sheet.
  s.sheets << EventGroupSheet{"跳高", "男甲", true, {{}}} << EventGroupSheet{"铅球", "男甲", false, {{}}}
           << EventGroupSheet{"跳高", "男甲", true, {{}}} << EventGroupSheet{"a/b", "?", false, {{}}};
  const workbook::Workbook book = recordingWorkbook(s, Recording::All);
  // Suffixes follow the order of writing, not the final order: the first 跳高男甲 keeps its name and
  // the later one becomes "(2)", though it ends up further to the front.
  EXPECT_EQ(book.sheetNames(), (QStringList{workbook::Workbook::validSheetName("a/b?"), "跳高男甲 (2)", "铅球男甲", "跳高男甲"}));
  EXPECT_EQ(book.sheet(1).columnWidth(29), workbook::Sheet::kStandardColumnWidth);
  // 备注 in AB5 shows the layout without units, which an export of both kinds uses; with units it
  // would be in AC5.
  EXPECT_EQ(cell(book.sheet(1), "AB5"), "备注");

  // A workbook file needs at least one visible sheet, so an empty selection must still yield one,
  // without any cells and not hidden.
  const workbook::Workbook empty = recordingWorkbook({}, Recording::HighJump);
  ASSERT_EQ(empty.sheetCount(), 1);
  EXPECT_EQ(empty.sheet(0).lastRow(), 0);
  EXPECT_FALSE(empty.sheet(0).hidden());
}
