// The rule: the view's order is the sort's keys compared one after the
// other (Null first, then numbers by value, then texts in the Chinese
// collation, each turned round when descending), equal rows in the order
// they were read or added. Ranking each distinct text once, packing a row's
// keys into one number and placing rows straight by rank must give that
// order.
#include "platform/db/recordset_impl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/text/chinese_order.h"
#include "platform/text/text_hash.h"

namespace db {

namespace {

// The number a text begins with: leading blanks skipped, an optional sign,
// digits with at most one decimal point; 0 when it begins with none.
double leadingNumber(const QString& text) {
  int i = 0;
  const int n = int(text.size());
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  const int start = i;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
  bool digits = false, point = false;
  for (; i < n; ++i) {
    if (text[i].isDigit() && text[i].unicode() < 128) digits = true;
    else if (text[i] == u'.' && !point) point = true;
    else break;
  }
  if (!digits) return 0;
  return QStringView(text).mid(start, i - start).toDouble();
}

// The distinct texts of one column, each numbered once in the order first
// met: a table of numbers into the list, open addressing over the texts'
// byte hash, sized once for every row. A map of nodes would make, copy and
// free one text per row of a column of mostly different texts.
class DistinctTexts {
 public:
  explicit DistinctTexts(std::size_t rows) {
    std::size_t size = 64;
    while (size < rows * 2) size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
  }
  int idOf(const QString& t) {
    const std::size_t h = text::TextHash{}(t);
    const quint32 tag = quint32(h >> 32) | 1u;
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.tag == 0) {
        slot = Slot{tag, int(texts.size())};
        texts.append(t);
        return slot.id;
      }
      if (slot.tag == tag) {
        const QString& known = texts.at(slot.id);
        // A text shared between rows is the same text without looking.
        if ((known.constData() == t.constData() && known.size() == t.size()) || known == t) return slot.id;
      }
    }
  }
  QStringList texts;

 private:
  struct Slot {
    quint32 tag = 0;
    int id = -1;
  };
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

}  // namespace

// ---- view ----
// The rows' ranks are distinct and below nextRank: where they are about as
// many as the rows, each row goes straight to its place, without a sort
// that looks up two scattered ranks at every comparison.
void Recordset::Impl::sortByRank(std::vector<int>& v) const {
  if (v.size() > 256 && quint64(nextRank) <= 4 * quint64(v.size())) {
    std::vector<int> at(size_t(nextRank), -1);
    for (int r : v) at[size_t(rank[r])] = r;
    std::vector<int> placed;
    placed.reserve(v.size());
    for (int r : at)
      if (r >= 0) placed.push_back(r);
    if (placed.size() == v.size()) {
      v.swap(placed);
      return;
    }
  }
  std::sort(v.begin(), v.end(), [this](int a, int b) { return rank[a] < rank[b]; });
}

// `all` sorted by the columns' keys as the stable sort of computeRanks
// sorts them, where each column's keys can be told apart by a dense place
// (Null, then the numbers, then the texts) and the places of all columns fit
// one 64-bit number: rows are then sorted as (number, row) pairs lying side
// by side, the row breaking ties, instead of by a comparison that looks up
// every column of two rows scattered over the copy. False, `all` untouched,
// where they do not fit or a number is not one.
bool Recordset::Impl::sortPacked(std::vector<int>& all, const std::vector<std::vector<SortKey>>& keys,
                       const std::vector<int>& textPlaces, const std::vector<int>& desc) {
  std::vector<quint64> packed(all.size(), 0);
  quint64 span = 1;  // places of the columns so far, multiplied
  std::vector<double> nums;
  for (size_t s = 0; s < keys.size(); ++s) {
    const std::vector<SortKey>& ks = keys[s];
    nums.clear();
    for (int r : all) {
      const SortKey& k = ks[size_t(r)];
      if (k.cls != 1) continue;
      if (std::isnan(k.num)) return false;
      nums.push_back(k.num);
    }
    std::sort(nums.begin(), nums.end());
    // Equal as the comparison finds them: -0 and 0 share a place.
    nums.erase(std::unique(nums.begin(), nums.end(), [](double a, double b) { return !(a < b) && !(b < a); }),
               nums.end());
    const quint64 places = 1 + quint64(nums.size()) + quint64(textPlaces[s]);
    if (span > std::numeric_limits<quint64>::max() / places) return false;
    span *= places;
    for (size_t i = 0; i < all.size(); ++i) {
      const SortKey& k = ks[size_t(all[i])];
      quint64 place = 0;
      if (k.cls == 1)
        place = (MEET_PLANTED(16) ? 0 : 1) + quint64(std::lower_bound(nums.begin(), nums.end(), k.num) - nums.begin());
      else if (k.cls == 2)
        place = 1 + quint64(nums.size()) + quint64(k.text);
      if (desc[s]) place = places - 1 - place;
      packed[i] = packed[i] * places + place;
    }
  }
  std::vector<std::pair<quint64, int>> order(all.size());
  for (size_t i = 0; i < all.size(); ++i) order[i] = {packed[i], all[i]};
  std::sort(order.begin(), order.end());
  for (size_t i = 0; i < all.size(); ++i) all[i] = order[i].second;
  return true;
}

