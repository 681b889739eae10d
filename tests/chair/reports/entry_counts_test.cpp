// The four statistics tables from rows and catalogue, and their windows
// through their handlers.
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>

#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/reports/FrmQurry.h"
#include "chair/report_grid.h"
#include "chair/reports/FrmRS.h"
#include "chair/reports/FrmRsUnit.h"
#include "chair/reports/FrmUZ.h"
#include "chair/reports/FrmXiangZu.h"
#include "chair/reports/entry_counts.h"
#include "chair/vozer_module.h"
#include "chair_fixture.h"
#include "platform/workbook/workbook.h"

using chair::VozerModule;
using chair::entries::EntryRow;
using chair::entries::makeEntry;
using chair::entries::Value;
using namespace chair::reports;

namespace {

// Slot 0 of each list is a null filler, so entries run from 1 and the counts leave the filler out:
// four unit strings go with a unitCount of 3. A list and its count have to be changed together.
void setCatalogue(VozerModule& m) {
  m.unitNames = {QString(), "一中", "O'Neil", "空校"};
  m.groupCodes = {QString(), "A", "B"};
  m.eventCodes = {QString(), "100m", "4*100"};
  m.unitCount = 3;
  m.groupCount = 2;
  m.eventCount = 2;
}

// Builds a module of its own, so the plain table tests neither read nor change the shared
// chair::vz() that the window tests fill.
VozerModule smallMeet() {
  VozerModule m;
  setCatalogue(m);
  return m;
}

// The first and third fields are the same in every row. The other four are optional values, and
// std::nullopt in one of them stands for Null.
EntryRow entry(Value name, Value unit, Value group, Value event) {
  return makeEntry(QStringLiteral("1"), name, QStringLiteral("男"), unit, group, event);
}

// Padded codes, a relay, a sub-entry, case that differs, a unit outside the
// catalogue, a Null name and a Null group.
const QVector<EntryRow>& smallRows() {
  // Static, so the returned reference stays valid and the rows are built once. Their order matters
  // too: the name list expected below runs 甲, 乙, 外, 甲 as the rows do. A row added here shifts the
  // totals in the table tests and in the window tests that insert these rows.
  static const QVector<EntryRow> rows{
      entry("甲", "一中 ", " A", "100m"),    entry("甲", "一中", "A", "4*100"),
      entry("乙", "一中", "A", "100m"),      entry("乙", "一中", "B", " 100m "),
      entry("丙", "一中", "a", "100m"),      entry("丁", "O'Neil", "A", "100M"),
      entry("丁", "O'Neil", "B", "五项%100m"), entry("外", "外校", "A", "100m"),
      entry(std::nullopt, "一中", "B", "100m"), entry("甲", "一中", "A", "100m"),
      entry("戊", "一中", std::nullopt, "100m"),
  };
  return rows;
}

}  // namespace

