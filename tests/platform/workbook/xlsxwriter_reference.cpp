/*
 * Writes a workbook to a file through libxlsxwriter and returns false with a message when a step
 * fails. The entry point at the end hands the book to a Writer, whose run method adds the sheets
 * in book order, fills each one and then closes the library's workbook, which is when the file is
 * written. Within a sheet the order matters: columns and rows come first, then merges, then cells,
 * because later calls overwrite what earlier ones put in a cell. Styles become library formats
 * through one cache shared by all sheets. Rows and columns are 1-based in the book and 0-based in
 * the library, hence the subtractions of one.
 */
#include "tests/platform/workbook/xlsxwriter_reference.h"

#include <QHash>
#include <QStringEncoder>

#include <cmath>
#include <map>
#include <vector>
#include <xlsxwriter.h>

#include "platform/workbook/workbook.h"

using namespace workbook;

namespace {

// The sheet limits of the .xlsx format: 2^20 rows and 2^14 columns. They are compared with 1-based
// numbers, so row 1048576 is still valid and goes to the library as 1048575.
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
constexpr int kMaxCellText = 32767;

void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

// Any line other than these three becomes no border.
uint8_t lineStyle(Line line) {
  switch (line) {
    case Line::Thin: return LXW_BORDER_THIN;
    case Line::Medium: return LXW_BORDER_MEDIUM;
    case Line::Thick: return LXW_BORDER_THICK;
    default: return LXW_BORDER_NONE;
  }
}

// Builds the cache key for a style. Two styles may share a key only if they give the same format,
// so a field added to Style that format() uses must be added here too. The letters F and N keep a
// set text apart from an unset one: a font named "-" gives "F-", no font gives "-".
QString styleKey(const Style& s) {
  QString key;
  key += s.fontName ? u'F' + *s.fontName : QStringLiteral("-");
  key += u'\x1f';
  // Seventeen significant digits tell any two different doubles apart, so near-equal sizes don't
  // share a format.
  key += s.fontSize ? QString::number(*s.fontSize, 'g', 17) : QStringLiteral("-");
  // Three states: unset gives "-", false "0", true "1". Unset and false get separate formats
  // although format() treats them alike.
  for (const auto& flag : {s.bold, s.italic, s.underline, s.wrap})
    key += flag ? (*flag ? u'1' : u'0') : u'-';
  key += s.hAlign ? QChar(u'0' + int(*s.hAlign)) : u'-';
  key += s.vAlign ? QChar(u'0' + int(*s.vAlign)) : u'-';
  for (Line l : {s.left, s.right, s.top, s.bottom}) key += QChar(u'0' + int(l));
  key += u'\x1f';
  key += s.numberFormat ? u'N' + *s.numberFormat : QStringLiteral("-");
  return key;
}

// The file format reads "_xHHHH_" in a text as an escaped character; a text
// that holds such a sequence literally gets its underscore escaped, so the
// sequence reads back as written. The UTF-8 goes into `out`, which is reused
// from cell to cell.
const char* cellText(const QString& text, QByteArray& out) {
  // Without "_x" there is nothing to escape, so the text is encoded straight into the buffer. In
  // both branches the returned pointer is good only until `out` is next changed.
  if (!text.contains(QLatin1String("_x"))) {
    // Three bytes of UTF-8 at most for each UTF-16 unit, and the final nul.
    out.resize(text.size() * 3 + 1);
    QStringEncoder utf8(QStringEncoder::Utf8);
    char* end = utf8.appendToBuffer(out.data(), text);
    *end = '\0';
    return out.constData();
  }
  auto isHex = [](QChar c) { return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'); };
  QString escaped;
  // A sequence takes seven units, so the last one, at i + 6, must still be inside the text. Only
  // the underscore is replaced and the rest is copied by the next rounds: "_x0041_" becomes
  // "_x005F_x0041_".
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && isHex(text[i + 2]) &&
        isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == u'_') {
      escaped += QLatin1String("_x005F_");
      continue;
    }
    escaped += text[i];
  }
  out = escaped.toUtf8();
  return out.constData();
}

// Builds the workbook through libxlsxwriter; every failing call is kept so
// the first one is reported.
class Writer {
 public:
  Writer(const Workbook& book, const QByteArray& file) : book_(book) {
    lxw_workbook_options options{};
    // Constant memory mode would flush each row as a later one is begun. The merges write cells
    // over several rows that are written again afterwards, so the whole sheet has to stay in
    // memory.
    options.constant_memory = LXW_FALSE;
    options.use_zip64 = LXW_TRUE;
    wb_ = workbook_new_opt(file.constData(), &options);
  }
  // Closing is also how the library frees the workbook with its sheets and formats. After a
  // completed run the pointer is null and nothing is closed twice.
  ~Writer() {
    if (wb_) workbook_close(wb_);  // only reached after an earlier failure
  }

