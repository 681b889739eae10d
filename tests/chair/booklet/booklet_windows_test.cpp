// The booklet window and the progress view on a small meet whose first-round
// heats were made by the heat composition, through their handlers.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QTabBar>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "chair/booklet/FrmCE.h"
#include "chair/booklet/FrmSaiXu.h"
#include "chair/booklet/schedule_progress.h"
#include "chair/booklet/time_grid.h"
#include "chair/entries/entry_rows.h"
#include "chair/forms.h"
#include "chair/heats/heat_composition.h"
#include "chair/heats/heat_table.h"
#include "chair/meet/FrmXiang.h"
#include "chair/report_grid.h"
#include "chair/vozer_module.h"
#include "chair_fixture.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/workbook/workbook.h"

using chair::FrmCE;
using chair::FrmSaiXu;
using namespace chair::booklet;

namespace {

// Held as a list of one so that it can be compared directly with the prompts shown, and joined
// with the closing message.
const QStringList kBookletQuestion{
    "提示:生成检录表之后,才能生成正确的秩序册,如果尚未生成检录表请先生成检录表,现在进行秩序册生成吗?"};
const QString kBookletDone =
    "提示：已完成秩序册导出，请检查和按需要选编、修饰后打印或保存！如果要再次生成秩序册，则须关闭本主席台软件后重新运行！";

// The newest export whose name begins with `stem`.
QString exportOf(const QString& stem) {
  // QDir::Time sorts the newest first. An empty result means no such export exists, which the
  // tests use to check that nothing was written.
  const QFileInfoList files = exportsDir().entryInfoList({stem + "_*.xlsx"}, QDir::Files, QDir::Time);
  return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

}  // namespace

class BookletTest : public ChairTest {
 protected:
  BookletTest() : ChairTest("booklet", Databases::Chair) {}

