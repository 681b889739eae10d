#include "platform/workbook/xlsx_worksheet.h"

#include <atomic>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/workbook/xlsx_rows.h"
#include "platform/workbook/xlsx_shared_strings.h"
#include "platform/workbook/xlsx_threads.h"

namespace workbook::xlsx {

namespace {

// One stretch of a sheet's held rows as the check finds it: checked on
// any thread, put together with the others in order afterwards.
struct Stretch {
  int sheet = 0;
  std::size_t firstHeld = 0, endHeld = 0;
  std::vector<const QString*> texts;
  std::vector<std::uint32_t> textsBefore;  // of each held row, within the stretch
  std::vector<std::uint32_t> styles;       // in the order the stretch first uses them
  Dims cells;                              // of the cells written
  bool failed = false;
  QString error;                           // the first fault
};

// The width the package records for a width in characters: whole pixels of
// the standard font, as the spreadsheet program rounds them.
double packageWidth(double width) {
  if (width <= 0) return width;
  if (width < 1)
    return std::uint16_t(double(std::uint16_t(width * 12.0 + 0.5)) / 7.0 * 256.0) / 256.0;
  return std::uint16_t(double(std::uint16_t(width * 7.0 + 0.5) + 5.0) / 7.0 * 256.0) / 256.0;
}

bool checkLayout(const Sheet& sheet, QString* error) {
  const QString where = QStringLiteral("工作表“%1”").arg(sheet.name());
  for (const auto& [col, width] : sheet.columnWidths()) {
    if (col < 1 || col > kMaxCols) {
      setError(error, QStringLiteral("%1的第 %2 列超出工作表范围").arg(where).arg(col));
      return false;
    }
  }
  for (const auto& [row, height] : sheet.rowHeights()) {
    if (row < 1 || row > kMaxRows) {
      setError(error, QStringLiteral("%1的第 %2 行超出工作表范围").arg(where).arg(row));
      return false;
    }
  }
  for (const auto& [row, style] : sheet.rowStyles()) {
    if (row < 1 || row > kMaxRows) {
      setError(error, QStringLiteral("%1的第 %2 行超出工作表范围").arg(where).arg(row));
      return false;
    }
  }
  for (const CellRange& m : sheet.merges()) {
    if (m.row1 < 1 || m.col1 < 1 || m.row2 > kMaxRows || m.col2 > kMaxCols) {
      setError(error, QStringLiteral("%1的合并区域超出工作表范围").arg(where));
      return false;
    }
  }
  return true;
}

void checkCells(const Sheet& sheet, Stretch& s) {
  auto fault = [&](const QString& what) {
    s.error = QStringLiteral("工作表“%1”的%2").arg(sheet.name(), what);
    s.failed = true;
  };
  std::vector<signed char> formatted(sheet.styleCount(), -1);  // -1: not yet seen
  s.textsBefore.resize(s.endHeld - s.firstHeld);
  auto cellAt = [&](int row, int col, const Sheet::Cell& cell) {
    if (s.failed) return;
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols) {
      fault(QStringLiteral("单元格（第 %1 行，第 %2 列）超出工作表范围").arg(row).arg(col));
      return;
    }
    bool value = true;
    if (cell.kind == Sheet::Cell::Kind::Text) {
      if (cell.text.size() > kMaxCellText) {
        fault(QStringLiteral("单元格 %1的文字超过 %2 个字符").arg(cellName(row, col)).arg(kMaxCellText));
        return;
      }
      // Only the numbering reads the characters of the texts, scattered
      // through memory: a text that is not empty is taken for a value here,
      // and the rare one that starts with a nul character put right after.
      value = !cell.text.isEmpty();
      s.texts.push_back(&cell.text);
    } else if (cell.kind == Sheet::Cell::Kind::Number) {
      if (!std::isfinite(cell.number)) {
        fault(QStringLiteral("单元格 %1的数值无效").arg(cellName(row, col)));
        return;
      }
    } else {
      value = false;
    }
    signed char& f = formatted[cell.style];
    if (f < 0) {
      f = !(effectiveStyle(sheet, sheet.styleAt(cell.style)) == Style());
      s.styles.push_back(cell.style);
    }
    if (value || f) s.cells.cell(row - 1, col - 1);
  };
  for (std::size_t i = s.firstHeld; !s.failed && i < s.endHeld; ++i) {
    s.textsBefore[i - s.firstHeld] = std::uint32_t(s.texts.size());
    sheet.forEachCellOfRows(i, i + 1, cellAt);
  }
}

}  // namespace

