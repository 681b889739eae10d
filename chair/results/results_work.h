#pragma once
// The rows a results step walks, with the fields it has written so far, and
// the edits that carry those fields into the working copy.
#include <QVariant>
#include <QVector>

#include "chair/results/results_steps.h"

namespace chair::results::detail {

// A result field: where a row holds it and which column an edit names.
struct ResultField {
  QVariant EntryRow::*row;
  entries::ResultColumn column;
};
using C = entries::ResultColumn;
inline constexpr ResultField kQnResult{&EntryRow::qnResult, C::QnResult};
inline constexpr ResultField kQnPoints{&EntryRow::qnPoints, C::QnPoints};
inline constexpr ResultField kFinalResult{&EntryRow::finalResult, C::FinalResult};
inline constexpr ResultField kPlace{&EntryRow::place, C::Place};
inline constexpr ResultField kPoints{&EntryRow::points, C::Points};
inline constexpr ResultField kBonus{&EntryRow::bonus, C::Bonus};
inline constexpr ResultField kRecord{&EntryRow::record, C::Record};
inline constexpr ResultField kMedal{&EntryRow::medal, C::Medal};
inline constexpr ResultField kTotal{&EntryRow::total, C::Total};

// An empty text that is stored as empty text, not as Null.
inline const QString kEmptyText = QStringLiteral("");

class Work {
 public:
  explicit Work(QVector<EntryRow> rows) : rows_(std::move(rows)) {
    // Own the rows now, so references to them stay valid while the step writes.
    rows_.detach();
    edits_.reserve(rows_.size() * 4);
  }
  int size() const { return rows_.size(); }
  // The row as the step has left it so far.
  const EntryRow& row(int i) const { return rows_[i]; }
  // Writes a field: the row reads the new value from now on and an edit
  // carries it. A field that already holds the value, of the same type,
  // needs no edit.
  void set(int i, const ResultField& f, const QVariant& v) {
    QVariant& now = rows_[i].*f.row;
    if (now.isNull() == v.isNull() && now.typeId() == v.typeId() && now == v) return;
    now = v;
    edits_.append(entries::ResultEdit{i, f.column, v});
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
  QVector<entries::ResultEdit> edits_;
};

// The numeric value of a text, or of a result field (its number, or its text
// read as a plain number); 0 for Null, blank text or text that is no plain
// number, which the steps refuse before they read it.
double numberOf(const Value& v);
double numberOf(const QVariant& v);

}  // namespace chair::results::detail
