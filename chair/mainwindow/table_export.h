#pragma once
// The statistics table as a workbook: one sheet "主席台统计表", the column
// names in row 1, one row per table row in the grid's order, the block framed.
// A lane's result that is a plain decimal is a number shown with the decimals
// it was written with ("12.20"); other plain decimals are numbers as the
// general format shows them, and every other value stays text ("001").
#include <QString>

#include "platform/workbook/workbook.h"

namespace db {
class Recordset;
}

namespace chair {

inline const QString kChairTableSheet = QStringLiteral("主席台统计表");

// Reads the rows in the recordset's current order without moving it.
workbook::Workbook heatTableWorkbook(const db::Recordset& table);

}  // namespace chair
