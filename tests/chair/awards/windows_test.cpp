// The heat picker, the results board and the certificate window through
// their handlers, on a meet database of their own.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include "chair/awards/FrmGG.h"
#include "chair/awards/FrmJiangZhang.h"
#include "chair/awards/FrmggX.h"
#include "chair/awards/certificates.h"
#include "chair/forms.h"
#include "chair/vozer_module.h"
#include "chair_fixture.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/workbook/workbook.h"
#include "text_fit.h"

using namespace chair;

namespace {
const QString kNoSelection = "请在左边下拉列表中选择要公告的竞赛小组";
}

class AwardsTest : public ChairTest {
 protected:
  AwardsTest() : ChairTest("awards", Databases::Chair) {}

  // Fills lane 1 and, for lane 2, only a place of "0". The blank before the unit shows whether the
  // board takes the text verbatim.
  void addHeat(const QString& heat, const QString& event, const QString& firstName, const QString& result) {
    insert("比赛进程", {"小组序号", "项目码", "组码", "属性", "姓名1", "成绩1", "单位1", "编码1", "名次1", "名次2"},
           {heat, event, "男甲", "决赛", firstName, result, " 一中", "0101", "1", "0"});
  }
};

TEST_F(AwardsTest, BarListsEveryRowAndShowsAHeat) {
  addHeat("001", "100米", "张三 ", " 12.5 ");
  addHeat("2", "五项%跳远", "李四", "600");
  addHeat("2", "跳高", "王五", "1.80");
  FrmGG& bar = showForm<FrmGG>();
  ASSERT_EQ(bar.CmbxiaozuHao->count(), 3);
  EXPECT_EQ(bar.CmbxiaozuHao->itemText(0), "第001小组-----100米 男甲 决赛");
  // Filling the list selects nothing, so a showing is refused until the user picks a heat.
  EXPECT_EQ(bar.CmbxiaozuHao->currentIndex(), -1);

  // Nothing chosen: the message, no board, rotation off.
  bar.Timer1.start(5000);
  // The timer was started by hand just before, so finding it stopped below is the doing of this
  // click.
  bar.Command1_Click();
  EXPECT_EQ(prompts().texts(), QStringList{kNoSelection});
  EXPECT_FALSE(bar.Timer1.isActive());
  EXPECT_EQ(loadedForm<FrmggX>(), nullptr);

  bar.CmbxiaozuHao->setCurrentIndex(0);
  bar.Command1_Click();
  FrmggX* board = loadedForm<FrmggX>();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->isVisible());
  EXPECT_EQ(board->LblRem[0]->text(), "第 001 小组");
  EXPECT_EQ(board->LblRem[1]->text(), "项目： 100米");
  EXPECT_EQ(board->LblXm[0]->text(), "张三 ");
  EXPECT_EQ(board->LblCj[0]->text(), "12.5");
  EXPECT_EQ(board->LblDw[0]->text(), " 一中");
  // Lane 2 has a stored place but no name: the "0" is shown as it is, and the Null name becomes
  // empty text.
  EXPECT_EQ(board->LblMc[1]->text(), "0");
  EXPECT_EQ(board->LblXm[1]->text(), "");
  EXPECT_EQ(board->LblDc[7]->text(), " 8");
  EXPECT_EQ(board->Label2[0]->text(), "名次");
  EXPECT_TRUE(board->Label1->isVisible());
  EXPECT_FALSE(board->Frame1->isVisible());

  // Both rows of heat 2 listed; either entry shows the first of them.
  bar.CmbxiaozuHao->setCurrentIndex(2);
  // Entry 2 is the 跳高 row, yet 李四 comes up: the row is found by the heat number taken from the
  // entry, and the 五项%跳远 row comes first. The first heading follows the row that was found.
  EXPECT_TRUE(bar.ggShow());
  EXPECT_EQ(board->LblXm[0]->text(), "李四");
  EXPECT_EQ(board->Label2[0]->text(), "评分");

  // Text typed into the edit field is no selection.
  bar.CmbxiaozuHao->setEditText("第9小组");
  prompts().clear();
  // The typed text does contain a heat number, but without a list entry behind it the showing is
  // refused and the user is told.
  EXPECT_FALSE(bar.ggShow());
  EXPECT_EQ(prompts().texts(), QStringList{kNoSelection});
}