TEST(StatisticsTables, EachTableOverTheSmallMeet) {
  const VozerModule m = smallMeet();
  CrossShape shape;
  // The layout has to come first: it writes the headings and codes and fills the shape that the
  // count then works with. Three units of two groups, a heading row and a total row make 8 rows.
  Grid byUnitEvent = unitEventLayout(m, &shape);
  EXPECT_EQ(byUnitEvent[1], (QStringList{"一中", "A", "", "", ""}));
  // 一中 with A and 100m gets 3, from 甲, 乙 and 甲 again: codes are trimmed, repeated entries count,
  // and "a" is not A. Group B gets 2 because the entry with the Null name counts. O'Neil stays at
  // 0, since neither "100M" nor "五项%100m" equals 100m, and 外校 has no row to count into.
  countUnitEvents(byUnitEvent, shape, smallRows(), m);
  EXPECT_EQ(byUnitEvent, (Grid{{"", "", "100m", "4*100", "合计"},
                               {"一中", "A", " 3", " 1", " 4"},
                               {"一中", "B", " 2", "", " 2"},
                               {"O'Neil", "A", "", "", " 0"},
                               {"O'Neil", "B", "", "", " 0"},
                               {"空校", "A", "", "", " 0"},
                               {"空校", "B", "", "", " 0"},
                               {"合计", "", " 5", " 1", "6/6"}}));
  // A second count over a filled grid must replace the numbers, not add to them; otherwise the 3
  // would become 6.
  Grid again = byUnitEvent;
  countUnitEvents(again, shape, smallRows(), m);
  EXPECT_EQ(again, byUnitEvent);

  // Events are not matched by column here, so the "100M" entry gives O'Neil its 1 under A, while
  // the sub-entry "五项%100m" still adds nothing under B. 一中 has 4 under A: three entries for 100m
  // and the relay.
  EXPECT_EQ(unitGroupGrid(smallRows(), m), (Grid{{"", "A", "B", "合计"},
                                                 {"一中", " 4", " 2", " 6"},
                                                 {"O'Neil", " 1", " 0", " 1"},
                                                 {"空校", " 0", " 0", " 0"},
                                                 {"合计", " 5", " 2", " 7"}}));

  QVector<QVector<double>> cells;
  // Units are not checked against the catalogue in this table: 外 of 外校 raises 100m under A from 3
  // to 4. The total of 7 therefore equals that of the unit table, but from different rows, as
  // "100M" drops out here.
  EXPECT_EQ(eventGroupGrid(smallRows(), m, &cells), (Grid{{"", "A", "B", "合计"},
                                                          {"100m", " 4", " 2", " 6"},
                                                          {"4*100", " 1", " 0", " 1"},
                                                          {"合计", " 5", " 2", " 7"}}));
  // The numeric copy is indexed from 1 like the catalogue, with row 0 and column 0 left at zero,
  // and it carries no totals.
  EXPECT_EQ(cells, (QVector<QVector<double>>{{0, 0, 0}, {0, 4, 2}, {0, 1, 0}}));
  // The names follow row order and repeat, so 甲 appears twice and the list has as many names as
  // the cell's count of 4.
  EXPECT_EQ(eventGroupNames(smallRows(), "100m", "A"), "100mA 的名单为：.甲.乙.外.甲");
  // The Null name leaves an empty piece after the last dot, which keeps the two pieces in step
  // with the count of 2.
  EXPECT_EQ(eventGroupNames(smallRows(), "100m", "B"), "100mB 的名单为：.乙.");

  Grid athletes = unitAthleteLayout(m, &shape);
  EXPECT_EQ(athletes[0], (QStringList{"单位名称", "单位人数", "组码", "分组人数", ""}));
  // This table counts distinct names within a unit and group, so the second 甲 adds nothing. The
  // Null name counts as a person and comes first, giving "//乙/" and 2. A unit's total is the sum
  // of its groups: 乙 is in both A and B, so 一中 has 2 + 2 = 4. Here "100M" and the sub-entry do
  // count, one for each of O'Neil's groups.
  countUnitAthletes(athletes, shape, smallRows(), m);
  const Grid expected{{"单位名称", "单位人数", "组码", "分组人数", "运动员"},
                      {"一中", " 4", "A", " 2", "/甲/乙/"},
                      {"一中", " 4", "B", " 2", "//乙/"},
                      {"O'Neil", " 2", "A", " 1", "/丁/"},
                      {"O'Neil", " 2", "B", " 1", "/丁/"},
                      {"空校", " 0", "A", "", ""},
                      {"空校", " 0", "B", "", ""},
                      {"合计", " 6", "", " 6", ""}};
  EXPECT_EQ(athletes, expected);
  // Clearing takes the group codes away with the numbers and leaves the first column.
  clearUnitAthletes(athletes);
  EXPECT_EQ(athletes[1], (QStringList{"一中", "", "", "", ""}));
  EXPECT_EQ(athletes[7], (QStringList{"合计", "", "", "", ""}));
  // The count must write the group codes back itself, as the cleared grid no longer holds them.
  countUnitAthletes(athletes, shape, smallRows(), m);
  EXPECT_EQ(athletes, expected);
}