  // Builds the state that the windows expect to find: events and entries in the database, groups
  // and combined events in the shared module, and heats in 预备进程. The heats come from the real
  // composition, so the counts tested later depend on its output and not on rows written by hand.
  void SetUp() override {
    ChairTest::SetUp();
    const QList<QPair<QString, int>> events{{"100米", 8}, {"1500米", 16}, {"跳远", 0}, {"五项", 0}};
    for (const auto& [code, capacity] : events) insert("项目", {"项目码", "小组容量"}, {code, capacity});
    chair::VozerModule& m = chair::vz();
    // As elsewhere in the module, index 0 is a blank and codes count from 1.
    m.groupCodes = {QString(), "甲", "乙"};
    m.groupCount = 2;
    chair::loadForm<chair::FrmXiang>();  // the events' data control and catalogue
    chair::AllRoundEntry e;
    e.name = "五项";
    e.subCount = 2;
    e.subCodes = {QString(), "100米     ", "跳远      "};
    m.AllRoundDef = {chair::AllRoundEntry(), e};
    m.allRoundCount = 1;

    QVector<chair::heats::EntryRow> rows;
    // Each athlete goes both into the 运动员 table, which the windows read, and into rows, from which
    // the heats are made. The two must agree or heat counts and entry counts would drift apart.
    auto add = [&](int n, const QString& event, const QString& group, int firstBib) {
      for (int i = 0; i < n; ++i) {
        const QString bib = QString::number(firstBib + i);
        // The first athlete of 跳远, bib 301, has an apostrophe in the name, which the name lookup
        // must treat as a plain character. The comparison is with the whole code, so 五项%跳远 is not
        // affected.
        const QString name = event == "跳远" && i == 0 ? QStringLiteral("O'Neil") : "选手" + bib;
        // Units alternate by position: 301 is from 一中, 302 from 二中.
        const QString unit = i % 2 ? "二中" : "一中";
        insert("运动员", {"ID", "姓名", "单位", "组码", "项目码"}, {bib, name, unit, group, event});
        rows.append({event, group, name, unit, bib});
      }
    };
    // With a capacity of 8, ten athletes of 100米 make two heats, while nine fit into one heat of
    // 1500米 at 16. The athletes 401 to 404 are entered three times, for the combined event and
    // both its sub-events.
    add(10, "100米", "甲", 101);
    add(9, "1500米", "乙", 201);
    add(3, "跳远", "甲", 301);
    add(4, "五项%100米", "甲", 401);
    add(4, "五项%跳远", "甲", 401);
    add(4, "五项", "甲", 401);
    // The stable sort brings each event-group together and keeps its athletes in bib order, which
    // the booklet test relies on when it expects 选手201 first. The optional codes may be
    // dereferenced because add fills them in each row.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return std::pair(*a.event, *a.group) < std::pair(*b.event, *b.group);
    });
    const QMap<QString, int> capacities{{"100米", 8}, {"1500米", 16}, {"跳远", 0}, {"五项", 0}};
    // A code that is not in the map gives no value, which is distinct from the 0 of an event
    // without heats.
    const auto composed = chair::heats::composeFirstRound(rows, [&](const QString& code) -> std::optional<int> {
      if (!capacities.contains(code)) return std::nullopt;
      return capacities[code];
    });
    QString error;
    // A fatal failure here keeps the test body from running, so no test works on a meet without
    // heats.
    ASSERT_EQ(chair::heats::appendToEmptyTable(m.connString, "预备进程", composed.heats, &error),
              chair::heats::AppendOutcome::Written)
        << error.toStdString();
  }

  static FrmCE& open() { return chair::loadForm<FrmCE>(); }
  // Sets the text and not an index, because "--" and "00" are not among the items of the lists but
  // can be typed.
  static void times(FrmCE& w, const QStringList& parts) {
    QComboBox* boxes[] = {w.Combo1, w.Combo2, w.Combo3, w.Combo4};
    for (int i = 0; i < 4; ++i) boxes[i]->setEditText(parts[i]);
  }
  // The handler works on the selected cell and the four boxes, so both must be set before the
  // click. setFinal differs in the button alone.
  static void setFirst(FrmCE& w, int r, int c, const QStringList& parts) {
    w.MSgd1->selectCells(r, c, r, c);
    times(w, parts);
    w.CmdWrite_Click();
  }
  static void setFinal(FrmCE& w, int r, int c, const QStringList& parts) {
    w.MSgd1->selectCells(r, c, r, c);
    times(w, parts);
    w.Command4_Click();
  }
  // Row numbers used in the tests refer to this table: 1 to 4 are the events, 5 and 6 the
  // sub-events of 五项. The row of 五项 itself stays empty although it has four entries.
  static GridTexts counts() {
    return {{"", "甲", "乙"},
            {"100米", "2小组10人", ""},
            {"1500米", "", "1小组9人"},
            {"跳远", "3 人", ""},
            {"五项", "", ""},
            {"五项%100米", " 1小组4人", ""},
            {"五项%跳远", "4 人", ""}};
  }
};

