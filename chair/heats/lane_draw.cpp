#include "chair/heats/lane_draw.h"

#include <QHash>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace chair::heats {

namespace {

// The lane-heat rows of every event and group, in the order their first row
// comes; each group's rows in table order. Grouping by key rather than by
// adjacency keeps an event and group whole even when rows of equal codes do
// not follow one another.
QVector<QVector<int>> eventGroups(const QVector<HeatRow>& rows) {
  QVector<QVector<int>> groups;
  QHash<EventGroupKey, int> index;
  for (int i = 0; i < rows.size(); ++i) {
    if (!isLaneHeat(rows[i])) continue;
    const EventGroupKey key = keyOf(rows[i]);
    auto it = index.constFind(key);
    if (it == index.cend()) {
      index.insert(key, groups.size());
      groups.append(QVector<int>{i});
    } else {
      groups[*it].append(i);
    }
  }
  return groups;
}

// The heats of one event and group, worked on in place in the rows: heat p
// is the group's p-th row.
class Heats {
 public:
  Heats(QVector<HeatRow>& rows, const QVector<int>& group) : rows_(rows), group_(group) {
    // The lanes taking part come back trimmed, Null as "".
    for (int p = 0; p < size(); ++p)
      for (int c = 4; c < kHeatFields; ++c) {
        Text& value = (*this)[p].f[std::size_t(c)];
        value = trimmed(value);
      }
  }
  int size() const { return int(group_.size()); }
  HeatRow& operator[](int p) { return rows_[group_[p]]; }
  // Lanes counted from 0 here.
  const QString& name(int p, int k) { return *(*this)[p].name(k + 1); }
  const QString& unit(int p, int k) { return *(*this)[p].unit(k + 1); }
  // The athletes of two lanes change places, with their units and bibs.
  void exchange(int p, int k, int q, int j) {
    if (p == q && k == j) return;
    HeatRow& a = (*this)[p];
    HeatRow& b = (*this)[q];
    std::swap(a.name(k + 1), b.name(j + 1));
    std::swap(a.unit(k + 1), b.unit(j + 1));
    std::swap(a.bib(k + 1), b.bib(j + 1));
  }

 private:
  QVector<HeatRow>& rows_;
  const QVector<int>& group_;
};

int pick(const RandomSource& random, int count) {
  return std::clamp(static_cast<int>(count * random()), 0, count - 1);
}

void drawGroup(Heats& heats, const RandomSource& random) {
  const int count = heats.size();
  for (int attempt = 0; attempt < kDrawAttempts; ++attempt) {
    const int p1 = pick(random, count);
    const int k1 = pick(random, 8);
    if (heats.name(p1, k1).isEmpty()) continue;
    const int p2 = pick(random, count);
    const int k2 = pick(random, 8);
    if (heats.name(p2, k2).isEmpty()) continue;
    heats.exchange(p1, k1, p2, k2);
  }
}

// A unit by its number within one event and group; kNoUnit for a blank one.
using UnitId = int;
constexpr UnitId kNoUnit = -1;
using HeatUnits = std::array<UnitId, 8>;

// Units settled in one heat, in the order they were met; a unit met twice and
// left where it was is listed twice.
using Listed = QVarLengthArray<UnitId, 8>;

bool lists(const Listed& listed, UnitId unit) { return std::find(listed.begin(), listed.end(), unit) != listed.end(); }

// The heats after the one being settled, indexed by unit: the first later
// heat holding a unit that the settled heat does not list is found among the
// units rather than by walking the heats between, which for a group of few
// units in many heats is most of the group for every unit met twice.
class LaterHeats {
public:
  LaterHeats(const std::vector<HeatUnits>& heats, int units) : heats_(std::size_t(units)) {
    for (int q = 0; q < int(heats.size()); ++q)
      for (const UnitId unit : heats[std::size_t(q)])
        if (unit != kNoUnit) count(unit, q, +1);
  }
  // The heat is settled now and no longer a later heat.
  void settle(const HeatUnits& heat, int q) {
    for (const UnitId unit : heat)
      if (unit != kNoUnit) count(unit, q, -1);
  }
  // Later heat q gives up one lane of `from` for one of `to`.
  void exchange(int q, UnitId from, UnitId to) {
    count(from, q, -1);
    count(to, q, +1);
  }
  // The first later heat holding a unit not in `listed`, or -1.
  int firstWithout(const Listed& listed) const {
    // Each unit listed is passed over once at most.
    for (const auto& [heat, unit] : first_)
      if (!lists(listed, unit)) return heat;
    return -1;
  }

private:
  void count(UnitId unit, int heat, int delta) {
    std::map<int, int>& held = heats_[std::size_t(unit)];
    const int before = held.empty() ? -1 : held.begin()->first;
    if ((held[heat] += delta) == 0) held.erase(heat);
    const int after = held.empty() ? -1 : held.begin()->first;
    if (before == after) return;
    if (before >= 0) first_.erase({before, unit});
    if (after >= 0) first_.insert({after, unit});
  }

