#pragma once
// A worksheet's rows as the .xlsx package writes them: gathered from the
// sheet's cells with their format numbers, then turned into XML, often on
// the deflating threads. Only for the package's writer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/workbook/workbook.h"
#include "platform/workbook/xlsx_styles.h"
#include "platform/workbook/xlsx_text.h"

namespace workbook::xlsx {

enum class CellKind : std::uint8_t { Blank, String, Number };

// The cells of merged blocks that hold no value of their own, by row and
// column, with the format of their block's first cell. Added block by block,
// then put in order once: a sheet of thousands of merged blocks builds no
// tree of its cells.
class MergeFills {
 public:
  struct Fill {
    int row, col;
    StyleInfo* style;
  };
  void add(int row, int col, StyleInfo* style) { fills_.push_back({row, col, style}); }
  // Orders what was added, row by row and left to right, once all is added.
  void finish() {
    starts_.clear();
    if (fills_.empty()) return;
    // Put in row order by counting the fills of each row (blocks of several
    // rows each interleave their rows with the next block's), then each row
    // left to right, mostly in order already.
    int minRow = fills_.front().row, maxRow = minRow;
    for (const Fill& f : fills_) {
      minRow = std::min(minRow, f.row);
      maxRow = std::max(maxRow, f.row);
    }
    std::vector<std::size_t> at(std::size_t(maxRow - minRow) + 2, 0);
    for (const Fill& f : fills_) ++at[std::size_t(f.row - minRow) + 1];
    for (std::size_t r = 1; r < at.size(); ++r) at[r] += at[r - 1];
    std::vector<Fill> sorted(fills_.size());
    for (const Fill& f : fills_) sorted[at[std::size_t(f.row - minRow)]++] = f;
    fills_.swap(sorted);
    const auto byCol = [](const Fill& a, const Fill& b) { return a.col < b.col; };
    for (std::size_t k = 0; k < fills_.size();) {
      std::size_t end = k + 1;
      while (end < fills_.size() && fills_[end].row == fills_[k].row) ++end;
      if (!std::is_sorted(fills_.begin() + std::ptrdiff_t(k), fills_.begin() + std::ptrdiff_t(end), byCol))
        std::sort(fills_.begin() + std::ptrdiff_t(k), fills_.begin() + std::ptrdiff_t(end), byCol);
      starts_.push_back(k);
      k = end;
    }
    starts_.push_back(fills_.size());
  }
  bool empty() const { return fills_.empty(); }
  // The rows holding fills, numbered 0 .. rows() - 1 in order.
  std::size_t rows() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  // The first of them at or after `row`.
  std::size_t firstRowFrom(int row) const {
    std::size_t lo = 0, hi = rows();
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (fills_[starts_[mid]].row < row) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
  int rowNumber(std::size_t i) const { return fills_[starts_[i]].row; }
  const Fill* begin(std::size_t i) const { return fills_.data() + starts_[i]; }
  const Fill* end(std::size_t i) const { return fills_.data() + starts_[i + 1]; }

 private:
  std::vector<Fill> fills_;
  std::vector<std::size_t> starts_;  // of each row's fills, and the end
};

// Rows of a sheet for writing, each cell with its format number given:
// turned into XML by the deflating threads, so a big sheet's text is made on
// several threads at once. The rows are gathered already, or are still to be
// gathered from the sheet by the deflating thread (`source`).
struct RowJob {
  struct Cell {
    int col;
    CellKind kind;
    int xf;
    double number;
    int sst;
  };
  struct Row {
    int row;
    std::uint32_t begin, end;  // its cells
    int spanMin, spanMax;      // of its block of 16 rows
    int xf = 0;                // the row's own format, 0 for none
  };
  std::vector<Row> rows;
  std::vector<Cell> cells;
  const std::map<int, double>* heights = nullptr;
  // The rows with a format of their own (none when null), for rows gathered
  // with their formats numbered as they come.
  const std::map<int, StyleInfo*>* rowStyles = nullptr;
  // The rows from `fromRow` to `toRow` of a sheet without merged blocks,
  // whose formats are numbered already: its held rows firstHeld .. endHeld - 1,
  // whose first text has the number textIds[0], and those with a height.
  struct Source {
    const Sheet* sheet = nullptr;
    std::vector<StyleInfo>* styles = nullptr;
    const int* textIds = nullptr;
    std::size_t firstHeld = 0, endHeld = 0;
    int fromRow = 0, toRow = 0;
    std::size_t estimate = 0;
  } source;

