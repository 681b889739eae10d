// How a program ends when the system ends it: SIGTERM and the desktop's
// logout. An end runs in a process of its own (this executable started
// again as a station), which the test reads.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>

#include "platform/ui/program_end.h"
#include "platform/ui/prompter.h"
#include "platform/ui/window_hold.h"
#include "test_env.h"

namespace {

const QString kSendRefusal = QStringLiteral("正在发送，请等发送结束后再关闭。");

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

struct FakeSession : ui::SessionQuestion {
  explicit FakeSession(bool interaction) : interaction(interaction) {}
  bool allowsInteraction() override {
    asked = true;
    return interaction;
  }
  void release() override { released = true; }
  void cancel() override {
    cancelled = true;
    say("logout cancelled");
  }
  bool interaction;
  bool asked = false, released = false, cancelled = false;
};

// A send in three parts over a window, as a program's handler runs one: a
// question first, a pause between the parts, told when done. `during` runs
// while the question stands.
void send(QWidget& window, const std::function<void()>& during) {
  const ui::WindowHold work(&window, kSendRefusal);
  QTimer::singleShot(0, during);
  say(ui::QtPrompter().question("现在分三封发送吗？") == ui::Answer::Yes ? "answered Yes" : "answered No");
  for (const char* part : {"part 1", "part 2", "part 3"}) {
    QEventLoop pause;
    QTimer::singleShot(30, &pause, &QEventLoop::quit);
    pause.exec();
    say(part);
  }
  ui::QtPrompter().message("已完成发送。");
  say("told");
}

// The stations: the program is a window; it settles and ends as a program
// does, refusing to end under a hold as a program's own end refuses, and
// says so.
int endStation(const QString& name) {
  ui::endWhenAsked({.settle =
                        [](bool ask) {
                          say(ask ? "settle asking" : "settle");
                          return true;
                        },
                    .end =
                        [] {
                          if (ui::held()) {
                            say("end refused");
                            return;
                          }
                          say("end");
                          QCoreApplication::exit(0);
                        }});
  QWidget window;
  window.show();
  QApplication::setActiveWindow(&window);
  // Nothing held, the session may let the program speak: it has nothing
  // to say.
  FakeSession idle(true), silent(false);
  const auto none = [] {};
  if (name == "idle logout") {
    QTimer::singleShot(0, [&] { ui::answerSessionEnd(idle); });
  } else if (name == "SIGTERM") {
    QTimer::singleShot(0, [&] { send(window, [] { ::kill(::getpid(), SIGTERM); }); });
  } else if (name == "logout") {
    QTimer::singleShot(0, [&] { send(window, [&] { ui::answerSessionEnd(silent); }); });
  } else if (name == "send queued") {
    // A click on 发送 handled in the same pass as the end: the send is
    // queued before the end is, and the end is asked while nothing holds.
    QTimer::singleShot(0, [&] {
      QMetaObject::invokeMethod(qApp, [&] { send(window, none); }, Qt::QueuedConnection);
      ui::answerSessionEnd(silent);
    });
  } else if (name == "two sends") {
    // A handler that sends twice: the end is asked in the first send and
    // comes free between the two.
    QTimer::singleShot(0, [&] {
      send(window, [] { ::kill(::getpid(), SIGTERM); });
      send(window, none);
    });
  }
  return QApplication::exec();
}

[[maybe_unused]] const bool stationRegistered =
    (testenv::setStationMain(&endStation, {"SIGTERM", "logout", "idle logout", "send queued", "two sends"}), true);

}  // namespace

// SIGTERM, or a logout where the session lets the program ask nothing,
// while a box stands over a send: the box is answered as its Escape answers
// it, the send goes on to its last part, a box after it is not shown (its
// text goes to the error output), and then the program settles, asking
// nothing, and ends, exit code 0. So too where the send begins after the end
// was asked, in the same pass of the event loop, and where a handler starts
// a second send after the first: the end waits for the last. A logout while
// nothing is held, where the program may ask, settles asking and ends.
TEST(ProgramEnd, TheSystemsEndAnswersTheBoxAndComesAfterTheSend) {
  const QStringList afterTheSend = {"answered No", "part 1", "part 2", "part 3", "told", "settle", "end"};
  const QStringList oneSend = {"answered No", "part 1", "part 2", "part 3", "told"};
  const std::vector<std::pair<const char*, QStringList>> ways = {
      {"SIGTERM", afterTheSend},
      {"logout", afterTheSend},
      {"idle logout", {"settle asking", "end"}},
      {"send queued", afterTheSend},
      {"two sends", oneSend + afterTheSend},
  };
  for (const auto& [way, said] : ways) {
    SCOPED_TRACE(way);
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {"--station", way});
    ASSERT_TRUE(p.waitForFinished(60000)) << "still running";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), said);
    if (said.contains("told")) EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("已完成发送。"));
  }
}

// A logout while a box stands or a send runs, where the session lets the
// program speak: the logout is cancelled and the official told why; the
// program goes on, its boxes shown as before.
TEST(ProgramEnd, ALogoutWhileABoxStandsOrASendRunsIsCancelled) {
  ui::ScopedPrompter told;
  QWidget window;
  window.show();
  QApplication::setActiveWindow(&window);
  struct Case {
    const char* what;
    std::function<void(const std::function<void()>& logout)> holding;
    QString refusal;
  };
  const std::vector<Case> cases = {
      {"a box standing",
       [&](const std::function<void()>& logout) {
         QTimer::singleShot(0, [logout] {
           const QPointer<QWidget> box = QApplication::activeModalWidget();
           logout();
           if (box) qobject_cast<QDialog*>(box.data())->reject();
         });
         ui::QtPrompter().message("已成功发送。");
       },
       ui::kBoxHoldRefusal},
      {"a send running",
       [&](const std::function<void()>& logout) {
         const ui::WindowHold work(&window, kSendRefusal);
         logout();
       },
       kSendRefusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    told->clear();
    FakeSession session(true);
    c.holding([&] { ui::answerSessionEnd(session); });
    EXPECT_TRUE(session.asked);
    EXPECT_TRUE(session.cancelled);
    EXPECT_TRUE(session.released);
    EXPECT_EQ(told->texts(), QStringList{c.refusal});
    EXPECT_FALSE(ui::ending());
  }
}

// A logout where the program may ask and nothing is held: the program asks
// what its 退出 asks; an answer that keeps it cancels the logout, and the
// program goes on, its boxes shown as before.
TEST(ProgramEnd, ALogoutAnsweredToKeepTheProgramIsCancelled) {
  int asked = 0, ended = 0;
  ui::endWhenAsked({.settle =
                        [&](bool ask) {
                          EXPECT_TRUE(ask);
                          ++asked;
                          return false;
                        },
                    .end = [&] { ++ended; }});
  FakeSession session(true);
  ui::answerSessionEnd(session);
  QCoreApplication::processEvents();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(session.cancelled);
  EXPECT_TRUE(session.released);
  EXPECT_FALSE(ui::ending());
  ui::endWhenAsked({});
}
