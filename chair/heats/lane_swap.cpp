/*
 * Reads a typed lane or row offset, tests heats for repeated units and exchanges two lanes. The
 * functions share no state: the parsers and tests only read their arguments, and exchangeLanes
 * alone writes. It makes no check itself, so whether a swap is refused has to be settled before it
 * is called.
 */
#include "chair/heats/lane_swap.h"

#include <QStringList>

#include <utility>

namespace chair::heats {

namespace {
std::optional<int> oneOf(const std::optional<QString>& typed, int low, int high) {
  if (!typed) return std::nullopt;
  // Comparing with each number's own text takes "3" but not "03", "+3" or " 3". Zero is skipped
  // because the range -10 to 10 spans it.
  for (int v = low; v <= high; ++v) {
    if (v != 0 && *typed == QString::number(v)) return v;
  }
  return std::nullopt;
}
}  // namespace

std::optional<int> parseLane(const std::optional<QString>& typed) { return oneOf(typed, 1, 8); }

std::optional<int> parseRowOffset(const std::optional<QString>& typed) { return oneOf(typed, -10, 10); }

bool hasSameUnitPair(const HeatRow& row) {
  QStringList units;
  for (int lane = 1; lane <= 8; ++lane) {
    if (!row.unit(lane)) return false;
    units.append(trimmed(row.unit(lane)));
  }
  for (int a = 0; a < 8; ++a) {
    if (units[a].isEmpty()) continue;
    for (int b = a + 1; b < 8; ++b) {
      if (units[a] == units[b]) return true;
    }
  }
  return false;
}

bool unitAlreadyInTarget(const HeatRow& source, int sourceLane, const HeatRow& target) {
  if (!source.unit(sourceLane)) return false;
  const QString unit = trimmed(source.unit(sourceLane));
  for (int lane = 1; lane <= 8; ++lane) {
    if (target.unit(lane) && trimmed(target.unit(lane)) == unit) return true;
  }
  return false;
}

void exchangeLanes(HeatRow& source, int sourceLane, HeatRow& target, int targetLane) {
  std::swap(source.name(sourceLane), target.name(targetLane));
  std::swap(source.unit(sourceLane), target.unit(targetLane));
  std::swap(source.bib(sourceLane), target.bib(targetLane));
}

}  // namespace chair::heats
