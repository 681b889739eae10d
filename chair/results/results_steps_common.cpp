// What the five results steps share: the finals and records they look up, the
// conversions they read values with, and the dialogue through the prompter.
#include <algorithm>

#include "chair/results/records.h"
#include "chair/results/results_steps.h"
#include "chair/results/results_work.h"
#include "common/plain_number.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair::results {

namespace {
// A null or invalid cell becomes nullopt, while an empty string stays a value, so a missing cell
// and an emptied one remain distinct for the readers below.
Value textOf(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return std::nullopt;
  return v.toString();
}
}  // namespace

// Sorting the finals by event and group and collecting the cells that do not read happen in one
// pass, so a step can refuse bad input before it writes a row. Finals of one pair keep the order
// they came in. heatRows is stored as given.
Finals::Finals(int heatRows, const QVector<FinalRow>& finals) : heatRows_(heatRows) {
  const QString totalMark = QStringLiteral("项");
  for (const FinalRow& f : finals) {
    byPair_[EventGroup(f.event, f.group)].append(f);
    // A lane without a name is never read; a combined total has no final
    // a step reads.
    const bool sub = f.event.contains(QLatin1Char('%'));
    // The final was already appended above, so of() still finds a combined total; only the check
    // of its lanes is left out. A code with % is checked even if it ends in 项.
    if (!sub && f.event.endsWith(totalMark)) continue;
    for (int j = 0; j < int(f.lanes.size()); ++j) {
      const FinalLane& lane = f.lanes[j];
      if (lane.name.isEmpty()) continue;
      // In a sub-event the place cell holds points, hence the number check here; the place of an
      // ordinary event is not checked. A lane may be listed twice, once for its points and once
      // for its result.
      if (sub && lane.place && !common::isEmptyOrPlainNumber(*lane.place))
        unreadableSubPoints_ << StoredFault{common::heatLaneWhere(f.heat, j + 1) + QStringLiteral("名次栏的全能分"),
                                            *lane.place, ValueKind::Points};
      if (!lane.result || common::isReadableResult(*lane.result)) continue;
      (sub ? unreadableSub_ : unreadableOther_)
          << common::UnreadableResult{common::heatLaneWhere(f.heat, j + 1), *lane.result};
    }
  }
}

// Expects at least one fault. With 7 faults the text gives the count 7, lists five and closes with
// "另有2处"; the typing hints follow.
QString storedFaultsMessage(const QList<StoredFault>& found, const QString& consequence) {
  auto one = [](const StoredFault& f) {
    return f.where + QStringLiteral("“") + basic::Trim(f.value) + QStringLiteral("”");
  };
  QString text;
  if (found.size() == 1) {
    text = one(found.front()) + QStringLiteral("不是数字，") + consequence;
  } else {
    // Enough to find the fault; the rest would only hide the hints below them.
    constexpr int kListed = 5;
    // The count is put in before the other text is joined on, so a % in an event code or a stored
    // value cannot be taken for a placeholder.
    text = QStringLiteral("有%1处数值不是数字，").arg(found.size()) + consequence;
    for (int k = 0; k < found.size() && k < kListed; ++k) text += u'\n' + one(found[k]);
    if (found.size() > kListed) text += QStringLiteral("\n……另有%1处").arg(found.size() - kListed);
  }
  const std::pair<ValueKind, const QString*> hints[] = {{ValueKind::Result, &common::kResultTypingHint},
                                                        {ValueKind::Record, &kRecordTypingHint},
                                                        {ValueKind::Points, &kPointsTypingHint}};
  // One hint at most for each kind found, in the order of the array. The capture is written kind =
  // kind because C++17 does not let a lambda capture a structured binding by its plain name.
  for (const auto& [kind, hint] : hints)
    if (std::any_of(found.begin(), found.end(), [kind = kind](const StoredFault& f) { return f.kind == kind; }))
      text += u'\n' + *hint;
  return text;
}

QString entryWhere(const EntryRow& r, const QString& field) {
  return entries::trimmed(r.name) + QStringLiteral("（") + entries::trimmed(r.event) + QLatin1Char(' ') +
         entries::trimmed(r.group) + QStringLiteral("）的") + field;
}

// Null passes, since numberOf reads it as 0. Numeric types pass without a detour through text;
// everything else is judged by its text.
bool isPlainCell(const QVariant& v) {
  if (v.isNull()) return true;
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
      return true;
    default:
      return common::isEmptyOrPlainNumber(v.toString());
  }
}

QString unreadableFinalsMessage(const QList<common::UnreadableResult>& found) {
  return common::unreadableResultsMessage(found, kFinalsUnchangedFixFirst);
}

// A pair without a final gets a shared empty list, so the reference is valid either way. A found
// list belongs to this object and must not be used after it is gone. Codes have to be passed
// trimmed, as readFinals stores them.
const QVector<FinalRow>& Finals::of(const QString& event, const QString& group) const {
  static const QVector<FinalRow> none;
  const auto it = byPair_.constFind(EventGroup(event, group));
  return it == byPair_.constEnd() ? none : *it;
}