TEST_F(BookletTest, CountsTimesStoredAndRestoredAtTheNextOpening) {
  FrmCE& w = open();
  EXPECT_TRUE(prompts().texts().isEmpty());
  EXPECT_EQ(w.MSgd1->texts(), counts());
  // The sizes were read from the events table when the window opened, with the blank at index 0.
  EXPECT_EQ(chair::vz().HeatSizeList, (QVector<int>{0, 8, 16, 0, 0}));
  EXPECT_EQ(w.Combo2->count(), 31);
  // The items run from 01 to 60, so 00 has to be typed.
  EXPECT_EQ(w.Combo4->itemText(0), "01");
  EXPECT_EQ(w.Combo4->itemText(59), "60");
  EXPECT_TRUE(w.Combo1->currentText().isEmpty());
  EXPECT_EQ(w.MSgd1->colWidth(1), 3840);

  setFirst(w, 1, 1, {"05", "01", "08", "30"});
  setFinal(w, 1, 1, {"05", "02", "14", "00"});
  // Placeholders in the first round let 五项%100米 take part with a final time alone.
  setFirst(w, 5, 1, {"--", "--", "--", "--"});
  setFinal(w, 5, 1, {"05", "03", "09", "00"});
  setFirst(w, 2, 2, {"05", "01", "09", "00"});
  setFirst(w, 3, 1, {"05", "01", "10", "00"});
  EXPECT_EQ(w.MSgd1->text(1, 1), "2小组10人预时05-01-08:30决赛05-02-14:00");
  EXPECT_EQ(w.MSgd1->text(5, 1), " 1小组4人预时--------:--决赛05-03-09:00");
  EXPECT_TRUE(prompts().texts().isEmpty());

  // Refusals: a header cell, a block, a cell without entries.
  w.MSgd1->selectCells(0, 1, 0, 1);
  // The boxes still hold 05, 01, 10 and 00 from the last setting, so the refusals come from the
  // cell and not from the digits.
  w.CmdWrite_Click();
  w.MSgd1->selectCells(2, 2, 1, 1);
  w.Command4_Click();
  w.MSgd1->selectCells(4, 2, 4, 2);
  w.CmdWrite_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{kNotInTable, kOneCellOnly, kNoEntriesCell}));

  // Cleared from a block selected upwards; No first changes nothing.
  prompts().clear();
  // The answers are used in order: No for the first click on Command5 and Yes for the second. The
  // selection is not set again between them.
  prompts().answerNo().answerYes();
  // The block begins at row 4 and ends at row 3. Row 4 is empty, so 3,1 is the one cell with
  // something to clear.
  w.MSgd1->selectCells(4, 1, 3, 1);
  w.Command5_Click();
  EXPECT_EQ(w.MSgd1->text(3, 1), "3 人预时05-01-10:00");
  w.Command5_Click();
  EXPECT_EQ(prompts().texts(), QStringList(2, kClearQuestion));
  EXPECT_EQ(w.MSgd1->text(3, 1), "3 人");
  EXPECT_TRUE(w.timesChanged());

  // Closing stores the times without asking. The window is gone once settle has run, so that is
  // checked afterwards.
  w.CmdClose_Click();
  settle();
  EXPECT_EQ(chair::loadedForm<FrmCE>(), nullptr);
  const QList<QStringList> stored = rowTexts("赛次预时", {"项目", "分组", "时间"});
  // Six rows by two groups give 12, as cells without a time are stored too. The row of a cell is
  // (r - 1) * 2 + (c - 1): 1500米/乙 is 2 + 1 = 3 and 五项%100米/甲 is 8 + 0 = 8.
  ASSERT_EQ(stored.size(), 12);
  EXPECT_EQ(stored[0], (QStringList{"100米", "甲", "预时05-01-08:30决赛05-02-14:00"}));
  EXPECT_EQ(stored[1], (QStringList{"100米", "乙", " "}));
  EXPECT_EQ(stored[3], (QStringList{"1500米", "乙", "预时05-01-09:00"}));
  EXPECT_EQ(stored[8], (QStringList{"五项%100米", "甲", "预时--------:--决赛05-03-09:00"}));

  FrmCE& again = open();
  EXPECT_EQ(again.MSgd1->text(1, 1), "2小组10人预时05-01-08:30决赛05-02-14:00");
  // The blank stored for a cell without a time is appended to its count, so an empty cell now
  // reads " " and 跳远 reads "3 人 ".
  EXPECT_EQ(again.MSgd1->text(1, 2), " ");
  EXPECT_EQ(again.MSgd1->text(3, 1), "3 人 ");
  EXPECT_EQ(again.MSgd1->text(5, 1), " 1小组4人预时--------:--决赛05-03-09:00");
  // Putting stored times back into the grid is not a change, or the next exit would ask about
  // times the user never touched.
  EXPECT_FALSE(again.timesChanged());
}

TEST_F(BookletTest, AFailedStoreKeepsTableWindowAndTimes) {
  insert("赛次预时", {"项目", "分组", "时间"}, {"100米", "甲", "预时01-01-01:01"});
  FrmCE& w = open();
  EXPECT_EQ(w.MSgd1->text(1, 1), "2小组10人预时01-01-01:01");
  setFirst(w, 1, 1, {"05", "01", "08", "30"});
  QString error;
  // The trigger fails every insert into the table. The older row must still be there afterwards,
  // so its removal may not outlast a failed store.
  ASSERT_TRUE(db::Database::execute(chair::vz().connString,
                                    "create trigger refuse before insert on 赛次预时 begin select raise(abort, 'locked'); end",
                                    {}, &error));
  w.CmdClose_Click();
  settle();
  ASSERT_EQ(prompts().texts().size(), 1);
  EXPECT_TRUE(prompts().texts()[0].startsWith(kStoreFailed)) << prompts().texts()[0].toStdString();
  // The same window has to stay open with the new time in its grid, since that is then the one
  // place where the time exists.
  EXPECT_EQ(chair::loadedForm<FrmCE>(), &w);
  EXPECT_EQ(w.MSgd1->text(1, 1), "2小组10人预时05-01-08:30");
  EXPECT_EQ(rowTexts("赛次预时", {"项目", "分组", "时间"}), (QList<QStringList>{{"100米", "甲", "预时01-01-01:01"}}));

  // With the trigger gone, a second close succeeds, so a failed attempt leaves nothing behind that
  // blocks the next.
  ASSERT_TRUE(db::Database::execute(chair::vz().connString, "drop trigger refuse", {}, &error));
  w.CmdClose_Click();
  settle();
  EXPECT_EQ(chair::loadedForm<FrmCE>(), nullptr);
  EXPECT_EQ(column("赛次预时", "时间").first(), "预时05-01-08:30");
}

