#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/prompter.h"
#include "platform/ui/window_hold.h"
#include "progress_dialog.h"

using ui::Answer;
using ui::PromptKind;

TEST(ScriptedPrompter, AnswersEachKindFromItsQueueAndRecordsEveryPrompt) {
  ui::ScopedPrompter sp;
  sp->answerNo().answerCancel().answerText("12abc").cancelText().answerFile("/tmp/a.xlsx")
      .cancelFile().answerChoice(1);
  auto& p = ui::prompter();

  p.message("报名表为空！", ui::MessageKind::Warning, "标题");
  EXPECT_EQ(p.input("可一次添加多行报名", "1", "添加报名行"), QString("12abc"));
  EXPECT_EQ(p.question("确认删除?"), Answer::No);
  EXPECT_EQ(p.questionCancel("是否打印?", "打印小组表"), Answer::Cancel);
  EXPECT_EQ(p.input("再输入"), std::nullopt);
  EXPECT_EQ(p.openFile("打开", "Excel (*.xlsx)", "/tmp"), QString("/tmp/a.xlsx"));
  EXPECT_EQ(p.saveFile("保存", "*.txt"), std::nullopt);
  EXPECT_EQ(p.choose("选择工作表", {"Sheet1", "Sheet2"}), 1);
  EXPECT_EQ(sp->pendingAnswers(), 0);

  EXPECT_EQ(sp->texts(), QStringList({"报名表为空！", "可一次添加多行报名", "确认删除?", "是否打印?",
                                      "再输入", "打开", "保存", "选择工作表"}));
  const auto& r = sp->prompts();
  EXPECT_EQ(r[0].kind, PromptKind::Message);
  EXPECT_EQ(r[0].icon, ui::MessageKind::Warning);
  EXPECT_EQ(r[0].title, "标题");
  EXPECT_EQ(r[1].kind, PromptKind::Input);
  EXPECT_EQ(r[1].defaultText, "1");
  EXPECT_EQ(r[1].title, "添加报名行");
  EXPECT_EQ(r[2].answer, "No");
  EXPECT_EQ(r[3].kind, PromptKind::QuestionCancel);
  EXPECT_EQ(r[3].answer, "Cancel");
  EXPECT_TRUE(r[4].cancelled);
  EXPECT_EQ(r[5].filter, "Excel (*.xlsx)");
  EXPECT_EQ(r[5].folder, "/tmp");
  EXPECT_TRUE(r[6].cancelled);
  EXPECT_EQ(r[7].items, QStringList({"Sheet1", "Sheet2"}));
}

TEST(ScriptedPrompter, UnscriptedPromptsTakeTheDefaultOrCancel) {
  ui::ScopedPrompter sp;
  auto& p = ui::prompter();
  EXPECT_EQ(p.question("继续?"), Answer::Yes);
  sp->setDefaultAnswer(Answer::Cancel);
  EXPECT_EQ(p.questionCancel("三选一?"), Answer::Cancel);
  EXPECT_EQ(p.question("二选一?"), Answer::No);  // a Yes/No box cannot answer Cancel
  EXPECT_EQ(p.input("输入"), std::nullopt);
  EXPECT_EQ(p.password("密码"), std::nullopt);
  EXPECT_EQ(p.openFile("打开", "*"), std::nullopt);
  EXPECT_EQ(p.choose("选", {"a"}), std::nullopt);
  EXPECT_EQ(sp->prompts()[0].answer, "Yes");
  EXPECT_EQ(sp->prompts()[2].answer, "No");

  sp->answerText("secret");
  sp->clear();
  EXPECT_EQ(sp->pendingAnswers(), 0);
  EXPECT_TRUE(sp->texts().isEmpty());
}

TEST(ScriptedPrompter, PasswordIsNotKeptInTheRecord) {
  ui::ScopedPrompter sp;
  sp->answerText("s3cret");
  EXPECT_EQ(ui::prompter().password("请输入密码："), QString("s3cret"));
  EXPECT_EQ(sp->last().kind, PromptKind::Password);
  EXPECT_TRUE(sp->last().answer.isEmpty());
}

