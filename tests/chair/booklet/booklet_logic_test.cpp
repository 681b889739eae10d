// The time grid's counts, the planned times, the booklet order and sheets,
// and the progress texts and colours, as plain functions.
#include <gtest/gtest.h>

#include "chair/booklet/booklet_workbook.h"
#include "chair/booklet/planned_times.h"
#include "chair/booklet/schedule_progress.h"
#include "chair/booklet/time_grid.h"
#include "chair/vozer_module.h"

using namespace chair::booklet;
using chair::VozerModule;
using chair::entries::EntryRow;
using chair::entries::makeEntry;
using chair::heats::HeatRow;
using workbook::Sheet;

namespace {

// Events 100米 (lanes), 1500米 (pooled), 跳远 (field), 五项 (a combined
// event with the sub-events 100米 and 跳远) and O'Neil跑; groups 甲 and 乙.
VozerModule meet() {
  // Index 0 of each list is an unused blank, so codes and sizes are read from 1 up to the matching
  // count. eventCount is 5 although eventCodes holds six strings.
  VozerModule m;
  m.eventCodes = {QString(), "100米", "1500米", "跳远", "五项", "O'Neil跑"};
  m.eventCount = 5;
  m.groupCodes = {QString(), "甲", "乙"};
  m.groupCount = 2;
  // Sizes run parallel to eventCodes: 8 for 100米 and O'Neil跑, 16 for 1500米, 0 for 跳远 and 五项, which
  // are not run in heats.
  m.HeatSizeList = {0, 8, 16, 0, 0, 8};
  chair::AllRoundEntry e;
  e.name = "五项";
  e.subCount = 2;
  // The sub-event codes carry trailing blanks on purpose. The grid expects the row code 五项%100米,
  // so the padding has to be trimmed before the two parts are joined.
  e.subCodes = {QString(), "100米     ", "跳远      "};
  m.AllRoundDef = {chair::AllRoundEntry(), e};
  m.allRoundCount = 1;
  return m;
}

// A heat row: number, event, group, then the values of fields 4.. in order
// ("" = empty text, "~" = Null).
HeatRow heat(const QString& number, const QString& event, const QString& group, const QStringList& values) {
  HeatRow h;
  h.f[0] = number;
  h.f[1] = event;
  h.f[2] = group;
  h.f[3] = QStringLiteral("初赛");
  // A "~" skips the assignment, so the field keeps its default Null, while "" stores an empty
  // text. The cases need both, since a slot may be absent in either way.
  for (int i = 0; i < values.size(); ++i)
    if (values[i] != "~") h.f[4 + i] = values[i];
  return h;
}

// The stem has two characters, so a generated name is long enough to count as an athlete. Another
// stem, such as 一中, gives unit texts for the slots after the names.
QStringList names(int n, const QString& stem = "选手") {
  QStringList out;
  for (int i = 1; i <= n; ++i) out << stem + QString::number(i);
  return out;
}

EntryRow entry(const QString& id, const QString& name, const QString& unit, const QString& group, const QString& event) {
  return makeEntry(id, name, QStringLiteral("男"), unit, group, event);
}

// Bibs start at 101 on each call, so entries made for two event-groups share their bibs and names.
// Tests that look up a person by bib or name build their rows by hand instead.
QVector<EntryRow> entries(int n, const QString& group, const QString& event) {
  QVector<EntryRow> out;
  for (int i = 1; i <= n; ++i) out << entry(QString::number(100 + i), "人" + QString::number(i), "一中", group, event);
  return out;
}

}  // namespace

