#pragma once
// The query window's conditions on the fields of 运动员, the statement they
// make, and the result workbook. A condition is kept as field, kind and
// values; its text is only what the user reads. The statement binds every
// value and names only the table's own columns.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

#include "platform/workbook/workbook.h"

namespace db {
class Recordset;
}

namespace chair::reports {

inline const QString kQuerySheet = QStringLiteral("结果表");

enum class ConditionKind { Equals, Contains, Between };

struct QueryCondition {
  QString field;
  ConditionKind kind = ConditionKind::Equals;
  QString value;  // the value, or the lower bound
  QString upper;  // the upper bound of Between
  bool operator==(const QueryCondition&) const = default;
};

// "E = 'v'", "E like '%v%'", "E Between a and b".
QString conditionText(const QueryCondition& c);

// The fields whose values are quantities, the only ones Between is offered for.
bool isQuantityField(const QString& field);

// A Between bound: a plain number once trimmed.
bool isNumberText(const QString& text);

// An SQL condition true for a value of field `f` (a quoted name) that is a
// number: stored as one, or text that is a plain number. Between compares
// only such values, so "2:10.00" is never 2 nor "4.5米" 4.5.
QString plainNumberSql(const QString& f);

// "select <columns joined by ','> from 运动员 where <condition texts joined
// by ' and '>", as the window shows and remembers its query.
QString queryText(const QStringList& columns, const QList<QueryCondition>& conditions);

struct QueryStatement {
  QString sql;
  QVariantList binds;
  // The sort field was added after the shown columns, to sort by.
  bool sortColumnAdded = false;
};

// The statement for the columns and conditions; nullopt when a column or a
// condition's field is not one of `tableFields`. Equals compares text
// ignoring ASCII case; Contains matches the text literally (% and _ too);
// Between compares the field's value as a number and leaves out every
// value that is no plain number (blank ones among them). When `sortField`
// is given and not among the columns it is selected last, for the sort.
std::optional<QueryStatement> queryStatement(const QStringList& columns, const QList<QueryCondition>& conditions,
                                             const QStringList& tableFields, const QString& sortField = {});

// The number of rows the first-rows export writes for the box's text: the
// number it begins with, rounded up; nullopt unless it is above 0 and below
// 10000.
std::optional<int> exportRowLimit(const QString& box);

// Sheet 结果表: row 1 the headings of columns 1..n (empty past `headings`),
// then the records from the first in the result's order, each field as its
// database type (columns past `shownColumns` empty), all of them or the
// first `limit`; the block from A1 centred with thin inner lines and a
// medium frame, and left selected.
workbook::Workbook queryWorkbook(const QStringList& headings, const db::Recordset& result, int shownColumns, int n,
                                 std::optional<int> limit, int* written = nullptr);

}  // namespace chair::reports