TEST(ScriptedPrompter, GuardRestoresThePreviousPrompter) {
  ui::Prompter* outer = &ui::prompter();
  {
    ui::ScopedPrompter a;
    EXPECT_EQ(&ui::prompter(), &a.get());
    {
      ui::ScopedPrompter b;
      ui::prompter().message("inner");
      EXPECT_EQ(b->texts(), QStringList{"inner"});
    }
    ui::prompter().message("outer");
    EXPECT_EQ(a->texts(), QStringList{"outer"});
  }
  EXPECT_EQ(&ui::prompter(), outer);
}

// The real dialogs: a timer acts as the user on the modal box.
namespace {
template <class F>
void whenModal(F act) {
  QTimer::singleShot(0, [act] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    act(w);
  });
}
}  // namespace

TEST(QtPrompter, TitleDefaultsToTheDisplayNameAndEscapeAnswersNo) {
  QApplication::setApplicationDisplayName("Vozer");
  ui::QtPrompter p;
  QString title;
  whenModal([&](QWidget* w) {
    title = w->windowTitle();
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->button(QMessageBox::Yes), nullptr);
    EXPECT_EQ(box->button(QMessageBox::Cancel), nullptr);
    box->reject();
  });
  EXPECT_EQ(p.question("继续吗？"), Answer::No);
  EXPECT_EQ(title, "Vozer");

  whenModal([&](QWidget* w) { qobject_cast<QMessageBox*>(w)->reject(); });
  EXPECT_EQ(p.questionCancel("三选一", "打印小组表"), Answer::Cancel);

  whenModal([&](QWidget* w) {
    title = w->windowTitle();
    qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(p.questionCancel("三选一", "打印小组表"), Answer::Yes);
  EXPECT_EQ(title, "打印小组表");
}

TEST(ScriptedPrompter, OkCancelTakesNoAsCancelAndIsRecordedAsItsOwnKind) {
  ui::ScopedPrompter sp;
  sp->answerYes().answerNo().answerCancel();
  auto& p = ui::prompter();
  EXPECT_EQ(p.okCancel("继续吗？"), Answer::Yes);
  EXPECT_EQ(p.okCancel("继续吗？"), Answer::Cancel);
  EXPECT_EQ(p.okCancel("继续吗？"), Answer::Cancel);
  ASSERT_EQ(sp->prompts().size(), 3);
  for (const auto& r : sp->prompts()) EXPECT_EQ(r.kind, PromptKind::OkCancel);
  EXPECT_EQ(sp->prompts()[0].answer, "Yes");
  EXPECT_EQ(sp->prompts()[1].answer, "Cancel");
}

TEST(QtPrompter, OkCancelShowsItsTwoButtonsAndTheCloseBoxCancels) {
  ui::QtPrompter p;
  QStringList captions;
  whenModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons()) captions << b->text();
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(p.okCancel("继续吗？"), Answer::Yes);
  captions.sort();
  EXPECT_EQ(captions, (QStringList{"取消", "确定"}));

  whenModal([](QWidget* w) { w->close(); });
  EXPECT_EQ(p.okCancel("继续吗？"), Answer::Cancel);
}

TEST(QtPrompter, InputReturnsTypedTextMasksPasswordsAndCancelGivesNothing) {
  ui::QtPrompter p;
  whenModal([](QWidget* w) {
    auto* dlg = qobject_cast<QInputDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->textValue(), "1");
    dlg->setTextValue("12");
    dlg->accept();
  });
  EXPECT_EQ(p.input("行数", "1"), QString("12"));

  QLineEdit::EchoMode mode = QLineEdit::Normal;
  whenModal([&](QWidget* w) {
    mode = qobject_cast<QInputDialog*>(w)->textEchoMode();
    qobject_cast<QInputDialog*>(w)->reject();
  });
  EXPECT_EQ(p.password("密码"), std::nullopt);
  EXPECT_EQ(mode, QLineEdit::Password);
}

