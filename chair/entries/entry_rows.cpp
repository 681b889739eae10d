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
  if (qnPoints) r.qnPoints = *qnPoints;
  return r;
}

QString trimmed(const Value& v) { return v ? basic::Trim(*v) : QString(); }

QString trimmedCell(const QVariant& v) { return v.isNull() ? QString() : basic::Trim(v.toString()); }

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
  auto cell = [&rs](int pos, int col) { return col < 0 ? QVariant() : rs.valueAt(pos, col); };
  for (int pos = 0; pos < n; ++pos) {
    EntryRow r;
    r.id = at(pos, cId);
    r.name = at(pos, cName);
    r.sex = at(pos, cSex);
    r.unit = at(pos, cUnit);
    r.group = at(pos, cGroup);
    r.event = at(pos, cEvent);
    r.qnResult = cell(pos, cQnResult);
    r.qnPoints = cell(pos, cQn);
    r.finalResult = cell(pos, cFinal);
    r.place = cell(pos, cPlace);
    r.points = cell(pos, cPoints);
    r.bonus = cell(pos, cBonus);
    r.record = cell(pos, cRecord);
    r.medal = cell(pos, cMedal);
    r.total = cell(pos, cTotal);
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
