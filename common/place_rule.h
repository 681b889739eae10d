#pragma once
// Places of the lanes of one heat: smaller results place first in a track
// event, bigger ones in a field event; equal results share a place and the
// next result takes the next place (1, 1, 2).
//
// Lists are indexed from 1: position 0 is never read, positions 1..n hold
// lanes 1..n (the chair passes n = 8).
#include <QString>
#include <QStringList>

namespace common {

// Which results place first: times (track events) or distances and heights
// (field events).
enum class PlaceOrder { SmallerFirst, BiggerFirst };

// The place of lane `intX` (1..n) among the results strArr[1..n], where
// n = strArr.size() - 1.
//  - Every value is held in single precision, the asked lane's included, so
//    a lane always matches its own result.
//  - Empty texts and values of 0 or below are no result: they all count as 0
//    and share place 1, ahead of every positive result; a positive result
//    never matches them.
//  - A result less than 0.001 above a smaller, different result takes that
//    result's place, yet still counts as a value of its own for the places
//    after it (10.0001, 10.0005, 11 -> 1, 1, 3).
// Bigger first, the same holds mirrored: no-result lanes share the last
// place, after every positive result, and a result less than 0.001 below a
// bigger one takes that result's place.
// Throws std::out_of_range when n < 2 or intX is not in 1..n.
int minci(int intX, const QStringList& strArr, PlaceOrder order = PlaceOrder::SmallerFirst);

// True when `result` gives a lane no place: empty once trimmed, or a numeric
// value of 0 or below ("0", "0.00", " 0", "-1", text that is no number).
bool isNoResult(const QString& result);

// True when `result`, trimmed, is empty (no result) or wholly a number as
// results are written: digits with at most one decimal point, a sign in
// front at most. Anything else ("9.9.9", "1:02.34", "abc") the place rule
// would read as a part of it or as 0, and place on a value nobody wrote.
bool isReadableResult(const QString& result);

// How a mark is typed, told after every refusal of one that is not a number.
inline const QString kResultTypingHint = QStringLiteral(
    "成绩只填数字：时间以秒计，如1:02.35填62.35；距离和高度以米计，如5.85；无成绩留空或填0。");

// Where a result that is not a number stands ("第2道", "第005小组第2道") and
// its text as the official sees it.
struct UnreadableResult {
  QString where;
  QString value;
};

// Where a heat's lane stands in a refusal: "第005小组第2道" (the heat number
// trimmed, the lane counted from 1).
QString heatLaneWhere(const QString& heat, int lane);

// The refusal of results that are not numbers, ending in the typing hint on
// a line of its own. One: "<where>成绩“<value>”不是有效的成绩，<consequence>".
// Several: how many, the consequence, then the first few one to a line and
// the count of the others. `found` must not be empty.
QString unreadableResultsMessage(const QList<UnreadableResult>& found, const QString& consequence);

// Places the whole heat: minci for every lane, then the zero correction:
// when any lane has no result, such lanes get no place (the empty text) and,
// smaller first, every other lane's place drops by one (bigger first the
// no-result lanes came last and took no place from the others). Returns a
// list of the same size as `results`, position 0 empty, places as decimal
// text.
// Throws std::out_of_range when results holds fewer than two lanes.
QStringList placeHeat(const QStringList& results, PlaceOrder order = PlaceOrder::SmallerFirst);

}  // namespace common
