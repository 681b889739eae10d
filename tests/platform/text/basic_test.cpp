/*
 * Pins down how numbers are read from text, printed, rounded and formatted, and how blanks are
 * trimmed. The tests share no state; the tables stream each row's input into the failure message,
 * so a bad row can be told from its neighbours. Two rounding rules live side by side here and must
 * not be merged: conversion to integers takes halves to the even neighbour, while mask formatting
 * takes them away from zero.
 */
#include "platform/text/basic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Blanks, tabs and line feeds are skipped even between digits, so "1 2 3" reads as 123, but a
// carriage return ends the number. An exponent counts only once it has a digit: "2e+" gives 2.
TEST(Val, ReadsTheLeadingNumber) {
  struct Case { const char16_t* text; double value; };
  const Case cases[] = {
      {u"12.34", 12.34},   {u" 9.8 ", 9.8},    {u"1:23.45", 1},     {u"abc", 0},
      {u"", 0},            {u"1e3", 1000},     {u"1E-2", 0.01},     {u"- 5", -5},
      {u"1 2 3", 123},     {u"\t7\n.5", 7.5},  {u"+4", 4},          {u".5", 0.5},
      {u"-.25", -0.25},    {u"1.2.3", 1.2},    {u"0.00", 0},        {u" 0", 0},
      {u"12abc", 12},      {u"1e", 1},         {u"2e+", 2},         {u"3 e 2", 300},
      {u"-", 0},           {u".", 0},          {u"e5", 0},          {u"\r5", 0},
      {u"１２", 0},        {u"10.0001", 10.0001}, {u"12,5", 12},    {u"--1", 0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(basic::Val(QString::fromUtf16(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}

// A double switches to exponent form when 15 digits cannot hold its whole part: 123456789012345
// stays plain, 1e15 does not. On the small side .0001 is still plain and 0.00001 is not.
TEST(Str, LeadingBlankForNonNegative) {
  EXPECT_EQ(basic::Str(22), " 22");
  EXPECT_EQ(basic::Str(-3), "-3");
  EXPECT_EQ(basic::Str(0), " 0");
  EXPECT_EQ(basic::Str(qint16(7)), " 7");
  EXPECT_EQ(basic::Str(12.5), " 12.5");
  EXPECT_EQ(basic::Str(-12.5), "-12.5");
  // Negative zero counts as non-negative, so it gets the blank and no minus sign.
  EXPECT_EQ(basic::Str(-0.0), " 0");
  EXPECT_EQ(basic::Str(0.5), " .5");
  EXPECT_EQ(basic::Str(-0.5), "-.5");
  EXPECT_EQ(basic::Str(0.1 + 0.2), " .3");            // 15 significant digits
  EXPECT_EQ(basic::Str(1.0 / 3), " .333333333333333");
  EXPECT_EQ(basic::Str(123456789012345.0), " 123456789012345");
  EXPECT_EQ(basic::Str(1e15), " 1E+15");
  EXPECT_EQ(basic::Str(0.0001), " .0001");
  EXPECT_EQ(basic::Str(0.00001), " 1E-05");
  EXPECT_EQ(basic::Str(-2.5e-7), "-2.5E-07");
  EXPECT_EQ(basic::Str(10.1f), " 10.1");               // single keeps 7 digits
  EXPECT_EQ(basic::Str(1234567.0f), " 1234567");
  // Eight digits exceed a float's seven, so 1.2345678 is rounded to 1.234568 and the exponent form
  // takes over.
  EXPECT_EQ(basic::Str(12345678.0f), " 1.234568E+07");
  EXPECT_EQ(basic::CStr(12.5), "12.5");
}

// Digits past the fifteenth are rounded away and refilled with zeros: 1234567890123456 ends in
// 460. The rounding may carry all the way up, as 99.99999999999999 becomes 100.
TEST(PlainDecimal, FifteenDigitsNoExponentLeadingZeroKept) {
  struct Case { double in; const char* out; };
  const Case cases[] = {
      {0, "0"},          {-0.0, "0"},        {12.5, "12.5"},     {-12.5, "-12.5"},
      {0.5, "0.5"},      {-0.25, "-0.25"},   {3, "3"},           {100, "100"},
      {0.1 + 0.2, "0.3"},  {1.0 / 3, "0.333333333333333"},
      {123456789012345.0, "123456789012345"}, {1e15, "1000000000000000"},
      {1234567890123456.0, "1234567890123460"}, {0.00001, "0.00001"},
      {-2.5e-7, "-0.00000025"}, {99.99999999999999, "100"},  {32768.75, "32768.75"},
      {NAN, "NaN"},      {INFINITY, "Inf"},  {-INFINITY, "-Inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(basic::PlainDecimal(c.in), QLatin1String(c.out)) << c.in;
}

// The range is checked after rounding. 32767.5 goes to the even 32768 and overflows, while
// -32768.5 goes to -32768 and still fits.
TEST(CInt, RoundsHalfToEvenAndReportsOverflow) {
  struct Case { double in; std::optional<std::int16_t> out; };
  const Case cases[] = {
      {2.5, 2},          {3.5, 4},          {-2.5, -2},        {-3.5, -4},
      {2.4999, 2},       {2.5001, 3},       {0.5, 0},          {1.5, 2},
      {32767.4, 32767},  {32767.5, std::nullopt}, {-32768.5, -32768},
      {-32768.6, std::nullopt}, {1e10, std::nullopt}, {NAN, std::nullopt},
      {INFINITY, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(basic::CInt(c.in), c.out) << c.in;
}

TEST(CLng, RoundsHalfToEvenAndReportsOverflow) {
  EXPECT_EQ(basic::CLng(6.5), 6);
  EXPECT_EQ(basic::CLng(7.5), 8);
  EXPECT_EQ(basic::CLng(40000.5), 40000);
  EXPECT_EQ(basic::CLng(2147483647.0), 2147483647);
  EXPECT_EQ(basic::CLng(2147483647.5), std::nullopt);
  // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int
  // literal.
  EXPECT_EQ(basic::CLng(-2147483648.5), -2147483647 - 1);
}

// Halves are judged on the decimal digits, not the stored binary value: 1.005 is held slightly
// below itself yet must give 1.01. A result that rounds to zero loses its minus sign, and "#.##"
// keeps the point even with no decimals after it.
TEST(Format, DigitPlaceholders) {
  struct Case { double value; const char* mask; const char* out; };
  const Case cases[] = {
      {3.14159, "00.00", "03.14"},  {12.345, "0.00", "12.35"},   {2.675, "0.00", "2.68"},
      {1.005, "0.00", "1.01"},      {-1.005, "0.00", "-1.01"},   {9.995, "0.00", "10.00"},
      {0, "0.00", "0.00"},          {0, "00.00", "00.00"},       {0.5, "0", "1"},
      {1.5, "0", "2"},              {2.5, "0", "3"},             {-2.5, "0", "-3"},
      {123, "00", "123"},           {7, "000", "007"},           {0.5, "#0.00", "0.50"},
      {10.2, "#0.00", "10.20"},     {0.5, "#.##", ".5"},         {1, "#.##", "1."},
      {1.456, "0.0#", "1.46"},      {1.5, "0.0#", "1.5"},        {12.3456, "0.000", "12.346"},
      {-0.001, "0.00", "0.00"},     {12.5, ".00", "12.50"},      {5, "0秒", "5秒"},
      {1234567.891, "0.00", "1234567.89"}, {0.0004, "0.000", "0.000"},
      {0.0005, "0.000", "0.001"},   {12.3f, "0.00", "12.30"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(basic::Format(c.value, QString::fromUtf8(c.mask)), QString::fromUtf8(c.out))
        << c.value << " " << c.mask;
}

TEST(Trim, BlanksOnly) {
  EXPECT_EQ(basic::Trim("  a b  "), "a b");
  EXPECT_EQ(basic::LTrim("  a  "), "a  ");
  EXPECT_EQ(basic::RTrim("  a  "), "  a");
  // Only U+0020 is trimmed; tabs, line feeds and the ideographic space below stay.
  EXPECT_EQ(basic::Trim("\ta\n"), "\ta\n");
  EXPECT_EQ(basic::Trim(QStringLiteral("\u3000a ")), QStringLiteral("\u3000a"));
  EXPECT_EQ(basic::Trim("   "), "");
}

}  // namespace
