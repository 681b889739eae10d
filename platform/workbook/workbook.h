#pragma once
// A workbook built in memory and written as .xlsx in one go, and a reader of
// .xlsx and .xls files. Rows and columns count from 1, as the spreadsheet
// program shows them; sheets count from 0.
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace workbook {

// "A" for 1, "Z" for 26, "AA" for 27. Empty for col < 1.
QString columnName(int col);
// "B3" for row 3, col 2.
QString cellName(int row, int col);
// "AB12" -> {12, 28}; also accepts "$AB$12". nullopt when malformed.
std::optional<std::pair<int, int>> parseCellName(const QString& ref);

struct CellRange {
  int row1 = 1, col1 = 1, row2 = 1, col2 = 1;  // corners, inclusive
  CellRange() = default;
  CellRange(int r, int c) : row1(r), col1(c), row2(r), col2(c) {}
  CellRange(int r1, int c1, int r2, int c2);  // corners in any order
  // "A1:F20" or "B3". nullopt when malformed.
  static std::optional<CellRange> parse(const QString& address);
  int rows() const { return row2 - row1 + 1; }
  int cols() const { return col2 - col1 + 1; }
  bool contains(int r, int c) const { return r >= row1 && r <= row2 && c >= col1 && c <= col2; }
  bool operator==(const CellRange&) const = default;
};

enum class HAlign { General, Left, Center, Right };
enum class VAlign { Bottom, Top, Center };
enum class Line { None, Thin, Medium, Thick };

// What a cell carries besides its value. Unset members keep the spreadsheet's
// defaults (or the sheet's default vertical alignment).
struct Style {
  std::optional<QString> fontName;
  std::optional<double> fontSize;  // points
  std::optional<bool> bold, italic, underline;
  std::optional<HAlign> hAlign;
  std::optional<VAlign> vAlign;
  std::optional<bool> wrap;
  std::optional<QString> numberFormat;  // "@" for text, "0.00", ...
  Line left = Line::None, right = Line::None, top = Line::None, bottom = Line::None;
  bool operator==(const Style&) const = default;
};

class Sheet {
 public:
  const QString& name() const { return name_; }
  bool hidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }

  // Values. A text stays text ("001" stays "001"); only setNumber, setValue
  // with a numeric-typed QVariant, and setTextOrNumber and setDecimal given
  // a plain decimal make a number cell.
  void setText(int row, int col, const QString& text);
  void setText(int row, int col, QString&& text);
  void setNumber(int row, int col, double value);
  // Integer and floating-point types -> number; a null or invalid QVariant
  // clears the value; anything else (QString, bool, dates) -> its text.
  void setValue(int row, int col, const QVariant& value);
  // A plain decimal, one the spreadsheet shows unchanged as a number ("12.5",
  // "-3", "0.25"), becomes a number; anything else stays text ("001",
  // "12.50", " 5", "1e3", "").
  void setTextOrNumber(int row, int col, const QString& text);
  static bool isPlainDecimal(const QString& text);
  // A value that keeps the decimals it was written with, as a result does:
  // a plain decimal ("12.20", "-3", "0.50", "13") becomes a number shown
  // with as many decimals as written (number format "0.00" for "12.20",
  // the general format for "13"), the cell's other formats kept; anything
  // else stays text ("1:02.35", "001", " 5", "1e3", "").
  void setDecimal(int row, int col, const QString& text);
  // The decimals of a plain decimal as setDecimal takes it: an optional
  // minus, digits without a leading zero (but "0" itself), an optional
  // point with digits after it, at most 15 digits in all (a lone "0" before
  // the point not counted), not a negative zero. nullopt for any other text.
  static std::optional<int> writtenDecimals(const QString& text);
  void clearValue(int row, int col);
  // QString for text, double for numbers, null QVariant for no value.
  QVariant value(int row, int col) const;

  // Formats, applied to every cell of the range.
  void setFontName(const CellRange& range, const QString& name);
  void setFontSize(const CellRange& range, double points);
  void setBold(const CellRange& range, bool on = true);
  void setItalic(const CellRange& range, bool on = true);
  void setUnderline(const CellRange& range, bool on = true);
  void setHAlign(const CellRange& range, HAlign align);
  void setVAlign(const CellRange& range, VAlign align);
  void setWrap(const CellRange& range, bool on = true);
  void setNumberFormat(const CellRange& range, const QString& format);
  // Lines: around the range (outline), between its columns and between its
  // rows. Line::None leaves that part as it was.
  void setBorders(const CellRange& range, Line outline, Line insideVertical, Line insideHorizontal);
  // Thin lines around every cell of the range.
  void setGrid(const CellRange& range) { setBorders(range, Line::Thin, Line::Thin, Line::Thin); }
  // Centred both ways and bordered as setBorders does, in one pass over the
  // cells: the big tables are all formatted this way.
  void setCentredBorders(const CellRange& range, Line outline, Line insideVertical, Line insideHorizontal);
  // Formats of whole rows, as the spreadsheet keeps a row's own format: every
  // cell of rows firstRow to lastRow takes it, those written later and the
  // empty ones in every column too. A cell's own setting made afterwards wins.
  void setRowsFontName(int firstRow, int lastRow, const QString& name);
  void setRowsFontSize(int firstRow, int lastRow, double points);
  // The rows with a format of their own, each with the number of its style
  // (as Cell::style gives it).
  const std::map<int, std::uint32_t>& rowStyles() const { return rowStyles_; }
  // Style of one cell (its row's when the cell has none, else the default).
  Style style(int row, int col) const;
  // The number of that style, as Cell::style gives it (0 for the default).
  std::uint32_t styleId(int row, int col) const;

  // Merged block; the value of the top-left cell shows. Overlapping merges
  // are refused (false).
  bool merge(const CellRange& range);
  const std::vector<CellRange>& merges() const { return merges_; }

  // Vertical alignment of every row of the sheet, empty cells included
  // (a cell's own vAlign wins).
  void setDefaultVAlign(VAlign align) { defaultVAlign_ = align; }
  std::optional<VAlign> defaultVAlign() const { return defaultVAlign_; }
  // Horizontal alignment of every column of the sheet, the same way.
  void setDefaultHAlign(HAlign align) { defaultHAlign_ = align; }
  std::optional<HAlign> defaultHAlign() const { return defaultHAlign_; }

  // Widths in characters of the standard font, heights in points.
  static constexpr double kStandardColumnWidth = 8.43;
  static constexpr double kStandardRowHeight = 15.0;
  void setColumnWidth(int col, double width);
  double columnWidth(int col) const;  // kStandardColumnWidth when not set
  void setRowHeight(int row, double points);
  double rowHeight(int row) const;    // kStandardRowHeight when not set

  const std::map<int, double>& columnWidths() const { return columnWidths_; }
  const std::map<int, double>& rowHeights() const { return rowHeights_; }

  // Page setup for printing from the spreadsheet program.
  void setLandscape(bool on) { landscape_ = on; }
  bool landscape() const { return landscape_; }
  // Margins in inches; negative keeps the default.
  void setMargins(double left, double right, double top, double bottom);
  // Rows repeated at the top of every printed page (0, 0 for none).
  void setRepeatRows(int firstRow, int lastRow);
  // The block left selected when the spreadsheet program opens the sheet.
  void setSelection(const CellRange& range) { selection_ = range; }
  const std::optional<CellRange>& selection() const { return selection_; }
  const double* margins() const { return margins_; }  // left, right, top, bottom
  std::pair<int, int> repeatRows() const { return {repeatFirst_, repeatLast_}; }

  // Last row / column holding a value or a format (0 when none).
  int lastRow() const;
  int lastCol() const;

  // A cell as stored: its value and the number of its style in the sheet's
  // table of distinct styles (0 is the default Style). A sheet of a few
  // hundred thousand cells holds each cell in place, without an allocation of
  // its own, and each distinct style once.
  struct Cell {
    enum class Kind : std::uint8_t { Empty, Text, Number } kind = Kind::Empty;
    std::uint32_t style = 0;
    QString text;
    double number = 0;
  };
  // Calls f(row, col, const Cell&) for every cell, row by row, left to right.
  template <typename F>
  void forEachCell(F&& f) const {
    forEachCellOfRows(0, rows_.size(), f);
  }
  // The rows that hold cells, in order, for a writer that hands a big sheet
  // out a stretch of rows at a time: how many there are, the number of the
  // i-th and how many cells it holds, and f(row, col, const Cell&) for every
  // cell of the held rows first .. last - 1.
  std::size_t heldRows() const { return rows_.size(); }
  int heldRowNumber(std::size_t i) const { return rows_[i].row; }
  std::size_t heldRowCells(std::size_t i) const { return rows_[i].cells.size(); }
  template <typename F>
  void forEachCellOfRows(std::size_t first, std::size_t last, F&& f) const {
    for (std::size_t i = first; i < last; ++i)
      for (const Slot& slot : rows_[i].cells) f(rows_[i].row, slot.col, slot.cell);
  }
  // The style numbered `id` (as Cell::style gives it).
  const Style& styleAt(std::uint32_t id) const { return styles_[id]; }
  // Distinct styles in use so far, the default Style first.
  std::size_t styleCount() const { return styles_.size(); }

 private:
  friend class Workbook;
  explicit Sheet(QString name) : name_(std::move(name)) {}

  struct Slot {
    int col;
    Cell cell;
  };
  struct RowCells {
    int row;
    std::vector<Slot> cells;  // by column
  };
  struct StyleHash {
    std::size_t operator()(const Style& s) const noexcept;
  };

  Cell& at(int row, int col);
  // A new cell of the row: it starts with the row's own format.
  Cell newCell(int row) const {
    Cell cell;
    if (!rowStyles_.empty()) cell.style = rowStyleId(row);
    return cell;
  }
  std::uint32_t rowStyleId(int row) const {
    const auto it = rowStyles_.find(row);
    return it == rowStyles_.end() ? 0 : it->second;
  }
  template <typename Edit>
  void restyleRows(int firstRow, int lastRow, Edit&& edit);
  const Cell* find(int row, int col) const;
  std::vector<RowCells>::iterator rowAt(int row);
  // Rows row1 to row2, those missing added in one pass: added one by one in
  // the middle of the sheet, each would move every row after it. The first
  // of them.
  std::vector<RowCells>::iterator rowsFrom(int row1, int row2);
  std::uint32_t intern(const Style& style);
  // Restyles every cell of the range: edit(kind, style) changes a copy of the
  // cell's style, where kind = kindOf(row, col) tells apart the cells that
  // the same edit treats differently. Each distinct (style, kind) pair is
  // worked out once.
  template <typename KindOf, typename Edit>
  void restyle(const CellRange& range, KindOf&& kindOf, Edit&& edit);
  template <typename Edit>
  void restyle(const CellRange& range, Edit&& edit) {
    restyle(range, [](int, int) { return 0; }, [&](int, Style& s) { edit(s); });
  }

  QString name_;
  bool hidden_ = false;
  std::vector<RowCells> rows_;  // by row
  std::vector<Style> styles_{Style()};
  std::unordered_map<Style, std::uint32_t, StyleHash> styleIds_{{Style(), 0}};
  // (style << 8 | decimals) -> that style with the number format of that
  // many decimals, so that a column of results costs a lookup a cell.
  std::unordered_map<std::uint64_t, std::uint32_t> decimalStyles_;
  std::uint64_t lastDecimalKey_ = 0;
  std::uint32_t lastDecimalStyle_ = 0;
  std::vector<CellRange> merges_;
  // Where merges_ lie, for the overlap test: each block of up to 64 rows under
  // every row it covers, taller blocks in a list of their own.
  std::unordered_map<int, std::vector<std::size_t>> mergesByRow_;
  std::vector<std::size_t> tallMerges_;
  std::map<int, double> columnWidths_;
  std::map<int, double> rowHeights_;
  std::map<int, std::uint32_t> rowStyles_;
  std::optional<VAlign> defaultVAlign_;
  std::optional<HAlign> defaultHAlign_;
  bool landscape_ = false;
  double margins_[4] = {-1, -1, -1, -1};
  int repeatFirst_ = 0, repeatLast_ = 0;
  std::optional<CellRange> selection_;
};

