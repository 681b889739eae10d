#pragma once
// Printing heat rows as heat lists: one table per heat, laid out on the pages
// as the list's kind says, through the one print choice (a printer, or a PDF
// file when there is none). The chair's check-in lists and the check-in
// desk's selected heats print through here.
#include <QString>
#include <QStringList>
#include <QVector>

#include "common/heat_print_layout.h"
#include "common/printb.h"

class QWidget;

namespace platform {
class PrintSurface;
}

namespace common {

// Draws the rows on the surface: sets the kind's orientation, reads the page
// size, and for each row fills the grid and draws its table, starting a new
// page after each full one. Ends no document.
void drawHeatLists(platform::PrintSurface& surface, HeatPrintGrid& grid, HeatListKind kind,
                   const QVector<QStringList>& rows, bool withResults);

// Asks for the printer (or the PDF file, suggested as `pdfName`), draws the
// rows and ends the job; a failed print is reported. Nothing happens for no
// rows. False when the user cancelled or the print failed.
bool printHeatLists(QWidget* parent, HeatPrintGrid& grid, HeatListKind kind, const QVector<QStringList>& rows,
                    bool withResults, const QString& pdfName = QStringLiteral("检录表.pdf"));

}  // namespace common
