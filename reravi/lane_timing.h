#pragma once
// The timing of one heat of eight lanes, without a window: the state of the
// lanes, the start lamp and the six buttons, driven by clicks, device codes
// and the contact lines, with the counter readings handed in by the caller.
//
// A counter reading is a count of 320 ns steps; its value is count / 10000,
// so the default coefficient 0.0032 turns a difference of readings into
// seconds. Device codes carry the stamp their byte got on arrival; clicks
// read the counter in their handler.
#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

#include "reravi/reravi_module.h"

namespace reravi {

// The counter count of a steady-clock time in nanoseconds.
constexpr qint64 counterFromNs(qint64 ns) { return ns / 320; }
// The counter count now (the steady clock of the serial ports).
qint64 counterNow();

// The nine contact lines: lanes 1 to 8 at 0 to 7, the start at 8. A line
// that cannot be read counts as not asserted.
using ContactLines = std::array<bool, 9>;

struct TimingButtons {
  bool load = true;   // 就位
  bool set0 = true;   // 预备
  bool start = false; // 开始
  bool stop = false;  // 停止
  bool save = false;  // 存档
};

class LaneTiming {
 public:
  explicit LaneTiming(ReraviModule& module) : m_(module) { reset(); }

  // ---- what the panel shows ----
  std::array<QString, 8> times;   // LabTime: "0" armed, "-1" excluded, else the finish or the time
  std::array<QString, 8> places;  // LabSort
  std::array<bool, 8> laneRed{};  // ShpLamp
  bool startRed = false;          // Shp0
  bool runningPicture = false;    // ImgState(0) shown (else ImgState(1))
  bool gridEnabled = true;        // DGdm and AdcM
  TimingButtons buttons;

  // From 预备 or a start until 存档 or 清零: the timed heat row is held here
  // by the window (a rowid bookmark), so nothing else moves it.
  bool pinned = false;

  bool heatInProgress() const { return buttons.stop || buttons.save; }

  // Sets every lane back to its state at load.
  void reset();

  // 就位. `named[k]`: lane k+1's name box holds anything but blanks. Returns
  // the message to show (a refusal or the summary).
  QString arm(const ContactLines& lines, const std::array<bool, 8>& named, bool calibrationOpen);
  // 预备. Returns the refusal, or the empty text when the heat is set.
  QString getSet();
  // 开始, with the counter read in its handler.
  void startByHand(qint64 now);
  // A lane number clicked: a finish by hand.
  void finishByHand(int lane, qint64 now);
  // A lane time clicked: "0" excludes the lane, anything else arms it again.
  void clickTime(int lane);
  // A device read: bytes with the steady-clock stamp (ns) of each. The read's
  // codes (codesOfRead) are taken one by one, each with its own byte's stamp.
  // True when a code was taken, so that the panel has something new to show.
  bool deviceRead(const QByteArray& bytes, const QVector<qint64>& stampsNs);
  // One code, stamped with a counter count. True when it was taken.
  bool code(char c, qint64 stamp);
  // 停止. `person[k]`: lane k+1's name, unit or bib box holds anything.
  void stop(const std::array<bool, 8>& person);
  // 存档 after the write. `written` is false for a failed write or no row:
  // then the times stay and 存档 stays enabled. Either way the pin goes.
  void saved(bool written);
  // 清零, after the user agreed.
  void clear();

  // The texts 存档 writes: lane k's result (trimmed time) and place (trimmed,
  // "0" when empty).
  QString resultText(int lane) const { return times[lane].trimmed(); }
  QString placeText(int lane) const;

 private:
  void start(qint64 stamp);
  void finish(int lane, qint64 stamp, bool byHand);

  ReraviModule& m_;
};

// Where the codes of one device read stand in it, in order. A read of codes
// "1" to "9" and blanks only gives every code: finishes the device sent
// close together may reach the field in one read, blanks between them, and
// each must be timed. The port stamps the bytes of one read alike, so such
// codes are timed alike, at the moment the read came. A read with any other byte (a line end, noise) or
// without a code gives none, so it changes nothing.
QVector<qsizetype> codesOfRead(const QByteArray& bytes);

// The two-decimal time of a finish: (lane - start) / 10000 x coefficient in
// double precision, held in single precision, then the time text rounded
// to three decimals and again to two. Exposed for the calibration.
QString laneSeconds(qint64 laneStamp, qint64 startStamp, float corrFactor);

}  // namespace reravi