// The bar opens tall enough for its list and buttons, each caption whole,
// where it covers none of the board's rows, and stays there after a showing.
TEST_F(AwardsTest, BarOpensWholeAndClearOfTheBoardsRows) {
  addHeat("001", "100米", "张三", "12.5");
  FrmGG& bar = showForm<FrmGG>();
  for (QWidget* w : std::initializer_list<QWidget*>{bar.CmbxiaozuHao, bar.Command1, bar.Command2, bar.Command3}) {
    EXPECT_GE(w->height(), w->sizeHint().height()) << w->objectName().toStdString();
    // QRect::bottom() is the last row inside the rectangle, so the lowest value allowed is the
    // height minus one.
    EXPECT_LE(w->geometry().bottom(), bar.height() - 1) << w->objectName().toStdString();
  }
  for (QPushButton* b : {bar.Command1, bar.Command2, bar.Command3})
    EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8) << b->text().toStdString();
  // A button may touch the next one but not overlap it, and the three keep their order from left
  // to right.
  EXPECT_LE(bar.Command1->x(), bar.Command2->x() - bar.Command1->width());
  EXPECT_LE(bar.Command2->x(), bar.Command3->x() - bar.Command2->width());
  EXPECT_GT(bar.width(), bar.Command3->geometry().right() + 1);  // the drag strip
  const QRect area = bar.screen()->availableGeometry();
  // Centres are whole pixels, so halving an odd width can put them one apart.
  EXPECT_LE(std::abs(bar.frameGeometry().center().x() - area.center().x()), 1);

  bar.CmbxiaozuHao->setCurrentIndex(0);
  bar.Command1_Click();
  FrmggX* board = loadedForm<FrmggX>();
  ASSERT_NE(board, nullptr);
  // The area to keep clear runs from the first remark down to the last lane's result. Only its top
  // and height count; it is taken across the board's full width. The title above it may be
  // covered.
  const QRect rows(board->mapToGlobal(board->LblRem[0]->geometry().topLeft()),
                   board->mapToGlobal(board->LblCj[7]->geometry().bottomRight()));
  EXPECT_FALSE(bar.frameGeometry().intersects(QRect(board->frameGeometry().left(), rows.top(),
                                                    board->frameGeometry().width(), rows.height())));
}

// Three states in a row: the chosen heat has vanished from the table, it is back again, and the
// table itself is gone. Only the last one is an error.
TEST_F(AwardsTest, HeatGoneAndTableUnreadable) {
  addHeat("1", "100米", "张三", "12.5");
  FrmGG& bar = showForm<FrmGG>();
  bar.CmbxiaozuHao->setCurrentIndex(0);
  ASSERT_TRUE(bar.ggShow());
  FrmggX* board = loadedForm<FrmggX>();
  // Renumbering the row leaves the open picker with an entry for heat 1 that no longer matches
  // anything. The showing still succeeds and clears the old names off the board.
  ASSERT_TRUE(db::Database::execute(vz().connString, "update 比赛进程 set 小组序号 = '5'"));
  ASSERT_TRUE(bar.ggShow());
  EXPECT_EQ(board->LblRem[0]->text(), "第 1 小组");
  EXPECT_EQ(board->LblRem[1]->text(), "项目： ");
  EXPECT_EQ(board->LblXm[0]->text(), "");
  EXPECT_EQ(board->LblDc[0]->text(), " 1");

  // The heat is restored and shown again so that the board holds 张三 when the table is dropped.
  // Otherwise the last check could not tell a board left alone from one that was cleared.
  ASSERT_TRUE(db::Database::execute(vz().connString, "update 比赛进程 set 小组序号 = '1'"));
  ASSERT_TRUE(bar.ggShow());
  ASSERT_TRUE(db::Database::execute(vz().connString, "drop table 比赛进程"));
  prompts().clear();
  EXPECT_FALSE(bar.ggShow());
  ASSERT_EQ(prompts().texts().size(), 1);
  EXPECT_TRUE(prompts().texts().first().startsWith("比赛进程表无法读取："));
  EXPECT_EQ(board->LblXm[0]->text(), "张三");  // the board as it was
}

