// The scoring rules, record table and athletes' results windows through their
// handlers, over a real meet database, with their exports read back.
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>

#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/results/FrmHisJL.h"
#include "chair/results/FrmJFset.h"
#include "chair/results/frmBaoming.h"
#include "chair/results/results_table.h"
#include "chair/vozer_module.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"
#include "platform/workbook/workbook.h"
#include "results_fixture.h"

using namespace chair;

namespace {
// Reads the recordset's working copy in its current order, position by position from 0. column()
// is its counterpart for the stored table, so the two differ while edits are pending or a sort is
// in force.
QStringList viewColumn(const db::Recordset& rs, const QString& field) {
  QStringList out;
  const int c = rs.fieldIndex(field);
  for (int p = 0; p < rs.recordCount(); ++p) {
    const QVariant v = rs.valueAt(p, c);
    // Null gets its own spelling so that a field never filled can be told from one holding an
    // empty string; several expectations below rest on that difference.
    out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
  }
  return out;
}

QStringList items(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}
}  // namespace

// ---- scoring rules ------------------------------------------------------------

TEST_F(ResultsTest, ScoringRulesLoadMakesARowForEveryEventAndGroup) {
  FrmJFset& w = loadForm<FrmJFset>();
  EXPECT_EQ(w.windowTitle(), "计分规则设定");
  // Two events times three groups give six rows, event by event. The points start as null, not as
  // an empty string.
  EXPECT_EQ(rowTexts("计分值表", {"项目码", "组码", "pointsString"}),
            (QList<QStringList>{{"100米", "男甲", "<null>"}, {"100米", "女甲", "<null>"},
                                {"100米", "混合", "<null>"}, {"跳远", "男甲", "<null>"},
                                {"跳远", "女甲", "<null>"}, {"跳远", "混合", "<null>"}}));
  EXPECT_EQ(items(w.CmbXiang), (QStringList{"所有项目", "100米", "跳远"}));
  EXPECT_EQ(items(w.CmbZu), (QStringList{"所有分组", "男甲", "女甲", "混合"}));
  // The list offers an "all" entry, yet nothing is chosen until the official picks something.
  EXPECT_EQ(w.CmbXiang->currentText(), "");
  EXPECT_EQ(w.Combo1->currentText(), "7/5/4/3/2/1/");
  EXPECT_EQ(w.Combo1->count(), 11);
  EXPECT_TRUE(w.model->isColumnHidden(0));
  // The official reads a Chinese header over the points; the column keeps its name.
  EXPECT_EQ(w.DGDjf->model()->headerData(3, Qt::Horizontal).toString(), "分值");
  EXPECT_EQ(w.AdcJF.fieldName(3), "pointsString");
  EXPECT_EQ(viewColumn(w.AdcJF, "项目码"), (QStringList{"100米", "100米", "100米", "跳远", "跳远", "跳远"}));
  const QStringList captions{w.Command2->text(), w.Command3->text(), w.CmdDelAll->text(), w.Command1->text(),
                             w.Command6->text(), w.Command7->text(), w.Command4->text(), w.Command5->text()};
  EXPECT_EQ(captions, (QStringList{"将选定分值填入左表指定栏", "全部清空重填", "指定行清空重填", "确定保存并关闭",
                                   "指 定", "取消指定", "按项目排序", "按分组排序"}));

  // A table that holds rows gets none added.
  unloadForm<FrmJFset>();
  settle();
  // The count and the code list have to grow together. With a third event a full fill would give 9
  // rows, so 6 shows that the load left the filled table alone.
  vz().eventCount = 3;
  vz().eventCodes << "铅球";
  loadForm<FrmJFset>();
  EXPECT_EQ(column("计分值表", "项目码").size(), 6);
}

