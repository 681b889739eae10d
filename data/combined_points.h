#pragma once
// The combined-event scoring tables: one table per sub-event that turns a
// performance into points. They are generated from the published scoring
// formulas rather than typed in, so every row follows from three constants.
#include <QList>
#include <QString>

namespace data {

enum class PerformanceKind {
  Run,    // seconds; lower is better
  Jump,   // measured in centimetres by the formula, stored in metres
  Throw,  // metres
};

struct CombinedPointsTable {
  int number;          // 1..24, the number the operator picks a table by
  QString name;        // table name, e.g. "男子100米"
  QString column;      // "秒数" or "米数"
  PerformanceKind kind;
  double a;
  double b;            // in the formula's own unit (seconds, centimetres or metres)
  double c;
  int handOffset;      // hundredths of a second added to a hand time before scoring; 0 = electronic
};

// One stored row: the performance in hundredths of the table's unit
// (hundredths of a second, or centimetres) and its points.
struct CombinedPointsRow {
  int hundredths;
  int points;
};

// The highest points a table starts at; its first row is the best
// performance worth no more than this.
constexpr int kCombinedPointsCeiling = 1400;

// The 24 tables in number order (index = number - 1).
const QList<CombinedPointsTable>& combinedPointsTables();

// The table with that name, or nullptr.
const CombinedPointsTable* findCombinedPointsTable(const QString& name);

// Points of a performance given in hundredths of the table's unit
// (1040 = 10.40 s; 776 = 7.76 m). A performance at or beyond the formula's
// zero point scores 0.
int combinedPoints(const CombinedPointsTable& table, int hundredths);

// The rows of a table in stored order: best performance first, from the
// best one worth at most kCombinedPointsCeiling points down to the last one
// worth at least 1 point, one row per hundredth.
QList<CombinedPointsRow> combinedPointsRows(const CombinedPointsTable& table);

// "10.40", "7.76", "240.00".
QString formatHundredths(int hundredths);

}  // namespace data
