#include "chair/results/workbook_cells.h"

#include "platform/db/recordset.h"

namespace chair::results {

void writeHeader(workbook::Sheet& sheet, const db::Recordset& rs) {
  for (int c = 0; c < rs.fieldCount(); ++c) sheet.setText(1, c + 1, rs.fieldName(c));
}

void writeRow(workbook::Sheet& sheet, int row, const db::Recordset& rs, int position) {
  for (int c = 0; c < rs.fieldCount(); ++c) {
    const QVariant v = rs.valueAt(position, c);
    if (v.isNull()) continue;
    if (v.typeId() == QMetaType::QString) {
      if (!v.toString().isEmpty()) sheet.setTextOrNumber(row, c + 1, v.toString());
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
