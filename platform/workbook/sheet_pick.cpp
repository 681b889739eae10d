/*
 * Lets the user pick a workbook file and one of its sheets, and turns cells into text. A pick
 * loads the file into the caller's reader, which the cell functions then read by sheet index.
 */
#include "platform/workbook/sheet_pick.h"

#include <QFileInfo>
#include <QVariant>
#include <memory>
#include <optional>

#include "platform/ui/prompter.h"
#include "platform/workbook/number_text.h"
#include "platform/workbook/workbook.h"

namespace workbook {

QString cellText(const WorkbookReader& reader, int sheet, int row, int col) {
  const QVariant v = reader.cell(sheet, row, col);
  // Only a double needs its cell's format and the date system: 45413 under "yyyy-mm-dd" gives
  // "2024-05-01", but "45413" through the overload below.
  if (v.typeId() == QMetaType::Double)
    return numberText(reader.numberFormat(sheet, row, col), v.toDouble(), reader.date1904());
  return cellText(v);
}

QString cellText(const QVariant& v) {
  // Tested before the types, since a typed null would otherwise read as "FALSE" or "0".
  if (v.isNull()) return QString();
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  if (v.typeId() == QMetaType::Double) return numberText(QString(), v.toDouble());
  return v.toString();
}

// The returned function keeps a reference to the reader, so the reader must outlive it.
CellText sheetCells(const WorkbookReader& reader, int sheet) {
  return [&reader, sheet](int row, int col) { return cellText(reader, sheet, row, col); };
}

PickOutcome pickWorkbookSheet(const QString& dialogTitle, WorkbookReader& reader, int* sheet, QString* error,
                              const QString& sheetPrompt) {
  auto& p = ui::prompter();
  // The first filter shows every kind the reader reads: workbooks, macro
  // workbooks and templates of both file kinds.
  const std::optional<QString> path = p.openFile(
      dialogTitle, QStringLiteral("Excel 文件 (*.xlsx *.xlsm *.xltx *.xltm *.xls *.xlt);;所有文件 (*)"));
  if (!path) return PickOutcome::Cancelled;
  {
    // Scoped so that the progress display is destroyed before the sheet question appears.
    const std::unique_ptr<ui::Progress> shown =
        p.progress(QStringLiteral("正在读取“%1”……").arg(QFileInfo(*path).fileName()));
    switch (reader.read(*path, error, shown->callback())) {
      case ReadOutcome::Read: break;
      case ReadOutcome::Refused: return PickOutcome::Unreadable;
      case ReadOutcome::NotAWorkbook: return PickOutcome::NotAWorkbook;
      case ReadOutcome::Cancelled: return PickOutcome::ReadCancelled;
    }
  }
  *sheet = 0;
  if (reader.sheetCount() > 1) {
    const std::optional<int> chosen = p.choose(sheetPrompt, reader.sheetNames());
    // *sheet is already 0 here, so callers must go by the outcome.
    if (!chosen || *chosen < 0 || *chosen >= reader.sheetCount()) return PickOutcome::Cancelled;
    *sheet = *chosen;
  }
  return PickOutcome::Picked;
}

}  // namespace workbook
