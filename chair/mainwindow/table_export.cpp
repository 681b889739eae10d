#include "chair/mainwindow/table_export.h"

#include "chair/mainwindow/heat_row.h"
#include "platform/db/recordset.h"

namespace chair {

workbook::Workbook heatTableWorkbook(const db::Recordset& table) {
  workbook::Workbook book;
  workbook::Sheet& sheet = book.addSheet(kChairTableSheet);
  sheet.setDefaultVAlign(workbook::VAlign::Center);
  const int columns = table.fieldCount();
  for (int c = 0; c < columns; ++c) sheet.setText(1, c + 1, table.fieldName(c));
  const int rows = table.recordCount();
  // The lanes' results keep the decimals they were typed with, so that a
  // column sorts as numbers and still shows 12.20; the other columns are
  // codes, names and places.
  const auto isResult = [](int c) { return c >= heatrow::result(1) && c <= heatrow::result(heatrow::kLanes); };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const QVariant v = table.valueAt(r, c);
      if (v.isNull()) continue;
      if (isResult(c))
        sheet.setDecimal(r + 2, c + 1, v.toString());
      else
        sheet.setTextOrNumber(r + 2, c + 1, v.toString());
    }
  }
  const workbook::CellRange block(1, 1, rows + 1, columns);
  sheet.setCentredBorders(block, workbook::Line::Thin, workbook::Line::Thin, workbook::Line::Thin);
  sheet.setSelection(block);
  return book;
}

}  // namespace chair
