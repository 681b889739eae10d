#include <gtest/gtest.h>

#include "platform/workbook/number_text.h"

using workbook::numberText;

namespace {

struct Case {
  const char* format;
  double value;
  const char* shown;
};

void expectShown(const Case* begin, const Case* end, bool date1904 = false) {
  for (const Case* c = begin; c != end; ++c)
    EXPECT_EQ(numberText(QString::fromUtf8(c->format), c->value, date1904).toStdString(), c->shown)
        << c->format << " " << c->value;
}

}  // namespace

// Times as a spreadsheet stores what was typed, shown as it shows them:
// seconds rounded once to the decimals shown, carrying upwards.
TEST(NumberText, TimesShowAsTheSheetShowsThem) {
  const Case cases[] = {
      // Rounded once: a first rounding to the millisecond would make 12.725
      // of 12.7249 and 125.050 of 125.0499, which round up again.
      {"ss.00", 0.00014727893518518519, "12.72"},  // 12.7249 s
      {"ss.0", 125.0499 / 86400, "05.0"},
      {"mm:ss.0", 125.0499 / 86400, "02:05.0"},
      {"[ss].0", 125.0499 / 86400, "125.0"},
      {"ss", 12.4996 / 86400, "12"},
      {"ss.00", 12.72 / 86400, "12.72"},           // typed hundredths read as typed
      {"ss.00", 12.725 / 86400, "12.73"},          // a typed half goes up, as under 0.00
      {"ss.00", 59.995 / 86400, "00.00"},          // a carry into the minute not shown
      {"m:ss.00", 59.995 / 86400, "1:00.00"},
      {"h:mm:ss.00", 3599.995 / 86400, "1:00:00.00"},
      {"[h]:mm:ss.0", 1 + 86399.96 / 86400, "48:00:00.0"},
      {"yyyy-mm-dd hh:mm:ss.0", 45413 + 86399.96 / 86400, "2024-05-02 00:00:00.0"},
      {"m:ss.00", 0.00144791666666667, "2:05.10"},  // 2:05.10 as typed
      {"mm:ss.00", 0.00144791666666667, "02:05.10"},
      {"m:ss.0", 0.00144791666666667, "2:05.1"},
      {"mm:ss.0", 0.00144791666666667, "02:05.1"},   // minutes with no hour before them
      {"m:ss", 0.00144791666666667, "2:05"},
      {"[mm]:ss.00", 125.1 / 86400, "02:05.10"},
      {"[ss].00", 125.1 / 86400, "125.10"},
      {"m:ss.00", 59.999 / 86400, "1:00.00"},        // rounding carries into the minute
      {"h:mm:ss", 3599.6 / 86400, "1:00:00"},        // and into the hour
      {"h:mm", 629.6 / 86400, "0:10"},               // minutes are cut, not rounded
      {"hh:mm:ss", 0.5, "12:00:00"},
      {"h:mm AM/PM", 0.75, "6:00 PM"},
      {"h:mm:ss am/pm", 0.25, "6:00:00 am"},
      {"h A/P", 0.0, "12 A"},
      {"[h]:mm:ss", 1.25, "30:00:00"},               // elapsed hours run past a day
      {"h:mm:ss", 1.25, "6:00:00"},
      {"m:ss.000", 1.0 / 86400 / 1000 * 2125, "0:02.125"},
      {"\"用时\"m\"分\"ss\"秒\"", 125.0 / 86400, "用时2分05秒"},
      {"h\"时\"mm\"分\"", 0.5, "12时00分"},
      {"上午/下午h\"时\"mm\"分\"", 0.75, "下午6时00分"},
      {"[$-804]h:mm AM/PM", 0.25, "6:00 上午"},
      {"[Red]m:ss.00", 0.00144791666666667, "2:05.10"},
      {"m\\:ss.00", 0.00144791666666667, "2:05.10"},
      {"[$-F400]h:mm AM/PM", 0.5, "12:00:00"},        // the system's long time
  };
  expectShown(std::begin(cases), std::end(cases));
}

