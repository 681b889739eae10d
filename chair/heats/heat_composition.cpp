#include "chair/heats/heat_composition.h"

#include <limits>

#include "chair/meet/codes.h"
#include "platform/text/basic.h"

namespace chair::heats {

namespace {

// Capacity remembered for a code the events table lacks.
constexpr int kNotListed = std::numeric_limits<int>::min();

struct EventGroup {
  QString event;  // trimmed, with any "%" part
  QString group;
  int capacity = 0;
  bool subEvent = false;
  QVector<int> entries;  // indexes into the entries, in reading order
};

// Text compared as the entries' finds compare it: ASCII case ignored.
QString findKey(const QString& s) {
  QString k = s;
  for (QChar& c : k) {
    if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + ('a' - 'A'));
  }
  return k;
}

// The entries' name and bib lookups, answered from one pass over the entries
// in their sorted order: the first entry that matches wins. The pass is made
// when a lane first lacks its bib or unit, which in a meet entered in full
// is never.
class EntryLookups {
 public:
  explicit EntryLookups(const QVector<EntryRow>& entries) : entries_(entries) {}
  // Trimmed bib of the first entry of that name; "0" when there is none.
  QString nameToId(const QString& name) {
    index();
    auto it = byName_.constFind(findKey(name));
    return it == byName_.cend() ? QStringLiteral("0") : trimmed(entries_[*it].id);
  }
  // Trimmed unit of the first entry with that bib; "" when there is none.
  QString idToUnit(const QString& id) {
    index();
    auto it = byId_.constFind(findKey(id));
    return it == byId_.cend() ? trimmed(std::nullopt) : trimmed(entries_[*it].unit);
  }

 private:
  void index() {
    if (indexed_) return;
    indexed_ = true;
    for (int i = entries_.size() - 1; i >= 0; --i) {
      if (entries_[i].name) byName_.insert(findKey(*entries_[i].name), i);
      if (entries_[i].id) byId_.insert(findKey(*entries_[i].id), i);
    }
  }

  const QVector<EntryRow>& entries_;
  bool indexed_ = false;
  QHash<QString, int> byName_;
  QHash<QString, int> byId_;
};

void completeLanes(HeatRow& row, EntryLookups& lookups) {
  for (int lane = 1; lane <= 8; ++lane) {
    if (isBlank(row.name(lane))) continue;
    const bool needsBib = isBlank(row.bib(lane)), needsUnit = isBlank(row.unit(lane));
    if (!needsBib && !needsUnit) continue;
    const QString id = lookups.nameToId(*row.name(lane));
    if (needsBib) row.bib(lane) = id;
    if (needsUnit) row.unit(lane) = lookups.idToUnit(id);
  }
  for (int lane = 1; lane <= 8; ++lane) {
    if (!isBlank(row.name(lane))) continue;
    row.bib(lane) = trimmed(std::nullopt);
    row.unit(lane) = trimmed(std::nullopt);
  }
}

}  // namespace

QVector<int> heatSizes(int n, int c) {
  QVector<int> sizes;
  if (n <= 0 || c <= 0) return sizes;
  int h = 0;
  int s = 0;
  if (n % c == 0) {
    h = n / c;
    s = c;
  } else {
    h = n / c + 1;
    s = n / h;
  }
  const int r = n % h;
  for (int i = 1; i <= h; ++i) sizes.append(i <= r ? s + 1 : s);
  return sizes;
}

int laneOffset(int capacity, int size) { return (capacity - size) / 2; }

QString missingEventsMessage(const QVector<MissingEvent>& missing) {
  if (missing.isEmpty()) return {};
  QString text = QStringLiteral("以下项目不在项目表内，其报名未编入检录表：");
  for (const MissingEvent& e : missing) {
    const QString code = e.code.isEmpty() ? QStringLiteral("（空白项目码）") : e.code;
    text += QStringLiteral("\n%1：%2 人次").arg(code).arg(e.entries);
  }
  return text;
}

CompositionResult composeFirstRound(const QVector<EntryRow>& entries, const CapacityOf& capacityOf) {
  CompositionResult result;

  // Every event and group in the order its first entry comes, with all of its
  // entries: a group is never split because its entries are not adjacent.
  QVector<EventGroup> groups;
  QHash<EventGroupKey, int> groupIndex;
  QHash<QString, int> capacities;  // by code, asked once each
  QHash<QString, int> missingIndex;  // by code, into result.missingEvents
  for (int i = 0; i < entries.size(); ++i) {
    const EntryRow& e = entries[i];
    if (!e.event) {
      ++result.blankEventCodes;
      continue;
    }
    const QString code = trimmed(e.event);
    const bool subEvent = isSubEntryCode(code);
    const QString capacityCode = subEvent ? basic::Trim(subEventOfSubEntry(code)) : code;
    auto known = capacities.constFind(capacityCode);
    if (known == capacities.cend()) {
      const std::optional<int> listed = capacityOf(capacityCode);
      known = capacities.insert(capacityCode, listed ? *listed : kNotListed);
    }
    const int capacity = *known;
    if (capacity == kNotListed) {
      auto m = missingIndex.constFind(capacityCode);
      if (m == missingIndex.cend()) {
        m = missingIndex.insert(capacityCode, result.missingEvents.size());
        result.missingEvents.append({capacityCode, 0});
      }
      ++result.missingEvents[*m].entries;
      continue;
    }
    if (capacity <= 0) continue;
    const EventGroupKey key{code, trimmed(e.group)};
    auto it = groupIndex.constFind(key);
    int g = 0;
    if (it == groupIndex.cend()) {
      g = groups.size();
      groupIndex.insert(key, g);
      groups.append({key.event, key.group, capacity, subEvent, {}});
    } else {
      g = *it;
    }
    groups[g].entries.append(i);
  }

  int serial = 0;
  for (const EventGroup& g : groups) {
    const HeatKind kind = heatKindOf(g.capacity);
    if (kind == HeatKind::None) continue;
    const bool pooled = kind == HeatKind::Pooled;
    int next = 0;  // next entry of the group to deal
    for (int size : heatSizes(g.entries.size(), g.capacity)) {
      HeatRow row;
      row.heatNumber() = firstRoundHeatNumber(++serial, g.subEvent, pooled);
      row.event() = g.event;
      row.round() = kFirstRound;
      row.group() = g.group;
      const int offset = pooled ? 0 : laneOffset(g.capacity, size);
      for (int j = 1; j <= size; ++j, ++next) {
        const EntryRow& e = entries[g.entries[next]];
        if (pooled) {
          row.f[3 + j] = trimmed(e.id);  // slot j of the 24 lane fields
        } else {
          const int lane = offset + j;
          row.name(lane) = trimmed(e.name);
          row.unit(lane) = trimmed(e.unit);
          row.bib(lane) = trimmed(e.id);
        }
      }
      result.heats.append(row);
    }
  }

  EntryLookups lookups(entries);
  for (HeatRow& row : result.heats) {
    if (isLaneHeat(row)) completeLanes(row, lookups);
  }
  return result;
}

}  // namespace chair::heats
