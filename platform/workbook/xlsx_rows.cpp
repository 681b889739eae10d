/*
 * Writes gathered rows out as the sheet's row and cell elements. Each row is sized for its worst
 * case, assembled through RawOut in the caller's buffer, then appended to the output in one go.
 * The buffer is kept from row to row and only ever grows.
 */
#include "platform/workbook/xlsx_rows.h"

namespace workbook::xlsx {

namespace {

// Room for a row's own markup, and for each cell's: the longest column name
// and row number, a format number and a value.
constexpr std::size_t kRowRoom = 160 + kNumberRoom;
constexpr std::size_t kCellRoom = 64 + kNumberRoom;

}  // namespace

void renderRows(std::string& o, const RowJob& job, ColumnNames& cols, std::vector<char>& buffer) {
  for (const RowJob::Row& row : job.rows) {
    const int r = row.row;
    const std::size_t count = row.end - row.begin;
    // With 3 cells this is 160 + 3 * 64 plus four times kNumberRoom. Anything added to the markup
    // below must still fit these allowances.
    const std::size_t room = kRowRoom + count * kCellRoom;
    if (buffer.size() < room) buffer.resize(room);
    // Made after the resize, which may move the buffer's storage.
    RawOut w{buffer.data()};
    w.put("<row r=\"");
    w.integer(r);
    w.put('"');
    // In a block of 16 rows without cells, gatherRows leaves spanMin past the last column and
    // spanMax 0, so a row without cells writes no spans.
    if (count) {
      w.put(" spans=\"");
      w.integer(row.spanMin);
      w.put(':');
      w.integer(row.spanMax);
      w.put('"');
    }
    if (row.xf) {
      w.put(" s=\"");
      w.integer(row.xf);
      w.put("\" customFormat=\"1\"");
    }
    if (auto h = job.heights->find(r); h != job.heights->end()) {
      // A height of 0 hides the row.
      const double height = h->second == 0 ? kDefaultRowHeight : h->second;
      // A hidden row takes the default height here, so it gets only the hidden mark, with no ht or
      // customHeight.
      if (height != kDefaultRowHeight) {
        w.put(" ht=\"");
        w.number(height);
        w.put('"');
      }
      if (h->second == 0) w.put(" hidden=\"1\"");
      if (height != kDefaultRowHeight) w.put(" customHeight=\"1\"");
    }
    if (!count) {
      w.put("/>");
      o.append(buffer.data(), w.p);
      continue;
    }
    w.put('>');
    for (std::uint32_t k = row.begin; k < row.end; ++k) {
      const RowJob::Cell& c = job.cells[k];
      w.put("<c r=\"");
      w.put(cols(c.col));
      w.integer(r);
      w.put('"');
      if (c.xf) {
        w.put(" s=\"");
        w.integer(c.xf);
        w.put('"');
      }
      switch (c.kind) {
        case CellKind::Number:
          w.put("><v>");
          w.number(c.number);
          w.put("</v></c>");
          break;
        case CellKind::String:
          w.put(" t=\"s\"><v>");
          w.integer(c.sst);
          w.put("</v></c>");
          break;
        case CellKind::Blank:
          w.put("/>");
          break;
      }
    }
    w.put("</row>");
    o.append(buffer.data(), w.p);
  }
}

}  // namespace workbook::xlsx
