#include "chair/mainwindow/heat_print.h"

#include "chair/mainwindow/heat_row.h"
#include "platform/print/print_surface.h"
#include "platform/text/basic.h"

namespace chair {

namespace {
QString cut(const QVariantList& row, int c) { return basic::Trim(c < row.size() ? row[c].toString() : QString()); }
}  // namespace

void fillHeatPrintGrid(common::HeatPrintGrid& grid, const QVariantList& row, bool results) {
  using namespace heatrow;
  for (int n = 1; n <= kLanes; ++n) common::setHeatCell(grid, 1, n, cut(row, name(n)));
  for (int n = 1; n <= kLanes; ++n) {
    const QString r = cut(row, result(n));
    common::setHeatCell(grid, 4, n, results && r != QStringLiteral("0") ? r : QString());
  }
  for (int n = 1; n <= kLanes; ++n) common::setHeatCell(grid, 2, n, cut(row, unit(n)));
  for (int n = 1; n <= kLanes; ++n) common::setHeatCell(grid, 3, n, cut(row, bib(n)));
  for (int n = 1; n <= kLanes; ++n) {
    const QString p = cut(row, place(n));
    common::setHeatCell(grid, 5, n, results && p != QStringLiteral("0") ? p : QString());
  }
  for (int c = 0; c < 4; ++c) common::setHeatCell(grid, 0, c + 1, cut(row, c));
}

QString heatRemark(const common::HeatPrintGrid& grid, bool results, const QString& choice) {
  int count = 0;
  float sum = 0;
  for (int n = 1; n <= 8; ++n) {
    const QString cell = basic::Trim(grid[4][n]);
    if (cell.isEmpty()) continue;
    ++count;
    sum += float(basic::Val(cell));
  }
  if (choice == QStringLiteral("平均成绩")) {
    // A heat without any lane result has no average to show.
    if (!results || count == 0) return QString();
    return QStringLiteral("本小组平均成绩为:") + basic::CStr(sum / float(count));
  }
  if (choice == QStringLiteral("总成绩"))
    return results ? QStringLiteral("本小组总成绩为:") + basic::CStr(sum) : QString();
  return choice;
}

void printHeatTables(platform::PrintSurface& surface, const QList<QVariantList>& rows, bool results,
                     const QString& choice, common::HeatPrintGrid& grid) {
  surface.setOrientation(platform::Orientation::Portrait);
  const float wb = float(surface.scaleWidth()) * 85 / 100;
  const float hb = float(surface.scaleHeight()) * 20 / 100;
  bool first = true;
  int n = 0;
  for (const QVariantList& row : rows) {
    fillHeatPrintGrid(grid, row, results);
    const QString remark = heatRemark(grid, results, choice);
    ++n;
    if (n % 5 == 1 && !first) surface.newPage();
    const float width = float(surface.scaleWidth());
    const float height = float(surface.scaleHeight());
    const float x0 = (width - wb) / 2;
    const int k = n % 5 == 0 ? 5 : n % 5;
    const float y0 = k * (height - 5 * hb) / 6 + (k - 1) * hb;
    common::printb(surface, grid, x0, y0, wb, hb);
    if (!remark.isEmpty()) {
      surface.setCurrentX(x0 + 1.25 * wb / 9);
      surface.setCurrentY(y0 + (9 + 1.0 / 3) * hb / 11);
      surface.print(remark);
    }
    first = false;
  }
}

}  // namespace chair