TEST_F(BookletTest, BookletRunWritesTheSheetsInTimeOrderAndCloses) {
  FrmCE& w = open();
  // The expected order is 五项%100米 by its placeholder, 跳远 at 08:00, 100米 at 08:30 and 1500米 at
  // 09:00, which differs from the order in the grid.
  setFirst(w, 1, 1, {"05", "01", "08", "30"});
  setFirst(w, 2, 2, {"05", "01", "09", "00"});
  setFirst(w, 3, 1, {"05", "01", "08", "00"});
  setFirst(w, 5, 1, {"--", "--", "--", "--"});
  setFinal(w, 5, 1, {"05", "03", "09", "00"});
  setFinal(w, 6, 1, {"05", "03", "10", "00"});  // a final alone: not in the booklet
  w.Text1->setText("校运会");
  w.ChkBM->setChecked(true);

  // After a No there may be neither a file nor a mark. Marks set before the question would keep
  // these cells out of the next run, as marked cells are not taken again.
  prompts().answerNo();
  w.CmdExcelCE_Click();
  EXPECT_EQ(prompts().texts(), kBookletQuestion);
  EXPECT_TRUE(exportOf("秩序册").isEmpty());
  EXPECT_FALSE(w.MSgd1->text(1, 1).endsWith("/"));

  // The planned-time sheet copies the grid as it stands.
  prompts().clear();
  prompts().answerYes();
  w.Command3_Click();
  const QString timesPath = exportOf("初赛预定时间表");
  ASSERT_FALSE(timesPath.isEmpty());
  {
    workbook::WorkbookReader r;
    ASSERT_TRUE(r.open(timesPath));
    EXPECT_EQ(r.sheetNames(), QStringList{"初赛预定时间表"});
    EXPECT_EQ(r.cell(0, 1, 2), QVariant("甲"));
    EXPECT_EQ(r.cell(0, 2, 2), QVariant("2小组10人预时05-01-08:30"));
    // Reader rows and columns count from 1 and include the headers, so row r of the grid is row r
    // + 1 here: 五项%100米 is row 5 in the window and 6 in the file.
    EXPECT_EQ(r.cell(0, 6, 2), QVariant(" 1小组4人预时--------:--决赛05-03-09:00"));
    EXPECT_EQ(r.cell(0, 7, 1), QVariant("五项%跳远"));
    EXPECT_TRUE(r.cell(0, 5, 3).isNull());
    EXPECT_EQ(r.cellBorders(0, 1, 1).left, workbook::Line::Medium);
    EXPECT_EQ(r.cellBorders(0, 7, 3).bottom, workbook::Line::Medium);
    EXPECT_EQ(r.cellBorders(0, 2, 2).right, workbook::Line::Thin);
  }

  prompts().clear();
  prompts().answerYes();
  w.CmdExcelCE_Click();
  settle();
  // The window closes itself after the closing message; no close button is pressed in this test.
  EXPECT_EQ(prompts().texts(), kBookletQuestion + QStringList{kBookletDone});
  EXPECT_EQ(chair::loadedForm<FrmCE>(), nullptr);
  const QString path = exportOf("秩序册");
  ASSERT_FALSE(path.isEmpty());
  workbook::WorkbookReader r;
  ASSERT_TRUE(r.open(path));
  EXPECT_EQ(r.sheetNames(), (QStringList{"比赛日程", "田赛内容", "田赛目录", "径赛内容", "径赛目录", "总目录", "封面"}));
  EXPECT_EQ(r.activeSheet(), 0);
  const int all = r.sheetIndex("总目录"), schedule = r.sheetIndex("比赛日程");
  const QStringList lines{" 1.五项%100米/甲/1小组4人预时--------:--决赛05-03-09:00/", " 2.跳远/甲/3 人预时05-01-08:00/",
                          " 3.100米/甲/2小组10人预时05-01-08:30/", " 4.1500米/乙/1小组9人预时05-01-09:00/"};
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(r.cell(all, 2 * n + 1, 2), QVariant(lines[n - 1])) << n;
  // Four lines at rows 3, 5, 7 and 9, with the final-only 五项%跳远 missing.
  EXPECT_EQ(r.rowCount(all), 9);
  EXPECT_EQ(r.cell(schedule, 5, 2), QVariant(" 2.跳远/甲/3 人初赛：05-01-08:00/"));
  // Numbers start again on each contents sheet: 100米 is third in the full list but second among
  // the track events.
  EXPECT_EQ(r.cell(r.sheetIndex("径赛目录"), 5, 2), QVariant(" 2.100米/甲/2小组10人预时05-01-08:30/"));
  EXPECT_EQ(r.cell(r.sheetIndex("田赛目录"), 3, 2), QVariant(" 1.跳远/甲/3 人预时05-01-08:00/"));
  EXPECT_EQ(r.cell(r.sheetIndex("封面"), 3, 2), QVariant("校运会"));
  EXPECT_EQ(r.cell(r.sheetIndex("封面"), 22, 3), QVariant("举办单位："));

  // Track content: the sub-event's heat of four, then 100米's two heats of
  // five, bibs left out; then the pooled heat of nine in two blocks.
  const int track = r.sheetIndex("径赛内容");
  // Titles fall on rows 1, 8 and 18. Without bibs, one lane heat takes seven rows and two take
  // ten, so a further heat adds three.
  EXPECT_EQ(r.cell(track, 1, 1), QVariant(" 1、五项%100米 /甲 /1小组4人预时--------:--决赛05-03-09:00/"));
  EXPECT_EQ(r.cell(track, 3, 2), QVariant(" 1"));
  EXPECT_EQ(r.cell(track, 3, 9), QVariant(" 8"));
  EXPECT_EQ(r.cell(track, 8, 1), QVariant(" 2、100米 /甲 /2小组10人预时05-01-08:30/"));
  EXPECT_EQ(r.cell(track, 18, 1), QVariant(" 3、1500米 /乙 /1小组9人预时05-01-09:00/"));
  EXPECT_EQ(r.cell(track, 20, 2), QVariant("选手201"));
  // The bibs of a pooled heat are written, as numbers, even with ChkBM set. The block has names,
  // bibs and units in rows 20 to 22, and the ninth athlete opens the next block four rows further
  // down, in row 24.
  EXPECT_EQ(r.cell(track, 21, 2), QVariant(201.0));
  EXPECT_EQ(r.cell(track, 22, 2), QVariant("一中"));
  EXPECT_EQ(r.cell(track, 24, 2), QVariant("选手209"));
  // Field content: bibs, names, units.
  const int field = r.sheetIndex("田赛内容");
  EXPECT_EQ(r.cell(field, 1, 1), QVariant(" 1、跳远 /甲 /3 人预时05-01-08:00/"));
  EXPECT_EQ(r.cell(field, 4, 2), QVariant(301.0));
  EXPECT_EQ(r.cell(field, 5, 2), QVariant("O'Neil"));
  // Column 3 is the second athlete, bib 302, whose unit is 二中.
  EXPECT_EQ(r.cell(field, 6, 3), QVariant("二中"));

  // The confirm-and-close stored the times without their marks.
  const QStringList stored = column("赛次预时", "时间");
  EXPECT_EQ(stored[0], "预时05-01-08:30");
  EXPECT_EQ(stored[8], "预时--------:--决赛05-03-09:00");
  // Index 10 is 五项%跳远/甲, (6 - 1) * 2 + 0. Its final time is stored although the booklet left the
  // event out.
  EXPECT_EQ(stored[10], "决赛05-03-10:00");
}