void Recordset::Impl::computeRanks() {
  rank.assign(rows.size(), 0);
  ranksStale = false;
  sortedColumn.assign(size_t(n()), 0);
  for (const db::SortKey& k : sort) sortedColumn[size_t(byName.value(asciiLower(k.field)))] = 1;
  if (sort.isEmpty()) {
    for (size_t i = 0; i < rows.size(); ++i) rank[i] = qint64(i);
    nextRank = qint64(rows.size());
    return;
  }
  using K = SortKey;
  std::vector<int> all;
  all.reserve(rows.size());
  for (int r = 0; r < int(rows.size()); ++r)
    if (rows[r].state != RowState::Gone) all.push_back(r);
  std::vector<std::vector<K>> keys(sort.size());
  std::vector<int> textPlaces(size_t(sort.size()), 0);  // distinct text ranks per column
  std::vector<int> cols, desc;
  for (int s = 0; s < sort.size(); ++s) {
    const int c = byName.value(asciiLower(sort[s].field), -1);
    cols.push_back(c);
    desc.push_back(sort[s].descending ? 1 : 0);
    const bool numeric = isNumericAffinity(aff[c]);
    auto& ks = keys[s];
    ks.resize(rows.size());
    DistinctTexts distinct(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
      prefetchAhead(all, i, c);
      const int r = all[i];
      const QVariant& v = rows[r].values.at(c);
      K k{0, 0.0, 0};
      if (!v.isNull() && v.isValid()) {
        const int id = v.metaType().id();
        const bool isNum = id == QMetaType::LongLong || id == QMetaType::Double ||
                           id == QMetaType::Int;
        if (numeric && isNum) {
          k.cls = 1;
          k.num = v.toDouble();
        } else if (sort[s].byNumber) {
          k.cls = 1;
          k.num = isNum ? v.toDouble() : leadingNumber(v.toString());
        } else {
          k.cls = 2;
          // Text is looked at where it lies; anything else as its text.
          QString converted;
          const QString& s = id == QMetaType::QString ? *static_cast<const QString*>(v.constData())
                                                      : (converted = v.toString());
          k.text = distinct.idOf(s);
        }
      }
      ks[r] = k;
    }
    // Collate each distinct text once; rows then compare by integer rank.
    const std::vector<int> textRank = text::chineseRanks(distinct.texts);
    for (int r : all)
      if (ks[r].cls == 2) ks[r].text = textRank[ks[r].text];
    textPlaces[size_t(s)] = textRank.empty() ? 0 : *std::max_element(textRank.begin(), textRank.end()) + 1;
  }
  if (sortPacked(all, keys, textPlaces, desc)) {
    for (size_t i = 0; i < all.size(); ++i) rank[all[i]] = qint64(i);
    nextRank = qint64(all.size());
    return;
  }
  std::stable_sort(all.begin(), all.end(), [&](int a, int b) {
    for (size_t s = 0; s < keys.size(); ++s) {
      const K& x = keys[s][a];
      const K& y = keys[s][b];
      int cmp = 0;
      if (x.cls != y.cls) cmp = x.cls < y.cls ? -1 : 1;
      else if (x.cls == 1) cmp = x.num < y.num ? -1 : (y.num < x.num ? 1 : 0);
      else if (x.cls == 2) cmp = x.text < y.text ? -1 : (y.text < x.text ? 1 : 0);
      if (cmp != 0) return desc[s] ? cmp > 0 : cmp < 0;
    }
    return false;
  });
  for (size_t i = 0; i < all.size(); ++i) rank[all[i]] = qint64(i);
  nextRank = qint64(all.size());
}

}  // namespace db
