// The events, groups and units windows through their handlers, with the
// scripted prompter answering and recording every message.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTableView>

#include "chair/forms.h"
#include "chair/meet/FrmHelp.h"
#include "chair/meet/FrmUnit.h"
#include "chair/meet/FrmXiang.h"
#include "chair/meet/FrmZu.h"
#include "chair/meet/catalogue.h"
#include "chair/meet/start_up.h"
#include "chair/meet/master_rules.h"
#include "common/FrmDL.h"
#include "data/delivered_db.h"
#include "disk_room.h"
#include "meet_fixture.h"
#include "other_version.h"
#include "test_env.h"
#include "platform/db/recordset_model.h"

using namespace chair;

namespace {
// The match is exact because one standard name can begin another, as 100米 begins 100米栏. A failed
// ASSERT leaves only this helper, so the calling test carries on with the old choice.
void chooseStandard(FrmXiang& w, const QString& name) {
  const auto items = w.LstXiang->findItems(name, Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  w.LstXiang->setCurrentItem(items.first());
}

// Replaces the grid's selection, which is separate from the recordset's current row. The delete
// buttons work on the selection, while the move and note buttons work on the current row, so tests
// set each of them on purpose.
void selectRows(db::RecordsetModel* model, db::Recordset& rs, const QList<int>& positions) {
  model->clearSelection();
  for (int p : positions) model->addToSelection(rs.bookmarkAt(p));
}

// After a button moved or added a row, the grid shows it as its current and
// only selected row, the current cell in a column the user sees.
void expectShown(db::RecordsetModel* model, int row) {
  EXPECT_EQ(model->selectedPositions(), QList<int>{row});
  const QModelIndex current = model->view()->currentIndex();
  EXPECT_EQ(current.row(), row);
  EXPECT_FALSE(model->isColumnHidden(current.column())) << current.column();
  EXPECT_TRUE(model->view()->selectionModel()->isRowSelected(row, QModelIndex()));
}
}  // namespace

// ---------------------------------------------------------------- events

class EventsWindow : public MeetTest {
 protected:
  // The defaults describe a plain event: capacity 0 and a Null note. Passing a Null code makes a
  // row whose code has not been filled in.
  void addEvent(const QVariant& code, const QVariant& capacity = 0, const QVariant& note = QVariant()) {
    insert("项目", {"项目码", "小组容量", "备注"}, {code, capacity, note});
  }
};

TEST_F(EventsWindow, LoadBuildsEventCodes) {
  addEvent(" 100米 ");
  addEvent("   ");
  addEvent("跳远");
  vz().eventCount = 18;  // as read from the settings store
  FrmXiang& w = loadForm<FrmXiang>();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(vz().eventCount, 3);
  // Slot 0 is unused and the blank row keeps an empty slot, so index i is the event in row i.
  // Dropping blanks would shift 跳远 from 3 to 2 and break that link.
  EXPECT_EQ(vz().eventCodes, (QStringList{QString(), "100米", QString(), "跳远"}));
  // These are the three spare columns, 备用1 to 备用3; the capacity in column 4 stays visible.
  for (int c = 1; c <= 3; ++c) EXPECT_TRUE(w.model->isColumnHidden(c));
  EXPECT_FALSE(w.model->isColumnHidden(4));
  EXPECT_EQ(w.windowTitle(), "项目");
  EXPECT_EQ(w.LstXiang->count(), 28);
  EXPECT_EQ(w.LstXiang->item(27)->text(), "少女乙组四项");
}

TEST_F(EventsWindow, AddNumbersNewCodesAfterTheLargest) {
  struct Case {
    QStringList codes;
    QString expected;
  } cases[] = {
      {{}, "项目1"},
      {{"项目3", "跳远"}, "项目4"},
      {{"100米", "4*400米"}, "项目401"},
  };
  // The new number is one above the largest number found in the existing codes, not just in those
  // starting with 项目. 4*400米 contains 400, which gives 项目401, and an empty table starts at 1.
  for (const Case& c : cases) {
    QList<QVariant> codes;
    for (const QString& s : c.codes) codes << s;
    EXPECT_EQ(newEventCode(codes), c.expected) << c.codes.join(',').toStdString();
  }

  addEvent("项目3");
  FrmXiang& w = loadForm<FrmXiang>();
  w.CmdAdd_Click();
  // The second click must already count the row added by the first, although that row may still be
  // pending: 项目3 leads to 4 and then to 5, not to 4 twice.
  w.CmdAdd_Click();
  expectShown(w.model, 2);
  w.Adodc1.moveFirst();  // stores the new row
  EXPECT_EQ(column("项目", "项目码"), (QStringList{"项目3", "项目4", "项目5"}));
  EXPECT_EQ(column("项目", "小组容量"), (QStringList{"0", "0", "0"}));
  EXPECT_EQ(column("项目", "备注"), (QStringList{"<null>", "<null>", "<null>"}));
}

TEST_F(EventsWindow, InsertFromTheList) {
  addEvent(QVariant());
  addEvent("跳高");
  FrmXiang& w = loadForm<FrmXiang>();

  // Nothing is chosen in the list yet, so this click stops at the first check and never gets to
  // the missing row.
  w.CmdIns_Click();
  chooseStandard(w, "男子十项");
  w.CmdIns_Click();  // the load left no current row
  EXPECT_EQ(prompts().texts(),
            (QStringList{"先选取左表内项目,才能将项目码添入到右侧项目表!",
                         "右侧项目表没有选定内容!先要点击添加按钮添加项目,再用鼠标在右表内指定项目行!"}));

  prompts().clear();
  w.Adodc1.setAbsolutePosition(0);
  w.CmdIns_Click();  // a Null code is written without a question
  EXPECT_EQ(prompts().texts(),
            (QStringList{"对于该全能项目，请在其备注栏内输入十项的项目码，各项之间以一个%号相连！"}));

  prompts().clear();
  chooseStandard(w, "跳远");
  w.Adodc1.setAbsolutePosition(1);
  // The same overwrite is refused first and accepted next. Two questions with one final change
  // show that No left the row alone.
  prompts().answerNo();
  w.CmdIns_Click();
  prompts().answerYes();
  w.Adodc1.setAbsolutePosition(1);
  w.CmdIns_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"右侧项目表选定的当前项目码已存在,覆盖该码吗?",
                                            "右侧项目表选定的当前项目码已存在,覆盖该码吗?"}));
  // Leaving the row stores the pending edit, so the table can be read from the database
  // afterwards.
  w.Adodc1.moveFirst();
  EXPECT_EQ(column("项目", "项目码"), (QStringList{"男子十项", "跳远"}));
}

