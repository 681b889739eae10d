// The main window's start-up, menus and shutdown, the start procedure and the
// splash.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/meet/FrmHelp.h"
#include "chair/meet/FrmUnit.h"
#include "chair/meet/FrmXiang.h"
#include "chair/meet/FrmZu.h"
#include "chair/meet/start_up.h"
#include "chair/vozer_module.h"
#include "common/FrmDL.h"
#include "meet_fixture.h"
#include "platform/db/recordset_model.h"
#include "platform/ui/settings_store.h"
#include "test_env.h"

using namespace chair;

class MainWindow : public MeetTest {
 protected:
  void addEvents(const QList<QVariant>& codes) {
    // Codes are passed as QVariant so that a test can store a Null code next to an empty or blank
    // one.
    for (const QVariant& c : codes) insert("项目", {"项目码"}, {c});
  }
  void addGroups(const QList<QVariant>& codes) {
    for (const QVariant& c : codes) insert("分组", {"组码"}, {c});
  }
  static QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  }
};

TEST_F(MainWindow, FirstRunLoadsTheCatalogueAndTheLists) {
  // Five rows, of which only two hold a real code: the others are spaces, Null and empty text.
  // They separate what is counted from what is listed.
  addEvents({"100米", "   ", QVariant(), "", "跳远"});
  addGroups({"少年男子", "  ", "少年女子"});
  FrmChair& w = loadForm<FrmChair>();
  ASSERT_TRUE(w.loadSucceeded());
  EXPECT_EQ(w.windowTitle(), "Tarvex 运动会自动化系统--------主席台工作站");
  // The module tables take the stored counts (none stored: 1 each) ...
  EXPECT_EQ(vz().ScoreTable.size(), 2);
  EXPECT_EQ(vz().ScoreTable[1].size(), 2);
  // ... and the catalogue windows then count their tables, which the entry
  // statistics window's hidden load then sizes its count table by.
  EXPECT_EQ(vz().entryCountTable.size(), 6);
  EXPECT_EQ(vz().entryCountTable[5].size(), 4);
  // Counts take in every row, blank and Null ones too, so they can be larger than the lists
  // checked below.
  EXPECT_EQ(vz().eventCount, 5);
  EXPECT_EQ(vz().groupCount, 3);
  ASSERT_NE(loadedForm<FrmXiang>(), nullptr);
  ASSERT_NE(loadedForm<FrmZu>(), nullptr);
  ASSERT_NE(loadedForm<FrmUnit>(), nullptr);
  EXPECT_FALSE(loadedForm<FrmXiang>()->isVisible());
  // The two lists treat blanks differently: the event list drops Null and empty codes but keeps
  // the one made of spaces, while the group list drops its spaces-only code.
  EXPECT_EQ(items(w.CmbXiang), (QStringList{"100米", "   ", "跳远"}));
  EXPECT_EQ(items(w.CmbZu), (QStringList{"少年男子", "少年女子"}));
  EXPECT_TRUE(w.editAllow);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindow, StatisticsGridWidths) {
  FrmChair& w = loadForm<FrmChair>();
  ASSERT_EQ(w.AdcM.fieldCount(), 44);
  const int standard = w.DGdm->horizontalHeader()->defaultSectionSize();
  // The first column is rounded twice, and the order matters. With a default of 102, 71.4 becomes
  // 71, then 78.1 becomes 78; a single step of 0.77 would give 79.
  EXPECT_EQ(w.AdcMModel->columnWidth(0), qRound(qRound(standard * 0.7) * 1.1));
  EXPECT_EQ(w.AdcMModel->columnWidth(1), qRound(standard * 0.7));
  EXPECT_EQ(w.AdcMModel->columnWidth(35), qRound(standard * 0.7));
  // Columns 36 to 43 are the place columns that addHeat() fills; they report -1 instead of a
  // width.
  for (int c = 36; c < 44; ++c) EXPECT_EQ(w.AdcMModel->columnWidth(c), -1) << c;
}

