#include "common/place_rule.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "common/plain_number.h"
#include "platform/text/basic.h"

namespace common {
namespace {

// A lane's value as the heat is placed: single precision, and 0 for every
// text that is no result, so that all of them share one place.
float laneValue(const QString& text) {
  const double v = basic::Val(text);
  return v > 0 ? static_cast<float>(v) : 0.0f;
}

}  // namespace

bool isNoResult(const QString& result) { return !(basic::Val(result) > 0); }

bool isReadableResult(const QString& result) { return isEmptyOrPlainNumber(result); }

QString heatLaneWhere(const QString& heat, int lane) {
  return QStringLiteral("第%1小组第%2道").arg(basic::Trim(heat)).arg(lane);
}

QString unreadableResultsMessage(const QList<UnreadableResult>& found, const QString& consequence) {
  auto one = [](const UnreadableResult& r) {
    return r.where + QStringLiteral("成绩“") + basic::Trim(r.value) + QStringLiteral("”");
  };
  if (found.size() == 1)
    return one(found.front()) + QStringLiteral("不是有效的成绩，") + consequence + u'\n' + kResultTypingHint;
  // Enough to find the fault; the rest would only hide the hint below them.
  constexpr int kListed = 5;
  QString text = QStringLiteral("有%1处成绩不是有效的成绩，").arg(found.size()) + consequence;
  for (int k = 0; k < found.size() && k < kListed; ++k) text += u'\n' + one(found[k]);
  if (found.size() > kListed) text += QStringLiteral("\n……另有%1处").arg(found.size() - kListed);
  return text + u'\n' + kResultTypingHint;
}

int minci(int intX, const QStringList& strArr, PlaceOrder order) {
  const int n = int(strArr.size()) - 1;
  if (n < 2 || intX < 1 || intX > n) throw std::out_of_range("minci: lane out of range");

  std::vector<float> v(n + 1);
  for (int j = 1; j <= n; ++j) v[j] = laneValue(strArr[j]);
  if (order == PlaceOrder::BiggerFirst)
    std::sort(v.begin() + 1, v.end(), std::greater<float>());
  else
    std::sort(v.begin() + 1, v.end());

  std::vector<int> r(n + 1);
  r[1] = 1;
  for (int j = 2; j <= n; ++j) r[j] = (v[j] != v[j - 1]) ? r[j - 1] + 1 : r[j - 1];

  // The asked lane is read in the same precision as the others, so it always
  // finds its own value; a real result never joins the no-result group.
  const float t = laneValue(strArr[intX]);
  for (int k = 1; k <= n; ++k) {
    if (t > 0 && v[k] <= 0) continue;
    if (v[k] == t || std::fabs(double(v[k]) - double(t)) < 0.001) return r[k];
  }
  return 0;
}

QStringList placeHeat(const QStringList& results, PlaceOrder order) {
  const int n = int(results.size()) - 1;
  if (n < 2) throw std::out_of_range("placeHeat: fewer than two lanes");

  QStringList places(n + 1);
  bool anyNoResult = false;
  for (int i = 1; i <= n; ++i) anyNoResult = anyNoResult || isNoResult(results[i]);
  for (int i = 1; i <= n; ++i) {
    if (anyNoResult && isNoResult(results[i])) continue;  // no place
    const bool correct = anyNoResult && order == PlaceOrder::SmallerFirst;
    const int p = minci(i, results, order) - (correct ? 1 : 0);
    places[i] = QString::number(p);
  }
  return places;
}

}  // namespace common