TEST_F(EventsWindow, NoteButtonBuildsTheCombinedNote) {
  addEvent("女子七项");
  addEvent("跳远");
  FrmXiang& w = loadForm<FrmXiang>();
  w.Adodc1.setAbsolutePosition(0);
  // Row 1 is selected while row 0 is current. The note must go to row 0, and the selection must
  // then follow it there.
  selectRows(w.model, w.Adodc1, {1});
  for (const char* name : {"100米栏", "100米", "100米栏"}) {
    chooseStandard(w, QString::fromUtf8(name));
    w.CmdBz_Click();
  }
  expectShown(w.model, 0);
  // The third is refused: 100米栏 is held. 100米 was taken although 100米栏
  // already stood in the note.
  EXPECT_EQ(w.Adodc1.value("备注").toString(), "%100米栏%100米%");
  EXPECT_EQ(prompts().texts(), (QStringList{"该全能项目的备注中,已包含分项100米栏"}));

  prompts().clear();
  w.Adodc1.setAbsolutePosition(1);
  chooseStandard(w, "铅球");
  w.CmdBz_Click();
  EXPECT_EQ(prompts().texts(),
            (QStringList{"只有全能项目才可以输入备注栏,当前行项目码: 跳远 不被认为是全能项目。"}));
  // The refused note leaves the field Null and not an empty text.
  EXPECT_TRUE(w.Adodc1.value("备注").isNull());

  prompts().clear();
  w.LstXiang->clearSelection();
  w.CmdBz_Click();
  // Stepping past the last record leaves no current row, which brings up the second message once a
  // list item is chosen.
  w.Adodc1.moveLast();
  w.Adodc1.moveNext();
  chooseStandard(w, "铅球");
  w.CmdBz_Click();
  EXPECT_EQ(prompts().texts(),
            (QStringList{"先选取可选项目,才能将项目码添入到右侧项目表!", "右侧项目表没有选定内容!"}));
  EXPECT_EQ(column("项目", "备注"), (QStringList{"%100米栏%100米%", "<null>"}));
}

TEST_F(EventsWindow, DeleteAsksForTheSelectedRows) {
  addEvent("100米");
  addEvent("200米");
  addEvent("跳远");
  FrmXiang& w = loadForm<FrmXiang>();
  // With nothing selected the button does nothing, not even ask.
  w.CmdDel_Click();
  EXPECT_TRUE(prompts().prompts().isEmpty());

  // The rows are not adjacent, so deleting the first must not shift which record the second one
  // means.
  selectRows(w.model, w.Adodc1, {0, 2});
  prompts().answerNo();
  w.CmdDel_Click();
  EXPECT_EQ(column("项目", "项目码").size(), 3);
  prompts().answerYes();
  w.CmdDel_Click();
  ASSERT_EQ(prompts().prompts().size(), 2);
  // Index 1 is the question answered with Yes; the one at index 0 was refused and left the three
  // rows in place.
  EXPECT_EQ(prompts().prompts()[1].text, "确认要删除所选的  2 个项目吗?");
  EXPECT_EQ(prompts().prompts()[1].title, "Edit records");
  EXPECT_EQ(column("项目", "项目码"), (QStringList{"200米"}));
  // The open recordset must drop the rows as well, not just the table behind it.
  EXPECT_EQ(w.Adodc1.recordCount(), 1);
}

