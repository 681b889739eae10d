#pragma once
// A simulated timing device for the field workstation, on one computer.
//
// Its pseudo-terminal is the field's timing port: it writes the start code
// "9" and the finish codes "1" to "8" when told, or at scripted times, several
// codes in one write, with a line end or with noise, exactly as given. It
// also stands for the contact devices: the nine contact lines (lanes 1 to 8,
// and the start as line 9) are written to the lines files the field reads in
// place of the modem lines (MEET_COM<n>_LINES):
//   timing port         CD = lane 1, DSR = lane 2, CTS = lane 3
//   first contact port  CD = lane 4, DSR = lane 5, CTS = lane 6
//   second contact port CD = lane 7, DSR = lane 8, CTS = the start
//
// Every write is recorded with the steady-clock time (nanoseconds, the clock
// of platform::SerialPort::nowNs()) taken just before the bytes go out, so a
// test or benchmark can set the stamps the field stored against the writes.
//
// Scripts run on a thread of their own: a busy or blocked window thread in
// the same process never delays a write. The thread asks for real-time
// priority so that a loaded computer does not delay it either.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tools/pseudo_terminal/pseudo_terminal.h"

namespace tools {

// Lines 1 to 8 are the lanes, line 9 the start; index k holds line k + 1.
using TimingLines = std::array<bool, 9>;
inline constexpr int kStartLine = 9;

struct TimingWrite {
  QByteArray bytes;
  qint64 ns = 0;  // steady clock, just before the write
};

// One step of a script: at `atMs` after the script starts, write `bytes`, or
// set the lines.
struct TimingStep {
  enum class Kind { Send, Lines };
  qint64 atMs = 0;
  Kind kind = Kind::Send;
  QByteArray bytes;
  TimingLines lines{};  // the asserted lines; the others are released
};

class TimingDevice {
 public:
  TimingDevice() = default;
  ~TimingDevice();
  TimingDevice(const TimingDevice&) = delete;
  TimingDevice& operator=(const TimingDevice&) = delete;

  // Makes the device; false with error() when there is no pseudo-terminal.
  bool open();
  // The device path a station maps its timing COM port to.
  QString devicePath() const { return device_.path(); }
  QString error() const;

  // The lines files "com<n>.lines" in `folder` for the timing port and the
  // two contact ports, written with every line released. False with error()
  // when a file cannot be written.
  bool setLinesFolder(const QString& folder, int timingCom = 1, int firstContactCom = 3,
                      int secondContactCom = 4);
  // The three files, in the order above, and their COM numbers.
  QStringList linesFiles() const { return linesFiles_; }
  QVector<int> linesComs() const { return linesComs_; }

  // Asserts exactly the lines given, releasing the others. False with
  // error() when no lines folder is set or a file cannot be written.
  bool setLines(const TimingLines& asserted);
  // One line, 1 to 9, the others as they are.
  bool setLine(int line, bool asserted);
  TimingLines lines() const;

  // Writes the bytes now, in one write. The steady-clock time of the write,
  // or -1 with error() when the device is not open or took not all of them.
  qint64 send(const QByteArray& bytes);

  // Runs the steps on the device's own thread, each at its time after now,
  // and returns at once. A script still running is stopped first.
  void play(const QVector<TimingStep>& steps);
  bool playing() const;
  // The steady-clock time (ns) the last script's times count from.
  qint64 playStartNs() const;
  // Waits until the script has run; false when `timeoutMs` passed first.
  bool waitPlayed(int timeoutMs = 60000);
  void stopPlaying();

  // Every write so far, in order.
  QVector<TimingWrite> writes() const;
  void clearWrites();

  // A step as a person types it or a script file holds it:
  //   [@MS] send TEXT      TEXT with \r \n \t \\ and \xHH standing for bytes
  //   [@MS] lines [LINE]...  LINE: 1 to 8, 9 or "start"; none releases all
  // A bare run of codes ("9", "21") is short for send. MS is milliseconds
  // from the start of the script (0 when left out). False, with *error in
  // Chinese, for anything else.
  static bool parseStep(const QString& line, TimingStep* out, QString* error);
  // A script: one step a line; blank lines and lines starting with "#" are
  // skipped. Steps run in the order of their times.
  static bool parseScript(const QString& text, QVector<TimingStep>* out, QString* error);
  // The bytes of a send step's text.
  static bool unescape(const QString& text, QByteArray* out, QString* error);
  // The bytes as the program shows them: control bytes and bytes over 126
  // as \r, \n, \t or \xHH.
  static QString shown(const QByteArray& bytes);

 private:
  bool writeLinesLocked(const TimingLines& lines);
  void runScript(QVector<TimingStep> steps, unsigned generation);

  PseudoTerminal device_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::thread player_;
  unsigned generation_ = 0;  // bumped to stop a running script
  bool playing_ = false;
  qint64 playStartNs_ = 0;
  QVector<TimingWrite> writes_;
  TimingLines lines_{};
  QStringList linesFiles_;
  QVector<int> linesComs_;
  QString error_;
};

}  // namespace tools