// The heats of 100米/甲 give 8 + 8 + 4 = 20 athletes, and those of 1500米/甲 give 10 + 12 = 22. The
// number of the first heat in an event-group fixes how many slots are counted for its later heats
// too: 002 of 1500米 is read beyond slot 8 because SP01 came before it, while SP02 of 100米/乙 stops
// at 8 of its 12.
TEST(TimeGridCounts, HeatShapesSubEventRowsAndEntryCounts) {
  const VozerModule m = meet();
  const QVector<HeatRow> heats{
      heat("001", "100米", "甲", names(8)),
      heat("002", "100米", "甲", names(8)),
      heat("003", "100米", "甲", names(4) + QStringList{"王", " ", "~", ""}),  // one character is no athlete
      heat("SP01", "1500米", "甲", names(10)),
      heat("002", "1500米", "甲", names(12)),         // counted over 24 slots like its first heat
      heat("001", "100米", "乙", names(8) + names(8, "一中")),  // units are no athletes
      heat("SP02", "100m", "乙", names(10)),          // another code
      heat("SP02", "100米", "乙", names(12)),         // counted over 8 slots like its first heat
      heat("001", "五项%100米", "甲", names(8)),
      heat("002", "五项%100米", "甲", names(8)),
      heat("001", "o'neil跑", "乙", {"甲乙", "丙丁"}),  // case and apostrophe compared as values
  };
  // Several of these entries must not show up in the grid: the seven of 100米/甲 because heats
  // already fill that cell, the two of 五项 because it is a combined event, and the five of
  // 五项%100米/乙 because that sub-event is run in heats.
  QVector<EntryRow> rows = entries(12, "甲", "跳远") + entries(3, "乙", "五项%跳远") + entries(2, "甲", "五项") +
                           entries(5, "乙", "五项%100米") + entries(4, "乙", "1500米") + entries(7, "甲", "100米");
  const HeatCounts counts(heats);
  EXPECT_EQ(counts.of("100米", "甲"), (HeatCount{3, 20}));
  EXPECT_EQ(counts.of("1500米", "甲"), (HeatCount{2, 22}));
  EXPECT_EQ(counts.of("100米", "乙"), (HeatCount{2, 16}));
  // An event-group without heats gives a zero count and not a failure, so callers may ask for any
  // cell of the grid.
  EXPECT_EQ(counts.of("跳远", "甲"), (HeatCount{}));

  GridTexts grid = catalogueGrid(m);
  // The order matters. Heat counts go in first, the sub-event rows are then added below the
  // eventCount catalogue rows, and entry counts come last because they go into cells that the
  // heats left empty.
  fillHeatCounts(grid, counts, false);
  setSubEventRows(grid, m.eventCount, subEventCodes(m), counts);
  fillEntryCounts(grid, EntryCounts(rows), m);
  // Heat texts of sub-events begin with a blank, " 2小组16人", while those of plain events do not.
  // Entry counts have a blank before 人, as in "12 人". Later steps cut and compare these texts, so
  // the blanks are part of the format.
  const GridTexts expected{
      {"", "甲", "乙"},
      {"100米", "3小组20人", "2小组16人"},
      {"1500米", "2小组22人", "4 人"},  // heats not made yet: its entries
      {"跳远", "12 人", ""},
      {"五项", "", ""},                 // a combined event itself takes no entry count
      {"O'Neil跑", "", "1小组2人"},
      {"五项%100米", " 2小组16人", ""},  // a sub-event run in heats takes none either
      {"五项%跳远", "", "3 人"},
  };
  EXPECT_EQ(grid, expected);

  // No heats, no entries: only headers; the progress view's pass fills only
  // empty cells.
  GridTexts empty = catalogueGrid(m);
  fillHeatCounts(empty, HeatCounts({}), true);
  fillEntryCounts(empty, EntryCounts({}), m);
  EXPECT_EQ(empty, catalogueGrid(m));
  GridTexts kept = catalogueGrid(m);
  // A value that no count could produce shows that the cell was left alone, while its empty
  // neighbour in the same pass is still filled.
  kept[1][1] = "x";
  fillHeatCounts(kept, counts, true);
  EXPECT_EQ(kept[1][1], "x");
  EXPECT_EQ(kept[1][2], "2小组16人");

  // The code lists stay filled and the counts alone are set to zero. The grid must then shrink to
  // its header row, so the counts decide the size and not the list lengths.
  VozerModule none = m;
  none.eventCount = 0;
  none.allRoundCount = 0;
  EXPECT_EQ(catalogueGrid(none).size(), 1);
  EXPECT_TRUE(subEventCodes(none).isEmpty());
}

