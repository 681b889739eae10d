#include "platform/text/chinese_order.h"

#include <QCollator>
#include <QLocale>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace text {

namespace {

// The collator QCollator opens for the Chinese locale with case ignored:
// normalization on, secondary strength, digits as text, punctuation counted.
// Its keys order texts as QCollator's own do, but a column's keys go into one
// block instead of two allocations each, which over a city's names in a heap
// left ragged by earlier work cost more than the collation itself. Opened
// once; getting keys from it is safe from any thread.
const UCollator* chineseCollator() {
  static UCollator* const collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open("zh_CN", &status);
    if (U_FAILURE(status)) return static_cast<UCollator*>(nullptr);
    ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(c, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) {
      ucol_close(c);
      return static_cast<UCollator*>(nullptr);
    }
    return c;
  }();
  return collator;
}

// Dense places of the items sorted by `compare` (<0, 0, >0 for two of
// them), each written at the item's own index.
template <typename Item, typename Compare, typename IndexOf>
std::vector<int> densePlaces(std::vector<Item>& items, Compare compare, IndexOf indexOf) {
  std::sort(items.begin(), items.end(), [&](const Item& x, const Item& y) { return compare(x, y) < 0; });
  std::vector<int> place(items.size());
  int p = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && compare(items[i - 1], items[i]) != 0) ++p;
    place[size_t(indexOf(items[i]))] = p;
  }
  return place;
}

// Dense places of `n` texts by `compare` of their numbers.
template <typename Compare>
std::vector<int> placesBy(int n, Compare compare) {
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  return densePlaces(order, compare, [](int i) { return i; });
}

// Dense places of the zero-ended keys at `base + at[i]`. Each key's first
// eight bytes go beside its number as one integer, so that sorting a city's
// keys mostly compares integers lying side by side instead of following a
// pointer to each of two keys scattered over the block; only keys that share
// those bytes, none of them the end, are compared further as C strings.
std::vector<int> placesOfKeys(const char* base, const std::vector<size_t>& at) {
  struct Item {
    quint64 head;  // the first eight bytes, big-endian, zero after the end
    int index;
  };
  std::vector<Item> items(at.size());
  for (size_t i = 0; i < at.size(); ++i) {
    const char* k = base + at[i];
    quint64 head = 0;
    int b = 0;
    for (; b < 8 && k[b]; ++b) head = head << 8 | uchar(k[b]);
    items[i] = {b == 0 ? 0 : head << (8 * (8 - b)), int(i)};
  }
  const auto compare = [&](const Item& x, const Item& y) {
    if (x.head != y.head) return x.head < y.head ? -1 : 1;
    if ((x.head & 0xff) == 0) return 0;  // both ended within the eight bytes
    return std::strcmp(base + at[size_t(x.index)] + 8, base + at[size_t(y.index)] + 8);
  };
  return densePlaces(items, compare, [](const Item& x) { return x.index; });
}

}  // namespace

std::vector<int> chineseRanks(const QStringList& texts) {
  const int n = int(texts.size());
  if (const UCollator* c = chineseCollator()) {
    // Keys end in a zero byte and hold none before it: they compare as C
    // strings.
    std::vector<char> keys;
    keys.reserve(size_t(n) * 24 + 64);
    std::vector<size_t> at(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const QString& t = texts[i];
      const size_t start = keys.size();
      size_t room = std::max<size_t>(64, size_t(t.size()) * 8 + 16);
      for (;;) {
        keys.resize(start + room);
        const int32_t need = ucol_getSortKey(c, reinterpret_cast<const UChar*>(t.utf16()), int32_t(t.size()),
                                             reinterpret_cast<uint8_t*>(keys.data() + start), int32_t(room));
        if (need > 0 && size_t(need) <= room) {
          keys.resize(start + size_t(need));
          break;
        }
        if (need <= 0) {  // no key: the text sorts first
          keys.resize(start);
          keys.push_back('\0');
          break;
        }
        room = size_t(need);
      }
      at[size_t(i)] = start;
    }
    return placesOfKeys(keys.data(), at);
  }
  QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<QCollatorSortKey> keys;
  keys.reserve(size_t(n));
  for (const QString& t : texts) keys.push_back(collator.sortKey(t));
  return placesBy(n, [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]); });
}

}  // namespace text
