/*
 * Lays out heats on portrait pages and prints them, five to a page. For each row printHeatTables
 * fills the shared grid, derives the remark from it, starts a new page if needed, then draws the
 * table and the remark. The grid must be filled before heatRemark runs, because the remark's sums
 * take it as input.
 */
#include "chair/mainwindow/heat_print.h"

#include "chair/mainwindow/heat_row.h"
#include "common/heat_print_layout.h"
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
    // Blank cells are written too, so a grid reused for the next heat keeps nothing of the
    // previous one. Only the exact text "0" is blanked; "0.0" would print.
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

QString heatRemark(const common::HeatPrintGrid& grid, const QVariantList& row, bool results, const QString& choice) {
  const bool average = choice == QStringLiteral("平均成绩");
  // Free text is returned even when results are off; the average and the total then give no
  // remark.
  if (!average && choice != QStringLiteral("总成绩")) return choice;
  if (!results) return QString();
  std::array<QString, 8> stored;
  // Read from the row because the grid has already lost its "0" results.
  for (int n = 1; n <= heatrow::kLanes; ++n) stored[n - 1] = cut(row, heatrow::result(n));
  const common::RemarkLanes lanes = common::remarkLanes(grid, stored);
  const QString note = common::leftOutNote(lanes.leftOut);
  if (!average) return QStringLiteral("本小组总成绩为:") + basic::CStr(lanes.sum) + note;
  // A heat without any lane result has no average to show.
  if (lanes.count == 0) return note;
  return QStringLiteral("本小组平均成绩为:") + basic::CStr(lanes.sum / float(lanes.count)) + note;
}

void printHeatTables(platform::PrintSurface& surface, const QList<QVariantList>& rows, bool results,
                     const QString& choice, common::HeatPrintGrid& grid) {
  // Set before the page is measured, since the table size derives from the scale.
  surface.setOrientation(platform::Orientation::Portrait);
  const float wb = float(surface.scaleWidth()) * 85 / 100;
  const float hb = float(surface.scaleHeight()) * 20 / 100;
  bool first = true;
  int n = 0;
  for (const QVariantList& row : rows) {
    fillHeatPrintGrid(grid, row, results);
    const QString remark = heatRemark(grid, row, results, choice);
    ++n;
    // Breaks before heats 6, 11 and so on; first keeps heat 1 from leaving a blank page.
    if (n % 5 == 1 && !first) surface.newPage();
    const float width = float(surface.scaleWidth());
    const float height = float(surface.scaleHeight());
    const float x0 = (width - wb) / 2;
    const int k = n % 5 == 0 ? 5 : n % 5;
    // Shares the height left over by five tables among six gaps. At height 1000, hb is 200 and the
    // gaps are 0, so the third table starts at 400.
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