class Workbook {
 public:
  Workbook();
  ~Workbook();
  Workbook(Workbook&&) noexcept;
  Workbook& operator=(Workbook&&) noexcept;
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // Adds a sheet at the end (or at index). The name is made valid (no
  // [ ] : * ? / \, at most 31 characters, not empty) and unique among the
  // sheets without regard to case ("表 (2)"); sheet.name() gives the result.
  Sheet& addSheet(const QString& name);
  Sheet& insertSheet(int index, const QString& name);
  // Renames with the same rules; returns the name given.
  QString renameSheet(int index, const QString& name);
  void removeSheet(int index);

  int sheetCount() const;
  Sheet& sheet(int index);
  const Sheet& sheet(int index) const;
  // Sheet by name, ignoring case; nullptr when none.
  Sheet* findSheet(const QString& name);
  const Sheet* findSheet(const QString& name) const;
  QStringList sheetNames() const;

  // Name made valid, not yet made unique.
  static QString validSheetName(const QString& name);

  // Writes the .xlsx file. The folder must exist. On any failure returns
  // false with a Chinese error text and leaves no partial file at path.
  // A workbook with no sheet is written with one empty sheet; a workbook
  // whose sheets are all hidden is refused.
  bool save(const QString& path, QString* error = nullptr) const;

