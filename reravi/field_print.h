#pragma once
// The field's heat sheets: the selected heats of the heat table as framed
// tables, six to a landscape page, with a remark line under each.
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

#include "common/printb.h"

namespace platform {
class PrintSurface;
}

namespace reravi {

// The remark the print command offers, and the one that totals the heat.
inline const QString kAverageRemark = QStringLiteral("平均成绩");
inline const QString kTotalRemark = QStringLiteral("总成绩");

// Fills the print grid from one heat table row (read by position). Results
// and places only `withResults`; a result prints in number form (12.30 as
// 12.3), a result that is not a number or is zero and a place "0" print blank.
void fillFieldPrintGrid(common::HeatPrintGrid& grid, const QVariantList& row, bool withResults);

// The remark under the heat of `row`, its grid filled: the average or the
// total of the result cells for the two remarks above (nothing without
// results), a lane whose result is no number left out and named; else
// `typed` as it is.
QString fieldPrintRemark(const common::HeatPrintGrid& grid, const QVariantList& row, bool withResults,
                         const QString& typed);

// Prints `rows` in order on the surface, landscape: fills `grid` and `remark`
// for each and has `draw(x0, y0, wb, hb)` draw the table. Starts a page after
// every sixth table; does not end the document.
void printFieldHeats(platform::PrintSurface& surface, const QList<QVariantList>& rows, bool withResults,
                     const QString& typed, common::HeatPrintGrid& grid, QString& remark,
                     const std::function<void(float, float, float, float)>& draw);

}  // namespace reravi
