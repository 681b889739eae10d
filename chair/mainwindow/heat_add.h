#pragma once
// "添加到统计表": the heat the lane panel holds written as one row of the
// statistics table, new or over the row with the same heat number, under the
// one-final rule.
#include <QString>

#include "chair/mainwindow/lane_panel.h"

namespace db {
class Recordset;
}

namespace chair {

// Runs the add with its questions and messages. `table` is the statistics
// table's recordset (walked in its current order); the panel takes the "0"
// of empty results on an empty table and the points of a combined event.
// True when a row was written; it is then the table's current row.
bool addHeatToTable(db::Recordset& table, LanePanel& panel, const QString& qnConnString);

// The first row, in the table's current order, that is a final of this
// event and group (each trimmed, compared as a pair); -1 when none.
int finalRowOf(const db::Recordset& table, const QString& event, const QString& group);

// The first row whose trimmed heat number equals `heat`; -1 when none.
int heatRowOf(const db::Recordset& table, const QString& heat);

}  // namespace chair
