#pragma once
// Combined-event sub-entries: a combined event is entered once per athlete;
// the split adds one row per sub-event (code "combined%sub"), the merge takes
// them away again while none of them holds points.
#include <QString>
#include <QVector>

#include "chair/entries/entry_rows.h"
#include "chair/vozer_module.h"

namespace chair::entries {

inline const QString kSplitQuestion = QStringLiteral(
    "该项操作将表内的全能项报名扩展出各相应子项报名，请慎重操作，正确的方法是当所有的全能总项都报名完毕后，"
    "才在最后进行一次性扩展！继续吗？");
inline const QString kMergeQuestion = QStringLiteral(
    "该项操作将删去表内的全能子项报名，请慎重操作，一旦有比赛成绩写入表内则不能进行此项删除！继续吗？");
inline const QString kMergePointsPresent = QStringLiteral("全能子项已有成绩，不能删除！");
inline const QString kMergeWarning =
    QStringLiteral("删除操作如果有异常出错，则关闭程序后重新运行即可！");

// The catalogue's combined events as the split needs them; the refusal text
// when they cannot be used ("当前全能项目数为0!..." and the like), else empty.
QString combinedCatalogueFault(const VozerModule& m);

// The rows the split appends, in the order it appends them, for the rows in
// 姓名,项目码 order. A combined entry known to the catalogue is split unless
// its athlete (same trimmed name) already has a row whose code begins with the
// combined code and "%"; an athlete is split once per combined event.
QVector<EntryRow> planSplit(const EntryView& rows, const VozerModule& m);

// "共完成  3 个全能项目的子项报名！"
QString splitDoneMessage(int allRoundCount);

// The merge: the first sub-entry row holding 全能分 (index), or -1; the
// indexes of every sub-entry row.
struct MergePlan {
  int pointsRow = -1;
  QVector<int> subRows;
};
MergePlan planMerge(const EntryView& rows);
// "共有  12 行全能子项，都删除吗？"
QString mergeCountQuestion(int n);

}  // namespace chair::entries