TEST(PlannedTimes, SetReplaceAppendAndClearTexts) {
  // The four parts are joined as 05-01-08:30, with "-" between the first three and ":" before the
  // last.
  const TimeParts may1{"05", "01", "08", "30"}, may2{"05", "02", "14", "00"}, jun1{"06", "01", "09", "00"};
  struct Case {
    bool final;
    QString before;
    TimeParts parts;
    QString after;
  };
  // A cell reads count, 预时 with the first-round time, then 决赛 with the final time. Setting one
  // time replaces or adds that part and keeps the other. A trailing "/" goes when the first-round
  // time is set, but stays in front of a final time added after it. Parts are trimmed, so " 05"
  // gives 05, and four "--" parts join to "--------:--".
  const Case cases[] = {
      {false, "3小组20人", may1, "3小组20人预时05-01-08:30"},
      {true, "3小组20人预时05-01-08:30", may2, "3小组20人预时05-01-08:30决赛05-02-14:00"},
      {false, "3小组20人预时05-01-08:30决赛05-02-14:00", jun1, "3小组20人预时06-01-09:00决赛05-02-14:00"},
      {true, "3小组20人预时05-01-08:30决赛05-02-14:00", jun1, "3小组20人预时05-01-08:30决赛06-01-09:00"},
      {true, "3小组20人", may2, "3小组20人决赛05-02-14:00"},
      {false, "3小组20人决赛05-02-14:00", may1, "3小组20人预时05-01-08:30决赛05-02-14:00"},
      {false, "3小组20人预时05-01-08:30/", jun1, "3小组20人预时06-01-09:00"},  // the mark goes
      {true, "3小组20人预时05-01-08:30/", may2, "3小组20人预时05-01-08:30/决赛05-02-14:00"},
      {false, "12 人 ", {" 05", "01 ", "08", "30"}, "12 人 预时05-01-08:30"},
      {false, " 2小组16人", {"--", "--", "--", "--"}, " 2小组16人预时--------:--"},
  };
  for (const Case& c : cases) {
    const QString got = c.final ? withFinalTime(c.before, c.parts) : withFirstRoundTime(c.before, c.parts);
    EXPECT_EQ(got, c.after) << c.before.toStdString();
  }
  // The text is cut behind 人, which removes both times, the mark and trailing blanks at once. The
  // leading blank of a sub-event's count stays.
  EXPECT_EQ(withoutTimes("3小组20人预时05-01-08:30决赛05-02-14:00/"), "3小组20人");
  EXPECT_EQ(withoutTimes(" 2小组16人 "), " 2小组16人");
  EXPECT_EQ(withoutTimes("预时05-01-08:30"), "预时05-01-08:30");  // no count text: kept

  // A selection holds the row and column where it began, then the row and column where it ended.
  // Row 0 and column 0 are the headers.
  const CellSelection one{1, 1, 1, 1};
  const TimeParts ok{"05", "01", "08", "00"};
  struct Refusal {
    CellSelection sel;
    QString text;
    TimeParts parts;
    QString message;
  };
  // The checks cover the place, the size of the selection, the cell's text and last the time
  // parts. A part must be exactly two characters long: "5", "000" and "" are refused, while the
  // placeholder "--" passes. An empty message means the time may be set.
  const Refusal refusals[] = {
      {{0, 1, 0, 1}, "x", ok, kNotInTable},
      {{1, 0, 1, 0}, "x", ok, kNotInTable},
      {{1, 1, 2, 1}, "3小组20人", ok, kOneCellOnly},
      {{2, 2, 2, 1}, "3小组20人", ok, kOneCellOnly},
      {one, "", ok, kNoEntriesCell},
      {one, " ", ok, kNoEntriesCell},  // the blank of a restore
      {one, "3小组20人", {"5", "01", "08", "00"}, kBadTimeDigits},
      {one, "3小组20人", {"05", "01", "08", "000"}, kBadTimeDigits},
      {one, "3小组20人", {"05", "", "08", "00"}, kBadTimeDigits},
      {one, "3小组20人", ok, ""},
      {one, "3小组20人", {"--", "--", "--", "--"}, ""},
  };
  for (const Refusal& r : refusals) EXPECT_EQ(timeRefusal(r.sel, r.text, r.parts), r.message) << r.text.toStdString();
  // The wording is pinned here because the table above compares against the same constants and
  // would not notice a changed text.
  EXPECT_EQ(kNotInTable, "所选的栏不在表内，请重选！");
  EXPECT_EQ(kOneCellOnly, "每次只能选择一栏！");
  EXPECT_EQ(kNoEntriesCell, "不能给无参赛栏预设时间！请检查是否已完成检录表编排。");
  EXPECT_EQ(kBadTimeDigits, "时间输入位数不合法！");

  // The rectangle is cleared whichever corner the selection began at; a cell
  // without a count keeps its time, and cells outside are untouched.
  const GridTexts timed{{"", "A", "B", "C"},
                        {"x", "1 人预时05-01-08:00", "2 人决赛05-01-09:00", "3 人预时05-01-08:00"},
                        {"y", "预时05-01-08:00", "4小组30人预时05-01-08:00/", "5 人预时05-01-08:00"}};
  // Column 3 lies outside the rectangle and keeps its times. Cell (2,1) lies inside but holds no
  // count, so its text stays, and cell (2,2) loses the mark together with the time.
  const GridTexts cleared{{"", "A", "B", "C"},
                          {"x", "1 人", "2 人", "3 人预时05-01-08:00"},
                          {"y", "预时05-01-08:00", "4小组30人", "5 人预时05-01-08:00"}};
  // The three selections name the same four cells, begun at the top left, the bottom right and the
  // bottom left corner.
  for (const CellSelection& sel : {CellSelection{1, 1, 2, 2}, CellSelection{2, 2, 1, 1}, CellSelection{2, 1, 1, 2}}) {
    // clearTimes changes the grid it is given, so each selection starts from a new copy.
    GridTexts g = timed;
    clearTimes(g, sel);
    EXPECT_EQ(g, cleared);
  }
}

