// The entries window through its handlers, over a real meet database: the
// working copy, its batch writes, the pick lists and the entry tools' texts.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/meet/catalogue.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/vozer_module.h"
#include "entries_fixture.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"
#include "platform/ui/settings_store.h"

using chair::FrmApply;

namespace {
QStringList items(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}
}  // namespace

TEST_F(EntriesTest, LoadFillsPickListsUnitCatalogueAndHidesResultColumns) {
  entry("新1", "甲", "男", "一中", "甲组", "100米");
  FrmApply& w = apply();
  EXPECT_EQ(items(w.CmbSex), (QStringList{"男", "女"}));
  EXPECT_EQ(items(w.CmbUnit), (QStringList{"一中", "二中"}));
  EXPECT_EQ(items(w.CmbZu), (QStringList{"甲组", "乙组"}));
  EXPECT_EQ(items(w.CmbXiang), (QStringList{"100米", "跳远", "男子三项"}));
  EXPECT_EQ(chair::vz().unitCount, 2);
  // Element 0 is a blank filler, so the names are numbered from 1 and unitCount leaves the filler
  // out.
  EXPECT_EQ(chair::vz().unitNames, (QStringList{QString(), "一中", "二中"}));
  EXPECT_EQ(w.Label1->text(), "1");
  // Column 5 is the last one shown; from 6 on the columns are hidden.
  EXPECT_FALSE(w.model->isColumnHidden(5));
  for (int c = 6; c < w.Adodc1.fieldCount(); ++c) EXPECT_TRUE(w.model->isColumnHidden(c)) << c;
}

TEST_F(EntriesTest, AddedRowsContinueTheTemporaryIdsAndStayPendingUntilWritten) {
  // New numbers go on from the highest one behind 新, compared as numbers: 12 beats 7 although 新7
  // sorts after 新12 as text. The proper bib 01001 does not take part, so the next is 新13.
  entry("新7", "a", "男", "一中", "甲组", "100米");
  entry("新12", "b", "男", "一中", "甲组", "100米");
  entry("01001", "c", "男", "一中", "甲组", "100米");
  FrmApply& w = apply();
  prompts().answerText("3");
  w.mnuAdd_Click();
  ASSERT_EQ(prompts().prompts().size(), 1);
  EXPECT_EQ(prompts().last().text, "可一次添加多行报名，请输入你需要的行数，默认值为 1 行！");
  EXPECT_EQ(prompts().last().title, "添加报名行");
  EXPECT_EQ(working("ID"), (QStringList{"新7", "新12", "01001", "新13", "新14", "新15"}));
  // The added rows start with Null names, not blank ones.
  EXPECT_EQ(working("姓名").mid(3), (QStringList{"<null>", "<null>", "<null>"}));
  EXPECT_EQ(w.Label1->text(), "6");
  EXPECT_EQ(stored("ID").size(), 3);
  // The last added row is the grid's current and selected row.
  EXPECT_EQ(w.model->selectedPositions(), QList<int>{5});
  EXPECT_EQ(w.DataGrid1->currentIndex().row(), 5);

  // The write returns true on success, and only now do the three new rows reach the database.
  EXPECT_TRUE(w.mnuReset_Click());
  EXPECT_EQ(stored("ID"), (QStringList{"新7", "新12", "01001", "新13", "新14", "新15"}));

  prompts().clear();
  // Three calls use one answer each. 101 rows are refused with a message; 0 and a cancelled
  // question add nothing and say nothing, so the count stays at 6.
  prompts().answerText("101").answerText("0").cancelText();
  w.mnuAdd_Click();
  w.mnuAdd_Click();
  w.mnuAdd_Click();
  EXPECT_EQ(texts(), (QStringList{"可一次添加多行报名，请输入你需要的行数，默认值为 1 行！",
                                  "行数不合理或太多，请重输！",
                                  "可一次添加多行报名，请输入你需要的行数，默认值为 1 行！",
                                  "可一次添加多行报名，请输入你需要的行数，默认值为 1 行！"}));
  EXPECT_EQ(w.Adodc1.recordCount(), 6);
}

