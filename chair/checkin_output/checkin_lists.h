#pragma once
// Printing heat rows as check-in lists: one table per heat, laid out on the
// pages as the list's kind says, through the chair's one print choice (a
// printer, or a PDF file when there is none).
#include <QString>
#include <QStringList>
#include <QVector>

#include "common/heat_print_layout.h"
#include "common/printb.h"

class QWidget;

namespace platform {
class PrintSurface;
}

namespace chair::checkin {

inline const QString kNoHeatSelected = QStringLiteral("没有选择小组！");
inline const QString kPrintHeatsTitle = QStringLiteral("打印小组表");
inline const QString kPrintAskFirst = QStringLiteral("将按所选的行打印出表格,成绩栏内容是否打印?");
inline const QString kPrintAskResults = QStringLiteral("是否打印各录取选手的成绩和名次?");

// Draws the rows on the surface: sets the kind's orientation, reads the page
// size, and for each row fills the grid and draws its table, starting a new
// page after each full one. Ends no document.
void drawHeatLists(platform::PrintSurface& surface, common::HeatPrintGrid& grid, common::HeatListKind kind,
                   const QVector<QStringList>& rows, bool withResults);

// Asks for the printer (or the PDF file), draws the rows and ends the job;
// a failed print is reported. Nothing happens for no rows. False when the
// user cancelled or the print failed.
bool printHeatLists(QWidget* parent, common::HeatPrintGrid& grid, common::HeatListKind kind,
                    const QVector<QStringList>& rows, bool withResults);

}  // namespace chair::checkin
