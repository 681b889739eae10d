// The text of a number cell under a number format code. The first byte says
// how the rest is read, the next eight are the number.
//
// Its bits of value 2 and 4 pick the mode. With both clear, the rest is a
// format code as a hostile workbook may name it (the bit of value 1: the
// date system): the text is made without a fault, and a finite number never
// reads as nothing.
//
// Each other mode composes a format from the rest and checks the text
// against the format's contract, written out here rather than taken from the
// code:
// - fixed decimals (2), the one kind whose text an import reads as a number:
//   two bytes give each section's places (zeros, then #, after the point; the
//   whole part's places), then the texts before and after each section's
//   digits, parted by '|'. The text must give the number rounded half away
//   from zero on its 15 significant digits.
// - a time with or without decimals of a second (4): a byte picks the
//   layout (ss, mm:ss, h:mm:ss, [h]:mm:ss, [ss], a date and time, AM/PM...),
//   the decimals (0 to 3), a colour and a text section after it, then the
//   texts before and after. The seconds (the number times 86400) are
//   rounded once, half away from zero on their 15 significant digits, to
//   the decimals shown, and what is shown follows from them.
// - text placeholders (6): a byte picks where the section of @ stands (alone;
//   after a section of fixed decimals; after three sections, two of them of
//   @), a byte the fixed decimals' places, then the texts around the @. A
//   number falling into a first section of @ shows as General, once,
//   without the section's text; one falling into a later one, nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <string>

#include <QString>
#include <QStringList>

#include "platform/workbook/number_text.h"

