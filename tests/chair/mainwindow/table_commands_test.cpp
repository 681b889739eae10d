// Merging two heats, the row checks and the four conversions.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "chair/mainwindow/heat_merge.h"
#include "chair/mainwindow/row_checks.h"
#include "chair/vozer_module.h"
#include "failing_disk.h"
#include "intake_fixture.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"

using namespace chair;

// The fixture adds nothing to IntakeTest. The tests on it run the main window's menu commands
// against a meet database, then compare the prompts shown and the rows stored. The merge test
// below needs none of that, since mergedHeatRow works on plain rows.
class TableCommandsTest : public IntakeTest {};

// ---- merge ----

TEST(HeatMerge, AthletesClosePackedAndPlacedAgain) {
  // Builds a heat row of 44 cells: 0 to 3 hold number, event, group and attribute, then come five
  // blocks of eight lanes, with names from 4, results from 12, units from 20, bibs from 28 and
  // places from 36. Lanes count from 1, so lane n of the name block is cell 3 + n: heat "A" with
  // lane 2 puts "A2" in cell 5. Lanes not listed stay Null, and so do all places.
  auto heat = [](const QString& number, const QList<int>& lanes, const QStringList& results) {
    QVariantList row(44);
    row[0] = number;
    row[1] = "100米";
    row[2] = number == "A" ? "甲组" : "乙组";
    for (int i = 0; i < lanes.size(); ++i) {
      const int n = lanes[i];
      row[3 + n] = QString("%1%2").arg(number).arg(n);
      row[11 + n] = results.value(i);
      row[19 + n] = "单位";
      row[27 + n] = QString::number(n);
    }
    return row;
  };
  // Names must close up in lane order, the first heat before the second, and places are ranked
  // again over the athletes kept. In the third case twelve athletes meet eight lanes: only B1 and
  // B2 get in, and the times of 1 from B3 to B6 must not count. B1 with 9 is first, the two 11s
  // share place 2, and 12 follows as 3, so a tie leaves no gap.
  const struct {
    QVariantList h1, h2;
    QStringList names, places;
  } cases[] = {
      {heat("A", {2, 4, 6}, {"10.52", "10.48", "10.52"}), QVariantList(44),
       {"A2", "A4", "A6", "", "", "", "", ""}, {"2", "1", "2", "0", "0", "0", "0", "0"}},
      {heat("A", {2, 4, 6}, {"11", "12", "13"}), heat("B", {1, 2, 3, 4, 5}, {"14", "15", "16", "17", "18"}),
       {"A2", "A4", "A6", "B1", "B2", "B3", "B4", "B5"}, {"1", "2", "3", "4", "5", "6", "7", "8"}},
      {heat("A", {1, 2, 3, 4, 5, 6}, {"11", "11", "12", "13", "14", "15"}),
       heat("B", {1, 2, 3, 4, 5, 6}, {"9", "16", "1", "1", "1", "1"}),
       {"A1", "A2", "A3", "A4", "A5", "A6", "B1", "B2"}, {"2", "2", "3", "4", "5", "6", "1", "7"}},
      // 0.00 is no result, like an empty lane.
      {heat("A", {1, 2}, {"0.00", "11"}), QVariantList(44), {"A1", "A2", "", "", "", "", "", ""},
       {"0", "1", "0", "0", "0", "0", "0", "0"}},
  };
  for (const auto& c : cases) {
    const QVariantList row = mergedHeatRow(c.h1, c.h2, "M1", "决赛");
    // Event and group come from the first heat even where the second differs, as 乙组 does in two of
    // the cases; number and attribute are the arguments.
    EXPECT_EQ(row.mid(0, 4), (QVariantList{"M1", "100米", "甲组", "决赛"}));
    QStringList names, places;
    for (int n = 1; n <= 8; ++n) {
      names << row[3 + n].toString();
      places << row[35 + n].toString();
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(places, c.places);
  }
}

// Walks the merge command through each point where it can stop, then through one merge that
// succeeds and one that the database refuses. The order of selection matters: {1, 0} makes heat
// 002 the first heat, in the question as well as in the new row.
TEST_F(TableCommandsTest, MergeRefusalsAndTheNewRow) {
  addHeat("001", "100米", "甲组", "预赛", {"甲|11.0|一中|1|1", "|||", "乙|10.5|二中|2|2"});
  addHeat("002", "100米", "乙组", "预赛", {"丙|10.9|三中|3|1"});
  FrmChair& w = loadChair();
  const QString question =
      "确实要将 002 100米 乙组 和 001 100米 甲组 两个小组合并吗？如果不属于同一个项目分组 建议不要这样做，"
      "如果总人数超过8道，则后一组尾部运动员忽略。合并后原两个小组不会删除。现在继续吗？";
  // Each case answers one prompt further than the last and lists all the texts expected up to the
  // refusal. The typed number " 2" is refused as a duplicate because it counts as 002, so numbers
  // are not compared as raw text.
  const struct {
    QList<int> selected;
    QStringList answers;  // "Y"/"N" for questions, "=text" for input boxes, "-" cancelled input
    QStringList texts;
  } cases[] = {
      {{0}, {}, {"先须指定两个小组，才能进行合并操作！"}},
      {{1, 0}, {"N"}, {question}},
      {{1, 0}, {"Y", "-"}, {question, "请输入合并新小组的小组号：", "小组序号不能为空，请输新小组的小组号！"}},
      {{1, 0}, {"Y", "=001"}, {question, "请输入合并新小组的小组号：", "表内已有该小组序号，请重新输入不重复的小组序号。"}},
      {{1, 0}, {"Y", "= 2"}, {question, "请输入合并新小组的小组号：", "表内已有该小组序号，请重新输入不重复的小组序号。"}},
      {{1, 0}, {"Y", "=009", "="},
       {question, "请输入合并新小组的小组号：", "请输入新小组的属性（决赛？复赛？）：", "属性不能为空，请输新小组的属性！"}},
  };
  for (const auto& c : cases) {
    prompts().clear();
    for (const QString& a : c.answers) {
      if (a == "Y") prompts().answerYes();
      else if (a == "N") prompts().answerNo();
      else if (a == "-") prompts().cancelText();
      else prompts().answerText(a.mid(1));
    }
    select(w, c.selected);
    w.mnuMerge_Click();
    EXPECT_EQ(prompts().texts(), c.texts);
    // A refusal at any step must leave just the two source heats in the table.
    EXPECT_EQ(heatRows().size(), 2);
  }
  prompts().clear();
  // Answers are used in the order the prompts come: the question, then the heat number, then the
  // attribute.
  prompts().answerYes().answerText("009").answerText("决赛");
  select(w, {1, 0});
  w.mnuMerge_Click();
  EXPECT_EQ(prompts().last().text, "已按要求完成合并！如要删除被合并的原两个小组请手工进行。");
  const QList<QStringList> rows = heatRows();
  ASSERT_EQ(rows.size(), 3);
  // 丙 of heat 002 leads because that heat was selected first, and the empty lane between 甲 and 乙
  // is gone. Group 乙组 also comes from heat 002.
  EXPECT_EQ(rows[2].mid(0, 7), (QStringList{"009", "100米", "乙组", "决赛", "丙", "甲", "乙"}));
  // Cells 36 to 39 are the places of lanes 1 to 4. The results 10.9, 11.0 and 10.5 rank as 2, 3
  // and 1, replacing the places stored in the sources, and the empty fourth lane gets 0.
  EXPECT_EQ(rows[2].mid(36, 4), (QStringList{"2", "3", "1", "0"}));
  EXPECT_EQ(rows[0][6], "乙");  // sources unchanged

  // A refused write leaves the table as it was and says so.
  ASSERT_TRUE(db::Database::execute(vz().connString,
                                    "create trigger refuse before insert on 比赛进程 "
                                    "begin select raise(abort, '不许写入'); end"));
  prompts().clear();
  prompts().answerYes().answerText("010").answerText("决赛");
  select(w, {0, 1});
  w.mnuMerge_Click();
  EXPECT_TRUE(prompts().last().text.startsWith("合并失败，统计表未作改动：")) << prompts().last().text.toStdString();
  // Both sides are checked: the table must hold no new heat, and the window's record set must not
  // keep a row that was never stored.
  EXPECT_EQ(heatRows().size(), 3);
  EXPECT_EQ(w.AdcM.recordCount(), 3);
}

// ---- row checks ----

// Entries the disk fails part-way through are a failed read naming the
// file, never an index of the entries read before it: a row check against
// it would call entered athletes unknown.
TEST_F(TableCommandsTest, EntriesTheDiskFailsPartWayAreAFailedRead) {
  const QString conn = vz().connString;
  // Thousands of rows spread the entries over many pages, so that a read can succeed at first and
  // fail later. A table of a page or two could only fail at once.
  ASSERT_TRUE(db::Database::execute(
      conn, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
            "insert into 运动员 (ID, 姓名, 单位, 组码, 项目码) select i, '选手' || i, '一中', '甲组', '100米' from n"));
  db::Database d;
  ASSERT_TRUE(d.open(conn));
  // Page size and page count give the file's length in bytes, from which the failure point is
  // worked out. The database is closed again before the failing disk is set up on the same file.
  const qint64 pageSize = d.select("PRAGMA page_size").value(0).value(0).toLongLong();
  const qint64 pages = d.select("PRAGMA page_count").value(0).value(0).toLongLong();
  d.close();
  EntryIndex entries;
  QString error;
  {
    // The limit lies two pages before the end of the file, so most of it comes before the failure.
    // The block ends the failing disk's life before the second load, which has to succeed.
    testenv::FailingDisk disk(conn, pageSize * (pages - 2), false);
    ASSERT_TRUE(disk.held());
    EXPECT_FALSE(entries.load(conn, &error));
    // Proves that the load failed because a read was really refused, and not for some other
    // reason.
    EXPECT_GT(disk.failed(), 0);
  }
  EXPECT_EQ(error, "读取文件“" + conn + "”时磁盘出错。") << error.toStdString();
  // 选手1 is the first entry inserted, so an index that kept what was read before the failure would
  // be likely to hold it. The same object must then load in full once the disk works.
  EXPECT_EQ(entries.count("100米", "甲组", "选手1"), 0);
  ASSERT_TRUE(entries.load(conn, &error));
  EXPECT_EQ(entries.count("100米", "甲组", "选手1"), 1);
}


// Calls checkHeatRow directly on rows built by hand and pins both the wording and the order of its
// findings. 丙 is entered twice for 十项 on purpose, while 丁 is entered once, to show that a lookup
// with two matches is no more valid than one with none.
TEST_F(TableCommandsTest, RowCheckFindingsInOrder) {
  addEntry("1", "甲", "一中", "甲组", "100米");
  addEntry("2", "乙", "二中", "甲组", "100米");
  addEntry("3", "丙", "三中", "甲组", "十项");
  addEntry("3", "丙", "三中", "甲组", "十项");
  addEntry("4", "丁", "一中", "甲组", "十项");
  EntryIndex entries;
  QString error;
  ASSERT_TRUE(entries.load(vz().connString, &error));
  // Lanes are written here as name|unit|bib|place, without the result that addHeat takes second.
  // The index k counts from 0, so the first lane's name is cell 4 and its place cell 36.
  auto row = [](const QString& heat, const QString& event, const QStringList& lanes) {
    QVariantList r(44);
    r[0] = heat;
    r[1] = event;
    r[2] = "甲组";
    r[3] = "决赛";
    for (int k = 0; k < lanes.size(); ++k) {
      const QStringList f = lanes[k].split('|');
      r[4 + k] = f.value(0);
      r[20 + k] = f.value(1);
      r[28 + k] = f.value(2);
      r[36 + k] = f.value(3);
    }
    return r;
  };
  const QString q = "继续检查吗？";
  // The flag tells whether the check ran to its end, not whether the row is correct: row 01 has
  // too few athletes and still counts as complete. A missing place is reported without a question,
  // and the place "0" passes. Row 05 shows the three lookups, by name, by name and unit, then by
  // name, bib and unit: 甲 passes the first and fails two, 戊 fails all three. In row 06 only 丙 gets
  // the extra finding on the whole event, having two entries for it.
  const struct {
    QVariantList r;
    QStringList texts;
    bool complete;
  } cases[] = {
      {row("", "100米", {}), {"小组序号 项目码 组码 三者都不能为空！"}, false},
      {row("01", "100米", {}), {"01 小组  至少应有两名选手！"}, true},
      {row("02", "100米", {"甲|一中|1|1", "乙|二中|2|0"}), {}, true},
      {row("03", "100米", {"甲|一中|1| ", "|||", "乙|二中|2|"}),
       {"03 小组的 名次 1 栏目不应为空！", "03 小组的 名次 3 栏目不应为空！"}, true},
      {row("04", "100米", {"甲|一中|1|1", "||7|", "乙||2|2"}),
       {"第  2 道的 姓名 单位 编码 三者不全！" + q, "第  3 道的 姓名 单位 编码 三者不全！" + q}, true},
      {row("05", "100米", {"甲|二中|9|1", "戊|一中|5|2"}),
       {"05 小组 甲二中 在报名表内没有合法的数据！" + q, "05 小组 甲9二中 在报名表内没有合法的数据！" + q,
        "05 小组 戊 在报名表内没有合法的数据！" + q, "05 小组 戊一中 在报名表内没有合法的数据！" + q,
        "05 小组 戊5一中 在报名表内没有合法的数据！" + q},
       true},
      {row("06", "十项%跳远", {"丙|三中|3|1", "丁|一中|4|2"}),
       {"06 小组 丙 在报名表内没有合法的数据！" + q, "06 小组 丙三中 在报名表内没有合法的数据！" + q,
        "06 小组 丙3三中 在报名表内没有合法的数据！" + q, "06 小组 丙 全能子项选手在报名表内没有合法的总项报名数据！" + q,
        "06 小组 丁 在报名表内没有合法的数据！" + q, "06 小组 丁一中 在报名表内没有合法的数据！" + q,
        "06 小组 丁4一中 在报名表内没有合法的数据！" + q},
       true},
  };
  for (const auto& c : cases) {
    prompts().clear();
    EXPECT_EQ(checkHeatRow(c.r, entries), c.complete);
    EXPECT_EQ(prompts().texts(), c.texts) << c.r[0].toString().toStdString();
  }
  // No ends the check at once.
  prompts().clear();
  // Both lanes lack a bib, so a check that went on after No would ask a second time.
  prompts().answerNo();
  EXPECT_FALSE(checkHeatRow(row("07", "100米", {"甲|一中||1", "乙|二中||2"}), entries));
  EXPECT_EQ(prompts().texts().size(), 1);
}

// The check of all finals counts only the entries of the finals' athletes: a
// combined event's part still finds its whole event, an event or a name typed
// with spaces or in other capitals still finds its entries.
TEST_F(TableCommandsTest, AllFinalsFindTheEntriesTheyLookUp) {
  // The entries differ from what the heats look up in one respect each. 丁 is entered for 跳远 alone
  // and not for the whole event 十项, and 丙 is entered in another group than heat 003.
  addEntry("1", "甲", "一中", "甲组", "十项");
  addEntry("2", "乙", "二中", "甲组", "ABC");
  addEntry("3", "丙", "三中", "乙组", "100米");
  addEntry("4", "丁", "四中", "甲组", "跳远");
  addEntry("5", "戊", "五中", "甲组", "abc");
  addHeat("001", "十项%跳远", "甲组", "决赛", {"甲|1|一中|1|1", "丁|2|四中|4|2"});
  // Nothing is expected from this heat: " abc " and " 乙 " must match the entries under ABC and abc
  // once spaces and capitals are set aside.
  addHeat("002", " abc ", "甲组", "决赛", {" 乙 |1|二中|2|1", "戊|2|五中|5|2"});
  addHeat("003", "100米", "甲组", "决赛", {"丙|1|三中|3|1", "丙|2|三中|3|2"});
  FrmChair& w = loadChair();
  prompts().setDefaultAnswer(ui::Answer::Yes);
  w.mnuKAll_Click();
  const QString q = "继续检查吗？";
  // 甲 fails the three lookups for the part but has the whole event, so the fourth finding comes
  // for 丁 only. 丙 stands in two lanes of heat 003 and is reported in full for each.
  EXPECT_EQ(prompts().texts(),
            (QStringList{"001 小组 甲 在报名表内没有合法的数据！" + q, "001 小组 甲一中 在报名表内没有合法的数据！" + q,
                         "001 小组 甲1一中 在报名表内没有合法的数据！" + q,
                         "001 小组 丁 在报名表内没有合法的数据！" + q, "001 小组 丁四中 在报名表内没有合法的数据！" + q,
                         "001 小组 丁4四中 在报名表内没有合法的数据！" + q,
                         "001 小组 丁 全能子项选手在报名表内没有合法的总项报名数据！" + q,
                         "003 小组 丙 在报名表内没有合法的数据！" + q, "003 小组 丙三中 在报名表内没有合法的数据！" + q,
                         "003 小组 丙3三中 在报名表内没有合法的数据！" + q,
                         "003 小组 丙 在报名表内没有合法的数据！" + q, "003 小组 丙三中 在报名表内没有合法的数据！" + q,
                         "003 小组 丙3三中 在报名表内没有合法的数据！" + q, "校核完成！"}));
}

// Compares the check of one selected heat with the walk over all finals. Heats 002 and 004 are
// preliminaries and must bring no finding from the walk, though 004 has no athletes at all.
TEST_F(TableCommandsTest, CheckSelectedAndAllFinals) {
  addEntry("1", "甲", "一中", "甲组", "100米");
  addEntry("2", "乙", "二中", "甲组", "100米");
  addHeat("001", "100米", "甲组", "决赛", {"甲|11|一中|1|1", "乙|12|二中|2|2"});
  addHeat("002", "100米", "甲组", "预赛", {"甲|11|一中|1|1", "乙|12|二中|2|2"});
  addHeat("003", "100米", "甲组", " 决赛", {"丁|11|一中|1|1", "乙|12|二中|2|2"});
  addHeat("004", "跳远", "甲组", "预赛");
  FrmChair& w = loadChair();
  select(w, {});
  w.mnuKSel_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"须一次选定一个小组进行校核！"});
  prompts().clear();
  select(w, {0});
  w.mnuKSel_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"校核完成！"});

  prompts().clear();
  prompts().answerNo();  // the first question, in heat 003, ends that row only
  w.mnuKAll_Click();
  // " 决赛" is a final for the walk but not for the stored count.
  const QString dup = "100米 甲组 组的决赛小组记录在统计表内多于1组，请进行处理后才能正确填写运动员成绩表。";
  EXPECT_EQ(prompts().texts(),
            (QStringList{"003 小组 丁 在报名表内没有合法的数据！继续检查吗？", "校核完成！"}));
  // The walk moves the window's own record set and leaves it past the last row.
  EXPECT_TRUE(w.AdcM.eof());

  // Without its leading space the attribute makes heat 003 a second stored final of the same event
  // and group, which brings out the warning about duplicates.
  ASSERT_TRUE(db::Database::execute(vz().connString, "update 比赛进程 set 属性 = '决赛' where 小组序号 = '003'"));
  prompts().clear();
  prompts().setDefaultAnswer(ui::Answer::Yes);
  w.mnuKAll_Click();
  // The warning comes once for each athlete whose entry was found: twice for 甲 and 乙 in heat 001,
  // once for 乙 in heat 003. 丁 is not in the entries and gets three findings instead of it.
  EXPECT_EQ(prompts().texts(), (QStringList{dup, dup, "003 小组 丁 在报名表内没有合法的数据！继续检查吗？",
                                            "003 小组 丁一中 在报名表内没有合法的数据！继续检查吗？",
                                            "003 小组 丁1一中 在报名表内没有合法的数据！继续检查吗？", dup,
                                            "校核完成！"}));
}