// Dates in the 1900 system, its false 1900-02-29 included, and in the
// 1904 system.
TEST(NumberText, DatesShowAsTheSheetShowsThem) {
  const Case cases[] = {
      {"yyyy-mm-dd", 45413, "2024-05-01"},
      {"yyyy-mm-dd", 45413.99, "2024-05-01"},
      {"yyyy/m/d", 45413, "2024/5/1"},
      {"yyyy\"年\"m\"月\"d\"日\"", 45413, "2024年5月1日"},
      {"[$-804]yyyy\"年\"m\"月\"d\"日\";@", 45413, "2024年5月1日"},
      {"[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"", 45413, "2024年5月1日"},
      {"[$-F800]dddd, mmmm dd, yyyy", 45413, "2024年5月1日"},  // the system's long date
      {"yyyy\\-mm\\-dd", 45413, "2024-05-01"},
      {"mm-dd-yy", 45413, "05-01-24"},
      {"d-mmm-yy", 45413, "1-May-24"},
      {"dddd d mmmm yyyy", 45413, "Wednesday 1 May 2024"},
      {"ddd mmmmm", 45413, "Wed M"},
      {"[$-804]mmmm ddd", 45413, "五月 周三"},
      {"[$-804]mmm dddd", 45413, "5月 星期三"},
      {"yyyy-mm-dd aaaa", 45413, "2024-05-01 星期三"},
      {"yyyy-mm-dd hh:mm", 45413.75, "2024-05-01 18:00"},
      {"yyyy-mm-dd hh:mm:ss", 45413 + 86399.6 / 86400, "2024-05-02 00:00:00"},
      {"yyyy-mm-dd", 1, "1900-01-01"},
      {"yyyy-mm-dd", 59, "1900-02-28"},
      {"yyyy-mm-dd", 60, "1900-02-29"},
      {"yyyy-mm-dd", 61, "1900-03-01"},
      {"yyyy-mm-dd", 0, "1900-01-00"},
      {"dddd", 1, "Sunday"},
      {"yyyy-mm-dd", 2958465, "9999-12-31"},
      {"yyyy-mm-dd", 2958466, "########"},
      {"yyyy-mm-dd", -1, "########"},
      {"h:mm", -0.5, "########"},
      {"yyyy-mm-dd;\"无\"", 45413, "2024-05-01"},
  };
  expectShown(std::begin(cases), std::end(cases));
  const Case in1904[] = {
      {"yyyy-mm-dd", 0, "1904-01-01"},
      {"yyyy-mm-dd", 43951, "2024-05-01"},
      {"dddd", 43951, "Wednesday"},
      {"h:mm", -0.5, "-12:00"},
  };
  expectShown(std::begin(in1904), std::end(in1904), true);
}

TEST(NumberText, PercentagesAndFractions) {
  const Case cases[] = {
      {"0%", 0.5, "50%"},
      {"0%", 0.125, "13%"},  // half away from zero
      {"0.00%", 0.125, "12.50%"},
      {"0.0#%", 0.1234, "12.34%"},
      {"0.0#%", 0.12, "12.0%"},
      {"#,##0%", 123.456, "12,346%"},
      {"0%", -0.5, "-50%"},
      {"0%;(0%)", -0.5, "(50%)"},
      {"0%", 0.004, "0%"},
      {"#%", 0, "%"},
      {"0.00\"%\"", 12.5, "12.50"},  // a quoted % is text: fixed decimals
      {"# ?/?", 1.5, "1 1/2"},
      {"# ?/?", 0.5, "1/2"},
      {"# ?/?", 2, "2"},
      {"# ?/?", 0, "0"},
      {"# ?/?", -1.25, "-1 1/4"},
      {"# ?/?", 1.99, "2"},
      {"# ?/?", 0.3333, "1/3"},
      {"# ?\?/??", 3.14159, "3 14/99"},
      {"# ?\?/??", 1.5, "1  1/2"},
      {"?/?", 1.5, "3/2"},
      {"# ?/8", 1.5, "1 4/8"},
      {"# ?\?/100", 0.25, "25/100"},
      {"# ?/?\" 秒\"", 1.5, "1 1/2 秒"},
  };
  expectShown(std::begin(cases), std::end(cases));
}

// Cells as Gnumeric shows them, drawn from a comparison over many formats
// and values: rounding half away from zero on 15 significant digits, whole
// numbers, grouping, scaling, exponents, text sections and the sections'
// own signs.
TEST(NumberText, DigitsShowAsTheSheetShowsThem) {
  const Case cases[] = {
      {"0", 12.2, "12"},
      {"0", 130.5, "131"},
      {"0", 1.999999999, "2"},
      {"0", -0.0004, "0"},  // what shows as nought shows no minus
      {"#,##0", 1234.5, "1,235"},
      {"#,##0", -1234.5, "-1,235"},
      {"00000", 12.5, "00013"},
      {"0,", 28123, "28"},
      {"#,##0,,", 1e15, "1,000,000,000"},
      {"#.##", 0.5, ".5"},
      {"#.##", 12, "12."},
      {"?.??", 12.2, "12.2"},
      {"0\"米\"00", 1234.5, "12米35"},
      {"\\$#,##0;(\\$#,##0)", -1234.5, "($1,235)"},
      {"0.00%", 0.125, "12.50%"},
      {"0%", 999999999999999, "99999999999999900%"},
      {"0%", 1.2345678901234568e17, "12345678901234600000%"},  // 15 digits, then zeros
      {"0%%", 0.0004, "4%%"},
      {"0.00E+00", 130.5, "1.31E+02"},
      {"0.00E+00", 0.045, "4.50E-02"},
      {"0.00E-00", 1234.5, "1.23E03"},
      {"0.00E+00", 9.999, "1.00E+01"},
      {"##0.0E+0", 0.5, "500.0E-3"},
      {"##0.0E+0", 1234.5, "1.2E+3"},
      {"00.0E+0", 0.045, "04.5E-2"},
      {"#.##E+00", 0, ".E+00"},
      {"0.00;\"犯规\"", -1, "犯规"},
      {"[>=0]0.00;\"-\"", -3.5, "-"},
      {"0.00;-0.00;\"零\"", 0, "零"},
      {"0.00;;", -1, ""},
      {";;;", 5, ""},
      {"0;\"负\"0", -12.5, "负13"},
      {"[=0]# ?/4;-# ?/4;\"n/a\"", 28123, "n/a"},
      {"[=0]# ?/4;-# ?/4;\"n/a\"", -28123, "-28123"},
      {"[=1]\"一\";[=2]\"二\";0", 2, "二"},
      {"[<0]\"负\"0%;0%", -0.5, "负50%"},
      {"[>100]0;[<-100]0.0;0", -1234.5, "1234.5"},
      {"\"合计\"General", 12.5, "合计12.5"},
      {"General", 1e20, "1E+20"},
      {"General", 999999999999999.9, "1E+15"},  // rounded up to an exponent's size
      {"@", 12.2, "12.2"},
      // A number that falls into a section for texts shows as General, once,
      // without the section's text; a quoted or escaped @ is text.
      {"@@", 12, "12"},
      {"@\"号\"", 12, "12"},
      {"\"第\"@", -12.5, "-12.5"},
      {"0@", 12, "12"},
      {"0;@", 12, "12"},
      {"0;@", -12, "-12"},
      {"0;0;0;@", -12, "12"},
      {"@;0", 12, "12"},
      // One that falls into a later section for texts shows nothing.
      {"0.00;@;@;@", -3.5, ""},
      {"0.00;@;@;@", 3.5, "3.50"},
      {"0;0;@;@", 0, ""},
      {"0;0;@;@", -2, "2"},
      {"0;\"负\"@;0", -1, ""},
      {"[>=100]0;[<0]@;0", -1, ""},
      {"0\"@\"", 12, "12@"},
      {"0\\@", 12, "12@"},
      {"[>1]0%", 0.5, "0.5"},  // no section takes the value: shown as General
  };
  expectShown(std::begin(cases), std::end(cases));
}

// The one exception: fixed decimals read as the number's digits alone, with
// the minus the section writes, whichever section and condition shows them.
TEST(NumberText, FixedDecimalsGiveTheirDigits) {
  const Case cases[] = {
      {"0.00", 62.345, "62.35"},
      {"0.00", 0.045, "0.05"},
      {"0.00", 1.005, "1.01"},  // on 15 digits, though the double falls short
      {"#,##0.00", 1234.5, "1234.50"},
      {"0.00\"s\"", 12.2, "12.20"},
      {"0.00 \"秒\"", 12.2, "12.20"},
      {"\"用时\"0.00", -12.5, "-12.50"},
      {"0.0#", 12.25, "12.25"},
      {"0.0#", 12.2, "12.2"},
      {"#.00", 0.5, "0.50"},
      {"0.00", 1e20, "100000000000000000000.00"},
      {"0.00", -0.0004, "0.00"},
      {"[DBNum1]0.00", 12.2, "12.20"},
      {"\"-\"0.00", 12.5, "-12.50"},                   // a minus of the text
      {"[>=100]#,##0.00;-#,##0.00", 23.31, "-23.31"},  // the second section's
      {"[>=100]#,##0.00;-#,##0.00", -23.31, "-23.31"},
      {"0.00;0.00", -3.5, "3.50"},                     // a section but the first writes none
      {"0.00_);[Red](0.00)", -12.2, "(12.20)"},  // in brackets: read as shown, never as 12.20
      // A section that writes no minus keeps the sign or text beside its
      // digits: without it the number would read as positive. Padding at the
      // ends is no text; text among the digits reads as shown.
      {"0.00;0.00-", -3.5, "3.50-"},
      {"0.00;\"负\"0.00", -3.5, "负3.50"},
      {"0.00;0.00\"▼\"", -3.5, "3.50▼"},
      {"#,##0.00;#,##0.00\" 负\"", -1234.5, "1234.50 负"},
      {"0.00_);0.00_-", -3.5, "3.50"},
      {"0.00;* 0.00\" \"", -3.5, "3.50"},
      {"[<0]\"负\"0.00;0.00", -3.5, "负3.50"},
      {"0.00;-0.00;0.00\"秒\"", 0, "0.00秒"},
      {"0.00;0\"米\"00.00", -1234.5, "12米34.50"},
      {"0.00-", -3.5, "-3.50"},  // the first section writes its own minus
      {"[<1]0.000;0.00", 0.00144791666666667, "0.001"},
      {"[<1]0.000;0.00", -5, "-5.000"},
      {"[>=100]0.0;0.00", 12.2, "12.20"},
      {"[<=-1]0.00;0.000", -2.5, "2.50"},  // a condition of negatives only writes none
      {"[>=100]yyyy-mm-dd;0.00", 45413, "2024-05-01"},  // a condition picks the date
  };
  expectShown(std::begin(cases), std::end(cases));
}

// The built-in formats a file names by number only, currency and accounting
// ones among them.
TEST(NumberText, BuiltInFormatsByNumber) {
  struct Builtin {
    unsigned id;
    double value;
    const char* shown;
  };
  const Builtin cases[] = {
      {1, 12.5, "13"},         {2, 62.345, "62.35"},   {3, 1234.5, "1,235"},      {4, 1234.5, "1234.50"},
      {5, 12.5, "$13"},        {5, -12.5, "($13)"},    {6, -1234.5, "($1,235)"},  {7, 12.5, "12.50"},
      {8, -12.5, "($12.50)"},    {9, 0.125, "13%"},      {10, 0.125, "12.50%"},     {11, 130.5, "1.31E+02"},
      {12, 1.5, "1 1/2"},      {13, 3.14159, "3 14/99"}, {14, 45413, "2024-05-01"}, {20, 0.75, "18:00"},
      {37, -1234.5, "(1,235)"}, {39, -12.5, "(12.50)"},{41, 1234.5, "1,235"},     {41, -12.5, "(13)"},
      {41, 0, "-"},            {42, 12.5, "$13"},     {42, 0, "$-"},            {43, -12.5, "(12.50)"},
      {43, 0, "-"},            {44, 1234.5, "1234.50"}, {45, 0.00144791666666667, "02:05"},
      {46, 1.25, "30:00:00"},  {48, 1234.5, "1.2E+3"}, {49, 12.5, "12.5"},        {31, 45413, "2024年5月1日"},
      {47, 0.00144791666666667, "02:05.1"},  // a race time, in .xls and .xlsx alike
  };
  for (const Builtin& c : cases)
    EXPECT_EQ(numberText(workbook::builtInNumberFormat(c.id), c.value).toStdString(), c.shown) << c.id << " " << c.value;
  EXPECT_EQ(workbook::builtInNumberFormat(0), "");
  EXPECT_EQ(workbook::builtInNumberFormat(24), "");  // another locale's
}

// Fractions with a fixed denominator and no whole part: a large value's
// numerator runs past 64 bits, shown with its 15 digits and zeros.
TEST(NumberText, LargeFractions) {
  const Case cases[] = {
      {"0/666666666", 2e13, "13333333320000000000000/666666666"},
      {"?/100000000", 2e14, "20000000000000000000000/100000000"},
      {"?/100000000", -2e14, "-20000000000000000000000/100000000"},
      {"?/?", 1e20, "100000000000000000000/1"},
      {"# ?/?", -1e20, "-100000000000000000000"},
      {"# ?\?/100", 62.345, "62 35/100"},  // rounded on 15 digits
      {"0 0/0", 1, "1 0/1"},
      {"# 0/?", 0, "0/1"},
      {"?/?", 1e300, "1E+300"},
  };
  expectShown(std::begin(cases), std::end(cases));
}

// Whatever a hostile file calls a format, the text is made without a fault.
TEST(NumberText, SurvivesAnyFormat) {
  const char* formats[] = {"\"", "\\", "[", "[h", "yyyy\"", "# ?/", "/", "0/0/0", "[$", "[$-", "*", "_",
                           "0%%%%%%%", "# ?/9999999999", "#,", ",0%", ".0%", "s.000000000000000000",
                           "[hhhhhhhhhhhhhhhhhhhhhhhhh]", "上午/下午", "AM/PM", ";;;;;", "[<]0%", "[=x]0%",
                           "0%%%%%%%%%%%%", "0,,,,,,,,,,,,,,,,,,,,,,,,", "#,##0.000000000000000000000000000000",
                           "0E+", "E+00", "0.0E+0E+0", "##0.0E-0%", "0/666666666", "?/100000000", "# 0/9999999",
                           "General;General;General", "@;@", "0.00;\"-\"0.00;0.00", ".0", "%,", "#,#,#,#"};
  const double values[] = {0, -1, 1e300, -1e300, 1e-300, 5e-324, 1.7976931348623157e308, 0.5, 2958465.99999,
                           123456789.123};
  for (const char* f : formats)
    for (double v : values) (void)numberText(QString::fromUtf8(f), v);
}
