#pragma once
// The rows a results step walks, with the fields it has written so far, and
// the edits that carry those fields into the working copy.
#include <QVariant>
#include <QVector>

#include "chair/results/results_steps.h"

namespace chair::results::detail {

// A result field: where a row holds it and where an edit carries it.
struct ResultField {
  Value EntryRow::*row;
  std::optional<QVariant> RowEdit::*edit;
};
inline constexpr ResultField kQnResult{&EntryRow::qnResult, &RowEdit::qnResult};
inline constexpr ResultField kQnPoints{&EntryRow::qnPoints, &RowEdit::qnPoints};
inline constexpr ResultField kFinalResult{&EntryRow::finalResult, &RowEdit::finalResult};
inline constexpr ResultField kPlace{&EntryRow::place, &RowEdit::place};
inline constexpr ResultField kPoints{&EntryRow::points, &RowEdit::points};
inline constexpr ResultField kBonus{&EntryRow::bonus, &RowEdit::bonus};
inline constexpr ResultField kRecord{&EntryRow::record, &RowEdit::record};
inline constexpr ResultField kMedal{&EntryRow::medal, &RowEdit::medal};
inline constexpr ResultField kTotal{&EntryRow::total, &RowEdit::total};

// An empty text that is stored as empty text, not as Null.
inline const QString kEmptyText = QStringLiteral("");

class Work {
 public:
  // The rows are copied at once, so references to them stay valid while the
  // step writes.
  explicit Work(const QVector<EntryRow>& rows) : rows_(rows), editOf_(rows.size(), -1) {
    rows_.detach();
  }
  int size() const { return rows_.size(); }
  // The row as the step has left it so far.
  const EntryRow& row(int i) const { return rows_[i]; }
  // Writes a field: the row reads the new value from now on (as the working
  // copy would give it back) and the row's edit carries it.
  void set(int i, const ResultField& f, const QVariant& v) {
    rows_[i].*f.row = v.isNull() ? Value{} : Value{v.toString()};
    if (editOf_[i] < 0) {
      editOf_[i] = edits_.size();
      RowEdit e;
      e.index = i;
      edits_.append(e);
    }
    edits_[editOf_[i]].*f.edit = v;
  }
  // The outcome so far: what was written, nothing else.
  StepOutcome outcome() const {
    StepOutcome o;
    o.edits = edits_;
    return o;
  }
  // Stopped at row `at` (-1: outside the walk) with `message` (empty: silent).
  StepOutcome stop(const QString& message, int at, bool sorted) const {
    StepOutcome o = outcome();
    o.message = message;
    o.stopIndex = at;
    o.sorted = sorted;
    return o;
  }
  // Ran to its end.
  StepOutcome done(const QString& message, bool sorted) const {
    StepOutcome o = outcome();
    o.completed = true;
    o.message = message;
    o.sorted = sorted;
    return o;
  }

 private:
  QVector<EntryRow> rows_;
  QVector<int> editOf_;
  QVector<RowEdit> edits_;
};

// The numeric value of a field's trimmed text (0 for Null or no number).
double numberOf(const Value& v);

}  // namespace chair::results::detail
