#include "chair/heats/heat_numbers.h"

#include <optional>

#include "platform/text/basic.h"

namespace chair::heats {

namespace {
// Blanks removed and ASCII letters in upper case: the tables' lookups by
// heat number ignore ASCII case, so "sp01" would find the heat SP01.
QString comparable(const QString& number) {
  QString text;
  text.reserve(number.size());
  for (const QChar c : number) {
    if (c.isSpace()) continue;
    text.append(c >= u'a' && c <= u'z' ? QChar(c.unicode() - u'a' + u'A') : c);
  }
  return text;
}

// The number a heat number begins with, when it begins with a digit.
std::optional<double> leadingNumber(const QString& text) {
  if (text.isEmpty() || text.front() < u'0' || text.front() > u'9') return std::nullopt;
  return basic::Val(text);
}
}  // namespace

bool sameHeatNumber(const QString& a, const QString& b) {
  const QString x = comparable(a), y = comparable(b);
  if (x == y) return true;
  const std::optional<double> m = leadingNumber(x), n = leadingNumber(y);
  return m && n && *m == *n;
}

void HeatNumbersInUse::add(const QString& number) {
  const QString text = comparable(number);
  texts_.insert(text);
  if (const std::optional<double> n = leadingNumber(text)) numbers_.insert(*n);
}

bool HeatNumbersInUse::contains(const QString& number) const {
  const QString text = comparable(number);
  if (texts_.contains(text)) return true;
  const std::optional<double> n = leadingNumber(text);
  return n && numbers_.contains(*n);
}

}  // namespace chair::heats