TEST_F(ResultsTest, ScoringRulesSelectFillEmptyAndConfirm) {
  FrmJFset& w = loadForm<FrmJFset>();
  w.Command2_Click();
  w.CmdDelAll_Click();  // asked first, then told nothing is selected
  EXPECT_EQ(texts(), (QStringList{"表内尚无指定行!", "将计分值设置表的计分栏所有指定行清空吗？", "表内并无指定行"}));

  prompts().clear();
  // The two boxes combine: all events crossed with 男甲 marks one row in each event, hence 2.
  w.CmbXiang->setCurrentText("所有项目");
  w.CmbZu->setCurrentText("男甲");
  w.Command6_Click();
  EXPECT_EQ(w.model->selectedCount(), 2);
  // This ends with a slash but also begins with one, so it is refused. The selection survives the
  // refusal: the next fill writes the same two rows without a new pick.
  w.Combo1->setEditText("/5/");
  w.Command2_Click();
  EXPECT_EQ(texts(), (QStringList{"填入分值不能为空 并且不能以 / 符开头,但必须以 / 符结尾!"}));
  w.Combo1->setEditText("9/7/6/5/4/3/2/1/");
  w.Command2_Click();
  EXPECT_EQ(column("计分值表", "pointsString"),
            (QStringList{"9/7/6/5/4/3/2/1/", "<null>", "<null>", "9/7/6/5/4/3/2/1/", "<null>", "<null>"}));

  // This pick covers the three 跳远 rows. The 100米 男甲 row keeps 9/7/6/5/4/3/2/1/ through the fill
  // that follows, so the earlier selection no longer counts by then.
  w.CmbXiang->setCurrentText("跳远");
  w.CmbZu->setCurrentText("所有分组");
  w.Command6_Click();
  w.Combo1->setEditText("5/3/");
  w.Command2_Click();
  w.Command7_Click();
  EXPECT_EQ(w.model->selectedCount(), 0);
  w.CmbXiang->setCurrentText("跳远");
  w.CmbZu->setCurrentText("混合");
  w.Command6_Click();
  prompts().clear();
  // Queued answers are used up in order: No leaves 5/3/ in the last row, Yes then clears it.
  prompts().answerNo().answerYes();
  w.CmdDelAll_Click();
  EXPECT_EQ(column("计分值表", "pointsString").last(), "5/3/");
  w.CmdDelAll_Click();
  // A cleared row holds an empty string, while rows that were never filled still read as null.
  EXPECT_EQ(column("计分值表", "pointsString"),
            (QStringList{"9/7/6/5/4/3/2/1/", "<null>", "<null>", "5/3/", "5/3/", ""}));

  prompts().clear();
  // Answering No keeps the window open for the steps below. Both kinds of missing points, null and
  // empty, are listed as groups without scoring, and they do not stop the confirmation.
  prompts().answerNo();
  w.Command1_Click();
  EXPECT_EQ(texts(), (QStringList{"除下列项目组没有计分外,计分设置完成! 没有计分的是: 100米女甲,100米混合,跳远混合,",
                                  "现在关闭窗口吗?"}));
  EXPECT_TRUE(vz().ScoringConfirmed);
  // The indexes are event, group and place, each counted from 1. 100米 男甲 holds 9/7/..., so its
  // first place is 9; 跳远 女甲 holds 5/3/, so its second place is 3. A group without points reads 0.
  EXPECT_EQ(vz().ScoreTable[1][1].points[1], 9);
  EXPECT_EQ(vz().ScoreTable[2][2].points[2], 3);
  EXPECT_EQ(vz().ScoreTable[1][2].points[1], 0);
  EXPECT_TRUE(loadedForm<FrmJFset>());

  // A faulty string leaves the confirmed table and flag as they were.
  w.CmbXiang->setCurrentText("100米");
  w.CmbZu->setCurrentText("男甲");
  w.Command6_Click();
  // The fill tests only the two ends of the string, and 4//2/ passes there. The empty part in the
  // middle is found on confirmation, which names the event and group.
  w.Combo1->setEditText("4//2/");
  w.Command2_Click();
  prompts().clear();
  w.Command1_Click();
  EXPECT_EQ(texts(), (QStringList{"100米 男甲组的计分设置有误,请修改!"}));
  EXPECT_TRUE(vz().ScoringConfirmed);
  EXPECT_EQ(vz().ScoreTable[2][2].points[1], 5);

  // Refill: every row anew, every string gone.
  prompts().clear();
  prompts().answerYes();
  w.Command3_Click();
  // Refilling brings the rows back with null points, unlike clearing selected rows, which leaves
  // empty strings.
  EXPECT_EQ(column("计分值表", "pointsString"), QStringList(6, "<null>"));
  prompts().answerYes();
  w.Command1_Click();
  EXPECT_FALSE(loadedForm<FrmJFset>());
}

TEST_F(ResultsTest, ScoringRulesConfirmationReadsTheEditStillOpen) {
  FrmJFset& w = loadForm<FrmJFset>();
  setAt(w.AdcJF, "100米", "男甲", "pointsString", "3/2/1/");  // typed, not yet stored
  prompts().answerNo();
  w.Command1_Click();
  // The third part of 3/2/1/ is 1, so the confirmation parsed the pending edit; the next check
  // shows that it also stored it.
  EXPECT_EQ(vz().ScoreTable[1][1].points[3], 1);
  EXPECT_EQ(column("计分值表", "pointsString").first(), "3/2/1/");
}

TEST_F(ResultsTest, ScoringRulesEmptyTableAndFailedWrites) {
  // Two events times no groups give no rows, so the load has nothing to add.
  vz().groupCount = 0;
  FrmJFset& w = loadForm<FrmJFset>();
  EXPECT_TRUE(column("计分值表", "项目码").isEmpty());
  // Set beforehand to show that confirming an empty table leaves the flag as it was. The window
  // then closes after the notice alone, without asking.
  vz().ScoringConfirmed = true;
  w.Command1_Click();
  EXPECT_EQ(texts(), (QStringList{"本表所列的项目数=0，请处理！建议[关闭]后再打开。"}));
  EXPECT_TRUE(vz().ScoringConfirmed);
  EXPECT_FALSE(loadedForm<FrmJFset>());
  settle();

  vz().groupCount = 3;
  // The row must go in before writes are refused. It also keeps the load from filling the table,
  // and gives the failing refill something to lose.
  insert("计分值表", {"项目码", "组码", "pointsString"}, {"跳远", "男甲", "1/"});
  refuseWrites("计分值表");
  FrmJFset& v = loadForm<FrmJFset>();
  prompts().clear();
  prompts().answerYes();
  v.Command3_Click();
  // The question comes first and the failure second. The assertion stops the test before
  // texts()[1] is read from a shorter list.
  ASSERT_EQ(texts().size(), 2);
  EXPECT_TRUE(texts()[1].startsWith("计分值表写入失败，表内各行保持不变：")) << texts()[1].toStdString();
  // The refill replaces all rows, so the surviving 1/ shows that a failed write does not leave the
  // table half emptied.
  EXPECT_EQ(column("计分值表", "pointsString"), QStringList{"1/"});
}

