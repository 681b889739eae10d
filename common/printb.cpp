#include "common/printb.h"

#include "platform/print/print_surface.h"

namespace common {

QString heatCell(const QString& text) {
  QString cell = text.left(kHeatCellWidth);
  // Never keep half of a character that needs two code units.
  if (!cell.isEmpty() && cell.back().isHighSurrogate()) cell.chop(1);
  return cell.leftJustified(kHeatCellWidth, QLatin1Char(' '));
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
  auto at = [&](double col, double band, const QString& text) {
    surface.setCurrentX(left + col * c);
    surface.setCurrentY(top + band * r);
    surface.print(text);
  };

  surface.setDrawWidth(1);
  for (int k = 3; k <= 9; ++k) surface.line(left, top + k * r, left + width, top + k * r);
  for (int k = 0; k <= 9; ++k) surface.line(left + k * c, top + 3 * r, left + k * c, top + 9 * r);

  static const char* const labels[] = {"小组序号:", "赛道", "姓名", "单位",
                                       "编码",      "成绩", "名次", "备注:"};
  for (int i = 0; i < 8; ++i) at(0.25, 2 + i + third, QString::fromUtf8(labels[i]));

  at(1.75, 2.25, heatCell(grid[0][1]));
  if (!remark.isEmpty()) at(1.25, 9 + third, remark);

  for (int lane = 1; lane <= 8; ++lane) at(lane + third, 3 + third, QStringLiteral(" %1").arg(lane));

  at(3.25, 2.25, QStringLiteral("项目:"));
  at(5.25, 2.25, QStringLiteral("分组:"));
  at(7.25, 2.25, QStringLiteral("属性:"));
  at(4, 2.25, heatCell(grid[0][2]));
  at(6, 2.25, heatCell(grid[0][3]));
  at(8, 2.25, heatCell(grid[0][4]));

  for (int row = 1; row <= 5; ++row)
    for (int lane = 1; lane <= 8; ++lane) at(lane + 0.2, row + 3 + third, heatCell(grid[row][lane]));
}

}  // namespace common
