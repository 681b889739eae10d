#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>
#include <vector>

#include <memory>
#include <QWidget>

#include "common/forms.h"
#include "common/window_util.h"
#include "platform/ui/prompter.h"
#include "platform/ui/window_hold.h"
#include "platform/ui/window_rules.h"
#include "test_env.h"

TEST(OwnedWindow, StaysOwnedKeepsItsKindAndOpensCentredOnItsOwnerUnlessPlaced) {
  QWidget owner;
  owner.setGeometry(40, 30, 600, 400);
  owner.show();

  auto* plain = new QWidget;
  plain->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  plain->resize(200, 100);
  common::ownWindow(plain, &owner);
  EXPECT_EQ(plain->parentWidget(), &owner);
  EXPECT_TRUE(plain->isWindow());
  EXPECT_TRUE(plain->windowFlags().testFlag(Qt::CustomizeWindowHint));
  EXPECT_FALSE(plain->isVisible());  // owning shows nothing
  plain->show();
  EXPECT_LE((plain->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);

  auto* placed = new QWidget;
  placed->resize(200, 100);
  placed->move(5, 6);
  common::ownWindow(placed, &owner);
  placed->show();
  EXPECT_EQ(placed->pos(), QPoint(5, 6));

  // Centred on an owner near the screen's edge, it stays on the screen.
  const QRect area = owner.screen()->availableGeometry();
  QWidget big;
  big.resize(area.width() - 10, 300);
  owner.move(area.topLeft());
  common::centreOn(&big, &owner);
  EXPECT_GE(big.x(), area.left());
  EXPECT_GE(big.y(), area.top());
}

namespace {
class Shown : public QWidget {
 public:
  void Form_Load() {}
};
}  // namespace

// A menu shows a window again however it was left: minimised comes back (a
// maximised one maximised), in front.
// The controls get the design size below the menu bar; a window without a
// menu bar is the size given.
TEST(AreaSize, TheAreaBelowTheMenuBarIsTheSizeGiven) {
  for (int items : {0, 2}) {
    QMainWindow w;
    w.setCentralWidget(new QWidget);
    for (int i = 0; i < items; ++i) w.menuBar()->addAction(QStringLiteral("菜单项%1").arg(i));
    common::setAreaSize(&w, 300, 200);
    w.show();
    EXPECT_EQ(w.centralWidget()->size(), QSize(300, 200)) << items << " items";
    EXPECT_EQ(w.height(), 200 + (items ? w.menuBar()->height() : 0)) << items << " items";
  }
  QWidget plain;
  common::setAreaSize(&plain, 300, 200);
  EXPECT_EQ(plain.size(), QSize(300, 200));
}

TEST(BringUp, RestoresAMinimisedWindowAndKeepsItsMaximisedState) {
  Shown& w = common::showForm<Shown>();
  w.setWindowState(Qt::WindowMinimized);
  ASSERT_TRUE(w.isMinimized());
  EXPECT_EQ(&common::showForm<Shown>(), &w);
  EXPECT_FALSE(w.isMinimized());
  EXPECT_TRUE(w.isVisible());
  w.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
  common::showForm<Shown>();
  EXPECT_EQ(w.windowState(), Qt::WindowMaximized);
  common::unloadForm<Shown>();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {
class Busy : public QWidget {
 public:
  void Form_Load() {}
  int handled = 0;
};
}  // namespace

// While a window's work runs, nothing lets any window of the program go:
// the working window, its owner, another window; each way is refused and
// told. Once the work ends they go as before.
TEST(WindowHold, EveryWindowStaysWhileAWindowsWorkRuns) {
  ui::ScopedPrompter sp;
  QWidget chair;
  common::setMainWindow(&chair);
  chair.show();
  Busy& busy = common::showForm<Busy>();
  Shown& other = common::showForm<Shown>();
  const QPointer<Busy> alive(&busy);
  const QString refusal = "正在导入，请等导入结束后再关闭。";
  EXPECT_EQ(common::workRefusal("导入"), refusal);
  {
    const ui::WindowHold work(common::workRefusal("导入"));
    struct Way {
      const char* what;
      std::function<bool()> letGo;  // whether it said the window went
    };
    const std::vector<Way> ways = {
        {"its close box", [&] { return busy.close(); }},
        {"its owner's close box", [&] { return chair.close(); }},
        {"an unload", [] {
           common::unloadForm<Busy>();
           return common::loadedForm<Busy>() == nullptr;
         }},
        {"an unload of every window", [] { return common::unloadAllForms(); }},
        {"another window's close box", [&] { return other.close(); }},
        {"another window's unload", [] {
           common::unloadForm<Shown>();
           return common::loadedForm<Shown>() == nullptr;
         }},
    };
    for (const Way& way : ways) {
      SCOPED_TRACE(way.what);
      sp->clear();
      EXPECT_FALSE(way.letGo());
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      ASSERT_FALSE(alive.isNull());
      EXPECT_TRUE(busy.isVisible());
      EXPECT_TRUE(chair.isVisible());
      EXPECT_TRUE(other.isVisible());
      EXPECT_EQ(common::loadedForm<Shown>(), &other);
      EXPECT_EQ(sp->texts(), QStringList{refusal});
    }
  }
  sp->clear();
  common::unloadForm<Shown>();
  EXPECT_EQ(common::loadedForm<Shown>(), nullptr);
  EXPECT_TRUE(busy.close());
  common::unloadForm<Busy>();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  EXPECT_TRUE(sp->texts().isEmpty());
  common::setMainWindow(nullptr);
}

// A handler's box holds every window of the program, whichever window is
// active when it is raised (a port's or a timer's handler runs over any):
// another window, none, or the handler's own window hidden. A timer's
// unload, close or unload of every window is refused and told, and the
// handler goes on over its window.
TEST(WindowHold, NoWindowGoesUnderAHandlersBox) {
  ui::QtPrompter real;
  struct Active {
    const char* what;
    std::function<void(Busy& handlers, QWidget& other)> make;
  };
  const std::vector<Active> actives = {
      {"another window", [](Busy&, QWidget& o) { QApplication::setActiveWindow(&o); }},
      {"no window", [](Busy&, QWidget&) { QApplication::setActiveWindow(nullptr); }},
      {"its own window hidden", [](Busy& b, QWidget&) {
         b.hide();
         QApplication::setActiveWindow(nullptr);
       }},
  };
  for (const Active& active : actives) {
    SCOPED_TRACE(active.what);
    QWidget other;
    other.show();
    Busy& handlers = common::showForm<Busy>();
    const QPointer<Busy> alive(&handlers);
    active.make(handlers, other);
    ui::ScopedPrompter told;  // the refusals; the handler's box is real
    QTimer::singleShot(0, [&] {
      const QPointer<QWidget> box = QApplication::activeModalWidget();
      common::unloadForm<Busy>();
      if (alive) alive->close();
      common::unloadAllForms();
      // What the box's own event loop runs next.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      if (box) qobject_cast<QDialog*>(box.data())->reject();
    });
    // The handler: its box, then its next line over its window.
    real.message("计时端口已关闭（计时设备断开），已记录的时间仍保留。");
    ASSERT_FALSE(alive.isNull());
    ++handlers.handled;
    EXPECT_EQ(common::loadedForm<Busy>(), &handlers);
    EXPECT_EQ(told->texts(), QStringList(3, ui::kBoxHoldRefusal));
    common::unloadForm<Busy>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
  }
}

// A window placed past the screen's edge comes back inside the available
// area, frame included; one larger than the area is made as large as the
// area takes, or maximised when its size is fixed; one nothing placed is left
// to the window system.
TEST(FitOnScreen, MovesInsideShrinksOrMaximises) {
  ui::installWindowRules();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QMargins frame = ui::frameMarginsOf(&*std::make_unique<QWidget>());
  ASSERT_GT(frame.top(), 0);

  QWidget centred;
  centred.resize(area.width() - 40, area.height() - frame.top() - frame.bottom() - 4);
  common::centreOnScreen(&centred);
  EXPECT_EQ(centred.pos(), QPoint(area.left() + 20 - frame.left(), area.top() + 2));
  centred.show();
  EXPECT_FALSE(centred.isMaximized());
  EXPECT_TRUE(area.contains(centred.frameGeometry()));

  QWidget past;
  past.resize(300, 200);
  past.move(area.right() - 100, area.bottom() - 50);
  past.show();
  EXPECT_TRUE(area.contains(past.frameGeometry()));
  EXPECT_GE(past.frameGeometry().right(), area.right() - frame.right());

  QWidget tall;
  tall.resize(300, area.height());
  tall.show();
  EXPECT_FALSE(tall.isMaximized());
  EXPECT_EQ(tall.size().grownBy(ui::frameMarginsOf(&tall)).height(), area.height());
  EXPECT_EQ(tall.width(), 300);
  QWidget wide;
  wide.resize(area.width() + 10, 200);
  wide.move(area.topLeft());
  wide.show();
  EXPECT_EQ(wide.size().grownBy(ui::frameMarginsOf(&wide)).width(), area.width());
  EXPECT_TRUE(area.contains(wide.frameGeometry()));
  QWidget fixedTall;
  fixedTall.setFixedSize(300, area.height());
  fixedTall.show();
  EXPECT_TRUE(fixedTall.isMaximized());

  QWidget unplaced;
  unplaced.resize(300, 200);
  unplaced.show();
  EXPECT_FALSE(unplaced.isMaximized());
}

// Under a window manager: a minimised window brought back, windows inside
// the screen, also when the window manager frames them late.
TEST(WindowsOnX, TheWindowManagerKeepsTheWindowRules) {
  int exitCode = -1;
  const std::optional<QStringList> lines = testenv::runUnderWindowManager(WINDOWS_ON_X, &exitCode);
  if (!lines) GTEST_SKIP() << "xvfb-run or openbox is not installed";
  EXPECT_EQ(lines->join('\n').toStdString(),
            "ok minimised window off the screen\nok brought back on the screen\nok brought back active\n"
            "ok design-size window inside the screen\nok too large window fitted inside the screen\n"
            "ok window placed past the edge moved inside\nok window moved past the edge by hand stays\n"
            "ok window manager held\n"
            "ok too large window fitted when framed late\nok window past the edge moved inside when framed late");
  EXPECT_EQ(exitCode, 0);
}

// A transfer's outcome comes back to the window's thread with what the work
// made; a window closed while its transfer runs hears nothing of it, and the
// work still ends.
TEST(BackgroundRun, TheOutcomeComesBackOnTheWindowsThreadOrNotAtAllOnceTheWindowIsGone) {
  QWidget window;
  std::vector<bool> busy;
  auto* run = new common::BackgroundRun(&window, [&busy](bool on) { busy.push_back(on); });
  int doneCount = 0;
  QObject::connect(run, &common::BackgroundRun::done, [&doneCount] { ++doneCount; });
  std::atomic<bool> workOnOtherThread{false};
  const QThread* windowThread = QThread::currentThread();
  QString outcome;
  const QThread* outcomeThread = nullptr;
  run->run<QString>(
      [&workOnOtherThread, windowThread] {
        workOnOtherThread = QThread::currentThread() != windowThread;
        return QStringLiteral("上传完成");
      },
      [&](const QString& got) {
        outcome = got;
        outcomeThread = QThread::currentThread();
        EXPECT_FALSE(run->busy());  // the hold ended before the outcome
      });
  EXPECT_TRUE(run->busy());
  ASSERT_TRUE(QTest::qWaitFor([&] { return doneCount == 1; }, 10000));
  EXPECT_TRUE(workOnOtherThread);
  EXPECT_EQ(outcome, "上传完成");
  EXPECT_EQ(outcomeThread, windowThread);
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));

  std::atomic<bool> release{false};
  std::atomic<bool> ended{false};
  bool heard = false;
  run->run<int>(
      [&release, &ended] {
        while (!release) QThread::msleep(5);
        ended = true;
        return 1;
      },
      [&heard](const int&) { heard = true; });
  delete run;
  release = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.load(); }, 10000));
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(heard);
}
