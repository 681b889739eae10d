#pragma once
// What "接收小组成绩单" puts into the lane panel for a selected result sheet
// (or heat list) message: the heat's key, and per lane the bib, the name and
// unit found by the bib, the result and the place computed here.
#include <QString>

#include <array>
#include <functional>
#include <optional>

#include "common/place_rule.h"

namespace chair::messaging {

struct LaneValues {
  QString bib;
  QString name;
  QString unit;
  QString result;  // empty for a lane the message gives no result
  QString place;   // empty for a lane without a place
};

struct ResultSheetFill {
  QString refusal;  // empty when the text was read
  QString heatNumber, event, group, round;
  std::array<LaneValues, 8> lanes;
  bool ok() const { return refusal.isEmpty(); }
};

using BibLookup = std::function<QString(const QString& bib)>;
// Which results place first in a heat of this event; nullopt, with the stop
// in *stop, when that cannot be told (its capacity is no number).
using PlaceOrderLookup = std::function<std::optional<common::PlaceOrder>(const QString& event, QString* stop)>;

// The places the lane panel shows for the results of lanes 1..8 (index 0..7):
// the heat placing in the event's order, each place written with one leading
// blank when some lane has no result (as the zero correction wrote them), no
// place for a lane without a result; a result that is no number is none. A read sheet gets them, and the panel
// again whenever a result is typed in it.
std::array<QString, 8> lanePlaces(const std::array<QString, 8>& results,
                                  common::PlaceOrder order = common::PlaceOrder::SmallerFirst);

// Reads a selection of the receive box. A line break selected in the box
// (U+2029) is read as CR LF. The refusals are the chair reader's, and a
// result the place rule cannot read, naming the heat and lane. The lanes
// are placed in the order `orderOf` gives for the sheet's event (smaller
// first without it); the sheet is refused with its stop when it gives none.
ResultSheetFill readResultSheet(const QString& selection, const BibLookup& nameOf, const BibLookup& unitOf,
                                const PlaceOrderLookup& orderOf = {});

}  // namespace chair::messaging
