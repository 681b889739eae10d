#include "chair/entries/entry_rows.h"

#include "chair/meet/codes.h"
#include "platform/text/basic.h"

namespace chair::entries {

namespace {
Value textOf(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return std::nullopt;
  return v.toString();
}
}  // namespace

EntryRow makeEntry(Value id, Value name, Value sex, Value unit, Value group, Value event,
                   Value qnPoints) {
  EntryRow r;
  r.id = std::move(id);
  r.name = std::move(name);
  r.sex = std::move(sex);
  r.unit = std::move(unit);
  r.group = std::move(group);
  r.event = std::move(event);
  r.qnPoints = std::move(qnPoints);
  return r;
}

QString trimmed(const Value& v) { return v ? basic::Trim(*v) : QString(); }

QString cleaned(const Value& v) {
  if (!v) return QString();
  QString s = *v;
  s.remove(QLatin1Char('\n'));
  s.remove(QLatin1Char('\r'));
  return basic::Trim(s);
}

bool blank(const Value& v) { return !v || cleaned(v).isEmpty(); }

QVector<EntryRow> readEntries(const db::Recordset& rs) {
  QVector<EntryRow> rows;
  const int n = rs.recordCount();
  rows.reserve(n);
  const int cId = rs.fieldIndex(kColID), cName = rs.fieldIndex(kColName),
            cSex = rs.fieldIndex(kColSex), cUnit = rs.fieldIndex(kColUnit),
            cGroup = rs.fieldIndex(kColGroup), cEvent = rs.fieldIndex(kColEvent),
            cQnResult = rs.fieldIndex(kColQnResult), cQn = rs.fieldIndex(kColQnPoints),
            cFinal = rs.fieldIndex(kColFinalResult), cPlace = rs.fieldIndex(kColPlace),
            cPoints = rs.fieldIndex(kColPoints), cBonus = rs.fieldIndex(kColBonus),
            cRecord = rs.fieldIndex(kColRecord), cMedal = rs.fieldIndex(kColMedal),
            cTotal = rs.fieldIndex(kColTotal);
  auto at = [&rs](int pos, int col) -> Value {
    return col < 0 ? Value{} : textOf(rs.valueAt(pos, col));
  };
  for (int pos = 0; pos < n; ++pos) {
    EntryRow r;
    r.id = at(pos, cId);
    r.name = at(pos, cName);
    r.sex = at(pos, cSex);
    r.unit = at(pos, cUnit);
    r.group = at(pos, cGroup);
    r.event = at(pos, cEvent);
    r.qnResult = at(pos, cQnResult);
    r.qnPoints = at(pos, cQn);
    r.finalResult = at(pos, cFinal);
    r.place = at(pos, cPlace);
    r.points = at(pos, cPoints);
    r.bonus = at(pos, cBonus);
    r.record = at(pos, cRecord);
    r.medal = at(pos, cMedal);
    r.total = at(pos, cTotal);
    rows.append(std::move(r));
  }
  return rows;
}

double largestTemporaryNumber(const QVector<EntryRow>& rows) {
  const QString mark = QStringLiteral("新");
  double largest = 0;
  for (const EntryRow& r : rows) {
    const QString id = trimmed(r.id);
    if (!id.startsWith(mark)) continue;
    const double n = basic::Val(id.mid(mark.size()));
    if (n > largest) largest = n;
  }
  return largest;
}

QString nextTemporaryId(double largest, int k) {
  return QStringLiteral("新") + basic::CStr(largest + k);
}

int addRowsAnswer(const std::optional<QString>& answer) {
  if (!answer) return 0;
  return basic::CInt(basic::Val(*answer)).value_or(0);
}

bool isCountedForLimits(const Value& event) {
  if (!event) return true;
  return !isRelayByStar(*event) && !isSubEntryCode(*event);
}

}  // namespace chair::entries
