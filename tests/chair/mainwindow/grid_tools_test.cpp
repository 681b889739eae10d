// The statistics grid's delete, sort, widths, bib pop-up and edit lock.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "chair/entries/FrmApply.h"
#include "chair/mainwindow/grid_tools.h"
#include "chair/vozer_module.h"
#include "intake_fixture.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"

using namespace chair;

// Drives the chair's statistics grid through its buttons, menus and key presses, and compares two
// views after each step: the rows stored in the database and the rows the window's recordset
// shows. Rows are added before the window is loaded, and answers are queued before the click that
// asks for them. The deciding helpers for the bib pop-up and the edit lock are also called
// directly, so their edge cases need no mouse or keyboard.
class GridToolsTest : public IntakeTest {
 protected:
  QStringList heats() {
    QStringList out;
    for (const QStringList& r : heatRows()) out << r[0];
    return out;
  }
  // Reads the recordset in its current sort order, so it can differ from heats(), which reads the
  // table.
  static QStringList gridHeats(FrmChair& w) {
    QStringList out;
    for (int i = 0; i < w.AdcM.recordCount(); ++i) out << w.AdcM.valueAt(i, 0).toString();
    return out;
  }
};

TEST_F(GridToolsTest, DeleteTakesExactlyOneSelectedRow) {
  for (const char* h : {"001", "002", "003"}) addHeat(h, "100米", "甲组", "预赛");
  FrmChair& w = loadChair();
  // The cases share one window and run in order. The deleting case stands last because the earlier
  // ones expect three rows.
  const struct {
    QList<int> selected;
    QString answer;
    QStringList texts;
    QStringList left;
  } cases[] = {
      {{}, "", {"一次选定一行删除！"}, {"001", "002", "003"}},
      {{0, 2}, "", {"一次选定一行删除！"}, {"001", "002", "003"}},
      {{1}, "No", {"确认要删除所选的行吗?"}, {"001", "002", "003"}},
      {{1}, "Yes", {"确认要删除所选的行吗?"}, {"001", "003"}},
  };
  for (const auto& c : cases) {
    prompts().clear();
    if (c.answer == "Yes") prompts().answerYes();
    if (c.answer == "No") prompts().answerNo();
    select(w, c.selected);
    w.CmdDel_Click();
    EXPECT_EQ(prompts().texts(), c.texts);
    // The title is compared only where the confirmation was asked; the select-one-row notice is
    // not held to it.
    if (c.texts[0].startsWith("确认")) EXPECT_EQ(prompts().last().title, "Edit records");
    EXPECT_EQ(heats(), c.left);
    EXPECT_EQ(gridHeats(w), c.left);
  }

  // A row the database refuses to delete is reported and stays.
  ASSERT_TRUE(db::Database::execute(vz().connString,
                                    "create trigger keep before delete on 比赛进程 "
                                    "begin select raise(abort, '不许删除'); end"));
  // Yes is given, so the refusal comes from the trigger. The second message reports it, and grid
  // and table must still agree.
  prompts().clear();
  prompts().answerYes();
  select(w, {0});
  w.CmdDel_Click();
  ASSERT_EQ(prompts().texts().size(), 2);
  EXPECT_TRUE(prompts().texts()[1].startsWith("删除失败，统计表未作改动：")) << prompts().texts()[1].toStdString();
  EXPECT_EQ(heats(), (QStringList{"001", "003"}));
  EXPECT_EQ(gridHeats(w), (QStringList{"001", "003"}));
}

TEST_F(GridToolsTest, SortThreeWaysAsText) {
  FrmChair& empty = loadChair();
  empty.CmdPaixu_Click();
  EXPECT_TRUE(prompts().texts().isEmpty());
  unloadAllForms();
  settle();

  addHeat("1", "跳远", "甲组", "预赛");
  addHeat("QN001", "100米", "乙组", "决赛");
  addHeat("010", "跳远", "甲组", "决赛");
  addHeat("新1", "100米", "甲组", "预赛");
  FrmChair& w = loadChair();
  // Cancel is a third order here, not a way out. With No, the finals QN001 (100米) and 010 (跳远)
  // come first, then 新1 and 1. With Cancel, both 100米 rows lead, each event's final before its
  // heat. Under Yes, 010 stands before 1, which numbers would reverse.
  const struct {
    ui::Answer answer;
    QStringList order;
  } cases[] = {
      {ui::Answer::Yes, {"010", "1", "新1", "QN001"}},
      {ui::Answer::No, {"QN001", "010", "新1", "1"}},      // 属性,项目码,组码: 决赛 before 预赛
      {ui::Answer::Cancel, {"QN001", "新1", "010", "1"}},  // 项目码,属性,组码
  };
  for (const auto& c : cases) {
    prompts().clear();
    prompts().answer(c.answer);
    w.CmdPaixu_Click();
    EXPECT_EQ(prompts().texts(), QStringList{kSortQuestion});
    EXPECT_EQ(prompts().last().kind, ui::PromptKind::QuestionCancel);
    EXPECT_EQ(gridHeats(w), c.order);
  }
  EXPECT_EQ(heats(), (QStringList{"1", "QN001", "010", "新1"}));  // stored order unchanged
}

