#pragma once
// A simulated SMS network on one computer. Each station number gets an SMS
// device of its own: a pseudo-terminal whose far end the station opens as its
// serial port. A message frame a station writes ("~5", the send frame) is
// answered at once, and its text is delivered to the addressed number's
// device as a "~9" frame carrying the sender's number. A frame that cannot be
// read, or a number that is not on the network, gets a "Z" report back.
//
// A station may also stand without a device: texts to it come out through
// textForStation(), and texts from it are typed in with typeLine().
//
// This reads the stations' frames with its own parser, so a fault in the
// stations' frame code shows up as a refused frame here.
#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>

#include "tools/pseudo_terminal/pseudo_terminal.h"

class QSocketNotifier;
class QTimer;

namespace tools {

struct SmsNetworkOptions {
  bool receipts = false;  // answer each delivery with a delivery receipt to the sender
  int pieces = 1;         // cut every frame written to a device into this many pieces
  int pauseMs = 0;        // pause between two pieces
  bool pace = false;      // write bytes no faster than 9600 baud (960 bytes a second)
};

class SmsNetwork : public QObject {
  Q_OBJECT
 public:
  explicit SmsNetwork(const SmsNetworkOptions& options = {}, QObject* parent = nullptr);
  ~SmsNetwork() override;

  // Creates the device of `number`; its path, or empty with error() set.
  QString addStation(const QString& number);
  // A station without a device.
  bool addDevicelessStation(const QString& number);
  QString devicePath(const QString& number) const;
  QStringList numbers() const;

  // Delivers `text` from `from` (a station without a device, or any number
  // standing for one) to `to`. False with error() when it cannot go.
  bool sendAs(const QString& from, const QString& to, const QString& text);
  // A typed line: from, to, text, separated by the first two commas; in the
  // text \r, \n and \\ stand for CR, LF and a backslash.
  bool typeLine(const QString& line);

  QString error() const { return error_; }
  // Every delivery and refusal, one line each, in order.
  QStringList log() const { return log_; }

  // The frame answering a good "~5" frame, and a report frame for a refused one.
  static QByteArray answerFrame(const QByteArray& messageId);
  static QByteArray reportFrame(const QByteArray& what);
  // The "~9" frame carrying `payload` of `typeCode` from `from`; empty when
  // it does not fit the device's 195 bytes.
  static QByteArray deliveryFrame(char typeCode, const QByteArray& from, const QByteArray& payload);
  // The text as this network shows it: line ends written as \r and \n.
  static QString shown(const QString& text);

 signals:
  void delivered(const QString& from, const QString& to, const QString& text);
  // A text for a station without a device.
  void textForStation(const QString& from, const QString& to, const QString& text);
  void logged(const QString& line);

 private:
  struct Segment {
    QByteArray bytes;
    int pauseMs = 0;   // wait this long once it is next
    qint64 due = -1;   // ms on clock_, set when it becomes next
  };
  struct Station {
    QString number;
    PseudoTerminal device;
    int master = -1;  // device.master()
    QString path;
    QSocketNotifier* reader = nullptr;
    QByteArray in;
    qint64 partialSince = -1;
    std::deque<Segment> out;
    qint64 lastWrite = 0;
  };

  void readStation(Station& s);
  void parseFrames(Station& s);
  void take(Station& from, const QByteArray& frame);
  void queue(Station& s, const QByteArray& frame);
  void pump();
  bool deliver(const QString& from, const QString& to, char typeCode, const QByteArray& payload,
               Station* sender);
  void note(const QString& line);

  SmsNetworkOptions options_;
  QMap<QString, std::shared_ptr<Station>> stations_;
  QStringList deviceless_;
  QTimer* pump_;
  QElapsedTimer clock_;
  QString error_;
  QStringList log_;
};

}  // namespace tools
