#include "chair/heats/heat_rows.h"

#include "chair/meet/codes.h"
#include "platform/text/basic.h"

namespace chair::heats {

Text textOf(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return std::nullopt;
  return v.toString();
}

namespace {
// A null QString is bound as Null by the database layer; empty text must stay
// empty text.
QString notNull(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }
}  // namespace

QVariant variantOf(const Text& t) { return t ? QVariant(notNull(*t)) : QVariant(); }

QString trimmed(const Text& t) { return notNull(t ? basic::Trim(*t) : QString()); }

bool isBlank(const Text& t) { return trimmed(t).isEmpty(); }

bool isLaneHeat(const HeatRow& row) {
  return row.heatNumber().has_value() && !isPooledHeat(*row.heatNumber());
}

EventGroupKey keyOf(const Text& event, const Text& group) { return {trimmed(event), trimmed(group)}; }

}  // namespace chair::heats
