#pragma once
// The round summary 赛次汇总: every lane of every heat of one finished round
// of an event and group, one row each, compiled from the statistics table
// 比赛进程. The qualifiers for the next round are marked in it.
#include <QString>
#include <QVector>

#include <array>

#include "chair/heats/heat_rows.h"
#include "common/place_rule.h"
#include "platform/db/recordset.h"

namespace chair::qualification {

using heats::Text;

// A row of 赛次汇总, in the table's column order.
struct SummaryRow {
  Text heatNumber;  // 小组序号
  Text unit;        // 单位
  Text name;        // 姓名
  Text result;      // 成绩
  Text bib;         // 编码
  Text place;       // 小组名次: "0" when the lane has no place
  Text mark;        // 录取: "N" compiled, "Y" qualified, "Yb" topped up, "" cleared

  bool operator==(const SummaryRow&) const = default;
};
inline constexpr int kSummaryFields = 7;
inline constexpr int kMarkColumn = 6;

// A row of the statistics table 比赛进程 by position: 小组序号, 项目码, 组码,
// 属性, then lanes 1-8 of names, results, units, bibs and places.
inline constexpr int kStatisticsFields = 44;
struct StatisticsRow {
  std::array<Text, kStatisticsFields> f;

  const Text& heatNumber() const { return f[0]; }
  const Text& event() const { return f[1]; }
  const Text& group() const { return f[2]; }
  const Text& round() const { return f[3]; }
  const Text& name(int lane) const { return f[3 + lane]; }  // lanes 1..8
  const Text& result(int lane) const { return f[11 + lane]; }
  const Text& unit(int lane) const { return f[19 + lane]; }
  const Text& bib(int lane) const { return f[27 + lane]; }
  const Text& place(int lane) const { return f[35 + lane]; }
};
// The rows of the recordset's view, in view order.
QVector<StatisticsRow> readStatistics(const db::Recordset& rs);

// The round to compile: event, group and round, each already trimmed.
struct RoundKey {
  QString event;
  QString group;
  QString round;
};

// Eight summary rows for every heat of the round, in the order the heats are
// given, lanes 1 to 8. A heat belongs to the round when its trimmed 属性,
// 组码 and 项目码 equal the key character for character (letter case and
// character width count); a Null field never matches. Values are trimmed;
// a Null lane value becomes "0", a Null heat number stays Null. Every row is
// marked "N".
QVector<SummaryRow> compileRound(const QVector<StatisticsRow>& heats, const RoundKey& key);

// A result under a numeric picture such as "00.00": the number the text
// begins with (0 when it begins with none), padded to the picture's integer
// places (more digits are kept) and rounded to its decimals.
QString maskResult(const QString& result, const QString& mask);
// Every result that is not Null under the mask.
void maskResults(QVector<SummaryRow>& rows, const QString& mask);
// The results of rows compiled by compileRound (eight lanes to a heat) that
// are no plain number, heat and lane, in row order: under a mask "2:10.00"
// would become 002.00 and "130,5" 130.00, which the sorts and the marking
// then take for results. Empty and "0" are no result, and numbers.
QList<common::UnreadableResult> unmaskableResults(const QVector<SummaryRow>& rows);
// The refusal of 编 汇 when a result of the round is no number.
QString unmaskableMessage(const QList<common::UnreadableResult>& found);

// The result masks offered, in their order.
QStringList resultMasks();

// ---- the table ----

// The rows of the summary recordset's view, with their bookmarks, in view
// order.
struct SummaryTable {
  QVector<SummaryRow> rows;
  QVector<db::Bookmark> bookmarks;
};
SummaryTable readSummary(const db::Recordset& rs);

// Appends the rows to 赛次汇总 in one transaction.
bool appendSummary(const QString& connString, const QVector<SummaryRow>& rows, QString* error);

// Writes the marks (one per row of `before`, in its order) whose value
// differs from the row's stored mark, in one transaction, then `rs` reads the
// table again in its order (its sort stays). On failure nothing is written
// and *error tells why.
bool storeMarks(db::Recordset& rs, const SummaryTable& before, const QVector<Text>& marks, QString* error);

}  // namespace chair::qualification