  bool run(QString* error);

 private:
  bool check(lxw_error rc, const QString& what, QString* error) {
    if (rc == LXW_NO_ERROR) return true;
    setError(error, QStringLiteral("%1失败：%2").arg(what, QString::fromUtf8(lxw_strerror(rc))));
    return false;
  }
  lxw_format* format(const Style& style);
  bool writeSheet(const Sheet& sheet, lxw_worksheet* ws, QString* error);

  const Workbook& book_;
  lxw_workbook* wb_ = nullptr;
  QHash<QString, lxw_format*> formats_;
  std::vector<QByteArray> keep_;  // libxlsxwriter copies strings, but be safe with names
};

// Returns the library format for a style, made on first use and then taken from the cache. Null
// stands for the default style, which the library accepts as "no format". The workbook owns the
// formats, so they must not be freed here or used after the close.
lxw_format* Writer::format(const Style& s) {
  if (s == Style()) return nullptr;
  const QString key = styleKey(s);
  auto it = formats_.find(key);
  if (it != formats_.end()) return *it;
  lxw_format* f = workbook_add_format(wb_);
  if (s.fontName) format_set_font_name(f, s.fontName->toUtf8().constData());
  if (s.fontSize) format_set_font_size(f, *s.fontSize);
  if (s.bold && *s.bold) format_set_bold(f);
  if (s.italic && *s.italic) format_set_italic(f);
  if (s.underline && *s.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
  if (s.wrap && *s.wrap) format_set_text_wrap(f);
  if (s.hAlign) {
    switch (*s.hAlign) {
      case HAlign::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
      case HAlign::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
      case HAlign::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
      // General is the library's default, so nothing needs setting.
      case HAlign::General: break;
    }
  }
  if (s.vAlign) {
    switch (*s.vAlign) {
      case VAlign::Top: format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
      case VAlign::Center: format_set_align(f, LXW_ALIGN_VERTICAL_CENTER); break;
      case VAlign::Bottom: format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM); break;
    }
  }
  if (s.left != Line::None) format_set_left(f, lineStyle(s.left));
  if (s.right != Line::None) format_set_right(f, lineStyle(s.right));
  if (s.top != Line::None) format_set_top(f, lineStyle(s.top));
  if (s.bottom != Line::None) format_set_bottom(f, lineStyle(s.bottom));
  if (s.numberFormat) {
    // The built-in text and two-decimal formats, as the spreadsheet program
    // itself stores them.
    if (*s.numberFormat == QLatin1String("@"))
      format_set_num_format_index(f, 49);
    else if (*s.numberFormat == QLatin1String("0.00"))
      format_set_num_format_index(f, 2);
    else
      format_set_num_format(f, s.numberFormat->toUtf8().constData());
  }
  formats_.insert(key, f);
  return f;
}