TEST(StatisticsTables, EmptyTableAndTotalsPast32767AndAShrunkCatalogue) {
  VozerModule m = smallMeet();
  EXPECT_EQ(eventGroupGrid({}, m)[3], (QStringList{"合计", " 0", " 0", " 0"}));
  CrossShape shape;
  Grid athletes = unitAthleteLayout(m, &shape);
  // With no entries the count leaves the layout untouched: no zeros are written, and the last
  // heading stays blank where a real count puts 运动员.
  const Grid laidOut = athletes;
  countUnitAthletes(athletes, shape, {}, m);
  EXPECT_EQ(athletes, laidOut);

  // 40000 identical entries exceed a signed 16-bit integer, in single cells as well as in the
  // totals.
  const QVector<EntryRow> many(40000, entry("甲", "一中", "A", "100m"));
  EXPECT_EQ(unitGroupGrid(many, m)[4], (QStringList{"合计", " 40000", " 0", " 40000"}));
  EXPECT_EQ(eventGroupGrid(many, m)[1][3], " 40000");
  Grid byUnitEvent = unitEventLayout(m, &shape);
  countUnitEvents(byUnitEvent, shape, many, m);
  EXPECT_EQ(byUnitEvent[7][4], "40000/40000");

  // The catalogue grew after the layout: the count stays inside the grid.
  m.unitNames << "新校";
  // A fresh layout would now need 4 x 3 + 2 = 14 rows, but the grid still has 8. The count has to
  // follow the shape taken at layout time, not the module's current counts, or it would write past
  // the end.
  m.groupCodes << "C";
  m.unitCount = 4;
  m.groupCount = 3;
  countUnitEvents(byUnitEvent, shape, smallRows(), m);
  EXPECT_EQ(byUnitEvent.size(), 8);
  EXPECT_EQ(byUnitEvent[1][2], " 3");
  countUnitAthletes(athletes, shape, smallRows(), m);
  EXPECT_EQ(athletes.size(), 8);
}

// The catalogue is set in the shared module after the base set-up, and no catalogue tables are
// filled. Tests can therefore zero a single count to reach a window's refusal.
class StatisticsWindowTest : public ChairTest {
 protected:
  StatisticsWindowTest() : ChairTest("statistics", Databases::Chair) {}
  void SetUp() override {
    ChairTest::SetUp();
    setCatalogue(chair::vz());
  }
  // An unset field is passed as an invalid QVariant, so the Null name and Null group do not turn
  // into empty strings on the way in.
  void insertEntries() {
    for (const EntryRow& r : smallRows())
      insert("运动员", {"姓名", "单位", "组码", "项目码"},
             {r.name ? QVariant(*r.name) : QVariant(), r.unit ? QVariant(*r.unit) : QVariant(),
              r.group ? QVariant(*r.group) : QVariant(), r.event ? QVariant(*r.event) : QVariant()});
  }
  // ASSERT_TRUE can stand only in a function returning void, hence the reader as a parameter. A
  // failure ends this helper but not the calling test.
  static void readExport(workbook::WorkbookReader& reader) { ASSERT_TRUE(reader.open(newestExport())); }
};

// The group count is looked at on load: the prompt and the 2-row grid are there before any click.
// That is why the window is unloaded and loaded again once the count is set.
TEST_F(StatisticsWindowTest, ByUnitAndEventCountsTheEntriesOfItsLoad) {
  chair::vz().groupCount = 0;
  chair::FrmRS* w = &chair::loadForm<chair::FrmRS>();
  EXPECT_EQ(prompts().texts(), QStringList{"分组数为0！"});
  EXPECT_EQ(w->MSGd1->rows(), 2);
  EXPECT_EQ(w->MSGd1->cols(), 10);
  w->Cmdtj_Click();  // nothing to count into
  EXPECT_EQ(w->MSGd1->rows(), 2);
  chair::unloadForm<chair::FrmRS>();
  settle();

  chair::vz().groupCount = 2;
  insertEntries();
  prompts().clear();
  w = &chair::loadForm<chair::FrmRS>();
  // Were this row seen, the cell for 一中, A and 100m would read 4 and the total 7/7.
  insert("运动员", {"姓名", "单位", "组码", "项目码"}, {"晚", "一中", "A", "100m"});  // after the load: not seen
  // The unit count, unlike the entries, is read at the click, so changing it under an open window
  // takes effect.
  chair::vz().unitCount = 0;
  w->Cmdtj_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"单位数为0，不能统计。"});
  chair::vz().unitCount = 3;
  w->Cmdtj_Click();
  EXPECT_EQ(w->MSGd1->text(1, 2), " 3");
  EXPECT_EQ(w->MSGd1->text(7, 4), "6/6");
  EXPECT_EQ(w->MSGd1->merges().size(), 3);
  w->CmdEXCEL_Click();
  workbook::WorkbookReader reader;
  readExport(reader);
  EXPECT_EQ(reader.sheetNames(), QStringList{"单位项目运动员统计表"});
  // The reader counts rows and columns from 1 and the grid from 0, so grid cell (1, 2) is read at
  // (2, 3). Padded numbers such as " 3" arrive as numbers, blanks as empty cells, and "6/6" stays
  // text.
  EXPECT_EQ(reader.cell(0, 2, 1), QVariant("一中"));
  EXPECT_EQ(reader.cell(0, 2, 3), QVariant(3.0));
  EXPECT_EQ(reader.cell(0, 3, 4), QVariant());
  EXPECT_EQ(reader.cell(0, 8, 5), QVariant("6/6"));
}

