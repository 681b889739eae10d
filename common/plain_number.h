#pragma once
// The one reader of a number that a person types or a file or table brings
// for this system: a result, a record, a mark, points, a coefficient or a
// heat's capacity. Such a number is read whole or not at all: read by its
// first digits, "2:10.00" would be 2 and "128.4秒" 128.4, and a wrong place,
// record or time would follow without a word.
#include <QString>
#include <optional>

namespace common {

// The value of `text` when, with spaces trimmed on both sides, it is wholly a
// plain decimal number: a sign in front at most, ASCII digits, at most one
// decimal point, at least one digit ("62.35", "-1", ".5", "5."). Anything
// else gives nullopt: empty text, "1:02.35", "12.5秒", "12,5", "１２", "1e3",
// "9.9.9", and a number past what a double holds ("1" and 400 zeros).
std::optional<double> readPlainNumber(const QString& text);

// True when `text`, trimmed, is empty or readPlainNumber gives its value.
bool isEmptyOrPlainNumber(const QString& text);

}  // namespace common
