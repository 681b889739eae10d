#include "platform/workbook/number_text.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace workbook {

namespace {

// ------------------------------------------------------------ reading a format

bool isPlaceholder(QChar c) { return c == u'0' || c == u'#' || c == u'?'; }

// A bracket that only colours the number or names a locale or currency
// ([Red], [Color10], [$-804], [$¥-804]); conditions, elapsed times and
// numeral systems change what is shown or which section applies.
bool harmlessBracket(const QString& inside) {
  if (inside.startsWith(u'$')) return true;
  static const char* const colours[] = {"Black", "Blue", "Cyan", "Green", "Magenta", "Red", "White", "Yellow"};
  for (const char* c : colours)
    if (inside.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return true;
  if (inside.startsWith(QLatin1String("Color"), Qt::CaseInsensitive)) {
    bool ok = false;
    inside.mid(5).toInt(&ok);
    return ok;
  }
  return false;
}

bool isCondition(const QString& inside) {
  return inside.startsWith(u'<') || inside.startsWith(u'>') || inside.startsWith(u'=');
}

// Where the text that follows sign `i` of a format ends: a quoted text, an
// escaped character (\x, !x), a space the width of x (_x), a fill (*x) or a
// bracket is one piece; any other character stands alone.
qsizetype pieceEnd(const QString& format, qsizetype i) {
  const QChar c = format[i];
  qsizetype end = i;
  if (c == u'"')
    end = format.indexOf(u'"', i + 1);
  else if (c == u'[')
    end = format.indexOf(u']', i + 1);
  else if (c == u'\\' || c == u'!' || c == u'_' || c == u'*')
    end = i + 1;
  return end < 0 || end >= format.size() ? format.size() - 1 : end;
}

// A section's signs with its pieces of literal text each made one blank and
// its brackets taken out into `brackets`: what is left are the signs that
// place the number's digits, and the literal characters of no meaning.
QString bareSigns(const QString& section, QStringList* brackets) {
  QString bare;
  for (qsizetype i = 0; i < section.size(); ++i) {
    const qsizetype end = pieceEnd(section, i);
    if (section[i] == u'[')
      *brackets << section.mid(i + 1, end - i - 1);
    else if (end > i)
      bare += u' ';
    else
      bare += section[i];
    i = end;
  }
  return bare;
}

// The format's sections split at the semicolons that are signs of the format,
// not quoted, escaped or bracketed.
QStringList formatSections(const QString& format) {
  QStringList sections{QString()};
  for (qsizetype i = 0; i < format.size(); ++i) {
    const qsizetype end = pieceEnd(format, i);
    if (end == i && format[i] == u';')
      sections << QString();
    else
      sections.last() += format.mid(i, end - i + 1);
    i = end;
  }
  return sections;
}

// The sections a number is shown by: the fourth, or a last one of several
// that holds an @, shows only texts. A format of one section alone is kept
// whole, texts' ("@") or not.
QStringList numberSections(const QString& format) {
  QStringList sections = formatSections(format);
  if (sections.size() > 3) {
    sections = sections.mid(0, 3);
  } else if (sections.size() > 1) {
    QStringList brackets;
    if (bareSigns(sections.last(), &brackets).contains(u'@')) sections.removeLast();
  }
  return sections;
}

struct Condition {
  enum class Op { Lt, Le, Gt, Ge, Eq, Ne } op;
  double bound;
  bool holds(double v) const {
    switch (op) {
      case Op::Lt: return v < bound;
      case Op::Le: return v <= bound;
      case Op::Gt: return v > bound;
      case Op::Ge: return v >= bound;
      case Op::Eq: return v == bound;
      case Op::Ne: return v != bound;
    }
    return false;
  }
  // A range of negative numbers only, whose section shows them without
  // their minus as the negative section does.
  bool negativeOnly() const {
    return (op == Op::Lt && bound <= 0) || ((op == Op::Le || op == Op::Eq) && bound < 0);
  }
};

std::optional<Condition> conditionOf(const QString& section) {
  QStringList brackets;
  bareSigns(section, &brackets);
  for (const QString& b : brackets) {
    if (!isCondition(b)) continue;
    static const std::pair<const char*, Condition::Op> ops[] = {
        {"<=", Condition::Op::Le}, {">=", Condition::Op::Ge}, {"<>", Condition::Op::Ne},
        {"<", Condition::Op::Lt},  {">", Condition::Op::Gt},  {"=", Condition::Op::Eq}};
    for (const auto& [sign, op] : ops) {
      if (!b.startsWith(QLatin1String(sign))) continue;
      bool ok = false;
      const double bound = b.mid(qsizetype(std::strlen(sign))).trimmed().toDouble(&ok);
      if (!ok) return std::nullopt;
      return Condition{op, bound};
    }
  }
  return std::nullopt;
}

bool hasConditions(const QStringList& sections) {
  for (const QString& s : sections) {
    QStringList brackets;
    bareSigns(s, &brackets);
    for (const QString& b : brackets)
      if (isCondition(b)) return true;
  }
  return false;
}

// ------------------------------------------------------------ General

bool noughts(const QString& digits) {
  for (QChar c : digits)
    if (c != u'0') return false;
  return true;
}

// A number under General: a whole number without a point, else up to 15
// significant digits, very large and very small ones with an exponent
// ("1E+20").
QString bareValue(double d) {
  const double a = std::fabs(d);
  if (std::isfinite(d) && d == std::floor(d) && a < 1e15) return QString::number(static_cast<qint64>(d));
  QString text = QString::number(d, 'g', 15);
  // One just below 10^15 may round up to it, and take an exponent too.
  if (!(a >= 1e-4 && a < 1e14)) text.replace(u'e', u'E');
  return text;
}

// ------------------------------------------------------------ dates and times

// One sign of a date or time section, or literal text.
struct DateToken {
  enum class Kind {
    Text, Year, Month, MonthName, Day, DayName, Weekday, Hour, Minute, Second, Fraction,
    ElapsedHours, ElapsedMinutes, ElapsedSeconds, AmPm
  } kind;
  int width = 0;  // letters written: yy/yyyy, m/mm/mmm/mmmm, digits of a fraction
  QString text;   // Text; for AmPm the two words, "AM" and "PM" as written
};

struct DateSection {
  std::vector<DateToken> tokens;
  bool chinese = false;     // [$-804] and other Chinese locales
  bool hasDate = false;     // y, m as month, d: the day is shown
  bool twelveHours = false;
};

bool isChineseLocale(const QString& inside) {
  // [$-804], [$¥-804], [$-zh-CN], [$-x-sysdate]... the locale follows the last '-'.
  const qsizetype dash = inside.lastIndexOf(u'-');
  if (dash < 0) return false;
  const QString locale = inside.mid(dash + 1);
  bool ok = false;
  const uint id = locale.toUInt(&ok, 16);
  if (ok) return (id & 0x3FF) == 0x04;  // the Chinese languages, whatever their region
  return locale.compare(QLatin1String("CN"), Qt::CaseInsensitive) == 0 ||
         locale.compare(QLatin1String("TW"), Qt::CaseInsensitive) == 0 ||
         locale.compare(QLatin1String("HK"), Qt::CaseInsensitive) == 0;
}

qsizetype runOf(const QString& s, qsizetype i, QChar letter) {
  qsizetype n = 0;
  while (i + n < s.size() && s[i + n].toLower() == letter) ++n;
  return n;
}

bool startsAt(const QString& s, qsizetype i, const char* word) {
  return s.mid(i, qsizetype(std::strlen(word))).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The section read as signs of a date or time; nullopt when it shows no
// date or time, or shows digits as numbers do (#, ?, %, an exponent).
std::optional<DateSection> dateSection(QString section) {
  DateSection out;
  // The system's long date and long time stand for the whole section.
  {
    QStringList brackets;
    bareSigns(section, &brackets);
    for (const QString& b : brackets) {
      if (b.startsWith(u'$') && b.endsWith(QLatin1String("-F800"), Qt::CaseInsensitive))
        section = QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
      else if (b.startsWith(u'$') && b.endsWith(QLatin1String("-F400"), Qt::CaseInsensitive))
        section = QStringLiteral("h:mm:ss");
    }
  }
  bool timeSigns = false;
  auto text = [&](const QString& t) {
    if (!out.tokens.empty() && out.tokens.back().kind == DateToken::Kind::Text)
      out.tokens.back().text += t;
    else
      out.tokens.push_back({DateToken::Kind::Text, 0, t});
  };
  auto sign = [&](DateToken::Kind kind, qsizetype width) {
    out.tokens.push_back({kind, int(std::min<qsizetype>(width, 99)), QString()});
    timeSigns = true;
  };
  for (qsizetype i = 0; i < section.size(); ++i) {
    const QChar c = section[i];
    const QChar lower = c.toLower();
    const qsizetype end = pieceEnd(section, i);
    if (c == u'"') {
      text(section.mid(i + 1, end - i - (section[end] == u'"' && end > i ? 1 : 0)));
      i = end;
    } else if (c == u'\\' || c == u'!') {
      if (end > i) text(QString(section[end]));
      i = end;
    } else if (c == u'_') {
      text(QStringLiteral(" "));
      i = end;
    } else if (c == u'*') {
      i = end;
    } else if (c == u'[') {
      const QString inside = section.mid(i + 1, end - i - 1);
      const QString folded = inside.toLower();
      if (!folded.isEmpty() && (runOf(folded, 0, u'h') == folded.size() || runOf(folded, 0, u'm') == folded.size() ||
                                runOf(folded, 0, u's') == folded.size())) {
        const QChar k = folded[0];
        sign(k == u'h' ? DateToken::Kind::ElapsedHours
                       : k == u'm' ? DateToken::Kind::ElapsedMinutes : DateToken::Kind::ElapsedSeconds,
             folded.size());
      } else if (inside.startsWith(u'$')) {
        if (isChineseLocale(inside)) out.chinese = true;
        const qsizetype dash = inside.indexOf(u'-');
        text(inside.mid(1, dash < 0 ? -1 : dash - 1));
      }
      // Colours, conditions and numeral systems change no character.
      i = end;
    } else if (startsAt(section, i, "AM/PM")) {
      out.tokens.push_back({DateToken::Kind::AmPm, 0, c.isLower() ? QStringLiteral("am/pm") : QStringLiteral("AM/PM")});
      out.twelveHours = timeSigns = true;
      i += 4;
    } else if (startsAt(section, i, "A/P")) {
      out.tokens.push_back({DateToken::Kind::AmPm, 0, c.isLower() ? QStringLiteral("a/p") : QStringLiteral("A/P")});
      out.twelveHours = timeSigns = true;
      i += 2;
    } else if (section.mid(i, 5) == QStringLiteral("上午/下午")) {
      out.tokens.push_back({DateToken::Kind::AmPm, 0, QStringLiteral("上午/下午")});
      out.twelveHours = timeSigns = true;
      i += 4;
    } else if (lower == u'y') {
      const qsizetype n = runOf(section, i, lower);
      sign(DateToken::Kind::Year, n);
      out.hasDate = true;
      i += n - 1;
    } else if (lower == u'm' || lower == u'd' || lower == u'h' || lower == u's' || lower == u'a') {
      const qsizetype n = runOf(section, i, lower);
      if (lower == u'a' && n < 3) {
        text(section.mid(i, n));
      } else {
        const DateToken::Kind kind = lower == u'm'   ? (n >= 3 ? DateToken::Kind::MonthName : DateToken::Kind::Month)
                                     : lower == u'd' ? (n >= 3 ? DateToken::Kind::DayName : DateToken::Kind::Day)
                                     : lower == u'a' ? DateToken::Kind::Weekday
                                     : lower == u'h' ? DateToken::Kind::Hour
                                                     : DateToken::Kind::Second;
        sign(kind, n);
        if (kind != DateToken::Kind::Hour && kind != DateToken::Kind::Second && kind != DateToken::Kind::Month)
          out.hasDate = true;
      }
      i += n - 1;
    } else if (c == u'.' && i + 1 < section.size() && section[i + 1] == u'0' && !out.tokens.empty() &&
               (out.tokens.back().kind == DateToken::Kind::Second ||
                out.tokens.back().kind == DateToken::Kind::ElapsedSeconds)) {
      const qsizetype n = runOf(section, i + 1, u'0');
      sign(DateToken::Kind::Fraction, n);
      i += n;
    } else if (isPlaceholder(c) || c == u'%') {
      // Places of digits outside a second's decimals: a number's section.
      return std::nullopt;
    } else if (c == u'g' || c == u'G' || c == u'b' || c == u'B') {
      // Eras and the Buddhist year: not shown.
    } else {
      text(QString(c));
    }
  }
  if (!timeSigns) return std::nullopt;
  // m or mm after an hour or before a second counts minutes, else months.
  auto isSign = [](const DateToken& t) { return t.kind != DateToken::Kind::Text; };
  for (size_t i = 0; i < out.tokens.size(); ++i) {
    DateToken& t = out.tokens[i];
    if (t.kind != DateToken::Kind::Month) continue;
    bool minute = false;
    for (size_t j = i; j-- > 0;) {
      if (!isSign(out.tokens[j])) continue;
      minute = out.tokens[j].kind == DateToken::Kind::Hour || out.tokens[j].kind == DateToken::Kind::ElapsedHours;
      break;
    }
    for (size_t j = i + 1; !minute && j < out.tokens.size(); ++j) {
      if (!isSign(out.tokens[j])) continue;
      minute = out.tokens[j].kind == DateToken::Kind::Second || out.tokens[j].kind == DateToken::Kind::ElapsedSeconds;
      break;
    }
    if (minute)
      t.kind = DateToken::Kind::Minute;
    else
      out.hasDate = true;
  }
  return out;
}

struct CivilDate {
  int year, month, day;
};

// The date of a day counted from 1970-01-01 (the proleptic Gregorian
// calendar).
CivilDate civilFromDays(qint64 z) {
  z += 719468;
  const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
  const qint64 doe = z - era * 146097;
  const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const qint64 mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  return {int(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

// The date of a serial day. The 1900 system counts 1900-02-29, which never
// was, as day 60, and shows day 0 as 1900-01-00.
CivilDate serialDate(qint64 serial, bool date1904) {
  if (date1904) return civilFromDays(serial - 24107);  // 1904-01-01 is day -24107 from 1970
  if (serial == 0) return {1900, 1, 0};
  if (serial == 60) return {1900, 2, 29};
  return civilFromDays(serial - (serial < 60 ? 25568 : 25569));
}

// The day counted from 1970-01-01 of a date of the proleptic Gregorian
// calendar: civilFromDays turned round.
qint64 daysFromCivil(int year, int month, int day) {
  const qint64 y = year - (month <= 2 ? 1 : 0);
  const qint64 era = (y >= 0 ? y : y - 399) / 400;
  const qint64 yoe = y - era * 400;
  const qint64 doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Sunday 0 .. Saturday 6, as the spreadsheet counts it (its 1900-01-01 is a
// Sunday, which the false leap day puts right from March 1900 on).
int weekday(qint64 serial, bool date1904) { return int(((serial + (date1904 ? 1462 : 0)) + 6) % 7); }

QString padded(qint64 n, int width) { return QString::number(n).rightJustified(width, u'0'); }

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char16_t* const kChineseNumbers[] = {u"日", u"一", u"二", u"三", u"四", u"五", u"六",
                                           u"七", u"八", u"九", u"十", u"十一", u"十二"};

QString chineseMonth(int m) { return QString::fromUtf16(kChineseNumbers[m]); }

const QString kNoDate = QStringLiteral("########");

qint64 roundedSeconds(double seconds, int decimals);

QString dateText(const DateSection& s, double value, bool date1904) {
  // Dates end with 9999-12-31; the 1900 system has no negative ones.
  const double lastDay = date1904 ? 2957003 : 2958465;
  if (value < 0 && !date1904) return kNoDate;
  const double v = std::fabs(value);
  if (v >= lastDay + 1) return kNoDate;
  int decimals = 0;
  for (const DateToken& t : s.tokens)
    if (t.kind == DateToken::Kind::Fraction) decimals = std::max(decimals, std::min(t.width, 3));
  // The seconds are rounded once, to the decimals shown, half away from zero
  // on their 15 significant digits as a plain number is: those digits hold
  // the seconds as typed (12.72 s reads 12.72; 12.725 s rounds up as 12.725
  // under 0.00 does, though about half of such doubles fall short of it). A
  // rounding to a finer step first would round twice. Minutes, hours and
  // days follow from the rounded seconds, so a carry reaches them all; what
  // the format shows no place for is cut off.
  static const qint64 perSecond[] = {1, 10, 100, 1000};
  const qint64 units = roundedSeconds(v * 86400.0, decimals);  // steps of the last decimal shown
  const qint64 seconds = units / perSecond[decimals];
  const qint64 day = seconds / 86400;
  const qint64 secondOfDay = seconds % 86400;
  if (s.hasDate && day > qint64(lastDay)) return kNoDate;
  const CivilDate date = serialDate(day, date1904);
  const int hour = int(secondOfDay / 3600), minute = int(secondOfDay / 60 % 60), second = int(secondOfDay % 60);
  QString out = value < 0 ? QStringLiteral("-") : QString();
  for (const DateToken& t : s.tokens) {
    switch (t.kind) {
      case DateToken::Kind::Text: out += t.text; break;
      case DateToken::Kind::Year: out += t.width <= 2 ? padded(date.year % 100, 2) : padded(date.year, 4); break;
      case DateToken::Kind::Month: out += padded(date.month, t.width); break;
      case DateToken::Kind::MonthName:
        if (s.chinese)
          out += t.width == 3 ? QString::number(date.month) + QStringLiteral("月")
                              : t.width == 4 ? chineseMonth(date.month) + QStringLiteral("月") : chineseMonth(date.month);
        else
          out += t.width == 3 ? QString::fromLatin1(kMonths[date.month - 1]).left(3)
                              : t.width == 4 ? QString::fromLatin1(kMonths[date.month - 1])
                                             : QString::fromLatin1(kMonths[date.month - 1]).left(1);
        break;
      case DateToken::Kind::Day: out += padded(date.day, std::min(t.width, 2)); break;
      case DateToken::Kind::DayName: {
        const int w = weekday(day, date1904);
        if (s.chinese)
          out += (t.width == 3 ? QStringLiteral("周") : QStringLiteral("星期")) + QString::fromUtf16(kChineseNumbers[w]);
        else
          out += t.width == 3 ? QString::fromLatin1(kDays[w]).left(3) : QString::fromLatin1(kDays[w]);
        break;
      }
      case DateToken::Kind::Weekday: {
        const int w = weekday(day, date1904);
        out += (t.width == 3 ? QString() : QStringLiteral("星期")) + QString::fromUtf16(kChineseNumbers[w]);
        break;
      }
      case DateToken::Kind::Hour: {
        const int h = s.twelveHours ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
        out += padded(h, std::min(t.width, 2));
        break;
      }
      case DateToken::Kind::Minute: out += padded(minute, std::min(t.width, 2)); break;
      case DateToken::Kind::Second: out += padded(second, std::min(t.width, 2)); break;
      case DateToken::Kind::Fraction:
        out += u'.' + padded(units % perSecond[decimals], decimals).left(std::min(t.width, 3)) +
               QString(std::max(t.width - 3, 0), u'0');
        break;
      case DateToken::Kind::ElapsedHours: out += padded(seconds / 3600, std::min(t.width, 20)); break;
      case DateToken::Kind::ElapsedMinutes: out += padded(seconds / 60, std::min(t.width, 20)); break;
      case DateToken::Kind::ElapsedSeconds: out += padded(seconds, std::min(t.width, 20)); break;
      case DateToken::Kind::AmPm: {
        const bool pm = hour >= 12;
        if (t.text == QStringLiteral("上午/下午") || s.chinese)
          out += pm ? QStringLiteral("下午") : QStringLiteral("上午");
        else
          out += t.text.section(u'/', pm ? 1 : 0, pm ? 1 : 0);
        break;
      }
    }
  }
  return out;
}

// ------------------------------------------------------------ digits

// The number's decimal form as the spreadsheet keeps it: 15 significant
// digits and the power of ten of the first one.
struct Decimal {
  char digits[15] = {};  // the first not 0
  bool nought = true;
  int exponent = 0;
};

Decimal decimalOf(double a) {
  Decimal d;
  if (!(a > 0) || !std::isfinite(a)) return d;
  char text[32];  // d.dddddddddddddde±x
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, 14);
  d.digits[0] = text[0];
  std::memcpy(d.digits + 1, text + 2, 14);
  const char* e = text + 16;
  std::from_chars(e[1] == '+' ? e + 2 : e + 1, r.ptr, d.exponent);
  d.nought = false;
  return d;
}

// |value| times 10^scale rounded half away from zero to a whole, where that
// is quick and the same as on its 15 significant digits; nullopt elsewhere.
// Most numbers are far from a half of the last place shown: rounding the
// number times 10^scale to the nearest whole is then the same, and much
// quicker than writing out its 15 digits. The 15 digits and the product move
// it by less than 10^-14 of itself. Inlined: it is most of the cost of a
// number of fixed decimals.
Q_ALWAYS_INLINE std::optional<quint64> quickRounded(double value, int scale) {
  static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (scale < 0 || scale > 22) return std::nullopt;
  const double scaled = std::fabs(value) * kPowers[scale];
  const double floor = std::floor(scaled);
  if (!(scaled < 1e14 && std::fabs(scaled - floor - 0.5) > scaled * 1e-14)) return std::nullopt;
  return quint64(floor) + (scaled - floor > 0.5 ? 1 : 0);
}

// |value| times 10^shift, rounded half away from zero to `decimals` places on
// its 15 significant digits: the digits of the whole part ("" for none) and
// exactly `decimals` digits after the point, in `whole` and `fraction`.
// Digits past the fifteenth are zeros, as the spreadsheet shows them.
void roundDigits(double value, int decimals, int shift, std::string* whole, std::string* fraction) {
  if (const std::optional<quint64> n = decimals <= 22 ? quickRounded(value, shift + decimals) : std::nullopt) {
    char text[24];
    const size_t length = size_t(std::to_chars(text, text + sizeof text, *n).ptr - text);
    const size_t places = size_t(decimals);
    if (length > places) {
      whole->assign(text, length - places);
      fraction->assign(text + length - places, places);
    } else {
      whole->clear();
      fraction->assign(places - length, '0');
      fraction->append(text, length);
    }
    if (*whole == "0") whole->clear();
    return;
  }
  const Decimal d = decimalOf(std::fabs(value));
  const int before = d.exponent + shift + 1;  // digits before the point, may be <= 0
  const int keep = before + decimals;          // digits kept of d.digits
  if (d.nought || keep < 0) {
    whole->clear();
    fraction->assign(size_t(decimals), '0');
    return;
  }
  std::string kept;
  kept.reserve(size_t(std::max(keep, 0)) + size_t(decimals) + 2);
  if (keep >= 15) {
    kept.assign(d.digits, 15);
    kept.append(size_t(keep - 15), '0');
  } else {
    kept.assign(d.digits, size_t(keep));
    if (d.digits[keep] >= '5') {
      int i = keep - 1;
      for (; i >= 0 && kept[size_t(i)] == '9'; --i) kept[size_t(i)] = '0';
      if (i >= 0)
        ++kept[size_t(i)];
      else
        kept.insert(kept.begin(), '1');
    }
  }
  // kept holds the digits of round(a * 10^(shift + decimals)); split it.
  if (kept.size() < size_t(decimals) + 1) kept.insert(0, size_t(decimals) + 1 - kept.size(), '0');
  const size_t wholeEnd = kept.size() - size_t(decimals);
  size_t zeros = 0;
  while (zeros < wholeEnd && kept[zeros] == '0') ++zeros;
  whole->assign(kept, zeros, wholeEnd - zeros);
  fraction->assign(kept, wholeEnd, std::string::npos);
}

std::pair<QString, QString> roundedDigits(double value, int decimals, int shift = 0) {
  std::string whole, fraction;
  roundDigits(value, decimals, shift, &whole, &fraction);
  return {QString::fromLatin1(whole), QString::fromLatin1(fraction)};
}

// Seconds (not negative, below 10^12) in steps of 10^-decimals, rounded half
// away from zero on their 15 significant digits.
qint64 roundedSeconds(double seconds, int decimals) {
  if (const std::optional<quint64> n = quickRounded(seconds, decimals)) return qint64(*n);
  thread_local std::string whole, fraction;
  roundDigits(seconds, decimals, 0, &whole, &fraction);
  qint64 units = 0;
  for (char c : whole) units = units * 10 + (c - '0');
  for (char c : fraction) units = units * 10 + (c - '0');
  return units;
}

// A whole number as the spreadsheet shows it: its 15 significant digits, then
// zeros.
QString wholeDigits(double a) {
  const QString whole = roundedDigits(a, 0).first;
  return whole.isEmpty() ? QStringLiteral("0") : whole;
}

// A section of digits read as its signs: literal text, places of the whole
// part, of the decimals and of the exponent, the point, the exponent's
// letter and the General keyword.
struct DigitToken {
  enum class Kind { Text, Whole, Point, Decimal, Exponent, ExponentDigit, General } kind;
  QChar place;   // 0, # or ?
  QString text;  // Text; the letter for Exponent
};

// A section that shows the number by its digits.
struct NumberSection {
  std::vector<DigitToken> tokens;
  int percents = 0;        // each % multiplies by 100
  int thousands = 0;       // each comma after the last place divides by 1000
  bool grouped = false;    // a comma between places of the whole part
  bool exponent = false;
  bool exponentPlus = false;  // E+ shows the sign of a positive exponent
  bool general = false;
  bool literalMinus = false;  // a "-" of its text before the number's first place
  bool bracketed = false;     // a "(" of its text before the number's first place
  bool literalText = false;   // text that is not blanks alone
  bool textBetween = false;   // text between two places of the number
  int wholes = 0, decimals = 0, fixedDecimals = 0, exponentPlaces = 0;
  QString decimalPlaces;  // the places after the point, in order
  // The one place where the number's digits are read as they stand.
  bool plainFixedDecimals() const {
    // A number in brackets is the accountant's negative: its digits alone
    // would read as the positive number, so it is read as shown instead.
    return fixedDecimals > 0 && percents == 0 && thousands == 0 && !exponent && !general && !bracketed;
  }
};

// The section read as the signs of a number; nullopt for a fraction.
std::optional<NumberSection> numberSection(const QString& section) {
  NumberSection out;
  bool point = false, inExponent = false, anyPlace = false;
  auto text = [&](const QString& t) {
    if (t.isEmpty()) return;
    if (!anyPlace && t.contains(u'-')) out.literalMinus = true;
    if (!anyPlace && t.contains(u'(')) out.bracketed = true;
    if (!out.tokens.empty() && out.tokens.back().kind == DigitToken::Kind::Text)
      out.tokens.back().text += t;
    else
      out.tokens.push_back({DigitToken::Kind::Text, QChar(), t});
  };
  // The character before `i` and after `end` that are signs of the format.
  auto placeAt = [&](qsizetype k) { return k >= 0 && k < section.size() && isPlaceholder(section[k]); };
  bool scaling = false;  // within a run of commas after a place
  for (qsizetype i = 0; i < section.size(); ++i) {
    const QChar c = section[i];
    const qsizetype end = pieceEnd(section, i);
    const bool afterScaling = scaling;
    scaling = false;
    if (c == u'"') {
      text(section.mid(i + 1, end - i - (section[end] == u'"' && end > i ? 1 : 0)));
    } else if (c == u'\\' || c == u'!') {
      if (end > i) text(QString(section[end]));
    } else if (c == u'_') {
      text(QStringLiteral(" "));
    } else if (c == u'*') {
    } else if (c == u'[') {
      const QString inside = section.mid(i + 1, end - i - 1);
      if (inside.startsWith(u'$')) {
        const qsizetype dash = inside.indexOf(u'-');
        text(inside.mid(1, dash < 0 ? -1 : dash - 1));
      }
    } else if (isPlaceholder(c)) {
      anyPlace = true;
      if (inExponent) {
        ++out.exponentPlaces;
        out.tokens.push_back({DigitToken::Kind::ExponentDigit, c, QString()});
      } else if (point) {
        ++out.decimals;
        out.decimalPlaces += c;
        if (c == u'0') ++out.fixedDecimals;
        out.tokens.push_back({DigitToken::Kind::Decimal, c, QString()});
      } else {
        ++out.wholes;
        out.tokens.push_back({DigitToken::Kind::Whole, c, QString()});
      }
    } else if (c == u'.' && !point && !inExponent) {
      point = true;
      out.tokens.push_back({DigitToken::Kind::Point, QChar(), QString()});
    } else if (c == u',' && !inExponent && (placeAt(i - 1) || afterScaling)) {
      // Between two places of the whole part it groups thousands; after the
      // last place it divides by a thousand.
      if (!point && !afterScaling && placeAt(i + 1)) {
        out.grouped = true;
      } else if (!placeAt(i + 1)) {
        ++out.thousands;
        scaling = true;
      }
    } else if (c == u'%') {
      ++out.percents;
      text(QStringLiteral("%"));
    } else if ((c == u'E' || c == u'e') && !inExponent && anyPlace && i + 1 < section.size() &&
               (section[i + 1] == u'+' || section[i + 1] == u'-')) {
      out.exponent = inExponent = true;
      out.exponentPlus = section[i + 1] == u'+';
      out.tokens.push_back({DigitToken::Kind::Exponent, QChar(), QString(c)});
      ++i;
      continue;
    } else if (startsAt(section, i, "General")) {
      out.general = true;
      anyPlace = true;
      out.tokens.push_back({DigitToken::Kind::General, QChar(), QString()});
      i += 6;
      continue;
    } else if (c == u'/') {
      return std::nullopt;
    } else {
      text(QString(c));
    }
    i = end;
  }
  const auto isPlace = [](const DigitToken& t) { return t.kind != DigitToken::Kind::Text; };
  const auto first = std::find_if(out.tokens.begin(), out.tokens.end(), isPlace);
  const auto last = std::find_if(out.tokens.rbegin(), out.tokens.rend(), isPlace).base();
  for (auto t = out.tokens.begin(); t != out.tokens.end(); ++t) {
    if (t->kind != DigitToken::Kind::Text || t->text.trimmed().isEmpty()) continue;
    out.literalText = true;
    if (first < t && t < last) out.textBetween = true;
  }
  return out;
}

QString grouped(const QString& digits) {
  QString out;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += u',';
    out += digits[i];
  }
  return out;
}

// What the places of a whole part show of `whole` (its digits, "" for
// none): digits fill the places from the right, the first place taking any
// left over; an empty place shows 0 for a 0, a blank for a ?, nothing for a #.
std::vector<QString> placedWhole(const NumberSection& s, const QString& whole) {
  std::vector<QChar> places;
  for (const DigitToken& t : s.tokens)
    if (t.kind == DigitToken::Kind::Whole) places.push_back(t.place);
  std::vector<QString> texts(places.size());
  qsizetype next = whole.size();
  for (size_t k = places.size(); k-- > 0;) {
    if (next > 0) {
      texts[k] = k == 0 ? whole.left(next) : QString(whole[next - 1]);
      next = k == 0 ? 0 : next - 1;
    } else {
      texts[k] = places[k] == u'0' ? QStringLiteral("0") : places[k] == u'?' ? QStringLiteral(" ") : QString();
    }
  }
  // An exponent's digits are not grouped.
  if (s.grouped && !s.exponent && !texts.empty()) {
    // Grouping reads the whole part as one run of digits at its first place.
    QString run;
    for (const QString& w : texts) run += w;
    qsizetype lead = 0;
    while (lead < run.size() && run[lead] == u' ') ++lead;
    texts.assign(texts.size(), QString());
    texts[0] = QString(lead, u' ') + grouped(run.mid(lead));
  }
  return texts;
}

// The section's text for `a` (not negative), without the minus the section
// puts in front; `allNought` says that every digit shown is 0.
QString digitsText(const NumberSection& s, double a, bool* allNought) {
  QString whole, fraction, exponentText;
  const int shift = 2 * s.percents - 3 * s.thousands;
  if (s.exponent) {
    // The exponent is a multiple of the whole part's places (engineering
    // notation for ##0.0E+0), leaving up to that many digits before the point.
    const int step = std::max(s.wholes, 1);
    const Decimal d = decimalOf(a);
    int exponent = 0;
    if (!d.nought) {
      const int e10 = d.exponent + shift;
      exponent = (e10 >= 0 ? e10 / step : -((-e10 + step - 1) / step)) * step;
      if (s.wholes == 0) exponent = e10 + 1;
    }
    std::tie(whole, fraction) = roundedDigits(a, s.decimals, shift - exponent);
    // Nought under an exponent shows one 0 where no other place would.
    if (whole.isEmpty() && s.wholes > 0 && s.decimals == 0) whole = QStringLiteral("0");
    if (whole.size() > step && !d.nought) {
      // Rounding carried into another place: 9.99 under 0.0E+0 is 1.0E+1.
      exponent += s.wholes == 0 ? 1 : step;
      std::tie(whole, fraction) = roundedDigits(a, s.decimals, shift - exponent);
    }
    exponentText = (exponent < 0 ? QStringLiteral("-") : s.exponentPlus ? QStringLiteral("+") : QString());
    QString e = QString::number(std::abs(exponent));
    int zeros = 0;
    for (const DigitToken& t : s.tokens)
      if (t.kind == DigitToken::Kind::ExponentDigit && t.place == u'0') ++zeros;
    exponentText += e.rightJustified(zeros, u'0');
  } else {
    std::tie(whole, fraction) = roundedDigits(a, s.decimals, shift);
  }
  *allNought = whole.isEmpty() && noughts(fraction);
  const std::vector<QString> wholeTexts = placedWhole(s, whole);
  // Decimals: trailing zeros of # and ? places are not shown.
  std::vector<QChar> decimalPlaces;
  for (const DigitToken& t : s.tokens)
    if (t.kind == DigitToken::Kind::Decimal) decimalPlaces.push_back(t.place);
  qsizetype lastShown = -1;
  for (qsizetype k = 0; k < qsizetype(decimalPlaces.size()); ++k)
    if (fraction[k] != u'0' || decimalPlaces[size_t(k)] == u'0') lastShown = k;
  QString out;
  size_t w = 0, d = 0;
  bool exponentShown = false;
  for (const DigitToken& t : s.tokens) {
    switch (t.kind) {
      case DigitToken::Kind::Text: out += t.text; break;
      case DigitToken::Kind::Point:
        // A format without places before its point still shows the whole part.
        if (s.wholes == 0) out += whole;
        out += u'.';
        break;
      case DigitToken::Kind::Whole: out += wholeTexts[w++]; break;
      case DigitToken::Kind::Decimal: {
        const qsizetype k = qsizetype(d++);
        out += k <= lastShown ? QString(fraction[k]) : decimalPlaces[size_t(k)] == u'?' ? QStringLiteral(" ") : QString();
        break;
      }
      case DigitToken::Kind::Exponent: out += t.text; break;
      case DigitToken::Kind::ExponentDigit:
        if (!exponentShown) out += exponentText;
        exponentShown = true;
        break;
      case DigitToken::Kind::General:
        out += bareValue(a);
        *allNought = a == 0;
        break;
    }
  }
  return out;
}

// The exception to showing the number as the sheet does: a number of fixed
// decimals gives its digits alone ("1234.50" under #,##0.00, "12.20" under
// 0.00"秒"), after the minus its section writes.
QString fixedDecimalsText(const NumberSection& s, double a, bool* allNought) {
  thread_local std::string whole, fraction;
  roundDigits(a, s.decimals, 0, &whole, &fraction);
  size_t shown = 0;  // decimals shown: trailing zeros of # and ? places are not
  for (size_t k = 0; k < fraction.size(); ++k)
    if (fraction[k] != '0' || s.decimalPlaces[qsizetype(k)] == u'0') shown = k + 1;
  *allNought = whole.empty() && fraction.find_first_not_of('0') == std::string::npos;
  QString out(qsizetype(std::max<size_t>(whole.size(), 1) + 1 + shown), Qt::Uninitialized);
  QChar* o = out.data();
  if (whole.empty()) *o++ = u'0';
  for (char c : whole) *o++ = QLatin1Char(c);
  *o++ = u'.';
  for (size_t k = 0; k < shown; ++k) *o++ = QLatin1Char(fraction[k]);
  return out;
}

// The exception's digits with the text of a section that writes no minus of
// its own kept beside them: such a section's text is all that tells a
// negative number from a positive one ("3.50-", "负3.50", "3.50▼" for -3.5).
QString digitsInText(const NumberSection& s, const QString& digits) {
  QString out;
  bool placed = false;
  for (const DigitToken& t : s.tokens) {
    if (t.kind == DigitToken::Kind::Text) {
      out += t.text;
    } else if (!placed) {
      out += digits;
      placed = true;
    }
  }
  return out.trimmed();
}

// ------------------------------------------------------------ fractions

struct FractionSection {
  QString before, between, after;  // literal text around the parts
  QString whole;                   // places of the whole part; empty for none
  QString numerator, denominator;  // places; denominator digits when fixed
  qint64 fixedDenominator = 0;
};

// A section of the form [whole] numerator/denominator: places before the
// numerator that a blank or text parts from it are the whole part's.
std::optional<FractionSection> fractionSection(const QString& section) {
  // Flatten the section into signs and text, each text char marked.
  QString signs;  // the signs, with every literal character as '\x01'
  QString literal;
  for (qsizetype i = 0; i < section.size(); ++i) {
    const QChar c = section[i];
    const qsizetype end = pieceEnd(section, i);
    QString lit;
    if (c == u'"')
      lit = section.mid(i + 1, end - i - (section[end] == u'"' && end > i ? 1 : 0));
    else if (c == u'\\' || c == u'!')
      lit = end > i ? QString(section[end]) : QString();
    else if (c == u'_')
      lit = QStringLiteral(" ");
    else if (c == u'*')
      lit = QString();
    else if (c == u'[') {
      const QString inside = section.mid(i + 1, end - i - 1);
      if (inside.startsWith(u'$')) {
        const qsizetype dash = inside.indexOf(u'-');
        lit = inside.mid(1, dash < 0 ? -1 : dash - 1);
      }
    } else if (isPlaceholder(c) || c == u'/' || (c >= u'1' && c <= u'9')) {
      signs += c;
      literal += QChar(0);
      i = end;
      continue;
    } else if (c == u'%' || c == u'.' || c == u',' || (c.unicode() < 128 && c.isLetter())) {
      return std::nullopt;
    } else {
      lit = QString(c);
    }
    for (QChar l : lit) {
      signs += QChar(1);
      literal += l;
    }
    i = end;
  }
  const qsizetype slash = signs.indexOf(u'/');
  if (slash < 0 || signs.indexOf(u'/', slash + 1) >= 0) return std::nullopt;
  FractionSection out;
  qsizetype n0 = slash;
  while (n0 > 0 && isPlaceholder(signs[n0 - 1])) --n0;
  if (n0 == slash) return std::nullopt;
  out.numerator = signs.mid(n0, slash - n0);
  qsizetype d1 = slash + 1;
  if (d1 < signs.size() && signs[d1] >= u'1' && signs[d1] <= u'9') {
    while (d1 < signs.size() && signs[d1].isDigit()) ++d1;
    out.denominator = signs.mid(slash + 1, d1 - slash - 1);
    if (out.denominator.size() > 9) return std::nullopt;
    out.fixedDenominator = out.denominator.toLongLong();
  } else {
    while (d1 < signs.size() && isPlaceholder(signs[d1])) ++d1;
    out.denominator = signs.mid(slash + 1, d1 - slash - 1);
    if (out.denominator.isEmpty() || out.denominator.size() > 7) return std::nullopt;
  }
  // The whole part: places before the numerator, parted from it by text.
  qsizetype w1 = n0;
  while (w1 > 0 && signs[w1 - 1] == QChar(1)) --w1;
  qsizetype w0 = w1;
  while (w0 > 0 && isPlaceholder(signs[w0 - 1])) --w0;
  if (w1 < n0 && w0 < w1) out.whole = signs.mid(w0, w1 - w0);
  else w0 = w1 = n0;
  // Any other sign is no part of a fraction.
  auto literalRun = [&](qsizetype from, qsizetype to, QString* into) {
    for (qsizetype k = from; k < to; ++k) {
      if (signs[k] != QChar(1)) return false;
      *into += literal[k];
    }
    return true;
  };
  if (!literalRun(0, w0, &out.before) || !literalRun(w1, n0, &out.between) ||
      !literalRun(d1, signs.size(), &out.after))
    return std::nullopt;
  return out;
}

// The fraction p/q closest to x with q at most `most` (x >= 0). The
// numerator is kept as a double: with no whole part it may pass 2^63.
std::pair<double, qint64> closestFraction(double x, qint64 most) {
  // Past 15 digits the sheet keeps no fraction of the number.
  if (x >= 1e15) return {std::floor(x + 0.5), 1};
  double p0 = 0, p1 = 1;
  qint64 q0 = 1, q1 = 0;
  double rest = x;
  for (int step = 0; step < 64; ++step) {
    const double a = std::floor(rest);
    if (q1 != 0 && a > double((most - q0) / q1)) break;
    const qint64 ai = qint64(a);
    const double p2 = p0 + a * p1;
    const qint64 q2 = q0 + ai * q1;
    p0 = p1;
    q0 = q1;
    p1 = p2;
    q1 = q2;
    const double frac = rest - a;
    if (frac < 1e-12) break;
    rest = 1 / frac;
  }
  if (q1 == 0) return {std::floor(x + 0.5), 1};
  const qint64 k = (most - q0) / q1;
  const double pb = p0 + double(k) * p1;
  const qint64 qb = q0 + k * q1;
  const double e1 = std::fabs(p1 / double(q1) - x);
  const double eb = std::fabs(pb / double(qb) - x);
  return eb < e1 ? std::make_pair(pb, qb) : std::make_pair(p1, q1);
}

// Digits set into places: right-aligned (the numerator, the whole part) or
// left-aligned (the denominator); a place left over shows 0 for a 0, a blank
// for a ?, nothing for a #.
QString placed(const QString& digits, const QString& places, bool right) {
  QString pad;
  for (qsizetype k = digits.size(); k < places.size(); ++k) {
    const QChar p = right ? places[places.size() - 1 - k] : places[k];
    pad += p == u'0' ? QStringLiteral("0") : p == u'?' ? QStringLiteral(" ") : QString();
  }
  if (right) std::reverse(pad.begin(), pad.end());
  return right ? pad + digits : digits + pad;
}

// `value` is negative when the section puts a minus in front.
QString fractionText(const FractionSection& s, double value) {
  const double a = std::fabs(value);
  double whole = s.whole.isEmpty() ? 0 : std::floor(a);
  double p = 0;
  qint64 q = 1;
  if (s.fixedDenominator > 0) {
    // So many parts of the denominator, rounded on 15 digits as the sheet
    // rounds (62.345 is 62 35/100, though its double falls short of it).
    q = s.fixedDenominator;
    const double parts = roundedDigits(a * double(q), 0).first.toDouble();
    whole = s.whole.isEmpty() ? 0 : std::floor(parts / double(q));
    p = std::max(parts - whole * double(q), 0.0);
  } else {
    const double rest = a - whole;
    qint64 most = 1;
    for (qsizetype k = 0; k < s.denominator.size(); ++k) most *= 10;
    std::tie(p, q) = closestFraction(rest, most - 1);
  }
  if (!s.whole.isEmpty() && p >= double(q)) {
    whole += std::floor(p / double(q));
    p = std::fmod(p, double(q));
  }
  // A fraction that shows as nought shows no minus.
  QString out = value < 0 && (whole >= 1 || p > 0) ? QStringLiteral("-") : QString();
  out += s.before;
  const QString shownWhole = whole >= 1 ? wholeDigits(whole) : QString();
  if (!s.whole.isEmpty()) {
    // A whole number shows without its fraction, unless the numerator's
    // places show a 0 ("1 0/1" under "0 0/0"); nought shows as 0.
    if (p == 0 && !s.numerator.contains(u'0')) {
      out += shownWhole.isEmpty() ? QStringLiteral("0") : shownWhole;
      return out + s.after;
    }
    out += placed(shownWhole, s.whole, true);
    out += s.between;
  }
  out += placed(wholeDigits(p), s.numerator, true);
  out += u'/';
  out += s.fixedDenominator > 0 ? s.denominator : placed(QString::number(q), s.denominator, false);
  return out + s.after;
}

// A format read once: each section's condition and what it shows.
struct SectionPlan {
  std::optional<Condition> condition;
  bool text = false;  // a section of text placeholders (@): it shows texts
  std::optional<DateSection> date;
  std::optional<FractionSection> fraction;
  std::optional<NumberSection> number;
};

struct FormatPlan {
  std::vector<SectionPlan> sections;
  bool conditions = false;
};

FormatPlan planOf(const QString& format) {
  FormatPlan plan;
  const QStringList sections = numberSections(format);
  plan.conditions = hasConditions(sections);
  for (const QString& text : sections) {
    SectionPlan s;
    s.condition = conditionOf(text);
    QStringList brackets;
    if ((s.text = bareSigns(text, &brackets).contains(u'@'))) {
    } else if ((s.date = dateSection(text))) {
    } else if ((s.fraction = fractionSection(text))) {
    } else {
      s.number = numberSection(text);
    }
    plan.sections.push_back(std::move(s));
  }
  return plan;
}

constexpr qsizetype kMaxFormatLength = 255;

// A sheet holds few formats, each on many cells: each is read once a thread.
const FormatPlan& cachedPlan(const QString& format) {
  thread_local QHash<QString, std::shared_ptr<const FormatPlan>> plans;
  thread_local QString lastFormat;
  thread_local std::shared_ptr<const FormatPlan> last;
  if (last && format == lastFormat) return *last;
  auto it = plans.constFind(format);
  if (it == plans.constEnd()) {
    // A hostile file may name a format for every cell.
    if (plans.size() >= 256) plans.clear();
    it = plans.insert(format, std::make_shared<const FormatPlan>(planOf(format)));
  }
  lastFormat = format;
  last = *it;
  return *last;
}

// The section the spreadsheet shows `value` with, whether it puts a minus in
// front and whether it writes the minus of a negative number at all (`ownMinus`);
// nullptr when no section takes the value. Only the first section writes a
// minus of its own, and not when its condition takes negative numbers only:
// the others show the value's size.
const SectionPlan* pickSection(const FormatPlan& plan, double value, bool* minus, bool* ownMinus) {
  const auto& sections = plan.sections;
  const size_t n = sections.size();
  *minus = false;
  *ownMinus = false;
  if (!plan.conditions) {
    if (n >= 3 && value == 0) return &sections[2];
    if (n >= 2 && value < 0) return &sections[1];
    *minus = value < 0;
    *ownMinus = true;
    return &sections[0];
  }
  // A section without a condition takes, first, the numbers the sign gives
  // it (the first those above nought, the second those below), or else all
  // that are left.
  for (size_t k = 0; k < n; ++k) {
    const SectionPlan& s = sections[k];
    std::optional<Condition> condition = s.condition;
    if (!condition && k == 0 && n >= 2) condition = Condition{n == 2 ? Condition::Op::Ge : Condition::Op::Gt, 0};
    if (!condition && k == 1 && n >= 3) condition = Condition{Condition::Op::Lt, 0};
    if (condition && !condition->holds(value)) continue;
    *ownMinus = k == 0 && !(condition && condition->negativeOnly());
    *minus = *ownMinus && value < 0;
    return &s;
  }
  return nullptr;
}

// Reads `digits` decimal digits at `at`, moving past them.
std::optional<int> fixedDigits(const QString& text, qsizetype* at, int digits) {
  if (*at + digits > text.size()) return std::nullopt;
  int n = 0;
  for (int i = 0; i < digits; ++i) {
    const QChar c = text[*at + i];
    if (c < u'0' || c > u'9') return std::nullopt;
    n = n * 10 + (c.unicode() - u'0');
  }
  *at += digits;
  return n;
}

bool takeChar(const QString& text, qsizetype* at, char16_t c) {
  if (*at >= text.size() || text[*at] != c) return false;
  ++*at;
  return true;
}

// hh:mm[:ss[.fff...]] at `at` as seconds of the day.
std::optional<double> isoTime(const QString& text, qsizetype* at) {
  const std::optional<int> h = fixedDigits(text, at, 2);
  if (!h || *h > 23 || !takeChar(text, at, u':')) return std::nullopt;
  const std::optional<int> m = fixedDigits(text, at, 2);
  if (!m || *m > 59) return std::nullopt;
  double seconds = *h * 3600.0 + *m * 60.0;
  if (!takeChar(text, at, u':')) return seconds;
  const std::optional<int> s = fixedDigits(text, at, 2);
  if (!s || *s > 59) return std::nullopt;
  seconds += *s;
  if (!takeChar(text, at, u'.')) return seconds;
  // The fraction as written, read as one decimal number so that ".1" is a
  // tenth exactly as far as a double holds it.
  const qsizetype from = *at;
  while (*at < text.size() && text[*at] >= u'0' && text[*at] <= u'9') ++*at;
  if (*at == from || *at - from > 9) return std::nullopt;
  return seconds + (QStringLiteral("0.") + text.mid(from, *at - from)).toDouble();
}

// The number an ISO 8601 date, date and time, or time stands for, and
// whether its day comes before the system's first (1900-01-01, or
// 1904-01-01). From day one on the spreadsheet's own count (day 1 is
// 1900-01-01, one more from March 1900 for its 1900-02-29); before it the
// days from the day zero of LibreOffice, the one spreadsheet that shows such
// a cell: 1899-12-30 in the 1900 system, so that the times a writer puts on
// that day are the fractions of a day they are, and 1904-01-01, below which
// the days go negative.
std::optional<double> isoDateSerial(const QString& raw, bool date1904, bool* early) {
  const QString text = raw.trimmed();
  qsizetype at = 0;
  std::optional<qint64> day;
  double seconds = 0;
  *early = false;
  if (text.size() >= 10 && text[4] == u'-') {
    const std::optional<int> y = fixedDigits(text, &at, 4);
    if (!y || !takeChar(text, &at, u'-')) return std::nullopt;
    const std::optional<int> m = fixedDigits(text, &at, 2);
    if (!m || *m < 1 || *m > 12 || !takeChar(text, &at, u'-')) return std::nullopt;
    const std::optional<int> d = fixedDigits(text, &at, 2);
    if (!d || *d < 1) return std::nullopt;
    const qint64 days = daysFromCivil(*y, *m, *d);
    // A day past its month's end (2023-02-29) is no date.
    const CivilDate back = civilFromDays(days);
    if (back.year != *y || back.month != *m || back.day != *d) return std::nullopt;
    *early = days < (date1904 ? daysFromCivil(1904, 1, 1) : daysFromCivil(1900, 1, 1));
    const bool januaryOrFebruary1900 = !*early && days < daysFromCivil(1900, 3, 1);
    day = date1904 ? days + 24107 : days + (januaryOrFebruary1900 ? 25568 : 25569);
  }
  // A time follows a date after a T; a time alone may have its T or not.
  const bool timed = takeChar(text, &at, u'T') || !day;
  if (timed) {
    const std::optional<double> time = isoTime(text, &at);
    if (!time) return std::nullopt;
    seconds = *time;
    // A zone is that of the time as written, which the sheet shows as it is.
    if (!takeChar(text, &at, u'Z') && (takeChar(text, &at, u'+') || takeChar(text, &at, u'-'))) {
      const std::optional<int> zh = fixedDigits(text, &at, 2);
      if (!zh || *zh > 14 || !takeChar(text, &at, u':') || !fixedDigits(text, &at, 2)) return std::nullopt;
    }
  }
  if (at != text.size()) return std::nullopt;
  return double(day.value_or(0)) + seconds / 86400.0;
}

}  // namespace

QString builtInNumberFormat(unsigned id) {
  // The currency and accounting ones (5-8, 41-44) as the spreadsheet writes
  // them in dollars; the short date (14) and date with time (22), which
  // follow the computer's settings, in the form the meet's own sheets use;
  // 27-36 and 50-58 as the Chinese (PRC) spreadsheet shows them; 47 as
  // minutes, seconds and tenths, as a spreadsheet shows it (lists that give it
  // as mmss.0 lose its colon). The gaps are formats of other locales.
  static const std::pair<unsigned, const char*> known[] = {
      {1, "0"},
      {2, "0.00"},
      {3, "#,##0"},
      {4, "#,##0.00"},
      {5, "\"$\"#,##0_);\\(\"$\"#,##0\\)"},
      {6, "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)"},
      {7, "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)"},
      {8, "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)"},
      {9, "0%"},
      {10, "0.00%"},
      {11, "0.00E+00"},
      {12, "# ?/?"},
      {13, "# ?\?/??"},
      {14, "yyyy-mm-dd"},
      {15, "d-mmm-yy"},
      {16, "d-mmm"},
      {17, "mmm-yy"},
      {18, "h:mm AM/PM"},
      {19, "h:mm:ss AM/PM"},
      {20, "h:mm"},
      {21, "h:mm:ss"},
      {22, "yyyy-mm-dd h:mm"},
      {27, "yyyy\"年\"m\"月\""},
      {28, "m\"月\"d\"日\""},
      {29, "m\"月\"d\"日\""},
      {30, "m-d-yy"},
      {31, "yyyy\"年\"m\"月\"d\"日\""},
      {32, "h\"时\"mm\"分\""},
      {33, "h\"时\"mm\"分\"ss\"秒\""},
      {34, "上午/下午h\"时\"mm\"分\""},
      {35, "上午/下午h\"时\"mm\"分\"ss\"秒\""},
      {36, "yyyy\"年\"m\"月\""},
      {37, "#,##0 ;(#,##0)"},
      {38, "#,##0 ;[Red](#,##0)"},
      {39, "#,##0.00;(#,##0.00)"},
      {40, "#,##0.00;[Red](#,##0.00)"},
      {41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"},
      {42, "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)"},
      {43, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)"},
      {44, "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)"},
      {45, "mm:ss"},
      {46, "[h]:mm:ss"},
      {47, "mm:ss.0"},
      {48, "##0.0E+0"},
      {49, "@"},
      {50, "yyyy\"年\"m\"月\""},
      {51, "m\"月\"d\"日\""},
      {52, "yyyy\"年\"m\"月\""},
      {53, "m\"月\"d\"日\""},
      {54, "m\"月\"d\"日\""},
      {55, "上午/下午h\"时\"mm\"分\""},
      {56, "上午/下午h\"时\"mm\"分\"ss\"秒\""},
      {57, "yyyy\"年\"m\"月\""},
      {58, "m\"月\"d\"日\""},
  };
  for (const auto& [n, code] : known)
    if (n == id) return QString::fromUtf8(code);
  return QString();
}

QString numberText(const QString& format, double value, bool date1904) {
  // Most number cells of an import have no format of their own.
  if (format.isEmpty() || format == QLatin1String("General") || !std::isfinite(value)) return bareValue(value);
  // No spreadsheet writes a longer one: a file that does is not followed.
  if (format.size() > kMaxFormatLength) return bareValue(value);
  const FormatPlan& plan = cachedPlan(format);
  bool minus = false, ownMinus = false;
  const SectionPlan* section = pickSection(plan, value, &minus, &ownMinus);
  // A number that falls into a later section for texts shows nothing, as the
  // spreadsheet shows it; into the first (a format for texts alone, or one
  // whose first section holds an @), as General, without the section's text
  // or its repeated placeholders.
  if (section && section->text && section != &plan.sections.front()) return QString();
  if (!section || section->text) return bareValue(value);
  if (section->date)
    return dateText(*section->date, value < 0 && !minus && date1904 ? std::fabs(value) : value, date1904).trimmed();
  // A fraction's parts of a number near the largest double would be no number.
  if (section->fraction && !std::isfinite(std::fabs(value) * 1e10)) return bareValue(value);
  if (section->fraction) return fractionText(*section->fraction, minus ? value : std::fabs(value)).trimmed();
  if (!section->number) return bareValue(value);
  const NumberSection& number = *section->number;
  bool nought = false;
  if (number.plainFixedDecimals()) {
    const QString digits = fixedDecimalsText(number, value, &nought);
    // A section that writes no minus shows a sign, if any, by its own text,
    // which stays beside the digits; text among them is read as shown.
    if (!ownMinus && number.literalText)
      return number.textBetween ? digitsText(number, std::fabs(value), &nought).trimmed() : digitsInText(number, digits);
    return (minus && !nought ? QStringLiteral("-") : QString()) + (number.literalMinus ? QStringLiteral("-") : QString()) +
           digits;
  }
  const QString text = digitsText(number, std::fabs(value), &nought);
  // A number that shows as nought shows without its minus.
  return ((minus && !nought ? QStringLiteral("-") : QString()) + text).trimmed();
}

std::optional<double> dateCellNumber(const QString& text, const QString& format, bool date1904) {
  bool early = false;
  const std::optional<double> serial = isoDateSerial(text, date1904, &early);
  if (!serial || !early) return serial;
  // A day before the first has no number the spreadsheet shows as that day:
  // the number would show another, so the day stays as written.
  if (format.isEmpty() || format == QLatin1String("General") || format.size() > kMaxFormatLength) return serial;
  bool minus = false, ownMinus = false;
  const SectionPlan* section = pickSection(cachedPlan(format), *serial, &minus, &ownMinus);
  if (section && !section->text && section->date && section->date->hasDate) return std::nullopt;
  // A clock shows the time of that day, as LibreOffice shows it, not a time
  // counted back from day zero with a minus ("2:05", never "-57:55"); a
  // count of elapsed hours ([h]) keeps its sign.
  if (*serial < 0 && section && !section->text && section->date) {
    bool elapsed = false;
    for (const DateToken& t : section->date->tokens)
      elapsed = elapsed || t.kind == DateToken::Kind::ElapsedHours || t.kind == DateToken::Kind::ElapsedMinutes ||
                t.kind == DateToken::Kind::ElapsedSeconds;
    if (!elapsed) return *serial - std::floor(*serial);
  }
  return serial;
}

}  // namespace workbook