TEST_F(BookletTest, ShutdownAsksForChangedTimes) {
  FrmCE& w = open();
  // Without changed times the exit goes ahead and no question is asked.
  EXPECT_TRUE(chair::settleBookletBeforeExit());
  EXPECT_TRUE(prompts().texts().isEmpty());
  setFirst(w, 1, 1, {"05", "01", "08", "30"});
  // Cancel stops the exit. No lets it go on but stores nothing and leaves the times marked as
  // changed, which is why the third call asks again. Yes stores them and closes the window.
  prompts().answerCancel().answerNo().answerYes();
  EXPECT_FALSE(chair::settleBookletBeforeExit());
  EXPECT_TRUE(chair::settleBookletBeforeExit());
  EXPECT_TRUE(column("赛次预时", "时间").isEmpty());
  EXPECT_TRUE(chair::settleBookletBeforeExit());
  settle();
  EXPECT_EQ(prompts().texts(), QStringList(3, "秩序册窗口内的预定时间尚未保存，现在保存吗？"));
  EXPECT_EQ(chair::loadedForm<FrmCE>(), nullptr);
  EXPECT_EQ(column("赛次预时", "时间").first(), "预时05-01-08:30");
}

TEST_F(BookletTest, LoadMessagesAndTheSurplusEventRow) {
  // An event added in the events window but not confirmed there.
  chair::FrmXiang& xiang = chair::loadForm<chair::FrmXiang>();
  // The new event reaches the data control but not the catalogue. The grid must keep five rows, a
  // header and four events, and HeatSizeList its five places, so the surplus record is not written
  // past their end.
  xiang.Adodc1.addNew({"项目码", "小组容量"}, {"铅球", 0});
  ASSERT_TRUE(xiang.Adodc1.update());
  // With no combined events the window warns when it opens and adds no sub-event rows.
  chair::vz().allRoundCount = 0;
  FrmCE& w = open();
  EXPECT_EQ(prompts().texts(), QStringList{"当前全能项目数为0，若有全能比赛项目，请到项目表窗口重新确认。"});
  EXPECT_EQ(w.MSgd1->rows(), 5);
  EXPECT_EQ(w.MSgd1->text(3, 1), "3 人");  // entry counts written all the same
  EXPECT_EQ(chair::vz().HeatSizeList, (QVector<int>{0, 8, 16, 0, 0}));
  // Closing stores the blank texts although no time was set, and these show up at the next opening
  // below.
  w.CmdClose_Click();
  settle();

  prompts().clear();
  ASSERT_TRUE(db::Database::execute(chair::vz().connString, "delete from 运动员"));
  // Values that no event has make it visible that opening the window resets the sizes, here to
  // zeros because there are no entries.
  chair::vz().HeatSizeList = {0, 1, 1, 1, 1};
  FrmCE& empty = open();
  EXPECT_EQ(prompts().texts(), (QStringList{"当前全能项目数为0，若有全能比赛项目，请到项目表窗口重新确认。",
                                            "读取运动员表为空.请刷新报名表后再操作！"}));
  // The heats are still in their own table, so their count appears without any athletes. 跳远
  // depends on entries and shows the restored blank alone.
  EXPECT_EQ(empty.MSgd1->text(1, 1), "2小组10人 ");  // with the blank its stored row gives
  EXPECT_EQ(empty.MSgd1->text(3, 1), " ");
  EXPECT_EQ(chair::vz().HeatSizeList, (QVector<int>{0, 0, 0, 0, 0}));
  // The lookups differ in what they return for no match: "0" for a bib, an empty text for a name
  // or unit.
  EXPECT_EQ(empty.NameToID("nobody"), "0");
  EXPECT_EQ(empty.IDToName("101"), "");
  EXPECT_EQ(empty.IDToUnit("101"), "");
}

