// The new-record list, the medal tally, the statistics grid workbook, and the
// records and medals window through its handlers.
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QScrollBar>

#include "chair/forms.h"
#include "chair/report_grid.h"
#include "chair/reports/FrmPJL.h"
#include "chair/reports/grid_export.h"
#include "chair/reports/records_medals.h"
#include "chair/vozer_module.h"
#include "chair_fixture.h"
#include "platform/workbook/workbook.h"

using chair::VozerModule;
using chair::entries::EntryRow;
using chair::entries::makeEntry;
using namespace chair::reports;

namespace {

// Sex and the first argument of makeEntry are the same for every athlete, so the tests differ only
// in unit, group, event, record mark, result and medal. An omitted medal stays a null QVariant.
EntryRow athlete(const QString& name, const QString& unit, const QString& group, const QString& event,
                 const QVariant& record, const QVariant& result, const QVariant& medal = {}) {
  EntryRow r = makeEntry(QStringLiteral("1"), name, QStringLiteral("男"), unit, group, event);
  r.record = record;
  r.finalResult = result;
  r.medal = medal;
  return r;
}

}  // namespace

// The grid has one line per history row, in history order, whether or not anybody broke that
// record. Rows are looked up by group and event, and the search ends at the first one marked as a
// breaker.
TEST(NewRecordGrid, FirstBreakerInTableOrderPerHistoryRow) {
  const QVector<HistoryRecordRow> history{
      {" 100m", "A ", " 11.2 "}, {"100m", "A", "11.2"}, {"跳远", "A", QString()},
      {"铅球", "B", "12"},       {"O'x", "A", "1"},     {"跳高", "A", "2"}};
  // The first row only equals the record (平), so it must be passed over although it stands before
  // 甲. 乙 also broke the 100m record, but comes after 甲 and must not appear.
  const QVector<EntryRow> rows{
      athlete("平者", "一中", "A", "100m", QStringLiteral("平11.2"), 11.2),
      athlete("甲", "一中", "A", "100m", QStringLiteral("新破11.2"), 11.10),
      athlete("乙", "二中", "A", "100m", QStringLiteral("破11.2"), 11.1),
      athlete("丙", "二中", "A", "跳远", QStringLiteral("破6"), 6.50),
      athlete("丁", "三中", "B", "铅球", QStringLiteral("破12"), QVariant()),  // no result: none
      athlete("戊", "三中", "B", "铅球", QStringLiteral("破12"), 13.0),
      athlete("己", "四中", "A", "O'x", QStringLiteral("破1"), QStringLiteral(" 1.50 ")),
  };
  // The first two history rows differ only in blanks, and each yields its own line. The number
  // 11.10 is written 11.1, while the text " 1.50 " is trimmed but keeps its zero. For 铅球 the first
  // breaker 丁 has no result, so the new record, holder and unit stay blank and 戊 with 13.0 is not
  // tried.
  const QVector<QStringList> expected{
      {"分组", "项目", "原记录", "新记录", "创立者", "单位"},
      {"A", "100m", "11.2", "11.1", "甲", "一中"},
      {"A", "100m", "11.2", "11.1", "甲", "一中"},
      {"A", "跳远", "", "6.5", "丙", "二中"},
      {"B", "铅球", "12", "", "", ""},
      {"A", "O'x", "1", "1.50", "己", "四中"},
      {"A", "跳高", "2", "", "", ""},
  };
  EXPECT_EQ(newRecordGrid(history, rows), expected);
}

