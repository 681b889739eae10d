#include "platform/text/basic.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace basic {

namespace {

bool skipped(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n';
}

// strtod under the "C" locale: Qt sets the user's locale at start, and a
// decimal comma there must not change how a stored result reads.
double parseC(const std::string& s) {
  static locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
  return strtod_l(s.c_str(), nullptr, c);
}

// Text of at most `digits` significant digits, as std::to_chars gives it
// ("0.5", "1e+15"), turned into the old runtime's spelling (".5", "1E+15").
QString basicDigits(double value, int digits, bool isFloat) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
  if (value == 0) value = 0;  // no "-0"
  char buf[64];
  std::to_chars_result r = isFloat
      ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value), std::chars_format::general, digits)
      : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
  QString s = QString::fromLatin1(buf, int(r.ptr - buf));
  s.replace(u'e', u'E');
  if (s.startsWith(QLatin1String("0.")))
    s.remove(0, 1);
  else if (s.startsWith(QLatin1String("-0.")))
    s.remove(1, 1);
  return s;
}

}  // namespace

double Val(const QString& text) {
  std::string num;
  bool digitSeen = false, pointSeen = false, expStarted = false, expDigit = false;
  std::string expPart;
  for (QChar c : text) {
    if (skipped(c)) continue;
    const char16_t u = c.unicode();
    if (!expStarted) {
      if ((u == u'+' || u == u'-') && num.empty()) {
        num.push_back(char(u));
      } else if (u >= u'0' && u <= u'9') {
        num.push_back(char(u));
        digitSeen = true;
      } else if (u == u'.' && !pointSeen) {
        num.push_back('.');
        pointSeen = true;
      } else if ((u == u'E' || u == u'e') && digitSeen) {
        expStarted = true;
      } else {
        break;
      }
    } else {
      if ((u == u'+' || u == u'-') && expPart.empty()) {
        expPart.push_back(char(u));
      } else if (u >= u'0' && u <= u'9') {
        expPart.push_back(char(u));
        expDigit = true;
      } else {
        break;
      }
    }
  }
  if (!digitSeen) return 0;
  if (expDigit) num += "e" + expPart;
  const double v = parseC(num);
  return v == 0 ? 0.0 : v;
}

QString CStr(double value) { return basicDigits(value, 15, false); }
QString CStr(float value) { return basicDigits(value, 7, true); }

QString PlainDecimal(double value, int digits) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
  if (value == 0) return QStringLiteral("0");
  // Rounded to the significant digits first, then the point placed by hand,
  // so neither a large nor a small value takes the exponent form.
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                               std::chars_format::scientific, std::clamp(digits, 1, 17) - 1);
  const std::string s(buf, r.ptr);
  const std::size_t e = s.find('e');
  std::string kept = s.substr(0, 1) + (e > 2 ? s.substr(2, e - 2) : std::string());
  const int exponent = std::stoi(s.substr(e + 1));
  while (kept.size() > 1 && kept.back() == '0') kept.pop_back();
  std::string out;
  const int pointAfter = exponent + 1;  // digits before the decimal point
  if (pointAfter <= 0) {
    out = "0." + std::string(std::size_t(-pointAfter), '0') + kept;
  } else if (std::size_t(pointAfter) >= kept.size()) {
    out = kept + std::string(std::size_t(pointAfter) - kept.size(), '0');
  } else {
    out = kept.substr(0, std::size_t(pointAfter)) + "." + kept.substr(std::size_t(pointAfter));
  }
  if (value < 0) out.insert(out.begin(), '-');
  return QString::fromLatin1(out.c_str());
}

QString Str(double value) {
  const QString s = CStr(value);
  return s.startsWith(u'-') ? s : u' ' + s;
}

QString Str(float value) {
  const QString s = CStr(value);
  return s.startsWith(u'-') ? s : u' ' + s;
}

QString StrInteger(std::int64_t value) {
  return value < 0 ? QString::number(value) : u' ' + QString::number(value);
}

std::optional<std::int16_t> CInt(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double r = std::nearbyint(value);  // the default mode rounds halves to even
  if (r < -32768.0 || r > 32767.0) return std::nullopt;
  return static_cast<std::int16_t>(r);
}

std::optional<std::int32_t> CLng(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double r = std::nearbyint(value);
  if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
  return static_cast<std::int32_t>(r);
}

namespace {

struct MaskItem {
  enum Kind { Zero, Hash, Point, Literal } kind;
  QString literal;
};

std::vector<MaskItem> parseMask(const QString& mask) {
  std::vector<MaskItem> items;
  bool pointSeen = false;
  for (qsizetype i = 0; i < mask.size(); ++i) {
    const QChar c = mask[i];
    if (c == u'0') {
      items.push_back({MaskItem::Zero, {}});
    } else if (c == u'#') {
      items.push_back({MaskItem::Hash, {}});
    } else if (c == u'.' && !pointSeen) {
      pointSeen = true;
      items.push_back({MaskItem::Point, {}});
    } else if (c == u'\\' && i + 1 < mask.size()) {
      items.push_back({MaskItem::Literal, QString(mask[++i])});
    } else if (c == u'"') {
      const qsizetype end = mask.indexOf(u'"', i + 1);
      const qsizetype stop = end < 0 ? mask.size() : end;
      items.push_back({MaskItem::Literal, mask.mid(i + 1, stop - i - 1)});
      i = stop;
    } else {
      items.push_back({MaskItem::Literal, QString(c)});
    }
  }
  return items;
}

// Adds one unit in the last place of a string of decimal digits.
void incrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it == '9') {
      *it = '0';
    } else {
      ++*it;
      return;
    }
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

