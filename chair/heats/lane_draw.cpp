#include "chair/heats/lane_draw.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace chair::heats {

namespace {

struct Lane {
  QString name;
  QString unit;
  QString bib;
};
using Heat = std::array<Lane, 8>;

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

QVector<Heat> readHeats(const QVector<HeatRow>& rows, const QVector<int>& group) {
  QVector<Heat> heats(group.size());
  for (int p = 0; p < group.size(); ++p) {
    const HeatRow& row = rows[group[p]];
    for (int k = 0; k < 8; ++k) {
      heats[p][k] = {trimmed(row.name(k + 1)), trimmed(row.unit(k + 1)), trimmed(row.bib(k + 1))};
    }
  }
  return heats;
}

void writeHeats(QVector<HeatRow>& rows, const QVector<int>& group, const QVector<Heat>& heats) {
  for (int p = 0; p < group.size(); ++p) {
    HeatRow& row = rows[group[p]];
    for (int k = 0; k < 8; ++k) {
      row.name(k + 1) = heats[p][k].name;
      row.unit(k + 1) = heats[p][k].unit;
      row.bib(k + 1) = heats[p][k].bib;
    }
  }
}

int pick(const RandomSource& random, int count) {
  return std::clamp(static_cast<int>(count * random()), 0, count - 1);
}

void drawGroup(QVector<Heat>& heats, const RandomSource& random) {
  const int count = heats.size();
  for (int attempt = 0; attempt < kDrawAttempts; ++attempt) {
    const int p1 = pick(random, count);
    const int k1 = pick(random, 8);
    if (heats[p1][k1].name.isEmpty()) continue;
    const int p2 = pick(random, count);
    const int k2 = pick(random, 8);
    if (heats[p2][k2].name.isEmpty()) continue;
    std::swap(heats[p1][k1], heats[p2][k2]);
  }
}

// The heats after the one being settled, indexed by unit: the first later
// heat holding a unit that the settled heat does not list is found among the
// units rather than by walking the heats between, which for a group of few
// units in many heats is most of the group for every unit met twice.
class LaterHeats {
public:
  explicit LaterHeats(const QVector<Heat>& heats) {
    for (int q = 0; q < heats.size(); ++q)
      for (const Lane& lane : heats[q])
        if (!lane.unit.isEmpty()) count(lane.unit, q, +1);
  }
  // The heat is settled now and no longer a later heat.
  void settle(const Heat& heat, int q) {
    for (const Lane& lane : heat)
      if (!lane.unit.isEmpty()) count(lane.unit, q, -1);
  }
  // Later heat q gives up one lane of `from` for one of `to`.
  void exchange(int q, const QString& from, const QString& to) {
    count(from, q, -1);
    count(to, q, +1);
  }
  // The first later heat holding a unit not in `listed`, or -1.
  int firstWithout(const QStringList& listed) const {
    // Each unit listed is passed over once at most.
    for (const auto& [heat, id] : first_)
      if (!listed.contains(units_[id])) return heat;
    return -1;
  }

private:
  void count(const QString& unit, int heat, int delta) {
    auto it = ids_.constFind(unit);
    if (it == ids_.cend()) {
      it = ids_.insert(unit, int(units_.size()));
      units_.push_back(unit);
      heats_.emplace_back();
    }
    const int id = *it;
    std::map<int, int>& held = heats_[std::size_t(id)];
    const int before = held.empty() ? -1 : held.begin()->first;
    if ((held[heat] += delta) == 0) held.erase(heat);
    const int after = held.empty() ? -1 : held.begin()->first;
    if (before == after) return;
    if (before >= 0) first_.erase({before, id});
    if (after >= 0) first_.insert({after, id});
  }

  QHash<QString, int> ids_;
  std::vector<QString> units_;
  std::vector<std::map<int, int>> heats_;  // per unit: later heat -> lanes it holds there
  std::set<std::pair<int, int>> first_;     // per unit: (its first later heat, unit)
};

void separateGroup(QVector<Heat>& heats) {
  const int n = heats.size();
  QVector<QStringList> listed(n);  // units settled in each heat
  LaterHeats later(heats);

  for (int p = 0; p < n; ++p) {
    later.settle(heats[p], p);
    for (int k = 0; k < 8; ++k) {
      const QString unit = heats[p][k].unit;
      if (unit.isEmpty()) continue;
      if (!listed[p].contains(unit)) {
        listed[p].append(unit);
        continue;
      }
      // The first lane of the first later heat whose unit the heat does not list.
      const int q = later.firstWithout(listed[p]);
      for (int j = 0; q >= 0 && j < 8; ++j) {
        const QString other = heats[q][j].unit;
        if (other.isEmpty() || listed[p].contains(other)) continue;
        std::swap(heats[p][k], heats[q][j]);
        later.exchange(q, other, unit);
        break;
      }
      listed[p].append(heats[p][k].unit);
    }
  }

  if (n < 2) return;
  const int last = n - 1;
  for (int k = 0; k < 8; ++k) {
    const QString unit = heats[last][k].unit;
    if (unit.isEmpty() || listed[last].count(unit) < 2) continue;
    bool moved = false;
    for (int q = last - 1; q >= 0 && !moved; --q) {
      if (listed[q].contains(unit)) continue;
      for (int j = 0; j < 8; ++j) {
        const QString other = heats[q][j].unit;
        if (other.isEmpty() || listed[last].contains(other)) continue;
        std::swap(heats[last][k], heats[q][j]);
        for (QString& u : listed[last]) {
          if (u == unit) u = other;
        }
        for (QString& u : listed[q]) {
          if (u == other) u = unit;
        }
        moved = true;
        break;
      }
    }
  }
}

}  // namespace

void drawLanes(QVector<HeatRow>& rows, const RandomSource& random) {
  for (const QVector<int>& group : eventGroups(rows)) {
    QVector<Heat> heats = readHeats(rows, group);
    drawGroup(heats, random);
    writeHeats(rows, group, heats);
  }
}

void separateUnits(QVector<HeatRow>& rows) {
  for (const QVector<int>& group : eventGroups(rows)) {
    QVector<Heat> heats = readHeats(rows, group);
    separateGroup(heats);
    writeHeats(rows, group, heats);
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