TEST_F(AwardsTest, RotationIntervalAndWrap) {
  addHeat("1", "100米", "甲", "1");
  addHeat("2", "200米", "乙", "2");
  FrmGG& bar = showForm<FrmGG>();
  // Answers are queued before the click, because the handler asks its question and goes on within
  // the same call.
  prompts().answerText("2.5");
  bar.Command2_Click();
  EXPECT_EQ(prompts().last().title, "轮显时间");
  EXPECT_EQ(prompts().last().defaultText, "5");
  EXPECT_EQ(prompts().last().text, "请输入轮流显示的时间间隔（以秒为单位）：");
  EXPECT_TRUE(bar.Timer1.isActive());
  // 2.5 is rounded to 2 seconds, and the timer counts in milliseconds.
  EXPECT_EQ(bar.Timer1.interval(), 2000);
  EXPECT_EQ(vz().rotateSeconds, 2);
  EXPECT_EQ(loadedForm<FrmggX>(), nullptr);  // the first heat follows one interval later

  // The ticks are called directly, so the test need not wait. The selection goes from -1 to 0,
  // then to 1, and wraps back to 0.
  bar.Timer1_Timer();
  EXPECT_EQ(loadedForm<FrmggX>()->LblXm[0]->text(), "甲");
  bar.Timer1_Timer();
  EXPECT_EQ(loadedForm<FrmggX>()->LblXm[0]->text(), "乙");
  bar.Timer1_Timer();
  EXPECT_EQ(bar.CmbxiaozuHao->currentIndex(), 0);
  EXPECT_EQ(loadedForm<FrmggX>()->LblXm[0]->text(), "甲");

  // Refused: the rotation stays as it was.
  prompts().clear();
  // 40 lies outside 0 to 32. Such an answer brings the message and touches neither the timer nor
  // the stored interval.
  prompts().answerText("40");
  bar.Command2_Click();
  EXPECT_EQ(prompts().texts().last(), "轮显时间间隔须在0到32秒之间！");
  EXPECT_TRUE(bar.Timer1.isActive());
  EXPECT_EQ(bar.Timer1.interval(), 2000);
  EXPECT_EQ(vz().rotateSeconds, 2);

  // Cancelling counts as 0 seconds, which ends the rotation, unlike the refused answer before it.
  prompts().cancelText();
  bar.Command2_Click();
  EXPECT_FALSE(bar.Timer1.isActive());
  EXPECT_EQ(vz().rotateSeconds, 0);
}

TEST_F(AwardsTest, EmptyListTickDoesNothingAndCloseKeepsBoard) {
  FrmGG& bar = showForm<FrmGG>();
  EXPECT_EQ(bar.CmbxiaozuHao->count(), 0);
  // With no entries there is nothing to step to. The tick must stay silent instead of giving the
  // no-selection message, which would otherwise come back at each interval.
  bar.Timer1_Timer();
  EXPECT_TRUE(prompts().texts().isEmpty());
  bar.Command3_Click();
  settle();
  EXPECT_EQ(loadedForm<FrmGG>(), nullptr);

  // A resize of the board while the bar is closed leaves the bar closed.
  FrmggX& board = showForm<FrmggX>();
  // A board layout raises the picker when it is open. Here it is closed, and the layout must be
  // done without creating a new one.
  board.resize(900, 700);
  EXPECT_EQ(loadedForm<FrmGG>(), nullptr);
  EXPECT_TRUE(board.layout().laidOut);
}

namespace {
// Counts the raises a window receives.
class RaiseCounter : public QObject {
 public:
  int raises = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // Qt sends ZOrderChange to a widget whose place in the stack changes, so counting these events
    // counts the raises without touching the bar's code.
    if (e->type() == QEvent::ZOrderChange) ++raises;
    // False lets the event go on to the window, so watching does not alter what it does.
    return false;
  }
};

// Waits while events keep being handled, so timers and queued calls still run; a plain sleep would
// hold them back.
void waitMs(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
}  // namespace

