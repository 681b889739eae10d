/*
 * Gives tests their folders, a registry of station entries, and two ways to meet a real
 * environment: a program run under a window manager in a child process, and one turn of the
 * application's own event loop. The folders hang from MEET_TEST_ROOT, which main() must set before
 * a test asks for one.
 */
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include "tools/web_server/web_server.h"

namespace testenv {
QString root() { return QString::fromLocal8Bit(qgetenv("MEET_TEST_ROOT")); }

// The first eight hex digits of a random UUID follow the hint, so two calls with the same hint get
// folders of their own.
QString freshDir(const QString& hint) {
  QString path = root() + "/" + hint + "-" + QUuid::createUuid().toString(QUuid::Id128).left(8);
  QDir().mkpath(path);
  return path;
}

namespace {
struct Station {
  StationMain entry;
  QStringList names;
};
QList<Station>& stations() {
  // Built on first use, so an entry registered from a static initialiser in another source file
  // finds the list ready.
  static QList<Station> all;
  return all;
}
}  // namespace

void setStationMain(StationMain entry, const QStringList& names) { stations().append({entry, names}); }
StationMain stationMain(const QString& name) {
  // The first match in order of registration wins: an entry without names hides those registered
  // after it.
  for (const Station& s : stations())
    if (s.names.isEmpty() || s.names.contains(name)) return s.entry;
  return nullptr;
}

QString debianPython() { return tools::python3(); }
QString faultyXlsReader() { return QStringLiteral(MEET_FAULTY_XLS_READER); }
std::optional<QStringList> runUnderWindowManager(const QString& program, int* exitCode, const QString& screen) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (xvfb.isEmpty() || openbox.isEmpty()) return std::nullopt;
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The offscreen platform that main() sets for this process would be inherited and keep the
  // program off the X screen.
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("DISPLAY"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), freshDir(QStringLiteral("wm-config")));
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::MergedChannels);
  // The window manager has started up, windows and focus in its hands, before
  // the first window maps: it marks that by running its start-up command. A
  // busy machine may take long for it.
  run.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 %1x24").arg(screen),
                   QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("ready=\"$XDG_CONFIG_HOME/wm-ready\"; openbox --startup \"touch '$ready'\" & wm=$!; "
                                  "i=0; until [ -e \"$ready\" ]; do "
                                  "i=$((i+1)); [ $i -gt 600 ] && break; sleep 0.1; done; "
                                  "WINDOW_MANAGER_PID=$wm \"$0\"; s=$?; kill $wm 2>/dev/null; exit $s"),
                   program});
  QStringList lines;
  // These 120 s include the wait for the window manager, up to about 60 s (600 turns of 0.1 s),
  // after which the program starts regardless.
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

void letEventLoopsRun() {
  // Queued before exec(), because exec() returns only when something running inside it asks it to.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}
}  // namespace testenv
