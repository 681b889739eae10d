#pragma once
// The random lane draw of the first-round lane heats, and the pass that moves
// athletes of one unit apart, both within each event and group. Rows are
// given in the order "项目码,组码"; the heats of an event and group are
// counted in that order (heat position 1, 2, ...). Pooled heats and rows
// without a heat number take no part. Only lane fields change; every row
// that takes part comes back with trimmed lane values and Null as "".
#include <QVector>

#include "chair/heats/heat_rows.h"

namespace chair::heats {

// Exchange attempts per event and group. Each picks two lanes at random over
// all heats of the event and group and exchanges their athletes when both are
// occupied, so every heat keeps its number of athletes and occupied lanes.
inline constexpr int kDrawAttempts = 100;

void drawLanes(QVector<HeatRow>& rows, const RandomSource& random);

// Forward sweep: a unit met twice in a heat has its later athlete exchanged
// with the first athlete of a later heat whose unit that heat does not list
// yet. Last-heat sweep: a unit still twice in the last heat has its earlier
// athlete exchanged with one of an earlier heat that does not list it.
// Units are compared trimmed, exactly; a blank unit never moves.
void separateUnits(QVector<HeatRow>& rows);

// Rows (indexes, in order) in which two lanes hold the same non-blank unit,
// pooled heats included. A Null unit drops out of its row's comparison.
QVector<int> sameUnitRows(const QVector<HeatRow>& rows);

}  // namespace chair::heats