TEST_F(MainWindow, TheWholeMenuBarStandsAndOnlyWorkingItemsAreEnabled) {
  FrmChair& w = loadForm<FrmChair>();
  QStringList bar;
  for (QAction* a : w.menuBar()->actions()) bar << a->text();
  EXPECT_EQ(bar, (QStringList{"文件(&F)", "输入(&I)", "编辑(&E)", "输出(&O)", "公告(&G)", "奖状证书(&A)", "转换(&X)",
                              "校核(&K)", "锁定(&L)", "合并(&H)", "帮助(&H)"}));
  QStringList input;
  for (QAction* a : w.mnuInput->actions()) input << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(input, (QStringList{"单位", "-", "项目", "-", "分组", "-", "计分规定", "-", "历史记录", "-", "报名(&M)"}));
  QStringList output;
  for (QAction* a : w.mnuShuru->actions()) output << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(output, (QStringList{"秩序册和日程[赛前]", "-", "田赛空白表[赛前]", "-", "运动员编码表[赛前]",
                                 "运动员记录表-田赛和不分道径赛[赛前]", "径赛检录表[赛前]", "-", "赛程进度[赛中]", "-",
                                 "总成绩表[赛后]", "-", "新记录及奖牌统计[赛后]", "-", "团体总分表[赛后]"}));
  EXPECT_EQ(w.mnuBank->actions().size(), 3);
  EXPECT_EQ(w.MNUTJ->actions().size(), 7);
  EXPECT_EQ(w.mnuMToid->text(), "转换为:");
  // The mnuChange menu exists as an object but must not appear on the bar.
  EXPECT_FALSE(w.menuBar()->actions().contains(w.mnuChange->menuAction()));

  for (QAction* a : {w.mnuUnit, w.mnuXiang, w.mnuZU, w.mnuHelp, w.MNUEXIT, w.mnudzbm, w.mnubmb, w.mnujsj})
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  // Every other item is greyed until its command is in place; the check-in
  // list export and "允许编辑统计表" are greyed at every start.
  const QList<QAction*> working = w.workingMenus();
  // These three are plain actions, not menus, so the walk through the menus below would not reach
  // them.
  QList<QAction*> leaves{w.mnuAward, w.mnuMerge, w.mnuHelp};
  for (QMenu* m : {w.MNUFILE, w.mnuInput, w.mnuEdit, w.MNUTJ, w.mnuShuru, w.mnuBank, w.mnuReport, w.mnuX, w.mnuK,
                   w.mnuLock})
    for (QAction* a : m->actions())
      if (!a->isSeparator() && !a->menu()) leaves << a;
  // Pins the number of items, so that one added or lost is noticed; the loop below would accept
  // either without complaint.
  EXPECT_EQ(leaves.size(), 42);
  for (QAction* a : leaves) {
    // These two are expected grey even if workingMenus() lists them, so the start-up state wins
    // over that list.
    const bool greyedAtStart = a == w.MNUOUT || a == w.mnuUnlock;
    EXPECT_EQ(a->isEnabled(), working.contains(a) && !greyedAtStart) << a->text().toStdString();
  }
  EXPECT_FALSE(w.MNUOUT->isEnabled());
  EXPECT_FALSE(w.mnuUnlock->isEnabled());
  // A submenu's own opener is not among the leaves, so it is checked here.
  EXPECT_TRUE(w.mnuBank->menuAction()->isEnabled());
}

TEST_F(MainWindow, MenusOpenTheMasterDataWindowsAndShowMessages) {
  addEvents({"100米"});
  addGroups({"少年男子"});
  FrmChair& w = loadForm<FrmChair>();
  // Loading the main window has already loaded this one hidden. The pointer is kept to show that
  // the menu brings up the same object.
  FrmXiang* xiang = loadedForm<FrmXiang>();
  w.mnuXiang->trigger();
  EXPECT_EQ(loadedForm<FrmXiang>(), xiang);  // shown, not loaded again
  EXPECT_TRUE(xiang->isVisible());
  w.mnuZU->trigger();
  EXPECT_TRUE(loadedForm<FrmZu>()->isVisible());
  w.mnuUnit->trigger();
  EXPECT_TRUE(loadedForm<FrmUnit>()->isVisible());
  w.mnuHelp->trigger();
  ASSERT_NE(loadedForm<FrmHelp>(), nullptr);
  EXPECT_TRUE(loadedForm<FrmHelp>()->isVisible());

  // Prompts are collected over all three triggers, so the expected texts follow the order of these
  // calls.
  w.mnudzbm->trigger();
  w.mnubmb->trigger();
  w.mnujsj->trigger();
  EXPECT_EQ(prompts().texts(),
            (QStringList{"电子报名与网络报名是两种模式:网络报名可使用互联网按单位在线提交报名内容.电子报名则是在主席台整体"
                         "将EXCEL报名表导入系统.电子报名的操作在‘输入’-‘报名’菜单下进行",
                         "点‘输入’-‘报名’菜单进入报名窗口，在完成‘自动编号’操作后，点‘导出’-‘编码表’即可。（导出前须确信"
                         "已完成所有报名工作且报名内容全部正确无误。）",
                         "点‘编辑’-‘检录进程表’ 在彻底完成检录表的生成后 点‘打印检录表’即可得。"}));
}