TEST(MedalGrid, CountsEachMarkByCatalogueUnitGroupAndEvent) {
  // The last argument decides whether zero counts are written: without it 2, 0, 1 gives 2金1铜 and
  // three zeros give no text, with it all three medals are named.
  EXPECT_EQ(medalText(2, 0, 1, false), "2金1铜");
  EXPECT_EQ(medalText(0, 0, 0, false), "");
  EXPECT_EQ(medalText(0, 0, 0, true), "0金0银0铜");
  VozerModule m;
  // Catalogue lists start at index 1, with a blank at index 0, so each count is one less than its
  // list's size.
  m.unitNames = {QString(), "一中", "O'Neil"};
  m.groupCodes = {QString(), "A", "B"};
  m.eventCodes = {QString(), "100m", "跳远"};
  m.unitCount = m.groupCount = m.eventCount = 2;
  // Trailing blanks in a unit do not matter, so a and b both count. The mark 金银 gives one gold and
  // one silver. The event 跳远%100m equals no catalogue event and 外校 is no catalogue unit, so
  // neither of those golds is counted.
  const QVector<EntryRow> rows{
      athlete("a", "一中", "A", "100m", {}, {}, QStringLiteral("金牌")),
      athlete("b", "一中 ", "A", "100m", {}, {}, QStringLiteral("金牌")),
      athlete("c", "一中", "A", "跳远", {}, {}, QStringLiteral("金银")),
      athlete("d", "一中", "B", "跳远", {}, {}, QStringLiteral("铜牌")),
      athlete("e", "一中", "B", "跳远%100m", {}, {}, QStringLiteral("金牌")),
      athlete("f", "外校", "A", "100m", {}, {}, QStringLiteral("金牌")),
      athlete("g", "O'Neil", "A", "100m", {}, {}, QStringLiteral("银牌")),
  };
  // 小计 sums one line and 总计 the whole unit, repeated on each of its lines. For 一中 in group A, two
  // golds in 100m and 金银 in 跳远 make 3金1银; the bronze of group B brings the unit to 3金1银1铜.
  const QVector<QStringList> expected{
      {"单位", "分组", "100m", "跳远", "小计", "总计", ""},
      {"一中", "A", "2金", "1金1银", "3金1银0铜", "3金1银1铜", ""},
      {"一中", "B", "", "1铜", "0金0银1铜", "3金1银1铜", ""},
      {"O'Neil", "A", "1银", "", "0金1银0铜", "0金1银0铜", ""},
      {"O'Neil", "B", "", "", "0金0银0铜", "0金1银0铜", ""},
  };
  EXPECT_EQ(medalGrid(rows, m), expected);

  // The grid is passed with its row and column counts. Sheet positions start at 1, so value(2, 4)
  // is expected[1][3].
  const workbook::Workbook book = medalWorkbook(expected, 5, 7);
  const workbook::Sheet& s = book.sheet(0);
  EXPECT_EQ(s.name(), "奖牌统计表");
  EXPECT_EQ(s.value(2, 4), QVariant("1金1银"));
  EXPECT_EQ(s.value(2, 6), QVariant("3金1银1铜"));
  using workbook::CellRange;
  // Only the unit and 总计 columns are merged, over the two group lines of each unit. Equal texts
  // elsewhere, such as the blanks of the last column, stay separate.
  EXPECT_EQ(s.merges(), (std::vector<CellRange>{CellRange(2, 1, 3, 1), CellRange(2, 6, 3, 6), CellRange(4, 1, 5, 1),
                                                CellRange(4, 6, 5, 6)}));
  // The empty design grid: a framed block, nothing merged.
  const workbook::Workbook empty = medalWorkbook(QVector<QStringList>(2, QStringList(10)), 2, 10);
  EXPECT_TRUE(empty.sheet(0).merges().empty());
  EXPECT_EQ(empty.sheet(0).style(2, 10).right, workbook::Line::Medium);
}