TEST_F(EntriesTest, DeletingAsksAndTheRowsLeaveTheDatabaseOnlyWithTheWrite) {
  entry("1", "a", "男", "一中", "甲组", "100米");
  entry("2", "b", "男", "一中", "甲组", "100米");
  entry("3", "c", "男", "一中", "甲组", "100米");
  FrmApply& w = apply();

  w.mnudelPart_Click();  // nothing selected: nothing asked
  EXPECT_TRUE(texts().isEmpty());

  // Rows 0 and 2 are selected, not neighbours, so that deleting the first must not shift the
  // second choice onto another row.
  w.model->addToSelection(w.Adodc1.bookmarkAt(0));
  w.model->addToSelection(w.Adodc1.bookmarkAt(2));
  prompts().answerYes();
  w.mnudelPart_Click();
  EXPECT_EQ(prompts().last().text, "确认要删除所选的  2 行运动员吗?");
  EXPECT_EQ(prompts().last().title, "Edit records");
  EXPECT_EQ(working("ID"), QStringList{"2"});
  EXPECT_EQ(w.Label1->text(), "1");
  // The deletion is pending: the working copy is down to one row while the database still has
  // three.
  EXPECT_EQ(stored("ID").size(), 3);

  prompts().clear();
  // Deleting everything takes two confirmations. No to the second one keeps the remaining row.
  prompts().answerYes().answerNo();
  w.mnudelAll_Click();
  EXPECT_EQ(texts(), (QStringList{"确认删除全表所有报名运动员吗?",
                                  "确认删除全表所有报名运动员吗?请再确认一次."}));
  EXPECT_EQ(w.Adodc1.recordCount(), 1);
  prompts().answerYes().answerYes();
  w.mnudelAll_Click();
  EXPECT_EQ(w.Adodc1.recordCount(), 0);
  EXPECT_EQ(w.Label1->text(), "0");

  // 恢复原序 under 运动员姓名 reads the table again even when it is empty,
  // once the pending deletions are dropped.
  prompts().clear();
  // Under 排序 the command does nothing on an empty working copy: it neither asks about the pending
  // deletions nor reads the table.
  w.mnuOX_Click();
  EXPECT_EQ(w.Adodc1.recordCount(), 0);
  EXPECT_TRUE(texts().isEmpty());
  // No drops the deletions, and as nothing had been written, all three rows come back from the
  // table.
  prompts().answerNo();
  w.mnuOldSort_Click();
  EXPECT_EQ(texts(), QStringList{"报名表尚有未保存的修改，现在保存吗？"});
  EXPECT_EQ(working("ID"), (QStringList{"1", "2", "3"}));

  prompts().answerYes().answerYes();
  w.mnudelAll_Click();
  EXPECT_TRUE(w.mnuReset_Click());
  EXPECT_TRUE(stored("ID").isEmpty());
}