// Columns are looked up once, before the rows. A missing column has index -1 and reads as nullopt
// in each row; without 属性 no row counts as a final.
Finals readFinals(const db::Recordset& heats) {
  const int n = heats.recordCount();
  const int cEvent = heats.fieldIndex(QStringLiteral("项目码")),
            cGroup = heats.fieldIndex(QStringLiteral("组码")),
            cKind = heats.fieldIndex(QStringLiteral("属性")),
            cHeat = heats.fieldIndex(QStringLiteral("小组序号"));
  int cName[8], cResult[8], cPlace[8];
  for (int j = 0; j < 8; ++j) {
    const QString lane = QString::number(j + 1);
    cName[j] = heats.fieldIndex(QStringLiteral("姓名") + lane);
    cResult[j] = heats.fieldIndex(QStringLiteral("成绩") + lane);
    cPlace[j] = heats.fieldIndex(QStringLiteral("名次") + lane);
  }
  auto at = [&heats](int pos, int col) -> Value {
    return col < 0 ? Value{} : textOf(heats.valueAt(pos, col));
  };
  const QString finalKind = QStringLiteral("决赛");
  QVector<FinalRow> finals;
  for (int pos = 0; pos < n; ++pos) {
    if (at(pos, cKind) != finalKind) continue;
    FinalRow f;
    // Codes and names are trimmed because they are compared later; result and place stay as
    // stored, so that a fault message can quote them.
    f.event = entries::trimmed(at(pos, cEvent));
    f.group = entries::trimmed(at(pos, cGroup));
    f.heat = entries::trimmed(at(pos, cHeat));
    for (int j = 0; j < 8; ++j)
      f.lanes[j] = FinalLane{entries::trimmed(at(pos, cName[j])), at(pos, cResult[j]), at(pos, cPlace[j])};
    finals.append(std::move(f));
  }
  // n counts the heats of every kind, so heatRows() is 0 only for an empty table, not for one that
  // merely lacks finals.
  return Finals(n, finals);
}

// The first row of a pair wins and later duplicates are ignored, though rows_ counts them too.
void Records::add(const Value& event, const Value& group, const Value& record) {
  ++rows_;
  const EventGroup key(entries::trimmed(event), entries::trimmed(group));
  if (!first_.contains(key)) first_.insert(key, entries::trimmed(record));
}

// An unknown pair gives an empty string, which hasRecord treats like an empty record.
QString Records::of(const QString& event, const QString& group) const {
  return first_.value(EventGroup(event, group));
}

Records readRecords(const db::Recordset& records) {
  const int cEvent = records.fieldIndex(QStringLiteral("项目码")),
            cGroup = records.fieldIndex(QStringLiteral("组码")),
            cRecord = records.fieldIndex(QStringLiteral("记录"));
  auto at = [&records](int pos, int col) -> Value {
    return col < 0 ? Value{} : textOf(records.valueAt(pos, col));
  };
  Records r;
  for (int pos = 0, n = records.recordCount(); pos < n; ++pos)
    r.add(at(pos, cEvent), at(pos, cGroup), at(pos, cRecord));
  return r;
}

// The three functions keep a reference to the prompter, which must outlive the Dialogue. Any
// answer other than Yes counts as No.
Dialogue dialogueOf(ui::Prompter& p) {
  Dialogue d;
  d.ask = [&p](const QString& text) { return p.question(text) == ui::Answer::Yes; };
  d.input = [&p](const QString& text) { return p.input(text); };
  d.tell = [&p](const QString& text) { p.message(text); };
  return d;
}

namespace {
// Only blanks (or nothing); asked of every row, so without a trimmed copy.
bool onlyBlanks(QStringView s) {
  // Only the ordinary space counts as blank; a tab or a full-width space does not.
  for (QChar c : s)
    if (c != QLatin1Char(' ')) return false;
  return true;
}
}  // namespace

bool isBlank(const Value& v) { return !v || onlyBlanks(*v); }

// A stored number is never blank, not even 0; hasResult adds the test for that.
bool isBlank(const QVariant& v) {
  if (v.isNull()) return true;
  return v.typeId() == QMetaType::QString && onlyBlanks(v.toString());
}

// Zero, negative and unreadable values all count as no result, which fits the 0 the steps write
// when they clear a row.
bool hasResult(const QVariant& v) { return !isBlank(v) && detail::numberOf(v) > 0; }

// The text must match exactly: "01" or "1.0" earns no medal.
QString medalOf(const QString& place) {
  if (place == QLatin1String("1")) return QStringLiteral("金牌");
  if (place == QLatin1String("2")) return QStringLiteral("银牌");
  if (place == QLatin1String("3")) return QStringLiteral("铜牌");
  return QString();
}

namespace detail {
// Unreadable text silently becomes 0, so a step that must not lose a value has to check the cells
// first.
double numberOf(const Value& v) { return v ? common::readPlainNumber(*v).value_or(0.0) : 0.0; }
// Handles the same numeric types as isPlainCell; if the two drift apart, a cell that passed the
// check could be read as 0 here.
double numberOf(const QVariant& v) {
  if (v.isNull()) return 0.0;
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
      return v.toDouble();
    default:
      return common::readPlainNumber(v.toString()).value_or(0.0);
  }
}
}  // namespace detail

}  // namespace chair::results