  std::vector<std::map<int, int>> heats_;  // per unit: later heat -> lanes it holds there
  std::set<std::pair<int, UnitId>> first_;  // per unit: (its first later heat, unit)
};

void separateGroup(Heats& heats) {
  const int n = heats.size();
  // The units are numbered once, so that the passes compare numbers, not texts.
  std::vector<HeatUnits> units(static_cast<std::size_t>(n));
  QHash<QString, UnitId> ids;
  for (int p = 0; p < n; ++p)
    for (int k = 0; k < 8; ++k) {
      const QString& unit = heats.unit(p, k);
      UnitId id = kNoUnit;
      if (!unit.isEmpty()) {
        auto it = ids.constFind(unit);
        id = it != ids.cend() ? *it : *ids.insert(unit, UnitId(ids.size()));
      }
      units[std::size_t(p)][std::size_t(k)] = id;
    }
  auto unitAt = [&units](int p, int k) -> UnitId& { return units[std::size_t(p)][std::size_t(k)]; };
  auto exchange = [&](int p, int k, int q, int j) {
    heats.exchange(p, k, q, j);
    std::swap(unitAt(p, k), unitAt(q, j));
  };

  std::vector<Listed> listed(static_cast<std::size_t>(n));  // units settled in each heat
  LaterHeats later(units, int(ids.size()));

  for (int p = 0; p < n; ++p) {
    Listed& settled = listed[std::size_t(p)];
    later.settle(units[std::size_t(p)], p);
    for (int k = 0; k < 8; ++k) {
      const UnitId unit = unitAt(p, k);
      if (unit == kNoUnit) continue;
      if (!lists(settled, unit)) {
        settled.append(unit);
        continue;
      }
      // The first lane of the first later heat whose unit the heat does not list.
      const int q = later.firstWithout(settled);
      for (int j = 0; q >= 0 && j < 8; ++j) {
        const UnitId other = unitAt(q, j);
        if (other == kNoUnit || lists(settled, other)) continue;
        exchange(p, k, q, j);
        later.exchange(q, other, unit);
        break;
      }
      settled.append(unitAt(p, k));
    }
  }

  if (n < 2) return;
  const int last = n - 1;
  Listed& lastListed = listed[std::size_t(last)];
  for (int k = 0; k < 8; ++k) {
    const UnitId unit = unitAt(last, k);
    if (unit == kNoUnit || std::count(lastListed.begin(), lastListed.end(), unit) < 2) continue;
    bool moved = false;
    for (int q = last - 1; q >= 0 && !moved; --q) {
      Listed& earlier = listed[std::size_t(q)];
      if (lists(earlier, unit)) continue;
      for (int j = 0; j < 8; ++j) {
        const UnitId other = unitAt(q, j);
        if (other == kNoUnit || lists(lastListed, other)) continue;
        exchange(last, k, q, j);
        std::replace(lastListed.begin(), lastListed.end(), unit, other);
        std::replace(earlier.begin(), earlier.end(), other, unit);
        moved = true;
        break;
      }
    }
  }
}

}  // namespace

void drawLanes(QVector<HeatRow>& rows, const RandomSource& random) {
  for (const QVector<int>& group : eventGroups(rows)) {
    Heats heats(rows, group);
    drawGroup(heats, random);
  }
}

void separateUnits(QVector<HeatRow>& rows) {
  for (const QVector<int>& group : eventGroups(rows)) {
    Heats heats(rows, group);
    separateGroup(heats);
  }
}

QVector<int> sameUnitRows(const QVector<HeatRow>& rows) {
  QVector<int> flagged;
  for (int i = 0; i < rows.size(); ++i) {
    QStringList units;
    bool repeated = false;
    for (int lane = 1; lane <= 8 && !repeated; ++lane) {
      if (!rows[i].unit(lane)) continue;
      const QString unit = trimmed(rows[i].unit(lane));
      if (unit.isEmpty()) continue;
      repeated = units.contains(unit);
      units.append(unit);
    }
    if (repeated) flagged.append(i);
  }
  return flagged;
}

}  // namespace chair::heats