TEST(PlannedTimes, StoredRowsDropMarksAndComeBackByCode) {
  // The blanks around 乙 and 跳远 check that codes are trimmed before they are stored; otherwise the
  // rows could not be matched by code at the next opening.
  GridTexts grid{{"", "甲", " 乙 "},
                 {"100米", "3小组20人预时05-01-08:30决赛05-02-14:00/", "2小组16人决赛05-02-14:00"},
                 {"五项%100米", " 2小组16人预时--------:--/", ""},
                 {" 跳远 ", "12 人 ", "预时05-03-09:00"}};
  // The call also changes the grid: the marks are removed from its cells while the rows are
  // collected.
  const QVector<PlannedTimeRow> rows = plannedTimeRows(grid);
  // Rows come event by event and, within an event, group by group. A cell without a time still
  // gets a row, whose text is one blank and not an empty string.
  const QVector<PlannedTimeRow> expected{
      {"100米", "甲", "预时05-01-08:30决赛05-02-14:00"}, {"100米", "乙", "决赛05-02-14:00"},
      {"五项%100米", "甲", "预时--------:--"},           {"五项%100米", "乙", " "},
      {"跳远", "甲", " "},                               {"跳远", "乙", "预时05-03-09:00"},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(grid[1][1], "3小组20人预时05-01-08:30决赛05-02-14:00");
  EXPECT_EQ(grid[2][1], "2小组16人预时--------:--");  // the cut trims the cell

  // A fresh grid whose rows have moved; a stale code and a second row of one
  // cell are passed over.
  GridTexts fresh{{"", "甲", "乙"}, {"跳远", "12 人", ""}, {"100米", "3小组20人", "2小组16人"}, {"新项", "1 人", ""}};
  // The added row for 100米/甲 stands after the true one. The first row of a cell wins, so
  // 09-09-09:09 must not appear.
  QVector<PlannedTimeRow> stored = expected;
  stored.prepend({"旧项", "甲", "预时01-01-01:01"});
  stored.append({"100米", "甲", "预时09-09-09:09"});
  // The stored text is appended to the cell's count. That is why "12 人" becomes "12 人 " with the
  // stored blank, and an empty cell takes a time without any count. 新项 has no stored row and stays
  // as it was.
  restorePlannedTimes(fresh, stored);
  const GridTexts restored{{"", "甲", "乙"},
                           {"跳远", "12 人 ", "预时05-03-09:00"},
                           {"100米", "3小组20人预时05-01-08:30决赛05-02-14:00", "2小组16人决赛05-02-14:00"},
                           {"新项", "1 人", ""}};
  EXPECT_EQ(fresh, restored);
  // The blank left by a restore stays between the count and a time set later, so texts that read
  // "12 人 预时..." are to be expected.
  EXPECT_EQ(withFirstRoundTime(fresh[1][1], {"05", "01", "10", "00"}), "12 人 预时05-01-10:00");
}

// Placeholder first rounds lead; of the two, (3,2) with its final on 05-02 goes before (3,1) on
// 05-03. Next is (5,1) at 08:00, then the three cells at 08:30 in grid order. Left out are (2,2)
// with a final alone, (4,1) whose month reads AB, (4,2) which is marked already and the empty
// (5,2).
TEST(BookletOrder, FirstRoundKeysTiesPlaceholdersAndTheBound) {
  GridTexts grid{
      {"", "A", "B"},
      {"100米", "3小组20人预时05-01-08:30", "1小组8人预时05-01-08:30"},
      {"跳远", "10 人预时05-01-08:30决赛05-02-09:00", "5 人决赛05-02-10:00"},
      {"五项%100米", " 2小组16人预时--------:--决赛05-03-09:00", " 1小组8人预时--------:--决赛05-02-09:00"},
      {"1500米", "2小组22人预时AB-01-08:30", "1小组9人预时05-01-07:00/"},
      {"五项%跳远", "3 人预时05-01-08:00", ""},
  };
  // bookletOrder writes into the grid, so the texts before the call are kept for comparison.
  const GridTexts before = grid;
  const QVector<OrderEntry> order = bookletOrder(grid);
  EXPECT_EQ(order, (QVector<OrderEntry>{{3, 2}, {3, 1}, {5, 1}, {1, 1}, {1, 2}, {2, 1}}));
  for (int r = 1; r < grid.size(); ++r)
    for (int c = 1; c < 3; ++c) {
      // A cell that was taken gains one "/" at its end. The rest must be unchanged, including the
      // one that carried a mark before.
      const bool taken = order.contains(OrderEntry{r, c});
      EXPECT_EQ(grid[r][c], taken ? before[r][c] + "/" : before[r][c]) << r << c;
    }
  // A second run takes nothing that is marked.
  EXPECT_TRUE(bookletOrder(grid).isEmpty());

  const VozerModule m = meet();
  // A code counts as track when its event has a heat size in meet(). A sub-event goes by the part
  // behind "%", so 五项%100米 is track and 五项%跳远 is not. 五项 itself, an unknown part such as 铅球, and
  // an empty code are not track.
  EXPECT_TRUE(isTrackEventGroup("100米", m));
  EXPECT_TRUE(isTrackEventGroup("1500米", m));
  EXPECT_TRUE(isTrackEventGroup("五项%100米", m));
  EXPECT_FALSE(isTrackEventGroup("五项%跳远", m));
  EXPECT_FALSE(isTrackEventGroup("五项", m));
  EXPECT_FALSE(isTrackEventGroup("五项%铅球", m));
  EXPECT_FALSE(isTrackEventGroup("", m));

  workbook::Workbook book;
  // Numbers run over the lines of one sheet and not over the whole order: 100米/A is 4 on the full
  // list but 3 among the track events. The schedule differs from the full list in writing 初赛： for
  // 预时. The leading blank of a sub-event's count is trimmed in each list.
  const struct {
    ContentsKind kind;
    QStringList lines;
  } sheets[] = {
      {ContentsKind::All,
       {" 1.五项%100米/B/1小组8人预时--------:--决赛05-02-09:00/", " 2.五项%100米/A/2小组16人预时--------:--决赛05-03-09:00/",
        " 3.五项%跳远/A/3 人预时05-01-08:00/", " 4.100米/A/3小组20人预时05-01-08:30/", " 5.100米/B/1小组8人预时05-01-08:30/",
        " 6.跳远/A/10 人预时05-01-08:30决赛05-02-09:00/"}},
      {ContentsKind::Track,
       {" 1.五项%100米/B/1小组8人预时--------:--决赛05-02-09:00/", " 2.五项%100米/A/2小组16人预时--------:--决赛05-03-09:00/",
        " 3.100米/A/3小组20人预时05-01-08:30/", " 4.100米/B/1小组8人预时05-01-08:30/"}},
      {ContentsKind::Field, {" 1.五项%跳远/A/3 人预时05-01-08:00/", " 2.跳远/A/10 人预时05-01-08:30决赛05-02-09:00/"}},
      {ContentsKind::Schedule,
       {" 1.五项%100米/B/1小组8人初赛：--------:--决赛05-02-09:00/", " 2.五项%100米/A/2小组16人初赛：--------:--决赛05-03-09:00/",
        " 3.五项%跳远/A/3 人初赛：05-01-08:00/", " 4.100米/A/3小组20人初赛：05-01-08:30/",
        " 5.100米/B/1小组8人初赛：05-01-08:30/", " 6.跳远/A/10 人初赛：05-01-08:30决赛05-02-09:00/"}},
  };
  for (const auto& s : sheets) {
    Sheet& sheet = book.addSheet("s");
    fillContentsSheet(sheet, grid, order, s.kind, m);
    // Line n stands in row 2n + 1 with an empty row above it, so six lines end at row 13.
    EXPECT_EQ(sheet.lastRow(), 2 * int(s.lines.size()) + 1);
    for (int n = 1; n <= s.lines.size(); ++n) {
      EXPECT_EQ(sheet.value(2 * n + 1, 2).toString(), s.lines[n - 1]) << int(s.kind) << n;
      EXPECT_TRUE(sheet.value(2 * n, 2).isNull());
    }
    EXPECT_EQ(sheet.style(3, 2).hAlign, workbook::HAlign::Left);
    EXPECT_EQ(sheet.defaultVAlign(), workbook::VAlign::Center);
  }
  // Code and text are trimmed before joining, and the blank in front of the number is added by the
  // function itself.
  EXPECT_EQ(contentsLine(10, " 100米 ", "甲", " 1 人预时05-01-08:30/ "), " 10.100米/甲/1 人预时05-01-08:30/");
}

namespace {

// Rows of a content sheet from a table of cases: the case's event-group comes
// first in the order, then a trailer whose title row tells where the next
// title lands.
struct Layout {
  QVector<int> titleRows;  // rows of column A holding a title
  // Points at the sheet inside the workbook given to lay, so that workbook has to outlive the
  // Layout.
  Sheet* sheet = nullptr;
};

// The order and the marked cells are written by hand, so a failure here points at the content
// sheets and not at bookletOrder.
Layout lay(workbook::Workbook& book, const QString& event, const QVector<HeatRow>& heats,
           const QVector<EntryRow>& rows, bool noBibs) {
  const VozerModule m = meet();
  const bool track = isTrackEventGroup(event, m);
  // The trailer is of the same kind as the case's event. One of the other kind would be passed
  // over by the sheet being filled, and no second title would show where the block ended.
  const QString trailer = track ? "100米" : "跳远";
  GridTexts grid{{"", "甲", "乙"}, {event, "1 人预时05-01-08:00/", ""}, {trailer, "", "1 人预时05-01-09:00/"}};
  const QVector<OrderEntry> order{{1, 1}, {2, 2}};
  QVector<HeatRow> allHeats = heats;
  allHeats << heat("009", trailer, "乙", names(8));
  QVector<EntryRow> allRows = rows;
  allRows << entry("900", "尾", "二中", "乙", trailer);
  Sheet& sheet = book.addSheet("c");
  if (track)
    fillTrackContent(sheet, grid, order, allHeats, allRows, noBibs, m);
  else
    fillFieldContent(sheet, grid, order, allRows, m);
  Layout l{{}, &sheet};
  // Column A holds titles and nothing else on these sheets, so a cell there that is not Null marks
  // the start of a block.
  for (int r = 1; r <= sheet.lastRow(); ++r)
    if (!sheet.value(r, 1).isNull()) l.titleRows << r;
  return l;
}

// Slots of a pooled heat hold bibs instead of names, so these fill such heats. The values 101, 102
// and so on match the bibs made by entries().
QStringList bibs(int n) {
  QStringList out;
  for (int i = 1; i <= n; ++i) out << QString::number(100 + i);
  return out;
}

}  // namespace

// The second number in titles is the row after the case's block. With two lane heats, leaving out
// bibs saves one row per heat, 13 against 11. A pooled heat has blocks of eight at four rows each:
// 8, 12 and 20 bibs put the trailer at 9, 13 and 17. A second pooled heat adds five rows, 9 to 14.
// A field event of more than eight entries adds five rows as well.
TEST(BookletContent, RowArithmeticOfTrackAndFieldSheets) {
  // Slots 9 to 16 are Null and 17 to 19 are filled. The trailer then lands at 13, as for two
  // blocks, so the empty block takes no rows.
  QStringList slot9Empty = bibs(8) + QStringList(8, "~") + bibs(3);
  const struct {
    const char* what;
    QString event;
    QVector<HeatRow> heats;
    QVector<EntryRow> rows;
    bool noBibs;
    QVector<int> titles;
  } cases[] = {
      {"two lane heats, bibs", "五项%100米", {heat("001", "五项%100米", "甲", names(6)), heat("002", "五项%100米", "甲", names(6))}, {}, false, {1, 13}},
      {"two lane heats, no bibs", "五项%100米", {heat("001", "五项%100米", "甲", names(6)), heat("002", "五项%100米", "甲", names(6))}, {}, true, {1, 11}},
      {"pooled of 8", "1500米", {heat("SP1", "1500米", "甲", bibs(8))}, {}, false, {1, 9}},
      {"pooled of 12", "1500米", {heat("SP1", "1500米", "甲", bibs(12))}, {}, false, {1, 13}},
      {"pooled, slot 9 empty, 17 set", "1500米", {heat("SP1", "1500米", "甲", slot9Empty)}, {}, false, {1, 13}},
      {"pooled of 20", "1500米", {heat("SP1", "1500米", "甲", bibs(20))}, {}, false, {1, 17}},
      {"two pooled heats", "1500米", {heat("SP1", "1500米", "甲", bibs(8)), heat("SP2", "1500米", "甲", bibs(8))}, {}, true, {1, 14}},
      {"no heats", "1500米", {}, {}, false, {2}},
      {"field of 8", "跳远", {}, entries(8, "甲", "跳远"), false, {1, 9}},
      {"field of 10", "跳远", {}, entries(10, "甲", "跳远"), false, {1, 14}},
      {"field of 16", "跳远", {}, entries(16, "甲", "跳远"), false, {1, 14}},
      {"no entries", "跳远", {}, {}, false, {2}},
  };
  for (const auto& c : cases) {
    // Each case needs a workbook of its own, because title rows are counted from the top of its
    // sheet.
    workbook::Workbook book;
    const Layout l = lay(book, c.event, c.heats, c.rows, c.noBibs);
    EXPECT_EQ(l.titleRows, c.titles) << c.what;
    // The trailer keeps its own number although the case wrote nothing.
    EXPECT_TRUE(l.sheet->value(c.titles.back(), 1).toString().startsWith(" 2、")) << c.what;
  }
}

TEST(BookletContent, CellsOfLanePooledAndFieldBlocks) {
  {
    workbook::Workbook book;
    // In a lane heat the slots are grouped by kind: the first eight are names, the next eight
    // units, and from slot 17 on bibs. The first and second lane are filled here and the others
    // are Null.
    QStringList lanes = QStringList{" 张三 ", "李四"} + QStringList(6, "~") + QStringList{"一中", "二中"} +
                        QStringList(6, "~") + QStringList{"0012", "13"};
    const Layout l = lay(book, "100米", {heat("001", "100米", "甲", lanes)}, {}, false);
    const Sheet& s = *l.sheet;
    EXPECT_EQ(s.value(1, 1).toString(), " 1、100米 /甲 /1 人预时05-01-08:00/");
    for (int lane = 1; lane <= 8; ++lane) EXPECT_EQ(s.value(3, lane + 1).toString(), " " + QString::number(lane));
    EXPECT_EQ(s.value(4, 2).toString(), " 张三 ");  // as stored
    EXPECT_EQ(s.value(5, 3).toString(), "二中");
    EXPECT_EQ(s.value(6, 2).toString(), "0012");
    // A bib of plain digits becomes a number, but "0012" stays text because its leading zeros
    // would be lost.
    EXPECT_EQ(s.value(6, 3), QVariant(13.0));
    EXPECT_TRUE(s.value(4, 4).isNull());
    EXPECT_EQ(s.style(4, 2).hAlign, workbook::HAlign::Left);
  }
  {
    workbook::Workbook book;
    // A1 and a1 are the same bib once case is ignored. The first row wins although its group is 乙,
    // so the heat of 甲 shows 甲一 and 一中.
    const QVector<EntryRow> rows{entry("A1", "甲一", "一中", "乙", "1500米"), entry("a1", "甲二", "二中", "甲", "1500米"),
                                 entry("A'2", "乙一", "三中", "甲", "1500米")};
    const Layout l = lay(book, "1500米", {heat("SP1", "1500米", "甲", {" a1", "A'2", "X9", "~", ""})}, rows, true);
    const Sheet& s = *l.sheet;
    // Names, bibs, units; a bib found by its first entry anywhere in the table.
    EXPECT_EQ(s.value(3, 2).toString(), "甲一");
    // The lookup ignores the blank in " a1", but the cell keeps the bib as it is stored. The bib
    // row is written although noBibs is set, since that option concerns lane heats.
    EXPECT_EQ(s.value(4, 2).toString(), " a1");
    EXPECT_EQ(s.value(5, 2).toString(), "一中");
    EXPECT_EQ(s.value(3, 3).toString(), "乙一");
    EXPECT_EQ(s.value(5, 3).toString(), "三中");
    EXPECT_TRUE(s.value(3, 4).isNull());  // an unknown bib keeps only itself
    EXPECT_EQ(s.value(4, 4).toString(), "X9");
    EXPECT_TRUE(s.value(4, 5).isNull());
  }
  {
    workbook::Workbook book;
    // The third entry has no bib and takes 7, the bib of the first 同名. Its unit is then found
    // through that bib, giving 一中 and not its own 三中. 孤名 finds no bib, gets "0", and so has no
    // unit. The entry without a name leaves its whole column empty.
    const QVector<EntryRow> rows{entry(" 7 ", "同名", "一中", "甲", "跳远"), entry("8", "同名", "二中", "甲", "跳远"),
                                 makeEntry(std::nullopt, "同名", "男", "三中", "甲", "跳远"),
                                 makeEntry(std::nullopt, "孤名", "男", "四中", "甲", "跳远"),
                                 makeEntry("9", std::nullopt, "男", "五中", "甲", "跳远")};
    const Layout l = lay(book, "跳远", {}, rows, false);
    const Sheet& s = *l.sheet;
    // Bibs, names, units: each entry's own, a missing bib found by name in
    // the event-group ("0" when none).
    const QList<QVariantList> expected{{7.0, 8.0, 7.0, "0", QVariant()},
                                       {"同名", "同名", "同名", "孤名", QVariant()},
                                       {"一中", "二中", "一中", QVariant(), QVariant()}};
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 5; ++k) EXPECT_EQ(s.value(4 + r, k + 2), expected[r][k]) << r << k;
  }
}

