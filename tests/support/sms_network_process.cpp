/*
 * Starts the simulated network through ToolProcess and parses its printed lines into the
 * number-to-device table that devicePath() and mapCom() read, so a lookup finds something only
 * after start() has filled it.
 */
#include "sms_network_process.h"

namespace testservers {

bool SmsNetworkProcess::start(const QStringList& numbers, const QStringList& deviceless,
                              const QStringList& options) {
#ifdef MEET_SMS_NETWORK_PROGRAM
  QStringList args = options + numbers;
  for (const QString& n : deviceless) args << QStringLiteral("--no-device") << n;
  if (!ToolProcess::start(QStringLiteral(MEET_SMS_NETWORK_PROGRAM), args, QStringLiteral("ready"))) return false;
  for (const QString& line : output().split(QLatin1Char('\n'))) {
    const QStringList parts = line.split(QLatin1Char(' '));
    // A line such as "1001 /dev/pts/5" splits in two and is kept, while "ready" has one part and
    // is passed over.
    if (parts.size() == 2 && parts[1].startsWith(QLatin1String("/dev/"))) paths_.insert(parts[0], parts[1]);
  }
  return paths_.size() == numbers.size();
#else
  Q_UNUSED(numbers) Q_UNUSED(deviceless) Q_UNUSED(options)
  return false;
#endif
}

void SmsNetworkProcess::mapCom(int port, const QString& number) const {
  qputenv(QStringLiteral("MEET_COM%1").arg(port).toLatin1().constData(), devicePath(number).toLocal8Bit());
}

}  // namespace testservers