TEST_F(EventsWindow, ConfirmChecksCodesAndBuildsCombinedEvents) {
  addEvent("100米", 8);
  addEvent("男子五项", 0, "%100米%跳远%铅球%跳高%400米%");
  // Seven sub-events are expected but two are given, which draws the warning about the count. The
  // next event has seven names but no opening mark, which draws the one about the format.
  addEvent("女子七项", QVariant(), "%100米%跳远%");
  addEvent("少男七项", 0, "100米%跳远%铅球%跳高%400米%200米%800米%");
  addEvent("跳远", " ", "%跳远%");
  FrmXiang& w = loadForm<FrmXiang>();
  // Loading alone keeps the window hidden, so it is shown here to make the visibility checks after
  // No and Yes mean something.
  showForm<FrmXiang>();
  prompts().answerNo();
  w.CmdOK_Click();
  EXPECT_EQ(prompts().texts(),
            (QStringList{"警示:全能项目 女子七项 的备注栏格式不对,请检查全能项数!",
                         "警示:全能项目 少男七项 的备注栏格式不对,要求以一个%号开头,一个%号结尾,各单项间以一个%号相隔",
                         "提示：跳远非全能项目，其备注栏必须为空！",
                         "系统已接受  5个项目及其名称的设定，现在要关闭项目窗口吗？"}));
  EXPECT_TRUE(w.isVisible());  // No leaves it open
  const VozerModule& m = vz();
  // One entry per event after the unused slot 0. A Null capacity and a blank one both read as 0
  // and are not refused.
  EXPECT_EQ(m.HeatSizeList, (QVector<int>{0, 8, 0, 0, 0, 0}));
  // Warnings do not keep an event out: the two combined events with faulty notes are counted along
  // with the correct one.
  ASSERT_EQ(m.allRoundCount, 3);
  EXPECT_EQ(m.AllRoundDef[1].name, "男子五项");
  EXPECT_EQ(m.AllRoundDef[1].subCount, 5);
  QStringList subs;
  for (int j = 1; j <= 5; ++j) subs << m.AllRoundDef[1].subCodes[j].trimmed();
  EXPECT_EQ(subs, (QStringList{"100米", "跳远", "铅球", "跳高", "400米"}));
  EXPECT_EQ(m.AllRoundDef[1].subCodes[1].size(), 10);
  // The reader took the first character of the unmarked note for its opening mark, so 100米 is held
  // as 00米.
  EXPECT_EQ(m.AllRoundDef[3].subCodes[1].trimmed(), "00米");

  prompts().clear();
  prompts().answerYes();
  w.CmdOK_Click();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(EventsWindow, ConfirmStopsAtTheFirstFault) {
  struct Case {
    QList<QVariant> codes;
    QString message;
  } cases[] = {
      {{QVariant(), "跳远", "跳远"}, "提示：尚有空白的项目码！"},
      {{"跳远", " 跳远 ", "   "}, "提示:有同名项目!跳远"},
      {{"100米", "女子7项"}, "女子7项子项目数不在1到10合法范围内!"},
  };
  // Rows are checked in order and the first faulty one decides the message. In the first case the
  // blank code in row 1 comes before the repeated 跳远; in the second the repeat in row 2 comes
  // before the blank in row 3. Codes are compared trimmed. 女子7项 is a combined event whose count
  // reads 0, below the allowed 1.
  for (const Case& c : cases) {
    QList<EventRowValues> rows;
    for (const QVariant& code : c.codes) rows << EventRowValues{code, 0, QVariant()};
    VozerModule m;
    m.allRoundCount = 4;  // from an earlier confirmation
    const Confirmation conf = confirmEventRows(rows, m);
    EXPECT_TRUE(conf.stopped);
    EXPECT_EQ(conf.messages, QStringList{c.message});
    // The count covers the whole table even when the check stops part of the way through.
    EXPECT_EQ(m.eventCount, c.codes.size());
  }

  // A stored capacity that is no number stops it after the codes, naming its
  // event; HeatSizeList and the combined events stay.
  {
    VozerModule m;
    m.allRoundCount = 4;
    m.HeatSizeList = {0, 5};
    const Confirmation conf =
        confirmEventRows({{"100米", 8, QVariant()}, {"400米", "８", QVariant()}, {"男子五项", 0, "%a%"}}, m);
    EXPECT_TRUE(conf.stopped);
    EXPECT_EQ(conf.messages, QStringList{unreadableCapacityMessage("400米", "８", "请改正后再确定！")});
    // The first event's capacity of 8 was readable, yet it is not in the list either: a stop
    // leaves the old list whole and not half replaced.
    EXPECT_EQ(m.HeatSizeList, (QVector<int>{0, 5}));
    EXPECT_EQ(m.allRoundCount, 4);
  }

  // Through the window: no closing question after a stop, nothing rebuilt
  // beyond the codes.
  addEvent("跳远");
  addEvent("跳远");
  FrmXiang& w = loadForm<FrmXiang>();
  vz().HeatSizeList = {0, 5};
  // No answer is queued, because a stopped confirmation must not ask whether to close.
  w.CmdOK_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"提示:有同名项目!跳远"}));
  EXPECT_EQ(vz().HeatSizeList, (QVector<int>{0, 5}));
}