// ---- records -------------------------------------------------------------------------

TEST_F(ResultsTest, RecordsLoadFillsResetCompletesAndClearEmpties) {
  FrmHisJL& w = loadForm<FrmHisJL>();
  EXPECT_EQ(w.windowTitle(), "历史记录");
  // The red notice shows all its lines above the grid.
  EXPECT_TRUE(wholeNotice(w.Label1));
  EXPECT_LE(w.CmdEXCEL->geometry().bottom(), w.height());
  // The sex is derived from the group: 男甲 gives 男, 女甲 gives 女, and 混合 gives an empty string.
  // Records start empty rather than null.
  EXPECT_EQ(rowTexts("历史记录", {"项目码", "组码", "性别", "记录"}),
            (QList<QStringList>{{"100米", "男甲", "男", ""}, {"100米", "女甲", "女", ""},
                                {"100米", "混合", "", ""}, {"跳远", "男甲", "男", ""},
                                {"跳远", "女甲", "女", ""}, {"跳远", "混合", "", ""}}));
  EXPECT_TRUE(w.model->isColumnHidden(0));
  EXPECT_EQ((QStringList{w.CmdReFill->text(), w.Command1->text(), w.CmdOK->text(), w.CmdEXCEL->text()}),
            (QStringList{"重 置", "清空重填", "确  定", "导出EXCEL表..."}));

  // This edit is still pending when the reset runs. Finding 10.5 in the stored table afterwards
  // shows that the reset stores it and keeps existing rows.
  setAt(w.Adodc1, "100米", "男甲", "记录", "10.5");
  vz().eventCount = 3;
  // The apostrophe would end an SQL string literal early if the code were pasted into a statement
  // unescaped.
  vz().eventCodes << "铅'球";
  w.CmdReFill_Click();
  // Only the missing combinations are added, at the end: three events times three groups make 9.
  EXPECT_EQ(column("历史记录", "项目码"),
            (QStringList{"100米", "100米", "100米", "跳远", "跳远", "跳远", "铅'球", "铅'球", "铅'球"}));
  EXPECT_EQ(column("历史记录", "记录").first(), "10.5");
  w.CmdReFill_Click();  // nothing missing now
  EXPECT_EQ(column("历史记录", "项目码").size(), 9);
  EXPECT_TRUE(texts().isEmpty());

  prompts().answerNo().answerYes();
  w.Command1_Click();
  EXPECT_EQ(column("历史记录", "项目码").size(), 9);
  w.Command1_Click();
  EXPECT_EQ(texts(), (QStringList{"确认清空全表吗?请再确认一次.", "确认清空全表吗?请再确认一次."}));
  EXPECT_TRUE(column("历史记录", "项目码").isEmpty());
  // Both sides have to be empty, the stored table above and the window's working copy here.
  EXPECT_EQ(w.Adodc1.recordCount(), 0);
  w.CmdReFill_Click();
  EXPECT_EQ(column("历史记录", "记录"), QStringList(9, ""));
}

TEST_F(ResultsTest, RecordsLoadAddsNothingToATableWithRowsAndFailedWritesSaySo) {
  // One row of the six possible ones is enough to keep the load from adding any; completing a
  // partly filled table is left to the reset.
  insert("历史记录", {"项目码", "组码"}, {"100米", "男甲"});
  loadForm<FrmHisJL>();
  EXPECT_EQ(column("历史记录", "项目码"), QStringList{"100米"});
  refuseWrites("历史记录");
  // One answer is enough: clearing asks first, the reset does not. The three messages are the
  // question, the failed clear and the failed reset.
  prompts().answerYes();
  loadForm<FrmHisJL>().Command1_Click();
  loadForm<FrmHisJL>().CmdReFill_Click();
  ASSERT_EQ(texts().size(), 3);
  EXPECT_TRUE(texts()[1].startsWith("历史记录表写入失败，表内各行保持不变：")) << texts()[1].toStdString();
  EXPECT_TRUE(texts()[2].startsWith("历史记录表写入失败，表内各行保持不变："));
  EXPECT_EQ(column("历史记录", "项目码"), QStringList{"100米"});
}

