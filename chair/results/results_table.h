#pragma once
// The athletes' results table (the entries' working copy as frmBaoming shows
// it): column widths, the resize rule of its step buttons, its sorts, the
// clearing of every result, and its export sheets.
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "platform/db/recordset.h"
#include "platform/workbook/workbook.h"

namespace chair::results {

inline const QString kResultsSheet = QStringLiteral("运动员成绩表");
inline const QString kResultsCaption = QStringLiteral("运动员成绩表");

inline const QString kResultsNotice = QStringLiteral(
    "提示：完成本表的成绩和总分操作之前必须进行四项确认：1 在输入菜单下确认“项目”表； 2 确认“计分规定”表；"
    "3 对主席台统计表数据进行“校验”操作；4 在输出菜单下检查“赛程进度”表，确保主席台统计表内已汇总所有径赛项目组的决赛记录。"
    "然后按顺序执行以下五步操作，才能汇总团体总分（详见本窗口帮助菜单）：");
inline const QString kFindPrompt = QStringLiteral("输入要寻找的运动员姓名:");
inline const QString kClearQuestion = QStringLiteral(
    "本操作将表内的“全能成绩”“全能分”“最后成绩”“名次”“得分”“加分”“记录”“奖牌”“总分”共9个栏目的所有数据清空（零）,继续吗？");
inline const QString kStored = QStringLiteral("已保存表内数据！");
inline const QString kStoreFailed = QStringLiteral("报名表未能写入数据库，修改仍保留在报名表中。");
inline const QString kTableEmpty = QStringLiteral("表为空！");
inline const QString kExportOrderQuestion = QStringLiteral("按单位排序吗？点“是”按单位排序，“否”则按项目排序。");

// "合计人次:" and the count.
QString rowCountText(int rows);
// The six paragraphs of "帮助(&H)", joined by two line breaks.
QString resultsHelpText();

// The step buttons, in step order: name, caption, tooltip.
struct StepButton {
  const char* name;
  QString caption;
  QString toolTip;
};
QList<StepButton> stepButtons();

// Widths of grid columns 0 to 10 for a grid `gridWidth` twips wide.
std::array<float, 11> setColumnWidths(float gridWidth);
// The narrowing that follows: 3 by 0.6, 6 by `factor6` (0.8 at the load, 0.6
// after "刷新保存"), then 1 to 4 by 0.7, each on the width it has then.
void narrowColumns(QList<float>& widths, float factor6);

// Resize rule: the grid (and notice) width and the widths of the five step
// buttons for a window `windowWidth` wide.
struct StepLayout {
  float gridWidth;
  std::array<float, 5> buttonWidths;
};
StepLayout stepLayout(float windowWidth);

// The eleven sorts in menu order: menu name, caption, sort.
struct ResultsSort {
  const char* name;
  QString caption;
  db::Sort keys;
};
QList<ResultsSort> resultsSorts();

// Sets the nine result fields of every row to their cleared values, in the
// current order; the changes stay pending. Returns the rows cleared.
int clearResults(db::Recordset& rs);
// The same values written straight into the table in one transaction, the
// working copy then holding them as stored and left past its last row as the
// clearing walk leaves it; refused (nothing changed, lastError() tells why)
// while other changes are pending or when the write fails.
bool clearStoredResults(db::Recordset& rs);

// The export of the whole working copy in its current order, framed from the
// header to the last row and left selected.
workbook::Workbook allResultsWorkbook(const db::Recordset& rs);
// The rows whose `field` equals `value` exactly; the frame takes in two empty
// rows below the last one written.
workbook::Workbook subsetResultsWorkbook(const db::Recordset& rs, const QString& field, const QString& value);

// One of the three one-subset exports.
struct SubsetExport {
  QString prompt;
  QString field;
  QString refusal;
};
SubsetExport groupExport();
SubsetExport eventExport();
SubsetExport unitExport();

}  // namespace chair::results
