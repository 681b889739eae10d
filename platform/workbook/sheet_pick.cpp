#include "platform/workbook/sheet_pick.h"

#include <QVariant>
#include <cmath>

#include "platform/ui/prompter.h"
#include "platform/workbook/workbook.h"

namespace workbook {

namespace {
// Decimals a format such as "0.00" fixes, or -1 for any other format. Only
// this plain form: it is how results are written out, and reading one back
// must give the text the sheet shows ("12.20"), not the bare value ("12.2").
int fixedDecimals(const QString& format) {
  if (format.size() < 3 || !format.startsWith(QLatin1String("0."))) return -1;
  for (int i = 2; i < format.size(); ++i)
    if (format[i] != QLatin1Char('0')) return -1;
  return int(format.size()) - 2;
}
}  // namespace

QString cellText(const WorkbookReader& reader, int sheet, int row, int col) {
  const QVariant v = reader.cell(sheet, row, col);
  if (v.typeId() == QMetaType::Double && std::isfinite(v.toDouble())) {
    const int decimals = fixedDecimals(reader.numberFormat(sheet, row, col));
    if (decimals > 0 && decimals <= 15) return QString::number(v.toDouble(), 'f', decimals);
  }
  return cellText(v);
}

QString cellText(const QVariant& v) {
  if (v.isNull()) return QString();
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  if (v.typeId() == QMetaType::Double) {
    const double d = v.toDouble();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
      return QString::number(static_cast<qint64>(d));
    }
    return QString::number(d, 'g', 15);
  }
  return v.toString();
}

CellText sheetCells(const WorkbookReader& reader, int sheet) {
  return [&reader, sheet](int row, int col) { return cellText(reader, sheet, row, col); };
}

PickOutcome pickWorkbookSheet(const QString& dialogTitle, WorkbookReader& reader, int* sheet, QString* error,
                              const QString& sheetPrompt) {
  auto& p = ui::prompter();
  const std::optional<QString> path =
      p.openFile(dialogTitle, QStringLiteral("Excel 文件 (*.xlsx *.xls);;所有文件 (*)"));
  if (!path) return PickOutcome::Cancelled;
  if (!reader.open(*path, error)) return PickOutcome::Unreadable;
  *sheet = 0;
  if (reader.sheetCount() > 1) {
    const std::optional<int> chosen = p.choose(sheetPrompt, reader.sheetNames());
    if (!chosen || *chosen < 0 || *chosen >= reader.sheetCount()) return PickOutcome::Cancelled;
    *sheet = *chosen;
  }
  return PickOutcome::Picked;
}

}  // namespace workbook
