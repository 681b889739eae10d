#pragma once
// Two heats of the statistics table merged into one new row: the athletes of
// the first heat, then those of the second, closed up into at most eight
// lanes and placed again.
#include <QString>
#include <QVariantList>

#include <optional>

#include "common/place_rule.h"

namespace chair {

// The new row (44 values): heat number and round as typed, heat 1's event
// and group, the athletes (a lane with a name) packed, places from the heat
// placing in the order of heat 1's event, with "0" for a lane without a
// place.
QVariantList mergedHeatRow(const QVariantList& heat1, const QVariantList& heat2, const QString& heat,
                           const QString& round, common::PlaceOrder order = common::PlaceOrder::SmallerFirst);

// The refusal of a merge that would carry a result the place rule cannot
// read into the new row, naming each source heat and lane; empty when every
// lane the merge takes passes.
QString mergeResultRefusal(const QVariantList& heat1, const QVariantList& heat2);

// Whether a heat of the statistics table already carries a number naming the
// same heat as `heat` (heats::sameHeatNumber), read with one query; nullopt
// when the table cannot be read, *error telling why.
std::optional<bool> heatNumberInTable(const QString& connString, const QString& heat, QString* error);

// The question before merging.
QString mergeQuestion(const QVariantList& heat1, const QVariantList& heat2);

}  // namespace chair
