#include "platform/workbook/workbook.h"

#include <algorithm>
#include <cmath>

namespace workbook {

namespace {
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
constexpr int kMaxSheetName = 31;
}  // namespace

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

std::optional<std::pair<int, int>> parseCellName(const QString& ref) {
  qsizetype i = 0;
  const qsizetype n = ref.size();
  if (i < n && ref[i] == u'$') ++i;
  qint64 col = 0;
  const qsizetype colStart = i;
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

CellRange::CellRange(int r1, int c1, int r2, int c2)
    : row1(std::min(r1, r2)), col1(std::min(c1, c2)), row2(std::max(r1, r2)), col2(std::max(c1, c2)) {}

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

Sheet::Cell& Sheet::at(int row, int col) { return cells_[{row, col}]; }

template <typename F>
void Sheet::forRange(const CellRange& range, F&& f) {
  for (int r = range.row1; r <= range.row2; ++r)
    for (int c = range.col1; c <= range.col2; ++c) f(r, c, at(r, c).style);
}

void Sheet::setText(int row, int col, const QString& text) {
  Cell& cell = at(row, col);
  cell.kind = Cell::Kind::Text;
  cell.text = text;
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
      setNumber(row, col, value.toDouble());
      return;
    case QMetaType::Bool:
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
    if (fracLen == 0 || text[i - 1] == u'0') return false;
  }
  if (i != n) return false;
  if (text == QLatin1String("-0")) return false;
  QString digits = text;
  digits.remove(u'-').remove(u'.');
  while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
  return digits.size() <= 15;
}

void Sheet::setTextOrNumber(int row, int col, const QString& text) {
  if (isPlainDecimal(text))
    setNumber(row, col, text.toDouble());
  else
    setText(row, col, text);
}

void Sheet::clearValue(int row, int col) {
  auto it = cells_.find({row, col});
  if (it == cells_.end()) return;
  if (it->second.style == Style()) {
    cells_.erase(it);
  } else {
    it->second.kind = Cell::Kind::Empty;
    it->second.text.clear();
    it->second.number = 0;
  }
}

QVariant Sheet::value(int row, int col) const {
  auto it = cells_.find({row, col});
  if (it == cells_.end()) return {};
  switch (it->second.kind) {
    case Cell::Kind::Text: return it->second.text;
    case Cell::Kind::Number: return it->second.number;
    default: return {};
  }
}

void Sheet::setFontName(const CellRange& range, const QString& name) {
  forRange(range, [&](int, int, Style& s) { s.fontName = name; });
}
void Sheet::setFontSize(const CellRange& range, double points) {
  forRange(range, [&](int, int, Style& s) { s.fontSize = points; });
}
void Sheet::setBold(const CellRange& range, bool on) {
  forRange(range, [&](int, int, Style& s) { s.bold = on; });
}
void Sheet::setItalic(const CellRange& range, bool on) {
  forRange(range, [&](int, int, Style& s) { s.italic = on; });
}
void Sheet::setUnderline(const CellRange& range, bool on) {
  forRange(range, [&](int, int, Style& s) { s.underline = on; });
}
void Sheet::setHAlign(const CellRange& range, HAlign align) {
  forRange(range, [&](int, int, Style& s) { s.hAlign = align; });
}
void Sheet::setVAlign(const CellRange& range, VAlign align) {
  forRange(range, [&](int, int, Style& s) { s.vAlign = align; });
}
void Sheet::setWrap(const CellRange& range, bool on) {
  forRange(range, [&](int, int, Style& s) { s.wrap = on; });
}
void Sheet::setNumberFormat(const CellRange& range, const QString& format) {
  forRange(range, [&](int, int, Style& s) { s.numberFormat = format; });
}

void Sheet::setBorders(const CellRange& range, Line outline, Line insideVertical, Line insideHorizontal) {
  auto put = [](Line& side, Line line) {
    if (line != Line::None) side = line;
  };
  forRange(range, [&](int r, int c, Style& s) {
    put(s.top, r == range.row1 ? outline : insideHorizontal);
    put(s.bottom, r == range.row2 ? outline : insideHorizontal);
    put(s.left, c == range.col1 ? outline : insideVertical);
    put(s.right, c == range.col2 ? outline : insideVertical);
  });
}

Style Sheet::style(int row, int col) const {
  auto it = cells_.find({row, col});
  return it == cells_.end() ? Style() : it->second.style;
}

bool Sheet::merge(const CellRange& range) {
  if (range.row1 < 1 || range.col1 < 1) return false;
  if (range.rows() == 1 && range.cols() == 1) return true;  // nothing to join
  for (const CellRange& m : merges_) {
    const bool apart = m.row2 < range.row1 || range.row2 < m.row1 || m.col2 < range.col1 || range.col2 < m.col1;
    if (!apart) return m == range;
  }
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

void Sheet::setRepeatRows(int firstRow, int lastRow) {
  repeatFirst_ = std::min(firstRow, lastRow);
  repeatLast_ = std::max(firstRow, lastRow);
}

int Sheet::lastRow() const {
  int last = cells_.empty() ? 0 : cells_.rbegin()->first.first;
  for (const CellRange& m : merges_) last = std::max(last, m.row2);
  return last;
}

int Sheet::lastCol() const {
  int last = 0;
  for (const auto& [key, cell] : cells_) last = std::max(last, key.second);
  for (const CellRange& m : merges_) last = std::max(last, m.col2);
  return last;
}

// ---------------------------------------------------------------- Workbook

Workbook::Workbook() = default;
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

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
    if (s.back().isHighSurrogate()) s.chop(1);
    while (s.endsWith(u'\'')) s.chop(1);
  }
  if (s.trimmed().isEmpty()) s = QStringLiteral("Sheet");
  return s;
}

