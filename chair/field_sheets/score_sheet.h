#pragma once
// The field judges' score sheets: one builder for the whole family (title,
// the labels of row 4, the heading row, the athletes' blocks, the places
// table and their borders), filled from a description of each kind.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "platform/workbook/workbook.h"

namespace chair::field_sheets {

// One kind of sheet, with the Parts' cells in spreadsheet columns (A = 1).
struct ScoreSheetLayout {
  QString title;               // written into B1
  int lastCol = 14;            // the heading row and the athletes' grid run from A to here
  int titleLastCol = 13;       // B1 to this column of row 2, merged
  QList<QPair<int, QString>> labels;   // row 4
  QList<QPair<int, QString>> headings;  // row 5
  QList<QPair<int, int>> headingMerges;  // column spans of row 5 merged on their own
  int athletes = 40;
  int rowsPerAthlete = 1;      // 1 or 2
  QList<int> athleteMerges;    // columns merged over an athlete's rows (two rows each)
  int gridLastRow = 45;        // last row of the bordered grid (may lie below the last athlete)
  int orderFirstRow = 6;       // the order numbers' own alignment runs from here ...
  bool orderWrapOff = true;    // ... and turns wrapping off (throws) or keeps it (long jump)
  // Widths as factors of the standard width: columns 1..n at `narrow`, then
  // columns `slimFirst`..`slimLast` at `slim` (0 for none).
  double narrow = 0.6;
  int narrowLast = 14;
  int slimFirst = 0, slimLast = 0;
  double slim = 0;
  bool titleAlignedAgain = true;  // the title block's alignment is set again after the grid
  // The places table below the grid.
  int placesRow = 47;          // its heading row
  QList<QPair<QPair<int, int>, QString>> placesHeadings;  // column span and heading
};

// Text of an order or place number: one blank, then its digits (" 7").
QString numberText(int n);

// Builds the sheet into `sheet`.
void buildScoreSheet(workbook::Sheet& sheet, const ScoreSheetLayout& layout);

// The three blank sheets of the 田赛空白表 menu, each a workbook of its one sheet.
workbook::Workbook throwsBlankSheet();    // "投掷"
workbook::Workbook longJumpBlankSheet();  // "跳远"
workbook::Workbook highJumpBlankSheet();  // "跳高"

}  // namespace chair::field_sheets