TEST_F(ResultsTest, RecordsConfirmationTestsThenAsksToClose) {
  FrmHisJL& w = loadForm<FrmHisJL>();
  setAt(w.Adodc1, "100米", "男甲", "记录", "1分58");
  setAt(w.Adodc1, "跳远", "女甲", "记录", "11.3秒");  // the last row shown
  // Starting from the first row makes the later position meaningful: the test itself moves to the
  // row it refuses.
  w.Adodc1.moveFirst();
  w.CmdOK_Click();
  // 1分58 on an earlier row is no number either, but it holds neither 米 nor 秒. The test for those
  // two characters therefore covers all rows before the test for numbers reports anything.
  EXPECT_EQ(texts(), (QStringList{"表内记录值不能包含‘米’‘秒’等汉字！"}));
  // Positions count from 0 in the order shown, so 5 is the sixth row. The stored table keeps the
  // order of creation, where the same row has index 4.
  EXPECT_EQ(w.Adodc1.absolutePosition(), 5);
  EXPECT_EQ(column("历史记录", "记录")[4], "11.3秒");  // stored as typed; only refused

  // A record kept from before as typed: the record step could not compare it.
  prompts().clear();
  // setValue writes to the current row, which is the one the refusal has just moved to. The same
  // holds for 118 below, which is 1分58 in seconds: 60 + 58.
  w.Adodc1.setValue("记录", "11.3");
  w.CmdOK_Click();
  EXPECT_EQ(texts(), (QStringList{"100米 男甲的记录“1分58”不是数字，请改正后再确定！\n"
                                  "记录只填数字，小数用小数点：径赛以秒计，如2:10.50填130.5；田赛以米计，如8.20；无记录留空。"}));
  EXPECT_EQ(w.Adodc1.absolutePosition(), 1);
  prompts().clear();
  w.Adodc1.setValue("记录", "118");
  // A name made of a single space counts as blank, and it stops the confirmation before the
  // question about closing.
  vz().unitNames[2] = " ";
  w.CmdOK_Click();
  EXPECT_EQ(texts(), (QStringList{"提示：尚有空白的单位名称！"}));
  vz().unitNames[2] = "二中";
  prompts().clear();
  prompts().answerNo().answerYes();
  w.CmdOK_Click();
  w.CmdOK_Click();
  // The number is that of the rows in the table, not of the records filled in: only two of the six
  // hold a value.
  EXPECT_EQ(texts(), QStringList(2, "系统已接受 6个历史记录的设定，现在要关闭历史记录窗口吗？"));
  EXPECT_FALSE(loadedForm<FrmHisJL>());
  settle();

  // Without groups the load cannot refill the table emptied on the next line, so the window opens
  // with no rows. That brings a notice, but the question about closing still follows.
  vz().groupCount = 0;
  ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 历史记录"));
  prompts().clear();
  prompts().answerNo();
  loadForm<FrmHisJL>().CmdOK_Click();
  EXPECT_EQ(texts(), (QStringList{"提示：记录数为零！", "系统已接受 0个历史记录的设定，现在要关闭历史记录窗口吗？"}));
}

TEST_F(ResultsTest, RecordsTypedAsNoNumberAreRefusedWhereTyped) {
  FrmHisJL& w = loadForm<FrmHisJL>();
  const int record = w.Adodc1.fieldIndex("记录");
  // Row 0 of the view is 100米 混合, since groups are shown in pinyin order; 男甲 comes second.
  const QModelIndex cell = w.model->index(1, record);  // 100米 男甲
  const QString hint = "\n记录只填数字，小数用小数点：径赛以秒计，如2:10.50填130.5；田赛以米计，如8.20；无记录留空。";
  // Covers a minute sign, a colon, a unit, a decimal comma and full-width digits. Each is refused
  // before it reaches the working copy, so the cell still reads empty.
  for (const QString& typed : {"2分10.5", "2:10.50", "130.5秒", "130,5", "１３０.５"}) {
    prompts().clear();
    EXPECT_FALSE(w.model->setData(cell, typed, Qt::EditRole));
    EXPECT_EQ(texts(), QStringList{"100米 男甲的记录“" + typed + "”不是数字，未写入历史记录表，请改正后再输入！" + hint});
    EXPECT_EQ(w.model->data(cell, Qt::EditRole).toString(), "");
  }
  prompts().clear();
  EXPECT_TRUE(w.model->setData(cell, "130.5", Qt::EditRole));
  w.Adodc1.moveLast();  // moving off the row stores it
  // The view's second row is the first one in the stored table, which keeps the order of creation.
  EXPECT_EQ(column("历史记录", "记录")[0], "130.5");  // the first row stored
  // Other columns are not records.
  EXPECT_TRUE(w.model->setData(w.model->index(1, w.Adodc1.fieldIndex("组码")), "男甲,乙", Qt::EditRole));
  EXPECT_TRUE(texts().isEmpty());
}

TEST_F(ResultsTest, RecordsExportHoldsTheRowsWithARecord) {
  FrmHisJL& w = loadForm<FrmHisJL>();
  // No record is filled in yet, so the export still makes a file, holding the header row alone.
  w.CmdEXCEL_Click();
  workbook::WorkbookReader r;
  ASSERT_TRUE(r.open(newestExport()));
  EXPECT_EQ(r.sheetNames(), QStringList{"历史记录表"});
  EXPECT_EQ(sheetRows(r, 0), (QList<QStringList>{{"行号", "性别", "项目码", "组码", "记录"}}));
  // Removing the folder means that newestExport() can only find what the next export writes.
  exportsDir().removeRecursively();

  // Shown by event, then group in pinyin order: 混合, 男甲, 女甲.
  // A record keeps its written decimals as a number: it sorts as one and
  // shows 118.30.
  setAt(w.Adodc1, "跳远", "男甲", "记录", "118.30");
  setAt(w.Adodc1, "100米", "混合", "记录", "001");
  w.CmdEXCEL_Click();
  ASSERT_TRUE(r.open(newestExport()));
  // The # marks a cell stored as a number. 001 would lose its zeros as a number and stays text. 行号
  // is the row's number from creation, so 100米 混合 has 3 although it comes first here.
  EXPECT_EQ(sheetRows(r, 0), (QList<QStringList>{{"行号", "性别", "项目码", "组码", "记录"},
                                                 {"#3", "", "100米", "混合", "001"},
                                                 {"#4", "男", "跳远", "男甲", "#118.30"}}));
  // The sheet index counts from 0, rows and columns from 1. Two written decimals give the format
  // 0.00, so the value 118.3 is displayed as 118.30.
  EXPECT_EQ(r.cell(0, 3, 5), QVariant(118.3));
  EXPECT_EQ(r.numberFormat(0, 3, 5), "0.00");
  EXPECT_TRUE(texts().isEmpty());
}

