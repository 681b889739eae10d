/*
 * Runs one eight-lane heat through arming, set, start, finishes, stop and save, each step moving
 * the lamps, buttons and lane texts. While the heat runs, a lane's text is its state: "0" waits
 * for a finish, "-1" is excluded, anything else has been stamped. Device bytes come in through
 * deviceRead() and code(), clicks through the ByHand methods, and the finishes of both end in
 * finish(). The stamps and the armed flag live in the shared module; stop() turns those stamps
 * into times and places.
 */
#include "reravi/lane_timing.h"

#include <QStringList>

#include <cmath>

#include "common/place_rule.h"
#include "platform/serial/serial_port.h"
#include "platform/text/basic.h"

namespace reravi {

qint64 counterNow() { return counterFromNs(platform::SerialPort::nowNs()); }

namespace {
// The reading's value with its four decimals, as the panel shows a finish.
double readingValue(qint64 stamp) { return double(stamp) / 10000.0; }

bool blank(const QString& s) { return s.trimmed().isEmpty(); }
}  // namespace

void LaneTiming::reset() {
  times.fill(QStringLiteral("0"));
  places.fill(QStringLiteral("0"));
  laneRed.fill(false);
  startRed = false;
  runningPicture = false;
  gridEnabled = true;
  buttons = TimingButtons{};
  pinned = false;
  m_.raceArmed = false;
}

QString LaneTiming::arm(const ContactLines& lines, const std::array<bool, 8>& named, bool calibrationOpen) {
  if (calibrationOpen) return QStringLiteral("请先关闭检校！");
  if (m_.corrFactor == 0.0f) return QStringLiteral("当前校正系数为零，请校正后才能比赛！");
  bool deviceReady = true, timesReady = true;
  int count = 0;
  for (int k = 0; k < 8; ++k) {
    if (named[k]) ++count;
    if (basic::Trim(times[k]) != QLatin1String("0")) timesReady = false;
  }
  for (int k = 0; k < 8; ++k)
    laneRed[k] = k < 3 ? lines[k] : (lines[k] && times[k] == QLatin1String("0"));
  startRed = lines[8];
  if (startRed) deviceReady = false;
  for (bool red : laneRed)
    if (red) deviceReady = false;
  // Arming needs all nine lines quiet and all eight times at "0". The count of names only goes
  // into the message.
  m_.raceArmed = deviceReady && timesReady;
  return basic::Str(count) + QStringLiteral(" 位选手名单就位,") +
         (deviceReady ? QStringLiteral(" 起终点触控设备OK!") : QStringLiteral(" 起终点触控设备尚未准备好!")) +
         (timesReady ? QStringLiteral(" 时间记录OK!") : QStringLiteral(" 时间记录尚未准备好!"));
}

QString LaneTiming::getSet() {
  if (!m_.raceArmed) {
    buttons.start = false;
    return QStringLiteral("终点控制或起点记时设备没有准备好,请重新就位!");
  }
  buttons.start = true;
  runningPicture = true;
  gridEnabled = false;
  pinned = true;
  return {};
}

void LaneTiming::startByHand(qint64 now) {
  startRed = true;
  buttons.set0 = buttons.load = false;
  buttons.stop = true;
  buttons.start = false;
  pinned = true;
  m_.startStamp = now;
}

void LaneTiming::start(qint64 stamp) {
  m_.startStamp = stamp;
  startRed = true;
  buttons.start = false;
  buttons.set0 = buttons.load = false;
  buttons.stop = true;
  // A device start needs an armed heat but not 预备, so what getSet() would have set is set here
  // too.
  runningPicture = true;
  gridEnabled = false;
  pinned = true;
}

void LaneTiming::finish(int lane, qint64 stamp, bool byHand) {
  if (lane < 0 || lane > 7 || !startRed || times[lane] != QLatin1String("0")) return;
  laneRed[lane] = true;
  m_.laneStamps[lane] = stamp;
  // This text only marks the lane as stamped; stop() computes the time from laneStamps. A stamp of
  // 123456 gives 12.3456 by hand and 12 from the device.
  times[lane] = byHand ? basic::Str(readingValue(stamp)) : basic::Str(std::floor(readingValue(stamp)));
  if (byHand || lane == 0) m_.calibStamp = stamp;
}

void LaneTiming::finishByHand(int lane, qint64 now) { finish(lane, now, true); }

void LaneTiming::clickTime(int lane) {
  if (lane < 0 || lane > 7) return;
  // The old stamp stays in laneStamps; the next finish of a lane armed again overwrites it.
  times[lane] = times[lane] == QLatin1String("0") ? QStringLiteral("-1") : QStringLiteral("0");
}

bool LaneTiming::code(char c, qint64 stamp) {
  if (c == '9') {
    // A start during a heat in progress would throw away its start.
    if (startRed || !m_.raceArmed || heatInProgress()) return false;
    start(stamp);
    return true;
  }
  if (c >= '1' && c <= '8') {
    const int lane = c - '1';
    // Worked out before finish(), which changes the text this test reads.
    const bool taken = startRed && times[lane] == QLatin1String("0");
    finish(lane, stamp, false);
    return taken;
  }
  return false;
}

QVector<qsizetype> codesOfRead(const QByteArray& bytes) {
  QVector<qsizetype> codes;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c >= '1' && c <= '9') codes << i;
    else if (c != ' ') return {};
  }
  return codes;
}

