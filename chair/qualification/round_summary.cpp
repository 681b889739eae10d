/*
 * Carries a round from the statistics rows into the summary table and writes qualifier marks back
 * to it. readStatistics and compileRound produce one summary row per lane; unmaskableResults
 * should be consulted before maskResults, which would otherwise reduce an unreadable result to its
 * leading number, and appendSummary stores the rows. Later readSummary returns the stored rows
 * with their bookmarks, and storeMarks uses these to find each row again.
 */
#include "chair/qualification/round_summary.h"

#include <QStringList>

#include <algorithm>

#include "chair/heats/heat_table.h"
#include "common/plain_number.h"
#include "common/window_util.h"
#include "platform/text/basic.h"

namespace chair::qualification {

using heats::textOf;
using heats::variantOf;

namespace {

const QString kSummaryTable = QStringLiteral("赛次汇总");

// Trimmed, with Null kept as Null.
Text trimmedOrNull(const Text& t) { return t ? Text(heats::trimmed(t)) : std::nullopt; }
// Trimmed, with Null read as "0".
Text trimmedOrZero(const Text& t) { return t ? Text(heats::trimmed(t)) : Text(QStringLiteral("0")); }

// Only the field is trimmed, so the wanted text must arrive trimmed. A Null field matches nothing,
// not even an empty key.
bool matches(const Text& field, const QString& wanted) {
  return field.has_value() && heats::trimmed(field) == wanted;
}

}  // namespace

QVector<StatisticsRow> readStatistics(const db::Recordset& rs) {
  QVector<StatisticsRow> out;
  const int n = rs.recordCount();
  // A recordset with fewer columns than expected leaves the remaining fields unset instead of
  // being read past its end.
  const int columns = std::min(kStatisticsFields, rs.fieldCount());
  out.reserve(n);
  for (int p = 0; p < n; ++p) {
    StatisticsRow row;
    for (int c = 0; c < columns; ++c) row.f[c] = textOf(rs.valueAt(p, c));
    out.append(row);
  }
  return out;
}

QVector<SummaryRow> compileRound(const QVector<StatisticsRow>& heats, const RoundKey& key) {
  QVector<SummaryRow> out;
  for (const StatisticsRow& heat : heats) {
    if (!matches(heat.round(), key.round) || !matches(heat.group(), key.group) ||
        !matches(heat.event(), key.event))
      continue;
    // Every matching heat gives exactly eight rows, empty lanes included, and unmaskableResults
    // derives lane numbers from that. An empty lane's values become "0", which the marking rules
    // treat as no result and no place.
    for (int lane = 1; lane <= 8; ++lane) {
      SummaryRow row;
      row.heatNumber = trimmedOrNull(heat.heatNumber());
      row.unit = trimmedOrZero(heat.unit(lane));
      row.name = trimmedOrZero(heat.name(lane));
      row.result = trimmedOrZero(heat.result(lane));
      row.bib = trimmedOrZero(heat.bib(lane));
      row.place = trimmedOrZero(heat.place(lane));
      row.mark = QStringLiteral("N");
      out.append(row);
    }
  }
  return out;
}

// Under "00.00", "9.8" becomes "09.80". Text such as "2:10.00" would be cut to 2 and come out as
// "02.00", which is why such results must be found beforehand.
QString maskResult(const QString& result, const QString& mask) { return basic::Format(basic::Val(result), mask); }

void maskResults(QVector<SummaryRow>& rows, const QString& mask) {
  for (SummaryRow& row : rows)
    if (row.result) row.result = maskResult(*row.result, mask);
}

// Needs the rows just as compileRound returned them, unsorted and complete, because the lane comes
// from the index: row 10 gives 10 % 8 + 1 = 3, the third lane of the second heat.
QList<common::UnreadableResult> unmaskableResults(const QVector<SummaryRow>& rows) {
  QList<common::UnreadableResult> found;
  for (int i = 0; i < rows.size(); ++i) {
    const Text& result = rows[i].result;
    if (!result || common::isEmptyOrPlainNumber(*result)) continue;
    found << common::UnreadableResult{common::heatLaneWhere(rows[i].heatNumber.value_or(QString()), i % 8 + 1),
                                      *result};
  }
  return found;
}

QString unmaskableMessage(const QList<common::UnreadableResult>& found) {
  return common::unreadableResultsMessage(found,
                                          QStringLiteral("编汇未作任何改动，请在主席台统计表中改正后再编汇！"));
}

// Masks with several digits before the point pad short results with zeros, giving them the common
// width that topUpOrder's text comparison depends on.
QStringList resultMasks() {
  return {QStringLiteral("0.0"),     QStringLiteral("0.00"),    QStringLiteral("00.0"),   QStringLiteral("00.00"),
          QStringLiteral("000.0"),   QStringLiteral("000.00"),  QStringLiteral("0000.0"), QStringLiteral("0000.00"),
          QStringLiteral("0000.000"), QStringLiteral("0"),      QStringLiteral("00"),     QStringLiteral("000"),
          QStringLiteral("0000")};
}

SummaryTable readSummary(const db::Recordset& rs) {
  SummaryTable t;
  const int n = rs.recordCount();
  t.rows.reserve(n);
  t.bookmarks.reserve(n);
  for (int p = 0; p < n; ++p) {
    SummaryRow row;
    // The pointers stand in the table's column order, the same order in which appendSummary lists
    // its values. A column moved in one must be moved in the other.
    Text* fields[kSummaryFields] = {&row.heatNumber, &row.unit, &row.name, &row.result,
                                    &row.bib,        &row.place, &row.mark};
    for (int c = 0; c < kSummaryFields && c < rs.fieldCount(); ++c) *fields[c] = textOf(rs.valueAt(p, c));
    t.rows.append(row);
    // Rows and bookmarks share an index. Reordering one list without the other would make
    // storeMarks write marks to the wrong rows.
    t.bookmarks.append(rs.bookmarkAt(p));
  }
  return t;
}

bool appendSummary(const QString& connString, const QVector<SummaryRow>& rows, QString* error) {
  QVector<QVariantList> values;
  values.reserve(rows.size());
  for (const SummaryRow& r : rows)
    values << QVariantList{variantOf(r.heatNumber), variantOf(r.unit),  variantOf(r.name), variantOf(r.result),
                           variantOf(r.bib),        variantOf(r.place), variantOf(r.mark)};
  return heats::appendRows(connString, kSummaryTable, values, error);
}

// `marks` must follow the row order of `before`. The edits go through a separate batch recordset
// and are sent together by updateBatch, so a row that fails earlier ends the run before anything
// is sent.
bool storeMarks(db::Recordset& rs, const SummaryTable& before, const QVector<Text>& marks, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  bool changed = false;
  // Looks for a first difference, so that an unchanged set of marks opens no batch. The view is
  // still read again and the call succeeds.
  for (int i = 0; i < marks.size() && i < before.rows.size() && !changed; ++i)
    changed = marks[i] != before.rows[i].mark;
  if (changed) {
    db::Recordset batch;
    if (!batch.open(rs.connString(), rs.tableName(), db::LockMode::Batch)) return fail(batch.lastError());
    for (int i = 0; i < marks.size() && i < before.rows.size(); ++i) {
      if (marks[i] == before.rows[i].mark) continue;
      // Rows are found by bookmark rather than by position, since the window may show them in a
      // sort that the batch recordset does not have.
      if (!batch.setBookmark(before.bookmarks[i])) return fail(batch.lastError());
      if (!batch.setValue(kMarkColumn, variantOf(marks[i])) || !batch.update()) return fail(batch.lastError());
    }
    if (!batch.updateBatch()) return fail(batch.lastError());
  }
  // The marks are stored: a view that cannot be read again is told as a
  // read, the grid keeping the old marks, and the store stands.
  common::requeryOrTell(rs);
  return true;
}

}  // namespace chair::qualification
