/*
 * Brings the entries into the form the tools walk, and holds the small text rules they share. Rows
 * come either as a copy from readEntries(), limited to the fields asked for, or through an
 * EntryView, which fetches each field when it is read. Both use the position in the current view
 * as index and keep Null apart from empty text; trimmed() and cleaned() then drop that difference.
 */
#include "chair/entries/entry_rows.h"

#include <QVarLengthArray>

#include <utility>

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
  // Left unset, the field stays a null QVariant, which is how the working copy gives Null.
  if (qnPoints) r.qnPoints = *qnPoints;
  return r;
}

QString trimmed(const Value& v) { return v ? basic::Trim(*v) : QString(); }

QString trimmedCell(const QVariant& v) { return v.isNull() ? QString() : basic::Trim(v.toString()); }

QString cleaned(const Value& v) {
  if (!v) return QString();
  // Most values hold no line break and skip the extra copy.
  if (!v->contains(QLatin1Char('\n')) && !v->contains(QLatin1Char('\r'))) return trimmed(v);
  QString s = *v;
  s.remove(QLatin1Char('\n'));
  s.remove(QLatin1Char('\r'));
  // Trimming comes last because removing a break can expose a blank: "张三 " followed by a line feed
  // ends as "张三".
  return basic::Trim(s);
}

bool blank(const Value& v) { return !v || cleaned(v).isEmpty(); }

QVector<EntryRow> readEntries(const db::Recordset& rs, EntryFields fields) {
  QVector<EntryRow> rows;
  const int n = rs.recordCount();
  // Sized before any field is read, so the result has one row per record even when no wanted
  // column exists.
  rows.resize(n);
  // Each field asked for: the member it goes into and its column (-1 when the
  // table has none).
  struct Text {
    Value EntryRow::*member;
    int column;
  };
  struct Cell {
    QVariant EntryRow::*member;
    int column;
  };
  const std::pair<EntryFields, Text> texts[] = {
      {kFieldId, {&EntryRow::id, rs.fieldIndex(kColID)}},
      {kFieldName, {&EntryRow::name, rs.fieldIndex(kColName)}},
      {kFieldSex, {&EntryRow::sex, rs.fieldIndex(kColSex)}},
      {kFieldUnit, {&EntryRow::unit, rs.fieldIndex(kColUnit)}},
      {kFieldGroup, {&EntryRow::group, rs.fieldIndex(kColGroup)}},
      {kFieldEvent, {&EntryRow::event, rs.fieldIndex(kColEvent)}}};
  const std::pair<EntryFields, Cell> cells[] = {
      {kFieldQnResult, {&EntryRow::qnResult, rs.fieldIndex(kColQnResult)}},
      {kFieldQnPoints, {&EntryRow::qnPoints, rs.fieldIndex(kColQnPoints)}},
      {kFieldFinalResult, {&EntryRow::finalResult, rs.fieldIndex(kColFinalResult)}},
      {kFieldPlace, {&EntryRow::place, rs.fieldIndex(kColPlace)}},
      {kFieldPoints, {&EntryRow::points, rs.fieldIndex(kColPoints)}},
      {kFieldBonus, {&EntryRow::bonus, rs.fieldIndex(kColBonus)}},
      {kFieldRecord, {&EntryRow::record, rs.fieldIndex(kColRecord)}},
      {kFieldMedal, {&EntryRow::medal, rs.fieldIndex(kColMedal)}},
      {kFieldTotal, {&EntryRow::total, rs.fieldIndex(kColTotal)}}};
  // Settled once before the loop, so each row touches only wanted fields that have a column. The
  // sizes 6 and 9 match the two lists above and must grow with them.
  QVarLengthArray<Text, 6> wantedTexts;
  QVarLengthArray<Cell, 9> wantedCells;
  for (const auto& [bit, t] : texts)
    if ((fields & bit) && t.column >= 0) wantedTexts.append(t);
  for (const auto& [bit, c] : cells)
    if ((fields & bit) && c.column >= 0) wantedCells.append(c);
  if (wantedTexts.isEmpty() && wantedCells.isEmpty()) return rows;
  for (int pos = 0; pos < n; ++pos) {
    // The row's values shared, not copied one by one.
    const QVariantList values = rs.rowValues(pos);
    EntryRow& r = rows[pos];
    for (const Text& t : wantedTexts) r.*t.member = textOf(values.at(t.column));
    for (const Cell& c : wantedCells) r.*c.member = values.at(c.column);
  }
  return rows;
}

// Keeps its own handle on the list, so the caller's may go away; rs_ stays null, which makes the
// getters read from rows_.
EntryView::EntryView(const QVector<EntryRow>& rows) : size_(int(rows.size())), rows_(rows) {}

// Holds a pointer, so the recordset must outlive the view. The size and the column positions are
// taken once, here.
EntryView::EntryView(const db::Recordset& rs) : size_(rs.recordCount()), rs_(&rs) {
  // Must follow the order of the Field enum, since column_ is indexed by it.
  const QString names[FieldCount] = {kColID,    kColName,  kColSex,     kColUnit,
                                     kColGroup, kColEvent, kColQnPoints};
  for (int f = 0; f < FieldCount; ++f) column_[f] = rs.fieldIndex(names[f]);
}

Value EntryView::text(Field f, int i) const {
  // A column the table lacks reads as Null in every row.
  if (rs_) return column_[f] < 0 ? Value{} : textOf(rs_->valueAt(i, column_[f]));
  const EntryRow& r = rows_[i];
  switch (f) {
    case Id: return r.id;
    case Name: return r.name;
    case Sex: return r.sex;
    case Unit: return r.unit;
    case Group: return r.group;
    case Event: return r.event;
    default: return Value{};
  }
}

QVariant EntryView::qnPoints(int i) const {
  if (rs_) return column_[QnPoints] < 0 ? QVariant() : rs_->valueAt(i, column_[QnPoints]);
  return rows_[i].qnPoints;
}

double largestTemporaryNumber(const QVector<EntryRow>& rows) {
  const QString mark = QStringLiteral("新");
  // Starting at 0 means that a negative number after the mark never counts.
  double largest = 0;
  for (const EntryRow& r : rows) {
    const QString id = trimmed(r.id);
    if (!id.startsWith(mark)) continue;
    const double n = basic::Val(id.mid(mark.size()));
    if (n > largest) largest = n;
  }
  return largest;
}

// k starts at 1 for the first new row: 12 and 1 give "新13", while k = 0 would repeat the largest
// number in use.
QString nextTemporaryId(double largest, int k) {
  return QStringLiteral("新") + basic::CStr(largest + k);
}

int addRowsAnswer(const std::optional<QString>& answer) {
  if (!answer) return 0;
  // Out of range gives 0 here, where limitOf() takes the nearest bound: "40000" asks for no rows.
  return basic::CInt(basic::Val(*answer)).value_or(0);
}

bool isCountedForLimits(const Value& event) {
  // A row without an event code still counts towards the athlete's limit.
  if (!event) return true;
  return !isRelayByStar(*event) && !isSubEntryCode(*event);
}

}  // namespace chair::entries