// The style changes alignment and outline only; every value must come out the same in both passes
// of the loop.
TEST(GridWorkbook, CellForCellNumbersAsNumbersTextsAsTextInEitherStyle) {
  const QVector<QStringList> grid{{"单位", "A", ""}, {"一中", " 12", "3/3"}, {"一中", "001", "2.50"}};
  for (GridStyle style : {GridStyle::Centred, GridStyle::Left}) {
    const workbook::Workbook book = gridWorkbook(grid, 3, 3, "单位分组运动员统计表", style);
    const workbook::Sheet& s = book.sheet(0);
    EXPECT_EQ(s.name(), "单位分组运动员统计表");
    EXPECT_EQ(s.value(2, 1), QVariant("一中"));
    EXPECT_EQ(s.value(3, 1), QVariant("一中"));
    // A text becomes a number only where nothing written is lost: " 12" turns into 12, but "001"
    // would lose its zeros and "2.50" its last decimal, so these two stay text, as does "3/3".
    EXPECT_EQ(s.value(2, 2), QVariant(12.0));
    EXPECT_EQ(s.value(2, 3), QVariant("3/3"));
    EXPECT_EQ(s.value(3, 2), QVariant("001"));
    EXPECT_EQ(s.value(3, 3), QVariant("2.50"));
    EXPECT_TRUE(s.value(1, 3).isNull());
    // The two equal 一中 cells stay apart, since this workbook is written cell for cell.
    EXPECT_TRUE(s.merges().empty());
    const workbook::Style corner = s.style(3, 3);
    EXPECT_EQ(corner.hAlign, style == GridStyle::Left ? workbook::HAlign::Left : workbook::HAlign::Center);
    // Centred draws a medium outline round thin inner lines; Left uses a thin line at the corner
    // as well.
    EXPECT_EQ(corner.right, style == GridStyle::Left ? workbook::Line::Thin : workbook::Line::Medium);
    EXPECT_EQ(s.style(2, 2).right, workbook::Line::Thin);
  }
  // In a column of results the same texts keep their written decimals.
  const workbook::Workbook results = gridWorkbook(grid, 3, 3, "破记录统计表", GridStyle::Centred, {1, 2});
  const workbook::Sheet& s = results.sheet(0);
  // The result columns {1, 2} count from 0, so index 2 is sheet column 3. There "2.50" becomes 2.5
  // with the format 0.00, which keeps it sortable and still shown as 2.50.
  EXPECT_EQ(s.value(3, 3), QVariant(2.5));
  EXPECT_EQ(s.style(3, 3).numberFormat, "0.00");
  EXPECT_EQ(s.style(3, 3).right, workbook::Line::Medium);
  EXPECT_EQ(s.value(2, 2), QVariant(12.0));
  // 12 was written without decimals, so it gets no format of its own.
  EXPECT_FALSE(s.style(2, 2).numberFormat);
  EXPECT_EQ(s.value(3, 2), QVariant("001"));
  EXPECT_EQ(s.value(2, 3), QVariant("3/3"));
}

class RecordsWindowTest : public ChairTest {
 protected:
  RecordsWindowTest() : ChairTest("records", Databases::Chair) {}
  // The catalogue goes into the shared module that the window's handlers read; with one unit,
  // group and event the tally has a single data line.
  void SetUp() override {
    ChairTest::SetUp();
    chair::VozerModule& m = chair::vz();
    m.unitNames = {QString(), "一中"};
    m.groupCodes = {QString(), "A"};
    m.eventCodes = {QString(), "100m"};
    m.unitCount = m.groupCount = m.eventCount = 1;
  }
};