  bool empty() const { return rows.empty() && !source.sheet; }
  // About the size of its XML, to hand the rows over in pieces of a size.
  static std::size_t estimate(std::size_t rows, std::size_t cells) { return rows * 40 + cells * 36; }
  std::size_t estimate() const { return source.sheet ? source.estimate : estimate(rows.size(), cells.size()); }
};

// Gathers into `job` the rows fromRow .. toRow of a sheet: the held rows
// firstHeld .. endHeld - 1, which are all the sheet holds in that stretch,
// the rows with a height or a format of their own and those with merged
// cells to fill. A row's own format is numbered before its cells'. `textIds`
// gives the shared-string number of each text cell in order, -1 for a text
// that is no value; xf(style) gives a cell's format number. The stretch
// starts and ends with a block of 16 rows, each of whose rows names the
// first and last column used in the whole block.
template <typename XfOf>
void gatherRows(const Sheet& sheet, std::vector<StyleInfo>& styles, const int* textIds, std::size_t firstHeld,
                std::size_t endHeld, int fromRow, int toRow, const MergeFills& fills, XfOf&& xf, RowJob& job) {
  struct Cell {
    int col;
    CellKind kind;
    StyleInfo* style;
    double number;
    int sst;
  };
  const std::map<int, double>& heights = *job.heights;
  static const std::map<int, StyleInfo*> kNoRowStyles;
  const std::map<int, StyleInfo*>& rowStyles = job.rowStyles ? *job.rowStyles : kNoRowStyles;
  auto sIt = rowStyles.lower_bound(fromRow);
  std::size_t blockStart = job.rows.size();  // the first row of the current block of 16 in `job`
  int blockNumber = -1;
  std::vector<Cell> cells;  // of the row being gathered
  int current = 0;          // the row being gathered, 0 for none
  auto hIt = heights.lower_bound(fromRow);
  std::size_t mIt = fills.firstRowFrom(fromRow);
  const std::size_t mEnd = fills.rows();
  auto flushBlock = [&] {
    int spanMin = kMaxCols + 1, spanMax = 0;
    for (std::size_t k = blockStart; k < job.rows.size(); ++k)
      if (const RowJob::Row& row = job.rows[k]; row.begin != row.end) {
        spanMin = std::min(spanMin, job.cells[row.begin].col);
        spanMax = std::max(spanMax, job.cells[row.end - 1].col);
      }
    for (std::size_t k = blockStart; k < job.rows.size(); ++k) {
      job.rows[k].spanMin = spanMin;
      job.rows[k].spanMax = spanMax;
    }
    blockStart = job.rows.size();
  };
  auto beginRow = [&](int r) {
    if ((r - 1) / 16 != blockNumber) {
      flushBlock();
      blockNumber = (r - 1) / 16;
    }
    current = r;
    cells.clear();
  };
  auto finishRow = [&] {
    if (!current) return;
    if (mIt != mEnd && fills.rowNumber(mIt) == current) {
      // Fill the merged cells that hold nothing of their own.
      const std::size_t own = cells.size();
      for (const MergeFills::Fill* f = fills.begin(mIt); f != fills.end(mIt); ++f) {
        const int col = f->col;
        StyleInfo* const style = f->style;
        const auto ownEnd = cells.begin() + std::ptrdiff_t(own);
        const auto at = std::lower_bound(cells.begin(), ownEnd, col, [](const Cell& a, int c) { return a.col < c; });
        const bool taken = at != ownEnd && at->col == col;
        if (!taken) cells.push_back({col, CellKind::Blank, style, 0, -1});
      }
      std::inplace_merge(cells.begin(), cells.begin() + std::ptrdiff_t(own), cells.end(),
                         [](const Cell& a, const Cell& b) { return a.col < b.col; });
      ++mIt;
    }
    if (hIt != heights.end() && hIt->first == current) ++hIt;
    // Formats are numbered in the order the rows and cells are written.
    int rowXf = 0;
    if (sIt != rowStyles.end() && sIt->first == current) rowXf = xf(*(sIt++)->second);
    const std::uint32_t begin = std::uint32_t(job.cells.size());
    for (const Cell& c : cells) job.cells.push_back({c.col, c.kind, xf(*c.style), c.number, c.sst});
    job.rows.push_back({current, begin, std::uint32_t(job.cells.size()), 0, 0, rowXf});
    current = 0;
  };
  // Rows before `r` that have only a height or merged cells.
  auto advanceTo = [&](int r) {
    finishRow();
    for (;;) {
      int next = r;
      if (hIt != heights.end()) next = std::min(next, hIt->first);
      if (sIt != rowStyles.end()) next = std::min(next, sIt->first);
      if (mIt != mEnd) next = std::min(next, fills.rowNumber(mIt));
      if (next >= r) return;
      beginRow(next);
      finishRow();
    }
  };
  sheet.forEachCellOfRows(firstHeld, endHeld, [&](int row, int col, const Sheet::Cell& c) {
    StyleInfo& style = styles[c.style];
    Cell out{col, CellKind::Blank, &style, 0, -1};
    const int sst = c.kind == Sheet::Cell::Kind::Text ? *textIds++ : -1;
    if (c.kind == Sheet::Cell::Kind::Number) {
      out.kind = CellKind::Number;
      out.number = c.number;
    } else if (sst >= 0) {
      out.kind = CellKind::String;
      out.sst = sst;
    } else if (!style.formatted) {
      return;  // nothing to write
    }
    if (current != row) {
      advanceTo(row);
      beginRow(row);
    }
    cells.push_back(out);
  });
  advanceTo(toRow + 1);
  flushBlock();
}

// Appends the rows' XML. A row is put together in a buffer made large
// enough for it first, so each of its many small pieces is a plain copy
// rather than a string append with its own check for room.
void renderRows(std::string& o, const RowJob& job, ColumnNames& cols, std::vector<char>& buffer);

}  // namespace workbook::xlsx
