// Steps 4 and 5: record marks, bonuses and medals; total points.
#include <QSet>

#include "chair/meet/catalogue.h"
#include "chair/results/results_steps.h"
#include "chair/results/results_work.h"
#include "common/plain_number.h"
#include "platform/text/basic.h"

namespace chair::results {

using detail::numberOf;
using detail::Work;
using entries::trimmed;

namespace {

// The bonus of schemes 1 and 2: asked until it fits 16 bits (a blank answer
// is "0"), then confirmed. nullopt on a No.
std::optional<int> askBonus(const Dialogue& d, const QString& prompt, const QString& before,
                            const QString& after) {
  // An input without a value counts as blank and so as "0"; the way out is No at the confirmation.
  // That question shows the text as typed, while the returned number has passed through CInt.
  for (;;) {
    QString answer = d.input(prompt).value_or(QString());
    if (basic::Trim(answer).isEmpty()) answer = QStringLiteral("0");
    const std::optional<double> typed = common::readPlainNumber(answer);
    const std::optional<std::int16_t> value = typed ? basic::CInt(*typed) : std::nullopt;
    if (!value) {
      d.tell(kBonusRefused);
      continue;
    }
    if (!d.ask(before + answer + after)) return std::nullopt;
    return *value;
  }
}

// True for empty text, so a blank answer ends the loop of scheme 3. Signs, decimal points and
// spaces are refused.
bool allDigits(const QString& text) {
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// A stored "0" stands for no record, just like an empty cell.
bool hasRecord(const QString& record) { return !record.isEmpty() && record != QLatin1String("0"); }

// The values the walk below compares that are no number, in its order: the
// record of each event and group that has one, and the final result of each
// of its entries; with `breakersPoints`, the points of each winner who breaks
// the record, which scheme 2 multiplies (read only once the others are known
// to be numbers).
QList<StoredFault> recordsStepFaults(const QVector<EntryRow>& rows, const Records& records, const VozerModule& m,
                                     bool breakersPoints) {
  QList<StoredFault> faults;
  // Keeps a record from being reported again when its event and group turn up a second time
  // further down.
  QSet<EventGroup> told;
  EventGroup key;
  EventGroup here;
  bool haveKey = false, withRecord = false, sub = false;
  std::optional<double> standing;
  int capacity = 0;
  // These point into rows, which stays unchanged during the walk. On the first row lastEvent is
  // null, and the test below stops there before it reads lastGroup.
  const Value* lastEvent = nullptr;
  const Value* lastGroup = nullptr;
  for (int i = 0; i < rows.size(); ++i) {
    const EntryRow& r = rows[i];
    // The rows of an event and group come together: their codes are trimmed
    // and looked up once.
    if (!lastEvent || r.event != *lastEvent || r.group != *lastGroup) {
      lastEvent = &r.event;
      lastGroup = &r.group;
      const QString code = trimmed(r.event), group = trimmed(r.group);
      sub = code.contains(QLatin1Char('%'));
      here = EventGroup(code, group);
    }
    if (sub) continue;
    const QString& code = here.first;
    const QString& group = here.second;
    // Compares the trimmed codes, so rows that differ only in outer blanks share one record
    // lookup.
    if (!haveKey || here != key) {
      const QString record = records.of(code, group);
      withRecord = hasRecord(record);
      standing = common::readPlainNumber(record);
      capacity = heatSizeOf(code, m);
      if (withRecord && !standing && !told.contains(here)) {
        told.insert(here);
        faults << StoredFault{QStringLiteral("历史记录中") + code + QLatin1Char(' ') + group + QStringLiteral("的记录"),
                              record, ValueKind::Record};
      }
      key = here;
      haveKey = true;
    }
    if (!withRecord) continue;
    // The row number goes along so that refused() can point to the entry. A result that is no
    // number cannot be compared, so the points of this row are not looked at.
    if (!isPlainCell(r.finalResult)) {
      faults << StoredFault{entryWhere(r, QStringLiteral("最后成绩")), r.finalResult.toString(), ValueKind::Result, i};
      continue;
    }
    // The same conditions under which recordsStep multiplies the points; change both together, or
    // scheme 2 could count unreadable points as 0.
    if (!breakersPoints || !standing || !hasResult(r.finalResult) ||
        entries::trimmedCell(r.place) != QLatin1String("1"))
      continue;
    const double result = numberOf(r.finalResult);
    // Capacity 0 means the larger value wins: 7.62 breaks a record of 7.50. Otherwise the smaller
    // one does: 10.90 breaks 11.00. recordsStep has to decide the same way.
    const bool broken = capacity == 0 ? result > *standing : result < *standing;
    if (broken && !isPlainCell(r.points))
      faults << StoredFault{entryWhere(r, QStringLiteral("得分")), r.points.toString(), ValueKind::Points, i};
  }
  return faults;
}

// Stops the step before it writes anything: the rows stay as they are.
StepOutcome refused(const QList<StoredFault>& faults) {
  StepOutcome out;
  out.message = storedFaultsMessage(faults, kStepUnchangedFixFirst);
  // Takes the first fault that has a row, which need not be the first in the list; if none has
  // one, stopIndex keeps its default.
  for (const StoredFault& f : faults)
    if (f.row >= 0) {
      out.stopIndex = f.row;
      break;
    }
  return out;
}

}  // namespace

// Asks and checks everything first and touches the rows only from Work on, so each return before
// that leaves them as they were. A No at the first question ends the step without a message.
StepOutcome recordsStep(QVector<EntryRow> rows, const Records& records,
                        const std::function<QString()>& refillHeatSizes, const VozerModule& m,
                        const Dialogue& d) {
  StepOutcome out;
  if (!d.ask(kRecordQuestion)) return out;
  if (records.rows() == 0) {
    out.message = kNoRecords;
    return out;
  }
  // Comes before both the check and the walk, because heatSizeOf decides there whether more or
  // less is better. A non-empty text is the reason to stop.
  if (const QString stop = refillHeatSizes(); !stop.isEmpty()) {
    out.message = stop;
    return out;
  }
  // Runs before the scheme is asked, so the user is not questioned about a bonus the data cannot
  // support yet.
  if (const QList<StoredFault> faults = recordsStepFaults(rows, records, m, false); !faults.isEmpty())
    return refused(faults);
  const QString scheme = basic::Trim(d.input(kSchemePrompt).value_or(QString()));
  if (scheme != QLatin1String("1") && scheme != QLatin1String("2") && scheme != QLatin1String("3")) {
    out.message = kSchemeRefused;
    return out;
  }
  int bonus = 0;  // the fixed bonus (scheme 1) or the factor (scheme 2)
  if (scheme == QLatin1String("1")) {
    const std::optional<int> v = askBonus(d, kFixedBonusPrompt, QStringLiteral("将按照分值 "),
                                          QStringLiteral(" 进行加分，继续吗？"));
    if (!v) return out;
    bonus = *v;
  } else if (scheme == QLatin1String("2")) {
    const std::optional<int> v = askBonus(d, kFactorPrompt, QStringLiteral("将按照运动员自身得分的 "),
                                          QStringLiteral(" 倍进行加分，继续吗？"));
    if (!v) return out;
    bonus = *v;
    // Only scheme 2 calculates with the points, so only here must those of the record breakers be
    // numbers.
    if (const QList<StoredFault> faults = recordsStepFaults(rows, records, m, true); !faults.isEmpty())
      return refused(faults);
  }

  Work w(std::move(rows));
  EventGroup key;
  bool haveKey = false;
  QString record;
  int capacity = 0;
  // Each row is cleared when the walk reaches it, so a stop leaves the later rows with their old
  // values. The total is cleared too, as it would no longer match the bonus. Sub-events are
  // cleared before they are skipped.
  for (int i = 0; i < w.size(); ++i) {
    w.set(i, detail::kRecord, detail::kEmptyText);
    w.set(i, detail::kMedal, detail::kEmptyText);
    w.set(i, detail::kBonus, 0.0);
    w.set(i, detail::kTotal, 0.0);
    const EntryRow& r = w.row(i);
    const QString code = trimmed(r.event), group = trimmed(r.group);
    if (code.contains(QLatin1Char('%'))) continue;
    const EventGroup here(code, group);
    if (!haveKey || here != key) {
      record = records.of(code, group);
      capacity = heatSizeOf(code, m);
    }
    key = here;
    haveKey = true;
    const QString place = entries::trimmedCell(r.place);
    const QString medal = medalOf(place);
    // Set before the tests for result and record, so a medal depends on the place alone.
    if (!medal.isEmpty()) w.set(i, detail::kMedal, medal);
    if (!hasResult(r.finalResult) || !hasRecord(record)) continue;
    // Reached only where the pair has a record; elsewhere a missing place does not stop the step.
    if (place.isEmpty())
      return w.stop(QStringLiteral("有最后成绩却没有名次，请检查： ") + code + QStringLiteral("  ") + group, i,
                    true);
    // Asked for every first place in a pair with a record, before the comparison and whether or
    // not the record fell; the prompt shows the result and the record to decide by. Tied winners
    // are asked about one by one.
    if (scheme == QLatin1String("3") && place == QLatin1String("1")) {
      const QString prompt = code + QLatin1Char(' ') + group + QStringLiteral("  组的 ") +
                             r.name.value_or(QString()) + QStringLiteral(" 成绩是:") +
                             entries::trimmedCell(r.finalResult) + QStringLiteral(" 名次是:") + place +
                             QStringLiteral(" 得分: ") + entries::trimmedCell(r.points) +
                             QStringLiteral(" 该项目组的当前记录是： ") + record +
                             QStringLiteral(" ,请输入其加分值:");
      QString answer;
      for (;;) {
        answer = d.input(prompt).value_or(QString());
        if (allDigits(answer)) break;
        d.tell(kBonusRefused);
      }
      w.set(i, detail::kBonus, basic::Val(answer));
    }
    // recordsStepFaults has already refused records and results that are no number, so the
    // fallback to 0 does not hide a bad record.
    const double result = numberOf(r.finalResult), standing = common::readPlainNumber(record).value_or(0.0);
    const bool broken = capacity == 0 ? result > standing : result < standing;
    if (broken) {
      // A runner-up who also beats the record gets neither mark nor bonus, whereas equalling it
      // below is marked for any place and brings no bonus of its own.
      if (place != QLatin1String("1")) continue;
      w.set(i, detail::kRecord, QStringLiteral("破") + record);
      if (scheme == QLatin1String("1")) w.set(i, detail::kBonus, double(bonus));
      // With 9 points and a factor of 2 the bonus is 18, which step 5 adds to the points for a
      // total of 27.
      if (scheme == QLatin1String("2")) w.set(i, detail::kBonus, numberOf(r.points) * bonus);
    } else if (result == standing) {
      w.set(i, detail::kRecord, QStringLiteral("平") + record);
    }
  }
  return w.done(kStep4Done, true);
}

// Checks all rows before it adds anything, so one unreadable cell refuses the whole step and every
// fault is reported together.
StepOutcome totalsStep(QVector<EntryRow> rows) {
  StepOutcome out;
  if (rows.isEmpty()) return out;
  QList<StoredFault> faults;
  for (int i = 0; i < rows.size(); ++i) {
    const EntryRow& r = rows[i];
    if (!isPlainCell(r.points))
      faults << StoredFault{entryWhere(r, QStringLiteral("得分")), r.points.toString(), ValueKind::Points, i};
    if (!isPlainCell(r.bonus))
      faults << StoredFault{entryWhere(r, QStringLiteral("加分")), r.bonus.toString(), ValueKind::Points, i};
  }
  if (!faults.isEmpty()) return refused(faults);
  Work w(std::move(rows));
  for (int i = 0; i < w.size(); ++i) {
    const EntryRow& r = w.row(i);
    const double points =
        isBlank(r.points) || entries::trimmedCell(r.points) == QLatin1String("0") ? 0.0 : numberOf(r.points);
    const double bonus = numberOf(r.bonus);
    // The total must fit 16 bits. 9 points with a factor of 5000 give a bonus of 45000, and the
    // sum 45009 is beyond 32767.
    const std::optional<std::int16_t> total = basic::CInt(points + bonus);
    if (!total) {
      // Returns out and not the work done so far, so totals already set for earlier rows are not
      // handed over.
      out.message = kFailurePrefix + QStringLiteral("总分超出范围：") + trimmed(r.name) +
                    QStringLiteral("  ") + trimmed(r.event) + QStringLiteral("  ") + trimmed(r.group);
      out.stopIndex = i;
      return out;
    }
    w.set(i, detail::kTotal, double(*total));
  }
  return w.done(kStep5Done, false);
}

}  // namespace chair::results