TEST_F(EntriesTest, FindTellsFoundOrNotAndAnApostropheIsJustACharacter) {
  entry("01001", "O'Neil", "男", "一中", "甲组", "100米");
  entry("01003", "乙", "男", "一中", "甲组", "100米");
  FrmApply& w = apply();
  // The typed name is trimmed before the search, which the answer text shows: O'Neil is reported
  // without its blanks. Blanks alone count as no input and end the command after the question.
  prompts().answerText(" O'Neil ").answerText("丙").answerText("  ");
  w.mnuLookName_Click();
  // A hit leaves its row current, counted from 0; a miss leaves the working copy past its last
  // row.
  EXPECT_EQ(w.Adodc1.absolutePosition(), 0);
  w.mnuLookName_Click();
  EXPECT_TRUE(w.Adodc1.eof());
  w.mnuLookName_Click();
  EXPECT_EQ(texts(), (QStringList{"输入要寻找的运动员姓名:", "O'Neil 已找到！", "输入要寻找的运动员姓名:",
                                  "丙 没有找到！", "输入要寻找的运动员姓名:"}));
  prompts().clear();
  prompts().answerText("01003");
  w.mnuLookID_Click();
  EXPECT_EQ(texts(), (QStringList{"输入要寻找的运动员编码:", "01003 已找到！"}));
  EXPECT_EQ(w.Adodc1.absolutePosition(), 1);

  // The lookups differ in what they return for a miss: NameToID and uDaiHao give "0", IDToUnit an
  // empty string. A caller has to test for the right one.
  EXPECT_EQ(w.NameToID("O'Neil"), "01001");
  EXPECT_EQ(w.NameToID("无"), "0");
  EXPECT_EQ(w.IDToUnit("01003"), "一中");
  EXPECT_EQ(w.IDToUnit("9"), "");
  EXPECT_EQ(w.uDaiHao("二中"), "02");
  EXPECT_EQ(w.uDaiHao("三中"), "0");
}

TEST_F(EntriesTest, SortsStayAndRestoringDropsPendingChanges) {
  // Stored as 2, 1, so that the order by ID and the original order can be told apart.
  entry("2", "乙", "男", "二中", "甲组", "跳远");
  entry("1", "甲", "男", "一中", "甲组", "100米");
  FrmApply& w = apply();
  w.mnuBYID_Click();
  EXPECT_EQ(working("ID"), (QStringList{"1", "2"}));
  w.mnuXZU_Click();
  EXPECT_EQ(working("项目码"), (QStringList{"100米", "跳远"}));
  prompts().answerText("1");
  w.mnuAdd_Click();
  EXPECT_EQ(w.Adodc1.recordCount(), 3);
  // No drops the added row and the sort together: two rows remain, in the order of the table.
  prompts().answerNo();
  w.mnuOX_Click();
  EXPECT_EQ(working("ID"), (QStringList{"2", "1"}));
}

