#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <optional>
#include <QThread>

namespace testenv {
// Root of the temporary folder the test run owns (settings, program folders).
QString root();
// A fresh empty folder under root(), for one test's files.
QString freshDir(const QString& hint);
// A test executable whose tests start stations of their own (one program
// per child process, each with its own module state) registers the stations'
// entry here; main() runs it for "--station <name>" in place of the tests,
// offscreen, with the folders and settings the parent gave the child. An
// executable with stations of several tests registers each entry with the
// names it takes; an entry registered with none takes every name.
using StationMain = int (*)(const QString& station);
void setStationMain(StationMain entry, const QStringList& names = {});
// The entry that takes `name`, or null.
StationMain stationMain(const QString& name);
// Debian's python3, which carries the packages the tests use (pyftpdlib,
// xlwt); another python3 on PATH may lack them.
QString debianPython();
// A stand-in for the .xls helper (see workbook::detail::useXlsHelper) that
// goes wrong as the environment's MEET_TEST_XLS_FAULT says: "crash",
// "hang", "balloon" (runs out of memory), "garbage" (writes nonsense).
QString faultyXlsReader();
// Runs `program` on a virtual screen (1366x768 unless `screen` says
// otherwise) with the openbox window manager, whose process id it finds in
// WINDOW_MANAGER_PID, and gives its output lines that
// start with "ok " or "FAILED "; nullopt when xvfb-run or openbox is not
// installed (the caller skips).
std::optional<QStringList> runUnderWindowManager(const QString& program, int* exitCode,
                                                 const QString& screen = QStringLiteral("1366x768"));
// A program's end asked while no event loop ran (a window's unload calls
// QCoreApplication::exit) leaves every later event loop of the process
// returning at once. The application's own loop runs once here, so that the
// loops of a test after it (a box, a pause) run as the program's do.
void letEventLoopsRun();
// Keeps the window live until its background work ends (at most a minute);
// false when it is still busy then.
template <class W>
bool waitIdle(W& w) {
  QElapsedTimer t;
  t.start();
  while (w.busy() && t.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return !w.busy();
}
}