TEST_F(RecordsWindowTest, RefusalsThenListAndTallyAndExports) {
  chair::FrmPJL& w = chair::loadForm<chair::FrmPJL>();
  EXPECT_EQ(w.MSGdPJL->cols(), 5);
  EXPECT_EQ(w.MSGdJP->cols(), 10);
  // A zero group count must stop both buttons before they look at any table. Once it is restored,
  // the record list asks first for history and then for athletes, so the prompts below follow the
  // order of these clicks.
  chair::vz().groupCount = 0;
  w.CmdJL_Click();
  w.Cmdtj_Click();
  chair::vz().groupCount = 1;
  w.CmdJL_Click();
  insert("历史记录", {"项目码", "组码", "记录"}, {"100m", "A", "11.5"});
  w.CmdJL_Click();
  w.Cmdtj_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"项目数和分组数不能为0！", "项目数,分组数,单位数不能为0！",
                                            "历史记录不能为空！请确认当前历史记录！",
                                            "运动员成绩表不能为空！请确认当前成绩表！",
                                            "运动员成绩表不能为空！请确认当前成绩表！"}));
  // The result is given as the number 11.40 and so is listed as 11.4, while the history text 11.5
  // is taken over as written.
  insert("运动员", {"姓名", "单位", "组码", "项目码", "最后成绩", "记录", "奖牌"},
         {"张三", "一中", "A", "100m", 11.40, "破11.5", "金牌"});
  prompts().clear();
  w.CmdJL_Click();
  w.Cmdtj_Click();
  EXPECT_TRUE(prompts().texts().isEmpty());
  EXPECT_EQ(w.MSGdPJL->texts()[1], (QStringList{"A", "100m", "11.5", "11.4", "张三", "一中"}));
  EXPECT_EQ(w.MSGdJP->texts()[1], (QStringList{"一中", "A", "1金", "1金0银0铜", "1金0银0铜", ""}));

  w.Command2_Click();
  workbook::WorkbookReader reader;
  ASSERT_TRUE(reader.open(newestExport()));
  EXPECT_EQ(reader.sheetNames(), QStringList{"破记录统计表"});
  EXPECT_EQ(reader.cell(0, 2, 4), QVariant(11.4));
  EXPECT_EQ(reader.cell(0, 2, 5), QVariant("张三"));
  // The export leaves the current cell at the bottom right of the grid, here row 1 and column 5.
  EXPECT_EQ(w.MSGdPJL->row(), 1);
  EXPECT_EQ(w.MSGdPJL->col(), 5);

  // Scrolled right as far as it goes, the record grid still shows, at its
  // left, the group and event (its fixed columns) of each row.
  w.show();
  chair::ReportGrid& grid = *w.MSGdPJL;
  // The width leaves only 60 pixels beside the two fixed columns, which forces the other four to
  // scroll. Events are processed before the scroll range is read, so that it belongs to the new
  // size.
  grid.resize(grid.columnWidth(0) + grid.columnWidth(1) + 60, grid.height());
  QCoreApplication::processEvents();
  QScrollBar* sideways = grid.horizontalScrollBar();
  // Without a range to scroll, the checks below would hold for a grid that never moved.
  ASSERT_GT(sideways->maximum(), 0);
  sideways->setValue(sideways->maximum());
  QCoreApplication::processEvents();
  // Asks which widget really lies on top at the point, then which cell that widget's view has
  // there, so the answer holds whichever view draws the fixed columns. A point over no view gives
  // an invalid index, whose column is -1 and fails the comparisons.
  auto cellSeenAt = [&](int x, int row) {
    const QPoint at(grid.viewport()->x() + x, grid.viewport()->y() + grid.rowViewportPosition(row) + 2);
    QWidget* top = grid.childAt(at);
    auto* view = top ? qobject_cast<QAbstractItemView*>(top->parentWidget()) : nullptr;
    if (!view) return QModelIndex();
    return view->indexAt(view->viewport()->mapFrom(&grid, at));
  };
  for (int row : {0, 1}) {
    EXPECT_EQ(cellSeenAt(2, row).column(), 0) << row;
    EXPECT_EQ(cellSeenAt(grid.columnWidth(0) + 2, row).column(), 1) << row;
    EXPECT_EQ(cellSeenAt(grid.columnWidth(0) + 2, row).data().toString(), grid.text(row, 1));
  }
  // The last column at the right edge proves that the grid did scroll.
  EXPECT_EQ(cellSeenAt(grid.viewport()->width() - 3, 1).column(), grid.cols() - 1);
}

// The old and new records sort as numbers and show as written, track and
// field alike; a time with minutes stays text.
TEST_F(RecordsWindowTest, ExportedRecordsAreNumbersShownWithTheirDecimals) {
  const QStringList history{"项目码", "组码", "记录"};
  insert("历史记录", history, {"100m", "A", "11.80"});
  insert("历史记录", history, {"跳远", "A", "5.60"});
  insert("历史记录", history, {"800m", "A", "2:01.50"});
  const QStringList entry{"姓名", "单位", "组码", "项目码", "最后成绩", "记录", "奖牌"};
  insert("运动员", entry, {"张三", "一中", "A", "100m", 11.40, "破11.80", "金牌"});
  insert("运动员", entry, {"李四", "一中", "A", "跳远", "5.85", "破5.60", "金牌"});
  insert("运动员", entry, {"王五", "一中", "A", "800m", "1:59.30", "破2:01.50", "金牌"});
  chair::FrmPJL& w = chair::loadForm<chair::FrmPJL>();
  w.CmdJL_Click();
  w.Command2_Click();
  workbook::WorkbookReader r;
  ASSERT_TRUE(r.open(newestExport()));
  // The heading row is skipped. Numeric cells are read back with a leading # before their shown
  // text, so 2:01.50 and 1:59.30, without one, are plain texts. 11.40 was inserted as a number and
  // has no second decimal to keep.
  EXPECT_EQ(sheetRows(r, 0).mid(1), (QList<QStringList>{{"A", "100m", "#11.80", "#11.4", "张三", "一中"},
                                                        {"A", "跳远", "#5.60", "#5.85", "李四", "一中"},
                                                        {"A", "800m", "2:01.50", "1:59.30", "王五", "一中"}}));
  EXPECT_EQ(r.cell(0, 2, 3), QVariant(11.8));
  EXPECT_EQ(r.numberFormat(0, 2, 3), "0.00");
  // The number format must not replace the cell's border.
  EXPECT_EQ(r.cellBorders(0, 2, 3).top, workbook::Line::Thin);
}
