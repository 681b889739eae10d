#pragma once
// The rule: find(key) is the row last inserted under `key` and not removed
// since, or -1; where the key lies (the array or the hash) changes nothing.
#include <QHash>
#include <QtGlobal>

#include <vector>

#include "platform/db/recordset_planted.h"

namespace db::internal {

// Rows by key. A table's keys are its rowids, mostly 1..n with the gaps of
// rows deleted, and they index an array straight: in a hash of a city's
// 200,000 rows every lookup waits on memory for its bucket. A key far past
// the rows held, or a new row's temporary negative key, goes to a hash.
class KeyIndex {
 public:
  void clear() {
    dense_.clear();
    sparse_.clear();
    count_ = 0;
  }
  void reserve(std::size_t rows) { dense_.reserve(std::size_t(limit(qint64(rows)))); }
  void insert(qint64 key, int row) {
    if (key >= 0 && key < limit(count_ + 1)) {
      if (key >= qint64(dense_.size())) dense_.resize(std::size_t(key) + 1, -1);
      int& at = dense_[std::size_t(key)];
      if (at < 0 && !sparse_.remove(key)) ++count_;
      at = row;
      return;
    }
    if (!takeDense(key) && !sparse_.contains(key)) ++count_;
    sparse_.insert(key, row);
  }
  void remove(qint64 key) {
    if (takeDense(key) || sparse_.remove(key)) --count_;
  }
#ifdef MEET_RECORDSET_PLANTED
  // A planted fault's index left uncleared keeps rows past those now held:
  // they go, so that the fault shows as a wrong row rather than a crash.
  void dropPast(int rows) {
    for (int& at : dense_)
      if (at >= rows) at = -1;
    for (auto it = sparse_.begin(); it != sparse_.end();) it = *it >= rows ? sparse_.erase(it) : std::next(it);
  }
#endif
  // The row of `key`, or -1.
  int find(qint64 key) const {
    if (key >= 0 && key < qint64(dense_.size())) {
      const int at = dense_[std::size_t(key)];
      if (at >= 0 || sparse_.isEmpty() || MEET_PLANTED(7)) return at;
    }
    return sparse_.value(key, -1);
  }

 private:
  // Keys below this go in the array: room for twice the rows and some.
  static qint64 limit(qint64 rows) { return 2 * rows + 4096; }
  bool takeDense(qint64 key) {
    if (key < 0 || key >= qint64(dense_.size()) || dense_[std::size_t(key)] < 0) return false;
    dense_[std::size_t(key)] = -1;
    return true;
  }
  std::vector<int> dense_;  // row by key, -1 for none
  QHash<qint64, int> sparse_;
  qint64 count_ = 0;
};

}  // namespace db::internal
