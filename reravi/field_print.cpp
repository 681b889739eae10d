/*
 * Turns heat table rows into printed tables. For each row printFieldHeats fills the caller's grid,
 * works out the remark, moves to a new page if needed and calls draw. Grid and remark are shared
 * by all heats of a print, so they must be rewritten in full before each draw, and they hold the
 * last heat afterwards.
 */
#include "reravi/field_print.h"

#include "common/heat_print_layout.h"
#include "common/heat_row.h"
#include "common/plain_number.h"
#include "platform/print/print_surface.h"
#include "platform/text/basic.h"

namespace reravi {

namespace hr = common::heatrow;

namespace {

// QVariantList::value gives an invalid QVariant past the end, so a short row yields empty text.
QString trimmedAt(const QVariantList& row, int k) { return basic::Trim(row.value(k).toString()); }

// A stored result as the sheet shows it: its number without the sign's
// blank, or nothing when the whole text is no plain number.
QString resultCell(const QString& stored) {
  const std::optional<double> value = common::readPlainNumber(stored);
  if (!value) return {};
  const QString text = basic::CStr(*value);
  // "0.00" reads as 0, becomes "0" and is left blank.
  return text == QLatin1String("0") ? QString() : text;
}

}  // namespace

void fillFieldPrintGrid(common::HeatPrintGrid& grid, const QVariantList& row, bool withResults) {
  for (int n = 1; n <= hr::kLanes; ++n) common::setHeatCell(grid, 1, n, trimmedAt(row, hr::name(n)));
  for (int n = 1; n <= hr::kLanes; ++n)
    common::setHeatCell(grid, 4, n, withResults ? resultCell(row.value(hr::result(n)).toString()) : QString());
  for (int n = 1; n <= hr::kLanes; ++n) common::setHeatCell(grid, 2, n, trimmedAt(row, hr::unit(n)));
  for (int n = 1; n <= hr::kLanes; ++n) common::setHeatCell(grid, 3, n, trimmedAt(row, hr::bib(n)));
  for (int n = 1; n <= hr::kLanes; ++n) {
    const QString p = trimmedAt(row, hr::place(n));
    // Blanks are removed from a copy for the comparison only; the place prints as trimmed.
    common::setHeatCell(grid, 5, n, withResults && QString(p).remove(QLatin1Char(' ')) != QLatin1String("0") ? p : QString());
  }
  for (int c = 0; c < 4; ++c) common::setHeatCell(grid, 0, c + 1, trimmedAt(row, c));
}

QString fieldPrintRemark(const common::HeatPrintGrid& grid, const QVariantList& row, bool withResults,
                         const QString& typed) {
  if (typed != kAverageRemark && typed != kTotalRemark) return typed;
  if (!withResults) return {};
  std::array<QString, 8> stored;
  // The grid shows an unreadable result as blank, just like a missing one, so the stored texts are
  // passed along too. The array has eight places, which kLanes must not exceed.
  for (int n = 1; n <= hr::kLanes; ++n) stored[n - 1] = row.value(hr::result(n)).toString();
  const common::RemarkLanes lanes = common::remarkLanes(grid, stored);
  const QString note = common::leftOutNote(lanes.leftOut);
  if (typed == kTotalRemark) return QStringLiteral("本小组总成绩为:") + basic::Str(lanes.sum) + note;
  // A heat without any result has no average.
  if (lanes.count == 0) return note;
  // Divided by the lanes counted, not by eight: a sum of 24 over 2 lanes gives 12.
  return QStringLiteral("本小组平均成绩为:") + basic::Str(lanes.sum / float(lanes.count)) + note;
}

void printFieldHeats(platform::PrintSurface& surface, const QList<QVariantList>& rows, bool withResults,
                     const QString& typed, common::HeatPrintGrid& grid, QString& remark,
                     const std::function<void(float, float, float, float)>& draw) {
  // Set before the page is measured, since the layout and the table size below come from the
  // surface's width and height.
  surface.setOrientation(common::heatListOrientation(common::HeatListKind::FirstRound));
  const common::HeatPageLayout page = common::heatPageLayout(common::HeatListKind::FirstRound,
                                                             surface.scaleWidth(), surface.scaleHeight());
  // At 45% of the width and 30% of the height, two tables side by side and three down take 90%
  // each way.
  const float wb = float(surface.scaleWidth()) * 45 / 100;
  const float hb = float(surface.scaleHeight()) * 30 / 100;
  // A lane's name or unit stays inside its column, as on the chair's lists.
  common::fitHeatTableFont(surface, wb);
  int n = 0;
  for (const QVariantList& row : rows) {
    fillFieldPrintGrid(grid, row, withResults);
    remark = fieldPrintRemark(grid, row, withResults, typed);
    // Counted before the page test, so n is the number of the table about to be drawn: the seventh
    // opens the second page.
    ++n;
    if (page.startsNewPage(n)) surface.newPage();
    const QPointF at = page.place(n);
    draw(float(at.x()), float(at.y()), wb, hb);
  }
}

}  // namespace reravi
