#include "chair/heats/heat_rows.h"

#include "chair/meet/codes.h"
#include "platform/text/basic.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>

namespace chair::heats {

Text textOf(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return std::nullopt;
  // Nearly every value is text already: shared as it is, not converted.
  if (v.metaType() == QMetaType::fromType<QString>()) return *static_cast<const QString*>(v.constData());
  return v.toString();
}

namespace {
// A null QString is bound as Null by the database layer; empty text must stay
// empty text.
QString notNull(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }
}  // namespace

QVariant variantOf(const Text& t) { return t ? QVariant(notNull(*t)) : QVariant(); }

QString trimmed(const Text& t) { return notNull(t ? basic::Trim(*t) : QString()); }

bool isBlank(const Text& t) {
  if (!t) return true;
  for (const QChar c : *t)
    if (c != u' ') return false;
  return true;
}

bool isLaneHeat(const HeatRow& row) {
  return row.heatNumber().has_value() && !isPooledHeat(*row.heatNumber());
}

EventGroupKey keyOf(const Text& event, const Text& group) { return {trimmed(event), trimmed(group)}; }

RandomSource seededRandomSource() {
  const auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  auto gen = std::make_shared<std::mt19937_64>(ticks ^ (std::uint64_t(std::random_device{}()) << 32));
  return [gen] { return std::uniform_real_distribution<double>(0.0, 1.0)(*gen); };
}

}  // namespace chair::heats
