#include "common/printb.h"

#include <algorithm>

#include "platform/print/print_surface.h"

namespace common {

QString heatCell(const QString& text) {
  // The grid's cells are already cut to size.
  if (text.size() == kHeatCellWidth && !text.back().isHighSurrogate()) return text;
  qsizetype kept = std::min<qsizetype>(text.size(), kHeatCellWidth);
  // Never keep half of a character that needs two code units.
  if (kept > 0 && text[kept - 1].isHighSurrogate()) --kept;
  // Made blank at its full width at once: a print fills thousands of cells.
  QString cell(kHeatCellWidth, QLatin1Char(' '));
  std::copy_n(text.constData(), kept, cell.data());
  return cell;
}

void setHeatCell(HeatPrintGrid& grid, int row, int col, const QString& text) {
  grid[row][col] = heatCell(text);
}

void clearHeatGrid(HeatPrintGrid& grid) {
  for (auto& row : grid)
    for (QString& cell : row) cell = heatCell(QString());
}

void printb(platform::PrintSurface& surface, const HeatPrintGrid& grid, float left, float top,
            float width, float height, const QString& remark) {
  const double c = double(width) / 9;
  const double r = double(height) / 11;
  const double third = 1.0 / 3;
  // `room`: columns from the text's start to the next rule or text.
  auto at = [&](double col, double band, const QString& text, double room) {
    surface.setCurrentX(left + col * c);
    surface.setCurrentY(top + band * r);
    surface.printWithin(text, room * c);
  };

  surface.setDrawWidth(1);
  for (int k = 3; k <= 9; ++k) surface.line(left, top + k * r, left + width, top + k * r);
  for (int k = 0; k <= 9; ++k) surface.line(left + k * c, top + 3 * r, left + k * c, top + 9 * r);

  // Made once: a whole table prints thousands of heats.
  static const QString labels[] = {QStringLiteral("小组序号:"), QStringLiteral("赛道"), QStringLiteral("姓名"),
                                   QStringLiteral("单位"),      QStringLiteral("编码"), QStringLiteral("成绩"),
                                   QStringLiteral("名次"),      QStringLiteral("备注:")};
  static const QString laneNumbers[] = {QStringLiteral(" 1"), QStringLiteral(" 2"), QStringLiteral(" 3"),
                                        QStringLiteral(" 4"), QStringLiteral(" 5"), QStringLiteral(" 6"),
                                        QStringLiteral(" 7"), QStringLiteral(" 8")};
  // The heading label runs up to the heat number, the remark label up to
  // the remark, the row labels up to the first lane's rule.
  for (int i = 0; i < 8; ++i) at(0.25, 2 + i + third, labels[i], i == 0 ? 1.5 : i == 7 ? 1 : 0.75);

  at(1.75, 2.25, heatCell(grid[0][1]), 1.5);
  if (!remark.isEmpty()) at(1.25, 9 + third, remark, 9 - 1.25);

  for (int lane = 1; lane <= 8; ++lane) at(lane + third, 3 + third, laneNumbers[lane - 1], 1 - third);

  at(3.25, 2.25, QStringLiteral("项目:"), 0.75);
  at(5.25, 2.25, QStringLiteral("分组:"), 0.75);
  at(7.25, 2.25, QStringLiteral("属性:"), 0.75);
  at(4, 2.25, heatCell(grid[0][2]), 1.25);
  at(6, 2.25, heatCell(grid[0][3]), 1.25);
  at(8, 2.25, heatCell(grid[0][4]), 1);

  for (int row = 1; row <= 5; ++row)
    for (int lane = 1; lane <= 8; ++lane) at(lane + 0.2, row + 3 + third, heatCell(grid[row][lane]), 0.8);
}

void fitHeatTableFont(platform::PrintSurface& surface, double tableWidth) {
  const double room = tableWidth / 9 * 0.8;
  const QString sixWide = QStringLiteral("运动员姓名栏");
  while (surface.fontSize() > 4 && surface.textWidth(sixWide) > room) surface.setFontSize(surface.fontSize() - 0.5);
}

}  // namespace common
