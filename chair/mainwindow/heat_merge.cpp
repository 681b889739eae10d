/*
 * Builds one heat out of two and supplies the checks and the question that go with a merge.
 * takenLanes alone decides which athletes move and in what order; mergedHeatRow and
 * mergeResultRefusal both use it, so the lanes checked are exactly the lanes copied. mergedHeatRow
 * does not check results itself, so the refusal has to be asked for beforehand. heatNumberInTable
 * opens its own database connection, while the other functions work only on the rows passed in.
 */
#include "chair/mainwindow/heat_merge.h"

#include "chair/heats/heat_numbers.h"
#include "chair/mainwindow/heat_row.h"
#include "common/place_rule.h"
#include "platform/db/database.h"
#include "platform/text/basic.h"

namespace chair {

namespace {
// A row shorter than expected yields an invalid QVariant, which then reads as empty text.
QVariant at(const QVariantList& row, int c) { return c < row.size() ? row[c] : QVariant(); }

// The lanes the new row takes, in its lane order: heat 1's lanes with a
// name, then heat 2's, while the new row has lanes left.
struct TakenLane {
  const QVariantList* source;
  int lane;  // 1..8 in the source heat
};
// With names in heat 1's lanes 1 to 5 and heat 2's lanes 2 to 5, heat 2's lanes 2, 3 and 4 become
// new lanes 6, 7 and 8, and its lane 5 is dropped. The entries point into the two rows, which must
// outlive the list.
QList<TakenLane> takenLanes(const QVariantList& heat1, const QVariantList& heat2) {
  using namespace heatrow;
  QList<TakenLane> taken;
  for (const QVariantList* source : {&heat1, &heat2}) {
    for (int k = 1; k <= kLanes && taken.size() < kLanes; ++k) {
      if (basic::Trim(at(*source, name(k)).toString()).isEmpty()) continue;
      taken << TakenLane{source, k};
    }
  }
  return taken;
}
}  // namespace

QVariantList mergedHeatRow(const QVariantList& heat1, const QVariantList& heat2, const QString& heat,
                           const QString& round, common::PlaceOrder order) {
  using namespace heatrow;
  QVariantList row(kColumns);
  row[kHeat] = heat;
  row[kEvent] = at(heat1, kEvent);
  row[kGroup] = at(heat1, kGroup);
  row[kRound] = round;
  int lane = 0;
  for (const TakenLane& t : takenLanes(heat1, heat2)) {
    ++lane;
    row[name(lane)] = at(*t.source, name(t.lane));
    row[result(lane)] = at(*t.source, result(t.lane));
    row[unit(lane)] = at(*t.source, unit(t.lane));
    row[bib(lane)] = at(*t.source, bib(t.lane));
  }
  // The empty first element makes the list 1-based, so results[n] and places[n] belong to lane n.
  // Source places are not copied, since the merged field is ranked afresh.
  QStringList results{QString()};
  for (int n = 1; n <= kLanes; ++n) results << row[result(n)].toString();
  const QStringList places = common::placeHeat(results, order);
  for (int n = 1; n <= kLanes; ++n) row[place(n)] = places[n].isEmpty() ? QStringLiteral("0") : places[n];
  return row;
}

QString mergeResultRefusal(const QVariantList& heat1, const QVariantList& heat2) {
  using namespace heatrow;
  QList<common::UnreadableResult> found;
  for (const TakenLane& t : takenLanes(heat1, heat2)) {
    const QString value = at(*t.source, result(t.lane)).toString();
    if (common::isReadableResult(value)) continue;
    found << common::UnreadableResult{
        common::heatLaneWhere(at(*t.source, kHeat).toString(), t.lane), value};
  }
  if (found.isEmpty()) return QString();
  return common::unreadableResultsMessage(found, QStringLiteral("不能合并，请先在统计表中改正！"));
}

std::optional<bool> heatNumberInTable(const QString& connString, const QString& heat, QString* error) {
  db::Database d;
  bool ok = d.open(connString);
  // The select is skipped when open fails, and it reports its own failure through ok, so one test
  // covers both. Callers must keep nullopt apart from false, which means the number is free.
  const QList<QVariantList> rows =
      ok ? d.select(QStringLiteral("select 小组序号 from 比赛进程 where 小组序号 is not null"), {}, &ok)
         : QList<QVariantList>{};
  if (!ok) {
    if (error) *error = d.lastError();
    return std::nullopt;
  }
  for (const QVariantList& row : rows)
    if (heats::sameHeatNumber(row.value(0).toString(), heat)) return true;
  return false;
}

QString mergeQuestion(const QVariantList& heat1, const QVariantList& heat2) {
  using namespace heatrow;
  auto key = [](const QVariantList& r) {
    return at(r, kHeat).toString() + QLatin1Char(' ') + at(r, kEvent).toString() + QLatin1Char(' ') +
           at(r, kGroup).toString();
  };
  return QStringLiteral("确实要将 ") + key(heat1) + QStringLiteral(" 和 ") + key(heat2) +
         QStringLiteral(" 两个小组合并吗？如果不属于同一个项目分组 建议不要这样做，如果总人数超过8道，则后一组尾部运动员忽略。"
                        "合并后原两个小组不会删除。现在继续吗？");
}

}  // namespace chair
