#pragma once
// The checks over the entries: consistency (same name, blank name, ID,
// units/events/groups against the catalogue) and the meet's limits (events
// per athlete, entrants per unit, event and group, combined events). None
// changes a row. Each works out, from the rows in walk order, the questions
// and notices the user is to see; runCheck() then asks them in order and
// stops at the first No.
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

#include "chair/entries/entry_rows.h"
#include "chair/vozer_module.h"

namespace chair::entries {

struct CheckStep {
  enum class Kind { Question, Notice } kind = Kind::Question;
  QString text;
  int index = -1;  // the row the step is about (position in walk order)
};

struct CheckPlan {
  QVector<CheckStep> steps;
  // Shown after the last step when the walk was complete or ended at a
  // notice that is followed by it.
  std::optional<QString> closing;
  // The row at which the walk stopped on a value that must not be empty.
  int stopIndex = -1;
};

// How a check ended when its plan was shown.
struct CheckRun {
  bool completed = false;  // every question answered Yes (closing shown if any)
  int stoppedAt = -1;      // row of the question answered No, or of a stop notice
};
// Asks the questions and shows the notices of `plan` through the prompter.
CheckRun runCheck(const CheckPlan& plan);

// ---- consistency checks -------------------------------------------------
// Rows in 姓名 order.
CheckPlan sameNameCheck(const EntryView& rows);
// Rows in ID,姓名 order.
CheckPlan idCheck(const EntryView& rows);
// Rows in the window's current order.
CheckPlan blankNameCheck(const EntryView& rows);
enum class CatalogueField { Unit, Event, Group };
CheckPlan catalogueCheck(const EntryView& rows, CatalogueField field,
                         const VozerModule& m);

// ---- limit checks ---------------------------------------------------------
// The limit typed into a box: the trimmed text's leading number (0 when it
// has none), rounded half to even; beyond the 16-bit range it takes the
// nearest bound.
int limitOf(const QString& typed);

inline const QString kEventLimitEmpty = QStringLiteral("输入限制项目数不能为空！");
inline const QString kEntrantLimitBad = QStringLiteral("人数不合理！");
inline const QString kCombinedAllowed = QStringLiteral("如果允许兼报其他项，则不需检查！");
inline const QString kLimitsDone = QStringLiteral("蒹项检查完毕,除已提示外，未发现超限！");
inline const QString kEntrantsDone = QStringLiteral("检查完毕,除已提示外，未发现超限！");
QString entrantLimitQuestion(int m);

// Rows in 姓名 order: an athlete may hold n + 1 counted rows.
CheckPlan eventCountCheck(const EntryView& rows, int n);
// Rows in 项目码,组码,单位 order: at most m rows per event, group and unit.
CheckPlan entrantCountCheck(const EntryView& rows, int m);
// Rows in 姓名 order: an athlete of a combined event enters nothing else.
CheckPlan combinedEventCheck(const EntryView& rows);

}  // namespace chair::entries