namespace {

struct Places {
  int zeros = 1, hashes = 0;
  QString whole;
};

Places placesOf(uint8_t b) {
  static const char* const wholes[] = {"0", "#", "#,##0", "000"};
  return {1 + (b & 7), (b >> 3) & 3, QString::fromLatin1(wholes[(b >> 5) & 3])};
}

// The digits of `a` (not negative) times 10^decimals, rounded to a whole as
// the format's contract says: on its 15 significant digits, a 5 in the first
// place left off going up; leading zeros may stand.
std::string roundedWhole(double a, int decimals) {
  char form[64];
  std::snprintf(form, sizeof form, "%.14e", a);  // d.dddddddddddddde±x
  std::string digits(1, form[0]);
  digits.append(form + 2, 14);
  const int exponent = std::atoi(std::strchr(form, 'e') + 1);
  // The number is 0.d1...d15 times 10^(exponent + 1); so many of its digits
  // stand before the last decimal shown.
  const int keep = exponent + 1 + decimals;
  if (keep < 0) return "0";
  if (keep >= 15) return digits + std::string(size_t(keep - 15), '0');
  std::string n = "0" + digits.substr(0, size_t(keep));
  if (digits[size_t(keep)] >= '5') {
    size_t i = n.size();
    while (n[--i] == '9') n[i] = '0';
    ++n[i];
  }
  return n;
}

// `a` (not negative) rounded to the decimals of `p`: the whole part without
// its leading zeros (0 for none), then the point and the decimals, those of
// # places shown only up to the last one not 0.
std::string expectedDigits(double a, const Places& p, bool* nought) {
  const int decimals = p.zeros + p.hashes;
  std::string n = roundedWhole(a, decimals);
  if (n.size() < size_t(decimals) + 1) n.insert(0, size_t(decimals) + 1 - n.size(), '0');
  std::string whole = n.substr(0, n.size() - size_t(decimals));
  std::string fraction = n.substr(n.size() - size_t(decimals));
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  *nought = whole.empty() && fraction.find_first_not_of('0') == std::string::npos;
  size_t shown = size_t(p.zeros);
  for (size_t k = shown; k < fraction.size(); ++k)
    if (fraction[k] != '0') shown = k + 1;
  return (whole.empty() ? "0" : whole) + "." + fraction.substr(0, shown);
}

// A text piece of the format, quoted so that every character is text. A
// bracket would make the section read as shown, with its grouping: left out.
QString literal(QString text) {
  text.remove(u'"').remove(u'(');
  text.truncate(30);
  return text;
}

QString quoted(const QString& text) {
  const QString l = literal(text);
  return l.isEmpty() ? QString() : u'"' + l + u'"';
}

QString sectionCode(const Places& p, const QString& before, const QString& after) {
  return quoted(before) + p.whole + u'.' + QString(p.zeros, u'0') + QString(p.hashes, u'#') + quoted(after);
}

[[noreturn]] void fail(const QString& format, double value, const QString& got, const QString& want) {
  std::fprintf(stderr, "numberText(%s, %.17g) gave \"%s\", the contract says \"%s\"\n", qPrintable(format), value,
               qPrintable(got), qPrintable(want));
  std::abort();
}

QStringList textsOf(const uint8_t* data, size_t size, size_t from) {
  return QString::fromUtf8(reinterpret_cast<const char*>(data + from), qsizetype(size - from)).split(u'|');
}

void checkComposed(const uint8_t* data, size_t size, double value) {
  if (size < 11 || !std::isfinite(value)) return;
  const Places first = placesOf(data[9]), second = placesOf(data[10]);
  const bool twoSections = data[10] & 0x80;
  const bool padded = data[9] & 0x80;  // the second section padded and coloured: no text
  const QStringList texts = textsOf(data, size, 11);
  const QString before1 = texts.value(0), after1 = texts.value(1), before2 = texts.value(2), after2 = texts.value(3);
  QString format = sectionCode(first, before1, after1);
  if (twoSections)
    format += u';' + (padded ? QStringLiteral("[Red]") : QString()) + sectionCode(second, before2, after2) +
              (padded ? QStringLiteral("_)") : QString());
  const QString got = workbook::numberText(format, value);
  bool nought = false;
  QString want;
  if (twoSections && value < 0) {
    // The second section writes no minus: its text stays beside the digits,
    // blanks at either end left off.
    const std::string digits = expectedDigits(std::fabs(value), second, &nought);
    want = (literal(before2) + QString::fromLatin1(digits) + literal(after2)).trimmed();
  } else {
    // The first section writes the number's minus, and a "-" of the text
    // before its digits; the rest of its text is left out.
    const std::string digits = expectedDigits(std::fabs(value), first, &nought);
    const bool minus = value < 0 && !nought;
    const bool textMinus = literal(before1).contains(u'-');
    want = QString(minus ? "-" : "") + QString(textMinus ? "-" : "") + QString::fromLatin1(digits);
  }
  if (got != want) fail(format, value, got, want);
}

// ------------------------------------------------------------ times

// The layouts of a time: the format's signs up to its seconds, and those
// after the seconds' decimals.
struct TimeLayout {
  const char* before;
  const char* after;
};

const TimeLayout kTimes[] = {
    {"ss", ""},           {"s", ""},           {"mm:ss", ""},     {"m:ss", ""},
    {"h:mm:ss", ""},      {"hh:mm:ss", ""},    {"[h]:mm:ss", ""}, {"[hh]:mm:ss", ""},
    {"[mm]:ss", ""},      {"[m]:ss", ""},      {"[ss]", ""},      {"[s]", ""},
    {"yyyy-mm-dd hh:mm:ss", ""},  {"h\"时\"mm\"分\"ss", "\"秒\""}, {"hh:mm:ss", " AM/PM"},
    {"d\"日\" h:mm:ss", ""},
};

// `value` times 86400 in steps of 10^-decimals of a second, rounded once
// (value below 10^7, so that no more than 15 digits stand).
unsigned long long roundedSeconds(double value, int decimals) {
  return std::stoull(roundedWhole(std::fabs(value) * 86400.0, decimals));  // -0 as 0
}

// The date of a serial day as the 1900 system counts it: day 1 is 1900-01-01,
// day 60 the 1900-02-29 it counts, which never was.
std::string serialDay(long long day) {
  using namespace std::chrono;
  int y = 1900;
  unsigned m = 1, d = 0;
  if (day == 60) {
    m = 2;
    d = 29;
  } else if (day > 0) {
    const year_month_day date{sys_days{year{1899} / December / 31} + days{day < 60 ? day : day - 1}};
    y = int(date.year());
    m = unsigned(date.month());
    d = unsigned(date.day());
  }
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02u-%02u", y, m, d);
  return out;
}

void checkTime(const uint8_t* data, size_t size, double value) {
  if (size < 10 || !std::isfinite(value)) return;
  const int layout = data[9] & 15, decimals = (data[9] >> 4) & 3;
  const bool red = data[9] & 0x40, textSection = data[9] & 0x80;
  const QStringList texts = textsOf(data, size, 10);
  const QString before = texts.value(0), after = texts.value(1);
  const TimeLayout& t = kTimes[layout];
  const QString format = QString(red ? "[Red]" : "") + quoted(before) + QString::fromUtf8(t.before) +
                         (decimals ? u'.' + QString(decimals, u'0') : QString()) + QString::fromUtf8(t.after) +
                         quoted(after) + QString(textSection ? ";@" : "");
  const QString got = workbook::numberText(format, value);
  // Past 9999-12-31 and before 1900 no time is shown.
  const double lastDay = 2958465;
  QString want = QStringLiteral("########");
  if (value >= 0 && value < lastDay + 1) {
    const unsigned long long perSecond = decimals == 0 ? 1 : decimals == 1 ? 10 : decimals == 2 ? 100 : 1000;
    const unsigned long long units = roundedSeconds(value, decimals);
    const unsigned long long all = units / perSecond;  // whole seconds
    const unsigned long long day = all / 86400, ofDay = all % 86400;
    const unsigned hour = unsigned(ofDay / 3600), minute = unsigned(ofDay / 60 % 60), second = unsigned(ofDay % 60);
    char fraction[8] = "";
    if (decimals) std::snprintf(fraction, sizeof fraction, ".%0*llu", decimals, units % perSecond);
    char body[96];
    switch (layout) {
      case 0: std::snprintf(body, sizeof body, "%02u%s", second, fraction); break;
      case 1: std::snprintf(body, sizeof body, "%u%s", second, fraction); break;
      case 2: std::snprintf(body, sizeof body, "%02u:%02u%s", minute, second, fraction); break;
      case 3: std::snprintf(body, sizeof body, "%u:%02u%s", minute, second, fraction); break;
      case 4: std::snprintf(body, sizeof body, "%u:%02u:%02u%s", hour, minute, second, fraction); break;
      case 5: std::snprintf(body, sizeof body, "%02u:%02u:%02u%s", hour, minute, second, fraction); break;
      case 6: std::snprintf(body, sizeof body, "%llu:%02u:%02u%s", all / 3600, minute, second, fraction); break;
      case 7: std::snprintf(body, sizeof body, "%02llu:%02u:%02u%s", all / 3600, minute, second, fraction); break;
      case 8: std::snprintf(body, sizeof body, "%02llu:%02u%s", all / 60, second, fraction); break;
      case 9: std::snprintf(body, sizeof body, "%llu:%02u%s", all / 60, second, fraction); break;
      case 10: std::snprintf(body, sizeof body, "%02llu%s", all, fraction); break;
      case 11: std::snprintf(body, sizeof body, "%llu%s", all, fraction); break;
      case 12:
        std::snprintf(body, sizeof body, "%s %02u:%02u:%02u%s", serialDay((long long)day).c_str(), hour, minute,
                      second, fraction);
        if (day > lastDay) std::strcpy(body, "########");
        break;
      case 13: std::snprintf(body, sizeof body, "%u时%02u分%02u%s秒", hour, minute, second, fraction); break;
      case 14:
        std::snprintf(body, sizeof body, "%02u:%02u:%02u%s %s", hour % 12 == 0 ? 12 : hour % 12, minute, second,
                      fraction, hour < 12 ? "AM" : "PM");
        break;
      default: {
        const std::string date = serialDay((long long)day);
        std::snprintf(body, sizeof body, "%d日 %u:%02u:%02u%s", std::atoi(date.c_str() + 8), hour, minute, second,
                      fraction);
        if (day > lastDay) std::strcpy(body, "########");
      }
    }
    want = QString::fromUtf8(body);
    if (want != QStringLiteral("########")) want = (literal(before) + want + literal(after)).trimmed();
  }
  if (got != want) fail(format, value, got, want);
}

// ------------------------------------------------------------ text placeholders

// The number as General shows it: a whole number without a point, else its
// 15 significant digits, rounded half away from zero, with an exponent when
// very large or small ("1E+20", "1E-05").
QString general(double value) {
  if (value == 0) return QStringLiteral("0");
  // The double's exact decimal digits: no rounding before the one here.
  static char exact[1100];
  std::snprintf(exact, sizeof exact, "%.770e", std::fabs(value));
  std::string digits(1, exact[0]);
  digits.append(exact + 2, 14);
  int exponent = std::atoi(std::strchr(exact, 'e') + 1);
  if (exact[16] >= '5') {
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(0, 1, '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[i - 1];
    }
  }
  std::string text = value < 0 ? "-" : "";
  if (exponent < -4 || exponent >= 15) {
    const std::string rest = digits.substr(1, digits.find_last_not_of('0'));
    char e[8];
    std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    text += digits.substr(0, 1) + (rest.empty() ? "" : "." + rest) + e;
  } else {
    std::string whole = exponent >= 0 ? digits.substr(0, size_t(exponent) + 1) : "0";
    std::string fraction = exponent >= 0 ? digits.substr(size_t(exponent) + 1)
                                         : std::string(size_t(-exponent - 1), '0') + digits;
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += whole + (fraction.empty() ? "" : "." + fraction);
  }
  return QString::fromLatin1(text);
}

void checkTextPlaceholders(const uint8_t* data, size_t size, double value) {
  if (size < 11 || !std::isfinite(value)) return;
  const int layout = data[9] & 3, signs = 1 + ((data[9] >> 2) & 3);
  const Places places = placesOf(data[10]);
  const QStringList texts = textsOf(data, size, 11);
  const QString before = texts.value(0), after = texts.value(1);
  const QString text = quoted(before) + QString(signs, u'@') + quoted(after);
  const QString fixed = sectionCode(places, QString(), QString());
  QString format;
  bool general = false, nothing = false;
  switch (layout) {
    case 0: format = text; general = true; break;                                      // texts alone
    case 1: format = fixed + u';' + text; break;                                        // every number by the first
    case 2: format = fixed + u';' + text + u';' + text + u';' + text; nothing = value <= 0; break;
    default: format = QStringLiteral("[Red]") + text; general = true; break;
  }
  const QString got = workbook::numberText(format, value);
  QString want;
  if (nothing) {
  } else if (general) {
    want = ::general(value);
  } else {
    bool nought = false;
    const std::string digits = expectedDigits(std::fabs(value), places, &nought);
    want = QString(value < 0 && !nought ? "-" : "") + QString::fromLatin1(digits);
  }
  if (got != want) fail(format, value, got, want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  double value = 0;
  std::memcpy(&value, data + 1, sizeof value);
  switch (data[0] & 6) {
    case 2: checkComposed(data, size, value); return 0;
    case 4: checkTime(data, size, value); return 0;
    case 6: checkTextPlaceholders(data, size, value); return 0;
    default: break;
  }
  const QString format = QString::fromUtf8(reinterpret_cast<const char*>(data + 9), qsizetype(size - 9));
  const QString text = workbook::numberText(format, value, data[0] & 1);
  // A finite number never reads as nothing.
  if (std::isfinite(value) && text.isEmpty() && format.isEmpty()) __builtin_trap();
  return 0;
}
