#pragma once
// Filling the field's heat table from the chair's check-in list file.
#include <QString>
#include <QStringList>

#include "common/checkin_list_import.h"

namespace db {
class Recordset;
}

namespace reravi {

// The heat table column of value k (0-27) of a check-in list record.
int heatColumnOfValue(int k);
// The heat number of a pooled heat's second row: the number (its blanks
// trimmed) less its last two characters, + "SS"; the empty text for a heat
// that is not pooled (its number holds no "SP").
QString pooledSecondHeat(const QString& heat);

// Appends the rows of every record of the check-in list file at `path` to
// the heat table `rs` holds (values at heatColumnOfValue(), results and
// places Null; a pooled heat's record twice, the second time under
// pooledSecondHeat()), in one transaction: all of them, or none when
// the file is refused, a write fails or the progress says stop
// (common::importCheckInList). The working copy then holds them as a read of
// the table would; `records` counts records, a pooled heat's second row not.
common::CheckInListImport importCheckInList(db::Recordset& rs, const QString& path,
                                            ui::Progress* progress = nullptr);

// The end message: "已完成 12条检录记录导入！已完成 0条编码记录导入！".
QString checkInImportDoneText(int records);

}  // namespace reravi