 private:
  QString uniqueName(const QString& name, int skipIndex) const;
  // A deque: exports that put each new sheet in front, thousands of them,
  // do not move every sheet along each time.
  std::deque<std::unique_ptr<Sheet>> sheets_;
  // The sheets' names case-folded, so that a workbook of thousands of sheets
  // finds a free name without comparing it with every other.
  QSet<QString> foldedNames_;
  // For a name already taken (case-folded), the first " (n)" not known to be
  // taken: sheets added under one name again and again do not try every
  // number before. Forgotten whenever a name is given up.
  mutable QHash<QString, int> freeSuffixFrom_;
};

// Told between the pieces of a long read how far it has come (`done` of
// `total`, in units of the reader's own; total <= 0 when not known). False
// stops the read: it then keeps nothing. ui::Progress::callback() gives one.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;

// How a read ended: read whole, refused (the error says why, naming what
// failed), refused as no workbook at all (the error says so: the file is
// neither a .xlsx nor a .xls, or none the spreadsheet program wrote), or
// stopped by its ReadProgress (nothing kept, no error: the user asked to
// stop).
enum class ReadOutcome { Read, Refused, NotAWorkbook, Cancelled };

// Reads sheet names and cell values of .xlsx (and .xlsm) and .xls files. The
// file kind is taken from its first bytes, not from its name.
class WorkbookReader {
 public:
  WorkbookReader();
  ~WorkbookReader();
  WorkbookReader(const WorkbookReader&) = delete;
  WorkbookReader& operator=(const WorkbookReader&) = delete;