bool Writer::writeSheet(const Sheet& sheet, lxw_worksheet* ws, QString* error) {
  const QString where = QStringLiteral("工作表“%1”").arg(sheet.name());
  // Fills in the sheet's default alignments only where the style sets none. A style that
  // explicitly says General keeps it.
  auto effective = [&](const Style& s) {
    Style e = s;
    if (!e.vAlign && sheet.defaultVAlign()) e.vAlign = sheet.defaultVAlign();
    if (!e.hAlign && sheet.defaultHAlign()) e.hAlign = sheet.defaultHAlign();
    return e;
  };

  // Columns: set widths, and carry the sheet's alignments to every column so
  // that empty cells follow them too. Ranges must not overlap.
  lxw_format* colFormat =
      sheet.defaultVAlign() || sheet.defaultHAlign() ? format(effective(Style())) : nullptr;
  // `next` is the first column, 1-based, not yet covered; this needs the widths in ascending
  // column order. With widths for columns 3 and 5 and a column format, the calls cover 1-2, 3, 4,
  // 5 and then 6-16384.
  int next = 1;
  for (const auto& [col, width] : sheet.columnWidths()) {
    if (col < 1 || col > kMaxCols) {
      setError(error, QStringLiteral("%1的第 %2 列超出工作表范围").arg(where).arg(col));
      return false;
    }
    if (colFormat && col > next &&
        !check(worksheet_set_column(ws, lxw_col_t(next - 1), lxw_col_t(col - 2), LXW_DEF_COL_WIDTH, colFormat),
               where + QStringLiteral("设置列格式"), error))
      return false;
    if (!check(worksheet_set_column(ws, lxw_col_t(col - 1), lxw_col_t(col - 1), width, colFormat),
               where + QStringLiteral("设置列宽"), error))
      return false;
    next = col + 1;
  }
  // A width on the last column leaves `next` at 16385, and no range remains.
  if (colFormat && next <= kMaxCols &&
      !check(worksheet_set_column(ws, lxw_col_t(next - 1), lxw_col_t(kMaxCols - 1), LXW_DEF_COL_WIDTH, colFormat),
             where + QStringLiteral("设置列格式"), error))
    return false;

  // Rows with a height or a format of their own, each set once with both.
  std::map<int, std::pair<double, lxw_format*>> rows;
  // A row that has only a height keeps a null format.
  for (const auto& [row, height] : sheet.rowHeights()) rows[row].first = height;
  for (const auto& [row, id] : sheet.rowStyles()) {
    // An existing entry keeps its height; a row with only a style gets the default height. Both go
    // out in one call because worksheet_set_row replaces height and format together.
    auto [it, added] = rows.try_emplace(row, LXW_DEF_ROW_HEIGHT, nullptr);
    it->second.second = format(effective(sheet.styleAt(id)));
  }
  for (const auto& [row, set] : rows) {
    if (row < 1 || row > kMaxRows) {
      setError(error, QStringLiteral("%1的第 %2 行超出工作表范围").arg(where).arg(row));
      return false;
    }
    if (!check(worksheet_set_row(ws, lxw_row_t(row - 1), set.first, set.second), where + QStringLiteral("设置行高"),
               error))
      return false;
  }

  // Merges first: the merge call fills its cells, and the cells written
  // after it put back each cell's own value and format.
  for (const CellRange& m : sheet.merges()) {
    if (m.row1 < 1 || m.col1 < 1 || m.row2 > kMaxRows || m.col2 > kMaxCols) {
      setError(error, QStringLiteral("%1的合并区域超出工作表范围").arg(where));
      return false;
    }
    // The top-left cell's style is given to the whole merged area.
    const Style first = effective(sheet.style(m.row1, m.col1));
    if (!check(worksheet_merge_range(ws, lxw_row_t(m.row1 - 1), lxw_col_t(m.col1 - 1), lxw_row_t(m.row2 - 1),
                                     lxw_col_t(m.col2 - 1), "", format(first)),
               where + QStringLiteral("合并单元格 %1:%2").arg(cellName(m.row1, m.col1), cellName(m.row2, m.col2)),
               error))
      return false;
  }

  // Each of the sheet's distinct styles is turned into a format once, at
  // its first cell, so the formats come in the order the cells first use them.
  std::vector<lxw_format*> formats(sheet.styleCount());
  // Null is a valid format, so a separate flag records which styles are done. Different style ids
  // that come out equal still share one format through the cache.
  std::vector<bool> formatted(sheet.styleCount(), false);
  QByteArray utf8;
  bool ok = true;
  sheet.forEachCell([&](int row, int col, const Sheet::Cell& cell) {
    // Returning only leaves this callback, so after a failure the remaining cells are skipped one
    // by one and the first message stands.
    if (!ok) return;
    auto cellWhere = [&] { return where + QStringLiteral("的单元格 %1").arg(cellName(row, col)); };
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols) {
      setError(error, QStringLiteral("%1的单元格（第 %2 行，第 %3 列）超出工作表范围").arg(where).arg(row).arg(col));
      ok = false;
      return;
    }
    if (!formatted[cell.style]) {
      formats[cell.style] = format(effective(sheet.styleAt(cell.style)));
      formatted[cell.style] = true;
    }
    lxw_format* f = formats[cell.style];
    const lxw_row_t r = lxw_row_t(row - 1);
    const lxw_col_t c = lxw_col_t(col - 1);
    lxw_error rc = LXW_NO_ERROR;
    switch (cell.kind) {
      case Sheet::Cell::Kind::Text:
        // Counted in UTF-16 units before escaping; exactly 32767 still passes.
        if (cell.text.size() > kMaxCellText) {
          setError(error, QStringLiteral("%1的文字超过 %2 个字符").arg(cellWhere()).arg(kMaxCellText));
          ok = false;
          return;
        }
        // An empty text is written as a blank, just like an empty cell. Reusing the buffer for the
        // next cell works because the library copies the string.
        rc = cell.text.isEmpty() ? worksheet_write_blank(ws, r, c, f)
                                 : worksheet_write_string(ws, r, c, cellText(cell.text, utf8), f);
        break;
      case Sheet::Cell::Kind::Number:
        // A cell's number in the file can't be NaN or infinite, so these are refused with the
        // cell's name.
        if (!std::isfinite(cell.number)) {
          setError(error, QStringLiteral("%1的数值无效").arg(cellWhere()));
          ok = false;
          return;
        }
        rc = worksheet_write_number(ws, r, c, cell.number, f);
        break;
      case Sheet::Cell::Kind::Empty:
        rc = worksheet_write_blank(ws, r, c, f);
        break;
    }
    // A blank without a format is not written at all, which is no failure.
    if (rc == LXW_ERROR_NULL_PARAMETER_IGNORED) rc = LXW_NO_ERROR;
    if (!check(rc, QStringLiteral("写入") + cellWhere(), error)) ok = false;
  });
  if (!ok) return false;

  if (sheet.landscape()) worksheet_set_landscape(ws);
  const double* m = sheet.margins();
  // A negative margin means not set, and the library leaves its default for it, so one set side is
  // enough to pass all four.
  if (m[0] >= 0 || m[1] >= 0 || m[2] >= 0 || m[3] >= 0) worksheet_set_margins(ws, m[0], m[1], m[2], m[3]);
  const auto [rf, rl] = sheet.repeatRows();
  // A first row below 1 means no rows are repeated.
  if (rf >= 1 &&
      !check(worksheet_repeat_rows(ws, lxw_row_t(rf - 1), lxw_row_t(rl - 1)), where + QStringLiteral("设置标题行"), error))
    return false;
  if (const auto& sel = sheet.selection())
    worksheet_set_selection(ws, lxw_row_t(sel->row1 - 1), lxw_col_t(sel->col1 - 1), lxw_row_t(sel->row2 - 1),
                            lxw_col_t(sel->col2 - 1));
  return true;
}

