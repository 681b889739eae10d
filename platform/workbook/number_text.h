#pragma once
// The text a number cell of a workbook stands for, made from its stored
// number and its number format code.
#include <QString>

#include <optional>

namespace workbook {

// The text of a number cell as an import reads it. `format` is the cell's
// number format code ("General" or empty for none); `date1904` says that the
// workbook counts its dates from 1904-01-01 rather than 1900-01-01.
//
// - A format that shows a date or a time (y, m, d, h, s, [h], [mm], [ss],
//   fractional seconds, AM/PM, A/P, 上午/下午, aaa/aaaa for the day of the
//   week) gives the text the spreadsheet shows: 0.00144791666666667 under
//   "m:ss.00" gives "2:05.10", 45413 under "yyyy-mm-dd" or
//   yyyy"年"m"月"d"日" gives "2024-05-01" or "2024年5月1日". Day 1 is
//   1900-01-01 and day 60 the 1900-02-29 the spreadsheet counts (day 0 of
//   the 1904 system is 1904-01-01). The seconds (the value times 86400) are
//   rounded once, to the decimals the format shows (whole seconds when it
//   shows none; zeros past the third), half away from zero on their 15
//   significant digits, carrying into minutes, hours and days: 12.7249 s
//   under "ss.00" is "12.72", 12.725 s "12.73", 59.995 s "00.00" of the
//   next minute. What the format gives no place ("h:mm" shows no seconds)
//   is cut off. A date or time the spreadsheet cannot show (negative in
//   the 1900 system, or past 9999) gives "########". Here numerals of
//   another system ([DBNum1]) show as Arabic digits; a Chinese locale ([$-804])
//   names months, days and AM/PM in Chinese.
// - A format of digits gives them as the spreadsheet shows them, rounded half
//   away from zero on the number's 15 significant digits (62.345 under "0.00"
//   is 62.35, 130.5 under "0" is 131; past 15 digits come zeros): grouping,
//   scaling by thousands, percentages ("50%", 999999999999999 under "0%" is
//   "99999999999999900%"), exponents ("1.31E+02" for 130.5 under
//   "0.00E+00", engineering steps under "##0.0E+0"), General within a
//   section, and the text around the digits.
// - A fraction gives the whole part and the closest fraction whose
//   denominator fits the format's places, or its fixed denominator
//   ("1 1/2" for 1.5 under "# ?/?", "3/2" under "?/?", "1 4/8" under
//   "# ?/8"); a whole number shows without a fraction. With no whole part the
//   numerator may run past 19 digits (its 15 significant ones, then zeros).
// - The one exception: a format whose digits fix decimals (one 0 after the
//   point at least, no percent, exponent or scaling) gives the number's
//   digits alone with those decimals, without grouping, after the minus the
//   section writes ("1234.50" under "#,##0.00", "-1234.50" for -1234.5). The
//   section that writes the minus of a negative number itself (the first,
//   unless its condition takes negative numbers only) leaves its other text
//   out too ("12.20" under 0.00"秒"). Any other section shows a sign, if it
//   shows one, by its text, so its text stays beside the digits: -3.5 gives
//   "3.50-" under 0.00;0.00-, "负3.50" under 0.00;"负"0.00, "3.50▼" under
//   0.00;0.00"▼", "-23.31" for 23.31 under [>=100]#,##0.00;-#,##0.00, and
//   "3.50" under 0.00;0.00, which writes none; text among the digits is read
//   as shown. A section that puts the number in brackets is read as shown
//   ("(12.50)" for -12.5 under 0.00;(0.00)): its digits alone would be the
//   positive number.
// - General, a format longer than the 255 characters a spreadsheet allows, a
//   value that is not finite, one no section takes and one that falls into a
//   first section of text placeholders (@) give the bare value, once,
//   without the section's text (12 under "@@" or @"号" is "12"): a whole
//   number without a point, else up to 15 significant digits rounded half
//   away from zero, with an exponent when very large or small ("1E+20",
//   "1E+15" for 999999999999999.9).
// - A number that falls into a later section of text placeholders shows
//   nothing, as the spreadsheet shows it: "" for -3.5 under 0.00;@;@;@ and
//   for 0 under 0;0;@;@.
//
// Quoted text and escaped characters show as written; colours, locales,
// fills and the spaces of "_x" are left out or shown as one space; the
// section is picked as the spreadsheet picks it: by the sections'
// conditions where they have them (a section without one takes first what
// its sign gives it: the first numbers above nought, the second those
// below; else all that are left), otherwise by the value's sign (positive;
// negative; zero; text). The fourth section, or the last of fewer when it
// holds an @, is for texts and takes no number ("0.00;@" shows every number
// by its first); a format of one section holding an @ is for texts alone,
// a first section holding one shows a number as General and a later one
// shows nothing. Only the first section writes a minus of its own, in front
// of its text, and not when its condition takes negative numbers only or
// when every digit it shows is 0; a "-" of a section's text is written as
// any text. The blanks that pad the text at either end (the places of ? and
// the like) are left off.
QString numberText(const QString& format, double value, bool date1904 = false);

// The number a date cell (an .xlsx cell of type "d") stands for, from its
// ISO 8601 text, as the spreadsheet counts it: whole days (day 1 is
// 1900-01-01, from March 1900 on one more for the 1900-02-29 that system
// counts; day 0 is 1904-01-01 when `date1904`) and the time as a fraction
// of a day. "2024-05-01" and "2024-05-01T00:00:00" are 45413 (43951 in the
// 1904 system), "2024-05-01T18:00:00" is 45413.75, a time alone
// ("00:02:05.100000", "T12:00") is its fraction of a day. A zone (Z, +08:00)
// is passed over: the sheet shows the time as written.
//
// A day before the system's first counts, as LibreOffice counts it, from
// day zero 1899-12-30 in the 1900 system (a time written on it, as many
// writers put a time alone, is its fraction of a day:
// "1899-12-30T00:02:05" is 0.00144675925925926, "1899-12-31T00:02:05"
// 1.00144675925926) and from 1904-01-01 in the 1904 system, where it is
// negative ("1900-01-01T00:02:05" is -1459.99855324074); the cell then
// reads as a number cell of that value under `format`. Under a format that
// shows the day, that number would show another day: nullopt, the cell kept
// as written, as it is for any other text and for a day no calendar has
// (2023-02-29).
std::optional<double> dateCellNumber(const QString& text, const QString& format, bool date1904 = false);

// The code of a built-in number format of .xlsx and .xls files (numbers 1 to
// 58), the same for both kinds of file (47 is mm:ss.0, a race time's
// "02:05.1"); empty for General and for one this reader does not know.
QString builtInNumberFormat(unsigned id);

}  // namespace workbook
