#pragma once
// The heat table every program prints: one heat's number, event, group and
// round above a ruled table of eight lanes (name, unit, bib, result, place),
// with a remark line below.
#include <QString>

namespace platform {
class PrintSurface;
}

namespace common {

// One heat laid out for printing: rows 0..5, columns 0..8. Row 0 columns
// 1..4: heat number, event code, group code, round. Rows 1..5, columns 1..8:
// name, unit, bib, result and place of lanes 1..8. Column 0 and row 0's
// columns 5..8 are not printed.
using HeatPrintGrid = QString[6][9];

constexpr int kHeatCellWidth = 6;

// The form a cell holds: the text cut to its first 6 characters or padded
// with blanks to 6.
QString heatCell(const QString& text);
// Stores heatCell(text) into grid[row][col].
void setHeatCell(HeatPrintGrid& grid, int row, int col, const QString& text);
// Every cell of the grid set to 6 blanks.
void clearHeatGrid(HeatPrintGrid& grid);

// Draws the table held in grid on the surface's current page, in the box at
// (left, top), width x height in the surface's units (twips), with the
// surface's current font and a line width of 1. The remark is printed after
// the label "备注:" when given; callers that print their own remark there pass
// none. Cells are printed as heatCell() gives them, so an unfilled cell prints
// as blanks. Every text stays whole and inside its cell: one wider than the
// room up to the next rule or text (the remark: the table's right edge) is
// printed in a smaller size. Starts no page and ends no document.
void printb(platform::PrintSurface& surface, const HeatPrintGrid& grid, float left, float top,
            float width, float height, const QString& remark = QString());

// Brings the surface's font down, half a point at a time, until six wide
// characters fit in a lane cell of a table `tableWidth` wide; a job sets it
// once, so that its tables print in one size.
void fitHeatTableFont(platform::PrintSurface& surface, double tableWidth);

}  // namespace common
