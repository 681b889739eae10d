#pragma once
// The control through which a station drives its SMS device: one serial port
// (`MSComm`), the silence timer `Timer1`, the last received message, the
// send of one message as one frame, and the events of arriving messages.
//
// Every instance starts on port 1 with "9600,n,8,1"; the window that holds it
// sets the port before opening it. COM n is the device that platform/serial
// maps it to: the program's setting "Ports/COM<n>", else MEET_COM<n>, else
// /dev/ttyS<n-1>.
#include <QByteArray>
#include <QString>
#include <QWidget>

#include "common/sms_frames.h"

class QTimer;

namespace platform {
class SerialPort;
}

namespace common {

class GSMControl : public QWidget {
  Q_OBJECT
 public:
  explicit GSMControl(QWidget* parent = nullptr);
  ~GSMControl() override;

  bool PortIsOpen() const;
  // False on every failure of the port (no device, busy, refused settings).
  bool OpenPort();
  int CommPortName() const;
  void setCommPortName(int port);
  QString CommSettings() const;
  // False when the port refuses the text; the old settings stay.
  bool setCommSettings(const QString& settings);
  // "OK" once the frame went to the port, else "ERR1" .. "ERR8".
  QString SendShortMessage(bool telType, const QString& telNo, const QString& dataType,
                           const QString& message, const QString& messageID);
  QString RecivedString() const { return recivedString_; }
  void setRecivedString(const QString& v) { recivedString_ = v; }
  QString RecivedNum() const { return recivedNum_; }
  void setRecivedNum(const QString& v) { recivedNum_ = v; }
  QString RecivedDataType() const { return recivedDataType_; }
  void setRecivedDataType(const QString& v) { recivedDataType_ = v; }
  // Always false.
  bool ClosePort();

  // The receive event: one batch of bytes as the port handed it over.
  void MSComm_OnComm(const QByteArray& batch);
  // The silence tick.
  void Timer1_Timer();

  platform::SerialPort* MSComm;
  QTimer* Timer1;

 signals:
  void HaveShortMessageIn();
  void HaveSetCommandMessageIn();
  // The device reported on its own ("Z" frame): a message it could not
  // deliver, for one. Raised before HaveSetCommandMessageIn.
  void DeviceReport(const QString& report);
  // Silence cut a message short and it was dropped; `number` is its
  // sender's when that much had come, else empty.
  void MessageDropped(const QString& number);
  // The port failed while open (device unplugged) and is closed now.
  void PortLost(const QString& error);
  // The device sent more than the port holds while the window was busy and
  // bytes were dropped; a message cut by it was dropped too (MessageDropped).
  // Once per flood.
  void PortFlooded();

 private:
  FrameGatherer gatherer_;
  QString recivedString_;
  QString recivedNum_;
  QString recivedDataType_ = QStringLiteral("char");
};

}  // namespace common
