#pragma once
// Bib numbering: every athlete gets the unit's two-digit code followed by a
// serial within the unit, and the same-name correction makes all rows of one
// name share the bib of the first of them. Both work out their changes from
// the rows in walk order; the window writes them into the working copy.
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

#include "chair/entries/entry_rows.h"

namespace chair::entries {

// Rule 1: boys odd serials, girls even, three digits. Rule 2: one serial per
// unit, two digits.
enum class NumberingRule { OddEven = 1, Plain = 2 };

// The question that chooses the rule.
QString numberingRulePrompt();
inline const QString kNumberingRuleTitle = QStringLiteral("选定编号规则");
// The answer "1" or "2" exactly; nullopt for anything else.
std::optional<NumberingRule> numberingRuleOf(const std::optional<QString>& answer);
// "系统当前设定的 单位数是:  3     运动员分组数是 :  4 ..." shown before numbering.
QString numberingCountsMessage(int unitCount, int groupCount, int eventCount);

// The serial as it stands in the bib: rule 1 "001".."099","101"; rule 2 "01".."99","100".
QString serialText(NumberingRule rule, int serial);

struct NumberingOutcome {
  QVector<RowEdit> edits;
  QStringList messages;  // notices in the order the walk raised them
  bool stopped = false;  // a unit without code ended the walk
};

// Looks a unit's code up: the code trimmed, or nullopt when the unit is not
// in the unit table or has no code.
using UnitCodeLookup = std::function<std::optional<QString>(const QString& unit)>;

// Numbers the rows, given in 单位,姓名 order.
NumberingOutcome numberBibs(const EntryView& rows, NumberingRule rule,
                            const UnitCodeLookup& unitCode);

// Same-name correction over the rows in 姓名,项目码 order.
struct CorrectionOutcome {
  QVector<RowEdit> edits;       // only `id` set
  QString stopMessage;          // empty when the walk completed
  int stopIndex = -1;
};
CorrectionOutcome correctSameNameIds(const EntryView& rows);

inline const QString kCorrectionQuestion =
    QStringLiteral("将对报名表进行检查,如发现同名运动员,则将其编码改为同一编码,继续?");

}  // namespace chair::entries
