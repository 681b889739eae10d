#pragma once
// A serial port as the programs use it: chosen by COM number, set up by a
// settings text such as "9600,n,8,1", opened and closed by a flag, written
// to, and reporting what it receives by a signal.
//
// Receiving runs on a thread of its own that reads the device directly and
// stamps each byte with the monotonic clock (nowNs()) the moment it is read,
// so a busy window thread never delays or skews a stamp. What it reads waits
// in one pending batch until the port's own thread (the window thread) is
// free to take it whole; one notification is queued at a time, however many
// reads it covers, and the batch is handed on read by read, as the device's
// bytes came. The batch holds at most kPendingLimit bytes: a device that
// sends faster than the window takes loses what comes past that (the bytes
// kept keep their exact stamps), and the owner is told by overflowed() once
// per flood, so that neither memory nor the window's queue grows without end.
//
// Only a port asked to with setRealTimeReader() (the timing port) has its
// thread ask for real-time priority; whether the system granted it is known
// as soon as the port is open. During a flood the thread runs at the usual
// priority; it is back at real-time priority as soon as the flood has ended
// (kFloodQuietNs without a byte dropped), whether or not more bytes came.
//
// COM numbers map to devices in this order:
//   1. the resolver set with setDeviceResolver(), when it gives a non-empty
//      path (the programs pass one reading their settings store; see
//      settingsResolver());
//   2. the environment variable MEET_COM<n> (tests, rehearsals);
//   3. /dev/ttyS<n-1>.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

struct SerialSettings {
  int baud = 9600;
  char parity = 'n';      // n, e, o, m (mark), s (space)
  int dataBits = 8;       // 5 to 8
  double stopBits = 1;    // 1, 1.5 or 2 (1.5 is set as 2: the tty layer has no 1.5)

  // Parses "baud,parity,data,stop" (blanks around parts allowed, parity in
  // either case). False, with *error set, for anything else, including a
  // baud rate the tty layer cannot set.
  static bool parse(const QString& text, SerialSettings* out, QString* error = nullptr);
  QString toString() const;
};

// The modem input lines a contact device asserts.
struct ModemLines {
  bool cd = false;
  bool dsr = false;
  bool cts = false;
};

class SerialPort : public QObject {
  Q_OBJECT
 public:
  using DeviceResolver = std::function<QString(int commPort)>;

  // The most bytes waiting for the window thread. At 9,600 baud a device
  // needs over a minute to fill it; an SMS frame or a heat's codes are a few
  // hundred bytes at most.
  static constexpr qsizetype kPendingLimit = 64 * 1024;
  // A flood ends after this long without a byte dropped; the next drop is
  // told again.
  static constexpr qint64 kFloodQuietNs = 2'000'000'000;

  explicit SerialPort(QObject* parent = nullptr);
  ~SerialPort() override;

  // Nanoseconds of std::chrono::steady_clock, the clock of every stamp.
  static qint64 nowNs();

  // A resolver reading the settings store of the program called
  // programTitle (ui::SettingsStore), key "<group>/COM<n>" (e.g.
  // "Ports/COM5" = "/dev/ttyUSB0").
  static DeviceResolver settingsResolver(const QString& programTitle,
                                         const QString& group = QStringLiteral("Ports"));
  void setDeviceResolver(DeviceResolver resolver) { resolver_ = std::move(resolver); }
  // The device path COM n stands for, by the order above.
  QString deviceFor(int commPort) const;

  // Changing the port of an open port closes it first.
  void setCommPort(int n);
  int commPort() const { return comm_; }

  // Refuses a bad text (returns false, keeps the old settings, errorString()
  // says why). On an open port the new settings apply at once.
  bool setSettings(const QString& text);
  QString settings() const { return settings_.toString(); }

  // Opens or closes the port. Opening fails (false, errorString()) when the
  // device is missing, is no terminal, or is busy; nothing is left open then.
  bool setPortOpen(bool open);
  bool portOpen() const { return fd_ >= 0; }
  bool isOpen() const { return portOpen(); }

  // Sends the bytes; false with errorString() when the port is closed or the
  // device refuses them.
  bool output(const QByteArray& bytes);
  bool write(const QByteArray& bytes) { return output(bytes); }

  QString errorString() const { return error_; }
  QString deviceName() const { return device_; }

  // Whether the reader of the next open asks for real-time priority; off
  // unless set. Takes effect at the next open.
  void setRealTimeReader(bool ask) { askRealTime_ = ask; }
  bool realTimeReader() const { return askRealTime_; }
  // On an open port that asked: true when its reader runs at real-time
  // priority. False otherwise, with realTimeRefusal() saying why when the
  // system refused it.
  bool realTimeGranted() const { return realTimeGranted_; }
  QString realTimeRefusal() const { return realTimeRefusal_; }
  // The refusal of a user without the right to real-time priority.
  static QString noRealTimeRight() { return QStringLiteral("没有使用实时优先级的权限"); }
  // What the system's error number `err` (an errno value) met on a serial
  // device or a pseudo-terminal is told as: a short reason in Chinese, never
  // the system's words; a number with no reason of its own is told by its
  // number. The one mapping of error numbers (files::failure) tells it.
  static QString deviceFailure(int err);

  // Since the port was opened: bytes dropped for a full pending batch, and
  // the largest the pending batch has been. Readable from any thread.
  qint64 droppedBytes() const;
  qsizetype pendingPeak() const;

  // Reads CD, DSR and CTS. A closed port is opened just for the read (and
  // closed again, bytes untouched). When MEET_COM<n>_LINES names a file, the
  // lines come from it instead: the names of the asserted lines ("CD", "DSR",
  // "CTS", any case) separated by blanks, commas or line ends; pseudo-terminals
  // have no modem lines. False, all lines not asserted, when the port is
  // missing, held by another program or has no lines.
  bool readLines(ModemLines* out);

 signals:
  // The bytes of one read from the device, in the order received;
  // stampsNs[i] is the nowNs() at which bytes[i] was read.
  void received(const QByteArray& bytes, const QVector<qint64>& stampsNs);
  // The device failed while open (unplugged, closed at the far end); the
  // port is closed when this arrives.
  void failed(const QString& error);
  // Bytes were dropped because the window thread had not taken the pending
  // batch and it was full. Sent once per flood, after the received() of the
  // bytes kept; droppedSoFar counts every byte dropped since the port
  // opened.
  void overflowed(qint64 droppedSoFar);

 private:
  struct Reader;
  struct Batch;
  bool applySettings(int fd, QString* error) const;
  void onReaderFailed(const QString& error);
  void onReaderWake(quint64 generation);
  void takePending();
  void stopReader();

  DeviceResolver resolver_;
  int comm_ = 1;
  SerialSettings settings_;
  int fd_ = -1;
  quint64 generation_ = 0;  // bumped on every open and close
  QString device_;
  QString error_;
  bool askRealTime_ = false;
  bool realTimeGranted_ = false;
  QString realTimeRefusal_;
  bool delivering_ = false;  // in takePending()
  bool retake_ = false;      // a wake-up came meanwhile
  std::atomic<qint64> dropped_{0};
  std::atomic<qsizetype> pendingPeak_{0};
  std::unique_ptr<Reader> reader_;
};

}  // namespace platform
