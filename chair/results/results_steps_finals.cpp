// Step 3: final results, places and points of the ordinary events.
#include "chair/meet/catalogue.h"
#include "chair/results/results_steps.h"
#include "chair/results/results_work.h"
#include "platform/text/basic.h"

namespace chair::results {

using detail::numberOf;
using detail::Work;
using entries::trimmed;

// Works in two passes: the first resets the rows, the second fills them from the finals. The
// refusals at the top come before either pass, so they change nothing; only a duplicate final
// stops the step midway.
StepOutcome finalPlacesStep(QVector<EntryRow> rows, const Finals& finals,
                            const VozerModule& m) {
  StepOutcome out;
  if (!m.ScoringConfirmed) {
    out.message = kScoringNotConfirmed;
    return out;
  }
  if (finals.heatRows() == 0) {
    out.message = kNoHeats;
    return out;
  }
  if (rows.isEmpty()) {
    out.message = kNoEntries;
    return out;
  }
  // numberOf would turn such a result into 0, and the end of the second pass would then strip the
  // entry of its place and points.
  if (!finals.unreadable(false).isEmpty()) {
    out.message = unreadableFinalsMessage(finals.unreadable(false));
    return out;
  }
  const QString totalMark = QStringLiteral("项");
  Work w(std::move(rows));
  const int n = w.size();
  // Without the reset, values of an earlier run would survive for athletes no longer in a final.
  // Combined totals are skipped because their result does not come from the finals read here.
  // Sub-events are reset although the second pass leaves them out.
  for (int i = 0; i < n; ++i) {
    if (trimmed(w.row(i).event).endsWith(totalMark)) continue;
    w.set(i, detail::kFinalResult, 0.0);
    w.set(i, detail::kPlace, detail::kEmptyText);
    w.set(i, detail::kPoints, QStringLiteral("0"));
    w.set(i, detail::kTotal, 0.0);
  }

  // The scoring rule's cell of each event and group, looked up once; null
  // when the catalogue grew past the table since the rules were confirmed.
  using ScoreCell = decltype(VozerModule::ScoreTable)::value_type::value_type;
  QHash<EventGroup, const ScoreCell*> rules;
  // A null rule is cached as well, so a pair outside the table is looked up once and its entries
  // keep "0" points. The pointers lead into m.ScoreTable, which must not change while the step
  // runs.
  auto ruleOf = [&](const QString& event, const QString& group) {
    const EventGroup key(event, group);
    auto it = rules.constFind(key);
    if (it != rules.constEnd()) return *it;
    const int e = eventIndex(event, m), g = groupIndex(group, m);
    const ScoreCell* rule =
        e < m.ScoreTable.size() && g < m.ScoreTable[e].size() ? &m.ScoreTable[e][g] : nullptr;
    rules.insert(key, rule);
    return rule;
  };

  for (int i = 0; i < n; ++i) {
    const EntryRow& r = w.row(i);
    // An entry without name, event or group has no lane to take values from.
    if (isBlank(r.name) || isBlank(r.event) || isBlank(r.group)) continue;
    const QString name = trimmed(r.name), code = trimmed(r.event), group = trimmed(r.group);
    if (code.contains(QLatin1Char('%')) || code.endsWith(totalMark)) continue;
    const QVector<FinalRow>& found = finals.of(code, group);
    // With two finals for one pair there would be no telling which lane counts. Rows before this
    // one are already filled when the step stops.
    if (found.size() > 1)
      return w.stop(QStringLiteral("提示：主席台主屏内统计表中的 ") + code + QStringLiteral("  ") + group +
                        QStringLiteral(" 组的决赛记录行不能多于一行，请处理后再重新进行本步骤的操作！"),
                    i, false);
    if (found.size() == 1) {
      const FinalRow& f = found.front();
      for (const FinalLane& lane : f.lanes) {
        if (lane.name != name) continue;
        w.set(i, detail::kFinalResult, numberOf(lane.result));
        // A blank place is treated as "0": the result is kept, while place and points stay as
        // reset.
        const QString place = isBlank(lane.place) ? QStringLiteral("0") : trimmed(lane.place);
        if (place == QLatin1String("0")) continue;
        w.set(i, detail::kPlace, place);
        // The place itself is the index into the points, without subtracting 1: place "3" reads
        // points[3]. Index 15 is the last one allowed, so place "16" is written but earns "0".
        const std::optional<std::int16_t> p = basic::CInt(basic::Val(place));
        const ScoreCell* rule = ruleOf(f.event, f.group);
        if (p && *p >= 0 && *p <= 15 && rule)
          w.set(i, detail::kPoints, QString::number(rule->points[*p]));
      }
    }
    // Read after the lanes, so the tests see what was just written. A lane with place "2" but no
    // result got result 0 above, and here loses both the place and its points.
    const EntryRow& now = w.row(i);
    if (isBlank(now.place) || entries::trimmedCell(now.place) == QLatin1String("0"))
      w.set(i, detail::kPoints, QStringLiteral("0"));
    if (!hasResult(now.finalResult)) {
      w.set(i, detail::kPlace, detail::kEmptyText);
      w.set(i, detail::kPoints, QStringLiteral("0"));
    }
  }
  return w.done(kStep3Done, false);
}

}  // namespace chair::results
