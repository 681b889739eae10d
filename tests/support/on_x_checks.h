#pragma once
// What the programs run under a real X server share: one line per check on
// standard output, and waiting for the window manager to do its part.
#include <QCoreApplication>
#include <QElapsedTimer>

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
// and no longer when the condition holds.
inline bool settleUntil(const std::function<bool()>& done, int ms = 30000) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (done()) return true;
  }
  return done();
}

}  // namespace onx