TEST_F(ResultsTest, RecordsSexDropDownOnlyOverTheSecondColumn) {
  FrmHisJL& w = loadForm<FrmHisJL>();
  w.DataGrid1->setCurrentIndex(w.model->index(0, 0));
  w.DataGrid1_DblClick();
  EXPECT_TRUE(w.CmbZu->isHidden());
  EXPECT_TRUE(w.CmbXiang->isHidden());
  w.DataGrid1->setCurrentIndex(w.model->index(0, 3));
  w.DataGrid1_DblClick();
  EXPECT_TRUE(w.CmbZu->isHidden());
  w.DataGrid1->setCurrentIndex(w.model->index(1, 1));  // 100米 男甲
  w.DataGrid1_DblClick();
  EXPECT_FALSE(w.CmbZu->isHidden());
  EXPECT_EQ(w.CmbZu->currentText(), "男");
  EXPECT_EQ(items(w.CmbZu), (QStringList{"男", "女"}));
  // The text typed into the box reaches the current row through CmbZu_Validate, which also hides
  // the box again.
  w.CmbZu->setEditText("女");
  w.CmbZu_Validate();
  EXPECT_TRUE(w.CmbZu->isHidden());
  w.Adodc1.moveLast();  // moving off the row stores it
  EXPECT_EQ(column("历史记录", "性别").first(), "女");
  // Index 2 in the stored table is 100米 混合, the top row of the view. It stays empty, so the choice
  // went to the row that was double-clicked.
  EXPECT_EQ(column("历史记录", "性别")[2], "");
}

// ---- athletes' results ----------------------------------------------------------------------

class ResultsWindowTest : public ResultsTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp only returns from that function. The macro makes this one
    // return too, instead of adding entries to a database that may not be ready.
    ASSERT_NO_FATAL_FAILURE(ResultsTest::SetUp());
    // The entries go in out of ID order, so that the original order differs from every sort tested
    // below. One has an apostrophe in its name and one has null points.
    entry("002", "张三", "二中", "男甲", "跳远", "9");
    entry("001", "李四", "一中", "男甲", "100米", "10");
    entry("003", "O'Neil", "一中", "女甲", "跳远", "2");
    entry("004", "王五", "二中", "男甲", "100米", QVariant());
  }
  frmBaoming& window() {
    // The entries window is loaded first because the results window works on its recordset.
    loadForm<FrmApply>();
    return loadForm<frmBaoming>();
  }
  // Asking for a form that is already loaded gives the same one, so edits made through rs() stay
  // pending between calls.
  db::Recordset& rs() { return loadForm<FrmApply>().Adodc1; }
};

TEST_F(ResultsWindowTest, LoadShowsEveryRowTheCountAndTheSteps) {
  frmBaoming& w = window();
  EXPECT_EQ(w.windowTitle(), "运动员成绩表");
  EXPECT_EQ(w.labrs->text(), "合计人次:4");
  EXPECT_EQ(w.model->columnCount(), 15);
  EXPECT_TRUE(w.Label6->text().startsWith("提示：完成本表的成绩和总分操作之前必须进行四项确认"));
  const QList<QPushButton*> steps{w.CmdQN, w.CmdWriteScode, w.CmdWrite, w.Command1, w.CmdZF};
  QStringList captions;
  for (QPushButton* b : steps) {
    captions << b->text();
    EXPECT_TRUE(b->isEnabled());
  }
  EXPECT_EQ(captions, (QStringList{"1.填写全能成绩并累计全能分", "2.按全能分计算得分", "3.填写非全能项最后成绩名次得分",
                                   "4.破记录加分和奖牌", "5.计算总分"}));
  EXPECT_EQ(w.CmdWriteScode->toolTip(), "将运动员的汇总全能分写为最后成绩,并依此排名,写出得分.");
  EXPECT_TRUE(w.CmdZF->toolTip().isEmpty());
  QStringList menus;
  for (QAction* a : w.menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"排列顺序(&A)", "寻找(&L)", "导出(&O)", "清除成绩(&C)", "刷新保存(&R)", "帮助(&H)",
                                "关闭(&E)"}));
  QStringList sorts;
  for (QAction* a : w.mnuArg->actions()) sorts << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(sorts, (QStringList{"按项目", "按项目分组单位", "-", "按分组", "按分组项目单位", "-", "按单位",
                                "按单位项目分组", "-", "按姓名", "按姓名项目", "-", "按性别", "按编号ID", "按得分",
                                "-", "恢复原序"}));

  // Load widths: columns 0, 5, 7..10 as computed, 1..4 and 6 narrowed.
  const float W = w.DataGrid1->width() * 15.0f;
  // W is the grid's width times 15, and dividing by 15 turns a share of it back into pixels. For a
  // grid of 950 pixels W is 14250: column 0 gets 59, and column 3 gets 2850 * 0.42 / 15, about 80.
  EXPECT_EQ(w.model->columnWidth(0), qRound(W / 16 / 15));
  EXPECT_EQ(w.model->columnWidth(3), qRound(W / 5 * 0.6f * 0.7f / 15));
  // 全能成绩 keeps room for its heading.
  const QHeaderView* header = w.DataGrid1->horizontalHeader();
  EXPECT_EQ(w.model->columnWidth(6), std::max(qRound(W / 14 * 0.8f / 15), header->sectionSizeHint(6)));
  for (int c = 0; c < 11; ++c)
    EXPECT_GE(w.model->columnWidth(c), header->sectionSizeHint(c)) << w.model->headerData(c, Qt::Horizontal).toString().toStdString();
  EXPECT_TRUE(wholeNotice(w.Label6));
  // Restoring the original order also sets the widths anew without the narrowing: column 3 of a
  // 950 pixel grid goes from 80 to 190.
  w.mnuStore_Click();
  EXPECT_EQ(w.model->columnWidth(3), qRound(W / 5 / 15));
  EXPECT_EQ(w.model->columnWidth(6), qRound(W / 14 / 15));

  // The foot of the window holds every step button and the whole notice.
  w.show();
  for (QWidget* c : {static_cast<QWidget*>(w.CmdQN), static_cast<QWidget*>(w.CmdZF), static_cast<QWidget*>(w.Label6)})
    EXPECT_LE(c->geometry().bottom(), w.centralWidget()->height()) << c->objectName().toStdString();
  w.resize(1000, w.height());
  w.Form_Resize();
  EXPECT_EQ(w.DataGrid1->width(), 950);
  EXPECT_EQ(w.Label6->width(), 950);
  // The step buttons stand edge to edge, so each one starts where the one before it ends, also
  // after resizing.
  EXPECT_EQ(w.CmdWriteScode->x(), w.CmdQN->x() + w.CmdQN->width());
  EXPECT_EQ(w.CmdZF->x(), w.Command1->x() + w.Command1->width());
}