TEST_F(BookletTest, LookupsByNameAndBib) {
  FrmCE& w = open();
  // The apostrophe must reach the search as part of the value.
  EXPECT_EQ(w.NameToID("O'Neil"), "301");
  EXPECT_EQ(w.IDToName("302"), "选手302");
  EXPECT_EQ(w.IDToUnit("302"), "二中");
  EXPECT_EQ(w.NameToID("无此人"), "0");
  EXPECT_EQ(w.IDToName("999"), "");
  EXPECT_EQ(w.IDToUnit("999"), "");
}

TEST_F(BookletTest, ProgressRunColoursByFinalsAndRefusesASecondRun) {
  // Finals are read from 比赛进程, the table of heats in progress, and not from 预备进程, where the
  // fixture put the first round.
  auto final = [&](const QString& event, const QString& group) {
    insert("比赛进程", {"小组序号", "项目码", "组码", "属性"}, {"001", event, group, "决赛"});
  };
  final("100米", "甲");
  final("1500米", "乙");
  // The second final of 1500米/乙 is what makes its cell yellow and brings up the message on
  // duplicates.
  final("1500米", "乙");
  final("跳远", "乙");  // no plan for it
  FrmSaiXu& w = chair::loadForm<FrmSaiXu>();
  // Before the run the grid shows the header and four events. The run adds the two sub-event rows,
  // making seven, and widens the columns.
  EXPECT_EQ(w.MSgd1->rows(), 5);
  EXPECT_EQ(w.MSgd1->colWidth(1), 1890);
  EXPECT_TRUE(w.Label3->isHidden());
  w.Command2_Click();
  EXPECT_EQ(prompts().texts(), QStringList{kDuplicateFinals});
  EXPECT_FALSE(w.Label3->isHidden());
  EXPECT_EQ(w.MSgd1->rows(), 7);
  EXPECT_EQ(w.MSgd1->text(1, 1), "预定:2小组10人/现在:完成决赛");
  EXPECT_EQ(w.MSgd1->text(2, 2), "预定:1小组9人/现在:完成决赛");
  EXPECT_EQ(w.MSgd1->text(3, 1), "预定:3 人/现在:未决赛");
  EXPECT_EQ(w.MSgd1->text(5, 1), "预定:1小组4人/现在:未决赛");
  EXPECT_EQ(w.MSgd1->text(6, 1), "预定:4 人/现在:未决赛");
  EXPECT_EQ(w.MSgd1->text(4, 1), "");
  EXPECT_EQ(w.MSgd1->cellBackground(1, 1), QColor(Qt::green));
  EXPECT_EQ(w.MSgd1->cellBackground(2, 2), QColor(Qt::yellow));
  EXPECT_EQ(w.MSgd1->cellBackground(3, 1), QColor(Qt::red));
  EXPECT_EQ(w.MSgd1->cellBackground(3, 2), QColor(Qt::white));
  EXPECT_EQ(w.MSgd1->colWidth(1), 2268);
  // The button stays enabled; the second click is turned away by a message. Running again would
  // wrap the texts twice, as the cells already begin with 预定:.
  EXPECT_TRUE(w.Command2->isEnabled());

  prompts().clear();
  w.Command2_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"要重新统计则须先关闭窗口再打开！"});
  EXPECT_EQ(w.MSgd1->text(1, 1), "预定:2小组10人/现在:完成决赛");
  w.Command3_Click();
  settle();
  EXPECT_EQ(chair::loadedForm<FrmSaiXu>(), nullptr);

  // Without combined events the user is asked; No closes the view.
  chair::vz().allRoundCount = 0;
  prompts().clear();
  prompts().answerNo();
  // The view was closed above, so this loads a new one, whose first run is not turned away as a
  // repeat.
  chair::loadForm<FrmSaiXu>().Command2_Click();
  settle();
  EXPECT_EQ(prompts().texts(),
            QStringList{"提示：当前全能项目数为0，如果有全能项目请先到项目表窗口重新确认。不需确认并继续吗"});
  EXPECT_EQ(chair::loadedForm<FrmSaiXu>(), nullptr);
}

