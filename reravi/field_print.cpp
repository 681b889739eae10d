#include "reravi/field_print.h"

#include <QRegularExpression>

#include "common/heat_print_layout.h"
#include "common/heat_row.h"
#include "platform/print/print_surface.h"
#include "platform/text/basic.h"

namespace reravi {

namespace hr = common::heatrow;

namespace {

QString trimmedAt(const QVariantList& row, int k) { return basic::Trim(row.value(k).toString()); }

// A stored result as the sheet shows it: its number without the sign's
// blank, or nothing when the whole text is not a number.
QString resultCell(const QString& stored) {
  static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  const QString t = basic::Trim(stored);
  if (!number.match(t).hasMatch()) return {};
  const QString text = basic::CStr(basic::Val(t));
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
    common::setHeatCell(grid, 5, n, withResults && QString(p).remove(QLatin1Char(' ')) != QLatin1String("0") ? p : QString());
  }
  for (int c = 0; c < 4; ++c) common::setHeatCell(grid, 0, c + 1, trimmedAt(row, c));
}

QString fieldPrintRemark(const common::HeatPrintGrid& grid, bool withResults, const QString& typed) {
  int count = 0;
  float total = 0;
  if (withResults) {
    for (int n = 1; n <= hr::kLanes; ++n) {
      const QString cell = QString(grid[4][n]).remove(QLatin1Char(' '));
      if (cell.isEmpty()) continue;
      ++count;
      total += float(basic::Val(cell));
    }
  }
  if (typed == kAverageRemark) {
    // A heat without any result has no average.
    if (!withResults || count == 0) return {};
    return QStringLiteral("本小组平均成绩为:") + basic::Str(total / float(count));
  }
  if (typed == kTotalRemark) return withResults ? QStringLiteral("本小组总成绩为:") + basic::Str(total) : QString();
  return typed;
}

void printFieldHeats(platform::PrintSurface& surface, const QList<QVariantList>& rows, bool withResults,
                     const QString& typed, common::HeatPrintGrid& grid, QString& remark,
                     const std::function<void(float, float, float, float)>& draw) {
  surface.setOrientation(common::heatListOrientation(common::HeatListKind::FirstRound));
  const common::HeatPageLayout page = common::heatPageLayout(common::HeatListKind::FirstRound,
                                                             surface.scaleWidth(), surface.scaleHeight());
  const float wb = float(surface.scaleWidth()) * 45 / 100;
  const float hb = float(surface.scaleHeight()) * 30 / 100;
  // A lane's name or unit stays inside its column, as on the chair's lists.
  common::fitHeatTableFont(surface, wb);
  int n = 0;
  for (const QVariantList& row : rows) {
    fillFieldPrintGrid(grid, row, withResults);
    remark = fieldPrintRemark(grid, withResults, typed);
    ++n;
    if (page.startsNewPage(n)) surface.newPage();
    const QPointF at = page.place(n);
    draw(float(at.x()), float(at.y()), wb, hb);
  }
}

}  // namespace reravi