// Every box fits a 1024-pixel-wide screen however long its text, with the
// text whole (wrapped), and a box with a short text is still wide enough for
// its title beside the title bar's icon and buttons.
TEST(QtPrompter, BoxesWrapLongTextsAndShowTheirWholeTitle) {
  QApplication::setApplicationDisplayName("Vozer");
  const QString longText =
      "100米 男子甲组  组的 张三丰 成绩是:10.05 名次是:1 得分: 7 该项目组的当前记录是： 10.30 ,请输入其加分值:"
      "（记录由本届运动会之前的历届比赛成绩中最好的一项产生，破纪录者另加分）";
  ui::QtPrompter p;
  struct Seen {
    int width = 0;
    bool textWhole = false;
    int titleRoom = 0;
  };
  auto measure = [](Seen* seen) {
    return [seen](QWidget* w) {
      seen->width = w->frameGeometry().width();
      seen->textWhole = true;
      for (QLabel* l : w->findChildren<QLabel*>()) {
        if (l->text().isEmpty() || !l->isVisible()) continue;
        const bool whole = l->wordWrap() ? l->heightForWidth(l->width()) <= l->height()
                                         : l->sizeHint().width() <= l->width();
        seen->textWhole = seen->textWhole && whole;
      }
      QFont bold = w->font();
      bold.setBold(true);
      seen->titleRoom = w->width() - QFontMetrics(bold).horizontalAdvance(w->windowTitle());
      qobject_cast<QDialog*>(w)->reject();
    };
  };
  const std::function<void()> shows[] = {
      [&] { p.message(longText); },
      [&] { p.question(longText); },
      [&] { p.input(longText); },
      [&] { p.choose(longText, {"Sheet1", "Sheet2"}); },
  };
  for (const auto& show : shows) {
    Seen seen;
    whenModal(measure(&seen));
    show();
    EXPECT_LE(seen.width, 1024);
    EXPECT_TRUE(seen.textWhole);
  }
  for (const QString& title : {QString(), QString("打印小组表")}) {
    Seen seen;
    whenModal(measure(&seen));
    p.message("1", ui::MessageKind::Plain, title);
    EXPECT_GE(seen.titleRoom, 100) << title.toStdString();
  }
}

// A window with a prompt area keeps the rest in view: its prompts open over
// that area, not over the middle of the window.
TEST(QtPrompter, PromptsOpenOverTheWindowsPromptArea) {
  QWidget window;
  window.resize(1000, 700);
  auto* grid = new QWidget(&window);
  grid->setGeometry(100, 0, 900, 280);
  auto* panel = new QWidget(&window);
  panel->setGeometry(0, 290, 1000, 150);
  ui::setPromptArea(&window, grid);
  window.show();
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  ASSERT_EQ(ui::promptArea(&window), grid);
  const QRect panelOnScreen(panel->mapToGlobal(QPoint(0, 0)), panel->size());
  const QRect gridOnScreen(grid->mapToGlobal(QPoint(0, 0)), grid->size());
  ui::QtPrompter p;
  QRect box;
  auto seen = [&](QWidget* w) {
    box = w->frameGeometry();
    qobject_cast<QDialog*>(w)->reject();
  };
  whenModal(seen);
  p.question("现在将第 1 小组成绩记录写入上方统计表，继续吗？", "消息确认");
  EXPECT_FALSE(box.intersects(panelOnScreen)) << box.y() << " " << box.height();
  EXPECT_TRUE(gridOnScreen.contains(box.center()));
  QApplication::setActiveWindow(&window);
  whenModal(seen);
  p.input("请输入行数");
  EXPECT_FALSE(box.intersects(panelOnScreen));
  EXPECT_TRUE(gridOnScreen.contains(box.center()));
}

