#pragma once
// The simulated SMS network (tools/) run as its own process for a test, as
// a person would run it: one device per number, stations without a device
// typed for on its input. Stopped by its process id when the object goes.
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testservers {

class SmsNetworkProcess {
 public:
  SmsNetworkProcess() = default;
  ~SmsNetworkProcess();
  SmsNetworkProcess(const SmsNetworkProcess&) = delete;
  SmsNetworkProcess& operator=(const SmsNetworkProcess&) = delete;

  // Starts the network with `numbers` (each with a device), `deviceless`
  // numbers and any further options ("--pieces", "3", ...); waits until it
  // has printed every device.
  bool start(const QStringList& numbers, const QStringList& deviceless = {},
             const QStringList& options = {});
  // Ends the process by its id.
  void stop();
  bool running() const;
  qint64 pid() const { return pid_; }

  QString devicePath(const QString& number) const { return paths_.value(number); }
  // Points MEET_COM<port> at the device of `number`.
  void mapCom(int port, const QString& number) const;
  // Types one line on the network's input ("from,to,text").
  void type(const QString& line);
  // Everything printed so far.
  QString output();
  // Waits until the output holds `text`; false after `ms`.
  bool waitForOutput(const QString& text, int ms = 5000);

 private:
  QProcess proc_;
  qint64 pid_ = 0;
  QMap<QString, QString> paths_;
  QByteArray seen_;
};

}  // namespace testservers
