#pragma once
// The rules of the manual lane swap between two heats of one event and group:
// what the operator may type, which heats the search stops at, and when a
// swap is refused.
#include <optional>

#include "chair/heats/heat_rows.h"

namespace chair::heats {

// A lane typed as exactly "1" to "8"; anything else (Cancel included) none.
std::optional<int> parseLane(const std::optional<QString>& typed);
// A row offset typed as exactly "-10" to "-1" or "1" to "10".
std::optional<int> parseRowOffset(const std::optional<QString>& typed);

// The search stops at a heat with two lanes of the same non-blank unit
// (trimmed, exact); a heat with any Null unit is passed over.
bool hasSameUnitPair(const HeatRow& row);

// Whether the unit of lane `sourceLane` of `source` is already in `target`
// (any lane, trimmed). A Null unit on either side equals nothing.
bool unitAlreadyInTarget(const HeatRow& source, int sourceLane, const HeatRow& target);

// Exchanges the name, unit and bib of the two lanes exactly as stored.
void exchangeLanes(HeatRow& source, int sourceLane, HeatRow& target, int targetLane);

}  // namespace chair::heats
