#include "platform/db/value_rules.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>

#include <cmath>
#include <limits>

namespace db::detail {

Affinity affinityOf(const QString& declaredType) {
  // SQLite's own rules, in its order.
  const QString t = declaredType.toUpper();
  if (t.contains(QLatin1String("INT"))) return Affinity::Integer;
  if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
      t.contains(QLatin1String("TEXT")))
    return Affinity::Text;
  if (t.isEmpty() || t.contains(QLatin1String("BLOB"))) return Affinity::Blob;
  if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
      t.contains(QLatin1String("DOUB")))
    return Affinity::Real;
  return Affinity::Numeric;
}

Affinity affinityOfMetaType(int id) {
  switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Bool:
      return Affinity::Integer;
    case QMetaType::Double: case QMetaType::Float:
      return Affinity::Real;
    case QMetaType::QString:
      return Affinity::Text;
    default:
      return Affinity::Blob;
  }
}

namespace {

bool isIntegerType(int id) {
  switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Bool:
      return true;
    default:
      return false;
  }
}

bool isRealType(int id) { return id == QMetaType::Double || id == QMetaType::Float; }

bool fitsInt64(double d) {
  return d >= -9223372036854775808.0 && d < 9223372036854775808.0;
}

bool isSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// A number as SQLite recognises one in text bound to a numeric column:
// optional blanks around an optional sign, digits with an optional point and
// exponent. Hexadecimal and the like stay text.
enum class Lit { None, Int, Real };
Lit parseLiteral(const QString& s, qlonglong* iv, double* dv) {
  int b = 0, e = s.size();
  while (b < e && isSpace(s[b])) ++b;
  while (e > b && isSpace(s[e - 1])) --e;
  if (b == e) return Lit::None;
  int i = b;
  if (s[i] == u'+' || s[i] == u'-') ++i;
  int digits = 0;
  bool point = false, exp = false;
  while (i < e && s[i].isDigit() && s[i].unicode() < 128) { ++i; ++digits; }
  if (i < e && s[i] == u'.') {
    point = true;
    ++i;
    while (i < e && s[i].unicode() < 128 && s[i].isDigit()) { ++i; ++digits; }
  }
  if (digits == 0) return Lit::None;
  if (i < e && (s[i] == u'e' || s[i] == u'E')) {
    exp = true;
    ++i;
    if (i < e && (s[i] == u'+' || s[i] == u'-')) ++i;
    int ed = 0;
    while (i < e && s[i].unicode() < 128 && s[i].isDigit()) { ++i; ++ed; }
    if (ed == 0) return Lit::None;
  }
  if (i != e) return Lit::None;
  const QString lit = s.mid(b, e - b);
  if (!point && !exp) {
    bool ok = false;
    qlonglong v = lit.toLongLong(&ok);
    if (ok) {
      *iv = v;
      return Lit::Int;
    }
  }
  bool ok = false;
  double d = lit.toDouble(&ok);
  if (!ok) return Lit::None;
  *dv = d;
  return Lit::Real;
}

QVariant numberFor(Affinity a, double d) {
  if (a != Affinity::Real && std::isfinite(d) && d == std::floor(d) && fitsInt64(d))
    return QVariant(static_cast<qlonglong>(d));
  return QVariant(d);
}

QVariant numberFor(Affinity a, qlonglong v) {
  if (a == Affinity::Real) return QVariant(static_cast<double>(v));
  return QVariant(v);
}

}  // namespace

QString realAsText(double d) {
  if (std::isnan(d)) return QString();
  if (std::isinf(d)) return d > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
  QString s = QString::number(d, 'g', 15);
  const int ePos = s.indexOf(u'e');
  if (ePos >= 0) {
    if (!s.left(ePos).contains(u'.')) s.insert(ePos, QLatin1String(".0"));
  } else if (!s.contains(u'.')) {
    s += QLatin1String(".0");
  }
  return s;
}