// The bar takes a paint as the sign that it was uncovered and raises itself again. Since a raise
// causes a paint too, paints soon after a raise must not count, or the bar would go on raising
// itself without end.
TEST_F(AwardsTest, BarRaisesAfterAShowingALayoutAndOnceWhenUncovered) {
  addHeat("1", "100米", "甲", "1");
  FrmGG& bar = showForm<FrmGG>();
  RaiseCounter counter;
  bar.installEventFilter(&counter);

  // A showing and each board layout raise the bar at once.
  bar.CmbxiaozuHao->setCurrentIndex(0);
  ASSERT_TRUE(bar.ggShow());
  // A showing may raise the bar more than once, so this count is only a baseline; the resize that
  // follows must add exactly one.
  const int afterShowing = counter.raises;
  EXPECT_GE(afterShowing, 1);
  loadedForm<FrmggX>()->resize(1000, 700);
  EXPECT_EQ(counter.raises, afterShowing + 1);

  // The repaint that our own raise causes raises nothing.
  counter.raises = 0;
  // repaint() paints at once, and processEvents() then runs any raise that was queued by it. Both
  // are needed before the count says anything.
  bar.repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.raises, 0);

  // Uncovered later: one raise, after the paint, however many repaints came
  // before it ran; and not again for the repaint that raise causes.
  waitMs(400);
  // The wait has outlasted the time in which a paint is put down to the bar's own raise, so this
  // paint counts as an uncovering.
  bar.repaint();
  // Still 0, because the raise is queued and not carried out inside the paint.
  EXPECT_EQ(counter.raises, 0);
  // A second paint while the first raise is still waiting must not queue another.
  bar.repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.raises, 1);
  // This paint comes right after the raise and is ignored as its consequence.
  bar.repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.raises, 1);

  waitMs(400);
  // After another pause a paint counts again, so the bar recovers each time it is covered and not
  // just once.
  bar.repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.raises, 2);
  bar.removeEventFilter(&counter);
}

// Under a real X server the picker has to win against the window system
// too: the board's first showing maps a new window after the picker's raise.
TEST(AwardsOnX, BarEndsAboveTheBoardAndActiveAfterEachShowing) {
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  if (xvfb.isEmpty()) GTEST_SKIP() << "xvfb-run is not installed";
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // A platform or display inherited from the test run would bypass the virtual screen; xvfb-run
  // supplies a display of its own.
  env.remove("QT_QPA_PLATFORM");
  env.remove("DISPLAY");
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::MergedChannels);
  // -a picks a free server number, so runs side by side do not collide, and -s hands the screen
  // size to the server. BOARD_ON_X names the program to run.
  run.start(xvfb, {"-a", "-s", "-screen 0 1280x1024x24", BOARD_ON_X});
  ASSERT_TRUE(run.waitForFinished(60000));
  QStringList lines;
  // Both output channels are merged, so messages from the server or from Qt can be mixed in. Only
  // the result lines are kept.
  for (const QString& line : QString::fromUtf8(run.readAll()).split('\n'))
    if (line.startsWith("ok ") || line.startsWith("FAILED ")) lines << line;
  // Comparing the whole text checks the order and number of the lines too, so a program that stops
  // halfway fails even if every line it printed says ok.
  EXPECT_EQ(lines.join('\n').toStdString(),
            "ok bar above board, first showing\nok bar active, first showing\nok board title in large type\n"
            "ok bar above board, second showing\nok bar active, second showing\nok board title in large type");
  EXPECT_EQ(run.exitCode(), 0);
}

TEST_F(AwardsTest, CertificateWindowDefaultsAndKeepsValues) {
  FrmJiangZhang& w = showForm<FrmJiangZhang>();
  EXPECT_EQ(w.windowTitle(), "奖状");
  EXPECT_EQ(w.Text1->text(), "奖 状");
  EXPECT_EQ(w.Text2->text(), "特发此状。");
  EXPECT_EQ(w.Text3->text(), "");
  EXPECT_EQ(w.CmbFont->currentText(), "");
  ASSERT_EQ(w.CmbFont->count(), 4);
  EXPECT_EQ(w.CmbFont->itemText(2), "楷体_GB2312");
  EXPECT_EQ(w.CmbFont->itemText(3), "隶书");
  w.Text3->setText("运动会");
  // Showing a loaded form again returns the same window, so what was typed is still there.
  EXPECT_EQ(&showForm<FrmJiangZhang>(), &w);
  EXPECT_EQ(w.Text3->text(), "运动会");
  // This button unloads the window. The next showing builds a new one with the fields at their
  // defaults.
  w.Command2_Click();
  settle();
  EXPECT_EQ(showForm<FrmJiangZhang>().Text3->text(), "");
}

