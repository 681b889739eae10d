#pragma once
// How values behave inside the working copy: the conversion SQLite applies by
// column affinity (so the copy equals a re-read), the equality used by
// filters and finds, and the order used by sorts. Internal to platform/db.
#include <QString>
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

// Whether the database stores the value as Null: a null QVariant, and in Qt 6
// also a variant holding a null text or byte array or an invalid date or time.
bool bindsAsNull(const QVariant& v);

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
