#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include "tools/web_server/web_server.h"

namespace testenv {
QString root() { return QString::fromLocal8Bit(qgetenv("MEET_TEST_ROOT")); }

QString freshDir(const QString& hint) {
  QString path = root() + "/" + hint + "-" + QUuid::createUuid().toString(QUuid::Id128).left(8);
  QDir().mkpath(path);
  return path;
}

namespace {
StationMain& stationEntry() {
  static StationMain entry = nullptr;
  return entry;
}
}  // namespace

void setStationMain(StationMain entry) { stationEntry() = entry; }
StationMain stationMain() { return stationEntry(); }

QString debianPython() { return tools::python3(); }
std::optional<QStringList> runUnderWindowManager(const QString& program, int* exitCode, const QString& screen) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (xvfb.isEmpty() || openbox.isEmpty()) return std::nullopt;
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("DISPLAY"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), freshDir(QStringLiteral("wm-config")));
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::MergedChannels);
  // The window manager is up before the first window maps.
  run.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 %1x24").arg(screen),
                   QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("openbox & for i in 1 2 3 4 5 6 7 8 9 10; do "
                                  "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; "
                                  "sleep 0.2; done; sleep 0.5; \"$0\"; s=$?; kill $! 2>/dev/null; exit $s"),
                   program});
  QStringList lines;
  if (!run.waitForFinished(120000)) {
    run.kill();
    run.waitForFinished();
    lines << QStringLiteral("FAILED did not finish");
  }
  for (const QString& line : QString::fromUtf8(run.readAll()).split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("ok ")) || line.startsWith(QLatin1String("FAILED "))) lines << line;
  if (exitCode) *exitCode = run.exitCode();
  return lines;
}
}  // namespace testenv
