/*
 * Turns a list of conditions on 运动员 into two separate forms: a readable text, and an SQL statement
 * with bound values. The statement is given up as soon as a name is not one of the table's fields.
 * It holds no ORDER BY; a sort field is only selected along, for the caller to sort by. The last
 * step lays a result out as a bordered sheet, for all records or the first few.
 */
#include "chair/reports/entry_query.h"

#include <cmath>

#include "common/plain_number.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"

namespace chair::reports {

using workbook::CellRange;
using workbook::Line;
using workbook::Sheet;
using workbook::VAlign;

namespace {

// Doubles inner quotes, so a"b becomes "a""b". SQLite can take a quoted name that matches no
// column as a text literal, so queryStatement checks names against the table first.
QString quotedName(const QString& name) {
  QString n = name;
  n.replace(u'"', QStringLiteral("\"\""));
  return u'"' + n + u'"';
}

// The typed text as a pattern that matches only itself.
QString likeLiteral(const QString& text) {
  QString out;
  for (QChar c : text) {
    // The backslash is escaped as well, since it is the ESCAPE character of the pattern: 50%_a
    // becomes 50\%\_a.
    if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
    out += c;
  }
  return out;
}

}  // namespace

// Values go in as typed, without escaping. queryStatement does not use this text but builds its
// SQL from the conditions.
QString conditionText(const QueryCondition& c) {
  switch (c.kind) {
    case ConditionKind::Equals:
      return c.field + QStringLiteral(" = '") + c.value + u'\'';
    case ConditionKind::Contains:
      return c.field + QStringLiteral(" like '%") + c.value + QStringLiteral("%'");
    case ConditionKind::Between:
      return c.field + QStringLiteral(" Between ") + c.value + QStringLiteral(" and ") + c.upper;
  }
  return {};
}

bool isQuantityField(const QString& field) {
  static const QStringList quantities{"加分", "全能成绩", "全能分", "最后成绩", "得分", "总分"};
  return quantities.contains(field);
}

bool isNumberText(const QString& text) { return common::readPlainNumber(text).has_value(); }

QString plainNumberSql(const QString& f) {
  // The plain-number reader's rule in SQL, for values stored as text: spaces
  // trimmed, a sign in front at most, then only digits and one point at most,
  // and a digit. A number the column stores as one takes part as it is.
  const QString t = QStringLiteral("trim(%1)").arg(f);
  // Removes one sign at most: "-4.5" leaves "4.5", while "+-5" leaves "-5", which the test for
  // other characters then refuses.
  const QString rest =
      QStringLiteral("(CASE WHEN substr(%1, 1, 1) IN ('+', '-') THEN substr(%1, 2) ELSE %1 END)").arg(t);
  // The three GLOB tests ask for a digit, for nothing but digits and points, and for fewer than
  // two points: "." fails the first, "4.5米" the second, "1.2.3" the third. Null and blob values
  // fall to ELSE 0.
  return QStringLiteral("(CASE typeof(%1) WHEN 'integer' THEN 1 WHEN 'real' THEN 1 WHEN 'text' THEN "
                        "(%2 GLOB '*[0-9]*' AND %2 NOT GLOB '*[^0-9.]*' AND %2 NOT GLOB '*.*.*') ELSE 0 END)")
      .arg(f, rest);
}

QString queryText(const QStringList& columns, const QList<QueryCondition>& conditions) {
  QStringList texts;
  for (const QueryCondition& c : conditions) texts << conditionText(c);
  return QStringLiteral("select ") + columns.join(u',') + QStringLiteral(" from 运动员 where ") +
         texts.join(QStringLiteral(" and "));
}

std::optional<QueryStatement> queryStatement(const QStringList& columns, const QList<QueryCondition>& conditions,
                                             const QStringList& tableFields, const QString& sortField) {
  QueryStatement st;
  QStringList selected;
  for (const QString& c : columns) {
    if (!tableFields.contains(c)) return std::nullopt;
    selected << quotedName(c);
  }
  // Appended last, so the shown columns keep their positions in the result.
  if (!sortField.isEmpty() && !columns.contains(sortField)) {
    if (!tableFields.contains(sortField)) return std::nullopt;
    selected << quotedName(sortField);
    st.sortColumnAdded = true;
  }
  // Placeholders and binds are added in step, condition by condition; Between adds two. A new kind
  // must keep that order, or values reach the wrong field.
  QStringList where;
  for (const QueryCondition& c : conditions) {
    if (!tableFields.contains(c.field)) return std::nullopt;
    const QString f = quotedName(c.field);
    switch (c.kind) {
      case ConditionKind::Equals:
        where << f + QStringLiteral(" = ? COLLATE NOCASE");
        st.binds << c.value;
        break;
      case ConditionKind::Contains:
        where << f + QStringLiteral(" LIKE ? ESCAPE '\\'");
        st.binds << u'%' + likeLiteral(c.value) + u'%';
        break;
      case ConditionKind::Between:
        where << QStringLiteral("(%1 AND CAST(%2 AS REAL) BETWEEN ? AND ?)").arg(plainNumberSql(f), f);
        // A bound that is no plain number would count as 0, so callers should test both with
        // isNumberText first.
        st.binds << common::readPlainNumber(c.value).value_or(0) << common::readPlainNumber(c.upper).value_or(0);
        break;
    }
  }
  st.sql = QStringLiteral("select ") + selected.join(u',') + QStringLiteral(" from 运动员");
  // Without conditions the statement selects every row.
  if (!where.isEmpty()) st.sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
  return st;
}

std::optional<int> exportRowLimit(const QString& box) {
  // "2.3" gives 3 and "0.5" gives 1; a text that begins with no number reads as 0 and gives
  // nullopt.
  const double n = basic::Val(basic::Trim(box));
  if (!(n > 0 && n < 10000)) return std::nullopt;
  return int(std::ceil(n));
}

workbook::Workbook queryWorkbook(const QStringList& headings, const db::Recordset& result, int shownColumns, int n,
                                 std::optional<int> limit, int* written) {
  workbook::Workbook book;
  Sheet& sheet = book.addSheet(kQuerySheet);
  sheet.setDefaultVAlign(VAlign::Center);
  for (int i = 1; i <= n && i <= headings.size(); ++i) sheet.setText(1, i, headings[i - 1]);
  const int records = limit ? std::min(*limit, result.recordCount()) : result.recordCount();
  const int columns = std::min(n, shownColumns);
  // Records count from 0 and sheet rows from 1 with the heading on row 1, so record 0 goes to row
  // 2.
  for (int p = 0; p < records; ++p)
    for (int c = 0; c < columns; ++c) sheet.setValue(p + 2, c + 1, result.valueAt(p, c));
  if (written) *written = records;
  // With no column the block is A1 alone.
  const CellRange block(1, 1, n > 0 ? records + 1 : 1, std::max(1, n));
  // The frame follows n, not the filled columns: 5 records and n = 3 give A1:C6 even when fewer
  // columns are shown.
  sheet.setCentredBorders(block, Line::Medium, Line::Thin, Line::Thin);
  sheet.setSelection(block);
  return book;
}

}  // namespace chair::reports
