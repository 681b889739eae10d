#pragma once
// The events and units tables, and the units' entry passwords, as workbooks
// handed to the user.
#include <QString>

#include "platform/workbook/workbook.h"

namespace db {
class Recordset;
}

namespace chair {

// One sheet named `sheetName`: the field names in row 1, every row of the
// recordset from its first to its end below (the walk leaves it past its last
// row), values as stored, the block with two empty rows more centred and ruled.
workbook::Workbook masterTableWorkbook(db::Recordset& rs, const QString& sheetName);

// The sheet "报名密码表": per unit a label row "单位名称" / "报名密码", the
// unit's name and password as text under it, and an empty row.
workbook::Workbook passwordTableWorkbook(db::Recordset& units);

// The whole export as the user meets it: the question, the empty-table
// message, the workbook presented, a failure reported.
void exportMasterTable(db::Recordset& rs, const QString& question, const QString& sheetName,
                       const QString& emptyMessage);
void exportPasswordTable(db::Recordset& units);

}  // namespace chair
