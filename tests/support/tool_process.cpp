/*
 * Runs one child process and collects what it prints, errors included, in a buffer that only
 * grows. Waits search that whole buffer, so text printed earlier satisfies a later waitForOutput()
 * at once.
 */
#include "tool_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>

namespace testservers {

ToolProcess::~ToolProcess() { stop(); }

bool ToolProcess::start(const QString& program, const QStringList& args, const QString& readyLine) {
  proc_.setProcessChannelMode(QProcess::MergedChannels);
  proc_.start(program, args);
  if (!proc_.waitForStarted(5000)) return false;
  pid_ = proc_.processId();
  return waitForOutput(readyLine + QLatin1Char('\n'), 60000);
}

void ToolProcess::stop() {
  // The test for a positive id matters: kill() with 0 would signal the test's own process group.
  if (pid_ > 0 && proc_.state() != QProcess::NotRunning) {
    ::kill(pid_t(pid_), SIGTERM);
    if (!proc_.waitForFinished(3000)) {
      ::kill(pid_t(pid_), SIGKILL);
      proc_.waitForFinished(3000);
    }
  }
  pid_ = 0;
}

bool ToolProcess::running() const { return proc_.state() == QProcess::Running; }

void ToolProcess::type(const QString& line) {
  proc_.write((line + QLatin1Char('\n')).toLocal8Bit());
  proc_.waitForBytesWritten(1000);
}

QString ToolProcess::output() {
  seen_ += proc_.readAll();
  // The bytes are decoded afresh as a whole, so a character split between two reads still comes
  // out right.
  return QString::fromLocal8Bit(seen_);
}

bool ToolProcess::waitForOutput(const QString& text, int ms) {
  QElapsedTimer t;
  t.start();
  while (!output().contains(text)) {
    if (t.elapsed() > ms || proc_.state() == QProcess::NotRunning) return false;
    // Short slices let the test's own windows and timers run while it waits.
    proc_.waitForReadyRead(20);
    QCoreApplication::processEvents();
  }
  return true;
}

}  // namespace testservers
