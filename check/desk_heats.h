#pragma once
// The check-in desk's work on its heat table 预备进程, as plain functions the
// window calls and tests run without it: the order of the heats, the import
// of a check-in list file, the question before deleting, the two bib
// lookups, taking a received heat list in and writing the current heat out,
// the printed rows, the enlarged display's texts and the window's rules.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <array>

#include "common/checkin_list_import.h"
#include "common/heat_list_message.h"

namespace db {
class Recordset;
}

namespace check {

// ---- order ----

// Orders the heats by 小组序号 as text (digits before letters, an unpadded
// 12 after 100); an empty table is left unsorted. A recordset already in
// that order since its last requery is left as it is.
void sortHeats(db::Recordset& heats);

// ---- import ----

inline const QString kImportDialogTitle =
    QStringLiteral("将文本文件内容输入到预备进程,请指定文本文件路径和文件名:");
inline const QString kImportFilter = QStringLiteral("文本文件(*.txt)");
inline const QString kImportNotEmpty = QStringLiteral("先清空当前检录表才能进行导入！");
// "已完成 12条记录导入！"
QString importDoneMessage(int count);

// Adds every record of the check-in list file at `path` (28 values, by
// column position) as a new row of the heat table `heats` holds, in one
// transaction: all rows, or none when the file is refused, a write fails or
// the progress says stop (common::importCheckInList). The working copy then
// holds them as a read of the table would, in its order.
common::CheckInListImport importHeatRows(db::Recordset& heats, const QString& path,
                                         ui::Progress* progress = nullptr);

// ---- deletion ----

inline const QString kDeleteTitle = QStringLiteral("Edit records");
// "请慎重考虑，确认要删除检录表中所选的  3 个运动员吗?"
QString deletionQuestion(int count);

// ---- lookups ----

// The name or unit of the first lane, rows in the table's order and lanes 1
// to 8 in each, whose bib contains `bib` and whose name or unit is not Null
// (an empty text counts, and ends the walk). Empty for a blank bib, an empty
// or closed table, or no match.
QString IDtoName(const db::Recordset& heats, const QString& bib);
QString IDtoUnit(const db::Recordset& heats, const QString& bib);

// ---- heat list messages ----

inline const QString kUnknownSenderAction = QStringLiteral("添入检录表");
inline const QString kAddFailed = QStringLiteral("添入检录表失败，检录表未改变：");

struct ReceivedHeat {
  QString refusal;            // the message to show; nothing changes then
  int duplicatePosition = -1;  // the stored heat with the same number, for a duplicate
  QString round;              // what goes into TexLei
  QVariantList row;           // the 28 values of the new row, by position
  bool ok() const { return refusal.isEmpty(); }
};
// Checks the selected text of the receive box as one heat list message
// (a selected paragraph break counts as CR LF) and, when it is taken, builds
// the new row with names and units from the heats already stored.
ReceivedHeat readReceivedHeat(const db::Recordset& heats, const QString& selection);

// "确实要发送所选的第 12 小组名单吗？"
QString sendQuestion(const QString& heatBox);
// The current heat as the send box gets it, or the refusal to show.
common::HeatListWrite sendText(const QString& heatBox, const QString& eventBox, const QString& groupBox,
                               const QString& roundBox, const std::array<QString, 8>& bibBoxes);

// ---- printing ----

inline const QString kPrintNoneSelected = QStringLiteral("没有选择小组！");
inline const QString kPrintQuestion = QStringLiteral("将按所选的行打印出表格?");
inline const QString kPrintTitle = QStringLiteral("打印小组表");
// The current row's 28 fields as text (Null as empty), for the print grid.
QStringList currentHeatFields(const db::Recordset& heats);

// ---- the enlarged display ----

struct Show0Texts {
  QString heading;
  std::array<QString, 8> lanes;
  QString caption;
};
// "<event> <group> <heat> 小组", "n道:<name>" and "放大显示：<heading>".
Show0Texts show0Texts(const QString& event, const QString& group, const QString& heat,
                      const std::array<QString, 8>& names);

// ---- the main window's rules ----

// Places read after the proportional pass, in one unit (twips at the design
// size, pixels in the window).
struct DeskRuleInput {
  double width = 0;  // W, the window's width
  double nameTop = 0;
  double unitTop = 0, unitHeight = 0;
  double numbTop = 0, numbHeight = 0;
  double zuTop = 0, zuHeight = 0;
  double buttonTop = 0, buttonHeight = 0;
  double adcLeft = 0, adcWidth = 0;
  double gap = 50;  // the gap under the button row (50 twips)
};
struct DeskRules {
  double y3 = 0, y5 = 0, y4 = 0, y0 = 0;  // the separators' heights
  double lineRight = 0;                   // right end of every separator line
  double gridWidth = 0;                   // DGdm's width
};
DeskRules deskRules(const DeskRuleInput& in);

}  // namespace check