TEST_F(StatisticsWindowTest, ByUnitAndGroupReadsAfreshEachCount) {
  chair::FrmUZ& w = chair::loadForm<chair::FrmUZ>();
  chair::vz().unitCount = 0;
  w.CmdTongJi_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"提示：当前单位数或者分组数为零！"});
  EXPECT_EQ(w.MSGd1->rows(), 2);
  chair::vz().unitCount = 3;
  w.CmdTongJi_Click();
  EXPECT_EQ(w.MSGd1->text(4, 3), " 0");
  // The same window stays open: its total goes from 0 to 7 without a reload, because each click
  // reads the entries again.
  insertEntries();
  w.CmdTongJi_Click();
  EXPECT_EQ(w.MSGd1->text(4, 3), " 7");
  EXPECT_TRUE(w.CmdTongJi->isEnabled());
  w.CmdEXCEL_Click();
  workbook::WorkbookReader reader;
  readExport(reader);
  EXPECT_EQ(reader.sheetNames(), QStringList{"单位分组运动员统计表"});
  EXPECT_EQ(reader.cell(0, 2, 2), QVariant(4.0));
  EXPECT_EQ(reader.cell(0, 5, 1), QVariant("合计"));
}

TEST_F(StatisticsWindowTest, ByEventAndGroupCountsAtLoadListsNamesAndClears) {
  chair::VozerModule& m = chair::vz();
  m.eventCount = 0;
  chair::FrmXiangZu* w = &chair::loadForm<chair::FrmXiangZu>();
  EXPECT_EQ(w->MSGd1->rows(), 2);
  w->CmdView_Click();
  // The first prompt comes from the load, the second from the click, which finds no cell it could
  // list names for.
  EXPECT_EQ(prompts().texts(), (QStringList{"提示：当前项目数或者分组数为零！", "请重新选择单元！"}));
  chair::unloadForm<chair::FrmXiangZu>();
  settle();

  m.eventCount = 2;
  insertEntries();
  prompts().clear();
  w = &chair::loadForm<chair::FrmXiangZu>();
  EXPECT_EQ(m.entryCountTable, (QVector<QVector<double>>{{0, 0, 0}, {0, 4, 2}, {0, 1, 0}}));
  // Loading leaves the current cell on the grand total, the last row and column, so the first
  // click below asks for another cell.
  EXPECT_EQ(w->MSGd1->row(), 3);
  EXPECT_EQ(w->MSGd1->col(), 3);
  w->CmdView_Click();  // the grand total
  w->MSGd1->setCurrent(2, 2);
  w->CmdView_Click();  // 0
  w->MSGd1->setCurrent(1, 2);
  w->CmdView_Click();
  // Select adds to the selection without clearing it, so (1, 1) and (1, 2) are now both selected
  // and the window refuses to choose between them.
  w->MSGd1->selectionModel()->select(w->MSGd1->model()->index(1, 1), QItemSelectionModel::Select);
  w->CmdView_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"请重新选择单元！", "名单为空！", "100mB 的名单为：.乙.",
                                            "一次只能浏览一个单元的名单！"}));

  w->CmdEXCEL_Click();
  workbook::WorkbookReader reader;
  readExport(reader);
  EXPECT_EQ(reader.sheetNames(), QStringList{"项目分组运动员统计表"});
  EXPECT_EQ(reader.cell(0, 2, 1), QVariant("100m"));
  EXPECT_EQ(reader.cell(0, 4, 4), QVariant(7.0));

  w->CmdClear_Click();
  // The heading row loses its group codes as well, while the total row keeps its label.
  EXPECT_EQ(w->MSGd1->texts()[0], (QStringList{"", "", "", ""}));
  EXPECT_EQ(w->MSGd1->texts()[3], (QStringList{"合计", "", "", ""}));
}

