#include "sms_network_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>

namespace testservers {

SmsNetworkProcess::~SmsNetworkProcess() { stop(); }

bool SmsNetworkProcess::start(const QStringList& numbers, const QStringList& deviceless,
                              const QStringList& options) {
#ifdef MEET_SMS_NETWORK_PROGRAM
  QStringList args = options + numbers;
  for (const QString& n : deviceless) args << QStringLiteral("--no-device") << n;
  proc_.setProcessChannelMode(QProcess::MergedChannels);
  proc_.start(QStringLiteral(MEET_SMS_NETWORK_PROGRAM), args);
  if (!proc_.waitForStarted(5000)) return false;
  pid_ = proc_.processId();
  if (!waitForOutput(QStringLiteral("ready\n"))) return false;
  for (const QString& line : QString::fromLocal8Bit(seen_).split(QLatin1Char('\n'))) {
    const QStringList parts = line.split(QLatin1Char(' '));
    if (parts.size() == 2 && parts[1].startsWith(QLatin1String("/dev/"))) paths_.insert(parts[0], parts[1]);
  }
  return paths_.size() == numbers.size();
#else
  Q_UNUSED(numbers) Q_UNUSED(deviceless) Q_UNUSED(options)
  return false;
#endif
}

void SmsNetworkProcess::stop() {
  if (pid_ > 0 && proc_.state() != QProcess::NotRunning) {
    ::kill(pid_t(pid_), SIGTERM);
    if (!proc_.waitForFinished(3000)) {
      ::kill(pid_t(pid_), SIGKILL);
      proc_.waitForFinished(3000);
    }
  }
  pid_ = 0;
}

bool SmsNetworkProcess::running() const { return proc_.state() == QProcess::Running; }

void SmsNetworkProcess::mapCom(int port, const QString& number) const {
  qputenv(QStringLiteral("MEET_COM%1").arg(port).toLatin1().constData(), devicePath(number).toLocal8Bit());
}

void SmsNetworkProcess::type(const QString& line) {
  proc_.write((line + QLatin1Char('\n')).toLocal8Bit());
  proc_.waitForBytesWritten(1000);
}

QString SmsNetworkProcess::output() {
  seen_ += proc_.readAll();
  return QString::fromLocal8Bit(seen_);
}

bool SmsNetworkProcess::waitForOutput(const QString& text, int ms) {
  QElapsedTimer t;
  t.start();
  while (!output().contains(text)) {
    if (t.elapsed() > ms || proc_.state() == QProcess::NotRunning) return false;
    proc_.waitForReadyRead(20);
    QCoreApplication::processEvents();
  }
  return true;
}

}  // namespace testservers
