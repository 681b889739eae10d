#pragma once
// The text a number cell of a workbook stands for, made from its stored
// number and its number format code.
#include <QString>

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
//   the 1904 system is 1904-01-01). Seconds are rounded to the decimals the
//   format shows (whole seconds when it shows none), carrying into minutes,
//   hours and days. A date or time the spreadsheet cannot show (negative in
//   the 1900 system, or past 9999) gives "########". Here numerals of
//   another system ([DBNum1]) show as Arabic digits; a Chinese locale ([$-804])
//   names months, days and AM/PM in Chinese.
// - A percentage gives the number times 100 with the digits and decimals the
//   format places ("50%", "12.50%"), half rounded away from zero on the
//   number's 15 significant digits.
// - A fraction gives the whole part and the closest fraction whose
//   denominator fits the format's places, or its fixed denominator
//   ("1 1/2" for 1.5 under "# ?/?", "3/2" under "?/?", "1 4/8" under
//   "# ?/8"); a whole number shows without a fraction.
// - A format whose digits fix decimals gives the number's digits alone with
//   those decimals, without grouping or the format's other signs ("1234.50"
//   under "#,##0.00", "12.20" under 0.00"秒").
// - Any other format (General, text, exponent, scaling, fixed decimals under
//   conditions, digits of another numeral system), a format longer than the 255 characters a spreadsheet
//   allows, and a value that is not finite, give the bare value:
//   a whole number without a point, else up to 15 significant digits.
//
// Quoted text and escaped characters show as written; colours, locales,
// fills and the spaces of "_x" are left out or shown as one space; the
// section is picked as the spreadsheet picks it: by the sections'
// conditions where they have them, else by the value's sign (positive;
// negative, shown without its minus; zero; text). A negative value shown by
// the format's only section, or by one whose condition takes more than
// negative numbers, has a minus in front. The blanks that pad the text at
// either end (the places of ? and the like) are left off. Fixed decimals
// keep the value's own sign in any section.
QString numberText(const QString& format, double value, bool date1904 = false);

}  // namespace workbook
