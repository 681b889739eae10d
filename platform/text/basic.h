#pragma once
// Conversions between numbers and texts that behave as the old basic runtime
// did, because stored results, message texts and file fields depend on the
// exact characters it produced.
#include <QString>

#include <concepts>
#include <cstdint>
#include <optional>

namespace basic {

// Numeric value of a text: the number its leading characters form (optional
// sign, digits with at most one decimal point, optional exponent E/e).
// Blanks, tabs and line feeds are skipped wherever they stand ("- 5" is -5,
// "1 2" is 12). A text that does not begin with a number, and the empty text,
// give 0. "1:23.45" gives 1. A value beyond the double range gives +-infinity.
double Val(const QString& text);

// Number to text, with one leading blank for a value >= 0 (the place of the
// sign): Str(22) == " 22", Str(-3) == "-3", Str(12.5) == " 12.5".
// Doubles keep at most 15 significant digits, floats 7; the shortest text is
// used, a value below 1 has no 0 before the point (" .5"), and very large or
// small values take the exponent form " 1E+15", " 1E-05".
QString Str(double value);
QString Str(float value);
QString StrInteger(std::int64_t value);
template <std::integral T>
  requires(!std::same_as<T, bool>)
QString Str(T value) {
  return StrInteger(static_cast<std::int64_t>(value));
}

// Same digits as Str, without the leading blank for non-negative values.
QString CStr(double value);
QString CStr(float value);

// A number as a grid or report shows it: plain decimal digits, at most 15
// (or `digits`) significant, no trailing zeros, no exponent, the 0 before the point kept and
// a minus sign when negative: 12.5 -> "12.5", 0.5 -> "0.5", -0.25 -> "-0.25",
// 1e15 -> "1000000000000000", 0 -> "0". Not a number: "NaN"; +-infinity:
// "Inf", "-Inf".
QString PlainDecimal(double value, int digits = 15);

// Round to the nearest whole number, a half to the even neighbour
// (2.5 -> 2, 3.5 -> 4), into 16 or 32 bits. Out of range or not a number:
// std::nullopt (the old runtime raised an overflow error).
std::optional<std::int16_t> CInt(double value);
std::optional<std::int32_t> CLng(double value);

// Number under a mask of digit placeholders: "0" always shows a digit, "#"
// only a significant one; "." places the decimal point. Other characters are
// copied where they stand. Rounds half away from zero on the decimal digits
// (2.675 under "0.00" gives "2.68"). Format(3.14159, "00.00") == "03.14",
// Format(0.5, "#.##") == ".5". A value that rounds to zero has no sign.
QString Format(double value, const QString& mask);

// Remove blanks (U+0020 only; tabs and line breaks stay).
QString Trim(const QString& text);
QString LTrim(const QString& text);
QString RTrim(const QString& text);

}  // namespace basic
