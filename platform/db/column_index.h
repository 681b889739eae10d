#pragma once
// The rule: a lookup of a column's equality key gives the live rows whose
// value in that column has that key now, in row order, as a scan of every
// row would.
#include <QString>
#include <QtGlobal>

#include <vector>

#include "platform/text/text_hash.h"

namespace db::internal {

// Rows by equality key of one column. Entries are only ever added; a row whose
// value changed stays in its old bucket until the index is rebuilt, so every
// hit is checked against the row's current value while `stale` is non-zero.
struct ColumnIndex {
  text::TextMap<std::vector<int>> buckets;
  qsizetype stale = 0;
};

}  // namespace db::internal