// ---- conversions ----

TEST_F(TableCommandsTest, FourConversions) {
  // 张三 is entered three times, twice in 甲组 and once in 乙组, so the tests can tell which entry is
  // taken. 李四 is entered for 跳远 only, although the heat is for 100米.
  addEntry("11", "张三", "一中", "甲组", "100米");
  addEntry("12", "张三", "二中", "甲组", "跳远");
  addEntry("21", "张三", "三中", "乙组", "100米");
  addEntry("31", "李四", "四中", "甲组", "跳远");
  addHeat("001", "100米", "甲组", "决赛", {"张三|11||99|", "|12||31|", "李四|12|||", "王五|13|x|y|"});
  FrmChair& w = loadChair();
  prompts().clear();
  select(w, {});
  w.mnuX1_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"须一次选定一行进行转换！"});

  prompts().clear();
  prompts().answerYes();
  select(w, {0});
  w.mnuX1_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"确认要按所选的行的姓名找出对应运动员单位和编码并填写到相应栏中吗?"});
  EXPECT_EQ(prompts().last().title, "Edit records");
  // Reads name, unit and bib of lane n from the record set's current row, which is the row being
  // converted and may not be written yet.
  auto lane = [&w](int n) {
    return QStringList{w.AdcM.value(3 + n).toString(), w.AdcM.value(19 + n).toString(),
                       w.AdcM.value(27 + n).toString()};
  };
  EXPECT_EQ(lane(1), (QStringList{"张三", "一中", "11"}));  // first in the group
  // The name is the key here, so a lane without one loses the bib 31 it had, although that bib
  // belongs to an entry. In lane 4 the unknown name clears "x" and "y" in the same way.
  EXPECT_EQ(lane(2), (QStringList{"", "", ""}));
  EXPECT_EQ(lane(3), (QStringList{"李四", "四中", "31"}));  // event not compared
  EXPECT_EQ(lane(4), (QStringList{"王五", "", ""}));

  prompts().clear();
  prompts().answerYes();
  // Cell 28 is the bib of lane 1. The second conversion goes from bib to name and unit: the spaces
  // are ignored in the lookup, but the cell keeps them as typed.
  w.AdcM.setValue(28, " 31 ");
  w.mnuX2_Click();
  EXPECT_EQ(lane(1), (QStringList{"李四", "四中", " 31 "}));
  ASSERT_TRUE(w.AdcM.update());
  EXPECT_EQ(heatRows()[0][4], "李四");

  // The panel: the question first, then the group and event boxes.
  const struct {
    QString group, event, answer;
    QStringList texts;
  } refusals[] = {
      {"甲组", "100米", "No", {"确认要按中部栏目组的8个编码栏找出对应运动员单位和姓名并填写到对应栏中吗?"}},
      {" ", "", "Yes", {"确认要按中部栏目组的8个编码栏找出对应运动员单位和姓名并填写到对应栏中吗?", "分组不能为空！"}},
      {"甲组", " ", "Yes", {"确认要按中部栏目组的8个编码栏找出对应运动员单位和姓名并填写到对应栏中吗?", "项目不能为空！"}},
  };
  for (const auto& r : refusals) {
    prompts().clear();
    r.answer == "Yes" ? prompts().answerYes() : prompts().answerNo();
    w.TexZu->setText(r.group);
    w.TexXiang->setText(r.event);
    w.TexNumb[0]->setText("21");
    w.TexName[0]->setText("旧");
    w.mnuX3_Click();
    EXPECT_EQ(prompts().texts(), r.texts);
    // The old name must survive each refusal; bib 21 is filled in so that a conversion that went
    // ahead would have a key to look up.
    EXPECT_EQ(w.TexName[0]->text(), "旧");
  }
  prompts().clear();
  prompts().answerYes();
  // Bib 21 belongs to 张三 of 乙组, and the spaces around the typed group must not hide that entry.
  w.TexZu->setText(" 乙组 ");
  w.TexXiang->setText("100米");
  w.mnuX3_Click();
  EXPECT_EQ(w.TexName[0]->text(), "张三");
  EXPECT_EQ(w.TexUnit[0]->text(), "三中");
  prompts().clear();
  prompts().answerYes();
  // The fourth conversion goes from name to bib and unit, starting from the 张三 that the third one
  // just filled in. With the group changed to 甲组 the same name now leads to bib 11 in place of 21.
  w.TexZu->setText("甲组");
  w.TexName[1]->setText("李四");
  w.TexNumb[1]->setText("x");
  w.mnuX4_Click();
  EXPECT_EQ(w.TexNumb[0]->text(), "11");  // the first 张三 of 甲组
  EXPECT_EQ(w.TexUnit[0]->text(), "一中");
  EXPECT_EQ(w.TexNumb[1]->text(), "31");
  EXPECT_EQ(w.TexUnit[1]->text(), "四中");
}