TEST_F(BookletTest, TabsShowOneFrameAndAResizeFollowsOnlyInWidth) {
  FrmCE& w = open();
  w.show();
  // The cell is selected first to check that switching tabs loses neither the current row nor the
  // texts.
  w.MSgd1->selectCells(2, 2, 2, 2);
  w.TabStrip1->setCurrentIndex(2);
  // isHidden tells the state of the frame itself, whatever its parents are doing.
  EXPECT_FALSE(w.FramIn->isHidden());
  EXPECT_TRUE(w.FramML->isHidden());
  w.TabStrip1->setCurrentIndex(0);
  EXPECT_FALSE(w.FramML->isHidden());
  EXPECT_TRUE(w.Framface->isHidden());
  EXPECT_EQ(w.MSgd1->row(), 2);
  EXPECT_EQ(w.MSgd1->text(2, 2), "1小组9人");

  // The geometries are copied before the resize, so the later comparisons are with the old layout.
  const QRect grid = w.MSgd1->geometry(), close = w.CmdClose->geometry();
  w.resize(w.width() / 2, w.height() + 100);
  // The resize has to be handled before the sizes are read.
  QCoreApplication::processEvents();
  // Halving the window must narrow the grid to less than two thirds of its width, while height and
  // position stay, although the window also became 100 taller.
  EXPECT_LT(w.MSgd1->width(), grid.width() * 2 / 3);
  EXPECT_EQ(w.MSgd1->height(), grid.height());
  EXPECT_EQ(w.MSgd1->pos(), grid.topLeft());
  EXPECT_EQ(w.CmdClose->geometry(), close);
  EXPECT_LT(w.TabStrip1->width(), w.width());
}