TEST_F(MainWindow, ShutdownWritesTheCountsThatTheNextStartReads) {
  addEvents({"100米", "200米", "跳远"});
  addGroups({"少年男子", "少年女子"});
  loadForm<FrmChair>();
  // The refusal comes first: after it the window must still be loaded and no count stored. The
  // same exit is then confirmed.
  prompts().answerNo();
  loadedForm<FrmChair>()->MNUEXIT_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"退出主席台软件之前，建议先手工关闭其他已打开的窗口，防止某些数据没有保存！"
                                           "现在确认要退出吗？"});
  ASSERT_NE(loadedForm<FrmChair>(), nullptr);
  EXPECT_FALSE(ui::SettingsStore().contains("Sections/Xiangs"));

  prompts().answerYes();
  loadedForm<FrmChair>()->MNUEXIT_Click();
  settle();
  EXPECT_EQ(loadedForm<FrmChair>(), nullptr);
  EXPECT_EQ(loadedForm<FrmXiang>(), nullptr);
  EXPECT_EQ(loadedForm<FrmUnit>(), nullptr);
  ui::SettingsStore store;
  // The default of 0 differs from the expected counts, so a key that was never written fails the
  // test.
  EXPECT_EQ(store.getSetting("Xiangs", 0), 3);
  EXPECT_EQ(store.getSetting("Zus", 0), 2);

  // The next start sizes the module tables by the stored counts.
  vz() = VozerModule{};
  QString error;
  ASSERT_TRUE(prepareDatabases(folder, &error));
  loadForm<FrmChair>();
  // Again one more than the stored counts: 3 events give 4 and 2 groups give 3.
  EXPECT_EQ(vz().ScoreTable.size(), 4);
  EXPECT_EQ(vz().ScoreTable[0].size(), 3);
}

TEST_F(MainWindow, ClosingTheWindowAsksNothing) {
  addEvents({"100米"});
  addGroups({"少年男子"});
  FrmChair& w = loadForm<FrmChair>();
  w.show();
  // close() goes past the question that MNUEXIT_Click() asks, yet the counts are still written.
  w.close();
  settle();
  EXPECT_TRUE(prompts().prompts().isEmpty());
  EXPECT_EQ(loadedForm<FrmChair>(), nullptr);
  EXPECT_EQ(ui::SettingsStore().getSetting("Xiangs", 0), 1);
  EXPECT_TRUE(ui::SettingsStore().contains("Sections/Zus"));
}

// Counts the close cannot write are told, naming the settings file; the
// program still ends.
TEST_F(MainWindow, ClosingTellsWhyTheCountsCouldNotBeSaved) {
  addEvents({"100米"});
  addGroups({"少年男子"});
  const QString file = ui::SettingsStore().fileName();
  const QString folder = QFileInfo(file).path();
  // The settings folder is removed and a plain file put under its name, so no settings file can be
  // created below that path.
  ASSERT_TRUE(QDir(folder).removeRecursively());
  // Run alone, no store has written yet, so the folder above may not be there.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
  // Puts the settings folder back for later tests. It is a destructor because a failing ASSERT
  // returns from the test at once; it is declared before the blocking file is made, so that no
  // exit path misses it.
  struct Restore {
    QString folder;
    ~Restore() {
      QFile::remove(folder);
      QDir().mkpath(folder);
    }
  } restore{folder};
  {
    // Opening for writing creates the file, and the inner scope closes it again; only its presence
    // under the folder's name matters.
    QFile notAFolder(folder);
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
  }
  FrmChair& w = loadForm<FrmChair>();
  w.show();
  w.close();
  settle();
  EXPECT_EQ(prompts().texts(),
            QStringList{"程序设置未能保存：文件“" + file + "”的路径中有一部分不是文件夹，无法写入。"});
  EXPECT_EQ(prompts().last().icon, ui::MessageKind::Warning);
  EXPECT_EQ(loadedForm<FrmChair>(), nullptr);
}