TEST_F(StatisticsWindowTest, AthletesByUnitCountClearAndExport) {
  chair::vz().unitCount = 0;
  chair::loadForm<chair::FrmRsUnit>();
  EXPECT_EQ(prompts().texts(), QStringList{"单位数为0！"});
  chair::unloadForm<chair::FrmRsUnit>();
  settle();

  chair::vz().unitCount = 3;
  insertEntries();
  chair::FrmRsUnit& w = chair::loadForm<chair::FrmRsUnit>();
  // One heading row, three units of two groups and a total row: 1 + 6 + 1.
  EXPECT_EQ(w.MSGd1->rows(), 8);
  EXPECT_EQ(w.Label1->text(), "单位：人");
  w.Cmdtj_Click();
  EXPECT_EQ(w.Label1->text(), "单位：人;注意本统计人数未计算含'*'的接力赛项目!");
  EXPECT_EQ(w.MSGd1->text(2, 4), "//乙/");
  // Names and totals once per unit; 空校's equal totals stay apart from O'Neil's.
  EXPECT_EQ(w.MSGd1->merges(), (QVector<chair::GridMerge>{{0, 1, 2}, {0, 3, 4}, {0, 5, 6}, {1, 1, 2}, {1, 3, 4},
                                                          {1, 5, 6}}));
  EXPECT_EQ(w.MSGd1->colWidth(4), 10875);
  w.Cmd0_Click();
  EXPECT_EQ(w.MSGd1->text(1, 2), "");
  // Counting after a clear needs no reload.
  w.Cmdtj_Click();
  EXPECT_EQ(w.MSGd1->text(7, 3), " 6");
  w.CmdEXCEL_Click();
  workbook::WorkbookReader reader;
  readExport(reader);
  EXPECT_EQ(reader.sheetNames(), QStringList{"单位运动员统计表"});
  // Row 3 of the sheet is the lower half of the block merged in the window; the file still carries
  // the unit's name and total there.
  EXPECT_EQ(reader.cell(0, 3, 1), QVariant("一中"));
  EXPECT_EQ(reader.cell(0, 3, 2), QVariant(4.0));
  EXPECT_EQ(reader.cell(0, 2, 5), QVariant("/甲/乙/"));
}

class StatisticsMenuTest : public ChairTest {
 protected:
  StatisticsMenuTest() : ChairTest("statistics_menus", Databases::ChairAndScoring) {}
};

// The main window loads the event and group count hidden as it starts; the
// five commands show their windows, loading them only the first time.
TEST_F(StatisticsMenuTest, MenusShowTheWindowsAndTheStartCounts) {
  insert("项目", {"项目码"}, {"100m"});
  insert("分组", {"组码"}, {"A"});
  insert("单位", {"单位名称"}, {"一中"});
  insert("运动员", {"姓名", "单位", "组码", "项目码"}, {"甲", "一中", "A", "100m"});
  chair::FrmChair& main = chair::loadForm<chair::FrmChair>();
  ASSERT_TRUE(main.loadSucceeded());
  chair::FrmXiangZu* counted = chair::loadedForm<chair::FrmXiangZu>();
  ASSERT_NE(counted, nullptr);
  EXPECT_FALSE(counted->isVisible());
  // No test code sets the catalogue here, so this 1 shows that the main window's start read the
  // tables filled above before the hidden window counted.
  EXPECT_EQ(counted->MSGd1->text(1, 1), " 1");
  EXPECT_TRUE(prompts().texts().isEmpty());
  for (QAction* a : {main.mnuCount, main.mnuFZ, main.mnuRs, main.mnuUZ, main.mnuRsUnit}) {
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    a->trigger();
  }
  // The same pointer as before the menus: the hidden window was shown, not replaced by a second
  // one.
  EXPECT_EQ(chair::loadedForm<chair::FrmXiangZu>(), counted);
  for (QWidget* w : std::initializer_list<QWidget*>{counted, chair::loadedForm<chair::FrmQurry>(),
                                                    chair::loadedForm<chair::FrmRS>(), chair::loadedForm<chair::FrmUZ>(),
                                                    chair::loadedForm<chair::FrmRsUnit>()}) {
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible()) << w->windowTitle().toStdString();
  }
  // Null means the cursor stack is empty, so no command left a wait cursor behind.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