QString Format(double value, const QString& mask) {
  const std::vector<MaskItem> items = parseMask(mask);
  int decimals = 0;
  bool afterPoint = false;
  for (const MaskItem& it : items) {
    if (it.kind == MaskItem::Point) afterPoint = true;
    else if (afterPoint && (it.kind == MaskItem::Zero || it.kind == MaskItem::Hash)) ++decimals;
  }

  bool negative = false;
  std::string intDigits = "0", fracDigits;
  if (std::isfinite(value) && value != 0) {
    negative = value < 0;
    // Round on the 15 significant decimal digits that the value stands for,
    // so 2.675 rounds up as it reads, not down as its binary form would.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    std::string s(buf, r.ptr);
    const auto ePos = s.find('e');
    const int exp = std::atoi(s.c_str() + ePos + 1);
    std::string digits = s.substr(0, 1) + s.substr(2, ePos - 2);  // 15 digits
    if (exp >= 0) {
      if (int(digits.size()) < exp + 1) digits.append(exp + 1 - digits.size(), '0');
      intDigits = digits.substr(0, exp + 1);
      fracDigits = digits.substr(exp + 1);
    } else {
      intDigits = "0";
      fracDigits = std::string(-exp - 1, '0') + digits;
    }
    const bool roundUp = int(fracDigits.size()) > decimals && fracDigits[decimals] >= '5';
    if (int(fracDigits.size()) > decimals) fracDigits.resize(decimals);
    fracDigits.append(decimals - fracDigits.size(), '0');
    if (roundUp) {
      std::string all = intDigits + fracDigits;
      incrementDigits(all);
      intDigits = all.substr(0, all.size() - decimals);
      fracDigits = all.substr(all.size() - decimals);
    }
    intDigits.erase(0, intDigits.find_first_not_of('0'));
  } else {
    intDigits.clear();
    fracDigits.assign(decimals, '0');
  }
  if (intDigits.empty() && fracDigits.find_first_not_of('0') == std::string::npos) negative = false;

  // Integer placeholders take the digits from the right; digits left over
  // go in front of the first placeholder.
  std::vector<int> intSlots;
  for (int i = 0; i < int(items.size()); ++i) {
    if (items[i].kind == MaskItem::Point) break;
    if (items[i].kind == MaskItem::Zero || items[i].kind == MaskItem::Hash) intSlots.push_back(i);
  }
  std::vector<QString> out(items.size());
  int pos = int(intDigits.size());
  for (int k = int(intSlots.size()) - 1; k >= 0; --k) {
    const int slot = intSlots[k];
    if (pos > 0) {
      out[slot] = QChar(intDigits[--pos]);
      if (k == 0 && pos > 0) out[slot].prepend(QString::fromLatin1(intDigits.substr(0, pos)));
    } else if (items[slot].kind == MaskItem::Zero) {
      out[slot] = QStringLiteral("0");
    }
  }
  // Fraction placeholders take the digits from the left; a "#" at the end
  // drops its digit when it and all after it are zeros.
  std::vector<int> fracSlots;
  afterPoint = false;
  for (int i = 0; i < int(items.size()); ++i) {
    if (items[i].kind == MaskItem::Point) afterPoint = true;
    else if (afterPoint && (items[i].kind == MaskItem::Zero || items[i].kind == MaskItem::Hash)) fracSlots.push_back(i);
  }
  int keep = decimals;
  while (keep > 0 && items[fracSlots[keep - 1]].kind == MaskItem::Hash && fracDigits[keep - 1] == '0') --keep;
  for (int k = 0; k < keep; ++k) out[fracSlots[k]] = QChar(fracDigits[k]);

  QString result;
  if (negative) result += u'-';
  for (std::size_t i = 0; i < items.size(); ++i) {
    switch (items[i].kind) {
      case MaskItem::Literal: result += items[i].literal; break;
      case MaskItem::Point:
        // A mask without integer placeholders still shows the whole part.
        if (intSlots.empty()) result += QString::fromLatin1(intDigits);
        result += u'.';
        break;
      default: result += out[i]; break;
    }
  }
  return result;
}

QString LTrim(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  return text.mid(i);
}

QString RTrim(const QString& text) {
  qsizetype n = text.size();
  while (n > 0 && text[n - 1] == u' ') --n;
  return text.left(n);
}

QString Trim(const QString& text) {
  // One pass; a text with no blank at either end, as most are, is handed
  // back shared rather than copied.
  qsizetype first = 0, end = text.size();
  while (first < end && text[first] == u' ') ++first;
  while (end > first && text[end - 1] == u' ') --end;
  return first == 0 && end == text.size() ? text : text.mid(first, end - first);
}

}  // namespace basic