  // Reads the whole file. False with a Chinese error text when it cannot be
  // read; the reader is then empty. Never throws. Every refusal names the
  // file and what failed: the part of a damaged .xlsx ("工作簿“成绩.xlsx”的
  // “xl/styles.xml”部分已损坏，未读取。"; a part missing, or held twice,
  // alike), the sheet of a damaged .xls, the bound a file passed, a password
  // to open (with what to do), or the reading itself when it fails for the
  // computer's sake (memory, a reading program that stopped or cannot run),
  // which is then not called damaged. A .xls is read by the helper
  // meet_xls_reader.py (through python3-xlrd), in a process of its own under
  // a memory limit and a time-out.
  bool open(const QString& path, QString* error = nullptr);
  // The same, telling `progress` between pieces of about a megabyte of the
  // .xlsx's parts (done and total in bytes) or every tenth of a second of
  // the .xls helper's run (done in bytes received, total unknown) and then
  // every megabyte of its output turned into cells (done and total in
  // bytes of the output). A progress that returns false stops the read (the
  // .xls helper is killed): Cancelled, the reader empty, *error untouched.
  ReadOutcome read(const QString& path, QString* error, const ReadProgress& progress);
  // The file given to the last read; empty before any.
  QString path() const;

  QStringList sheetNames() const;
  int sheetCount() const;
  // .xlsx only; .xls sheets read as visible.
  bool sheetHidden(int sheet) const;
  // Index of the sheet with that name (ignoring case), -1 when none.
  int sheetIndex(const QString& name) const;

  // .xlsx only: index of the sheet the workbook opens on.
  int activeSheet() const;
  // .xlsx only: the sheet's merged ranges, in file order.
  std::vector<CellRange> merges(int sheet) const;
  // .xlsx only: the lines on the four sides of a cell, as its own format
  // gives them (dashed and other line styles read as Thin).
  struct Borders {
    Line left = Line::None, right = Line::None, top = Line::None, bottom = Line::None;
    bool operator==(const Borders&) const = default;
  };
  Borders cellBorders(int sheet, int row, int col) const;
  // The number format code of a number cell ("0.00", "0.0"),
  // "General" for one without a format of its own and for any other cell.
  QString numberFormat(int sheet, int row, int col) const;
  // The workbook counts its dates from 1904-01-01 (serial 0)
  // rather than from 1900-01-01 (serial 1).
  bool date1904() const;

  // Last row / column holding a value (1-based), 0 for an empty sheet.
  int rowCount(int sheet) const;
  int colCount(int sheet) const;
  // QString for text, double for numbers, bool for logical values, null
  // QVariant for an empty cell or one outside the sheet. Error values read
  // as their text ("#N/A"); formulas read as their last computed value. A
  // date or time cell holds its number; numberFormat() says how it shows.
  QVariant cell(int sheet, int row, int col) const;

 private:
  struct Data;
  std::unique_ptr<Data> d_;
};

}  // namespace workbook
