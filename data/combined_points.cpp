#include "data/combined_points.h"

#include <cmath>

namespace data {

namespace {

// Hand times are scored as the matching electronic time plus this margin.
constexpr int kHandSprint = 24;
constexpr int kHand400 = 14;

// Keeps a value that is mathematically whole (but computed a hair below it)
// on the right side of the floor.
constexpr double kEpsilon = 1e-9;

QList<CombinedPointsTable> buildTables() {
  using K = PerformanceKind;
  const QString sec = QStringLiteral("秒数");
  const QString met = QStringLiteral("米数");
  return {
      {1, QStringLiteral("男子100米"), sec, K::Run, 25.4347, 18, 1.81, 0},
      {2, QStringLiteral("男子100米手计时"), sec, K::Run, 25.4347, 18, 1.81, kHandSprint},
      {3, QStringLiteral("男子110米栏"), sec, K::Run, 5.74352, 28.5, 1.92, 0},
      {4, QStringLiteral("男子110米栏手计时"), sec, K::Run, 5.74352, 28.5, 1.92, kHandSprint},
      {5, QStringLiteral("男子200米"), sec, K::Run, 5.8425, 38, 1.81, 0},
      {6, QStringLiteral("男子200米手计时"), sec, K::Run, 5.8425, 38, 1.81, kHandSprint},
      {7, QStringLiteral("男子400米"), sec, K::Run, 1.53775, 82, 1.81, 0},
      {8, QStringLiteral("男子400米手计时"), sec, K::Run, 1.53775, 82, 1.81, kHand400},
      {9, QStringLiteral("男子标枪"), met, K::Throw, 10.14, 7, 1.08, 0},
      {10, QStringLiteral("男子撑竿跳高"), met, K::Jump, 0.2797, 100, 1.35, 0},
      {11, QStringLiteral("男子铅球"), met, K::Throw, 51.39, 1.5, 1.05, 0},
      {12, QStringLiteral("男子跳高"), met, K::Jump, 0.8465, 75, 1.42, 0},
      {13, QStringLiteral("男子跳远"), met, K::Jump, 0.14354, 220, 1.4, 0},
      {14, QStringLiteral("男子1500米"), sec, K::Run, 0.03768, 480, 1.85, 0},
      {15, QStringLiteral("女子100米栏"), sec, K::Run, 9.23076, 26.7, 1.835, 0},
      {16, QStringLiteral("女子100米栏手计时"), sec, K::Run, 9.23076, 26.7, 1.835, kHandSprint},
      {17, QStringLiteral("女子200米"), sec, K::Run, 4.99087, 42.5, 1.81, 0},
      {18, QStringLiteral("女子200米手计时"), sec, K::Run, 4.99087, 42.5, 1.81, kHandSprint},
      {19, QStringLiteral("女子800米"), sec, K::Run, 0.11193, 254, 1.88, 0},
      {20, QStringLiteral("女子标枪"), met, K::Throw, 15.9803, 3.8, 1.04, 0},
      {21, QStringLiteral("女子铅球"), met, K::Throw, 56.0211, 1.5, 1.05, 0},
      {22, QStringLiteral("女子跳高"), met, K::Jump, 1.84523, 75, 1.348, 0},
      {23, QStringLiteral("女子跳远"), met, K::Jump, 0.188807, 210, 1.41, 0},
      {24, QStringLiteral("男子铁饼"), met, K::Throw, 12.91, 4, 1.1, 0},
  };
}

// The formula's zero point in hundredths of the stored unit, so the distance
// from it is an exact integer.
int zeroPointHundredths(const CombinedPointsTable& t) {
  const double scale = t.kind == PerformanceKind::Jump ? 1.0 : 100.0;
  return static_cast<int>(std::lround(t.b * scale));
}

}  // namespace

const QList<CombinedPointsTable>& combinedPointsTables() {
  static const QList<CombinedPointsTable> tables = buildTables();
  return tables;
}

const CombinedPointsTable* findCombinedPointsTable(const QString& name) {
  for (const CombinedPointsTable& t : combinedPointsTables()) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

int combinedPoints(const CombinedPointsTable& t, int hundredths) {
  const int zero = zeroPointHundredths(t);
  const int scored = hundredths + t.handOffset;
  const int distance = t.kind == PerformanceKind::Run ? zero - scored : scored - zero;
  if (distance <= 0) return 0;
  // Jumps are scored in centimetres, runs in seconds and throws in metres.
  const double x = t.kind == PerformanceKind::Jump ? double(distance) : distance / 100.0;
  return static_cast<int>(std::floor(t.a * std::pow(x, t.c) + kEpsilon));
}

QList<CombinedPointsRow> combinedPointsRows(const CombinedPointsTable& t) {
  QList<CombinedPointsRow> rows;
  if (t.kind == PerformanceKind::Run) {
    // Points fall as the time grows; the formula reaches 0 before the zero point.
    const int last = zeroPointHundredths(t);
    for (int p = 0; p <= last; ++p) {
      const int pts = combinedPoints(t, p);
      if (pts > kCombinedPointsCeiling) continue;
      if (pts < 1) break;
      rows.append({p, pts});
    }
  } else {
    int p = zeroPointHundredths(t);
    while (combinedPoints(t, p + 1) <= kCombinedPointsCeiling) ++p;
    for (; p > 0; --p) {
      const int pts = combinedPoints(t, p);
      if (pts < 1) break;
      rows.append({p, pts});
    }
  }
  return rows;
}

QString formatHundredths(int hundredths) {
  return QStringLiteral("%1.%2")
      .arg(hundredths / 100)
      .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace data