// A capacity typed into the grid is refused unless plain digits: "８" from a
// full-width input method would read 0 and make 100米 a field event.
TEST_F(EventsWindow, TypedCapacityIsRefusedUnlessPlainDigits) {
  addEvent("100米", 8);
  FrmXiang& w = loadForm<FrmXiang>();
  const QModelIndex capacity = w.model->index(0, w.Adodc1.fieldIndex("小组容量"));
  for (const char* typed : {"８", "8人", "8.5", "-8"}) {
    prompts().clear();
    // The refusal happens on entry, so setData reports false and the user gets a message quoting
    // what was typed.
    EXPECT_FALSE(w.model->setData(capacity, QString::fromUtf8(typed))) << typed;
    EXPECT_EQ(prompts().texts(), QStringList{typedCapacityRefusal(QString::fromUtf8(typed))}) << typed;
  }
  // Storing after the refusals shows that none of the typed texts was left pending in the row: the
  // capacity is still 8.
  ASSERT_TRUE(w.Adodc1.update());
  EXPECT_EQ(column("项目", "小组容量"), QStringList{"8"});
  prompts().clear();
  EXPECT_TRUE(w.model->setData(capacity, "6"));
  EXPECT_TRUE(prompts().texts().isEmpty());
  ASSERT_TRUE(w.Adodc1.update());
  EXPECT_EQ(column("项目", "小组容量"), QStringList{"6"});
}

TEST_F(EventsWindow, ConfirmOfAnEmptyTable) {
  FrmXiang& w = loadForm<FrmXiang>();
  vz().HeatSizeList = {0, 5};
  prompts().answerYes();
  w.CmdOK_Click();
  // An empty table is a notice and not a stop, so the closing question still follows. The event
  // count becomes 0, while the earlier capacity list is kept.
  EXPECT_EQ(prompts().texts(), (QStringList{"提示：当前项目数为零！",
                                            "系统已接受  0个项目及其名称的设定，现在要关闭项目窗口吗？"}));
  EXPECT_EQ(vz().eventCount, 0);
  EXPECT_EQ(vz().HeatSizeList, (QVector<int>{0, 5}));
}

// ---------------------------------------------------------------- groups

class GroupsWindow : public MeetTest {};

TEST_F(GroupsWindow, AddRefusesEmptyAndRepeatedNames) {
  insert("分组", {"组码"}, {"少年男子"});
  insert("分组", {"组码"}, {"少年女子"});
  FrmZu& w = loadForm<FrmZu>();
  EXPECT_EQ(vz().groupCount, 2);
  // Loading fills the list of groups from the table in row order, again with slot 0 unused.
  EXPECT_EQ(vz().groupCodes, (QStringList{QString(), "少年男子", "少年女子"}));

  w.Combo1->setEditText("  ");
  w.CmdAdd_Click();
  w.Combo1->setEditText("少年女子");
  w.CmdAdd_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"选手分组名称不能为空！", " 已存在同名分组，不能添加！"}));
  // Besides refusing the name, the button moves to the row that already holds it, here position 1.
  EXPECT_EQ(w.Adodc1.absolutePosition(), 1);  // the grid shows the existing group

  // The apostrophe would end a text literal if the name were pasted into an SQL statement. It must
  // arrive unchanged, with the outer spaces trimmed.
  w.Combo1->setEditText(" O'Brien组 ");
  w.CmdAdd_Click();
  expectShown(w.model, 2);
  // Moves off the new row so that it is stored before the table is read.
  w.Adodc1.moveFirst();
  EXPECT_EQ(column("分组", "组码"), (QStringList{"少年男子", "少年女子", "O'Brien组"}));
}

