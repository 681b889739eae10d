#pragma once
// What the report windows share: one read of the entries table and the way
// they match its values against the catalogue.
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

#include "chair/entries/entry_rows.h"
#include "platform/text/text_hash.h"

namespace chair::reports {

// Every row of 运动员, read once through `connString`; nullopt with `error`
// set when the table cannot be read.
std::optional<QVector<entries::EntryRow>> readAllEntries(const QString& connString, QString* error);

// A value as the old record filters compared it: blanks trimmed and ASCII
// letters folded, so "a'b" matches itself and "100m" matches "100M".
QString matchKey(const QString& value);
QString matchKey(const entries::Value& value);

// Catalogue position (1-based) of each entry's match key among the first
// `count`; a later duplicate never replaces the first, as a walk in catalogue
// order would find the first.
using Positions = text::TextMap<int>;
Positions cataloguePositions(const QStringList& codes, int count);
// The position of a match key; 0 when the catalogue has none.
int positionOf(const Positions& at, const QString& key);
// For each catalogue entry 1..count (index 0 unused), the position of the
// first entry that shares its match key, worked out once for a whole grid.
QVector<int> firstPositions(const Positions& at, const QStringList& codes, int count);

// The number a points field holds: a number as it is, a text as the number
// it begins with (0 when it begins with none); Null gives nullopt.
std::optional<double> pointsOf(const QVariant& value);

}  // namespace chair::reports