namespace {
// Every kind of box the programs show, over whatever window is active; each
// gives what its Escape gives.
struct BoxKind {
  const char* what;
  std::function<void(ui::Prompter&)> show;
};
const std::vector<BoxKind>& everyBox() {
  static const std::vector<BoxKind> boxes = {
      {"message", [](ui::Prompter& p) { p.message("已成功发送。"); }},
      {"question", [](ui::Prompter& p) { EXPECT_EQ(p.question("继续吗？"), Answer::No); }},
      {"question with cancel", [](ui::Prompter& p) { EXPECT_EQ(p.questionCancel("三选一"), Answer::Cancel); }},
      {"ok or cancel", [](ui::Prompter& p) { EXPECT_EQ(p.okCancel("继续吗？"), Answer::Cancel); }},
      {"input", [](ui::Prompter& p) { EXPECT_EQ(p.input("行数", "1"), std::nullopt); }},
      {"password", [](ui::Prompter& p) { EXPECT_EQ(p.password("密码"), std::nullopt); }},
      {"choice", [](ui::Prompter& p) { EXPECT_EQ(p.choose("选择工作表", {"Sheet1", "Sheet2"}), std::nullopt); }},
      {"open file", [](ui::Prompter& p) { EXPECT_EQ(p.openFile("导入名单", "Excel (*.xlsx)"), std::nullopt); }},
      {"save file", [](ui::Prompter& p) { EXPECT_EQ(p.saveFile("导出", "文本文件 (*.txt)"), std::nullopt); }},
  };
  return boxes;
}

// A window shown and active, for a box to open over.
QWidget* activeWindow(QWidget* owner = nullptr) {
  auto* w = owner ? new QWidget(owner, Qt::Window) : new QWidget;
  w->setGeometry(300, 200, 700, 500);
  w->show();
  QApplication::setActiveWindow(w);
  return w;
}
}  // namespace

// Every box is its caller's alone: the window it opened over may be freed
// while it stands (by any path that destroys a window), and the box stays,
// is answered, and is freed once.
TEST(QtPrompter, EveryBoxOutlivesTheWindowItOpenedOver) {
  ui::QtPrompter p;
  for (const BoxKind& box : everyBox()) {
    SCOPED_TRACE(box.what);
    QPointer<QWidget> window = activeWindow();
    bool stood = false;
    whenModal([&](QWidget* shown) {
      EXPECT_TRUE(window->frameGeometry().contains(shown->frameGeometry().center()));  // over its window
      delete window;
      stood = QApplication::activeModalWidget() == shown;
      if (stood) qobject_cast<QDialog*>(shown)->reject();
    });
    box.show(p);
    EXPECT_TRUE(stood);
    EXPECT_TRUE(window.isNull());
  }
}

// A box holds every window of the program while it stands, whichever
// window it opened over (none at all among them): a close asked meanwhile
// (a timer, a handler) is refused and told, and the box is answered as it
// would have been. The hold ends with its box: the desktop's end of the
// session closes the box first, then the windows as any close. A window let
// go while the box's caller waits is freed only once the caller goes on.
TEST(QtPrompter, ABoxHoldsEveryWindowUntilItIsAnswered) {
  ui::QtPrompter p;
  ui::ScopedPrompter told;  // the refusal; the box under test is real
  struct Way {
    const char* what;
    std::function<void(QWidget& window, QWidget& other)> letGo;
    bool overNoWindow;
    bool refused;
  };
  const std::vector<Way> ways = {
      {"its close", [](QWidget& w, QWidget&) { w.close(); }, false, true},
      {"its owner's close", [](QWidget& w, QWidget&) { w.parentWidget()->close(); }, false, true},
      {"another window's close", [](QWidget&, QWidget& o) { o.close(); }, false, true},
      {"a close, the box over no window", [](QWidget& w, QWidget&) { w.close(); }, true, true},
      {"the session's end", [](QWidget&, QWidget&) { QApplication::closeAllWindows(); }, false, false},
  };
  for (const BoxKind& box : everyBox()) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(box.what) + ", " + way.what);
      told->clear();
      auto owner = std::make_unique<QWidget>();
      owner->show();
      auto other = std::make_unique<QWidget>();
      other->show();
      const QPointer<QWidget> window = activeWindow(owner.get());
      window->setAttribute(Qt::WA_DeleteOnClose);
      if (way.overNoWindow) QApplication::setActiveWindow(nullptr);
      bool freedUnder = true;
      whenModal([&](QWidget* shown) {
        const QPointer<QWidget> alive(shown);
        way.letGo(*window, *other);
        // What the box's event loop runs next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        freedUnder = window.isNull();
        if (alive && alive->isVisible()) qobject_cast<QDialog*>(shown)->reject();
      });
      box.show(p);
      EXPECT_FALSE(freedUnder);
      ASSERT_FALSE(window.isNull());
      for (QWidget* w : {window.data(), owner.get(), other.get()}) EXPECT_EQ(w->isVisible(), way.refused);
      EXPECT_EQ(told->texts(), way.refused ? QStringList{ui::kBoxHoldRefusal} : QStringList());
      told->clear();
      if (way.refused) {
        EXPECT_TRUE(window->close());
        EXPECT_TRUE(owner->close());
        EXPECT_TRUE(other->close());
      }
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(window.isNull());
      EXPECT_TRUE(told->texts().isEmpty());
    }
  }
}

