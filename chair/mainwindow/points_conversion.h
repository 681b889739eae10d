#pragma once
// Combined-event points: the results of a sub-event heat looked up in the
// scoring table the operator picks by its number, the points put into the
// lane panel's place boxes.
#include <QList>
#include <QString>
#include <optional>

#include "chair/mainwindow/lane_panel.h"

namespace chair {

// One row of a scoring table as stored: the performance (秒数 or 米数) and
// its points (评分).
struct ScoringRow {
  QString performance;
  QString points;
};

// The prompt of the table-number input box: the explanation, then one line
// per table " 1 男子100米".
QString scoringTablePrompt();

// The table picked by the typed answer: its numeric value rounded half to
// even; nullopt when the value lies outside 1..24.
std::optional<int> scoringTableNumber(const QString& answer);

// The points of a trimmed, non-empty result `r` in the rows (best
// performance first; `metres` for tables read by 米数, where larger is
// better). nullopt when r lies outside the first and last rows.
std::optional<QString> pointsFor(const QList<ScoringRow>& rows, bool metres, const QString& r);

// The text shown for a lane (index 0..7) whose result the table does not hold.
QString notInTableMessage(int lane, const QString& result);

// The whole conversion as the add runs it: asks for the table, reads it from
// the scoring database and writes the points into the panel's place boxes.
// False when the add must stop (a No answer, or a table that cannot be read).
bool convertCombinedPoints(LanePanel& panel, const QString& qnConnString);

// Reads a scoring table's rows in stored order; false with `error` set when
// the database or the table cannot be read.
bool readScoringTable(const QString& qnConnString, int number, QList<ScoringRow>* rows, QString* error);

}  // namespace chair
