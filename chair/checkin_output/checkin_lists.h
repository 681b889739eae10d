#pragma once
// Printing heat rows as check-in lists: one table per heat, laid out on the
// pages as the list's kind says, through the chair's one print choice (a
// printer, or a PDF file when there is none).
#include <QString>
#include <QStringList>
#include <QVector>

#include "common/heat_list_print.h"
#include "platform/text/basic.h"

namespace chair::checkin {

inline const QString kNoHeatSelected = QStringLiteral("没有选择小组！");
inline const QString kPrintHeatsTitle = QStringLiteral("打印小组表");
inline const QString kPrintAskFirst = QStringLiteral("将按所选的行打印出表格,成绩栏内容是否打印?");
inline const QString kPrintAskResults = QStringLiteral("是否打印各录取选手的成绩和名次?");

// Asked before the first-round lists print only some of the table's heats.
inline QString partialPrintQuestion(int selected, int heats) {
  return QStringLiteral("表内共") + basic::Str(heats) + QStringLiteral(" 个小组，将只打印选定（高亮显示）的") +
         basic::Str(selected) +
         QStringLiteral(" 个小组的检录表，继续吗？若要打印全部小组，请回答“否”，全选表内各行后再打印。");
}

// The heat lists print through the routine the check-in desk shares.
using common::drawHeatLists;
using common::printHeatLists;

}  // namespace chair::checkin
