#pragma once
// Filling the field's heat table from the chair's check-in list file.
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Recordset;
}

namespace reravi {

// The rows a check-in list record gives, by heat table position (44 fields,
// results and places left empty): values 0-11 at 0-11, units at 20-27, bibs
// at 28-35. A pooled heat (its number holds "SP") gives a second row whose
// number ends in "SS" instead of its last two characters.
QList<QStringList> heatRowsOfRecord(const QStringList& record);

struct CheckInImport {
  int records = 0;  // records read; a pooled heat's second row is not counted
  QString error;    // what failed; nothing was written then
  bool ok() const { return error.isEmpty(); }
};

// Appends the rows of every record to the heat table `rs` holds, in one
// transaction: all of them, or none when a write fails. The working copy then
// holds them as a read of the table would.
CheckInImport importCheckInRecords(db::Recordset& rs, const QList<QStringList>& records);

// The end message: "已完成 12条检录记录导入！已完成 0条编码记录导入！".
QString checkInImportDoneText(int records);

}  // namespace reravi