QString Workbook::uniqueName(const QString& name, int skipIndex) const {
  const QString base = validSheetName(name);
  auto taken = [&](const QString& candidate) {
    for (int i = 0; i < int(sheets_.size()); ++i)
      if (i != skipIndex && sheets_[i]->name_.compare(candidate, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  if (!taken(base)) return base;
  for (int n = 2;; ++n) {
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    QString stem = base.left(kMaxSheetName - suffix.size());
    if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
    const QString candidate = stem + suffix;
    if (!taken(candidate)) return candidate;
  }
}

Sheet& Workbook::addSheet(const QString& name) { return insertSheet(sheetCount(), name); }

Sheet& Workbook::insertSheet(int index, const QString& name) {
  index = std::clamp(index, 0, sheetCount());
  std::unique_ptr<Sheet> sheet(new Sheet(uniqueName(name, -1)));
  Sheet& ref = *sheet;
  sheets_.insert(sheets_.begin() + index, std::move(sheet));
  return ref;
}

QString Workbook::renameSheet(int index, const QString& name) {
  Sheet& s = sheet(index);
  s.name_ = uniqueName(name, index);
  return s.name_;
}

void Workbook::removeSheet(int index) {
  if (index >= 0 && index < sheetCount()) sheets_.erase(sheets_.begin() + index);
}

int Workbook::sheetCount() const { return int(sheets_.size()); }
Sheet& Workbook::sheet(int index) { return *sheets_.at(size_t(index)); }
const Sheet& Workbook::sheet(int index) const { return *sheets_.at(size_t(index)); }

Sheet* Workbook::findSheet(const QString& name) {
  for (auto& s : sheets_)
    if (s->name_.compare(name, Qt::CaseInsensitive) == 0) return s.get();
  return nullptr;
}

const Sheet* Workbook::findSheet(const QString& name) const {
  return const_cast<Workbook*>(this)->findSheet(name);
}

QStringList Workbook::sheetNames() const {
  QStringList names;
  for (const auto& s : sheets_) names << s->name_;
  return names;
}

}  // namespace workbook