TEST(ScriptedPrompter, ProgressRunsToItsEndOrIsCancelledAtTheStepScripted) {
  ui::ScopedPrompter sp;
  sp->cancelProgressAt(3).finishProgress();
  auto& p = ui::prompter();
  const auto countSteps = [](ui::Progress& shown) {
    int steps = 0;
    while (steps < 10 && shown.step(steps, 10)) ++steps;
    return steps;
  };
  {
    const std::unique_ptr<ui::Progress> shown = p.progress("正在读取“甲.xlsx”……");
    EXPECT_EQ(countSteps(*shown), 2);
    EXPECT_FALSE(shown->step(9, 10));  // once cancelled, stays so
    EXPECT_FALSE(shown->passPointOfNoReturn());
  }
  EXPECT_EQ(countSteps(*p.progress("正在读取“乙.xlsx”……")), 10);
  EXPECT_EQ(countSteps(*p.progress("正在读取“丙.xlsx”……")), 10);  // unscripted
  EXPECT_EQ(sp->pendingAnswers(), 0);
  EXPECT_TRUE(sp->prompts().isEmpty());
  ASSERT_EQ(sp->progresses().size(), 3);
  const auto& r = sp->progresses();
  EXPECT_EQ(r[0].kind, PromptKind::Progress);
  EXPECT_EQ(r[0].text, "正在读取“甲.xlsx”……");
  EXPECT_EQ(r[0].answer, "Cancel");
  EXPECT_TRUE(r[0].cancelled);
  EXPECT_EQ(r[0].steps, 4);
  EXPECT_EQ(r[0].stepsWithCancel, -1);
  EXPECT_FALSE(r[1].cancelled);
  EXPECT_EQ(r[1].steps, 10);
}

// Two steps, then the point of no return: a press scripted for the third
// step waits in the queue and is heard there; one scripted for later finds
// no 取消, however often the work passes its point again.
TEST(ScriptedPrompter, ProgressHearsAPressQueuedBeforeItsPointOfNoReturnAndNoneAfter) {
  ui::ScopedPrompter sp;
  for (const int pressAt : {3, 4, 6, 0}) {
    SCOPED_TRACE(pressAt);
    sp->clear();
    if (pressAt) sp->cancelProgressAt(pressAt);
    const std::unique_ptr<ui::Progress> shown = ui::prompter().progress("正在读取“检录表.txt”……");
    ASSERT_TRUE(shown->step(1, 2));
    ASSERT_TRUE(shown->step(2, 2));
    const bool heard = pressAt == 3;
    EXPECT_EQ(shown->passPointOfNoReturn(), !heard);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(shown->step(k, 3), !heard);
    EXPECT_EQ(shown->passPointOfNoReturn(), !heard);
    const ui::ScriptedPrompter::Record r = sp->progresses().value(0);
    EXPECT_EQ(r.cancelled, heard);
    EXPECT_EQ(r.answer, heard ? "Cancel" : "");
    EXPECT_EQ(r.steps, 5);
    EXPECT_EQ(r.stepsWithCancel, heard ? -1 : 2);
  }
}

