#pragma once
// The shared strings of the .xlsx package: every text of the workbook's
// cells numbered once, and the part that lists them. Only for the package's
// writer.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/workbook/xlsx_threads.h"

namespace workbook::xlsx {

// A text that is a value: the package's strings end at a nul character.
inline bool isValueText(const QString& text) { return !text.isEmpty() && text.front() != QChar(0); }

// The texts of a workbook's cells, numbered in the order the sheets use
// them. A big table has hundreds of thousands of texts scattered through
// memory, and looking them up one by one waited mostly on memory: so the
// texts are hashed, matched to their first use and written out on a few
// threads, each matching the texts whose hash falls to it, and only the
// numbering itself runs in order.
class SharedStrings {
 public:
  SharedStrings() = default;
  SharedStrings(const SharedStrings&) = delete;
  SharedStrings& operator=(const SharedStrings&) = delete;
  ~SharedStrings() { wait(); }
  // Numbers `texts` in order into `ids`: -1 for a text that is no value, or
  // too long for a cell (then false comes back). The texts are read until
  // the part is made or wait() returns.
  bool number(const std::vector<const QString*>& texts, std::vector<int>& ids);
  bool empty() const { return count_ == 0; }
  // Texts numbered that are not empty but no value either: they start with
  // a nul character.
  std::size_t nulLedTexts() const { return nulLed_; }
  // The part; throws what writing its items out ended with (no memory).
  std::string xml();
  // Waits for the threads that write the part's items out.
  void wait() { writers_.join(); }

 private:
  void writeItems(unsigned t, unsigned threads);

  std::vector<std::string> pieces_;  // the items, in order
  std::vector<std::uint32_t> kept_;  // the texts numbered, by number
  const std::vector<const QString*>* texts_ = nullptr;
  ThreadGroup writers_;
  std::size_t unique_ = 0;
  std::size_t nulLed_ = 0;
  long count_ = 0;
};

}  // namespace workbook::xlsx