namespace {

// `nullTexts`: a null text or byte array or an invalid date or time is Null,
// as the database stores it; else a null text is taken as the empty text it
// reads as. The value's type is asked for once, for both.
QVariant coerceValue(Affinity a, const QVariant& v, bool nullTexts) {
  if (!v.isValid() || v.isNull()) return QVariant();
  const int id = v.metaType().id();
  if (nullTexts && nullOfItsType(v, id)) return QVariant();
  // The text, byte array or number a value goes to the database as.
  const auto bound = [&v] {
    struct ToVariant {
      QVariant null() { return {}; }
      QVariant text(const QString& t) { return t; }
      QVariant blob(const QByteArray& b) { return b; }
      QVariant integer(qint64 n) { return QVariant(qlonglong(n)); }
      QVariant real(double d) { return d; }
    } to;
    return bindAs(v, to);
  };
  switch (a) {
    case Affinity::Blob:
      // Kept as bound (an int as a 64-bit integer, a date as its text); a
      // text stays as given, so that a null one is still looked for as empty.
      if (id == QMetaType::QString || id == QMetaType::QByteArray) return v;
      return bound();
    case Affinity::Text:
      if (id == QMetaType::QString) return v;
      if (id == QMetaType::QByteArray) return v;
      if (isRealType(id)) return realAsText(v.toDouble());
      if (isIntegerType(id)) return QString::number(v.toLongLong());
      return v.toString();
    case Affinity::Numeric:
    case Affinity::Integer:
    case Affinity::Real: {
      if (isRealType(id)) return numberFor(a, v.toDouble());
      if (isIntegerType(id)) {
        if (id == QMetaType::ULongLong && v.toULongLong() > quint64(std::numeric_limits<qlonglong>::max()))
          return numberFor(a, v.toDouble());
        return numberFor(a, v.toLongLong());
      }
      if (id == QMetaType::QString) {
        qlonglong iv = 0;
        double dv = 0;
        switch (parseLiteral(v.toString(), &iv, &dv)) {
          case Lit::Int: return numberFor(a, iv);
          case Lit::Real: return numberFor(a, dv);
          case Lit::None: return v;
        }
      }
      if (id == QMetaType::QByteArray) return v;
      // A date or the like goes as its text, which may read as a number.
      return coerceValue(a, bound(), nullTexts);
    }
  }
  return v;
}

}  // namespace

QVariant coerce(Affinity a, const QVariant& v) { return coerceValue(a, v, false); }

QVariant storedValue(Affinity a, const QVariant& v) { return coerceValue(a, v, true); }

bool sameValue(const QVariant& a, const QVariant& b) {
  const bool an = a.isNull(), bn = b.isNull();  // an invalid variant is null too
  if (an || bn) return an == bn;
  const QMetaType t = a.metaType();
  if (t != b.metaType()) return false;
  // A bulk write compares every value it is given with the one the row
  // holds: numbers and texts, as rows hold them, compared as such.
  switch (t.id()) {
    case QMetaType::Double:
      return *static_cast<const double*>(a.constData()) == *static_cast<const double*>(b.constData());
    case QMetaType::LongLong:
      return *static_cast<const qlonglong*>(a.constData()) == *static_cast<const qlonglong*>(b.constData());
    case QMetaType::QString:
      return *static_cast<const QString*>(a.constData()) == *static_cast<const QString*>(b.constData());
    default: return a == b;
  }
}

QString asciiLower(const QString& s) {
  QString r = s;
  QChar* p = r.data();
  for (qsizetype i = 0, n = r.size(); i < n; ++i) {
    const char16_t c = p[i].unicode();
    if (c >= u'A' && c <= u'Z') p[i] = QChar(char16_t(c + 32));
  }
  return r;
}

QString equalityKey(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QString();
  const int id = v.metaType().id();
  if (isIntegerType(id)) return QLatin1Char('n') + QString::number(v.toLongLong());
  if (isRealType(id)) {
    const double d = v.toDouble();
    if (d == std::floor(d) && fitsInt64(d))
      return QLatin1Char('n') + QString::number(static_cast<qlonglong>(d));
    return QLatin1Char('n') + QString::number(d, 'g', 17);
  }
  if (id == QMetaType::QByteArray) return QLatin1Char('b') + QString::fromLatin1(v.toByteArray().toHex());
  return QLatin1Char('t') + asciiLower(v.toString());
}

}  // namespace db::detail