// A font's name typed into the font box shows whole with the programs'
// fonts: its start is not scrolled out of view, the box stays inside its
// frame and the frame inside the window; a short name leaves the box as
// designed.
TEST_F(AwardsTest, ATypedFontNameShowsWhole) {
  // Faults are collected as text instead of being asserted inside, so one run reports every name
  // that does not fit, together with its position.
  EXPECT_EQ(testenv::underEachChineseFamily([this] {
              std::string faults;
              FrmJiangZhang& w = showForm<FrmJiangZhang>();
              QLineEdit* edit = w.CmbFont->lineEdit();
              // Read before anything is typed, as the width to which the box must return at the
              // end.
              const int designWidth = w.CmbFont->width();
              // Typed on the keyboard, or committed by a Chinese input method.
              const auto type = [edit](const QString& name) {
                edit->clear();
                // Key clicks can only produce the Latin names. The Chinese one is sent as
                // committed text, the way an input method delivers it, so both routes must widen
                // the box.
                if (name.front().unicode() < 0x80) {
                  QTest::keyClicks(edit, name);
                } else {
                  QInputMethodEvent committed;
                  committed.setCommitString(name);
                  QCoreApplication::sendEvent(edit, &committed);
                }
                settle();
              };
              for (const QString name : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC Regular"),
                                         QStringLiteral("方正小标宋简体")}) {
                type(name);
                // The cursor stands after the name's last character.
                const int end = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
                // The text's start is worked out backwards from the cursor. With the cursor at 145
                // and a name 180 wide it would be -35, which means the beginning is scrolled out
                // of view.
                const int start = end - edit->fontMetrics().horizontalAdvance(name);
                if (w.CmbFont->currentText() != name || start < 0 || end > edit->width() ||
                    w.CmbFont->geometry().right() >= w.Frame1->width() || w.Frame1->geometry().right() >= w.width())
                  faults += name.toStdString() + ": \"" + w.CmbFont->currentText().toStdString() + "\" from x " +
                            std::to_string(start) + " to " + std::to_string(end) + " in " +
                            std::to_string(edit->width()) + "\n";
              }
              // Typed after the long names, so the box has to shrink again and not merely start
              // out narrow.
              type(QStringLiteral("黑体"));
              if (w.CmbFont->width() != designWidth) faults += "a short name leaves the box wider\n";
              // The window is closed so that the next run of this function builds it afresh, at
              // its design width.
              w.Command2_Click();
              settle();
              return faults;
            }),
            "");
}

TEST_F(AwardsTest, CertificateRefusals) {
  FrmJiangZhang& w = showForm<FrmJiangZhang>();
  for (const char* answer : {"0", "7", "12", "123456", ""}) {
    prompts().clear();
    prompts().answerText(answer);
    w.Cmd1_Click();
    // Three texts in a fixed order: the warning about the empty font, the question, and the
    // refusal. The warning does not stop the run.
    EXPECT_EQ(prompts().texts(), (QStringList{"当前选择的打印字体为空值！将使用默认字体，可能会影响版面的布置。",
                                              "请输入要打印的名次：选择 1 2 3 4 5 6 ", "名次超出范围！"}));
  }
  // Old exports are removed first, so that any file found at the end could only have come from
  // this click.
  exportsDir().removeRecursively();
  w.CmbFont->setEditText("黑体");
  prompts().clear();
  prompts().answerText(" 1 ");
  w.Cmd1_Click();
  EXPECT_EQ(prompts().texts().last(), "运动员表为空！");
  EXPECT_EQ(prompts().last().title, "");
  EXPECT_EQ(prompts().prompts()[0].title, "1");
  // The table is checked before anything is written, so a refusal leaves no empty workbook behind.
  EXPECT_TRUE(newestExport().isEmpty());
}

