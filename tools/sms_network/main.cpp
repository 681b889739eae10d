// The simulated SMS network as a program: one SMS device per station number,
// each printed with its device path, for stations rehearsing on one computer.
//
//   sms_network [--receipts] [--pieces N] [--pause MS] [--pace]
//               NUMBER... [--no-device NUMBER]...
//
// Map a station's COM port to its device (setting "Ports/COM<n>" of the
// program, or the environment variable MEET_COM<n>). Texts to a station
// without a device are printed here; for it, type lines of the form
//   FROM,TO,TEXT        (\r, \n and \\ in TEXT stand for CR, LF, backslash)
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

#include "tools/sms_network/sms_network.h"

namespace {

void say(const QString& line) {
  std::fputs(line.toLocal8Bit().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int usage() {
  say(QStringLiteral("用法: sms_network [--receipts] [--pieces N] [--pause 毫秒] [--pace] 号码... [--no-device 号码]..."));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  tools::SmsNetworkOptions options;
  QStringList withDevice, without;
  const QStringList args = app.arguments().mid(1);
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    auto next = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
    if (a == u"--receipts") options.receipts = true;
    else if (a == u"--pace") options.pace = true;
    else if (a == u"--pieces") options.pieces = next().toInt();
    else if (a == u"--pause") options.pauseMs = next().toInt();
    else if (a == u"--no-device") without << next();
    else if (a.startsWith(u"--")) return usage();
    else withDevice << a;
  }
  if (withDevice.isEmpty() && without.isEmpty()) return usage();

  tools::SmsNetwork net(options);
  for (const QString& n : withDevice) {
    const QString path = net.addStation(n);
    if (path.isEmpty()) {
      say(net.error());
      return 1;
    }
    say(n + QLatin1Char(' ') + path);
  }
  for (const QString& n : without) {
    if (!net.addDevicelessStation(n)) {
      say(net.error());
      return 1;
    }
    say(n + QStringLiteral(" -"));
  }
  say(QStringLiteral("ready"));
  if (!without.isEmpty())
    say(QStringLiteral("无设备的号码在此输入: 发信号码,收信号码,内容（\\r \\n 表示回车、换行）"));

  QObject::connect(&net, &tools::SmsNetwork::logged, [](const QString& line) { say(line); });
  QObject::connect(&net, &tools::SmsNetwork::textForStation, [](const QString& from, const QString& to,
                                                                const QString& text) {
    say(QStringLiteral("[%1 收到来自 %2] %3").arg(to, from, tools::SmsNetwork::shown(text)));
  });

  // Lines typed for the stations without a device.
  QByteArray pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      input.setEnabled(false);  // input closed: the network runs on
      return;
    }
    pending.append(buf, int(n));
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
      QString line = QString::fromLocal8Bit(pending.left(end));
      pending.remove(0, end + 1);
      if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
      if (line.trimmed().isEmpty()) continue;
      if (!net.typeLine(line)) say(net.error());
    }
  });
  return app.exec();
}
