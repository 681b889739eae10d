#include "platform/ui/program_end.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>

#include "platform/ui/window_hold.h"

namespace ui {

namespace {

std::function<void()>& endOfProgram() {
  static std::function<void()> end;
  return end;
}

void endAsAsked() {
  endWhenFree([] {
    if (endOfProgram()) endOfProgram()();
  });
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
    endAsAsked();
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

void endWhenAsked(std::function<void()> end) {
  endOfProgram() = std::move(end);
  static bool installed = false;
  if (!installed) installed = install();
}

void answerSessionEnd(SessionQuestion& session) {
  if (held() && session.allowsInteraction()) {
    refusedWhileHeld();
    session.cancel();
    session.release();
    return;
  }
  endAsAsked();
}

}  // namespace ui
