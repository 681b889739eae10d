#include "common/GSMControl.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/serial/serial_port.h"

namespace common {

GSMControl::GSMControl(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("GSMControl1"));
  hide();
  MSComm = new platform::SerialPort(this);
  MSComm->setObjectName(QStringLiteral("MSComm"));
  MSComm->setDeviceResolver(platform::SerialPort::settingsResolver(QCoreApplication::applicationName()));
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);

  gatherer_.onMessage = [this](const ReceivedFrame& f) {
    setRecivedDataType(f.dataType);
    setRecivedNum(f.number);
    if (f.receipt) return;
    setRecivedString(f.text);
    emit HaveShortMessageIn();
  };
  gatherer_.onDeviceReport = [this] { emit HaveSetCommandMessageIn(); };
  gatherer_.onReport = [this](const QString& report) { emit DeviceReport(report); };
  gatherer_.onDropped = [this](const QString& number) { emit MessageDropped(number); };

  connect(MSComm, &platform::SerialPort::received, this,
          [this](const QByteArray& bytes, const QVector<qint64>&) { MSComm_OnComm(bytes); });
  connect(MSComm, &platform::SerialPort::failed, this, &GSMControl::PortLost);
  // What comes after the dropped bytes does not continue the frame before
  // them: the open frame goes as if cut short by silence.
  connect(MSComm, &platform::SerialPort::overflowed, this, [this] {
    gatherer_.silence();
    emit PortFlooded();
  });
  connect(Timer1, &QTimer::timeout, this, &GSMControl::Timer1_Timer);
}

GSMControl::~GSMControl() = default;

bool GSMControl::PortIsOpen() const { return MSComm->portOpen(); }

bool GSMControl::OpenPort() { return MSComm->setPortOpen(true); }

int GSMControl::CommPortName() const { return MSComm->commPort(); }

void GSMControl::setCommPortName(int port) { MSComm->setCommPort(port); }

QString GSMControl::CommSettings() const { return MSComm->settings(); }

bool GSMControl::setCommSettings(const QString& settings) { return MSComm->setSettings(settings); }

bool GSMControl::ClosePort() {
  MSComm->setPortOpen(false);
  return false;
}

QString GSMControl::SendShortMessage(bool telType, const QString& telNo, const QString& dataType,
                                     const QString& message, const QString& messageID) {
  QByteArray frame;
  const QString result = buildSendFrame(telType, telNo, dataType, message, messageID, PortIsOpen(), &frame);
  if (result != u"OK") return result;
  return MSComm->output(frame) ? result : QStringLiteral("ERR7");
}

void GSMControl::MSComm_OnComm(const QByteArray& batch) {
  Timer1->start(1000);
  // A failed batch drops its remaining bytes; nothing else waits in the port
  // here, since the port hands over everything it holds.
  gatherer_.feed(batch);
}

void GSMControl::Timer1_Timer() {
  gatherer_.silence();
  // With the port closed the tick cannot finish: it comes again until the
  // port is open and the tick can complete.
  if (!PortIsOpen()) return;
  Timer1->stop();
}

}  // namespace common
