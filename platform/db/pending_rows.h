#pragma once
// The rule: the rows marked are those inserted and not erased or cleared
// since; forEach() visits each of them once, in row order, and size()
// counts them.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/db/recordset_planted.h"

namespace db::internal {

// Rows with changes not written, as a flag per row: a bulk step marks every
// row of a city's table, which in an ordered tree cost a node allocated and
// linked for each. Walked in row order from the lowest row marked.
class PendingRows {
 public:
  void insert(int r) {
    if (size_t(r) >= flags_.size()) flags_.resize(size_t(r) + 1, 0);
    if (flags_[size_t(r)]) return;
    flags_[size_t(r)] = 1;
    ++count_;
    low_ = std::min(low_, size_t(r));
  }
  void erase(int r) {
    if (size_t(r) >= flags_.size() || !flags_[size_t(r)]) return;
    flags_[size_t(r)] = 0;
    --count_;
  }
  bool contains(int r) const { return r >= 0 && size_t(r) < flags_.size() && flags_[size_t(r)]; }
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  void clear() {
    if (count_ == 0 && low_ == kNone) return;
    std::fill(flags_.begin() + std::ptrdiff_t(std::min(low_, flags_.size())), flags_.end(), char(0));
    count_ = 0;
    low_ = kNone;
  }
  // The lowest row marked; the set must not be empty.
  int first() {
    while (!flags_[low_]) ++low_;
    return int(low_);
  }
  template <typename F>
  void forEach(F f) const {
    if (count_ == 0) return;
    for (size_t r = low_ + (MEET_PLANTED(18) ? 1 : 0); r < flags_.size(); ++r)
      if (flags_[r]) f(int(r));
  }

 private:
  static constexpr size_t kNone = size_t(-1);
  std::vector<char> flags_;
  size_t count_ = 0;
  size_t low_ = kNone;  // no row marked lies below it
};

}  // namespace db::internal