// Both 恢复原序 commands read the table again; typed entries not yet written
// are never dropped without asking.
TEST_F(EntriesTest, RestoringTheOriginalOrderAsksAboutPendingChanges) {
  entry("2", "乙", "男", "二中", "甲组", "跳远");
  entry("1", "甲", "男", "一中", "甲组", "100米");
  const QString question = QStringLiteral("报名表尚有未保存的修改，现在保存吗？");
  FrmApply& w = apply();
  using Restore = void (FrmApply::*)();
  // Both commands go through the same steps, so each pass has to start with 乙, 甲 in the database
  // and nothing pending.
  for (Restore restore : {&FrmApply::mnuOX_Click, &FrmApply::mnuOldSort_Click}) {
    SCOPED_TRACE(restore == &FrmApply::mnuOX_Click ? "排序" : "运动员姓名");
    w.mnuBYID_Click();
    // A name still being typed in the grid counts as a change.
    const QModelIndex cell = w.model->index(0, 1);
    // Sorted by ID, row 0 is 甲. The new text is put into the cell editor and not committed by the
    // test, so the command itself must take it over before it looks for pending changes; otherwise
    // it would ask nothing and lose the name.
    w.DataGrid1->setCurrentIndex(cell);
    w.DataGrid1->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(w.DataGrid1->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setText("丙");

    prompts().clear();
    // Cancel leaves everything as it was: the typed name is now in the working copy, still pending
    // and in the order by ID.
    prompts().answerCancel();
    (w.*restore)();
    EXPECT_EQ(texts(), QStringList{question});
    EXPECT_EQ(working("姓名"), (QStringList{"丙", "乙"}));  // still sorted, still typed
    EXPECT_TRUE(w.Adodc1.hasPendingChanges());

    prompts().clear();
    prompts().answerNo();
    (w.*restore)();
    EXPECT_EQ(texts(), QStringList{question});
    EXPECT_EQ(working("姓名"), (QStringList{"乙", "甲"}));
    EXPECT_FALSE(w.Adodc1.hasPendingChanges());
    EXPECT_EQ(stored("姓名"), (QStringList{"乙", "甲"}));

    w.mnuBYID_Click();
    // setValue works on the current row. After sorting by ID the first row is 甲, which becomes 丁.
    w.Adodc1.moveFirst();
    w.Adodc1.setValue(QStringLiteral("姓名"), QStringLiteral("丁"));
    prompts().clear();
    // Yes writes first and then reads again, so the change survives and the order returns to that
    // of the table.
    prompts().answerYes();
    (w.*restore)();
    EXPECT_EQ(texts(), QStringList{question});
    EXPECT_EQ(working("姓名"), (QStringList{"乙", "丁"}));
    EXPECT_EQ(stored("姓名"), (QStringList{"乙", "丁"}));
    // The name is put back straight in the database and the working copy read again, since the
    // second pass expects to find 甲.
    ASSERT_TRUE(db::Database::execute(chair::vz().connString,
                                      "update 运动员 set 姓名 = '甲' where ID = '1'"));
    ASSERT_TRUE(w.Adodc1.requery());
  }

  // A write that fails is told as 刷新 tells it, and nothing is restored.
  w.mnuBYID_Click();
  w.Adodc1.moveFirst();
  w.Adodc1.setValue(QStringLiteral("姓名"), QStringLiteral("戊"));
  // Without its table the write must fail, while the working copy still holds its rows. The failed
  // write has to stop the restore: reading again at that point would lose the edit.
  ASSERT_TRUE(db::Database::execute(chair::vz().connString, "drop table 运动员"));
  prompts().clear();
  prompts().answerYes();
  w.mnuOX_Click();
  ASSERT_EQ(texts().size(), 2);
  EXPECT_EQ(texts()[0], question);
  EXPECT_TRUE(texts()[1].startsWith("报名表未能写入数据库，修改仍保留在报名表中。"));
  EXPECT_EQ(working("姓名"), (QStringList{"戊", "乙"}));
  EXPECT_TRUE(w.Adodc1.hasPendingChanges());
}

TEST_F(EntriesTest, NumberingByEitherRuleThroughTheWindow) {
  // The rows cover a name with trailing blanks, an athlete entered twice and an athlete whose sex
  // is Null.
  entry("新1", "丁 \n", "女", "一中", "甲组", "100米");
  entry("新2", "丙", "男", "一中", "甲组", "100米");
  entry("新3", "丙", "男", "一中", "甲组", "跳远");
  entry("新4", "甲", "男", "二中", "甲组", "100米");
  entry("新5", "乙", QVariant(), "二中", "甲组", "100米");
  FrmApply& w = apply();

  // The rule is compared as typed: with a leading blank the 1 is refused, unlike the names
  // searched for, which are trimmed.
  prompts().answerText(" 1");
  w.mnuHAO_Click();
  ASSERT_EQ(texts().size(), 2);
  EXPECT_EQ(texts()[1], "选择错误，只能输入1 或者 2！");
  EXPECT_EQ(prompts().prompts()[0].title, "选定编号规则");
  EXPECT_TRUE(prompts().prompts()[0].text.startsWith("请选择下列编号规则，输入 1 或 2 \n\n1 规则1："));

  prompts().clear();
  prompts().answerText("1");
  w.mnuHAO_Click();
  EXPECT_EQ(texts().mid(1),
            (QStringList{"系统当前设定的 单位数是:  2     运动员分组数是 :  2     比赛项目数是:   3",
                         "单位为空或者性别为空的行运动员将不能编码。"}));
  // Sorted by 单位,姓名 (二中 before 一中 in pinyin order); the sort stays.
  EXPECT_EQ(working("姓名"), (QStringList{"甲", "乙", "丙", "丙", "丁"}));
  // Rule 1 puts three digits behind the unit code: 二中 has 02, so 甲 gets 02001. Both rows of 丙
  // share 01001 and 丁 follows with 01002. 乙 has no sex and keeps the temporary 新5.
  EXPECT_EQ(working("ID"), (QStringList{"02001", "新5", "01001", "01001", "01002"}));
  EXPECT_EQ(stored("ID"), (QStringList{"新1", "新2", "新3", "新4", "新5"}));
  // The grid, told of the bibs once at the end, shows them with its mark on
  // the last row numbered.
  EXPECT_EQ(w.model->index(4, w.Adodc1.fieldIndex("ID")).data().toString(), "01002");
  EXPECT_EQ(w.DataGrid1->currentIndex().row(), 4);

  prompts().clear();
  prompts().answerText("2");
  w.mnuHAO_Click();
  // Rule 2 uses two digits behind the unit code and does not need the sex, so 乙 is numbered as
  // well, with 0202.
  EXPECT_EQ(working("ID"), (QStringList{"0201", "0202", "0101", "0101", "0102"}));
  ASSERT_TRUE(w.mnuReset_Click());
  // The database keeps the order of entry, so 丁 comes first with 0102 although the working copy
  // shows that row last.
  EXPECT_EQ(stored("ID"), (QStringList{"0102", "0101", "0101", "0201", "0202"}));
  // Numbering also trimmed the name, which went in with a blank and a line break behind it.
  EXPECT_EQ(stored("姓名")[0], "丁");

  // The summary with the three counts comes before the refusal, so a count of 0 can be seen there.
  chair::vz().unitCount = 0;
  prompts().clear();
  prompts().answerText("2");
  w.mnuHAO_Click();
  EXPECT_EQ(texts().mid(1),
            (QStringList{"系统当前设定的 单位数是:  0     运动员分组数是 :  2     比赛项目数是:   3",
                         "请确定单位数不少于一！"}));
}

TEST_F(EntriesTest, SameNameCorrectionThroughTheWindow) {
  // The temporary 新5 stands first, yet it is the one to give way: both rows end with 01001.
  entry("新5", "甲", "男", "一中", "甲组", "跳远");
  entry("01001", "甲", "男", "一中", "甲组", "100米");
  FrmApply& w = apply();
  prompts().answerNo();
  w.mnuId_Click();
  EXPECT_EQ(working("ID"), (QStringList{"新5", "01001"}));
  prompts().answerYes();
  w.mnuId_Click();
  // The question is asked at each run, and the run that changes the ID adds no message of its own.
  EXPECT_EQ(texts(), QStringList(2, "将对报名表进行检查,如发现同名运动员,则将其编码改为同一编码,继续?"));
  EXPECT_EQ(working("ID"), (QStringList{"01001", "01001"}));
}

TEST_F(EntriesTest, SplitAndMergeThroughTheWindow) {
  // Only the combined entry is split. 乙's plain 100米 must stay as it is and must not be taken for
  // the sub-entry of the same name.
  entry("01001", "甲", "男", "一中", "甲组", "男子三项");
  entry("01003", "乙", "男", "一中", "甲组", "100米");
  FrmApply& w = apply();
  prompts().answerYes();
  w.mnuAddZiXiang_Click();
  EXPECT_EQ(texts().mid(1), QStringList{"共完成  1 个全能项目的子项报名！"});
  // One entry becomes 2 + 3 = 5 rows: the sub-entries are added at the end, named as event, % and
  // part, and carry the ID of the entry they come from.
  EXPECT_EQ(working("项目码"), (QStringList{"男子三项", "100米", "男子三项%100米", "男子三项%跳远",
                                            "男子三项%铅球"}));
  EXPECT_EQ(working("ID").mid(2), QStringList(3, "01001"));
  EXPECT_EQ(w.Label1->text(), "5");

  prompts().clear();
  prompts().answerYes();
  w.mnuAddZiXiang_Click();  // a second run adds nothing
  EXPECT_EQ(w.Adodc1.recordCount(), 5);

  // A sub-entry holding points (0 included) blocks the merge.
  w.Adodc1.setAbsolutePosition(3);
  // Position 3, counted from 0, is 男子三项%跳远. A score of 0 is a result like any other; Null alone
  // means that none was entered.
  w.Adodc1.setValue("全能分", 0);
  prompts().clear();
  prompts().answerYes();
  w.mnuCutZiXiang_Click();
  EXPECT_EQ(texts().mid(1), QStringList{"全能子项已有成绩，不能删除！"});
  // The refused merge leaves that same row current, so this clears the score just set and the next
  // merge can go through.
  w.Adodc1.setValue("全能分", QVariant());

  prompts().clear();
  // One Yes is for the general warning and one for the count of rows found; the last text is a
  // notice.
  prompts().answerYes().answerYes();
  w.mnuCutZiXiang_Click();
  EXPECT_EQ(texts(),
            (QStringList{"该项操作将删去表内的全能子项报名，请慎重操作，一旦有比赛成绩写入表内则不能进行此项删除！继续吗？",
                         "共有  3 行全能子项，都删除吗？",
                         "删除操作如果有异常出错，则关闭程序后重新运行即可！"}));
  EXPECT_EQ(working("项目码"), (QStringList{"男子三项", "100米"}));

  // With no combined events in the catalogue the command stops after its question and points to
  // the event table.
  chair::vz().allRoundCount = 0;
  prompts().clear();
  prompts().answerYes();
  w.mnuAddZiXiang_Click();
  EXPECT_EQ(texts().mid(1), QStringList{"当前全能项目数为0!请检查项目表输入。"});
}

TEST_F(EntriesTest, ChecksAskInOrderAndLeaveTheStoppingRowCurrent) {
  entry("1", "甲", "男", "一中", "甲组", "100米");
  entry("1", "甲", "女", "三中", "甲组", "跳远");
  entry("2", "乙", "男", "一中", "甲组", "100米");
  FrmApply& w = apply();
  // The second row differs from the first in both sex and unit. Sex is asked first, and each text
  // ends with this row's value followed by the earlier one: 女男, then 三中一中. The No to the second
  // question stops the walk on that row, position 1.
  prompts().answerYes().answerNo();
  w.mnuChkFZ_Click();
  EXPECT_EQ(texts(), (QStringList{"甲 兼项中性别有异！继续检查吗？女男",
                                  "甲 警告：该运动员其单位不同于前！继续检查吗？三中一中"}));
  EXPECT_EQ(w.Adodc1.absolutePosition(), 1);

  prompts().clear();
  w.mnuChkUnit_Click();  // unscripted questions are answered Yes
  EXPECT_EQ(texts(), (QStringList{"单位名称  三中  超出单位表范围！继续检查吗？",
                                  "已完成检查，除已提示外，未发现单位名称超出单位表范围。"}));
  // A check that runs through ends past the last row, not on the row it asked about.
  EXPECT_TRUE(w.Adodc1.eof());

  prompts().clear();
  // The two rows with ID 1 carry the same name, so they count as one athlete entered twice and
  // raise no question.
  w.mnuChkID_Click();
  EXPECT_EQ(texts(), QStringList{"除有提示外，未发现不同的运动员，其运动员ID(运动员编码)相同！"});
}

TEST_F(EntriesTest, PickListWritesItsTextIntoTheCellAndClosingWritesTheTable) {
  entry("1", "甲", "男", "一中", "甲组", "100米");
  FrmApply& w = apply();
  // Column 3 is the unit, the cell whose pick list opens with the current value in it.
  w.DataGrid1->setCurrentIndex(w.model->index(0, 3));
  w.DataGrid1_DblClick();
  EXPECT_FALSE(w.CmbUnit->isHidden());
  EXPECT_EQ(w.CmbUnit->currentText(), "一中");
  // The text is free, not bound to the list. It is still in the box when the window closes, so
  // closing must first carry it into the cell and then write the table, without a question.
  w.CmbUnit->setEditText("不在表中的单位");
  w.mnuExit_Click();
  EXPECT_TRUE(w.CmbUnit->isHidden());
  EXPECT_TRUE(texts().isEmpty());
  EXPECT_EQ(stored("单位"), QStringList{"不在表中的单位"});

  // Other columns have no pick list.
  w.DataGrid1->setCurrentIndex(w.model->index(0, 1));
  w.DataGrid1_DblClick();
  for (QComboBox* box : {w.CmbSex, w.CmbUnit, w.CmbZu, w.CmbXiang}) EXPECT_TRUE(box->isHidden());
}

TEST_F(EntriesTest, OpeningAPickListsOwnListKeepsItOpen) {
  entry("1", "甲", "", "一中", "甲组", "100米");
  FrmApply& w = apply();
  w.show();
  // Focus moves for real only inside an active window, so the form is shown and activated before
  // the focus is played through.
  QApplication::setActiveWindow(&w);
  w.DataGrid1->setCurrentIndex(w.model->index(0, 2));
  w.DataGrid1_DblClick();
  settle();
  // The first opening of a box's list moves the focus into the list itself.
  w.CmbSex->showPopup();
  // A box that hid itself whenever it lost the focus would vanish here, before a value could be
  // picked from its list.
  w.CmbSex->view()->setFocus(Qt::OtherFocusReason);
  settle();
  EXPECT_FALSE(w.CmbSex->isHidden());
  w.CmbSex->hidePopup();
  // Index 1 is 女; the blank sex is replaced when the window closes.
  w.CmbSex->setCurrentIndex(1);
  w.mnuExit_Click();
  EXPECT_TRUE(w.CmbSex->isHidden());
  EXPECT_EQ(stored("性别"), QStringList{"女"});
}

TEST_F(EntriesTest, AFailedWriteKeepsThePendingChangesAndSaysSo) {
  entry("1", "甲", "男", "一中", "甲组", "100米");
  FrmApply& w = apply();
  prompts().answerText("1");
  w.mnuAdd_Click();
  // The table is dropped behind the window's back so that the write fails; the working copy keeps
  // the old row and the added one.
  ASSERT_TRUE(db::Database::execute(chair::vz().connString, "drop table 运动员"));
  prompts().clear();
  EXPECT_FALSE(w.mnuReset_Click());
  ASSERT_EQ(texts().size(), 1);
  EXPECT_TRUE(texts()[0].startsWith("报名表未能写入数据库，修改仍保留在报名表中。"));
  EXPECT_TRUE(w.Adodc1.hasPendingChanges());
  EXPECT_EQ(w.Adodc1.recordCount(), 2);

  // Leaving the program then keeps it open.
  prompts().clear();
  // Yes asks for a write that fails again, so the function returns false: the program may not
  // close while the entries are unsaved.
  prompts().answerYes();
  EXPECT_FALSE(chair::settleEntriesBeforeExit());
  EXPECT_EQ(texts()[0], "报名表尚有未保存的修改，现在保存吗？");
}

TEST_F(EntriesTest, LeavingWithPendingChangesAsks) {
  entry("1", "甲", "男", "一中", "甲组", "100米");
  FrmApply& w = apply();
  EXPECT_TRUE(chair::settleEntriesBeforeExit());  // nothing pending, nothing asked
  EXPECT_TRUE(texts().isEmpty());

  prompts().answerText("1");
  w.mnuAdd_Click();
  // Cancel means staying: the result is false and the added row is still pending.
  prompts().answerCancel();
  EXPECT_FALSE(chair::settleEntriesBeforeExit());
  EXPECT_TRUE(w.Adodc1.hasPendingChanges());

  // No drops the added row and lets the program go on closing; the table keeps its single row.
  prompts().answerNo();
  EXPECT_TRUE(chair::settleEntriesBeforeExit());
  EXPECT_FALSE(w.Adodc1.hasPendingChanges());
  EXPECT_EQ(stored("ID"), QStringList{"1"});

  // The first answer goes to the number of rows, the second to the question on leaving. The new
  // row is 新1 again, since the earlier one was dropped and the plain ID 1 does not count as a
  // temporary number.
  prompts().answerText("1").answerYes();
  w.mnuAdd_Click();
  EXPECT_TRUE(chair::settleEntriesBeforeExit());
  EXPECT_EQ(stored("ID"), (QStringList{"1", "新1"}));
  EXPECT_EQ(prompts().prompts().back().text, "报名表尚有未保存的修改，现在保存吗？");
}

TEST_F(EntriesTest, TheMainWindowLoadsTheEntriesAndNeverDropsThemWithoutAsking) {
  // Settings outlast a run, so the section is removed first; otherwise the check that nothing was
  // stored before the question could find an old value.
  ui::SettingsStore().remove(QStringLiteral("Sections"));
  entry("1", "甲", "男", "一中", "甲组", "100米");
  chair::FrmChair& main = chair::loadForm<chair::FrmChair>();
  ASSERT_TRUE(main.loadSucceeded());
  // Loading the main window loads the entries window too, hidden, and that form is the one the
  // menu command shows.
  FrmApply* w = chair::loadedForm<FrmApply>();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isHidden());
  EXPECT_TRUE(main.mnuApply->isEnabled());
  EXPECT_TRUE(main.mnuJX->isEnabled());
  main.mnuApply_Click();
  EXPECT_FALSE(w->isHidden());
  EXPECT_TRUE(w->model->isColumnHidden(w->Adodc1.fieldCount() - 1));

  prompts().answerText("1");
  w->mnuAdd_Click();
  prompts().clear();
  // The Yes confirms leaving, the Cancel answers the question about the entries. The whole exit is
  // then called off and the main window stays loaded.
  prompts().answerYes().answerCancel();
  main.MNUEXIT_Click();
  settle();
  ASSERT_EQ(chair::loadedForm<chair::FrmChair>(), &main);
  EXPECT_EQ(texts().last(), "报名表尚有未保存的修改，现在保存吗？");
  EXPECT_FALSE(ui::SettingsStore().contains("Sections/Xiangs"));  // asked before the counts

  // With Yes to both, the entries are written, the counts are stored and the main window is
  // unloaded; main must not be used after settle.
  prompts().answerYes().answerYes();
  main.MNUEXIT_Click();
  settle();
  EXPECT_EQ(chair::loadedForm<chair::FrmChair>(), nullptr);
  EXPECT_EQ(stored("ID"), (QStringList{"1", "新1"}));
  EXPECT_TRUE(ui::SettingsStore().contains("Sections/Xiangs"));
}

TEST_F(EntriesTest, ConfirmedCatalogueReachesTheLoadedEntriesWindow) {
  FrmApply& w = apply();
  chair::VozerModule& m = chair::vz();
  // The catalogue is changed in the shared module while the window is already loaded. Element 0 of
  // each list is the blank filler, so a count of 1 covers just the name behind it.
  m.eventCount = 1;
  m.eventCodes = QStringList{QString(), "跳高"};
  m.groupCount = 1;
  m.groupCodes = QStringList{QString(), "丙组"};
  chair::refreshApplyLists();
  EXPECT_EQ(items(w.CmbXiang), (QStringList{"跳高"}));
  EXPECT_EQ(items(w.CmbZu), (QStringList{"丙组"}));
  // Refreshing replaces the events and groups but leaves the units and their count as the window
  // loaded them.
  EXPECT_EQ(items(w.CmbUnit), (QStringList{"一中", "二中"}));
  EXPECT_EQ(m.unitCount, 2);
}