TEST_F(GroupsWindow, MovesExchangeCodesAndFollowTheGroup) {
  // The spare column carries a mark made from each group's name, which later shows whether whole
  // rows or just the codes were exchanged.
  for (const char* g : {"少年男子", "少年女子", "青年男子"}) insert("分组", {"组码", "备用1"}, {g, QString(g) + "x"});
  FrmZu& w = loadForm<FrmZu>();
  w.Adodc1.setAbsolutePosition(1);
  // Two rows are selected on purpose: the move acts on the current row alone and must narrow the
  // selection to it.
  selectRows(w.model, w.Adodc1, {0, 1});
  w.CmdDown_Click();
  EXPECT_EQ(column("分组", "组码"), (QStringList{"少年男子", "青年男子", "少年女子"}));
  // The marks stay where they were, so a move exchanges the codes between two rows and leaves the
  // other columns in place. The units window differs: there all the values travel together.
  EXPECT_EQ(column("分组", "备用1"), (QStringList{"少年男子x", "少年女子x", "青年男子x"}));
  EXPECT_EQ(w.Adodc1.absolutePosition(), 2);
  expectShown(w.model, 2);
  // At the last row the button changes nothing and gives no message; the same holds for moving up
  // from the first row below.
  w.CmdDown_Click();  // already last
  EXPECT_EQ(w.Adodc1.absolutePosition(), 2);
  w.CmdUP_Click();
  EXPECT_EQ(column("分组", "组码"), (QStringList{"少年男子", "少年女子", "青年男子"}));
  EXPECT_EQ(w.Adodc1.absolutePosition(), 1);
  expectShown(w.model, 1);
  w.Adodc1.moveFirst();
  w.CmdUP_Click();
  EXPECT_EQ(w.Adodc1.absolutePosition(), 0);
  EXPECT_EQ(column("分组", "组码"), (QStringList{"少年男子", "少年女子", "青年男子"}));
  EXPECT_TRUE(prompts().prompts().isEmpty());
}

TEST_F(GroupsWindow, ConfirmAndDelete) {
  insert("分组", {"组码"}, {"少年男子"});
  // The leading space makes the stored values differ, but the check compares trimmed names and
  // must still find the repeat.
  insert("分组", {"组码"}, {" 少年男子"});
  FrmZu& w = loadForm<FrmZu>();
  w.Command1_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"提示:有同名分组!少年男子"}));

  prompts().clear();
  selectRows(w.model, w.Adodc1, {1});
  prompts().answerYes();
  w.CmdDel_Click();
  // Each click takes its own queued answer: this Yes is for the closing question, the one before
  // it was for the deletion.
  prompts().answerYes();
  w.Command1_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"确认要删除所选的  1 个分组吗?",
                                            "系统已接受  1个组码及其名称的设定，现在要关闭分组窗口吗？"}));
  EXPECT_EQ(vz().groupCount, 1);

  prompts().clear();
  selectRows(w.model, w.Adodc1, {0});
  prompts().answerYes();
  w.CmdDel_Click();
  prompts().answerNo();
  w.Command1_Click();
  // Skips the deletion question to compare the confirmation alone. As with events, zero groups
  // give a notice and the closing question still follows.
  EXPECT_EQ(prompts().texts().mid(1), (QStringList{"提示：分组数为零！",
                                                   "系统已接受  0个组码及其名称的设定，现在要关闭分组窗口吗？"}));
}

// ---------------------------------------------------------------- units

class UnitsWindow : public MeetTest {
 protected:
  // Name and code may be Null, to build the unfinished rows that a user can leave in the grid. The
  // password is Null unless a test needs one that must be kept.
  void addUnit(const QVariant& name, const QVariant& code, const QVariant& password = QVariant()) {
    insert("单位", {"单位名称", "代号", "报名密码"}, {name, code, password});
  }
};

TEST_F(UnitsWindow, AddRefusals) {
  addUnit("第一中学", "01");
  FrmUnit& w = loadForm<FrmUnit>();
  struct Case {
    const char* name;
    const char* code;
    const char* message;
  } cases[] = {
      {"", "02", "要添加的单位名称或代号不能为空！"},
      {"实验中学", " ", "要添加的单位名称或代号不能为空！"},
      {"实验中学", "1", "提示:代号不合法，要求输入两位数代号。"},
      {"实验中学", "123", "提示:代号不合法，要求输入两位数代号。"},
      {"实验中学", "1A", "提示:代号不合法，要求输入两位数代号。"},
      {"实验中学", "０２", "提示:代号不合法，要求输入两位数代号。"},
      {"第一中学", "02", " 表中已有同名单位！"},
      {"实验中学", "01", " 表中已存在该代号！"},
  };
  // Each case breaks one rule while its other field is valid, so the expected message can come
  // from that rule alone. Spaces count as empty, full-width digits are no valid code, and a
  // repeated name and a repeated code are told apart.
  for (const Case& c : cases) {
    prompts().clear();
    w.TxtName->setText(QString::fromUtf8(c.name));
    w.TxtDH->setText(QString::fromUtf8(c.code));
    w.CmdAdd_Click();
    EXPECT_EQ(prompts().texts(), QStringList{QString::fromUtf8(c.message)}) << c.name << c.code;
  }
  // None of the refusals may leave a half-made row behind.
  EXPECT_EQ(w.Adodc1.recordCount(), 1);

  prompts().clear();
  w.TxtName->setText(" 实验中学 ");
  w.TxtDH->setText("02");
  w.CmdAdd_Click();
  EXPECT_TRUE(prompts().texts().isEmpty());
  EXPECT_EQ(w.Adodc1.absolutePosition(), 1);
  expectShown(w.model, 1);
  EXPECT_EQ(rows("单位", {"单位名称", "代号"}),
            (QList<QVariantList>{{"第一中学", "01"}, {"实验中学", "02"}}));
}

