#pragma once
// What the programs run under a real X server share: one line per check on
// standard output, and waiting for the window manager to do its part.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace onx {

inline int failures = 0;

inline void check(bool ok, const char* what) {
  std::printf("%s %s\n", ok ? "ok" : "FAILED", what);
  std::fflush(stdout);
  if (!ok) ++failures;
}

// Runs the event loop until `done` holds or `ms` have passed: long enough for
// a window manager on a machine busy with other tests in a sanitized build,
// and no longer when the condition holds. The loop sleeps between events; a
// tick wakes it now and then for what the X server changes without telling
// the program.
inline bool settleUntil(const std::function<bool()>& done, int ms = 30000) {
  const QDeadlineTimer deadline(ms);
  QTimer tick;
  tick.start(20);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace onx
