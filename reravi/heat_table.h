#pragma once
// The field's heat table 比赛进程: the numbers its commands compute, read
// from rows of their own so that the timed heat stays current.
#include <QString>
#include <QStringList>

namespace db {
class Recordset;
}

namespace reravi {

// The heat number 添加 gives a new row: "001" on an empty table, else the
// last row's 小组序号, trimmed, with "b" appended (012, 012b, 012bb).
QString nextHeatNo(const db::Recordset& heats);

// heatNoList for the table: "" , the rows' 小组序号 in table order, "".
// Empty when the table has no rows.
QStringList heatNoListOf(const db::Recordset& heats);

// Replaces rv().heatNoList when the table has rows (an empty table leaves the
// old list) and hands the message window the numbers 1 to n.
void rebuildHeatNoList(const db::Recordset& heats);

// Deletes every row of the table in one transaction and reads it again.
// False, with the database's reason in *error, when the delete failed: then
// no row is gone.
bool clearHeatTable(db::Recordset& heats, QString* error);

}  // namespace reravi
