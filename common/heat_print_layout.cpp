/*
 * Turns a heat's field list into the cells of a print grid, totals the numeric results and works
 * out where each table stands on the page. heatPageLayout fixes the table size per list kind, and
 * HeatPageLayout::place uses those sizes to position a table by its running number, counted from
 * 1.
 */
#include "common/heat_print_layout.h"

#include "common/plain_number.h"
#include "platform/text/basic.h"

namespace common {

QString resultNumberForm(const QString& stored) {
  const std::optional<double> value = readPlainNumber(stored);
  return value ? basic::CStr(*value) : basic::Trim(stored);
}

void fillHeatPrintGrid(HeatPrintGrid& grid, const QStringList& fields, bool withResults) {
  auto field = [&](int position) { return basic::Trim(fields.value(position)); };
  // Index 28 is lane 1's result, so a shorter list leaves rows 4 and 5 blank even when results are
  // wanted.
  const bool results = withResults && fields.size() > 28;
  for (int lane = 1; lane <= 8; ++lane) {
    setHeatCell(grid, 1, lane, field(3 + lane));
    setHeatCell(grid, 2, lane, field(11 + lane));
    setHeatCell(grid, 3, lane, field(19 + lane));
    setHeatCell(grid, 4, lane, results ? resultNumberForm(fields.value(27 + lane)) : QString());
    setHeatCell(grid, 5, lane, results ? field(35 + lane) : QString());
  }
  for (int col = 1; col <= 4; ++col) setHeatCell(grid, 0, col, field(col - 1));
}

RemarkLanes remarkLanes(const HeatPrintGrid& grid, const std::array<QString, 8>& stored) {
  RemarkLanes lanes;
  for (int n = 1; n <= 8; ++n) {
    // The stored text decides whether a lane is left out, but the number summed comes from the
    // grid, which must already hold this heat's results.
    if (!isEmptyOrPlainNumber(stored[n - 1])) {
      lanes.leftOut << n;
      continue;
    }
    // The cell holds the stored number, cut to the cell's width at most.
    const std::optional<double> value = readPlainNumber(grid[4][n]);
    // A cell without a number is skipped silently: it is neither counted nor listed as left out.
    if (!value) continue;
    ++lanes.count;
    lanes.sum += float(*value);
  }
  return lanes;
}

QString leftOutNote(const QList<int>& lanes) {
  if (lanes.isEmpty()) return {};
  QStringList numbers;
  // Lanes 2 and 5 are joined as "2、5".
  for (int n : lanes) numbers << QString::number(n);
  return QStringLiteral("（第%1道成绩不是数字，未计入）").arg(numbers.join(u'、'));
}

platform::Orientation heatListOrientation(HeatListKind kind) {
  return kind == HeatListKind::FirstRound ? platform::Orientation::Landscape : platform::Orientation::Portrait;
}

HeatPageLayout heatPageLayout(HeatListKind kind, double pageWidth, double pageHeight) {
  HeatPageLayout l;
  l.kind = kind;
  l.orientation = heatListOrientation(kind);
  l.pageWidth = pageWidth;
  l.pageHeight = pageHeight;
  if (kind == HeatListKind::FirstRound) {
    l.perPage = 6;
    l.tableWidth = pageWidth * 45 / 100;
    l.tableHeight = pageHeight * 30 / 100;
  } else {
    l.perPage = 5;
    l.tableWidth = pageWidth * 85 / 100;
    l.tableHeight = pageHeight * 20 / 100;
  }
  return l;
}

QPointF HeatPageLayout::place(int c) const {
  const double wb = tableWidth, hb = tableHeight;
  if (kind == HeatListKind::FirstRound) {
    const double gx = (pageWidth - 2 * wb) / 4;
    const double gy = (pageHeight - 3 * hb) / 4;
    // Adding 6 keeps the slot in range even for c = 0. Slots run down the left column and then the
    // right: c = 5 gives slot 4, so column 1, row 1, and c = 7 starts again at slot 0.
    const int slot = ((c - 1) % 6 + 6) % 6;  // 0..5 for c mod 6 = 1..5, 0
    const int column = slot / 3, row = slot % 3;
    const double x0 = column == 0 ? gx : 3 * gx + wb;
    return {x0, (row + 1) * gy + row * hb};
  }
  const double g = (pageHeight - 5 * hb) / 6;
  const int row = ((c - 1) % 5 + 5) % 5;
  // With tables of 20 percent, five fill the page height, so the gap g comes to about 0.
  return {(pageWidth - wb) / 2, (row + 1) * g + row * hb};
}

}  // namespace common
