#pragma once
// A serial port as the programs use it: chosen by COM number, set up by a
// settings text such as "9600,n,8,1", opened and closed by a flag, written
// to, and reporting what it receives by a signal.
//
// Receiving runs on a thread of its own that reads the device directly and
// stamps each byte with the monotonic clock (nowNs()) the moment it is read,
// so a busy window thread never delays or skews a stamp. The thread asks for
// real-time priority, so a loaded computer delays its waking no more than the
// terminal layer delays the bytes (a few milliseconds at worst); without the
// right to it, it runs at the usual priority. The bytes and their stamps
// reach the port's own thread (the window thread) by a queued call.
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

  // Reads CD, DSR and CTS. A closed port is opened just for the read (and
  // closed again, bytes untouched). When MEET_COM<n>_LINES names a file, the
  // lines come from it instead: the names of the asserted lines ("CD", "DSR",
  // "CTS", any case) separated by blanks, commas or line ends; pseudo-terminals
  // have no modem lines. False, all lines not asserted, when the port is
  // missing, held by another program or has no lines.
  bool readLines(ModemLines* out);

 signals:
  // Bytes in the order received; stampsNs[i] is the nowNs() at which
  // bytes[i] was read from the device.
  void received(const QByteArray& bytes, const QVector<qint64>& stampsNs);
  // The device failed while open (unplugged, closed at the far end); the
  // port is closed when this arrives.
  void failed(const QString& error);

 private:
  struct Reader;
  bool applySettings(int fd, QString* error) const;
  void onReaderFailed(const QString& error);
  void stopReader();

  DeviceResolver resolver_;
  int comm_ = 1;
  SerialSettings settings_;
  int fd_ = -1;
  quint64 generation_ = 0;  // bumped on every open and close
  QString device_;
  QString error_;
  std::unique_ptr<Reader> reader_;
};

}  // namespace platform
