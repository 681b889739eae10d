#pragma once
// What goes into the heat print grid for one heat row, and where the heat
// tables stand on a page, for the two printed heat lists: the first-round
// list (six tables to a landscape page, the field's heat sheets use it too)
// and the later-round list (five tables to a portrait page, the check-in desk
// prints it too). Plain functions: the printing loop stays with each window.
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>

#include "common/printb.h"
#include "platform/print/print_surface.h"

namespace common {

// A result in number form when readPlainNumber reads it ("12.50" gives
// "12.5", "011" gives "11"); any other text (empty, words, a time with a
// colon, digits past what a number holds) comes back trimmed as stored.
QString resultNumberForm(const QString& stored);

// Fills the grid from one heat row read by field position: 0 小组序号,
// 1 项目码, 2 组码, 3 属性, 4-11 姓名1-8, 12-19 单位1-8, 20-27 编码1-8 and, in a
// later-round row, 28-35 成绩1-8 and 36-43 名次1-8. Every value is trimmed; a
// missing or null field gives an empty cell. Rows 1-5 of the eight lanes and
// the four head cells are emptied first, so nothing of a heat printed before
// shows. Results (number form) and places fill rows 4 and 5 only when
// withResults is set and the row carries them; otherwise those rows stay empty.
void fillHeatPrintGrid(HeatPrintGrid& grid, const QStringList& fields, bool withResults);

// The lanes a printed heat's average or total is made of. A lane whose
// stored result (`stored`, lanes 1..8 at 0..7, empty when results are not
// printed) is no plain number is left out and named, never read by its first
// digits; any other lane counts when its printed results cell (grid row 4) is
// not empty, with the cell's value.
struct RemarkLanes {
  int count = 0;
  float sum = 0;  // single precision, as the remark writes it
  QList<int> leftOut;
};
RemarkLanes remarkLanes(const HeatPrintGrid& grid, const std::array<QString, 8>& stored);

// What a remark adds when lanes were left out: "（第2、5道成绩不是数字，未计入）";
// empty when none was.
QString leftOutNote(const QList<int>& lanes);

enum class HeatListKind { FirstRound, LaterRound };

// Tables of one kind on a page of width W and height H (twips, the printable
// area after the orientation is set).
struct HeatPageLayout {
  HeatListKind kind = HeatListKind::FirstRound;
  platform::Orientation orientation = platform::Orientation::Landscape;
  int perPage = 6;
  double pageWidth = 0, pageHeight = 0;
  double tableWidth = 0, tableHeight = 0;  // wb, hb

  // Top-left corner of the c-th table printed (c counts from 1).
  QPointF place(int c) const;
  // True when the c-th table is the first of a page after the first page.
  bool startsNewPage(int c) const { return c > 1 && c % perPage == 1; }
};

// The orientation a kind prints in; set it on the printer before reading the
// page size for heatPageLayout().
platform::Orientation heatListOrientation(HeatListKind kind);
HeatPageLayout heatPageLayout(HeatListKind kind, double pageWidth, double pageHeight);

}  // namespace common
