#pragma once
// Heat tables printed five to a portrait page: each heat laid out in the
// print grid and drawn by printb, with its remark (average, total or a
// typed text) right of "备注:".
#include <QList>
#include <QString>
#include <QVariantList>

#include "common/printb.h"

namespace platform {
class PrintSurface;
}

namespace chair {

// Fills the grid from a statistics-table row: names, results, units, bibs,
// places, then row 0. Results and places only when `results`; a result or
// place of "0" leaves its cell empty.
void fillHeatPrintGrid(common::HeatPrintGrid& grid, const QVariantList& row, bool results);

// The remark for the choice typed into the input box ("平均成绩", "总成绩",
// or any text, printed as typed) under the heat of `row`, its grid filled.
// The average and the total leave out a lane whose result is no number and
// say which.
QString heatRemark(const common::HeatPrintGrid& grid, const QVariantList& row, bool results, const QString& choice);

// Prints the rows as one job's tables (the caller ends the document).
void printHeatTables(platform::PrintSurface& surface, const QList<QVariantList>& rows, bool results,
                     const QString& choice, common::HeatPrintGrid& grid);

inline const QString kRemarkPrompt = QStringLiteral(
    "请输入备注内容:(默认情况下打印小组平均成绩作为备注,如果不需要打印备注则输入一个空格,如果需要打印总成绩则键入:总成绩)");

}  // namespace chair