TEST_F(UnitsWindow, MovesCarryAllValuesTogether) {
  // Every column differs between the rows, and the third has a Null department and a total of 0,
  // so a value that is lost, mixed up or turned from Null into text would show.
  insert("单位", {"单位名称", "代号", "部门", "总分", "名次", "报名密码"}, {"A", "01", "a", 1.5, "3", "pa"});
  insert("单位", {"单位名称", "代号", "部门", "总分", "名次", "报名密码"}, {"B", "02", "b", 2.0, "2", "pb"});
  insert("单位", {"单位名称", "代号", "部门", "总分", "名次", "报名密码"}, {"C", "03", QVariant(), 0, "1", "pc"});
  const QStringList all{"单位名称", "代号", "部门", "总分", "名次", "报名密码"};
  const auto original = rows("单位", all);
  FrmUnit& w = loadForm<FrmUnit>();
  w.Adodc1.setAbsolutePosition(1);
  w.CmdDown_Click();
  // Row 1 moves down, so the order becomes 0, 2, 1 with each row complete. Moving up again must
  // restore the original exactly.
  EXPECT_EQ(rows("单位", all), (QList<QVariantList>{original[0], original[2], original[1]}));
  EXPECT_EQ(w.Adodc1.absolutePosition(), 2);
  expectShown(w.model, 2);
  w.CmdUP_Click();
  EXPECT_EQ(rows("单位", all), original);
  EXPECT_EQ(w.Adodc1.absolutePosition(), 1);
  expectShown(w.model, 1);
  EXPECT_TRUE(prompts().texts().isEmpty());

  // The row at position 1 has a neighbour below it, so the refusal comes from the blank name and
  // not from the edge of the table.
  w.Adodc1.setValue("单位名称", " ");
  w.CmdDown_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"单位名称不能为空！"});
}

TEST_F(UnitsWindow, ConfirmCleansNamesAndGivesPasswords) {
  // The line break inside the name becomes a space and the trailing space goes, giving 第一 中学. The
  // cleaned name is written back to the table.
  addUnit("第一\n中学 ", "01");
  addUnit("第二中学", "02", "keep");
  // A password of spaces counts as missing and is replaced, while the one reading keep must
  // survive.
  addUnit("第三中学", "03", "  ");
  FrmUnit& w = loadForm<FrmUnit>();
  // No keeps the window open, but names and passwords are stored all the same: the answer is about
  // closing, not about saving.
  prompts().answerNo();
  w.CmdOK_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"系统已接受  3个单位及其名称的设定，现在要关闭单位窗口吗？"});
  EXPECT_EQ(column("单位", "单位名称"), (QStringList{"第一 中学", "第二中学", "第三中学"}));
  const QStringList passwords = column("单位", "报名密码");
  // A new password is the unit's two-digit code followed by six drawn digits, eight characters in
  // all.
  EXPECT_TRUE(QRegularExpression("^01\\d{6}$").match(passwords[0]).hasMatch()) << passwords[0].toStdString();
  EXPECT_EQ(passwords[1], "keep");
  EXPECT_TRUE(QRegularExpression("^03\\d{6}$").match(passwords[2]).hasMatch());
  EXPECT_EQ(vz().unitCount, 3);
  EXPECT_EQ(vz().unitNames, (QStringList{QString(), "第一 中学", "第二中学", "第三中学"}));
  EXPECT_TRUE(w.Adodc1.isOpen());
  EXPECT_EQ(w.Adodc1.recordCount(), 3);
}

TEST_F(UnitsWindow, PasswordsComeFromTheSystemSource) {
  // Drawn digits differ between units: no two of many are alike by chance of
  // a clock seed.
  QSet<QString> seen;
  // Fifty draws from a million possible endings could repeat by chance, so the check below allows
  // a few repeats instead of demanding fifty different values.
  for (int i = 0; i < 50; ++i) seen.insert(newEntryPassword("01", *QRandomGenerator::system()).toString());
  EXPECT_GT(seen.size(), 45);
  // Without a code there is no prefix, so the result is Null and not six bare digits.
  EXPECT_TRUE(newEntryPassword(QVariant(), *QRandomGenerator::system()).isNull());
  EXPECT_EQ(newEntryPassword(" 07 ", *QRandomGenerator::system()).toString().left(2), "07");
}