bool planSheets(const Workbook& book, std::vector<SheetPlan>& plans, std::vector<const QString*>& texts,
                QString* error) {
  // The cells are checked in stretches of rows, on several threads when
  // there are many, and put together in order: the first fault in that
  // order is the one told.
  constexpr std::size_t kStretchCells = 16384;
  std::vector<Stretch> stretches;
  std::size_t total = 0;
  for (int i = 0; i < book.sheetCount(); ++i) {
    const Sheet& sheet = book.sheet(i);
    for (std::size_t first = 0, held = sheet.heldRows(); first < held;) {
      Stretch s;
      s.sheet = i;
      s.firstHeld = first;
      std::size_t cells = 0;
      while (first < held && cells < kStretchCells) cells += sheet.heldRowCells(first++);
      s.endHeld = first;
      total += cells;
      stretches.push_back(std::move(s));
    }
  }
  const unsigned threads =
      total < 2 * kStretchCells ? 1u : processorThreads();
  std::atomic<std::size_t> next{0};
  onThreads(threads, [&](unsigned) {
    for (std::size_t k; (k = next++) < stretches.size();) checkCells(book.sheet(stretches[k].sheet), stretches[k]);
  });

  std::size_t textCount = 0;
  for (const Stretch& s : stretches) textCount += s.texts.size();
  texts.reserve(textCount);
  std::size_t k = 0;
  for (int i = 0; i < book.sheetCount(); ++i) {
    const Sheet& sheet = book.sheet(i);
    if (!checkLayout(sheet, error)) return false;
    SheetPlan plan;
    plan.firstText = texts.size();
    plan.styles.resize(sheet.styleCount());
    plan.textsBefore.resize(sheet.heldRows());
    std::vector<bool> known(sheet.styleCount(), false);
    for (; k < stretches.size() && stretches[k].sheet == i; ++k) {
      Stretch& s = stretches[k];
      if (s.failed) {
        setError(error, s.error);
        return false;
      }
      const std::uint32_t before = std::uint32_t(texts.size() - plan.firstText);
      for (std::size_t j = 0; j < s.textsBefore.size(); ++j) plan.textsBefore[s.firstHeld + j] = before + s.textsBefore[j];
      texts.insert(texts.end(), s.texts.begin(), s.texts.end());
      for (std::uint32_t id : s.styles) {
        if (known[id]) continue;
        known[id] = true;
        const Style e = effectiveStyle(sheet, sheet.styleAt(id));
        StyleInfo& style = plan.styles[id];
        style.formatted = !(e == Style());
        style.xf = xfOf(e);
        if (style.formatted) plan.formatsInOrder.push_back(id);
      }
      plan.cells.add(s.cells);
      std::vector<const QString*>().swap(s.texts);
    }
    const auto [rf, rl] = sheet.repeatRows();
    if (rf >= 1 && rl > kMaxRows) {
      setError(error, QStringLiteral("工作表“%1”的标题行超出工作表范围").arg(sheet.name()));
      return false;
    }
    plans.push_back(std::move(plan));
  }
  return true;
}

Dims writtenCells(const Sheet& sheet, const SheetPlan& plan) {
  Dims cells;
  sheet.forEachCell([&](int row, int col, const Sheet::Cell& cell) {
    const bool value = cell.kind == Sheet::Cell::Kind::Number ||
                       (cell.kind == Sheet::Cell::Kind::Text && isValueText(cell.text));
    if (value || plan.styles[cell.style].formatted) cells.cell(row - 1, col - 1);
  });
  return cells;
}

QString tooLongText(const Workbook& book, const std::vector<SheetPlan>& plans,
                    const std::vector<const QString*>& texts, const std::vector<int>& textIds) {
  std::size_t k = 0;
  while (k < textIds.size() && (textIds[k] >= 0 || !isValueText(*texts[k]))) ++k;
  int i = 0;
  while (i + 1 < int(plans.size()) && plans[std::size_t(i) + 1].firstText <= k) ++i;
  const Sheet& sheet = book.sheet(i);
  std::size_t at = plans[std::size_t(i)].firstText;
  QString text;
  sheet.forEachCell([&](int row, int col, const Sheet::Cell& cell) {
    if (cell.kind != Sheet::Cell::Kind::Text || at++ != k) return;
    text = QStringLiteral("工作表“%1”的单元格 %2的文字超过 %3 个字符").arg(sheet.name(), cellName(row, col)).arg(kMaxCellText);
  });
  return text;
}

