/*
 * Draws heats one after another through a single grid, which is refilled for each row, so each
 * table must be drawn before the next fill. printHeatLists obtains the surface, hands it to
 * drawHeatLists and then ends the job.
 */
#include "common/heat_list_print.h"

#include "platform/print/print_choice.h"
#include "platform/print/print_surface.h"

namespace common {

void drawHeatLists(platform::PrintSurface& surface, HeatPrintGrid& grid, HeatListKind kind,
                   const QVector<QStringList>& rows, bool withResults) {
  // Set before the page size is read, because the tables are sized as shares of it.
  surface.setOrientation(heatListOrientation(kind));
  const HeatPageLayout layout = heatPageLayout(kind, surface.scaleWidth(), surface.scaleHeight());
  // Six characters of a cell stay inside their lane column.
  fitHeatTableFont(surface, layout.tableWidth);
  int c = 0;
  for (const QStringList& row : rows) {
    fillHeatPrintGrid(grid, row, withResults);
    ++c;
    if (layout.startsNewPage(c)) surface.newPage();
    const QPointF at = layout.place(c);
    printb(surface, grid, float(at.x()), float(at.y()), float(layout.tableWidth), float(layout.tableHeight));
  }
}

bool printHeatLists(QWidget* parent, HeatPrintGrid& grid, HeatListKind kind, const QVector<QStringList>& rows,
                    bool withResults, const QString& pdfName) {
  // No rows count as success, and no printer is asked for.
  if (rows.isEmpty()) return true;
  const std::shared_ptr<platform::PrintSurface> surface = platform::choosePrintSurface(parent, pdfName);
  if (!surface) return false;
  drawHeatLists(*surface, grid, kind, rows, withResults);
  return platform::finishPrintJob(*surface);
}

}  // namespace common
