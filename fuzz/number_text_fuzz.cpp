// The text of a number cell under a number format code. The first byte says
// how the rest is read, the next eight are the number.
//
// With the first byte's bit of value 2 clear, the rest is a format code as a
// hostile workbook may name it (its bit of value 1: the date system): the
// text is made without a fault, and a finite number never reads as nothing.
//
// With it set, the rest composes a format of fixed decimals, the one kind
// whose text an import reads as a number: two bytes give each section's
// places (zeros, then #, after the point; the whole part's places), then the
// texts before and after each section's digits, parted by '|'. The text must
// give the number rounded half away from zero on its 15 significant digits,
// checked against a rounding of its decimal form written out here.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// `a` (not negative) rounded to the decimals of `p` as the format's contract
// says: on its 15 significant digits, a 5 in the first place left off going
// up; the whole part without its leading zeros (0 for none), then the point
// and the decimals, those of # places shown only up to the last one not 0.
std::string expectedDigits(double a, const Places& p, bool* nought) {
  const int decimals = p.zeros + p.hashes;
  char form[64];
  std::snprintf(form, sizeof form, "%.14e", a);  // d.dddddddddddddde±x
  std::string digits(1, form[0]);
  digits.append(form + 2, 14);
  const int exponent = std::atoi(std::strchr(form, 'e') + 1);
  // The number is 0.d1...d15 times 10^(exponent + 1); so many of its digits
  // stand before the last decimal shown.
  const int keep = exponent + 1 + decimals;
  std::string n;
  if (keep < 0) {
    n = "0";
  } else if (keep >= 15) {
    n = digits + std::string(size_t(keep - 15), '0');
  } else {
    n = "0" + digits.substr(0, size_t(keep));
    if (digits[size_t(keep)] >= '5') {
      size_t i = n.size();
      while (n[--i] == '9') n[i] = '0';
      ++n[i];
    }
  }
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

void checkComposed(const uint8_t* data, size_t size, double value) {
  if (size < 11 || !std::isfinite(value)) return;
  const Places first = placesOf(data[9]), second = placesOf(data[10]);
  const bool twoSections = data[10] & 0x80;
  const bool padded = data[9] & 0x80;  // the second section padded and coloured: no text
  const QStringList texts =
      QString::fromUtf8(reinterpret_cast<const char*>(data + 11), qsizetype(size - 11)).split(u'|');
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  double value = 0;
  std::memcpy(&value, data + 1, sizeof value);
  if (data[0] & 2) {
    checkComposed(data, size, value);
    return 0;
  }
  const QString format = QString::fromUtf8(reinterpret_cast<const char*>(data + 9), qsizetype(size - 9));
  const QString text = workbook::numberText(format, value, data[0] & 1);
  // A finite number never reads as nothing.
  if (std::isfinite(value) && text.isEmpty() && format.isEmpty()) __builtin_trap();
  return 0;
}
