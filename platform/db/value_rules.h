#pragma once
// How values behave inside the working copy: the conversion SQLite applies by
// column affinity (so the copy equals a re-read), the equality used by
// filters and finds, and the order used by sorts. Internal to platform/db.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace db::detail {

enum class Affinity { Text, Numeric, Integer, Real, Blob };

Affinity affinityOf(const QString& declaredType);
Affinity affinityOfMetaType(int metaTypeId);
inline bool isNumericAffinity(Affinity a) {
  return a == Affinity::Numeric || a == Affinity::Integer || a == Affinity::Real;
}

// Null stays a null QVariant; text and numbers are converted as SQLite stores
// them in a column of affinity `a`.
QVariant coerce(Affinity a, const QVariant& v);

// A variant holding a null text or byte array or an invalid date or time,
// which in Qt 6 is not a null QVariant but goes to the database as Null.
// `id`: the value's type id, where the caller has it at hand.
inline bool nullOfItsType(const QVariant& v, int id) {
  switch (id) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime: return !v.toDateTime().isValid();
    case QMetaType::QDate: return !v.toDate().isValid();
    case QMetaType::QTime: return !v.toTime().isValid();
    default: return false;
  }
}
inline bool nullOfItsType(const QVariant& v) { return nullOfItsType(v, v.typeId()); }
// Whether the database stores the value as Null.
inline bool bindsAsNull(const QVariant& v) { return v.isNull() || nullOfItsType(v); }

// Hands a value to `to` with the storage class the database binds it as,
// the Qt driver's: to.null(), to.text(QString), to.blob(QByteArray),
// to.integer(qint64) or to.real(double).
template <typename To>
auto bindAs(const QVariant& v, To& to) {
  if (bindsAsNull(v)) return to.null();
  switch (v.typeId()) {
    case QMetaType::QString: return to.text(*static_cast<const QString*>(v.constData()));
    case QMetaType::QByteArray: return to.blob(*static_cast<const QByteArray*>(v.constData()));
    case QMetaType::Int:
    case QMetaType::Bool: return to.integer(v.toInt());
    case QMetaType::Double: return to.real(v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong: return to.integer(v.toLongLong());
    case QMetaType::QDateTime: return to.text(v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime: return to.text(v.toTime().toString(u"hh:mm:ss.zzz"));
    default: return to.text(v.toString());
  }
}

// A value as a column of affinity `a` stores it: coerce(), and Null for
// whatever the database stores as Null, so that the working copy holds what
// a re-read gives. (A filter's or find's value keeps coerce(): a null text
// there looks for empty text, as it always has.)
QVariant storedValue(Affinity a, const QVariant& v);

// Exact equality of two stored values (type and value; Null equals only Null).
bool sameValue(const QVariant& a, const QVariant& b);

// The key under which a coerced value is found by an equality term: numbers
// by their value, text with ASCII letters folded to lower case. Null has no
// key (an empty QString); every real key is non-empty.
QString equalityKey(const QVariant& coerced);

QString asciiLower(const QString& s);

// Text SQLite gives for a real stored in a text column (12.5 -> "12.5",
// 3.0 -> "3.0").
QString realAsText(double d);

}  // namespace db::detail
