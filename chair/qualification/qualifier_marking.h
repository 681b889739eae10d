#pragma once
// Marking the qualifiers of a compiled round: by result, by heat place, by
// heat place topped up by result, or by hand; clearing the marks; counting
// the qualifiers for the hand-over to the next-round heat builder. Each rule
// takes the summary rows in the order the window shows them and gives back
// the new marks, one per row in the same order, or the refusal to show.
#include <QString>
#include <QVector>

#include "chair/qualification/round_summary.h"

namespace chair::qualification {

inline const QString kQualified = QStringLiteral("Y");
inline const QString kToppedUp = QStringLiteral("Yb");
// The sort the top-up leaves: marked rows first, then by ascending result.
inline const QString kTopUpSort = QStringLiteral("录取 desc,成绩");

enum class Rule {
  ByResult,         // the best N results over all heats
  ByPlace,          // the first K placed rows of each heat
  ByPlaceToppedUp,  // every row placed 1 to K, then the B smallest other results
  ByHand            // marks typed into the grid
};

// The texts of the count boxes.
struct MarkingCounts {
  QString byResult;     // N
  QString byPlace;      // K
  QString toppedPlace;  // K of the top-up rule
  QString topUp;        // B
};

struct Marking {
  QString refusal;      // the message to show; the marks are then unchanged
  QVector<Text> marks;  // one per row
  QString sortText;     // the sort the rows are to be shown in; empty: as they are
  bool ok() const { return refusal.isEmpty(); }
};

// True when some row's mark is exactly "Y": marking again would mix two
// runs, so "录 取" refuses and disables itself until the marks are cleared.
bool holdsQualifierMark(const QVector<SummaryRow>& rows);
inline const QString kClearMarksFirst = QStringLiteral("请先清除已录取符号！");

// A result that qualifies: a plain number above 0 ("2:10.00" and "12,5" do
// not).
bool hasResult(const Text& result);

// The count boxes of "录 取": N of the rule by result, K of both place rules,
// B of the top-up.
enum class CountBox { ByResult, ByPlace, TopUp };

struct Count {
  QString refusal;  // the message to show when the box is blank or reads below 1
  double value = 0;
  bool ok() const { return refusal.isEmpty(); }
};

// A count box read as every rule reads it: from the number its text begins
// with (none reads 0; a full-width "２" is no number), N and B rounded half
// to even to 16 bits (0 when they do not fit), K as it stands. A blank box
// is refused with its own "…名额栏不能为空！"; a count below 1 would still
// mark the first row, or nobody, without a word, so it is refused quoting
// what was typed and telling how counts are typed.
Count readCountBox(CountBox box, const QString& text);

// Applies the rule to the rows (in the window's order under `sortText`).
// The guard is the caller's: it runs before any rule. The top-up walks the
// rows re-sorted by kTopUpSort, equal keys in stored order: `stored` gives
// each row's place in the table (its bookmark); empty, the rows are taken to
// be in stored order already.
Marking markQualifiers(Rule rule, const QVector<SummaryRow>& rows, const MarkingCounts& counts,
                       const QString& sortText, const QVector<db::Bookmark>& stored = {});

// The rows' indexes in the top-up's order: marks descending, then results
// ascending, as the table's sort orders texts (Chinese collation, letter case
// ignored, Null first), equal keys by `stored` (or index when empty).
QVector<int> topUpOrder(const QVector<SummaryRow>& rows, const QVector<Text>& marks,
                        const QVector<db::Bookmark>& stored = {});

// The marks after "清除录取": every mark that is not blank becomes "".
QVector<Text> clearedMarks(const QVector<SummaryRow>& rows);

// A qualifier for the hand-over and the heat builder: the mark holds a
// capital "Y" ("Y", "Yb"); "N", "", Null and a lower-case "y" do not.
bool isQualifier(const Text& mark);
int qualifierCount(const QVector<SummaryRow>& rows);

// The hand-over's question, from the texts of the event, group and round
// boxes as they stand.
QString handOverQuestion(const QString& event, const QString& group, const QString& round);
// "共有: " + the count as a signed number + " 名选手被录取。"
QString qualifierCountLabel(int count);

}  // namespace chair::qualification
