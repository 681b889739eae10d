#pragma once
// The field judges' score sheets: one builder for the whole family (title,
// the labels of row 4, the heading row, the athletes' blocks, the places
// table and their borders), filled from a description of each kind: the
// blank sheets of the 田赛空白表 menu and the recording sheets of an event
// group, with or without the athletes' unit column.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include "platform/workbook/workbook.h"

namespace chair::field_sheets {

// Columns first..last multiplied by factor, applied in order on the widths so
// far (every column starts at the standard width).
struct WidthStep {
  int first = 1, last = 1;
  double factor = 1;
};

// One kind of sheet, with the cells in spreadsheet columns (A = 1).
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
  bool sheetCentred = true;    // every column and row centred
  bool gridGeneral = false;    // the whole grid, not only its heading row, aligned general
  int orderFirstRow = 6;       // the order numbers' own alignment runs from here (0: none) ...
  bool orderWrapOff = true;    // ... and turns wrapping off (throws) or keeps it (long jump)
  QList<WidthStep> widths;
  bool titleAlignedAgain = true;  // the title block's alignment is set again after the grid
  // The places table below the grid.
  int placesRow = 47;          // its heading row
  QList<QPair<QPair<int, int>, QString>> placesHeadings;  // column span and heading
  int placesLastCol = 0;       // its bordered width; 0: up to its last heading
  bool selectPlaces = true;    // left selected when the sheet opens
  // Where an athlete's own texts go (0: not written).
  int bibCol = 0, nameCol = 0, unitCol = 0;
};

// One athlete of a recording sheet, texts as written; empty ones stay unwritten.
struct AthleteSlot {
  QString bib, name, unit;
  bool operator==(const AthleteSlot&) const = default;
};

// Text of an order or place number: one blank, then its digits (" 7").
QString numberText(int n);

// Builds the sheet into `sheet`; athlete i's texts come from lineup[i - 1].
void buildScoreSheet(workbook::Sheet& sheet, const ScoreSheetLayout& layout, const QVector<AthleteSlot>& lineup = {});

// The three blank sheets of the 田赛空白表 menu, each a workbook of its one sheet.
workbook::Workbook throwsBlankSheet();    // "投掷"
workbook::Workbook longJumpBlankSheet();  // "跳远"
workbook::Workbook highJumpBlankSheet();  // "跳高"

// The recording sheet of one event group for its athletes (one block each):
// the high-jump kind or that of the other field events, with the unit column
// or without it.
ScoreSheetLayout recordingLayout(bool highJump, bool withUnit, const QString& event, const QString& group,
                                 int athletes);
void buildRecordingSheet(workbook::Sheet& sheet, bool highJump, bool withUnit, const QString& event,
                         const QString& group, const QVector<AthleteSlot>& lineup);

}  // namespace chair::field_sheets