TEST_F(UnitsWindow, ConfirmStopsButKeepsWhatItStored) {
  struct Case {
    QList<QPair<QVariant, QVariant>> units;
    QString message;
  } cases[] = {
      {{{"甲", "01"}, {QVariant(), "02"}}, "提示：尚有空白的单位名称！"},
      {{{"甲", "1"}, {"乙", "02"}}, "提示:尚有代号 1 不合法，要求输入两位数字代号。(0-9)"},
      {{{"甲", "01"}, {"乙", "01"}}, "提示:有同名代号!01"},
      {{{"甲", "01"}, {" 甲", "02"}}, "提示:有单位名称同名!甲"},
  };
  for (const Case& c : cases) {
    QList<UnitRowValues> rows;
    // Names are cleaned before the check, so " 甲" meets 甲 as the same name. The code is passed on
    // as given.
    for (const auto& [name, code] : c.units) rows << UnitRowValues{cleanUnitName(name), code};
    VozerModule m;
    const Confirmation conf = confirmUnitRows(rows, m);
    EXPECT_TRUE(conf.stopped);
    EXPECT_EQ(conf.messages, QStringList{c.message});
    // Wherever the check stops, the count must match the names actually listed, leaving out slot
    // 0. A count that ran ahead would send readers past the end of the list.
    EXPECT_EQ(m.unitCount, m.unitNames.size() - 1);
  }

  addUnit("甲", "01");
  addUnit("乙", "01");
  addUnit(QVariant(), QVariant());
  FrmUnit& w = loadForm<FrmUnit>();
  w.CmdOK_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"提示:有同名代号!01"});
  // The stop at the repeated code does not undo the passwords: both units that have a code got
  // one, even the second, where the check failed.
  const QStringList passwords = column("单位", "报名密码");
  EXPECT_EQ(passwords[0].left(2), "01");
  EXPECT_EQ(passwords[1].left(2), "01");
  EXPECT_EQ(passwords[2], "<null>");  // no code, no password
  // The check stopped at the second of three rows, so the count is 2 here. The events check
  // differs by counting the whole table.
  EXPECT_EQ(vz().unitCount, 2);
}

TEST_F(UnitsWindow, EmptyTableAndColumnWidths) {
  FrmUnit& w = loadForm<FrmUnit>();
  prompts().answerYes();
  showForm<FrmUnit>();
  w.CmdOK_Click();
  EXPECT_EQ(prompts().texts(),
            (QStringList{"提示：单位数为零！", "系统已接受  0个单位及其名称的设定，现在要关闭单位窗口吗？"}));
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(vz().unitCount, 0);

  w.CmdHide_Click();
  // The columns are narrowed to a width of 2 and not hidden, and the other button brings them back
  // to 66.
  for (int c = 2; c <= 4; ++c) EXPECT_EQ(w.model->columnWidth(c), 2);
  w.Cmdshow_Click();
  for (int c = 2; c <= 4; ++c) EXPECT_EQ(w.model->columnWidth(c), 66);
}

TEST_F(UnitsWindow, DeleteLeavesTheCatalogueUntilConfirmed) {
  addUnit("甲", "01");
  addUnit("乙", "02");
  FrmUnit& w = loadForm<FrmUnit>();
  // This first confirmation fills the catalogue with both units, even though the window stays
  // open.
  prompts().answerNo();
  w.CmdOK_Click();
  selectRows(w.model, w.Adodc1, {0});
  prompts().answerYes();
  w.CmdDel_Click();
  EXPECT_EQ(prompts().texts().last(), "确认要删除所选的  1 个单位吗?");
  EXPECT_EQ(column("单位", "单位名称"), QStringList{"乙"});
  // The table has one unit left, but the count stays at 2 until the next confirmation reads the
  // rows again.
  EXPECT_EQ(vz().unitCount, 2);
}

// ---------------------------------------------------------------- help

