/*
 * Builds a workbook in memory. Each sheet keeps its rows sorted by number and each row's cells
 * sorted by column, so lookups are binary searches and filling in order appends. A cell holds only
 * the number of its style: format changes copy the style, edit the copy and intern it in the
 * sheet's table, whose entries never change afterwards. Row formats lie apart from the cells and
 * are handed to a cell when it is created, so the order of row and cell formatting matters.
 * Workbook owns the sheets and keeps a set of case-folded names that must follow each add, rename
 * and removal.
 */
#include "platform/workbook/workbook.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>

namespace workbook {

namespace {
// The bounds of an .xlsx sheet: 2^20 rows and 2^14 columns, the last column being XFD.
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
constexpr int kMaxSheetName = 31;
}  // namespace

// Letters count from 1 without a zero digit, hence the col - 1 before each division. For 28: rem
// 27 % 26 = 1 gives "B", col becomes 27 / 26 = 1, which gives "A" in front: "AB". For 26 the rest
// is 25, "Z", and col becomes 0, so no second letter follows.
QString columnName(int col) {
  QString name;
  while (col > 0) {
    const int rem = (col - 1) % 26;
    name.prepend(QChar(u'A' + rem));
    col = (col - 1) / 26;
  }
  return name;
}

QString cellName(int row, int col) { return columnName(col) + QString::number(row); }

// Takes letters, then digits, each with an optional $ before it, and nothing after. "AB12" gives
// col 1, then 1 * 26 + 2 = 28, and row 1, then 12. The bounds are tested after every character, so
// a text of any length stops before the numbers can overflow.
std::optional<std::pair<int, int>> parseCellName(const QString& ref) {
  qsizetype i = 0;
  const qsizetype n = ref.size();
  if (i < n && ref[i] == u'$') ++i;
  qint64 col = 0;
  const qsizetype colStart = i;
  // isLetter alone would let letters of other scripts through, and the arithmetic below holds for
  // A to Z only.
  while (i < n && ref[i].isLetter() && ref[i].unicode() < 128) {
    col = col * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    if (col > kMaxCols) return std::nullopt;
    ++i;
  }
  if (i == colStart) return std::nullopt;
  if (i < n && ref[i] == u'$') ++i;
  qint64 row = 0;
  const qsizetype rowStart = i;
  while (i < n && ref[i] >= u'0' && ref[i] <= u'9') {
    row = row * 10 + (ref[i].unicode() - u'0');
    if (row > kMaxRows) return std::nullopt;
    ++i;
  }
  if (i == rowStart || i != n || row < 1) return std::nullopt;
  return std::make_pair(int(row), int(col));
}

// Sorts the corners, so row1 <= row2 and col1 <= col2; rows(), cols() and the loops over a range
// count on that.
CellRange::CellRange(int r1, int c1, int r2, int c2)
    : row1(std::min(r1, r2)), col1(std::min(c1, c2)), row2(std::max(r1, r2)), col2(std::max(c1, c2)) {}

// Blanks are dropped at the two ends only: "A1 : B2" is refused, since a cell name takes no blank.
// An empty address splits into one empty part, which parseCellName refuses.
std::optional<CellRange> CellRange::parse(const QString& address) {
  const QStringList parts = address.trimmed().split(u':');
  if (parts.size() > 2) return std::nullopt;
  const auto a = parseCellName(parts[0]);
  if (!a) return std::nullopt;
  if (parts.size() == 1) return CellRange(a->first, a->second);
  const auto b = parseCellName(parts[1]);
  if (!b) return std::nullopt;
  return CellRange(a->first, a->second, b->first, b->second);
}

// ---------------------------------------------------------------- Sheet

std::size_t Sheet::StyleHash::operator()(const Style& s) const noexcept {
  // An unset member mixes in 0 and a set one its hash plus 1, because equality tells "not set"
  // from "set to the default" too. A member added to Style should be mixed in here; left out, it
  // would cost only collisions, as the map still compares whole styles.
  std::size_t h = 0;
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  auto flag = [](const std::optional<bool>& b) { return b ? (*b ? 2u : 1u) : 0u; };
  mix(s.fontName ? qHash(*s.fontName) + 1 : 0);
  mix(s.fontSize ? qHash(*s.fontSize) + 1 : 0);
  // The small members share one number, each in bits of its own: two for a flag or a line, up to
  // three for an alignment. Bold on and italic off give 2 | 1 << 2 = 6.
  mix(flag(s.bold) | flag(s.italic) << 2 | flag(s.underline) << 4 | flag(s.wrap) << 6 |
      (s.hAlign ? unsigned(*s.hAlign) + 1 : 0u) << 8 | (s.vAlign ? unsigned(*s.vAlign) + 1 : 0u) << 12 |
      unsigned(s.left) << 16 | unsigned(s.right) << 18 | unsigned(s.top) << 20 | unsigned(s.bottom) << 22);
  mix(s.numberFormat ? qHash(*s.numberFormat) + 1 : 0);
  return h;
}

// The number of a style is its index in styles_. Entries are only appended, so numbers held by
// cells, rows and the lookup tables stay right, but the append may move the vector: no reference
// into styles_ may be held across this call.
std::uint32_t Sheet::intern(const Style& style) {
  auto [it, added] = styleIds_.try_emplace(style, std::uint32_t(styles_.size()));
  if (added) styles_.push_back(style);
  return it->second;
}

// Rows and cells are mostly added in order, at the end.
std::vector<Sheet::RowCells>::iterator Sheet::rowAt(int row) {
  // A row added here has no cells yet. The caller must put one in, since lastCol() reads the last
  // cell of every held row.
  if (rows_.empty() || rows_.back().row < row) {
    // A new row mostly holds as many cells as the one before it.
    std::vector<Slot> cells;
    if (!rows_.empty()) cells.reserve(rows_.back().cells.size());
    rows_.push_back({row, std::move(cells)});
    return rows_.end() - 1;
  }
  if (rows_.back().row == row) return rows_.end() - 1;
  auto it = std::lower_bound(rows_.begin(), rows_.end(), row,
                             [](const RowCells& r, int n) { return r.row < n; });
  if (it != rows_.end() && it->row == row) return it;
  return rows_.insert(it, RowCells{row, {}});
}

// With rows 2, 5 and 9 held, rowsFrom(4, 6) finds one row present of three wanted and rebuilds the
// list as 2, 4, 5, 6, 9, returning the place of row 4. Added rows are empty until the caller fills
// them, and iterators taken earlier are no longer valid.
std::vector<Sheet::RowCells>::iterator Sheet::rowsFrom(int row1, int row2) {
  const auto byRow = [](const RowCells& r, int n) { return r.row < n; };
  auto first = std::lower_bound(rows_.begin(), rows_.end(), row1, byRow);
  if (row2 < row1) return first;
  const auto last = std::lower_bound(first, rows_.end(), row2 + 1, byRow);
  const std::size_t present = std::size_t(last - first);
  const std::size_t wanted = std::size_t(row2 - row1 + 1);
  // Row numbers are distinct and sorted, so equal counts mean that no row is missing.
  if (present == wanted) return first;
  std::vector<RowCells> merged;
  merged.reserve(rows_.size() + wanted - present);
  // Kept as an index because `first` points into the old vector, which is replaced below.
  const std::size_t before = std::size_t(first - rows_.begin());
  std::move(rows_.begin(), first, std::back_inserter(merged));
  for (int r = row1; r <= row2; ++r) {
    if (first != last && first->row == r) merged.push_back(std::move(*first++));
    else merged.push_back(RowCells{r, {}});
  }
  std::move(last, rows_.end(), std::back_inserter(merged));
  rows_ = std::move(merged);
  return rows_.begin() + std::ptrdiff_t(before);
}

// Finds the cell or creates it with its row's format. The reference holds only until a cell or row
// is next added or removed, as either may move the cells.
Sheet::Cell& Sheet::at(int row, int col) {
  std::vector<Slot>& cells = rowAt(row)->cells;
  if (cells.empty() || cells.back().col < col) return cells.emplace_back(Slot{col, newCell(row)}).cell;
  auto it = std::lower_bound(cells.begin(), cells.end(), col, [](const Slot& s, int n) { return s.col < n; });
  if (it != cells.end() && it->col == col) return it->cell;
  return cells.insert(it, Slot{col, newCell(row)})->cell;
}

const Sheet::Cell* Sheet::find(int row, int col) const {
  auto r = std::lower_bound(rows_.begin(), rows_.end(), row, [](const RowCells& x, int n) { return x.row < n; });
  if (r == rows_.end() || r->row != row) return nullptr;
  auto c = std::lower_bound(r->cells.begin(), r->cells.end(), col, [](const Slot& s, int n) { return s.col < n; });
  return c != r->cells.end() && c->col == col ? &c->cell : nullptr;
}

// Creates every missing cell of the range first, so that empty cells carry the format too:
// formatting 1000 rows by 10 columns leaves 10000 cells stored. The style is then looked up by
// pair, with the last pair remembered because neighbouring cells mostly repeat it.
template <typename KindOf, typename Edit>
void Sheet::restyle(const CellRange& range, KindOf&& kindOf, Edit&& edit) {
  // (old style << 8 | kind) -> new style. A range mostly holds a handful of
  // such pairs, and a sheet of thousands of small blocks restyles each
  // block: they are kept in a short list, and in a map only once there are
  // many.
  constexpr std::size_t kFew = 16;
  std::array<std::pair<std::uint64_t, std::uint32_t>, kFew> few;
  std::size_t fewCount = 0;
  std::unordered_map<std::uint64_t, std::uint32_t> many;
  // A real key has at most 40 bits (32 of style, 8 of kind), so all ones matches none and the
  // first cell is always looked up.
  std::uint64_t lastKey = ~std::uint64_t(0);
  std::uint32_t lastStyle = 0;
  auto row = rowsFrom(range.row1, range.row2);
  for (int r = range.row1; r <= range.row2; ++r, ++row) {
    std::vector<Slot>& cells = row->cells;
    const auto byCol = [](const Slot& s, int n) { return s.col < n; };
    auto slot = std::lower_bound(cells.begin(), cells.end(), range.col1, byCol);
    // The cells the range lacks in this row are added in one pass over the
    // row, not each with a shift of the cells after it.
    const auto rangeEnd = std::lower_bound(slot, cells.end(), range.col2 + 1, byCol);
    // Columns are distinct, so a smaller count means gaps. A row holding columns 2 and 6 with the
    // range 1 to 4 has one of four; the new row is 1, 2, 3, 4, 6, of size 2 + 4 - 1 = 5.
    if (std::size_t(rangeEnd - slot) < std::size_t(range.cols())) {
      const std::size_t at = std::size_t(slot - cells.begin());
      std::vector<Slot> filled;
      filled.reserve(cells.size() + std::size_t(range.cols()) - std::size_t(rangeEnd - slot));
      std::move(cells.begin(), slot, std::back_inserter(filled));
      auto own = slot;
      // One lookup of the row's format serves all the cells added to this row.
      const Cell blank = newCell(r);
      for (int c = range.col1; c <= range.col2; ++c) {
        if (own != rangeEnd && own->col == c) filled.push_back(std::move(*own++));
        else filled.push_back(Slot{c, blank});
      }
      std::move(rangeEnd, cells.end(), std::back_inserter(filled));
      cells = std::move(filled);
      // The old iterators went with the old vector. The place of the first range cell is
      // unchanged, since the cells before it were moved over as they were.
      slot = cells.begin() + std::ptrdiff_t(at);
    }
    // The range has no gaps in this row now, so slot and c advance together without a search.
    for (int c = range.col1; c <= range.col2; ++c, ++slot) {
      Cell& cell = slot->cell;
      // The kind must fit the low eight bits: a larger one would be cut and share another's
      // result.
      const std::uint64_t key = std::uint64_t(cell.style) << 8 | std::uint8_t(kindOf(r, c));
      if (key != lastKey) {
        std::optional<std::uint32_t> known;
        if (many.empty()) {
          for (std::size_t k = 0; k < fewCount && !known; ++k)
            if (few[k].first == key) known = few[k].second;
        } else if (const auto it = many.find(key); it != many.end()) {
          known = it->second;
        }
        if (!known) {
          // A copy, since other cells may still use the old style.
          Style s = styles_[cell.style];
          edit(int(key & 0xff), s);
          known = intern(s);
          if (many.empty() && fewCount < kFew) {
            few[fewCount++] = {key, *known};
          } else {
            // The seventeenth distinct pair moves the sixteen of the list into the map, which
            // answers all lookups from then on.
            if (many.empty()) many.insert(few.begin(), few.begin() + std::ptrdiff_t(fewCount));
            many.emplace(key, *known);
          }
        }
        lastKey = key;
        lastStyle = *known;
      }
      cell.style = lastStyle;
    }
  }
}

void Sheet::setText(int row, int col, const QString& text) { setText(row, col, QString(text)); }

// Taking the text over spares a big table a count up and down on each of
// its texts.
void Sheet::setText(int row, int col, QString&& text) {
  // Only the value changes here and in setNumber: a cell already there keeps its style, so a value
  // can be replaced without formatting it again. The member not in use is reset, so nothing of the
  // former value is left.
  Cell& cell = at(row, col);
  cell.kind = Cell::Kind::Text;
  cell.text = std::move(text);
  cell.number = 0;
}

void Sheet::setNumber(int row, int col, double value) {
  Cell& cell = at(row, col);
  cell.kind = Cell::Kind::Number;
  cell.text.clear();
  cell.number = value;
}

void Sheet::setValue(int row, int col, const QVariant& value) {
  if (!value.isValid() || value.isNull()) {
    clearValue(row, col);
    return;
  }
  switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      // Whole numbers go through a double as well, so beyond 2^53 the last digits may be rounded:
      // 9007199254740993 is stored as 9007199254740992.
      setNumber(row, col, value.toDouble());
      return;
    case QMetaType::Bool:
      // A cell stores text or a number only, so a logical value becomes text.
      setText(row, col, value.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
      return;
    default:
      setText(row, col, value.toString());
  }
}

bool Sheet::isPlainDecimal(const QString& text) {
  // Shown unchanged under the general format: optional minus, no superfluous
  // zeros at either end, at most 15 significant digits.
  qsizetype i = 0;
  const qsizetype n = text.size();
  if (i < n && text[i] == u'-') ++i;
  const qsizetype intStart = i;
  while (i < n && text[i].unicode() >= u'0' && text[i].unicode() <= u'9') ++i;
  const qsizetype intLen = i - intStart;
  if (intLen == 0) return false;
  if (intLen > 1 && text[intStart] == u'0') return false;
  qsizetype fracLen = 0;
  if (i < n && text[i] == u'.') {
    ++i;
    const qsizetype fracStart = i;
    while (i < n && text[i].unicode() >= u'0' && text[i].unicode() <= u'9') ++i;
    fracLen = i - fracStart;
    // "12.50" would be shown as 12.5 and "5." as 5, so both stay text.
    if (fracLen == 0 || text[i - 1] == u'0') return false;
  }
  if (i != n) return false;
  // Only the bare "-0" has to be caught here; "-0.0" has already failed on its last zero.
  if (text == QLatin1String("-0")) return false;
  // Significant digits: all of them but the leading zeros ("0.25" has 2).
  qsizetype digits = intLen + fracLen;
  // For "0.025" the count starts at 1 + 3 = 4, two leading zeros take it to 2, and the 2 ends the
  // loop. The digits > 1 test leaves the lone "0" with one digit.
  for (qsizetype k = intStart; k < n && digits > 1 && (text[k] == u'0' || text[k] == u'.'); ++k)
    if (text[k] == u'0') --digits;
  return digits <= 15;
}

// The cell's style is left alone, unlike in setDecimal: "12.50" stays text here, and there becomes
// 12.5 shown with two decimals.
void Sheet::setTextOrNumber(int row, int col, const QString& text) {
  if (isPlainDecimal(text))
    setNumber(row, col, text.toDouble());
  else
    setText(row, col, text);
}

namespace {

// For "12.20" the value is 12.2 and decimals is 2, which the value alone could not tell.
struct WrittenDecimal {
  double value;
  int decimals;
};

// A plain decimal as Sheet::writtenDecimals describes it, and its value.
std::optional<WrittenDecimal> writtenDecimal(const QString& text) {
  // The digits on both sides of the point are gathered into one whole number and divided once:
  // "12.20" gives the mantissa 1220 with fracLen 2, so 1220 / 100 = 12.2.
  const qsizetype n = text.size();
  const auto digitAt = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
  const bool negative = n > 0 && text[0] == u'-';
  qsizetype i = negative ? 1 : 0;
  const qsizetype intStart = i;
  // Reading stops after 17 digits in all, so the mantissa cannot overflow;
  // a text that long is refused below.
  std::int64_t mantissa = 0;
  while (digitAt(i) && i - intStart <= 16) mantissa = mantissa * 10 + (text[i++].unicode() - u'0');
  const qsizetype intLen = i - intStart;
  if (intLen == 0 || intLen > 15 || (intLen > 1 && text[intStart] == u'0')) return std::nullopt;
  qsizetype fracLen = 0;
  if (i < n && text[i] == u'.') {
    const qsizetype fracStart = ++i;
    while (digitAt(i) && intLen + (i - fracStart) <= 16) mantissa = mantissa * 10 + (text[i++].unicode() - u'0');
    fracLen = i - fracStart;
    if (fracLen == 0) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  // Beyond 15 digits the number no longer gives back the digits written.
  const bool loneZero = intLen == 1 && text[intStart] == u'0';
  // This also bounds fracLen to 15, the last index of kPowers. Zeros after the point do count
  // here, unlike in isPlainDecimal, because each is a decimal to be shown.
  if (intLen + fracLen - (loneZero ? 1 : 0) > 15) return std::nullopt;
  // A negative zero would show without its minus.
  if (negative && mantissa == 0) return std::nullopt;
  // Both the mantissa and the power of ten are exact doubles, so the
  // quotient is the correctly rounded value, as a full parse gives it.
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double value = double(mantissa) / kPowers[fracLen];
  return WrittenDecimal{negative ? -value : value, int(fracLen)};
}

}  // namespace

std::optional<int> Sheet::writtenDecimals(const QString& text) {
  const std::optional<WrittenDecimal> d = writtenDecimal(text);
  return d ? std::optional<int>(d->decimals) : std::nullopt;
}

// A text that is no plain decimal leaves the number format as it was. A number sets it from the
// decimals written, so a whole number also removes a format the cell had before.
void Sheet::setDecimal(int row, int col, const QString& text) {
  const std::optional<WrittenDecimal> written = writtenDecimal(text);
  if (!written) {
    setText(row, col, text);
    return;
  }
  const int decimals = written->decimals;
  Cell& cell = at(row, col);
  cell.kind = Cell::Kind::Number;
  cell.text.clear();
  cell.number = written->value;
  // The default style has the general format already.
  const std::uint64_t key = std::uint64_t(cell.style) << 8 | std::uint64_t(decimals);
  // Besides saving the work, this keeps key 0 from being compared with lastDecimalKey_, whose
  // starting 0 stands for no pair yet.
  if (key == 0) return;
  // A column of results mostly repeats the last pair.
  if (key != lastDecimalKey_) {
    // The 0 is a placeholder, replaced below for a new pair. Style 3 with "12.20" has the key 3 *
    // 256 + 2 = 770 and leads to style 3 with the format "0.00". Entries need no clearing, as a
    // numbered style does not change.
    auto [it, added] = decimalStyles_.try_emplace(key, 0);
    if (added) {
      Style s = styles_[cell.style];
      if (decimals > 0)
        s.numberFormat = QStringLiteral("0.") + QString(decimals, u'0');
      else
        s.numberFormat.reset();
      it->second = intern(s);
    }
    lastDecimalKey_ = key;
    lastDecimalStyle_ = it->second;
  }
  cell.style = lastDecimalStyle_;
}

// Never creates a cell. One with a format stays as an empty cell and still counts for lastRow()
// and lastCol().
void Sheet::clearValue(int row, int col) {
  auto r = std::lower_bound(rows_.begin(), rows_.end(), row, [](const RowCells& x, int n) { return x.row < n; });
  if (r == rows_.end() || r->row != row) return;
  auto c = std::lower_bound(r->cells.begin(), r->cells.end(), col, [](const Slot& s, int n) { return s.col < n; });
  if (c == r->cells.end() || c->col != col) return;
  if (c->cell.style == 0) {
    r->cells.erase(c);
    // A row without cells must not stay in rows_: lastCol() takes the last cell of each.
    if (r->cells.empty()) rows_.erase(r);
  } else {
    c->cell.kind = Cell::Kind::Empty;
    c->cell.text.clear();
    c->cell.number = 0;
  }
}

QVariant Sheet::value(int row, int col) const {
  const Cell* cell = find(row, col);
  if (!cell) return {};
  switch (cell->kind) {
    case Cell::Kind::Text: return cell->text;
    case Cell::Kind::Number: return cell->number;
    default: return {};
  }
}

// Each setter from here to setNumberFormat changes one member of the style and keeps the others,
// so calls add up in any order; for the same member the last call wins.
void Sheet::setFontName(const CellRange& range, const QString& name) {
  restyle(range, [&](Style& s) { s.fontName = name; });
}
void Sheet::setFontSize(const CellRange& range, double points) {
  restyle(range, [&](Style& s) { s.fontSize = points; });
}
void Sheet::setBold(const CellRange& range, bool on) {
  restyle(range, [&](Style& s) { s.bold = on; });
}
void Sheet::setItalic(const CellRange& range, bool on) {
  restyle(range, [&](Style& s) { s.italic = on; });
}
void Sheet::setUnderline(const CellRange& range, bool on) {
  restyle(range, [&](Style& s) { s.underline = on; });
}
void Sheet::setHAlign(const CellRange& range, HAlign align) {
  restyle(range, [&](Style& s) { s.hAlign = align; });
}
void Sheet::setVAlign(const CellRange& range, VAlign align) {
  restyle(range, [&](Style& s) { s.vAlign = align; });
}
void Sheet::setWrap(const CellRange& range, bool on) {
  restyle(range, [&](Style& s) { s.wrap = on; });
}
// Setting this after setDecimal replaces the format made there, and setDecimal called later
// replaces this one.
void Sheet::setNumberFormat(const CellRange& range, const QString& format) {
  restyle(range, [&](Style& s) { s.numberFormat = format; });
}

namespace {

// Which borders of a range a cell is on. Bit 0: first row, 1: last row,
// 2: first column, 3: last column.
int borderKind(const CellRange& range, int r, int c) {
  // In B2:D4 the corner B2 gives 1 | 4 = 5 and the middle cell C3 gives 0. A range of one cell
  // gives 15, all four sides being outline.
  return (r == range.row1) | (r == range.row2) << 1 | (c == range.col1) << 2 | (c == range.col2) << 3;
}

// A line inside the range is put on both cells that share it, as the bottom of one and the top of
// the next. Cells outside the range are not touched.
void putBorders(Style& s, int kind, Line outline, Line insideVertical, Line insideHorizontal) {
  auto put = [](Line& side, Line line) {
    if (line != Line::None) side = line;
  };
  put(s.top, kind & 1 ? outline : insideHorizontal);
  put(s.bottom, kind & 2 ? outline : insideHorizontal);
  put(s.left, kind & 4 ? outline : insideVertical);
  put(s.right, kind & 8 ? outline : insideVertical);
}

}  // namespace

// A range of three or more rows and columns has nine kinds (first, middle or last, each way), so
// over one old style restyle stays within its short list.
void Sheet::setBorders(const CellRange& range, Line outline, Line insideVertical, Line insideHorizontal) {
  restyle(
      range, [&](int r, int c) { return borderKind(range, r, c); },
      [&](int kind, Style& s) { putBorders(s, kind, outline, insideVertical, insideHorizontal); });
}

void Sheet::setCentredBorders(const CellRange& range, Line outline, Line insideVertical, Line insideHorizontal) {
  restyle(
      range, [&](int r, int c) { return borderKind(range, r, c); },
      [&](int kind, Style& s) {
        s.hAlign = HAlign::Center;
        s.vAlign = VAlign::Center;
        putBorders(s, kind, outline, insideVertical, insideHorizontal);
      });
}

// Unlike restyle, this creates no cells: the format goes into rowStyles_, from which newCell takes
// it later. Cells already held are edited too, so a font they were given earlier is overridden by
// the row's.
template <typename Edit>
void Sheet::restyleRows(int firstRow, int lastRow, Edit&& edit) {
  if (firstRow > lastRow) std::swap(firstRow, lastRow);
  auto restyled = [&](std::uint32_t id) {
    Style s = styles_[id];
    edit(s);
    return intern(s);
  };
  auto row = std::lower_bound(rows_.begin(), rows_.end(), firstRow,
                              [](const RowCells& x, int n) { return x.row < n; });
  for (int r = firstRow; r <= lastRow; ++r) {
    // A row without a format gets an entry of 0, the default style, which the edit then starts
    // from. The reference stays good because intern does not touch rowStyles_.
    std::uint32_t& own = rowStyles_[r];
    own = restyled(own);
    // The cells the row holds already take the change as well.
    if (row != rows_.end() && row->row == r) {
      for (Slot& slot : row->cells) slot.cell.style = restyled(slot.cell.style);
      // rows_ is sorted, so stepping on only at a match keeps `row` at the next held row while r
      // passes the gaps.
      ++row;
    }
  }
}

void Sheet::setRowsFontName(int firstRow, int lastRow, const QString& name) {
  restyleRows(firstRow, lastRow, [&](Style& s) { s.fontName = name; });
}
void Sheet::setRowsFontSize(int firstRow, int lastRow, double points) {
  restyleRows(firstRow, lastRow, [&](Style& s) { s.fontSize = points; });
}

Style Sheet::style(int row, int col) const {
  return styles_[styleId(row, col)];
}

// For a cell not stored this is the style it would start with if a value were set now.
std::uint32_t Sheet::styleId(int row, int col) const {
  const Cell* cell = find(row, col);
  return cell ? cell->style : rowStyleId(row);
}

// Recorded merges never overlap each other, so the first overlap found decides: the very same
// range is accepted again without a second entry, any other is refused. After A1:B2, merging B2:C3
// gives false and A1:B2 gives true.
bool Sheet::merge(const CellRange& range) {
  if (range.row1 < 1 || range.col1 < 1) return false;
  if (range.rows() == 1 && range.cols() == 1) return true;  // nothing to join
  // Only the merges that share a row with the range can overlap it, so a
  // sheet of thousands of athlete blocks does not compare each new merge
  // with every earlier one. Tall blocks are few: they are kept apart and
  // compared with every new merge, and a new tall block with every merge.
  const auto overlaps = [&](const CellRange& m) {
    return !(m.row2 < range.row1 || range.row2 < m.row1 || m.col2 < range.col1 || range.col2 < m.col1);
  };
  constexpr int kTall = 64;
  const bool tall = range.rows() > kTall;
  if (tall) {
    for (const CellRange& m : merges_)
      if (overlaps(m)) return m == range;
  } else {
    for (const std::size_t i : tallMerges_)
      if (overlaps(merges_[i])) return merges_[i] == range;
    // A block of several rows may be met under more than one of them, which costs a repeated
    // comparison and changes nothing.
    for (int r = range.row1; r <= range.row2; ++r) {
      const auto it = mergesByRow_.find(r);
      if (it == mergesByRow_.end()) continue;
      for (const std::size_t i : it->second)
        if (overlaps(merges_[i])) return merges_[i] == range;
    }
  }
  // The index is noted before the range is appended, so merges_.size() is the place it will take.
  // Merges are only ever appended, which keeps these indexes right.
  if (tall)
    tallMerges_.push_back(merges_.size());
  else
    for (int r = range.row1; r <= range.row2; ++r) mergesByRow_[r].push_back(merges_.size());
  merges_.push_back(range);
  return true;
}

void Sheet::setColumnWidth(int col, double width) { columnWidths_[col] = width; }
double Sheet::columnWidth(int col) const {
  auto it = columnWidths_.find(col);
  return it == columnWidths_.end() ? kStandardColumnWidth : it->second;
}
void Sheet::setRowHeight(int row, double points) { rowHeights_[row] = points; }
double Sheet::rowHeight(int row) const {
  auto it = rowHeights_.find(row);
  return it == rowHeights_.end() ? kStandardRowHeight : it->second;
}

void Sheet::setMargins(double left, double right, double top, double bottom) {
  margins_[0] = left;
  margins_[1] = right;
  margins_[2] = top;
  margins_[3] = bottom;
}

// The rows may come in either order; 0 and 0 stay as they are, for none.
void Sheet::setRepeatRows(int firstRow, int lastRow) {
  repeatFirst_ = std::min(firstRow, lastRow);
  repeatLast_ = std::max(firstRow, lastRow);
}

// The last held row is the highest, but a merge may reach below it without any cell stored there.
// Row formats and heights do not count.
int Sheet::lastRow() const {
  int last = rows_.empty() ? 0 : rows_.back().row;
  for (const CellRange& m : merges_) last = std::max(last, m.row2);
  return last;
}

// Each row ends at its own column, so all of them are looked at. back() needs a cell in every held
// row, which at(), restyle and clearValue see to.
int Sheet::lastCol() const {
  int last = 0;
  for (const RowCells& r : rows_) last = std::max(last, r.cells.back().col);
  for (const CellRange& m : merges_) last = std::max(last, m.col2);
  return last;
}

// ---------------------------------------------------------------- Workbook

Workbook::Workbook() = default;
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

// Each refused character is replaced by one "_", so "A/B" becomes "A_B" and the length stays the
// same until the cut.
QString Workbook::validSheetName(const QString& name) {
  QString s;
  for (QChar c : name) {
    if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20)
      s += u'_';
    else
      s += c;
  }
  // The spreadsheet program refuses an apostrophe at either end.
  while (s.startsWith(u'\'')) s.remove(0, 1);
  while (s.endsWith(u'\'')) s.chop(1);
  if (s.size() > kMaxSheetName) {
    s.truncate(kMaxSheetName);
    // The length counts UTF-16 units, so the cut can split a character made of two; its first half
    // alone would be no valid text. The cut can also bring an apostrophe to the end, so those are
    // taken off again.
    if (s.back().isHighSurrogate()) s.chop(1);
    while (s.endsWith(u'\'')) s.chop(1);
  }
  if (s.trimmed().isEmpty()) s = QStringLiteral("Sheet");
  return s;
}

// skipIndex is the sheet being renamed, or -1 for a new one. Its own present name does not count
// as taken, so a rename may keep the name or change only its case.
QString Workbook::uniqueName(const QString& name, int skipIndex) const {
  const QString base = validSheetName(name);
  const QString own = skipIndex >= 0 ? sheets_[size_t(skipIndex)]->name_.toCaseFolded() : QString();
  auto taken = [&](const QString& candidate) {
    const QString folded = candidate.toCaseFolded();
    return foldedNames_.contains(folded) && !(skipIndex >= 0 && folded == own);
  };
  if (!taken(base)) return base;
  // Only a new sheet takes the name found, so only then is it remembered.
  const QString key = skipIndex < 0 ? base.toCaseFolded() : QString();
  // Adding "表" three times gives "表", then "表 (2)" with 3 remembered, and the third search starts
  // at 3. A rename starts at 2 each time and leaves the memory alone.
  for (int n = skipIndex < 0 ? freeSuffixFrom_.value(key, 2) : 2;; ++n) {
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    // The suffix must survive within the 31 characters, so the stem is cut instead: " (2)" leaves
    // 27 of a long name.
    QString stem = base.left(kMaxSheetName - suffix.size());
    if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
    const QString candidate = stem + suffix;
    if (taken(candidate)) continue;
    if (skipIndex < 0) freeSuffixFrom_.insert(key, n + 1);
    return candidate;
  }
}

Sheet& Workbook::addSheet(const QString& name) { return insertSheet(sheetCount(), name); }

// An index outside the list is brought to the nearer end. Sheets are held by pointer, so
// references given out earlier stay good when others are inserted.
Sheet& Workbook::insertSheet(int index, const QString& name) {
  index = std::clamp(index, 0, sheetCount());
  // Sheet's constructor is private to it and its friend Workbook, which std::make_unique could not
  // reach.
  std::unique_ptr<Sheet> sheet(new Sheet(uniqueName(name, -1)));
  foldedNames_.insert(sheet->name_.toCaseFolded());
  Sheet& ref = *sheet;
  sheets_.insert(sheets_.begin() + index, std::move(sheet));
  return ref;
}

// sheet() refuses a bad index by throwing before uniqueName uses it unchecked. The old name is
// taken out before the new one goes in: when both fold alike, the other order would drop the name
// from the set.
QString Workbook::renameSheet(int index, const QString& name) {
  Sheet& s = sheet(index);
  const QString given = uniqueName(name, index);
  foldedNames_.remove(s.name_.toCaseFolded());
  freeSuffixFrom_.clear();
  s.name_ = given;
  foldedNames_.insert(given.toCaseFolded());
  return s.name_;
}

void Workbook::removeSheet(int index) {
  if (index < 0 || index >= sheetCount()) return;
  foldedNames_.remove(sheets_[size_t(index)]->name_.toCaseFolded());
  // The name given up may have been a lower number of some series, so the searches must start from
  // 2 again.
  freeSuffixFrom_.clear();
  sheets_.erase(sheets_.begin() + index);
}

int Workbook::sheetCount() const { return int(sheets_.size()); }
// at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and fails
// the same way.
Sheet& Workbook::sheet(int index) { return *sheets_.at(size_t(index)); }
const Sheet& Workbook::sheet(int index) const { return *sheets_.at(size_t(index)); }

Sheet* Workbook::findSheet(const QString& name) {
  for (auto& s : sheets_)
    if (s->name_.compare(name, Qt::CaseInsensitive) == 0) return s.get();
  return nullptr;
}

const Sheet* Workbook::findSheet(const QString& name) const {
  // Casting const away is harmless here, as the other overload only searches and changes nothing.
  return const_cast<Workbook*>(this)->findSheet(name);
}

QStringList Workbook::sheetNames() const {
  QStringList names;
  for (const auto& s : sheets_) names << s->name_;
  return names;
}

}  // namespace workbook
