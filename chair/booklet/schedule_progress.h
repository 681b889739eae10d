#pragma once
// The schedule progress view's last pass: each planned cell of the grid told
// against the finals that stand in 比赛进程, with its colour.
#include <QColor>
#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

#include <optional>

#include "chair/booklet/time_grid.h"

namespace chair::booklet {

inline const QString kProgressLegend = QStringLiteral(
    "说明：绿色单元为已完成决赛项目组，红色单元为尚未完成决赛项目组,黄色为有问题的小组.如果有尚完成决赛的项目组或存在问题，"
    "则不能在运动员成绩表进行正确的成绩总分汇总！");
inline const QString kDuplicateFinals = QStringLiteral("主席台统计表内有决赛小组重复！请看黄色栏目。");

// The colours of the cells (the old colour values 0xFFFFFF, 255, 65280 and
// 65535 hold red in their low byte).
inline const QColor kNoPlanColour = QColor(255, 255, 255);
inline const QColor kNoFinalColour = QColor(255, 0, 0);
inline const QColor kFinalColour = QColor(0, 255, 0);
inline const QColor kDuplicateColour = QColor(255, 255, 0);

// The final rows of 比赛进程 (属性 "决赛") counted by event code and group.
class FinalCounts {
 public:
  struct Row {
    std::optional<QString> event, group, round;
  };
  explicit FinalCounts(const QVector<Row>& rows);
  int of(const QString& code, const QString& group) const;

 private:
  QHash<QPair<QString, QString>, int> counts_;
};

// Every row of 比赛进程 (项目码, 组码, 属性), read once.
std::optional<QVector<FinalCounts::Row>> readHeatResults(const QString& connString, QString* error);

struct ProgressCell {
  QString text;
  QColor colour;
  bool operator==(const ProgressCell&) const = default;
};

// A cell of the grid told against its number of final rows: an empty cell
// stays empty and white; a planned one reads "预定:<plan>/现在:未决赛" on red
// without a final, "…/现在:完成决赛" on green with one and on yellow with more.
ProgressCell progressCell(const QString& cellText, int finals);

// The pass over rows 1.. and groups 1..groupCount: the new texts and colours
// (colours[r][c], rows and columns as in the grid); true in *duplicate when
// a cell has more than one final.
QVector<QVector<QColor>> applyProgress(GridTexts& grid, int groupCount, const FinalCounts& finals, bool* duplicate);

}  // namespace chair::booklet