// Sheets are added in front of one another, so the cover, which is made first, ends up last at
// index 6 and the schedule stands at index 0.
TEST(BookletWorkbook, SheetsInFrontCoverAndPlannedTimeSheet) {
  const VozerModule m = meet();
  GridTexts grid{{"", "甲", "乙"}, {"100米", "1小组2人预时05-01-08:00", ""}};
  // This call must come before the workbook is built: it sets the marks that the lines and titles
  // end with.
  const QVector<OrderEntry> order = bookletOrder(grid);
  const workbook::Workbook book = bookletWorkbook(
      grid, order, {"校运会", "体育组", " 5月1日", ""}, false, {heat("001", "100米", "甲", {"甲乙", "丙丁"})}, {}, m);
  EXPECT_EQ(book.sheetNames(),
            (QStringList{"比赛日程", "田赛内容", "田赛目录", "径赛内容", "径赛目录", "总目录", "封面"}));
  const Sheet& cover = book.sheet(6);
  EXPECT_EQ(cover.value(3, 2).toString(), "校运会");
  EXPECT_EQ(cover.value(22, 3).toString(), "举办单位：体育组");
  EXPECT_EQ(cover.value(24, 3).toString(), "比赛时间： 5月1日");
  // An empty field leaves the label alone instead of dropping the line.
  EXPECT_EQ(cover.value(26, 3).toString(), "比赛地点：");
  EXPECT_EQ(book.sheet(3).value(4, 2).toString(), "甲乙");
  EXPECT_EQ(book.sheet(0).value(3, 2).toString(), " 1.100米/甲/1小组2人初赛：05-01-08:00/");
  // The order holds no field event, so the field content sheet exists but is empty.
  EXPECT_EQ(book.sheet(1).lastRow(), 0);

  const GridTexts times{{"", "甲", "乙"}, {"100", "3小组20人预时05-01-08:30", ""}, {"五项%跳远", " 2 人", "预时05-01-08:30/"}};
  // Unlike the stored rows, this sheet shows the cells unchanged, with leading blanks and marks.
  const workbook::Workbook sheetBook = plannedTimeWorkbook(times, 2);
  ASSERT_EQ(sheetBook.sheetCount(), 1);
  const Sheet& s = sheetBook.sheet(0);
  EXPECT_EQ(s.name(), "初赛预定时间表");
  EXPECT_EQ(s.value(2, 2).toString(), "3小组20人预时05-01-08:30");
  EXPECT_EQ(s.value(3, 2).toString(), " 2 人");
  EXPECT_EQ(s.value(3, 3).toString(), "预时05-01-08:30/");
  EXPECT_TRUE(s.value(1, 1).isNull());
  // Ten columns are widened although the grid has three, and column 11 shows where that stops.
  for (int c = 1; c <= 10; ++c) EXPECT_DOUBLE_EQ(s.columnWidth(c), Sheet::kStandardColumnWidth * 1.6) << c;
  EXPECT_DOUBLE_EQ(s.columnWidth(11), Sheet::kStandardColumnWidth);
  // The outer edge of the table is medium and the lines inside are thin, so a corner cell such as
  // (3,3) has medium lines on two sides.
  EXPECT_EQ(s.style(1, 1).left, workbook::Line::Medium);
  EXPECT_EQ(s.style(1, 1).right, workbook::Line::Thin);
  EXPECT_EQ(s.style(3, 3).bottom, workbook::Line::Medium);
  EXPECT_EQ(s.style(3, 3).right, workbook::Line::Medium);
  EXPECT_EQ(s.style(2, 2).hAlign, workbook::HAlign::Center);
  EXPECT_EQ(s.style(3, 2).vAlign, workbook::VAlign::Center);
  // Passes both when the sheet has no selection and when the first cell is selected.
  EXPECT_EQ(s.selection().value_or(workbook::CellRange(1, 1)), workbook::CellRange(1, 1));
}