TEST_F(ResultsWindowTest, SortsFindAndRestore) {
  frmBaoming& w = window();
  // Points sort as numbers in falling order: as text, 9 would come before 10. Units follow pinyin,
  // so 二中 (er) comes before 一中 (yi), the reverse of their code points.
  const std::pair<void (frmBaoming::*)(), QStringList> cases[] = {
      {&frmBaoming::mnuAID_Click, {"001", "002", "003", "004"}},
      {&frmBaoming::mnuAScode_Click, {"001", "002", "003", "004"}},  // 10, 9, 2, then no points
      {&frmBaoming::mnuAXiang_Click, {"001", "004", "002", "003"}},
      {&frmBaoming::mnuAUnit_Click, {"002", "004", "001", "003"}},
  };
  for (const auto& [handler, ids] : cases) {
    (w.*handler)();
    EXPECT_EQ(viewColumn(rs(), "ID"), ids);
    // Each sort also puts the current row back to the top.
    EXPECT_EQ(rs().absolutePosition(), 0);
  }
  // The entries window shows the same order.
  EXPECT_EQ(loadForm<FrmApply>().model->data(loadForm<FrmApply>().model->index(0, 0)).toString(), "002");

  // The name is trimmed before the search, and its apostrophe must not upset the lookup. A
  // cancelled prompt ends without any further message.
  prompts().answerText("  O'Neil ").answerText("赵六").cancelText();
  w.mnuLook_Click();
  EXPECT_EQ(rs().value("ID").toString(), "003");
  w.mnuLook_Click();
  w.mnuLook_Click();
  EXPECT_EQ(texts(), (QStringList{"输入要寻找的运动员姓名:", "O'Neil 已找到！", "输入要寻找的运动员姓名:",
                                  "赵六 没有找到！", "输入要寻找的运动员姓名:"}));
  // A search that finds nothing leaves the recordset past its last row. Searching also replaces
  // the unit sort with a single one by 姓名.
  EXPECT_TRUE(rs().eof());
  EXPECT_EQ(rs().sort().size(), 1);
  EXPECT_EQ(rs().sort()[0].field, "姓名");

  rs().moveFirst();
  rs().setValue("得分", "99");
  w.mnuStore_Click();
  // This is the order in which SetUp added the entries.
  EXPECT_EQ(viewColumn(rs(), "ID"), (QStringList{"002", "001", "003", "004"}));
  EXPECT_FALSE(rs().hasPendingChanges());
}

