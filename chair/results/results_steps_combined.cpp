// Steps 1 and 2: the combined events' sub-results, totals and ranking.
#include <QSet>

#include <algorithm>

#include "chair/meet/catalogue.h"
#include "chair/results/results_steps.h"
#include "chair/results/results_work.h"
#include "platform/text/basic.h"

namespace chair::results {

using detail::numberOf;
using detail::Work;
using entries::trimmed;

namespace {

// An event code that ends with this, once trimmed, marks a combined-event total entry in both
// steps.
const QString kTotalMark = QStringLiteral("项");

// The sub-event mark of a code: from its first "%" on, followed by "%"; empty
// when the code has no "%".
QString subEventMark(const QString& code) {
  // The closing "%" makes the mark match a whole code: a code ending in "%100" gives "%100%",
  // which is not found inside "%1000%".
  const int p = code.indexOf(QLatin1Char('%'));
  return p < 0 ? QString() : code.mid(p) + QLatin1Char('%');
}

// Whether some lane of the finals bears exactly this name.
bool inFinal(const QVector<FinalRow>& finals, const QString& name) {
  for (const FinalRow& f : finals)
    for (const FinalLane& lane : f.lanes)
      if (lane.name == name) return true;
  return false;
}

}  // namespace

// The checks at the top return before any field is set. After them come three passes whose order
// matters: clear every row, fill the sub-entries from their finals, then add those points up into
// the total entries. A stop in the third pass keeps the edits made so far.
StepOutcome combinedResultsStep(QVector<EntryRow> rows, const Finals& finals,
                                const VozerModule& m, const Dialogue& d) {
  StepOutcome out;
  if (m.allRoundCount == 0) {
    out.message = kNoCombinedEvents;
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
  if (!finals.unreadable(true).isEmpty()) {
    out.message = unreadableFinalsMessage(finals.unreadable(true));
    return out;
  }
  if (!finals.unreadableSubPoints().isEmpty()) {
    out.message = storedFaultsMessage(finals.unreadableSubPoints(), kFinalsUnchangedFixFirst);
    return out;
  }
  Work w(std::move(rows));
  const int n = w.size();
  // Clearing first means a sub-entry with no final, or with no lane of its own in it, adds 0 to
  // the sum and not the points of an earlier run.
  for (int i = 0; i < n; ++i) {
    w.set(i, detail::kQnResult, 0.0);
    w.set(i, detail::kQnPoints, 0.0);
    w.set(i, detail::kTotal, 0.0);
  }

  // Sub-results: each sub-entry takes result and points from its sub-event's
  // final; the last lane bearing the athlete's name wins.
  int subEntries = 0;
  for (int i = 0; i < n; ++i) {
    const EntryRow& r = w.row(i);
    if (!r.name || !r.event) continue;
    const QString name = trimmed(r.name), code = trimmed(r.event);
    if (!code.contains(QLatin1Char('%'))) continue;
    ++subEntries;
    for (const FinalRow& f : finals.of(code, trimmed(r.group))) {
      for (const FinalLane& lane : f.lanes) {
        if (lane.name != name) continue;
        w.set(i, detail::kQnResult, numberOf(lane.result));
        // The place column of a sub-event final holds points, not a rank: a lane with result 11.8
        // and place 750 gives the entry 11.8 and 750.
        w.set(i, detail::kQnPoints, numberOf(lane.place));
      }
    }
  }
  // The count is of sub-entries, not of finals matched, so entries whose finals have not been held
  // do not stop the step here.
  if (subEntries == 0) return w.stop(kNoSubEntries, -1, false);

  // Totals: the rows right after a total entry that bear its athlete's name
  // are its sub-entries; a row of another name ends them and is handled as a
  // row of its own.
  const QString entered = QStringLiteral("进入决赛的");
  const QString notEntered = QStringLiteral("未进入决赛的");
  const QString noFinal = QStringLiteral("因本项未进行决赛， ");
  int i = 0;
  // At each turn i is the first row not yet handled. The sort by name and event code must put a
  // total entry directly ahead of its sub-entries, since only the rows after it are searched.
  while (i < n) {
    const EntryRow& total = w.row(i);
    if (!total.event)
      return w.stop(QStringLiteral("项目码不能为空!,请检查运动员：") + total.name.value_or(QString()),
                    i, true);
    const QString combined = trimmed(total.event);
    if (!combined.endsWith(kTotalMark)) {
      ++i;
      continue;
    }
    const int k = allRoundIndex(combined, m);
    if (k == 0)
      return w.stop(total.name.value_or(QString()) + combined +
                        QStringLiteral(" 全能项目尚未确认.请打开项目表检查并确认是否有此项目。"),
                    i, true);
    const AllRoundEntry& def = m.AllRoundDef[k];
    // The sub-events still to be found, with "%" on both sides of each: codes 100 and 200 give
    // "%100%200%".
    QString remaining = QStringLiteral("%");
    for (int s = 1; s <= def.subCount && s < def.subCodes.size(); ++s)
      remaining += basic::Trim(def.subCodes[s]) + QLatin1Char('%');
    const QString athlete = trimmed(total.name);
    double sum = 0;
    int last = i;
    // At most subCount rows are taken. A further row of the same athlete is left to the outer
    // loop, and running out after at least one row leads on to the question about the missing
    // sub-events.
    for (int examined = 0; examined < def.subCount; ++examined) {
      const int j = last + 1;
      if (j >= n || trimmed(w.row(j).name) != athlete) {
        if (examined == 0)
          return w.stop(athlete + QStringLiteral(" 全能项没有展开子项！"), i, true);
        break;
      }
      last = j;
      const EntryRow& r = w.row(j);
      const QString code = trimmed(r.event);
      const QVector<FinalRow>& subFinals = finals.of(code, trimmed(r.group));
      const QString& status =
          subFinals.isEmpty() ? noFinal : (inFinal(subFinals, athlete) ? entered : notEntered);
      const QString mark = subEventMark(code);
      if (!mark.isEmpty() && remaining.contains(mark)) {
        // Neighbours share a "%", so one is put back: "%100%200%" becomes "%200%", and then "%". A
        // second entry for the same sub-event no longer finds its mark and is asked about.
        remaining.replace(mark, QStringLiteral("%"));
      } else if (!d.ask(status + QLatin1Char(' ') + athlete + QStringLiteral(" 所报全能项目 ") + code +
                        QStringLiteral(" 不属于全能子项，继续吗？"))) {
        return w.stop(QString(), j, true);
      }
      if (status == entered && (isBlank(r.qnResult) || numberOf(r.qnResult) == 0) &&
          !d.ask(entered + QLatin1Char(' ') + athlete + QStringLiteral(" 所报全能项目的子项 ") + code +
                 QStringLiteral(" 尚无成绩!继续吗？")))
        return w.stop(QString(), j, true);
      // A row the user chose to continue with counts as well, even when it is not a sub-event of
      // this combined event.
      sum += numberOf(r.qnPoints);
    }
    if (remaining != QLatin1String("%") &&
        !d.ask(trimmed(w.row(last).name) + QStringLiteral(" 应报全能子项") + remaining +
               QStringLiteral("在表内未找到，继续吗？")))
      return w.stop(QString(), last, true);
    // The sum is set only after all questions about this athlete were answered Yes; a No leaves
    // the total at the 0 from the first pass. The walk then resumes past the sub-entries.
    w.set(i, detail::kQnPoints, sum);
    i = last + 1;
  }
  return w.done(kStep1Done, true);
}

namespace {

// A total entry waiting to be ranked: its position in the rows and its total as a whole number.
// Totals that differ only in their fraction can therefore share a place, though the final result
// is written from the unconverted value.
struct Ranked {
  int row;
  int score;
};

}  // namespace

// Tests all totals first, then walks the rows collecting consecutive total entries of one event
// and group, and ranks each collection when the pair changes. Rows of one pair must stand
// together, or each run of them would be ranked separately.
StepOutcome combinedRankingStep(QVector<EntryRow> rows, const VozerModule& m) {
  StepOutcome out;
  if (!m.ScoringConfirmed) {
    out.message = kScoringNotConfirmed;
    return out;
  }
  // Neither a message nor completion is set, so the step ends silently.
  if (rows.isEmpty()) return out;
  // The totals are ranked by their 全能分: one that is no number stops the
  // step before any group is written.
  QList<StoredFault> faults;
  // A Null total passes this test and is caught later in the walk, which may by then have written
  // earlier groups.
  for (int i = 0; i < rows.size(); ++i) {
    const EntryRow& r = rows[i];
    if (!r.event || !trimmed(r.event).endsWith(kTotalMark) || isPlainCell(r.qnPoints)) continue;
    faults << StoredFault{entryWhere(r, QStringLiteral("全能分")), r.qnPoints.toString(), ValueKind::Points, i};
  }
  if (!faults.isEmpty()) {
    out.message = storedFaultsMessage(faults, kStepUnchangedFixFirst);
    out.stopIndex = faults.front().row;
    return out;
  }
  Work w(std::move(rows));
  auto fail = [&w](const QString& what, int at) { return w.stop(kFailurePrefix + what, at, true); };
  auto where = [](const EntryRow& r) {
    return trimmed(r.name) + QStringLiteral("  ") + trimmed(r.event) + QStringLiteral("  ") +
           trimmed(r.group);
  };

  // Ranks one event and group, highest total first; equal totals share a
  // place and the next total takes the next place number. Places 1 to 8 take
  // the points of the event and group's rule; the rest are cleared. An empty
  // string when written, else the failure.
  auto writeGroup = [&](const EventGroup& key, const QVector<Ranked>& group) -> QString {
    // The distinct totals, highest first, so a place is the position found plus 1. Totals 3000,
    // 2800, 2800 and 2500 leave three scores and give places 1, 2, 2 and 3.
    QVector<int> scores;
    for (const Ranked& r : group) scores.append(r.score);
    std::sort(scores.begin(), scores.end(), std::greater<int>());
    scores.erase(std::unique(scores.begin(), scores.end()), scores.end());
    const int e = eventIndex(key.first, m), g = groupIndex(key.second, m);
    // The bounds are tested because the score table may be smaller than the catalogue, when events
    // or groups were added after the rules were confirmed.
    const bool inTable = e < m.ScoreTable.size() && g < m.ScoreTable[e].size();
    for (int k = group.size() - 1; k >= 0; --k) {
      const int row = group[k].row;
      const int place =
          1 + int(std::lower_bound(scores.begin(), scores.end(), group[k].score, std::greater<int>()) -
                  scores.begin());
      // Places count distinct totals, so with ties more than eight athletes can be placed.
      if (place > 8) {
        w.set(row, detail::kFinalResult, 0.0);
        w.set(row, detail::kPlace, detail::kEmptyText);
        w.set(row, detail::kPoints, QStringLiteral("0"));
        continue;
      }
      w.set(row, detail::kPlace, QString::number(place));
      if (!inTable)
        return QStringLiteral("计分规则中没有该项目组（项目或组别是在确认计分规则之后新增的）：") +
               key.first + QStringLiteral("  ") + key.second;
      w.set(row, detail::kPoints, QString::number(m.ScoreTable[e][g].points[place]));
      const QVariant total = w.row(row).qnPoints;
      w.set(row, detail::kFinalResult, numberOf(total));
      // A total of 0 or less loses the place and points just set. It never pushes a positive total
      // down, because a place depends only on the higher scores.
      if (!hasResult(total)) {
        w.set(row, detail::kPlace, detail::kEmptyText);
        w.set(row, detail::kPoints, QStringLiteral("0"));
      }
    }
    return QString();
  };

  EventGroup current;
  QVector<Ranked> group;
  for (int i = 0; i < w.size(); ++i) {
    const EntryRow& r = w.row(i);
    if (!r.event) return fail(QStringLiteral("项目码为空：") + trimmed(r.name), i);
    const QString code = trimmed(r.event);
    if (!code.endsWith(kTotalMark)) continue;
    if (!r.group) return fail(QStringLiteral("组码为空：") + where(r), i);
    if (r.qnPoints.isNull()) return fail(QStringLiteral("全能分为空：") + where(r), i);
    // The score must fit 16 bits: 32767 is the highest accepted, and 40000 stops the step.
    const std::optional<std::int16_t> score = basic::CInt(numberOf(r.qnPoints));
    if (!score) return fail(QStringLiteral("全能分超出范围：") + where(r), i);
    const EventGroup key(code, trimmed(r.group));
    if (group.isEmpty() || key != current) {
      if (!group.isEmpty()) {
        const QString failure = writeGroup(current, group);
        if (!failure.isEmpty()) return fail(failure, i);
      }
      current = key;
      group.clear();
    }
    group.append(Ranked{i, *score});
  }
  // The last group has no following row to trigger its ranking, so it is written here. The test
  // also covers a table with no total entries.
  if (!group.isEmpty()) {
    const QString failure = writeGroup(current, group);
    if (!failure.isEmpty()) return fail(failure, -1);
  }
  return w.done(kStep2Done, true);
}

}  // namespace chair::results