TEST(ScheduleProgress, TextsAndColoursByFinals) {
  // An empty cell stays empty and white whatever the number of finals. For a planned cell, no
  // final gives red, one green and two or more yellow; one and two share the same text, so the
  // colour alone tells them apart.
  EXPECT_EQ(progressCell("", 3), (ProgressCell{"", kNoPlanColour}));
  EXPECT_EQ(progressCell(" 2小组16人", 0), (ProgressCell{"预定:2小组16人/现在:未决赛", kNoFinalColour}));
  EXPECT_EQ(progressCell("12 人", 1), (ProgressCell{"预定:12 人/现在:完成决赛", kFinalColour}));
  EXPECT_EQ(progressCell("12 人", 2), (ProgressCell{"预定:12 人/现在:完成决赛", kDuplicateColour}));
  EXPECT_EQ(kNoFinalColour, QColor(Qt::red));
  EXPECT_EQ(kFinalColour, QColor(Qt::green));
  EXPECT_EQ(kDuplicateColour, QColor(Qt::yellow));
  EXPECT_EQ(kNoPlanColour, QColor(Qt::white));

  // 100米/乙 has two finals because the blank behind the first code is ignored. 100米/甲 has one, as
  // its 初赛 row is not a final. The row with a Null event counts for no cell.
  const FinalCounts finals({{"100米", "甲", "决赛"},
                            {"100米 ", "乙", "决赛"},
                            {"100米", "乙", "决赛"},
                            {"100米", "甲", "初赛"},
                            {"跳远", "甲", "决赛"},
                            {std::nullopt, "甲", "决赛"}});
  GridTexts grid{{"", "甲", "乙"}, {"100米", "3小组20人", "2小组16人"}, {"跳远", "", "4 人"}};
  bool duplicate = false;
  const auto colours = applyProgress(grid, 2, finals, &duplicate);
  EXPECT_TRUE(duplicate);
  EXPECT_EQ(grid, (GridTexts{{"", "甲", "乙"},
                             {"100米", "预定:3小组20人/现在:完成决赛", "预定:2小组16人/现在:完成决赛"},
                             {"跳远", "", "预定:4 人/现在:未决赛"}}));
  EXPECT_EQ(colours[1][1], kFinalColour);
  EXPECT_EQ(colours[1][2], kDuplicateColour);
  EXPECT_EQ(colours[2][1], kNoPlanColour);  // a final without a plan stays white
  EXPECT_EQ(colours[2][2], kNoFinalColour);
}

// Entries whose codes differ only in blanks or ASCII case join one block, in
// table order.
TEST(BookletContent, FieldBlockJoinsCodesWrittenApartInTableOrder) {
  workbook::Workbook book;
  // Rows 2, 4 and 5 write their codes with extra blanks. Grouping by the raw text would put 1 and
  // 3 side by side, so the order 1 to 5 shows both the joining and the table order.
  const QVector<EntryRow> rows{entry("1", "名一", "一中", "甲", "跳远"), entry("2", "名二", "一中", " 甲", " 跳远 "),
                               entry("3", "名三", "一中", "甲", "跳远"), entry("4", "名四", "一中", "甲 ", "跳远"),
                               entry("5", "名五", "一中", " 甲", " 跳远 ")};
  const Layout l = lay(book, "跳远", {}, rows, false);
  const QStringList names{"名一", "名二", "名三", "名四", "名五"};
  for (int k = 0; k < names.size(); ++k) EXPECT_EQ(l.sheet->value(5, k + 2).toString(), names[k]) << k;
}
