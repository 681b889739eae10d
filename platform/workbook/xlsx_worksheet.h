#pragma once
// The worksheet parts of the .xlsx package: every sheet checked before
// anything is written, then each written as its part. Only for the package's
// writer.
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/workbook/deflate_pool.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/xlsx_styles.h"
#include "platform/workbook/xlsx_text.h"

namespace workbook::xlsx {

// The rows and columns a sheet's cells take up.
struct Dims {
  int rowMin = kMaxRows, rowMax = -1, colMin = kMaxCols, colMax = -1;  // 0-based, as the format counts
  void row(int r) {
    rowMin = std::min(rowMin, r);
    rowMax = std::max(rowMax, r);
  }
  void col(int c) {
    colMin = std::min(colMin, c);
    colMax = std::max(colMax, c);
  }
  void cell(int r, int c) {
    row(r);
    col(c);
  }
  void add(const Dims& o) {
    rowMin = std::min(rowMin, o.rowMin);
    rowMax = std::max(rowMax, o.rowMax);
    colMin = std::min(colMin, o.colMin);
    colMax = std::max(colMax, o.colMax);
  }
};

// A sheet as found by the check before writing.
struct SheetPlan {
  std::vector<StyleInfo> styles;
  // The styles with a format, in the order the cells first use them.
  std::vector<std::uint32_t> formatsInOrder;
  Dims cells;  // of the cells written
  // Where the sheet's text cells start among the workbook's texts, and
  // how many of them come before each of its held rows.
  std::size_t firstText = 0;
  std::vector<std::uint32_t> textsBefore;
};

// Every sheet of `book` checked before anything is written: a plan for each
// and every text cell of every sheet in order into `texts`. False with the
// first fault in order of sheets, rows and columns.
bool planSheets(const Workbook& book, std::vector<SheetPlan>& plans, std::vector<const QString*>& texts,
                QString* error);
// The cells written, found again with every text read: after the check
// took a text that starts with a nul character for a value.
Dims writtenCells(const Sheet& sheet, const SheetPlan& plan);
// The message for the first text that had no number (`textIds`) for being
// too long.
QString tooLongText(const Workbook& book, const std::vector<SheetPlan>& plans,
                    const std::vector<const QString*>& texts, const std::vector<int>& textIds);

// Hands the sheet's part, sheet<index + 1>.xml, to the pool. `textIds` are
// the shared-string numbers of the sheet's text cells in order; they and the
// plan are read by the pool's threads until it stops. False when writing
// the package has failed.
bool writeWorksheet(const Sheet& sheet, int index, bool selected, SheetPlan& plan, const int* textIds,
                    Formats& formats, ColumnNames& cols, DeflatePool& pool);

}  // namespace workbook::xlsx
