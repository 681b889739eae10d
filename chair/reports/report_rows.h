#pragma once
// What the report windows share: one read of the entries table and the way
// they match its values against the catalogue.
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

#include "chair/entries/entry_rows.h"

namespace chair::reports {

// Every row of 运动员, read once through `connString`; nullopt with `error`
// set when the table cannot be read.
std::optional<QVector<entries::EntryRow>> readAllEntries(const QString& connString, QString* error);

// A value as the old record filters compared it: blanks trimmed and ASCII
// letters folded, so "a'b" matches itself and "100m" matches "100M".
QString matchKey(const QString& value);
QString matchKey(const entries::Value& value);

// The number a points field holds: a number as it is, a text as the number
// it begins with (0 when it begins with none); Null gives nullopt.
std::optional<double> pointsOf(const QVariant& value);

}  // namespace chair::reports