// The row as the grid shows it after a conversion is the row the table holds
// once it is written: a lane whose key finds no entry gets empty text, not
// Null, and an entry's Null unit comes over as Null.
TEST_F(TableCommandsTest, AConvertedRowIsWrittenAsShown) {
  addEntry("11", "张三", "一中", "甲组", "100米");
  // 李四 has an entry whose unit is Null, unlike 王五, who has no entry. The converted row must keep
  // these two cases apart.
  insert("运动员", {"ID", "姓名", "单位", "组码", "项目码"}, {"12", "李四", QVariant(), "甲组", "100米"});
  addHeat("001", "100米", "甲组", "决赛", {"张三|11|旧|99|", "李四|12|旧|98|", "王五|13|旧|97|"});
  FrmChair& w = loadChair();
  prompts().answerYes();
  select(w, {0});
  w.mnuX1_Click();
  // Lanes as "name/unit/bib", Null as "<null>".
  auto lanes = [](auto at) {
    // Takes a reader for one cell, so that the grid's values and the stored row are put into text
    // by the same code and can be compared directly.
    QStringList out;
    for (int n = 1; n <= 8; ++n) out << QStringList{at(3 + n), at(19 + n), at(27 + n)}.join('/');
    return out.join(' ').toStdString();
  };
  const std::string inGrid = lanes([&w](int c) {
    const QVariant v = w.AdcM.value(c);
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
  });
  ASSERT_TRUE(w.AdcM.update()) << w.AdcM.lastError().toStdString();
  const QStringList row = heatRows().value(0);
  ASSERT_EQ(row.size(), 44);
  const std::string stored = lanes([&row](int c) { return row[c]; });
  // Lanes 4 to 8 have no name, which finds no entry.
  const std::string expected = "张三/一中/11 李四/<null>/12 王五// <null>// <null>// <null>// <null>// <null>//";
  EXPECT_EQ(inGrid, expected);
  EXPECT_EQ(stored, expected);
}

// Two conditions stop a conversion after its question has been answered Yes: no entries at all,
// and a selected row without a group.
TEST_F(TableCommandsTest, ConversionsNeedEntriesAndAGroup) {
  addHeat("001", "100米", "甲组", "决赛", {"张三|11||99|"});
  QVariantList noGroup(44);
  noGroup[0] = "002";
  addHeatRow(noGroup);
  FrmChair& w = loadChair();
  prompts().answerYes();
  select(w, {0});
  w.mnuX1_Click();
  EXPECT_EQ(prompts().last().text, "运动员报名表不能为空！请确认当前运动员报名！");
  // The window is closed and loaded again after the entry is added, so the second half starts from
  // a fresh window. The reference w is not used beyond this point.
  unloadAllForms();
  settle();
  addEntry("11", "张三", "一中", "甲组", "100米");
  FrmChair& v = loadChair();
  prompts().clear();
  prompts().answerYes();
  select(v, {1});
  v.mnuX1_Click();
  EXPECT_EQ(prompts().texts().last(), "当前行组码为空！");
}