TEST_F(AwardsTest, CertificateWorkbookReadBack) {
  insert("运动员", {"ID", "姓名", "单位", "组码", "项目码", "名次"}, {"1", "李明", "一中", "男甲", "100米", "1"});
  insert("运动员", {"ID", "姓名", "单位", "组码", "项目码", "名次"}, {"2", "王芳", "二中", "女甲", "跳远", "2"});
  // A second 李明 with the same place in another group, which forces two sheets to compete for one
  // name.
  insert("运动员", {"ID", "姓名", "单位", "组码", "项目码", "名次"}, {"3", "李明", "三中", "男乙", "100米", "1"});
  vz().eventCount = 2;
  // The codes count from 1: element 0 is a filler that eventCount does not include.
  vz().eventCodes = {QString(), "100米", "跳远"};
  exportsDir().removeRecursively();
  FrmJiangZhang& w = showForm<FrmJiangZhang>();
  w.Text3->setText(" 春季运动会 ");
  w.Text4->setText("组委会");
  w.Text5->setText("　五月 ");  // a full-width blank stays
  w.CmbFont->setEditText(" 仿宋 ");
  prompts().answerText("1");
  w.Cmd1_Click();
  const QString file = newestExport();
  ASSERT_FALSE(file.isEmpty()) << prompts().texts().join('\n').toStdString();
  workbook::WorkbookReader r;
  ASSERT_TRUE(r.open(file));
  // Sheets are added in front, so the order of making reads from right to left. The repeated name
  // gets a number, and 王芳 with place 2 has no sheet.
  ASSERT_EQ(r.sheetNames(), (QStringList{"跳远", "李明 (2)", "李明", "100米"}));
  EXPECT_EQ(r.cell(2, 5, 9).toString(), "奖 状");
  EXPECT_EQ(r.cell(2, 9, 4).toString(), "李明:");
  // Sheet 2 is the first 李明, from group 男甲. The meet's name was typed with blanks around it and
  // appears trimmed.
  EXPECT_EQ(r.cell(2, 11, 5).toString(), "在春季运动会 获得  100米  男甲  第一名。");
  EXPECT_EQ(r.cell(1, 11, 5).toString(), "在春季运动会 获得  100米  男乙  第一名。");
  EXPECT_EQ(r.cell(2, 13, 4).toString(), "特发此状。");
  EXPECT_EQ(r.cell(2, 16, 11).toString(), "组委会");
  EXPECT_EQ(r.cell(2, 17, 11).toString(), "　五月");
  // 跳远 has no entry with place 1, but its sheet is still made and stays empty.
  EXPECT_EQ(r.rowCount(0), 0);
}

// The certificates take from the table only the rows of the place with an
// event: the same rows, fields and order as every row read and then picked.
TEST_F(AwardsTest, PlacedEntriesAsEveryRowPicked) {
  const QStringList cols{"ID", "姓名", "组码", "项目码", "名次"};
  const QList<QVariantList> table{
      {"1", "李明", "男甲", "100米", "1"},   {"2", "王芳", "女甲", "跳远", " 1 "},
      {"3", QVariant(), "男乙", "100米", "1"},  // Null name
      {"4", "赵强", QVariant(), "铅球", "1"},    // Null group
      {"5", "孙丽", "男甲", QVariant(), "1"},    // Null event: no certificate
      {"6", "周杰", "男甲", "100米", "2"},       {"7", "吴刚", "男甲", "100米", "01"},
      {"8", "郑爽", "男甲", "100米", QVariant()}, {"9", "钱多", "女乙", " 跳高 ", 1},
      {"10", "陈晨", "女乙", "跳高", "1"},
  };
  for (const QVariantList& row : table) insert("运动员", cols, row);
  db::Recordset rs;
  ASSERT_TRUE(rs.open(vz().connString, "运动员", db::LockMode::ReadOnly));
  // The full reading serves as the reference. It also leaves the recordset already read through,
  // so placedEntries must not depend on where the recordset stands.
  const QVector<entries::EntryRow> all = entries::readEntries(rs);
  // No row has place 3, so this also covers an empty result.
  for (int place : {1, 2, 3}) {
    QVector<entries::EntryRow> expected;
    for (const entries::EntryRow& e : all)
      if (e.event && entries::trimmedCell(e.place) == QString::number(place)) expected.append(e);
    const QVector<entries::EntryRow> got = awards::placedEntries(rs, place);
    ASSERT_EQ(got.size(), expected.size()) << place;
    for (int i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, expected[i].name) << place << ' ' << i;
      EXPECT_EQ(got[i].group, expected[i].group) << place << ' ' << i;
      EXPECT_EQ(got[i].event, expected[i].event) << place << ' ' << i;
      EXPECT_EQ(got[i].place, expected[i].place) << place << ' ' << i;
    }
  }
  // A fixed count, so that the comparison cannot pass with both sides wrongly empty. Rows 1, 2, 3,
  // 4, 9 and 10 qualify: blanks around the place and a numeric 1 are accepted, while "01", a Null
  // place and a Null event are not.
  EXPECT_EQ(awards::placedEntries(rs, 1).size(), 6);
}
