#include "platform/ui/program_end.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>

#include "platform/ui/window_hold.h"

namespace ui {

namespace {

ProgramEnd& program() {
  static ProgramEnd p;
  return p;
}

struct Ending {
  bool asked = false;
  // Settled already, by the official's answers at a logout.
  bool settled = false;
  bool ran = false;
};
Ending& state() {
  static Ending e;
  return e;
}

void postEnd();

// From the event loop: the handlers that waited have gone on and returned
// by then. A hold begun since the end was posted (a send clicked in the same
// pass, a second send of the handler that ran the first) puts it off again.
void runEnd() {
  Ending& e = state();
  if (e.ran) return;
  if (holdUnderWay()) {
    whenNoHold(&postEnd);
    return;
  }
  e.ran = true;
  const ProgramEnd p = program();
  if (!e.settled && p.settle) p.settle(false);
  if (p.end) p.end();
}

void postEnd() {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, &runEnd, Qt::QueuedConnection);
}

void endWhenFree(bool settled) {
  Ending& e = state();
  if (e.asked) return;
  e.asked = true;
  e.settled = settled;
  answerBoxesAsEscape();
  whenNoHold(&postEnd);
}

int signalPipe[2] = {-1, -1};

void onTerm(int) {
  const int saved = errno;
  const char byte = 1;
  // Full or not, one byte waiting is enough.
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

class QtSession : public SessionQuestion {
 public:
  explicit QtSession(QSessionManager& m) : m_(m) {}
  bool allowsInteraction() override { return m_.allowsInteraction(); }
  void release() override { m_.release(); }
  void cancel() override { m_.cancel(); }

 private:
  QSessionManager& m_;
};

bool install() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app);
  QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    endWhenFree(false);
  });
  struct sigaction term = {};
  term.sa_handler = onTerm;
  sigemptyset(&term.sa_mask);
  term.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &term, nullptr);
  if (auto* gui = qobject_cast<QGuiApplication*>(app)) {
    QObject::connect(gui, &QGuiApplication::commitDataRequest, gui, [](QSessionManager& m) {
      QtSession session(m);
      answerSessionEnd(session);
    });
  }
  return true;
}

}  // namespace

void endWhenAsked(ProgramEnd end) {
  program() = std::move(end);
  static bool installed = false;
  if (!installed) installed = install();
}

bool ending() { return state().asked; }

void answerSessionEnd(SessionQuestion& session) {
  if (ending()) return;
  if (!session.allowsInteraction()) {
    endWhenFree(false);
    return;
  }
  if (refusedWhileHeld()) {
    session.cancel();
    session.release();
    return;
  }
  const ProgramEnd p = program();
  const bool ends = !p.settle || p.settle(true);
  if (!ends) session.cancel();
  session.release();
  if (ends) endWhenFree(true);
}

}  // namespace ui