TEST_F(MainWindow, ADatabaseThatCannotBeOpenedEndsTheStart) {
  // Only the file goes; connString still names it, so the start finds a path with nothing behind
  // it.
  QFile::remove(vz().connString);
  EXPECT_EQ(enterMainWindow(), nullptr);
  ASSERT_EQ(prompts().texts().size(), 1);
  // Only the opening of the message is compared, which leaves the test independent of whatever
  // text follows.
  EXPECT_TRUE(prompts().texts()[0].startsWith("数据库无法打开，程序将结束！")) << prompts().texts()[0].toStdString();
  settle();
  EXPECT_EQ(loadedForm<FrmChair>(), nullptr);
  // A start that failed must not store counts, since the next start would size its tables by them.
  EXPECT_FALSE(ui::SettingsStore().contains("Sections/Xiangs"));
}

TEST_F(MainWindow, StartPreparesTheDatabasesOrSaysWhy) {
  const QString fresh = testenv::freshDir("start");
  QString error;
  ASSERT_TRUE(prepareDatabases(fresh, &error));
  EXPECT_EQ(vz().connString, fresh + "/dbchair.db");
  EXPECT_EQ(vz().qnConnString, fresh + "/dbQN.db");
  EXPECT_TRUE(QFile::exists(vz().connString));
  EXPECT_TRUE(QFile::exists(vz().qnConnString));

  // A plain file where the data folder should be: no database can be created below it, so the call
  // must return false and fill in the error text.
  QFile blocker(fresh + "/not-a-folder");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(prepareDatabases(fresh + "/not-a-folder", &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(MainWindow, EnterShowsTheMainWindow) {
  QWidget* main = enterMainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(mainWindowVisible());
}

// ---------------------------------------------------------------- splash

TEST(Splash, ButtonsLightUnderTheMouse) {
  // The enter callback returns no window; this test only moves over the buttons and never clicks
  // them.
  common::FrmDL s("Tarvex 运动会自动化系统", "主席台工作站", [] { return nullptr; });
  EXPECT_EQ(s.size(), QSize(761, 393));
  s.show();
  // Each button is a pair of stacked images, 1 over 2 for entering and 3 over 4 for leaving. All
  // four start visible, and lighting a button hides its upper image. Once the mouse leaves, the
  // upper image returns and the lower one is hidden, so a pair is back to its unlit look without
  // both images showing as at the start.
  EXPECT_TRUE(s.Image1->isVisible() && s.Image2->isVisible() && s.Image3->isVisible() && s.Image4->isVisible());
  s.Image1_MouseMove();
  EXPECT_FALSE(s.Image1->isVisible());
  EXPECT_TRUE(s.Image2->isVisible());
  s.Label1_MouseMove();  // crossing the white area on the way to exit
  EXPECT_TRUE(s.Image1->isVisible());
  EXPECT_FALSE(s.Image2->isVisible());
  s.Image3_MouseMove();
  EXPECT_FALSE(s.Image3->isVisible());
  EXPECT_TRUE(s.Image4->isVisible());
  s.Form_MouseMove();
  EXPECT_TRUE(s.Image3->isVisible());
  EXPECT_FALSE(s.Image4->isVisible());
}

TEST(Splash, EnterClosesTheSplashOnlyWhenTheMainWindowShows) {
  QWidget shown;
  bool showIt = false;
  int exits = 0;
  // Allocated with new because the splash deletes itself once entering succeeds; an object on the
  // stack would then be destroyed twice.
  auto* s = new common::FrmDL(
      "t", "s",
      [&]() -> QWidget* {
        // The callback returns the same non-null window both times and only its visibility
        // changes, so the splash must decide by whether the window shows and not by the pointer.
        if (showIt) shown.show();
        return &shown;
      },
      [&] { ++exits; });
  QPointer<common::FrmDL> guard(s);
  s->show();
  s->Image2_Click();
  EXPECT_TRUE(s->isVisible());  // the main window did not show: the splash stays
  showIt = true;
  s->Image2_Click();
  EXPECT_FALSE(s->isVisible());
  // deleteLater() only posts an event, and no event loop runs here to deliver it. Sending the
  // deferred deletes by hand lets the guard turn null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());

  common::FrmDL other("t", "s", [] { return nullptr; }, [&] { ++exits; });
  other.Image4_Click();
  // Both splashes share this counter, so a value of 1 also proves that entering through the first
  // one did not call its exit callback.
  EXPECT_EQ(exits, 1);
}

TEST(Splash, RealMouseEventsLightAndClickTheButtons) {
  int entered = 0;
  common::FrmDL s("t", "s", [&]() -> QWidget* {
    ++entered;
    return nullptr;
  });
  s.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
  // Taken in the splash's own coordinates, which is what the moves sent to &s need.
  const QPoint enter = s.Image1->geometry().center();
  // Starts away from the buttons, so that the next move really carries the pointer onto one.
  QTest::mouseMove(&s, QPoint(20, 20));
  QTest::mouseMove(&s, enter);
  EXPECT_FALSE(s.Image1->isVisible());
  EXPECT_TRUE(s.Image2->isVisible());
  // The click goes to the lower image, since the hover has just hidden the upper one. The callback
  // returns null, so the splash stays open for the last move.
  QTest::mouseClick(s.Image2, Qt::LeftButton);
  EXPECT_EQ(entered, 1);
  QTest::mouseMove(&s, s.Label1->geometry().topLeft() + QPoint(5, 5));
  EXPECT_TRUE(s.Image1->isVisible());
  EXPECT_FALSE(s.Image2->isVisible());
}

TEST_F(MainWindow, UnitsWindowKeepsItsProportionsOnlyWhileTheMainWindowShows) {
  FrmChair& w = loadForm<FrmChair>();
  FrmUnit& units = showForm<FrmUnit>();
  const QRect before = units.CmdOK->geometry();
  units.resize(units.width() * 2, units.height() * 2);
  EXPECT_EQ(units.CmdOK->geometry(), before);  // the main window is still hidden

  w.show();
  // The window is already twice its first size, so these two extra pixels only trigger a new
  // layout. The button still lands at about double its first position, which shows that scaling is
  // measured from the original size and not from the previous one.
  units.resize(units.width() + 2, units.height() + 2);
  EXPECT_NEAR(units.CmdOK->x(), before.x() * 2, 3);
  EXPECT_NEAR(units.CmdOK->width(), before.width() * 2, 3);
  // Undoes both steps exactly: a width of 300 went to 600, then 602, and 602 / 2 - 1 is 300 again.
  // The small tolerances allow for rounding.
  units.resize(units.width() / 2 - 1, units.height() / 2 - 1);
  EXPECT_NEAR(units.CmdOK->x(), before.x(), 2);
  EXPECT_NEAR(units.CmdOK->y(), before.y(), 2);
}

// Under a window manager on a 1024x768 screen: the main window, frame and
// all, stands inside the screen as it opens and when restored.
TEST(MainWindowOnX, FitsA1024By768ScreenFrameAndAll) {
  // Starts at -1 so that a run which never sets the exit code cannot pass for success.
  int exitCode = -1;
  const std::optional<QStringList> lines =
      testenv::runUnderWindowManager(CHAIR_WINDOW_ON_X, &exitCode, QStringLiteral("1024x768"));
  // No result means the tools for a virtual screen are not there, so the test is skipped instead
  // of failing.
  if (!lines) GTEST_SKIP() << "xvfb-run or openbox is not installed";
  // The whole output is compared, so a missing check or an extra line fails as well.
  EXPECT_EQ(lines->join('\n').toStdString(),
            "ok main window inside the screen as it opens\nok main window's controls inside it\n"
            "ok main window restored inside the screen");
  EXPECT_EQ(exitCode, 0);
}
