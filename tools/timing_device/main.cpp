// The simulated timing device as a program, for rehearsing at the field on
// one computer:
//
//   timing_device [--com N] [--contact A,B] [--lines-dir DIR] [--script FILE]
//
// It prints its device path and the environment a field workstation started
// from the same shell needs (MEET_COM<N> for the timing port, default 1, and
// MEET_COM<n>_LINES for it and the two contact ports, default 3 and 4), then
// takes commands, one a line (the same as a script's lines):
//   9  21  ...             write these codes in one write
//   send TEXT              write TEXT (\r \n \t \\ \xHH stand for bytes)
//   lines 2 5 start        assert these lines, release the others
//   lines                  release every line
//   @MS STEP               the step MS milliseconds from now (stops a script)
//   play FILE              run a script file (one step a line, @MS from its start)
//   stop                   stop a running script
//   writes                 list every write with its steady-clock time
//   quit
// Every write is printed as it goes out, with its steady-clock time.
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

#include "platform/files/reading.h"
#include "platform/serial/serial_port.h"
#include "tools/timing_device/timing_device.h"

namespace {

void say(const QString& line) {
  std::fputs(line.toLocal8Bit().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int usage() {
  say(QStringLiteral("用法: timing_device [--com 计时端口号] [--contact 端口号,端口号] [--lines-dir 文件夹] "
                     "[--script 脚本文件]"));
  return 2;
}

bool readScript(const QString& path, QVector<tools::TimingStep>* steps, QString* error) {
  QByteArray script;
  QString why;
  if (!files::readWhole(path, &script, &why)) {
    *error = QStringLiteral("无法读取脚本：%1").arg(why);
    return false;
  }
  return tools::TimingDevice::parseScript(QString::fromUtf8(script), steps, error);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int com = 1, contactA = 3, contactB = 4;
  QString linesDir, script;
  const QStringList args = app.arguments().mid(1);
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    auto next = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
    if (a == u"--com") {
      com = next().toInt();
    } else if (a == u"--contact") {
      const QStringList two = next().split(QLatin1Char(','));
      if (two.size() != 2) return usage();
      contactA = two[0].toInt();
      contactB = two[1].toInt();
    } else if (a == u"--lines-dir") {
      linesDir = next();
    } else if (a == u"--script") {
      script = next();
    } else {
      return usage();
    }
  }
  if (com < 1 || contactA < 1 || contactB < 1) return usage();

  std::unique_ptr<QTemporaryDir> ownDir;
  if (linesDir.isEmpty()) {
    ownDir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("timing_device-XXXXXX")));
    linesDir = ownDir->path();
  }
  QDir().mkpath(linesDir);
  tools::TimingDevice device;
  if (!device.open() || !device.setLinesFolder(QDir(linesDir).absolutePath(), com, contactA, contactB)) {
    say(device.error());
    return 1;
  }
  QVector<tools::TimingStep> steps;
  QString error;
  if (!script.isEmpty() && !readScript(script, &steps, &error)) {
    say(error);
    return 1;
  }

  say(device.devicePath());
  say(QStringLiteral("MEET_COM%1=%2").arg(com).arg(device.devicePath()));
  for (int f = 0; f < 3; ++f)
    say(QStringLiteral("MEET_COM%1_LINES=%2").arg(device.linesComs()[f]).arg(device.linesFiles()[f]));
  say(QStringLiteral("ready"));

  // Writes are printed as they go out, scripted ones too.
  const qint64 startNs = platform::SerialPort::nowNs();
  qsizetype printed = 0;
  auto printWrites = [&](bool all) {
    const QVector<tools::TimingWrite> w = device.writes();
    for (qsizetype i = all ? 0 : printed; i < w.size(); ++i)
      say(QStringLiteral("写出 \"%1\"  稳定时钟 %2 ns  (+%3 s)")
              .arg(tools::TimingDevice::shown(w[i].bytes))
              .arg(w[i].ns)
              .arg(double(w[i].ns - startNs) / 1e9, 0, 'f', 6));
    printed = w.size();
  };
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] { printWrites(false); });
  poll.start(20);
  if (!steps.isEmpty()) device.play(steps);

  QByteArray pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      input.setEnabled(false);  // input closed: the device stays until ended
      return;
    }
    pending.append(buf, int(n));
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
      QString line = QString::fromLocal8Bit(pending.left(end));
      pending.remove(0, end + 1);
      if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
      const QString t = line.trimmed();
      if (t.isEmpty() || t.startsWith(QLatin1Char('#'))) continue;
      if (t == u"quit") {
        device.stopPlaying();
        app.quit();
        return;
      }
      if (t == u"stop") {
        device.stopPlaying();
        continue;
      }
      if (t == u"writes") {
        printWrites(true);
        continue;
      }
      if (t.startsWith(QStringLiteral("play "))) {
        QVector<tools::TimingStep> played;
        if (readScript(t.mid(5).trimmed(), &played, &error)) device.play(played);
        else say(error);
        continue;
      }
      tools::TimingStep step;
      if (!tools::TimingDevice::parseStep(line, &step, &error)) {
        say(error);
        continue;
      }
      if (step.atMs > 0) {
        device.play({step});
      } else {
        const bool ok = step.kind == tools::TimingStep::Kind::Send ? device.send(step.bytes) >= 0
                                                                   : device.setLines(step.lines);
        if (!ok) say(device.error());
        else if (step.kind == tools::TimingStep::Kind::Lines) say(QStringLiteral("线路已设定"));
      }
    }
  });
  return app.exec();
}
