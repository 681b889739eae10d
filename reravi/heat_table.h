#pragma once
// The field's heat table 比赛进程: the numbers its commands compute, read
// from rows of their own so that the timed heat stays current.
#include <QString>
#include <QStringList>

#include <array>

#include "platform/db/recordset.h"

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

// Orders the heats by 小组序号 as text. A recordset already in that order
// since its last re-read is left as it is: sorting a city's heats again
// would cost a good part of reading them.
void sortByHeatNo(db::Recordset& heats);

// Deletes every row of the table in one transaction and reads it again.
// False, with the database's reason in *error, when the delete failed: then
// no row is gone. A read again that fails is told (the rows are gone).
bool clearHeatTable(db::Recordset& heats, QString* error);

enum class SaveOutcome { Written, NoRow, Failed };

// 存档: writes a timed heat into the row `row` (a rowid bookmark) in one
// statement: lane k's result into 成绩k when the row's 姓名k holds anything
// but blanks, and every lane's place into 名次k. An edit pending in the
// current row is written first. NoRow when there is no such row; Failed,
// with the database's reason in *error, when the write failed (nothing is
// written then). The recordset shows the stored values afterwards; a read
// of them that fails is told, and the write stands.
SaveOutcome saveHeatResults(db::Recordset& heats, db::Bookmark row, const std::array<QString, 8>& results,
                            const std::array<QString, 8>& places, QString* error);

}  // namespace reravi
