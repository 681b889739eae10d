#pragma once
// Recording sheets for a pooled heat (小组序号 holding "SP": up to 24
// athletes without lanes): the heat's athletes, bib and name in slot order,
// beside empty result cells laid out for one of four kinds of event, and a
// place box for the first eight.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

#include "platform/workbook/workbook.h"

namespace db {
class Recordset;
}

namespace chair::checkin {

inline const QString kNoRowSelected = QStringLiteral("没有选定行！");
inline const QString kOneRowOnly = QStringLiteral("一次只能选定一行！");
inline const QString kNotPooledHeat = QStringLiteral("不是特殊小组，不需要打印检录名单！");
inline const QString kKindTitle = QStringLiteral("询问处理方式");
inline const QString kKindPrompt = QStringLiteral(
    "针对选定小组，可以进行不同的打印处理。请在下面的文本框里输入选项：长跑类输入1；跳高类输入2；跳远类输入3；投掷类输入4。");
inline const QString kKindWrong = QStringLiteral("输入错误！1，2，3，4中选一项，请重输！");

inline constexpr int kPooledSlots = 24;

struct PooledSlot {
  QString bib;   // trimmed; empty for an empty slot
  QString name;  // empty when the bib is empty or no entry carries it
  bool operator==(const PooledSlot&) const = default;
};

// Each trimmed ID of the entries, in their current order, to the trimmed 姓名
// of its first row (empty when that 姓名 is Null). One pass; the current row
// does not move.
QHash<QString, QString> entryNamesByBib(const db::Recordset& entries);

// The 24 slotList of a heat row given by field position: slot k is position k + 3.
QVector<PooledSlot> pooledHeatSlots(const QStringList& heatFields, const QHash<QString, QString>& names);

// True when the heat number marks a pooled heat ("SP", capitals only).
bool isPooledHeatNumber(const QString& heatNumber);

// The answer to the kind question: kind 1 to 4; wrong when the answer is not
// part of the text "1234" (which gets kKindWrong); neither for the rest (the
// empty answer, Cancel, "12", "1234"), which ends without a word.
struct PooledKindAnswer {
  int kind = 0;
  bool wrong = false;
};
PooledKindAnswer pooledSheetKind(const std::optional<QString>& answer);

// Sheet name and title of a kind (1 to 4).
QString pooledSheetName(int kind);
QString pooledSheetTitle(int kind);

// The recording sheet of the kind for the slotList, as the workbook's only sheet.
workbook::Workbook pooledHeatWorkbook(int kind, const QVector<PooledSlot>& slotList);

}  // namespace chair::checkin