bool Writer::run(QString* error) {
  if (!wb_) {
    setError(error, QStringLiteral("无法建立工作簿"));
    return false;
  }
  // Found before any sheet is written, so a book with only hidden sheets fails early.
  int firstVisible = -1;
  for (int i = 0; i < book_.sheetCount(); ++i)
    if (!book_.sheet(i).hidden()) {
      firstVisible = i;
      break;
    }
  if (book_.sheetCount() > 0 && firstVisible < 0) {
    setError(error, QStringLiteral("工作簿中至少要有一个不隐藏的工作表"));
    return false;
  }
  if (book_.sheetCount() == 0) {
    if (!workbook_add_worksheet(wb_, "Sheet1")) {
      setError(error, QStringLiteral("无法添加工作表"));
      return false;
    }
  }
  for (int i = 0; i < book_.sheetCount(); ++i) {
    const Sheet& sheet = book_.sheet(i);
    keep_.push_back(sheet.name().toUtf8());
    lxw_worksheet* ws = workbook_add_worksheet(wb_, keep_.back().constData());
    if (!ws) {
      setError(error, QStringLiteral("无法添加工作表“%1”").arg(sheet.name()));
      return false;
    }
    if (!writeSheet(sheet, ws, error)) return false;
    // The library makes the first sheet active by default, and a hidden sheet can't be the active
    // one. With sheets hidden, visible, visible, the second is activated.
    if (i == firstVisible) {
      worksheet_activate(ws);
      worksheet_set_first_sheet(ws);
    }
    if (sheet.hidden()) worksheet_hide(ws);
  }
  // The file is written here, so an unwritable path shows up only now. The close frees the
  // workbook even when it fails, so the pointer is cleared before the result is checked, or the
  // destructor would close it again.
  const lxw_error rc = workbook_close(wb_);
  wb_ = nullptr;
  return check(rc, QStringLiteral("写入工作簿文件"), error);
}

}  // namespace

namespace xlsxref {
bool save(const Workbook& book, const QByteArray& file, QString* error) {
  // A book without sheets is saved as one with a single empty "Sheet1". Writer keeps only a
  // reference, so `one` is declared before it and outlives it.
  if (book.sheetCount() == 0) {
    Workbook one;
    one.addSheet(QStringLiteral("Sheet1"));
    Writer w(one, file);
    return w.run(error);
  }
  Writer w(book, file);
  return w.run(error);
}
}  // namespace xlsxref
