#pragma once
// The simulated SMS network (tools/) run as its own process for a test, as
// a person would run it: one device per number, stations without a device
// typed for on its input. Stopped by its process id when the object goes.
#include <QMap>
#include <QString>
#include <QStringList>

#include "tool_process.h"

namespace testservers {

class SmsNetworkProcess : public ToolProcess {
 public:
  // Starts the network with `numbers` (each with a device), `deviceless`
  // numbers and any further options ("--pieces", "3", ...); waits until it
  // has printed every device.
  bool start(const QStringList& numbers, const QStringList& deviceless = {},
             const QStringList& options = {});

  QString devicePath(const QString& number) const { return paths_.value(number); }
  // Points MEET_COM<port> at the device of `number`.
  void mapCom(int port, const QString& number) const;

 private:
  QMap<QString, QString> paths_;
};

}  // namespace testservers
