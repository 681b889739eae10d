/*
 * Prints one table per heat row on a surface the user chooses. printHeatLists gets the surface,
 * has drawHeatLists draw on it and then finishes the job. One grid serves the whole list: it is
 * refilled for each row, so it holds the last heat afterwards.
 */
#include "chair/checkin_output/checkin_lists.h"

#include "platform/print/print_choice.h"
#include "platform/print/print_surface.h"

namespace chair::checkin {

void drawHeatLists(platform::PrintSurface& surface, common::HeatPrintGrid& grid, common::HeatListKind kind,
                   const QVector<QStringList>& rows, bool withResults) {
  surface.setOrientation(common::heatListOrientation(kind));
  const common::HeatPageLayout layout =
      common::heatPageLayout(kind, surface.scaleWidth(), surface.scaleHeight());
  // Six characters of a cell stay inside their lane column: the font comes
  // down from the surface's size until they fit.
  const double room = layout.tableWidth / 9 * 0.8;
  const QString sixWide = QStringLiteral("运动员姓名栏");
  while (surface.fontSize() > 4 && surface.textWidth(sixWide) > room) surface.setFontSize(surface.fontSize() - 0.5);
  // Heats count from 1. The page break for heat c comes before it is placed, so the table lands on
  // the new page.
  int c = 0;
  for (const QStringList& row : rows) {
    common::fillHeatPrintGrid(grid, row, withResults);
    ++c;
    if (layout.startsNewPage(c)) surface.newPage();
    const QPointF at = layout.place(c);
    common::printb(surface, grid, float(at.x()), float(at.y()), float(layout.tableWidth),
                   float(layout.tableHeight));
  }
}

bool printHeatLists(QWidget* parent, common::HeatPrintGrid& grid, common::HeatListKind kind,
                    const QVector<QStringList>& rows, bool withResults) {
  // An empty list counts as done and opens no print choice. False means no surface was chosen or
  // the job did not finish.
  if (rows.isEmpty()) return true;
  const std::shared_ptr<platform::PrintSurface> surface =
      platform::choosePrintSurface(parent, QStringLiteral("检录表.pdf"));
  if (!surface) return false;
  drawHeatLists(*surface, grid, kind, rows, withResults);
  return platform::finishPrintJob(*surface);
}

}  // namespace chair::checkin