TEST(QtPrompter, ProgressShowsAfterItsDelayUnderTheUsualPointerAndItsCancelStopsTheWork) {
  QApplication::setApplicationDisplayName("Vozer");
  ui::QtPrompter p;
  using testenv::progressDialog;
  {
    // A quick piece of work shows nothing.
    const std::unique_ptr<ui::Progress> shown = p.progress("正在读取");
    EXPECT_TRUE(shown->step(1, 2));
    ASSERT_NE(progressDialog(), nullptr);
    EXPECT_FALSE(progressDialog()->isVisible());
  }
  EXPECT_EQ(progressDialog(), nullptr);

  // The field and the desk set a busy pointer around their imports.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  {
    const std::unique_ptr<ui::Progress> shown = p.progress("正在读取“甲.xls”……");
    QElapsedTimer clock;
    clock.start();
    QDialog* d = progressDialog();
    ASSERT_NE(d, nullptr);
    while (!d->isVisible()) ASSERT_TRUE(shown->step(0, 0));
    EXPECT_GE(clock.elapsed(), ui::kProgressDelayMs);
    EXPECT_TRUE(d->isModal());
    EXPECT_EQ(d->windowTitle(), "Vozer");
    EXPECT_EQ(testenv::progressText(d), "正在读取“甲.xls”……");
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    auto* bar = d->findChild<QProgressBar*>();
    EXPECT_EQ(bar->maximum(), 0);  // a total not known shows a busy bar
    EXPECT_TRUE(shown->step(5, 10));
    EXPECT_EQ(bar->value() * 2, bar->maximum());
    QPushButton* cancel = testenv::cancelButton(d);
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_FALSE(shown->step(6, 10));
    EXPECT_FALSE(shown->step(7, 10));
  }
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  QApplication::restoreOverrideCursor();
}

// The dialog is the work's alone: the window it opened over may go while
// the work runs, and the dialog goes on with the work's steps.
TEST(QtPrompter, ProgressOutlivesTheWindowItOpenedOver) {
  ui::QtPrompter p;
  auto* window = new QWidget;
  window->setGeometry(300, 200, 700, 500);
  window->show();
  QApplication::setActiveWindow(window);
  const std::unique_ptr<ui::Progress> shown = p.progress("正在读取“检录表.txt”……");
  QDialog* d = testenv::progressDialog();
  ASSERT_NE(d, nullptr);
  while (!d->isVisible()) ASSERT_TRUE(shown->step(1, 2));
  EXPECT_TRUE(window->frameGeometry().contains(d->frameGeometry().center()));  // over its window
  delete window;
  ASSERT_EQ(testenv::progressDialog(), d);
  EXPECT_TRUE(shown->passPointOfNoReturn());
  EXPECT_TRUE(shown->step(2, 2));
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(testenv::progressText(d), ui::kNoCancelText);
}

// What the user did just before the point of no return waits in the queue
// when the work gets there: it is heard then, or it finds no 取消 at all.
TEST(QtPrompter, ProgressHearsWhatWaitsBeforeItsPointOfNoReturnAndOffersNoCancelAfter) {
  ui::QtPrompter p;
  using namespace testenv;
  struct Case {
    const char* what;
    std::function<void(QDialog*)> queue;
    bool heard;
  };
  const std::vector<Case> cases = {
      {"a click on 取消", [](QDialog* d) { queueClick(d, cancelSpot(d)); }, true},
      {"a press on 取消 not yet let go", [](QDialog* d) { queuePointer(d, cancelSpot(d), QEvent::MouseButtonPress); },
       true},
      {"Escape", [](QDialog* d) { queueEscape(d); }, true},
      {"the close box", [](QDialog* d) { queueClose(d); }, true},
      {"nothing", [](QDialog*) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<ui::Progress> shown = p.progress("正在读取“检录表.txt”……");
    QDialog* d = progressDialog();
    while (!d->isVisible()) ASSERT_TRUE(shown->step(1, 1));
    const QPoint spot = cancelSpot(d);
    c.queue(d);
    EXPECT_EQ(shown->passPointOfNoReturn(), !c.heard);
    if (c.heard) {
      EXPECT_FALSE(shown->step(1, 1));
      queuePointer(d, spot, QEvent::MouseButtonRelease);  // let go at last
      QCoreApplication::processEvents();
      continue;
    }
    EXPECT_EQ(cancelButton(d), nullptr);
    EXPECT_EQ(progressText(d), ui::kNoCancelText);
    // Nothing the user does now stops the work or closes its dialog, the
    // point passed again included.
    queueClick(d, spot);
    queueEscape(d);
    queueClose(d);
    EXPECT_TRUE(shown->passPointOfNoReturn());
    EXPECT_TRUE(shown->step(1, 2));
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(shown->step(2, 2));
  }
}
