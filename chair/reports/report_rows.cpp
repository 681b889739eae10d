/*
 * Turns the raw values of the entries table into catalogue positions and numbers. Catalogue codes
 * and row values are both reduced by matchKey; cataloguePositions maps each key to its first
 * 1-based position, and positionOf and firstPositions look keys up there, with 0 for no match. A
 * caller therefore builds the map once and tests for 0 before it uses a position as an index.
 */
#include "chair/reports/report_rows.h"

#include <algorithm>

#include "platform/db/recordset.h"
#include "platform/text/basic.h"

namespace chair::reports {

std::optional<QVector<entries::EntryRow>> readAllEntries(const QString& connString, QString* error) {
  db::Recordset rs;
  if (!rs.open(connString, QStringLiteral("运动员"), db::LockMode::ReadOnly)) {
    if (error) *error = rs.lastError();
    return std::nullopt;
  }
  return entries::readEntries(rs);
}

QString matchKey(const QString& value) {
  QString k = basic::Trim(value);
  // Most values hold no capital: the trimmed text is kept as it is, not copied.
  const auto capital = [](QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; };
  if (std::none_of(std::as_const(k).begin(), std::as_const(k).end(), capital)) return k;
  for (QChar& c : k)
    if (capital(c)) c = QChar(c.unicode() + 32);
  return k;
}

QString matchKey(const entries::Value& value) { return value ? matchKey(*value) : QString(); }

// Index 0 of `codes` is skipped and `count` is cut to the list: five texts with a count of 9 give
// positions 1 to 4.
Positions cataloguePositions(const QStringList& codes, int count) {
  Positions out;
  const int last = std::min(count, int(codes.size()) - 1);
  out.reserve(std::max(last, 0));
  for (int i = 1; i <= last; ++i) out.try_emplace(matchKey(codes[i]), i);
  return out;
}

int positionOf(const Positions& at, const QString& key) {
  const auto it = at.find(key);
  return it == at.end() ? 0 : it->second;
}

QVector<int> firstPositions(const Positions& at, const QStringList& codes, int count) {
  QVector<int> out(std::max(count, 0) + 1, 0);
  for (int i = 1; i <= count; ++i) out[i] = positionOf(at, matchKey(codes.value(i)));
  return out;
}

std::optional<double> pointsOf(const QVariant& value) {
  // Null is sorted out before the type switch, since a null variant can still carry a numeric type
  // and would convert to 0.
  if (value.isNull() || !value.isValid()) return std::nullopt;
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return value.toDouble();
    default:
      return basic::Val(value.toString());
  }
}

}  // namespace chair::reports