bool writeWorksheet(const Sheet& sheet, int index, bool selected, SheetPlan& plan, const int* textIds,
                    Formats& formats, ColumnNames& cols, DeflatePool& pool) {
  Dims dims = plan.cells;

  // Columns: widths, and the sheet's alignments carried to every column so
  // that empty cells follow them too.
  const bool colFormatted = sheet.defaultVAlign() || sheet.defaultHAlign();
  StyleInfo colStyle;
  colStyle.xf = xfOf(effectiveStyle(sheet, Style()));
  struct ColRange {
    int first, last;
    double width;
  };
  std::vector<ColRange> colRanges;
  {
    int next = 1;
    for (const auto& [col, width] : sheet.columnWidths()) {
      if (colFormatted && col > next) colRanges.push_back({next, col - 1, kDefaultColumnWidth});
      colRanges.push_back({col, col, width});
      next = col + 1;
    }
    // The columns' format leaves the used range to the cells: a reader that
    // trusts the range would otherwise take every column of the sheet.
    if (colFormatted && next <= kMaxCols) colRanges.push_back({next, kMaxCols, kDefaultColumnWidth});
  }
  // Rows with a height of their own.
  const auto& heights = sheet.rowHeights();
  for (const auto& [row, height] : heights) dims.cell(row - 1, 0);
  // Rows with a format of their own, which the empty cells of the row show.
  std::map<int, StyleInfo*> rowStyles;
  for (const auto& [row, id] : sheet.rowStyles()) {
    StyleInfo& f = plan.styles[id];
    const Style e = effectiveStyle(sheet, sheet.styleAt(id));
    f.formatted = !(e == Style());
    f.xf = xfOf(e);
    if (!f.formatted) continue;
    rowStyles.emplace(row, &f);
    dims.cell(row - 1, 0);
  }

  // The cells of a merged block that hold no value of their own carry the
  // format of the block's first cell.
  // The blocks whose first cells share a style share its format, worked
  // out once: a format's number is the same whichever of them uses it first.
  std::unordered_map<std::uint32_t, StyleInfo> mergeStyles;
  MergeFills mergeFills;
  for (const CellRange& m : sheet.merges()) {
    dims.cell(m.row2 - 1, m.col2 - 1);
    const auto [it, added] = mergeStyles.try_emplace(sheet.styleId(m.row1, m.col1));
    StyleInfo& f = it->second;
    if (added) {
      const Style e = effectiveStyle(sheet, sheet.styleAt(it->first));
      f.formatted = !(e == Style());
      f.xf = xfOf(e);
    }
    if (!f.formatted) continue;
    for (int r = m.row1; r <= m.row2; ++r) {
      for (int c = m.col1; c <= m.col2; ++c) mergeFills.add(r, c, &f);
      dims.cell(r - 1, m.col1 - 1);
      dims.cell(r - 1, m.col2 - 1);
    }
  }
  mergeFills.finish();

  Part part(pool, "xl/worksheets/sheet" + std::to_string(index + 1) + ".xml");
  std::string& o = part.text;
  o += kXmlDeclaration;
  o += "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><dimension ref=\"";
  if (dims.rowMax < 0)
    o += "A1";
  else
    appendRange(o, cols, dims.rowMin + 1, dims.colMin + 1, dims.rowMax + 1, dims.colMax + 1);
  o += "\"/><sheetViews><sheetView ";
  if (selected) o += "tabSelected=\"1\" ";
  o += "workbookViewId=\"0\"";
  const auto& sel = sheet.selection();
  if (sel && !(sel->row1 == 1 && sel->col1 == 1 && sel->row2 == 1 && sel->col2 == 1)) {
    o += "><selection activeCell=\"";
    appendCell(o, cols, sel->row1, sel->col1);
    o += "\" sqref=\"";
    appendRange(o, cols, sel->row1, sel->col1, sel->row2, sel->col2);
    o += "\"/></sheetView></sheetViews>";
  } else {
    o += "/></sheetViews>";
  }
  o += "<sheetFormatPr defaultRowHeight=\"15\"/>";
  if (!colRanges.empty()) {
    const int colXf = colFormatted ? formats.number(colStyle) : 0;
    o += "<cols>";
    for (const ColRange& c : colRanges) {
      o += "<col min=\"";
      appendInt(o, c.first);
      o += "\" max=\"";
      appendInt(o, c.last);
      o += "\" width=\"";
      appendDouble(o, packageWidth(c.width));
      o += '"';
      if (colXf) {
        o += " style=\"";
        appendInt(o, colXf);
        o += '"';
      }
      if (c.width != kDefaultColumnWidth) o += " customWidth=\"1\"";
      o += "/>";
    }
    o += "</cols>";
  }

  // The rows, in row order, handed over in stretches of whole blocks of 16
  // rows. A sheet without merged blocks or rows of their own format has its
  // formats numbered here in the order its cells first use them, and its
  // rows gathered from its cells by the deflating threads; the rows of one
  // with either are gathered here, the formats numbered as the rows and cells
  // come.
  const bool anyRow = plan.cells.rowMax >= 0 || !heights.empty() || !mergeFills.empty() || !rowStyles.empty();
  const bool elsewhere = sheet.merges().empty() && rowStyles.empty();
  if (elsewhere)
    for (std::uint32_t style : plan.formatsInOrder) formats.number(plan.styles[style]);
  if (anyRow) o += "<sheetData>";
  const std::size_t held = sheet.heldRows();
  auto block = [&](std::size_t i) { return (sheet.heldRowNumber(i) - 1) / 16; };
  for (std::size_t first = 0, end = 0; anyRow && (first < held || first == 0); first = end) {
    std::size_t cells = 0;
    end = first;
    while (end < held && RowJob::estimate(end - first, cells) < kChunk / 4) cells += sheet.heldRowCells(end++);
    while (end > first && end < held && block(end) == block(end - 1)) cells += sheet.heldRowCells(end++);
    RowJob job;
    job.heights = &heights;

    const int fromRow = first == 0 ? 1 : block(first) * 16 + 1;
    const int toRow = end < held ? block(end) * 16 : kMaxRows;
    if (elsewhere) {
      job.source = {&sheet, &plan.styles, textIds + (first < held ? plan.textsBefore[first] : 0),
                    first, end, fromRow, toRow, RowJob::estimate(end - first, cells)};
    } else {
      job.rowStyles = &rowStyles;
      gatherRows(sheet, plan.styles, textIds + (first < held ? plan.textsBefore[first] : 0), first, end, fromRow,
                 toRow, mergeFills, [&formats](StyleInfo& style) { return formats.number(style); }, job);
      job.rowStyles = nullptr;  // gathered: the rows carry their formats' numbers
    }
    part.addRows(std::move(job));
    part.flushIfLarge();
    if (end >= held) break;
  }
  o += anyRow ? "</sheetData>" : "<sheetData/>";

  if (!sheet.merges().empty()) {
    o += "<mergeCells count=\"";
    appendInt(o, long(sheet.merges().size()));
    o += "\">";
    for (const CellRange& m : sheet.merges()) {
      o += "<mergeCell ref=\"";
      appendRange(o, cols, m.row1, m.col1, m.row2, m.col2);
      o += "\"/>";
    }
    o += "</mergeCells>";
  }
  const double* m = sheet.margins();
  const double margins[6] = {m[0] >= 0 ? m[0] : 0.7, m[1] >= 0 ? m[1] : 0.7, m[2] >= 0 ? m[2] : 0.75,
                             m[3] >= 0 ? m[3] : 0.75, 0.3, 0.3};
  static const char* const kMargin[] = {"left", "right", "top", "bottom", "header", "footer"};
  o += "<pageMargins";
  for (int k = 0; k < 6; ++k) {
    o += ' ';
    o += kMargin[k];
    o += "=\"";
    appendDouble(o, margins[k]);
    o += '"';
  }
  o += "/>";
  if (sheet.landscape()) o += "<pageSetup orientation=\"landscape\"/>";
  o += "</worksheet>";
  return part.finish();
}

}  // namespace workbook::xlsx
