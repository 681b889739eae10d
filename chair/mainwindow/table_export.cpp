#include "chair/mainwindow/table_export.h"

#include "platform/db/recordset.h"

namespace chair {

workbook::Workbook heatTableWorkbook(const db::Recordset& table) {
  workbook::Workbook book;
  workbook::Sheet& sheet = book.addSheet(kChairTableSheet);
  sheet.setDefaultVAlign(workbook::VAlign::Center);
  const int columns = table.fieldCount();
  for (int c = 0; c < columns; ++c) sheet.setText(1, c + 1, table.fieldName(c));
  const int rows = table.recordCount();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const QVariant v = table.valueAt(r, c);
      if (!v.isNull()) sheet.setTextOrNumber(r + 2, c + 1, v.toString());
    }
  }
  const workbook::CellRange block(1, 1, rows + 1, columns);
  sheet.setCentredBorders(block, workbook::Line::Thin, workbook::Line::Thin, workbook::Line::Thin);
  return book;
}

}  // namespace chair