TEST_F(ResultsWindowTest, ClearAndStoreWriteTheWorkingCopy) {
  frmBaoming& w = window();
  prompts().answerNo();
  w.mnuClear_Click();
  EXPECT_EQ(column("运动员", "得分"), (QStringList{"9", "10", "2", "<null>"}));
  prompts().answerYes();
  w.mnuClear_Click();
  // Clearing writes 0 to the numeric columns but an empty string to 名次, 记录 and 奖牌. The entry whose
  // points were null gets 0 as well.
  EXPECT_EQ(rowTexts("运动员", {"全能成绩", "全能分", "最后成绩", "名次", "得分", "加分", "记录", "奖牌", "总分"}),
            QList<QStringList>(4, {"0", "0", "0", "", "0", "0", "", "", "0"}));
  EXPECT_EQ(texts().size(), 2);

  rs().moveFirst();
  rs().setValue("加分", 3);
  prompts().clear();
  w.mnuReset_Click();
  EXPECT_EQ(texts(), QStringList{"已保存表内数据！"});
  EXPECT_EQ(column("运动员", "加分").first(), "3");

  refuseWrites("运动员");
  rs().setValue("加分", 4);
  prompts().clear();
  prompts().answerYes();
  w.mnuReset_Click();
  w.mnuClear_Click();
  // Storing asks nothing, so the one answer serves the clear. The messages are the failed store,
  // the clear's question and the failed clear.
  ASSERT_EQ(texts().size(), 3);
  EXPECT_TRUE(texts()[0].startsWith("报名表未能写入数据库，修改仍保留在报名表中。"));
  EXPECT_TRUE(texts()[2].startsWith("报名表未能写入数据库，修改仍保留在报名表中。"));
  EXPECT_TRUE(rs().hasPendingChanges());
  EXPECT_EQ(w.labrs->text(), "合计人次:4");
}

TEST_F(ResultsWindowTest, AClearTheTableRefusesStaysInTheWorkingCopy) {
  frmBaoming& w = window();
  refuseWrites("运动员");
  prompts().answerYes();
  w.mnuClear_Click();
  ASSERT_EQ(texts().size(), 2);
  EXPECT_TRUE(texts()[1].startsWith("报名表未能写入数据库，修改仍保留在报名表中。\n")) << texts()[1].toStdString();
  EXPECT_EQ(column("运动员", "得分"), (QStringList{"9", "10", "2", "<null>"}));
  // Pending changes count rows, not fields: four rows with nine cleared columns each make 4. The
  // stored table keeps the old points while the working copy already shows 0.
  EXPECT_EQ(rs().pendingCount(), 4);
  EXPECT_EQ(viewColumn(rs(), "得分"), QStringList(4, "0"));
}

TEST_F(ResultsWindowTest, EmptyTable) {
  ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 运动员"));
  frmBaoming& w = window();
  EXPECT_EQ(w.labrs->text(), "合计人次:0");
  w.mnuAXiang_Click();
  prompts().answerText("张三");
  w.mnuLook_Click();
  prompts().answerYes();
  w.mnuClear_Click();
  w.mnuReset_Click();
  w.mnuBig_Click();
  w.mnuFzu_Click();
  // On an empty table the search ends silently after its prompt, clearing still asks, and storing
  // still reports success. Both exports stop before asking anything.
  EXPECT_EQ(texts(), (QStringList{"输入要寻找的运动员姓名:", QString::fromUtf8("本操作将表内的“全能成绩”“全能分”“最后成绩”“名次”“得分”“加分”“记录”“奖牌”“总分”共9个栏目的所有数据清空（零）,继续吗？"),
                                  "已保存表内数据！", "表为空！", "表为空！"}));
  EXPECT_FALSE(exportsDir().exists() && !newestExport().isEmpty());
}

TEST_F(ResultsWindowTest, ExportsAllAndOneSubset) {
  frmBaoming& w = window();
  prompts().answerYes();
  w.mnuBig_Click();
  workbook::WorkbookReader r;
  ASSERT_TRUE(r.open(newestExport()));
  EXPECT_EQ(r.sheetNames(), QStringList{"运动员成绩表"});
  QList<QStringList> rows = sheetRows(r, 0);
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[0].mid(0, 7), (QStringList{"ID", "姓名", "性别", "单位", "组码", "项目码", "全能成绩"}));
  EXPECT_EQ(rows[0].size(), 15);
  // The ID keeps its leading zeros because it is written as text, while the points in column 10
  // are a number.
  EXPECT_EQ(rows[1].mid(0, 4), (QStringList{"002", "张三", "男", "二中"}));  // 单位 order, text kept
  EXPECT_EQ(rows[1][10], "#9");
  EXPECT_EQ(rows[3][0], "001");
  // The export sorts by unit and walks to the end of the recordset; it restores neither the order
  // nor the current row.
  EXPECT_TRUE(rs().eof());
  EXPECT_EQ(viewColumn(rs(), "ID"), (QStringList{"002", "004", "001", "003"}));
  exportsDir().removeRecursively();

  prompts().answerText("男甲");
  w.mnuFzu_Click();
  ASSERT_TRUE(r.open(newestExport()));
  rows = sheetRows(r, 0);
  ASSERT_EQ(rows.size(), 4);  // header and three rows in the current order
  EXPECT_EQ((QStringList{rows[1][0], rows[2][0], rows[3][0]}), (QStringList{"002", "004", "001"}));
  exportsDir().removeRecursively();

  prompts().clear();
  // Unlike the name search, the event code is not trimmed, so the trailing space makes 跳远 unknown.
  // The fourth answer waits for the group export further down.
  prompts().answerText("跳远 ").answerText("铅球").answerText("三中").answerText("混合");
  w.mnuXmu_Click();
  w.mnuXmu_Click();
  w.mnuDanwei_Click();
  EXPECT_EQ(texts(), (QStringList{"输入项目码：", "系统没有你输入的项目！", "输入项目码：", "系统没有你输入的项目！",
                                  "输入单位：", "系统没有你输入的单位！"}));
  EXPECT_TRUE(newestExport().isEmpty());
  w.mnuFzu_Click();
  ASSERT_TRUE(r.open(newestExport()));
  // 混合 is a known group without entries, so a file is written with the header row alone.
  EXPECT_EQ(r.rowCount(0), 1);
}

