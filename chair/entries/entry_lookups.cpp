/*
 * Answers questions about one athlete or unit by searching a recordset, or about many units from a
 * table read beforehand. The four single lookups share lookUp() and differ in columns, trimming
 * and the answer for "not found". UnitCodeTable copies the codes when it is built, so later
 * changes to the unit table do not reach it.
 */
#include "chair/entries/entry_lookups.h"

#include "platform/text/basic.h"

namespace chair::entries {

namespace {
// Only A to Z change; other characters stay as they are, so "AB队" becomes "ab队".
QString asciiFolded(const QString& s) {
  QString out = s;
  for (QChar& c : out)
    if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + ('a' - 'A'));
  return out;
}

// The named field of the first row whose `field` equals `value`, or nullopt
// when there is none or the found field is Null.
std::optional<QString> lookUp(db::Recordset& rs, const QString& field, const QString& value,
                              const QString& wanted) {
  if (rs.recordCount() == 0) return std::nullopt;
  if (!rs.find(field, value, db::FindStart::First)) return std::nullopt;
  const QVariant v = rs.value(wanted);
  if (v.isNull()) return std::nullopt;
  return v.toString();
}
}  // namespace

QString idToUnit(db::Recordset& entries, const QString& id) {
  const auto unit = lookUp(entries, QStringLiteral("ID"), id, QStringLiteral("单位"));
  return unit ? basic::Trim(*unit) : QString();
}

QString idToName(db::Recordset& entries, const QString& id) {
  const auto name = lookUp(entries, QStringLiteral("ID"), id, QStringLiteral("姓名"));
  return name ? basic::Trim(*name) : QString();
}

// The "0" stands in only for a missing row or a Null ID; an ID of blanks comes back as empty text.
QString nameToId(db::Recordset& entries, const QString& name) {
  const auto id = lookUp(entries, QStringLiteral("姓名"), name, QStringLiteral("ID"));
  return id ? basic::Trim(*id) : QStringLiteral("0");
}

QString unitCodeOf(db::Recordset& units, const QString& unit) {
  const auto code = lookUp(units, QStringLiteral("单位名称"), unit, QStringLiteral("代号"));
  return code ? *code : QStringLiteral("0");
}

UnitCodeTable::UnitCodeTable(const db::Recordset& units) {
  const int cName = units.fieldIndex(QStringLiteral("单位名称"));
  const int cCode = units.fieldIndex(QStringLiteral("代号"));
  // Without either column the table stays empty, and code() then answers nullopt for every unit.
  if (cName < 0 || cCode < 0) return;
  const int n = units.recordCount();
  for (int pos = 0; pos < n; ++pos) {
    const QVariant name = units.valueAt(pos, cName);
    if (name.isNull()) continue;
    const QString key = asciiFolded(name.toString());
    if (codes_.count(key)) continue;
    const QVariant code = units.valueAt(pos, cCode);
    // Null is kept as "0" instead of being left out, so that the first row of a name still wins
    // over a later one that has a code.
    codes_.emplace(key, code.isNull() ? QStringLiteral("0") : code.toString());
  }
}

std::optional<QString> UnitCodeTable::code(const QString& unit) const {
  // Names are folded on both sides but not trimmed, so a trailing blank makes a different unit.
  const auto it = codes_.find(asciiFolded(unit));
  if (it == codes_.end()) return std::nullopt;
  const QString code = basic::Trim(it->second);
  if (code.isEmpty() || code == QLatin1String("0")) return std::nullopt;
  return code;
}

}  // namespace chair::entries
