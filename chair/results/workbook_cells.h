#pragma once
// Copying a recordset's rows into an export sheet: numbers stay numbers, text
// stays text unless it is a plain decimal ("001" stays "001").
#include "platform/workbook/workbook.h"

namespace db {
class Recordset;
}

namespace chair::results {

// Row 1: the field names in field order.
void writeHeader(workbook::Sheet& sheet, const db::Recordset& rs);
// Sheet row `row`: the values of the view's row at `position`, in field order;
// an empty or Null value leaves its cell empty. A text in field `resultField`
// keeps its written decimals (Sheet::setDecimal).
void writeRow(workbook::Sheet& sheet, int row, const db::Recordset& rs, int position, int resultField = -1);
// Centred both ways.
void centreBlock(workbook::Sheet& sheet, const workbook::CellRange& block);

}  // namespace chair::results