TEST_F(GridToolsTest, NarrowThenDefaultWidths) {
  FrmChair& w = loadChair();
  // Read before the first click, since the second click sets columns to this default and does not
  // bring back the widths they started with.
  const int def = w.DGdm->horizontalHeader()->defaultSectionSize();
  const int start0 = w.DGdm->columnWidth(0), start4 = w.DGdm->columnWidth(4), start40 = w.DGdm->columnWidth(40);
  w.CmdXiao_Click();
  EXPECT_EQ(w.CmdXiao->text(), "放大");
  EXPECT_EQ(w.DGdm->columnWidth(0), qRound(start0 * 0.8));
  EXPECT_EQ(w.DGdm->columnWidth(4), qRound(start4 * 0.6));
  EXPECT_EQ(w.DGdm->columnWidth(40), qRound(start40 * 0.8));
  w.CmdXiao_Click();
  EXPECT_EQ(w.CmdXiao->text(), "收缩");
  for (int c : {0, 4, 40}) EXPECT_EQ(w.DGdm->columnWidth(c), def) << c;
}

TEST_F(GridToolsTest, BibPopUpOnlyOnNameCellsOfPooledHeats) {
  addEntry("101", " 张三 ", "一中", "甲组", "100米");
  addHeat("003SP", "100米", "甲组", "预赛", {"101|11.0|一中|101|1"});
  FrmChair& w = loadChair();
  db::Recordset& entries = loadedForm<FrmApply>()->Adodc1;
  // Columns 4 to 11 hold the eight names, so 3 and 12 are the nearest columns outside. The SP
  // ending counts in capitals only, the cell is trimmed before the bib is looked up, and an
  // unknown or blank bib offers nothing.
  const struct {
    QString heat;
    int column;
    QString cell;
    std::optional<QString> name;
  } cases[] = {
      {"003SP", 4, " 101 ", "张三"}, {"003SP", 11, "101", "张三"}, {"003sp", 4, "101", std::nullopt},
      {"003SP", 3, "101", std::nullopt}, {"003SP", 12, "101", std::nullopt}, {"003SP", 4, "999", std::nullopt},
      {"003SP", 4, "  ", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bibPopupName(entries, c.heat, c.column, c.cell), c.name) << c.heat.toStdString() << c.column;
  EXPECT_EQ(popupChoice("转换为:张三"), "张三");

  // Through the grid: double-click the name cell, choose the item.
  w.AdcM.moveFirst();
  w.DGdm->setCurrentIndex(w.AdcMModel->index(0, 4));
  w.DGdm_DblClick();
  EXPECT_EQ(w.mnuMToid->text(), "转换为:张三");
  w.mnuChange->hide();
  // The choice changes the recordset's current row; update() below then writes it to the table.
  w.mnuMToid_Click();
  EXPECT_EQ(w.AdcM.value(4).toString(), "张三");
  ASSERT_TRUE(w.AdcM.update());
  EXPECT_EQ(heatRows()[0][4], "张三");
}

TEST_F(GridToolsTest, LockTurnsTypingIntoCarriageReturnsOnly) {
  addHeat("001", "100米", "甲组", "预赛", {"甲|11.0|一中|1|1"});
  addHeat("002", "100米", "甲组", "预赛");
  FrmChair& w = loadChair();
  // Code 13 is the carriage return. Backspace (8) is swallowed as well, so a locked cell can't be
  // emptied either.
  EXPECT_EQ(lockedKey('5', true), '5');
  EXPECT_EQ(lockedKey('5', false), 13);
  EXPECT_EQ(lockedKey(8, false), 13);
  EXPECT_TRUE(w.mnuLockTable->isEnabled());
  EXPECT_FALSE(w.mnuUnlock->isEnabled());

  w.mnuLockTable_Click();
  EXPECT_FALSE(w.editAllow);
  EXPECT_FALSE(w.mnuLockTable->isEnabled());
  EXPECT_TRUE(w.mnuUnlock->isEnabled());
  w.DGdm->setCurrentIndex(w.AdcMModel->index(0, 4));
  QTest::keyClick(w.DGdm, Qt::Key_5);
  QTest::keyClick(w.DGdm, Qt::Key_Backspace);
  // Leaves the row before the table is read, so an edit held back until the row changes would show
  // up here.
  w.AdcM.moveNext();
  EXPECT_EQ(heatRows()[0][4], "甲");
  // Everything else still works under the lock.
  prompts().answerYes();
  select(w, {1});
  w.CmdDel_Click();
  EXPECT_EQ(heatRows().size(), 1);

  w.mnuUnlock_Click();
  EXPECT_TRUE(w.editAllow);
  EXPECT_TRUE(w.mnuLockTable->isEnabled());
  EXPECT_FALSE(w.mnuUnlock->isEnabled());
  EXPECT_TRUE(w.DGdm->editTriggers() & QAbstractItemView::AnyKeyPressed);
}
