// The rule: a filter's view, and each find, are the rows whose values equal
// the terms now, in the view's order, as a scan of every row would give.
// The index of a column only ever adds entries; while it is stale each hit
// is checked against the row's value, and one staler than the rows are
// many is dropped to be built again.
#include "platform/db/recordset_impl.h"

#include <algorithm>

namespace db {

// ---- index ----
ColumnIndex& Recordset::Impl::ensureIndex(int c) const {
  if (index.size() != size_t(n())) index.resize(n());
  if (!index[c]) {
    auto ix = std::make_unique<ColumnIndex>();
    ix->buckets.reserve(rows.size() / 4 + 16);
    for (int r = 0; r < int(rows.size()); ++r) {
      if (rows[r].state == RowState::Gone) continue;
      const QString k = equalityKey(rows[r].values.at(c));
      if (!k.isEmpty()) ix->buckets[k].push_back(r);
    }
    index[c] = std::move(ix);
  }
  return *index[c];
}

// The row's entry under its old value stays behind, so the index is stale
// from here on, a new value of Null (which no bucket holds) included.
void Recordset::Impl::indexValue(int c, int r, const QVariant& v) {
  if (size_t(c) >= index.size() || !index[c]) return;
  const QString k = equalityKey(v);
  if (!k.isEmpty()) index[c]->buckets[k].push_back(r);
  if (++index[c]->stale > qsizetype(rows.size()) + 64) {
    if (MEET_PLANTED(12)) index[c]->stale = 0;
    else index[c].reset();
  }
}

// Live rows whose column c has equality key `key`, in row order.
std::vector<int> Recordset::Impl::lookup(int c, const QString& key) const {
  std::vector<int> out;
  if (key.isEmpty()) return out;
  const ColumnIndex& ix = ensureIndex(c);
  auto it = ix.buckets.find(key);
  if (it == ix.buckets.end()) return out;
  out.reserve(it->second.size());
  for (int r : it->second) {
    if (!live(r)) continue;
    if (ix.stale && equalityKey(rows[r].values.at(c)) != key) continue;
    out.push_back(r);
  }
  if (ix.stale) {
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
  return out;
}

size_t Recordset::Impl::bucketSize(int c, const QString& key) const {
  const ColumnIndex& ix = ensureIndex(c);
  auto it = ix.buckets.find(key);
  return it == ix.buckets.end() ? 0 : it->second.size();
}

// The view from scratch: rows matching the filter, in rank order.
void Recordset::Impl::rebuildView() {
  view.clear();
  if (filter.isEmpty()) {
    view.reserve(rows.size());
    for (int r = 0; r < int(rows.size()); ++r)
      if (live(r)) view.push_back(r);
    if (!sort.isEmpty()) sortByRank(view);
  } else {
    std::vector<int> cols;
    QStringList keys;
    bool none = false;
    for (const FilterTerm& t : filter) {
      const int c = byName.value(asciiLower(t.field), -1);
      cols.push_back(c);
      keys.append(equalityKey(coerce(aff[c], t.value)));
      if (keys.back().isEmpty()) none = true;  // "= Null" matches nothing
    }
    if (!none) {
      size_t best = 0;
      for (size_t i = 1; i < cols.size(); ++i)
        if (bucketSize(cols[i], keys[int(i)]) < bucketSize(cols[best], keys[int(best)])) best = i;
      for (int r : lookup(cols[best], keys[int(best)])) {
        bool ok = true;
        for (size_t i = 0; i < cols.size() && ok; ++i)
          if (i != best) ok = equalityKey(rows[r].values.at(cols[i])) == keys[int(i)];
        if (ok) view.push_back(r);
      }
      sortByRank(view);
    }
  }
}

bool Recordset::Impl::matchesFilter(int r) const {
  for (const FilterTerm& t : filter) {
    const int c = byName.value(asciiLower(t.field), -1);
    const QString key = equalityKey(coerce(aff[c], t.value));
    if (key.isEmpty() || equalityKey(rows[size_t(r)].values.at(c)) != key) return false;
  }
  return true;
}

}  // namespace db
