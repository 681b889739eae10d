// The field's timing of a heat, driven by the input: the buttons, lane
// clicks, device reads (codes, noise, line ends) with their arrival times,
// in any order. Two stations run side by side, one taking each accepted read
// whole and one byte by byte; they must end every step alike. A read or
// code that is not taken must change nothing.
#include <cstddef>
#include <cstdint>

#include <QVector>

#include "reravi/lane_timing.h"

namespace {

using reravi::LaneTiming;

struct Station {
  reravi::ReraviModule m;
  LaneTiming t{m};
};

// Everything the panel shows and the module keeps of the heat. Compared as
// values, not as composed text: the target would spend its time allocating.
struct Snapshot {
  std::array<QString, 8> times, places;
  std::array<bool, 8> laneRed;
  std::array<qint64, 8> laneStamps;
  bool startRed, runningPicture, gridEnabled, pinned, load, set0, start, stop, save, raceArmed;
  qint64 startStamp, calibStamp;
  bool operator==(const Snapshot&) const = default;
};

Snapshot stateOf(const Station& s) {
  const LaneTiming& t = s.t;
  return {t.times,          t.places,        t.laneRed,     s.m.laneStamps,  t.startRed,
          t.runningPicture, t.gridEnabled,   t.pinned,      t.buttons.load,  t.buttons.set0,
          t.buttons.start,  t.buttons.stop,  t.buttons.save, s.m.raceArmed,  s.m.startStamp,
          s.m.calibStamp};
}

bool isTwoDecimals(const QString& t) {
  const qsizetype dot = t.indexOf(u'.');
  if (dot < 1 || t.size() - dot != 3) return false;
  for (qsizetype i = 0; i < t.size(); ++i)
    if (i != dot && !t[i].isDigit() && !(i == 0 && t[i] == u'-')) return false;
  return true;
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : d_(data), n_(size) {}
  bool more() const { return i_ < n_; }
  uint8_t next() { return i_ < n_ ? d_[i_++] : 0; }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t i_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  Station whole, split;
  qint64 clockNs = 1'000'000'000;
  auto both = [&](auto&& f) {
    f(whole);
    f(split);
  };
  for (int step = 0; in.more() && step < 200; ++step) {
    const uint8_t op = in.next();
    clockNs += qint64(in.next()) * 1'000'000 + 1;
    const qint64 now = reravi::counterFromNs(clockNs);
    switch (op % 11) {
      case 0: {
        reravi::ContactLines lines{};
        const uint16_t bits = uint16_t(in.next() | in.next() << 8);
        for (int k = 0; k < 9; ++k) lines[k] = bits >> k & 1;
        std::array<bool, 8> named{};
        const uint8_t nb = in.next();
        for (int k = 0; k < 8; ++k) named[k] = nb >> k & 1;
        const bool calibrating = op & 0x80;
        both([&](Station& s) { (void)s.t.arm(lines, named, calibrating); });
        break;
      }
      case 1: both([&](Station& s) { (void)s.t.getSet(); }); break;
      case 2: both([&](Station& s) { s.t.startByHand(now); }); break;
      case 3: {
        const int lane = int(in.next() % 10) - 1;
        both([&](Station& s) { s.t.finishByHand(lane, now); });
        break;
      }
      case 4: {
        const int lane = int(in.next() % 10) - 1;
        both([&](Station& s) { s.t.clickTime(lane); });
        break;
      }
      case 5:
      case 6: {
        // A device read: what arrived since the last read, each byte stamped
        // on arrival.
        QByteArray bytes;
        QVector<qint64> stamps;
        const int n = in.next() % 6;
        for (int k = 0; k < n; ++k) {
          bytes += char(in.next());
          clockNs += qint64(in.next()) * 10'000 + 1;
          stamps << clockNs;
        }
        const Snapshot before = stateOf(whole);
        whole.t.deviceRead(bytes, stamps);
        if (reravi::codesOfRead(bytes).isEmpty()) {
          // Noise, a line end or nothing but blanks: the read changes nothing.
          if (stateOf(whole) != before) __builtin_trap();
          split.t.deviceRead(bytes, stamps);
        } else {
          for (qsizetype k = 0; k < bytes.size(); ++k) split.t.deviceRead(bytes.mid(k, 1), {stamps[k]});
        }
        break;
      }
      case 7: {
        const char c = char(in.next());
        const qint64 stamp = now;
        for (Station* s : {&whole, &split}) {
          const Snapshot before = stateOf(*s);
          if (!s->t.code(c, stamp) && stateOf(*s) != before) __builtin_trap();
        }
        break;
      }
      case 8: {
        std::array<bool, 8> person{};
        const uint8_t pb = in.next();
        for (int k = 0; k < 8; ++k) person[k] = pb >> k & 1;
        both([&](Station& s) { s.t.stop(person); });
        for (int k = 0; k < 8; ++k) {
          if (!isTwoDecimals(whole.t.times[k])) __builtin_trap();
          bool ok = false;
          const int place = whole.t.places[k].trimmed().toInt(&ok);
          if (!ok || place < 0 || place > 8) __builtin_trap();
          if (!person[k] && whole.t.times[k] != u"0.00") __builtin_trap();
        }
        break;
      }
      case 9: {
        const bool written = in.next() & 1;
        both([&](Station& s) { s.t.saved(written); });
        break;
      }
      default: both([&](Station& s) { s.t.clear(); }); break;
    }
    if (stateOf(whole) != stateOf(split)) __builtin_trap();
    if (whole.t.heatInProgress() != (whole.t.buttons.stop || whole.t.buttons.save)) __builtin_trap();
  }
  return 0;
}