TEST_F(BookletTest, ABookletThatCannotBeSavedSaysSoAndStillCloses) {
  FrmCE& w = open();
  setFirst(w, 1, 1, {"05", "01", "08", "30"});
  // A file where the exports folder should be: nothing can be saved.
  QDir(exportsDir()).removeRecursively();
  // A plain file under the folder's name keeps the folder from being created again, so the save
  // fails on any platform.
  QFile blocker(exportsDir().absolutePath());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  prompts().answerYes();
  w.CmdExcelCE_Click();
  settle();
  ASSERT_EQ(prompts().texts().size(), 2);
  // The text behind the line break depends on the error, so the fixed beginning alone is compared.
  EXPECT_TRUE(prompts().texts()[1].startsWith("秩序册导出失败！\n")) << prompts().texts()[1].toStdString();
  EXPECT_EQ(chair::loadedForm<FrmCE>(), nullptr);
  // The times are stored on closing even though the export failed, so the user's work is kept.
  EXPECT_EQ(column("赛次预时", "时间").first(), "预时05-01-08:30");
  QFile::remove(exportsDir().absolutePath());  // the folder is the whole run's
}

// Starts from the chair database without the athletes of BookletTest, so the counts come from the
// rows inserted here alone.
class EntryCountsTest : public ChairTest {
 protected:
  EntryCountsTest() : ChairTest("entry-counts", Databases::Chair) {}
};

// Counted straight from the table, the entries give the same counts as
// every row read first, codes compared as the record filters compare them.
TEST_F(EntryCountsTest, FromTableAsFromRows) {
  const QStringList cols{"ID", "姓名", "组码", "项目码"};
  // The rows mix codes with blanks around them, 100m and 100M, an empty group, and Null in either
  // column. These are the values where two ways of counting are most likely to differ.
  const QList<QVariantList> table{
      {"1", "甲一", "甲", "100米"},  {"2", "甲二", "甲", "100米"},   {"3", "甲三", " 甲 ", "100米"},
      {"4", "乙一", "乙", "100m"},   {"5", "乙二", "乙", "100M"},    {"6", "乙三", QVariant(), "100米"},
      {"7", "乙四", "乙", QVariant()}, {"8", "乙五", "乙", "五项%跳远"}, {"9", "乙六", "", "跳远"},
      {"10", "乙七", "乙", "跳远 "},
  };
  for (const QVariantList& row : table) insert("运动员", cols, row);
  db::Recordset rs;
  ASSERT_TRUE(rs.open(chair::vz().connString, "运动员", db::LockMode::ReadOnly));
  const chair::booklet::EntryCounts fromRows(chair::entries::readEntries(rs));
  // Both counts use the same recordset, so ofTable may not depend on where readEntries left the
  // cursor.
  const chair::booklet::EntryCounts fromTable = chair::booklet::EntryCounts::ofTable(rs);
  // The codes asked for also vary in case and blanks and include an empty one and 铅球, which no row
  // has.
  const QStringList events{"100米", "100m", "100M", " 100米", "五项%跳远", "跳远", "跳远 ", "", "铅球"};
  const QStringList groups{"甲", " 甲 ", "乙", "", "丙"};
  int counted = 0;
  for (const QString& event : events)
    for (const QString& group : groups) {
      EXPECT_EQ(fromTable.of(event, group), fromRows.of(event, group)) << event.toStdString() << group.toStdString();
      counted += fromTable.of(event, group);
    }
  // Without this, two counters that return 0 for everything would agree and pass.
  EXPECT_GT(counted, 0);
  // The rows 100m and 100M of 乙 count together, since case is ignored for ASCII letters.
  EXPECT_EQ(fromTable.of("100m", "乙"), 2);
}
