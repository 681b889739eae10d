// Each program, as built, ended by SIGTERM (a shutdown, `kill`): started on
// folders of its own, offscreen, it ends as its own exit ends it, exit code
// 0, where the signal used to end it at once.
#include <gtest/gtest.h>

#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QTest>

#include "test_env.h"

namespace {

// Whether the process has its handler for SIGTERM in place: the kernel's
// mask of caught signals says so.
bool catchesTerm(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
  return false;
}

}  // namespace

TEST(ProgramEnd, SigtermEndsEveryProgramWithExitCodeZero) {
  struct Program {
    const char* name;
    const char* path;
    const char* folderVariable;
  };
  const Program programs[] = {
      {"Vozer", VOZER_PROGRAM, "VOZER_FOLDER"},
      {"Reravi", RERAVI_PROGRAM, "RERAVI_FOLDER"},
      {"Check", CHECK_PROGRAM, "CHECK_FOLDER"},
      {"Teamentry", TEAMENTRY_PROGRAM, "TEAMENTRY_FOLDER"},
  };
  for (const Program& program : programs) {
    SCOPED_TRACE(program.name);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(program.folderVariable, testenv::freshDir(program.name));
    env.insert("XDG_CONFIG_HOME", testenv::freshDir(QStringLiteral("%1-config").arg(program.name)));
    // No port leads to a device of the machine.
    for (int n = 1; n <= 9; ++n) env.insert(QStringLiteral("MEET_COM%1").arg(n), "/nonexistent/tty");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program.path);
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.state() != QProcess::Running || catchesTerm(p.processId()); },
                                60000));
    ASSERT_EQ(p.state(), QProcess::Running) << "ended by itself, exit code " << p.exitCode();
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
  }
}