TEST_F(MeetTest, HelpPageShowsTheWorkflow) {
  FrmHelp& h = showForm<FrmHelp>();
  EXPECT_EQ(h.windowTitle(), "Tarvex帮助");
  const QStringList texts = h.texts();
  // The texts are compared whole, so the trailing spaces in two of them are part of what is
  // expected.
  for (const char* t : {"开始", "输入项目表 ", "输入单位表 ", "输入分组表", "生成检录进程表", "结束",
                        "注:流程中虚线部分由检录处和赛场工作站完成。"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
  EXPECT_EQ(texts.first(),
            "详细使用手册请参阅安装光盘内的《Tarvex使用说明书》有图解，近60页。这里简介主席台软件工作流程:");
  h.close();
  settle();
  EXPECT_EQ(loadedForm<FrmHelp>(), nullptr);
}

// The chair started on databases of another version: the start ends with
// the one message naming the file, the table and the column, before any
// window shows, and each file is as it was. A file emptied or written over
// ends it the same way, told as empty or damaged. The delivered files start.
TEST_F(MeetTest, ADatabaseOfAnotherVersionEndsTheStartUntouched) {
  using data::DeliveredDb;
  // Returns the table's delivered columns without one of them, so that a single missing column is
  // the fault under test.
  const auto without = [](DeliveredDb which, const QString& table, const QString& column) {
    QStringList c = data::tableColumns(which, table);
    c.removeAll(column);
    return c;
  };
  // The names are the right ones in reverse order: 评分 comes first where 秒数 belongs. This shows
  // that the start checks the position of the columns here and not just their presence.
  QStringList outOfOrder = data::tableColumns(DeliveredDb::QN, "男子100米");
  std::reverse(outOfOrder.begin(), outOfOrder.end());
  const struct {
    DeliveredDb which;
    QString table;
    QStringList columns;  // none: the file lacks the table
    QString told;         // %1 the file; empty: the start goes on
    std::optional<QByteArray> bytes = std::nullopt;  // the whole file instead
  } cases[] = {
      {DeliveredDb::Chair, "单位", without(DeliveredDb::Chair, "单位", "代号"),
       "数据库文件“%1”中的表“单位”缺少“代号”列，可能是其他版本的数据库。"},
      {DeliveredDb::Chair, "项目", without(DeliveredDb::Chair, "项目", "小组容量"),
       "数据库文件“%1”中的表“项目”缺少“小组容量”列，可能是其他版本的数据库。"},
      {DeliveredDb::Chair, "预备进程", without(DeliveredDb::Chair, "预备进程", "属性"),
       "数据库文件“%1”中的表“预备进程”缺少“属性”列，可能是其他版本的数据库。"},
      {DeliveredDb::Chair, "分组", {}, "数据库文件“%1”中缺少表“分组”，可能是其他版本的数据库。"},
      {DeliveredDb::QN, "男子100米", outOfOrder,
       "数据库文件“%1”中的表“男子100米”的第1列应为“秒数”，却是“评分”，可能是其他版本的数据库。"},
      {DeliveredDb::Chair, "", {}, "数据库文件“%1”是空文件，可能已损坏。", QByteArray()},
      {DeliveredDb::QN, "", {}, "数据库文件“%1”已损坏。", QByteArray(4096, 'x')},
      {DeliveredDb::Chair, "", {}, ""},
  };
  const QByteArray savedFolder = qgetenv("VOZER_FOLDER");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told.toStdString());
    prompts().clear();
    // Every case gets its own folder with freshly prepared databases, so damage done for one case
    // cannot reach the next.
    const QString start = testenv::freshDir("vozer");
    qputenv("VOZER_FOLDER", start.toLocal8Bit());
    QString error;
    ASSERT_TRUE(prepareDatabases(start, &error)) << error.toStdString();
    const QString path = QDir(start).filePath(data::deliveredFileName(c.which));
    if (!c.table.isEmpty()) ASSERT_TRUE(testenv::replaceTable(path, c.table, c.columns));
    if (c.bytes) ASSERT_TRUE(testenv::replaceBytes(path, *c.bytes));
    // Contents and folder listing are taken after the damage and just before the start, so a later
    // difference can come from the start alone.
    const QByteArray before = testenv::bytesOf(path);
    const QStringList entries = testenv::entriesOf(start);

    // A null result means that the start was refused; otherwise the splash window comes back and
    // the case has to close it.
    common::FrmDL* splash = Main();
    if (c.told.isEmpty()) {
      ASSERT_NE(splash, nullptr);
      EXPECT_TRUE(prompts().texts().isEmpty());
      splash->close();
      settle();
      continue;
    }
    EXPECT_EQ(splash, nullptr);
    EXPECT_EQ(prompts().texts(), QStringList{c.told.arg(path)});
    EXPECT_EQ(prompts().last().icon, ui::MessageKind::Critical);
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    // The arrays are compared inside EXPECT_TRUE so that a failure prints the short text and not
    // the bytes of a whole database.
    EXPECT_TRUE(testenv::bytesOf(path) == before) << "the file was written";
    // The start must not leave new files beside the databases either, such as a backup or a
    // converted copy.
    EXPECT_EQ(testenv::entriesOf(start), entries);
  }
  qputenv("VOZER_FOLDER", savedFolder);
}
