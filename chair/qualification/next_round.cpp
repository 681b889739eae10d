/*
 * Turns the marked rows of a round summary into the heats of the next round and checks their
 * numbers against those in use. The typed settings pass through settingsRefusal, readHeatSize and
 * heatSizeRefusal; laneOrderFor then gives one lane list, and buildNextRound deals the qualifiers
 * through it. The finished heats go to takenHeatNumberRefusal with the list heatNumbersInUse has
 * read. Nothing here writes to the database: a refusal comes back as the text to show, empty
 * meaning passed, and the caller must stop on it.
 */
#include "chair/qualification/next_round.h"

#include <algorithm>

#include "chair/heats/heat_numbers.h"
#include "chair/qualification/qualifier_marking.h"
#include "common/plain_number.h"
#include "platform/db/database.h"
#include "platform/text/basic.h"

namespace chair::qualification {

using heats::NextRoundHeatRow;
using heats::trimmed;

namespace {
const QString kRandomSizeRefusal = QStringLiteral("跑道数超出限制，本软件仅支持3,4,5,6,7,8赛道分组。 ");
const QString kCentreOutSizeRefusal = QStringLiteral("跑道数超出限制，本软件支持3,4，5，6，7，8道。 ");

Text trimmedOrNull(const Text& t) { return t ? Text(trimmed(t)) : std::nullopt; }

// Where a heat number stands in the one count of heats that runs across
// events: "QN" marks a combined event's heat and "SP" a pooled one, so
// QN004SP is the fourth.
QString serialText(const QString& number) {
  QString digits = basic::Trim(number);
  if (digits.startsWith(QStringLiteral("QN"), Qt::CaseInsensitive)) digits.remove(0, 2);
  return digits;
}
// Val stops at the first character that is no part of a number, so the suffix needs no stripping:
// "QN004SP" becomes "004SP" and reads 4. This value serves for comparing size; whether two numbers
// name the same heat is left to HeatNumbersInUse.
double heatSerial(const QString& number) { return basic::Val(serialText(number)); }

// The serial as the official would type a number above it: "005" of QN005,
// "101" of 101SP.
QString serialDigits(const QString& number) {
  const QString text = basic::Trim(serialText(number));
  // Cuts after the leading digits and keeps their zeros, so "005SP" gives "005". With no digit in
  // front, "0" keeps a number in the message.
  qsizetype end = 0;
  while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
  return end > 0 ? text.left(end) : QStringLiteral("0");
}
}  // namespace

QString settingsRefusal(const NextRoundSettings& s) {
  if (s.round.isEmpty()) return QStringLiteral("请指定属性!");
  if (s.startNumber.isEmpty()) return QStringLiteral("给定序号不能为空！");
  if (basic::Trim(s.size).isEmpty()) return QStringLiteral("小组人数不能为空！");
  // Read by its first digits, "7人" would pass as 7 and a full-width "８" as 0.
  if (!common::readPlainNumber(s.size))
    return QStringLiteral("每小组人数“") + basic::Trim(s.size) + QStringLiteral("”不是数字，请填3至8之间的数字！");
  // Without an order no qualifier would get a lane.
  if (s.order == LaneOrder::None) return QStringLiteral("请指定编组原则!");
  return {};
}

// The 0 for unreadable or oversized text lies outside 3 to 8, so heatSizeRefusal turns it away
// without a separate error path.
int readHeatSize(const QString& text) { return basic::CInt(basic::Val(basic::Trim(text))).value_or(0); }

QString heatSizeRefusal(LaneOrder order, int size) {
  if (size >= 3 && size <= 8) return {};
  // The sequential order has lanes for 3 to 8 only, like the other two.
  return order == LaneOrder::CentreOut ? kCentreOutSizeRefusal : kRandomSizeRefusal;
}

// Position 1 gets a middle lane and later positions move outwards: with eight lanes the first
// qualifier runs in 4, the second in 5, the third in 3 and the last in 8. Any other size gives an
// empty list, from which buildNextRound makes no heats.
QVector<int> centreOutLanes(int k) {
  switch (k) {
    case 3: return {2, 1, 3};
    case 4: return {2, 3, 1, 4};
    case 5: return {3, 4, 2, 1, 5};
    case 6: return {3, 4, 2, 5, 1, 6};
    case 7: return {4, 3, 5, 6, 2, 1, 7};
    case 8: return {4, 5, 3, 6, 2, 7, 1, 8};
    default: return {};
  }
}

QVector<int> sequentialLanes(int k) {
  QVector<int> lanes;
  for (int p = 1; p <= k; ++p) lanes.append(p);
  return lanes;
}

// With k = 3 and 0.5 drawn each time, position 3 takes the second free lane, 2; position 2 takes
// the second of {1, 3}, 3; position 1 is left with 1. The result is {1, 3, 2}. Removing each drawn
// lane keeps lanes from repeating.
QVector<int> randomLanes(int k, const heats::RandomSource& random) {
  QVector<int> free = sequentialLanes(k);
  QVector<int> lanes(k);
  for (int i = k; i >= 1; --i) {
    // The clamp keeps the index inside the free list even if a draw returns exactly 1, which would
    // give i + 1.
    const int r = std::clamp(int(random() * i + 1), 1, i);
    lanes[i - 1] = free[r - 1];
    free.removeAt(r - 1);
  }
  return lanes;
}

QVector<int> laneOrderFor(LaneOrder order, int k, const heats::RandomSource& random) {
  switch (order) {
    case LaneOrder::Random: return randomLanes(k, random);
    case LaneOrder::CentreOut: return centreOutLanes(k);
    case LaneOrder::Sequential: return sequentialLanes(k);
    case LaneOrder::None: break;
  }
  return {};
}

QString nextHeatNumber(const QString& current) { return basic::Str(basic::Val(current) + 1); }

QVector<NextRoundHeatRow> buildNextRound(const QVector<SummaryRow>& rows, const QVector<int>& lanes,
                                         const NextRoundHeading& heading) {
  QVector<NextRoundHeatRow> heats;
  const int k = int(lanes.size());
  if (k == 0) return heats;
  QString number = basic::Trim(heading.startNumber);
  int n = 0;
  for (const SummaryRow& row : rows) {
    if (!isQualifier(row.mark)) continue;
    // n counts qualifiers, not rows, so unmarked rows leave no gap in a heat. With k = 3 the
    // fourth qualifier has n = 3 and position 1, which opens the second heat.
    const int position = n % k + 1;
    ++n;
    if (position == 1) {
      NextRoundHeatRow heat;
      heat.event() = basic::Trim(heading.event);
      heat.group() = basic::Trim(heading.group);
      heat.heatNumber() = number;
      heat.round() = basic::Trim(heading.round);
      heats.append(heat);
      number = nextHeatNumber(number);
    }
    // Taken anew for each row, because an append may move the heats in memory. The list is never
    // empty here, since the first qualifier has position 1.
    NextRoundHeatRow& heat = heats.last();
    const int lane = lanes[position - 1];
    heat.name(lane) = trimmedOrNull(row.name);
    heat.unit(lane) = trimmedOrNull(row.unit);
    heat.bib(lane) = trimmedOrNull(row.bib);
    heat.result(lane) = trimmedOrNull(row.result);
    heat.place(lane) = trimmedOrNull(row.place);
  }
  return heats;
}

// An empty list means no heat number is in use, while nullopt means the tables could not be read.
// Callers must keep the two apart, or a failed read would make every number look free.
std::optional<QStringList> heatNumbersInUse(const QString& connString, QString* error) {
  db::Database d;
  bool ok = d.open(connString);
  const QList<QVariantList> rows =
      ok ? d.select(QStringLiteral("select 小组序号 from 预备进程 where 小组序号 is not null "
                                   "union all select 小组序号 from 后续进程 where 小组序号 is not null "
                                   "union all select 小组序号 from 比赛进程 where 小组序号 is not null"),
                    {}, &ok)
         : QList<QVariantList>{};
  if (!ok) {
    if (error) *error = d.lastError();
    return std::nullopt;
  }
  QStringList numbers;
  numbers.reserve(rows.size());
  for (const QVariantList& row : rows) numbers << row.value(0).toString();
  return numbers;
}

QString takenHeatNumberRefusal(const QVector<NextRoundHeatRow>& heats, const QStringList& inUse) {
  if (heats.isEmpty() || inUse.isEmpty()) return {};
  // Kept as an index rather than a serial, so that the message can quote the digits as stored.
  qsizetype largest = 0;
  for (qsizetype i = 1; i < inUse.size(); ++i)
    if (heatSerial(inUse[i]) > heatSerial(inUse[largest])) largest = i;
  heats::HeatNumbersInUse taken;
  for (const QString& number : inUse) taken.add(number);
  // Each heat is checked, not just the first: a start of 21 may be free while the third heat would
  // land on a taken 23.
  for (const NextRoundHeatRow& heat : heats) {
    const QString number = basic::Trim(heat.heatNumber().value_or(QString()));
    if (!taken.contains(number)) continue;
    return QStringLiteral("小组序号 %1 已被占用，当前最大的小组序号为 %2，请输入更大的起始小组序号！")
        .arg(number, serialDigits(inUse[largest]));
  }
  // Heats count up across events: a free number below the largest would put
  // the new round among heats already passed on and printed, where the
  // officials would not look for it.
  const QString start = basic::Trim(heats.first().heatNumber().value_or(QString()));
  // Testing the first heat is enough, as the later ones count up from it. With 30 the largest in
  // use, a free 25 is still refused.
  if (heatSerial(start) <= heatSerial(inUse[largest]))
    return QStringLiteral("起始小组序号 %1 不大于当前最大的小组序号 %2，请输入更大的起始小组序号！")
        .arg(start, serialDigits(inUse[largest]));
  return {};
}

}  // namespace chair::qualification
