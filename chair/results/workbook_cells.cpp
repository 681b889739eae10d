/*
 * Copies recordset field names and rows into sheet cells; fields count from 0 and sheet columns
 * from 1, hence the c + 1.
 */
#include "chair/results/workbook_cells.h"

#include "platform/db/recordset.h"

namespace chair::results {

void writeHeader(workbook::Sheet& sheet, const db::Recordset& rs) {
  for (int c = 0; c < rs.fieldCount(); ++c) sheet.setText(1, c + 1, rs.fieldName(c));
}

void writeRow(workbook::Sheet& sheet, int row, const db::Recordset& rs, int position, int resultField) {
  // The row's values taken whole (shared, not copied cell by cell).
  const QVariantList values = rs.rowValues(position);
  for (int c = 0; c < values.size(); ++c) {
    const QVariant& v = values.at(c);
    if (v.isNull()) continue;
    if (v.typeId() == QMetaType::QString) {
      const QString text = v.toString();
      if (text.isEmpty()) continue;
      // With a resultField of 3, the text for sheet column 4 goes through setDecimal; the default
      // of -1 matches no column.
      if (c == resultField)
        sheet.setDecimal(row, c + 1, text);
      else
        sheet.setTextOrNumber(row, c + 1, text);
    } else {
      sheet.setValue(row, c + 1, v);
    }
  }
}

void centreBlock(workbook::Sheet& sheet, const workbook::CellRange& block) {
  sheet.setHAlign(block, workbook::HAlign::Center);
  sheet.setVAlign(block, workbook::VAlign::Center);
}

}  // namespace chair::results