TEST_F(ResultsWindowTest, ExportSheetsFrameAndSelectTheirBlock) {
  window();
  rs().setSort("ID");
  const workbook::Workbook all = results::allResultsWorkbook(rs());
  const workbook::Sheet& a = all.sheet(0);
  // The header and four entries make 5 rows, across 15 columns.
  EXPECT_EQ(a.selection(), workbook::CellRange(1, 1, 5, 15));
  EXPECT_EQ(a.style(5, 15).right, workbook::Line::Medium);
  EXPECT_EQ(a.style(5, 15).bottom, workbook::Line::Medium);
  EXPECT_EQ(a.style(2, 2).left, workbook::Line::Thin);
  EXPECT_EQ(a.style(3, 3).hAlign, workbook::HAlign::Center);
  EXPECT_EQ(a.defaultVAlign(), workbook::VAlign::Center);
  EXPECT_EQ(a.value(2, 1), QVariant("001"));

  const workbook::Workbook unit = results::subsetResultsWorkbook(rs(), "单位", "一中");
  // The header, the rows of 001 and 003 and the two empty rows make 5. With no match the block is
  // still 1 + 0 + 2 = 3 rows high.
  EXPECT_EQ(unit.sheet(0).selection(), workbook::CellRange(1, 1, 5, 15));  // two rows + two empty rows
  EXPECT_EQ(unit.sheet(0).style(5, 1).bottom, workbook::Line::Medium);
  const workbook::Workbook none = results::subsetResultsWorkbook(rs(), "组码", "混合");
  EXPECT_EQ(none.sheet(0).selection(), workbook::CellRange(1, 1, 3, 15));
  EXPECT_EQ(none.sheet(0).lastRow(), 3);
}

TEST_F(ResultsWindowTest, HelpAndClose) {
  frmBaoming& w = window();
  w.show();
  w.mnuHelp_Click();
  ASSERT_EQ(texts().size(), 1);
  // Five blank lines separate six paragraphs.
  EXPECT_EQ(texts()[0].count("\r\n\r\n"), 5);
  EXPECT_TRUE(texts()[0].endsWith("5 计算总分--将各运动员的得分和加分相加，写入[总分]栏。"));
  w.mnuExit_Click();
  EXPECT_FALSE(w.isVisible());
  // Closing only hides the window: the same object stays loaded.
  EXPECT_EQ(loadedForm<frmBaoming>(), &w);
}

TEST_F(ResultsWindowTest, EntriesRefreshLoadsTheWindowAgainHidden) {
  frmBaoming* before = &window();
  before->show();
  EXPECT_TRUE(loadForm<FrmApply>().mnuReset_Click());
  frmBaoming* after = loadedForm<frmBaoming>();
  ASSERT_TRUE(after);
  // The refresh replaces the window, so the old pointer is compared here and must not be followed
  // any more.
  EXPECT_NE(after, before);
  EXPECT_FALSE(after->isVisible());
}

// ---- main window ---------------------------------------------------------------------------

TEST_F(ResultsTest, MainWindowLoadsTheResultsWindowsAndOpensThemFromItsMenus) {
  for (const char* code : {"100米", "跳远"}) insert("项目", {"项目码"}, {QString::fromUtf8(code)});
  insert("分组", {"组码"}, {"男甲"});
  FrmChair& w = loadForm<FrmChair>();
  ASSERT_TRUE(w.loadSucceeded());
  ASSERT_TRUE(loadedForm<frmBaoming>());
  EXPECT_FALSE(loadedForm<frmBaoming>()->isVisible());
  ASSERT_TRUE(loadedForm<FrmHisJL>());
  // The main window's load fills the record table from the stored events and groups: two events
  // times one group.
  EXPECT_EQ(column("历史记录", "项目码"), (QStringList{"100米", "跳远"}));
  // The scoring window is the exception: it is not loaded until its menu item is chosen.
  EXPECT_FALSE(loadedForm<FrmJFset>());
  for (QAction* a : {w.mnuJF, w.mnuHisJL, w.mnuBaoming}) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

  w.mnuJF->trigger();
  ASSERT_TRUE(loadedForm<FrmJFset>());
  EXPECT_TRUE(loadedForm<FrmJFset>()->isVisible());
  w.mnuHisJL->trigger();
  EXPECT_TRUE(loadedForm<FrmHisJL>()->isVisible());
  w.mnuBaoming->trigger();
  EXPECT_TRUE(loadedForm<frmBaoming>()->isVisible());
  EXPECT_TRUE(texts().isEmpty());

  // A statistics table that cannot be stored is reported; the window opens all the same.
  loadedForm<frmBaoming>()->hide();
  // The new row gives the statistics table something to store, and refusing writes to 比赛进程 makes
  // that fail. Hiding the window beforehand lets the last check show that it was opened again.
  w.AdcM.addNew({"项目码"}, {"100米"});
  refuseWrites("比赛进程");
  w.mnuBaoming_Click();
  ASSERT_EQ(texts().size(), 1);
  EXPECT_TRUE(texts()[0].startsWith("统计表未能写入数据库：")) << texts()[0].toStdString();
  EXPECT_TRUE(loadedForm<frmBaoming>()->isVisible());
}
