#pragma once
// The row checks of the statistics table: one heat against itself and the
// entries, and every final against the rule of one final per event and group.
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantList>

namespace db {
class Recordset;
}

namespace chair {

// The entries read once, counted by the keys the checks look up (event,
// group, name, then unit, then bib); text compared ignoring ASCII case, a
// Null field matching nothing.
class EntryIndex {
 public:
  // False with `error` set when 运动员 cannot be read. With `looked` (from
  // finalLookups()), only the entries of those events, groups and names are
  // counted: the counts of any other read 0.
  bool load(const QString& connString, QString* error, const QSet<QString>* looked = nullptr);
  int count(const QString& event, const QString& group, const QString& name) const;
  int count(const QString& event, const QString& group, const QString& name, const QString& unit) const;
  int count(const QString& event, const QString& group, const QString& name, const QString& unit,
            const QString& bib) const;

 private:
  QHash<QString, int> byName_, byUnit_, byBib_;
};

// Runs the check of one row (44 values) with its reports and questions.
// False when it ended early: a refusal or a No.
bool checkHeatRow(const QVariantList& row, const EntryIndex& entries);

// The number of final rows of each event and group, as stored.
class FinalsCount {
 public:
  bool load(const QString& connString, QString* error);
  int count(const QVariant& event, const QVariant& group) const;

 private:
  QHash<QString, int> counts_;
};

// The event, group and name of every entry checkAllFinals() can look up in
// `table`: each athlete of its final rows, in the final's event and, for a
// combined event's part, in the whole event.
QSet<QString> finalLookups(const db::Recordset& table);

// Walks the table in its current order: checks every final row and reports,
// for every row, an event and group with more than one final. Leaves the
// table past its last row.
void checkAllFinals(db::Recordset& table, const EntryIndex& entries, const FinalsCount& finals);

// The report for an event and group with more than one final.
QString duplicateFinalsReport(const QString& event, const QString& group);

}  // namespace chair