bool LaneTiming::deviceRead(const QByteArray& bytes, const QVector<qint64>& stampsNs) {
  bool taken = false;
  for (const qsizetype i : codesOfRead(bytes)) {
    const qint64 ns = i < stampsNs.size() ? stampsNs[i] : platform::SerialPort::nowNs();
    // code() stands left of the || so that later codes are still handled after one was taken.
    taken = code(bytes[i], counterFromNs(ns)) || taken;
  }
  return taken;
}

QString laneSeconds(qint64 laneStamp, qint64 startStamp, float corrFactor) {
  // With the default coefficient, 31250000 counts are 3125 x 0.0032 = 10 seconds.
  const float seconds = float(double(laneStamp - startStamp) / 10000.0 * double(corrFactor));
  return basic::CStr(seconds);
}

void LaneTiming::stop(const std::array<bool, 8>& person) {
  buttons.stop = buttons.start = false;
  buttons.save = true;
  // An excluded lane was not stamped in this heat: it ends without a time.
  for (QString& t : times)
    if (t == QLatin1String("-1")) t = QStringLiteral("0");
  // Must follow the "-1" pass: a lane still marked as excluded would be timed from whatever stamp
  // it last held.
  for (int k = 0; k < 8; ++k)
    if (times[k] != QLatin1String("0")) times[k] = laneSeconds(m_.laneStamps[k], m_.startStamp, m_.corrFactor);
  startRed = false;
  for (int k = 0; k < 8; ++k) {
    const QString t = basic::Trim(times[k]);
    QString three = t.isEmpty() ? QStringLiteral("0") : basic::Format(basic::Val(t), QStringLiteral("0.000"));
    // A lane without a person ends as 0.00, whatever was stamped.
    if (!person[k]) three = QStringLiteral("0");
    times[k] = basic::Format(basic::Val(three), QStringLiteral("0.00"));
  }
  // The empty first entry puts the lanes at 1 to 8, which is why the places are read back at k +
  // 1.
  QStringList results{QString()};
  for (const QString& t : times) results << t;
  const QStringList placed = common::placeHeat(results);
  for (int k = 0; k < 8; ++k) {
    const QString p = placed[k + 1];
    places[k] = (common::isNoResult(times[k]) || p.isEmpty()) ? QStringLiteral("0") : basic::Str(p.toInt());
  }
}

QString LaneTiming::placeText(int lane) const {
  const QString p = places[lane].trimmed();
  return p.isEmpty() ? QStringLiteral("0") : p;
}

void LaneTiming::saved(bool written) {
  buttons.load = buttons.set0 = true;
  buttons.stop = false;
  m_.raceArmed = false;
  buttons.save = !written;
  gridEnabled = true;
  pinned = false;
  if (written) runningPicture = false;
}

// Unlike reset(), this leaves the lamps as they are and empties the places, which placeText()
// still gives as "0".
void LaneTiming::clear() {
  times.fill(QStringLiteral("0"));
  for (QString& p : places) p.clear();
  gridEnabled = true;
  buttons.load = buttons.set0 = true;
  buttons.start = buttons.stop = buttons.save = false;
  m_.raceArmed = false;
  runningPicture = false;
  pinned = false;
}

}  // namespace reravi
