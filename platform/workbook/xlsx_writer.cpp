#include "platform/workbook/xlsx_writer.h"

#include <QStringEncoder>

#include <algorithm>
#include <numeric>
#include <array>
#include <atomic>
#include <cerrno>
#include <memory>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <new>
#include <ctime>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <zlib.h>

#include "platform/workbook/workbook.h"
#include "platform/workbook/xlsx_theme.h"

namespace workbook::detail {

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
constexpr int kMaxCellText = 32767;
constexpr double kDefaultColumnWidth = 8.43;
constexpr double kDefaultRowHeight = 15.0;
// A format's font name and number format are kept to this many bytes, as
// the spreadsheet program's format records keep them.
constexpr std::size_t kFormatFieldBytes = 127;
// The big parts are deflated in pieces of this size while they are built:
// small enough that the last pieces of a big workbook keep every thread busy.
constexpr std::size_t kChunk = 256 * 1024;
// A fast deflate level: the sheet part of a big export is megabytes of very
// repetitive XML, which this level still shrinks about sevenfold in a quarter
// of the default level's time (and as fast as level 1, a little smaller).
constexpr int kDeflateLevel = 2;

constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Threads for work spread over the processors: one for each, up to eight.
unsigned processorThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

// ---- text helpers ---------------------------------------------------------

void appendInt(std::string& out, long long v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// A number as the C format "%.16G" prints it: 16 significant digits, the
// exponent form for very large and very small values.
// At most kNumberRoom bytes go to `to`; returns the end.
constexpr std::size_t kNumberRoom = 40;
char* putDouble(char* to, double v) {
  if (v == std::trunc(v) && std::fabs(v) < 1e15) {
    if (v == 0 && std::signbit(v)) {
      to[0] = '-';
      to[1] = '0';
      return to + 2;
    }
    return std::to_chars(to, to + kNumberRoom, static_cast<long long>(v)).ptr;
  }
  char* end = std::to_chars(to, to + kNumberRoom, v, std::chars_format::general, 16).ptr;
  for (char* p = to; p != end; ++p)
    if (*p == 'e') *p = 'E';
  return end;
}

void appendDouble(std::string& out, double v) {
  char buf[kNumberRoom];
  out.append(buf, putDouble(buf, v));
}

// Writes into a buffer the caller has made large enough.
struct RawOut {
  char* p;
  template <std::size_t N>
  void put(const char (&s)[N]) {
    std::memcpy(p, s, N - 1);
    p += N - 1;
  }
  void put(char c) { *p++ = c; }
  void put(const std::string& s) {
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  }
  void integer(long long v) { p = std::to_chars(p, p + 24, v).ptr; }
  void number(double v) { p = putDouble(p, v); }
};
// Room for a row's own markup, and for each cell's: the longest column name
// and row number, a format number and a value.
constexpr std::size_t kRowRoom = 128 + kNumberRoom;
constexpr std::size_t kCellRoom = 64 + kNumberRoom;

// XML text: & < > escaped, and the quote too inside an attribute value.
void appendEscaped(std::string& out, std::string_view s, bool attribute) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char* rep = nullptr;
    switch (s[i]) {
      case '&': rep = "&amp;"; break;
      case '<': rep = "&lt;"; break;
      case '>': rep = "&gt;"; break;
      case '"':
        if (!attribute) continue;
        rep = "&quot;";
        break;
      default: continue;
    }
    out.append(s.data() + start, i - start);
    out += rep;
    start = i + 1;
  }
  out.append(s.data() + start, s.size() - start);
}

void appendData(std::string& out, std::string_view s) { appendEscaped(out, s, false); }
void appendAttr(std::string& out, std::string_view s) { appendEscaped(out, s, true); }

std::string utf8(const QString& s) {
  std::string out;
  out.resize(std::size_t(s.size()) * 3);
  // Most texts have no surrogate: those are encoded here, as the encoder
  // would, without setting one up for each of a workbook's many texts.
  char* to = out.data();
  for (QChar qc : s) {
    const char16_t c = qc.unicode();
    if (c < 0x80) {
      *to++ = char(c);
    } else if (c < 0x800) {
      *to++ = char(0xC0 | (c >> 6));
      *to++ = char(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      QStringEncoder enc(QStringEncoder::Utf8);
      to = enc.appendToBuffer(out.data(), s);
      break;
    } else {
      *to++ = char(0xE0 | (c >> 12));
      *to++ = char(0x80 | ((c >> 6) & 0x3F));
      *to++ = char(0x80 | (c & 0x3F));
    }
  }
  out.resize(std::size_t(to - out.data()));
  return out;
}

// Kept to kFormatFieldBytes, without splitting a character.
std::string formatField(const QString& s) {
  std::string out = utf8(s);
  if (out.size() > kFormatFieldBytes) {
    std::size_t n = kFormatFieldBytes;
    while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;
    out.resize(n);
  }
  return out;
}

class ColumnNames {
 public:
  const std::string& operator()(int col) {  // 1-based
    if (names_.size() <= std::size_t(col)) names_.resize(std::size_t(col) + 1);
    std::string& n = names_[std::size_t(col)];
    if (n.empty()) {
      for (int c = col; c > 0; c = (c - 1) / 26) n.insert(n.begin(), char('A' + (c - 1) % 26));
    }
    return n;
  }

 private:
  std::vector<std::string> names_;
};

void appendCell(std::string& out, ColumnNames& cols, int row, int col) {
  out += cols(col);
  appendInt(out, row);
}

void appendRange(std::string& out, ColumnNames& cols, int r1, int c1, int r2, int c2) {
  appendCell(out, cols, r1, c1);
  if (r1 == r2 && c1 == c2) return;
  out += ':';
  appendCell(out, cols, r2, c2);
}

// ---- zip container ---------------------------------------------------------

void put16(std::string& out, unsigned v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// The package file: each part is deflated straight into it behind its local
// header, which gets its checksum and sizes once the part is complete.
class ZipWriter {
 public:
  explicit ZipWriter(const QByteArray& path) { file_ = std::fopen(path.constData(), "wb"); }
  ~ZipWriter() {
    if (file_) std::fclose(file_);
  }
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;
  bool opened() const { return file_ != nullptr; }

  struct Entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0, size = 0, offset = 0;
  };

  bool begin(Entry& e) {
    e.offset = offset_;
    std::string header;
    put32(header, 0x04034b50);
    putCommon(header, e);
    header += e.name;
    return write(header);
  }
  // patch: the local header was written before the checksum and sizes
  // were known.
  bool end(Entry& e, bool patch) {
    if (e.size > 0xFFFFFFFFull || e.compressed > 0xFFFFFFFFull || e.offset > 0xFFFFFFFFull)
      return fail("工作簿过大");
    if (!patch) {
      entries_.push_back(e);
      return true;
    }
    std::string fields;
    put32(fields, e.crc);
    put32(fields, std::uint32_t(e.compressed));
    put32(fields, std::uint32_t(e.size));
    if (std::fseek(file_, long(e.offset + 14), SEEK_SET) != 0 ||
        std::fwrite(fields.data(), 1, fields.size(), file_) != fields.size() ||
        std::fseek(file_, 0, SEEK_END) != 0)
      return fail(std::strerror(errno));
    entries_.push_back(e);
    return true;
  }
  bool write(std::string_view bytes) {
    if (!error_.isEmpty()) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return fail(std::strerror(errno));
    offset_ += bytes.size();
    return true;
  }

  bool close() {
    std::string dir;
    for (const Entry& e : entries_) {
      put32(dir, 0x02014b50);
      put16(dir, 20);  // made by: FAT file attributes, zip 2.0
      putCommon(dir, e);
      put16(dir, 0);   // comment length
      put16(dir, 0);   // disk
      put16(dir, 0);   // internal attributes
      put32(dir, 0);   // external attributes
      put32(dir, std::uint32_t(e.offset));
      dir += e.name;
    }
    if (offset_ + dir.size() > 0xFFFFFFFFull) return fail("工作簿过大");
    const std::uint32_t dirOffset = std::uint32_t(offset_);
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, unsigned(entries_.size()));
    put16(end, unsigned(entries_.size()));
    put32(end, std::uint32_t(dir.size()));
    put32(end, dirOffset);
    put16(end, 0);
    if (!write(dir) || !write(end)) return false;
    const int rc = std::fclose(file_);
    file_ = nullptr;
    if (rc != 0) return fail(std::strerror(errno));
    return true;
  }

  const QString& error() const { return error_; }
  bool fail(const char* why) {
    if (error_.isEmpty()) error_ = QString::fromLocal8Bit(why);
    return false;
  }

 private:
  // The fields a local header and a directory entry share, from "version
  // needed" to "extra field length".
  static void putCommon(std::string& out, const Entry& e) {
    put16(out, 20);      // version needed: deflate
    put16(out, 0);       // flags
    put16(out, 8);       // deflate
    put16(out, 0);       // time 00:00:00
    put16(out, 0x21);    // date 1980-01-01, as the spreadsheet program's packages carry
    put32(out, e.crc);
    put32(out, std::uint32_t(e.compressed));
    put32(out, std::uint32_t(e.size));
    put16(out, unsigned(e.name.size()));
    put16(out, 0);       // extra field length
  }

  std::FILE* file_ = nullptr;
  std::uint64_t offset_ = 0;
  std::vector<Entry> entries_;
  QString error_;
};

// ---- formats -----------------------------------------------------------------

// A cell format as the package records it. Styles that differ only in
// settings the package cannot tell apart share one record.
struct Xf {
  std::string fontName;  // "" for the default font
  double fontSize = 11;
  bool bold = false, italic = false, underline = false, wrap = false;
  std::uint8_t hAlign = 0;  // 0 none, 1 left, 2 centre, 3 right
  std::uint8_t vAlign = 0;  // 0 none, 1 top, 2 centre, 3 bottom
  std::uint8_t left = 0, right = 0, top = 0, bottom = 0;  // 0 none, 1 thin, 2 medium, 5 thick
  std::uint16_t numFmt = 0;  // built-in number format, or the custom one's number once known
  std::string numFormat;     // custom number format
  bool operator==(const Xf&) const = default;
};

struct XfHash {
  std::size_t operator()(const Xf& x) const noexcept {
    std::size_t h = std::hash<std::string>()(x.fontName) ^ (std::hash<std::string>()(x.numFormat) << 1);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<double>()(x.fontSize));
    mix(std::size_t(x.bold) | std::size_t(x.italic) << 1 | std::size_t(x.underline) << 2 | std::size_t(x.wrap) << 3 |
        std::size_t(x.hAlign) << 4 | std::size_t(x.vAlign) << 6 | std::size_t(x.left) << 8 |
        std::size_t(x.right) << 12 | std::size_t(x.top) << 16 | std::size_t(x.bottom) << 20);
    mix(x.numFmt);
    return h;
  }
};

std::uint8_t lineCode(Line line) {
  switch (line) {
    case Line::Thin: return 1;
    case Line::Medium: return 2;
    case Line::Thick: return 5;
    default: return 0;
  }
}

Xf xfOf(const Style& s) {
  Xf x;
  if (s.fontName) x.fontName = formatField(*s.fontName);
  if (s.fontSize && *s.fontSize >= 1 && *s.fontSize <= 409) x.fontSize = *s.fontSize;
  x.bold = s.bold.value_or(false);
  x.italic = s.italic.value_or(false);
  x.underline = s.underline.value_or(false);
  x.wrap = s.wrap.value_or(false);
  if (s.hAlign) {
    switch (*s.hAlign) {
      case HAlign::Left: x.hAlign = 1; break;
      case HAlign::Center: x.hAlign = 2; break;
      case HAlign::Right: x.hAlign = 3; break;
      case HAlign::General: break;
    }
  }
  if (s.vAlign) {
    switch (*s.vAlign) {
      case VAlign::Top: x.vAlign = 1; break;
      case VAlign::Center: x.vAlign = 2; break;
      case VAlign::Bottom: x.vAlign = 3; break;
    }
  }
  x.left = lineCode(s.left);
  x.right = lineCode(s.right);
  x.top = lineCode(s.top);
  x.bottom = lineCode(s.bottom);
  if (s.numberFormat) {
    // The built-in text and two-decimal formats, as the spreadsheet program
    // itself stores them.
    if (*s.numberFormat == QLatin1String("@"))
      x.numFmt = 49;
    else if (*s.numberFormat == QLatin1String("0.00"))
      x.numFmt = 2;
    else
      x.numFormat = formatField(*s.numberFormat);
  }
  return x;
}

// The workbook's cell formats, numbered in the order the sheets' XML first
// uses them; the default format is number 0.
class Formats {
 public:
  Formats() { index(Xf()); }
  int index(const Xf& x) {
    auto [it, added] = ids_.try_emplace(x, int(xfs_.size()));
    if (added) xfs_.push_back(x);
    return it->second;
  }
  std::string stylesXml() const;

 private:
  std::vector<Xf> xfs_;
  std::unordered_map<Xf, int, XfHash> ids_;
};

std::string Formats::stylesXml() const {
  // Fonts, number formats and borders, each numbered in the order of the
  // formats that first use them.
  struct Font {
    std::string name;
    double size;
    bool bold, italic, underline;
    bool operator==(const Font&) const = default;
  };
  std::vector<Font> fonts;
  std::vector<int> fontOf(xfs_.size()), borderOf(xfs_.size()), numOf(xfs_.size());
  std::vector<std::array<std::uint8_t, 4>> borders;
  std::vector<std::string> numFormats;
  for (std::size_t i = 0; i < xfs_.size(); ++i) {
    const Xf& x = xfs_[i];
    const Font f{x.fontName, x.fontSize, x.bold, x.italic, x.underline};
    auto fi = std::find(fonts.begin(), fonts.end(), f);
    fontOf[i] = int(fi - fonts.begin());
    if (fi == fonts.end()) fonts.push_back(f);
    const std::array<std::uint8_t, 4> b{x.left, x.right, x.top, x.bottom};
    auto bi = std::find(borders.begin(), borders.end(), b);
    borderOf[i] = int(bi - borders.begin());
    if (bi == borders.end()) borders.push_back(b);
    numOf[i] = x.numFmt;
    if (x.numFmt == 0 && !x.numFormat.empty()) {
      auto ni = std::find(numFormats.begin(), numFormats.end(), x.numFormat);
      numOf[i] = 164 + int(ni - numFormats.begin());
      if (ni == numFormats.end()) numFormats.push_back(x.numFormat);
    }
  }

  std::string o = kXmlDeclaration;
  o += "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  if (!numFormats.empty()) {
    o += "<numFmts count=\"";
    appendInt(o, long(numFormats.size()));
    o += "\">";
    for (std::size_t i = 0; i < numFormats.size(); ++i) {
      o += "<numFmt numFmtId=\"";
      appendInt(o, long(164 + i));
      o += "\" formatCode=\"";
      appendAttr(o, numFormats[i]);
      o += "\"/>";
    }
    o += "</numFmts>";
  }
  o += "<fonts count=\"";
  appendInt(o, long(fonts.size()));
  o += "\">";
  for (const Font& f : fonts) {
    o += "<font>";
    if (f.bold) o += "<b/>";
    if (f.italic) o += "<i/>";
    if (f.underline) o += "<u/>";
    o += "<sz val=\"";
    appendDouble(o, f.size);
    o += "\"/><color theme=\"1\"/><name val=\"";
    appendAttr(o, f.name.empty() ? std::string_view("Calibri") : std::string_view(f.name));
    o += "\"/><family val=\"2\"/>";
    if (f.name.empty() || f.name == "Calibri") o += "<scheme val=\"minor\"/>";
    o += "</font>";
  }
  o += "</fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
       "<fill><patternFill patternType=\"gray125\"/></fill></fills><borders count=\"";
  appendInt(o, long(borders.size()));
  o += "\">";
  static const char* const kLine[] = {nullptr, "thin", "medium", nullptr, nullptr, "thick"};
  for (const auto& b : borders) {
    o += "<border>";
    const char* sides[] = {"left", "right", "top", "bottom"};
    for (int k = 0; k < 4; ++k) {
      if (!b[std::size_t(k)]) {
        o += '<';
        o += sides[k];
        o += "/>";
        continue;
      }
      o += '<';
      o += sides[k];
      o += " style=\"";
      o += kLine[b[std::size_t(k)]];
      o += "\"><color auto=\"1\"/></";
      o += sides[k];
      o += '>';
    }
    o += "<diagonal/></border>";
  }
  o += "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
       "</cellStyleXfs><cellXfs count=\"";
  appendInt(o, long(xfs_.size()));
  o += "\">";
  for (std::size_t i = 0; i < xfs_.size(); ++i) {
    const Xf& x = xfs_[i];
    o += "<xf numFmtId=\"";
    appendInt(o, numOf[i]);
    o += "\" fontId=\"";
    appendInt(o, fontOf[i]);
    o += "\" fillId=\"0\" borderId=\"";
    appendInt(o, borderOf[i]);
    o += "\" xfId=\"0\"";
    if (numOf[i] > 0) o += " applyNumberFormat=\"1\"";
    if (fontOf[i] > 0) o += " applyFont=\"1\"";
    if (borderOf[i] > 0) o += " applyBorder=\"1\"";
    const bool applyAlignment = x.hAlign || x.vAlign || x.wrap;
    // Bottom is the spreadsheet program's own vertical default.
    const bool hasAlignment = x.hAlign || (x.vAlign && x.vAlign != 3) || x.wrap;
    if (applyAlignment) o += " applyAlignment=\"1\"";
    if (!hasAlignment) {
      o += "/>";
      continue;
    }
    o += "><alignment";
    static const char* const kH[] = {nullptr, "left", "center", "right"};
    static const char* const kV[] = {nullptr, "top", "center", nullptr};
    if (x.hAlign) {
      o += " horizontal=\"";
      o += kH[x.hAlign];
      o += '"';
    }
    if (x.vAlign && kV[x.vAlign]) {
      o += " vertical=\"";
      o += kV[x.vAlign];
      o += '"';
    }
    if (x.wrap) o += " wrapText=\"1\"";
    o += "/></xf>";
  }
  o += "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
       "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
       "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";
  return o;
}

// ---- sheet rows ----------------------------------------------------------------

enum class CellKind : std::uint8_t { Blank, String, Number };

// What a sheet's style gives a cell. A cell whose effective style is the
// default one has no format at all: an empty cell without one is not
// written.
struct StyleInfo {
  bool formatted = false;
  Xf xf;
  int id = -1;  // format number, given at its first use in the XML
};
// The cells of merged blocks that hold no value of their own, by row and
// column, with the format of their block's first cell.
using MergeFills = std::map<int, std::map<int, StyleInfo*>>;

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
  };
  std::vector<Row> rows;
  std::vector<Cell> cells;
  const std::map<int, double>* heights = nullptr;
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
// the rows with a height and those with merged cells to fill. `textIds`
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
  std::size_t blockStart = job.rows.size();  // the first row of the current block of 16 in `job`
  int blockNumber = -1;
  std::vector<Cell> cells;  // of the row being gathered
  int current = 0;          // the row being gathered, 0 for none
  auto hIt = heights.lower_bound(fromRow);
  auto mIt = fills.lower_bound(fromRow);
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
    if (mIt != fills.end() && mIt->first == current) {
      // Fill the merged cells that hold nothing of their own.
      const std::size_t own = cells.size();
      for (const auto& [col, style] : mIt->second) {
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
    // Formats are numbered in the order the cells are written.
    const std::uint32_t begin = std::uint32_t(job.cells.size());
    for (const Cell& c : cells) job.cells.push_back({c.col, c.kind, xf(*c.style), c.number, c.sst});
    job.rows.push_back({current, begin, std::uint32_t(job.cells.size()), 0, 0});
    current = 0;
  };
  // Rows before `r` that have only a height or merged cells.
  auto advanceTo = [&](int r) {
    finishRow();
    for (;;) {
      int next = r;
      if (hIt != heights.end()) next = std::min(next, hIt->first);
      if (mIt != fills.end()) next = std::min(next, mIt->first);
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
void renderRows(std::string& o, const RowJob& job, ColumnNames& cols, std::vector<char>& buffer) {
  for (const RowJob::Row& row : job.rows) {
    const int r = row.row;
    const std::size_t count = row.end - row.begin;
    const std::size_t room = kRowRoom + count * kCellRoom;
    if (buffer.size() < room) buffer.resize(room);
    RawOut w{buffer.data()};
    w.put("<row r=\"");
    w.integer(r);
    w.put('"');
    if (count) {
      w.put(" spans=\"");
      w.integer(row.spanMin);
      w.put(':');
      w.integer(row.spanMax);
      w.put('"');
    }
    if (auto h = job.heights->find(r); h != job.heights->end()) {
      // A height of 0 hides the row.
      const double height = h->second == 0 ? kDefaultRowHeight : h->second;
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

// Deflates the pieces of the parts on a few threads of its own and writes
// them into the package in the order they were handed in, so the next part's
// XML is built while the last ones are deflated. Small parts go to a thread
// many at a time, so a workbook of thousands of small sheets pays no thread
// start, hand-over or deflate set-up per sheet; a part deflated in one piece
// gets its local header whole, with no seek back. Each piece of a big part
// starts from the last 32 KB of the one before, as one deflate stream would,
// and ends on a byte boundary, so the pieces laid end to end are one valid
// deflate stream.
class Deflater {
 public:
  explicit Deflater(ZipWriter& zip) : zip_(zip) {}
  ~Deflater() { stop(); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  struct Piece {
    // What is deflated: `in` as given or, when there are segments, each
    // one's text and then its rows, put together by the deflating thread.
    std::string in, dictionary;
    struct Segment {
      std::string text;
      RowJob rows;
    };
    std::vector<Segment> segments;
    std::size_t estimate = 0;  // of the size of what the segments make
    ZipWriter::Entry* entry = nullptr;
    bool first = false, last = false;
    std::unique_ptr<Bytef[]> out;
    std::size_t size = 0;  // of what was deflated
    std::size_t made = 0;
    std::uint32_t crc = 0;
    bool failed = false;
  };

  // Queues a piece; waits for the oldest ones to be written while too many
  // are out.
  void submit(std::unique_ptr<Piece> piece) {
    if (!batch_) batch_ = std::make_unique<Batch>();
    batchBytes_ += piece->in.size() + piece->estimate;
    batch_->pieces.push_back(std::move(piece));
    if (batchBytes_ >= kChunk) dispatch();
  }
  // Writes every piece handed in. False once anything failed.
  bool drain() {
    dispatch();
    while (!order_.empty()) writeOldest();
    return ok_;
  }
  bool ok() const { return ok_; }
  // A part's entry, kept until the package is written: its pieces may be
  // written after the part is done.
  ZipWriter::Entry* newEntry(std::string name) {
    entries_.emplace_back();
    entries_.back().name = std::move(name);
    return &entries_.back();
  }
  // Ends the threads: the pieces not yet begun are dropped, those being
  // deflated are finished. Whatever the queued pieces read (the sheets'
  // plans, the texts' numbers) may go only after this, so every way out of
  // a save calls it first.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      todo_.clear();
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

 private:
  // A thread for each processor, up to eight: once the texts are numbered,
  // the writer mostly waits on these.
  const int threadCount_ = int(std::max(2u, processorThreads()));
  const std::size_t inFlight_ = 2 * std::size_t(threadCount_) + 2;

  struct Batch {
    std::vector<std::unique_ptr<Piece>> pieces;
    bool done = false;
  };

  void dispatch() {
    if (!batch_) return;
    if (threads_.empty()) {
      for (int k = 0; k < threadCount_; ++k) threads_.emplace_back([this] { serve(); });
    }
    while (order_.size() >= inFlight_) writeOldest();
    Batch* b = batch_.get();
    order_.push_back(std::move(batch_));
    batchBytes_ = 0;
    {
      std::lock_guard lock(mutex_);
      todo_.push_back(b);
    }
    work_.notify_one();
  }

  void serve() {
    z_stream z;
    std::memset(&z, 0, sizeof z);
    const bool ready = deflateInit2(&z, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    Scratch scratch;
    for (;;) {
      Batch* b = nullptr;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [this] { return stop_ || !todo_.empty(); });
        if (todo_.empty()) break;
        b = todo_.front();
        todo_.pop_front();
      }
      for (const auto& p : b->pieces) p->failed = !ready || !deflatePiece(z, *p, render(*p, scratch), scratch.out);
      bool wake;
      {
        std::lock_guard lock(mutex_);
        b->done = true;
        wake = waiting_;
      }
      if (wake) done_.notify_all();
    }
    if (ready) deflateEnd(&z);
  }

  // A thread's buffers, kept from piece to piece: fresh ones of half a
  // megabyte each time cost the system a page clearing for every 4 KB.
  struct Scratch {
    std::string text;
    std::vector<Bytef> out;
    ColumnNames cols;
    std::vector<char> row;
    RowJob rows;  // gathered from a sheet
  };

  // What is deflated: the piece's own text, or its segments put together
  // in the thread's buffer.
  static const std::string& render(Piece& p, Scratch& scratch) {
    if (p.segments.empty()) return p.in;
    scratch.text.clear();
    scratch.text.reserve(p.estimate + p.estimate / 4);
    for (Piece::Segment& s : p.segments) {
      scratch.text += s.text;
      if (const RowJob::Source& from = s.rows.source; from.sheet) {
        RowJob& rows = scratch.rows;
        rows.rows.clear();
        rows.cells.clear();
        rows.heights = s.rows.heights;
        static const MergeFills kNoFills;
        gatherRows(*from.sheet, *from.styles, from.textIds, from.firstHeld, from.endHeld, from.fromRow, from.toRow,
                   kNoFills, [](const StyleInfo& style) { return style.formatted ? style.id : 0; }, rows);
        renderRows(scratch.text, rows, scratch.cols, scratch.row);
      } else if (!s.rows.empty()) {
        renderRows(scratch.text, s.rows, scratch.cols, scratch.row);
      }
    }
    p.segments.clear();
    return scratch.text;
  }

  static bool deflatePiece(z_stream& z, Piece& p, const std::string& in, std::vector<Bytef>& out) {
    if (deflateReset(&z) != Z_OK) return false;
    if (!p.dictionary.empty() &&
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(p.dictionary.data()), uInt(p.dictionary.size())) !=
            Z_OK)
      return false;
    p.size = in.size();
    p.crc = std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(in.data()), in.size()));
    const std::size_t room = deflateBound(&z, uLong(in.size())) + 16;
    if (out.size() < room) out.resize(room);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(room);
    const int rc = deflate(&z, p.last ? Z_FINISH : Z_SYNC_FLUSH);
    p.made = room - z.avail_out;
    // The piece keeps only what it made, a fraction of its text.
    p.out.reset(new Bytef[p.made ? p.made : 1]);
    std::memcpy(p.out.get(), out.data(), p.made);
    std::string().swap(p.in);
    return p.last ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
  }

  // Writes the oldest batch into the package once it is deflated.
  void writeOldest() {
    std::unique_ptr<Batch> b = std::move(order_.front());
    order_.pop_front();
    {
      std::unique_lock lock(mutex_);
      waiting_ = true;
      done_.wait(lock, [&b] { return b->done; });
      waiting_ = false;
    }
    for (const auto& p : b->pieces) write(*p);
  }

  void write(const Piece& p) {
    if (!ok_) return;
    if (p.failed) {
      ok_ = zip_.fail("压缩失败");
      return;
    }
    ZipWriter::Entry& e = *p.entry;
    e.crc = p.first ? p.crc : std::uint32_t(crc32_combine(e.crc, p.crc, z_off_t(p.size)));
    e.size += p.size;
    e.compressed += p.made;
    // A part in one piece has its checksum and sizes before its header is
    // written.
    if (p.first) ok_ = zip_.begin(e);
    ok_ = ok_ && zip_.write({reinterpret_cast<const char*>(p.out.get()), p.made});
    if (ok_ && p.last) ok_ = zip_.end(e, !p.first);
  }

  ZipWriter& zip_;
  bool ok_ = true;
  std::deque<ZipWriter::Entry> entries_;
  std::unique_ptr<Batch> batch_;  // being filled
  std::size_t batchBytes_ = 0;
  std::deque<std::unique_ptr<Batch>> order_;  // handed to the threads, not yet written
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<Batch*> todo_;
  bool stop_ = false, waiting_ = false;
};

// One part being written: XML is appended to `text` and handed to the
// deflater in pieces, so a big sheet never sits in memory whole.
class Part {
 public:
  Part(Deflater& deflater, std::string name) : deflater_(deflater), entry_(deflater.newEntry(std::move(name))) {}
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;

  std::string text;

  // Rows to follow what `text` holds.
  void addRows(RowJob&& rows) {
    pending_ += text.size() + rows.estimate();
    segments_.push_back({std::move(text), std::move(rows)});
    text.clear();
  }
  // Hands what `text` and the rows hold to the deflater once it is large.
  void flushIfLarge() {
    if (pending_ + text.size() >= kChunk) launch(false);
  }
  // False when writing the package has already failed; a later failure
  // shows when the deflater is drained.
  bool finish() {
    launch(true);
    return deflater_.ok();
  }

 private:
  static constexpr std::size_t kWindow = 32 * 1024;

  void launch(bool last) {
    auto piece = std::make_unique<Deflater::Piece>();
    piece->entry = entry_;
    piece->first = first_;
    piece->last = last;
    first_ = false;
    piece->dictionary.swap(previousTail_);
    if (segments_.empty()) {
      if (!last) previousTail_.assign(text, text.size() > kWindow ? text.size() - kWindow : 0);
      piece->in.swap(text);
      if (!last) text.reserve(kChunk + kChunk / 8);
    } else {
      // The rows' text is made on the deflating thread: the next piece
      // starts without the last one's text to refer back to.
      if (!text.empty()) segments_.push_back({std::move(text), {}});
      text.clear();
      piece->estimate = pending_ + 64;
      piece->segments = std::move(segments_);
      segments_.clear();
      pending_ = 0;
    }
    deflater_.submit(std::move(piece));
  }

  Deflater& deflater_;
  ZipWriter::Entry* entry_;
  bool first_ = true;
  std::string previousTail_;
  std::vector<Deflater::Piece::Segment> segments_;
  std::size_t pending_ = 0;  // the size of the segments' text, about
};

// ---- shared strings ----------------------------------------------------------

// The file format reads "_xHHHH_" in a text as an escaped character; a text
// that holds such a sequence literally gets its underscore escaped, so the
// sequence reads back as written.
QString escapeLiteralEscapes(const QString& text) {
  auto isHex = [](QChar c) { return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'); };
  QString escaped;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && isHex(text[i + 2]) &&
        isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == u'_') {
      escaped += QLatin1String("_x005F_");
      continue;
    }
    escaped += text[i];
  }
  return escaped;
}

// A text that is a value: the package's strings end at a nul character.
bool isValueText(const QString& text) { return !text.isEmpty() && text.front() != QChar(0); }

// Runs work(0) .. work(count - 1), each on a thread of its own but the first,
// which runs here.
template <typename F>
void onThreads(unsigned count, F&& work) {
  std::vector<std::thread> others;
  others.reserve(count > 0 ? count - 1 : 0);
  for (unsigned t = 1; t < count; ++t) others.emplace_back([&work, t] { work(t); });
  work(0);
  for (std::thread& t : others) t.join();
}

// The texts of a workbook's cells, numbered in the order the sheets use
// them. A big table has hundreds of thousands of texts scattered through
// memory, and looking them up one by one waited mostly on memory: so the
// texts are hashed, matched to their first use and written out on a few
// threads, each matching the texts whose hash falls to it, and only the
// numbering itself runs in order.
class SharedStrings {
 public:
  // Numbers `texts` in order into `ids`: -1 for a text that is no value, or
  // too long for a cell (then false comes back).
  bool number(const std::vector<const QString*>& texts, std::vector<int>& ids) {
    const std::size_t n = texts.size();
    const unsigned threads =
        n < kTextsForThreads ? 1u : processorThreads();
    // Filled by the threads, not set to zero first.
    const std::unique_ptr<Text[]> all(new Text[n]);
    // shares[t][u]: the value texts of the t-th stretch whose hash falls
    // to thread u, in order.
    std::vector<std::vector<std::vector<std::uint32_t>>> shares(threads);
    std::vector<std::size_t> nulLed(threads, 0);
    onThreads(threads, [&](unsigned t) {
      shares[t].resize(threads);
      for (auto& share : shares[t]) share.reserve(n / threads / threads + 16);
      for (std::size_t k = n * t / threads, end = n * (t + 1) / threads; k < end; ++k) {
        const QString& s = *texts[k];
        Text& x = all[k];
        x.data = s.constData();
        x.size = std::uint32_t(s.size());
        x.value = isValueText(s);
        x.hash = x.value ? std::hash<std::u16string_view>()(viewOf(s)) : 0;
        if (x.value) shares[t][shareOf(x.hash, threads)].push_back(std::uint32_t(k));
        else if (x.size) ++nulLed[t];
      }
    });
    nulLed_ = std::accumulate(nulLed.begin(), nulLed.end(), std::size_t(0));
    // Each text's first use, in order, from the share of the hashes each
    // thread matched.
    std::vector<std::vector<std::uint32_t>> firsts(threads);
    onThreads(threads, [&](unsigned u) {
      std::vector<std::uint32_t> mine;
      for (unsigned t = 0; t < threads; ++t) mine.insert(mine.end(), shares[t][u].begin(), shares[t][u].end());
      firsts[u] = firstUses(all.get(), mine);
    });

    ids.assign(n, -1);
    std::vector<std::size_t> next(threads, 0);
    std::vector<std::uint32_t> kept;  // the texts numbered, by number
    bool fit = true;
    for (std::size_t k = 0; k < n; ++k) {
      if (!all[k].value) continue;
      ++count_;
      const unsigned share = shareOf(all[k].hash, threads);
      const std::uint32_t first = firsts[share][next[share]++];
      if (first != k) {
        ids[k] = ids[first];
      } else if (fits(*texts[k])) {
        ids[k] = int(kept.size());
        kept.push_back(std::uint32_t(k));
      }
      fit = fit && ids[k] >= 0;
    }
    unique_ = kept.size();

    // The items are written out while the sheets are, on two threads that
    // leave the rest of the processors to the sheets: xml() waits for them.
    const unsigned writers = std::min(threads, kItemThreads);
    pieces_.assign(writers, {});
    kept_ = std::move(kept);
    texts_ = &texts;
    if (writers == 1) {
      writeItems(0, 1);
    } else {
      for (unsigned t = 0; t < writers; ++t) writers_.emplace_back([this, t, writers] { writeItems(t, writers); });
    }
    return fit;
  }
  SharedStrings() = default;
  SharedStrings(const SharedStrings&) = delete;
  SharedStrings& operator=(const SharedStrings&) = delete;
  ~SharedStrings() { join(); }
  bool empty() const { return count_ == 0; }
  // Texts numbered that are not empty but no value either: they start with
  // a nul character.
  std::size_t nulLedTexts() const { return nulLed_; }
  std::string xml() {
    join();
    std::size_t size = 200;
    for (const std::string& p : pieces_) size += p.size();
    std::string h = kXmlDeclaration;
    h.reserve(size);
    h += "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"";
    appendInt(h, count_);
    h += "\" uniqueCount=\"";
    appendInt(h, long(unique_));
    h += "\">";
    for (const std::string& p : pieces_) h += p;
    h += "</sst>";
    return h;
  }

 private:
  static constexpr std::size_t kTextsForThreads = 16384;
  static constexpr unsigned kItemThreads = 2;

  // A cell's text as the numbering reads it, kept together so the texts
  // are not looked up through their cells again.
  struct Text {
    std::size_t hash;
    const QChar* data;
    std::uint32_t size;
    bool value;
  };

  static std::u16string_view viewOf(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.constData()), std::size_t(text.size())};
  }
  // The thread a hash falls to: its top bits scaled to the thread count.
  static unsigned shareOf(std::size_t hash, unsigned threads) {
    return unsigned(((hash >> 32) * threads) >> 32);
  }

  // For each of the value texts `mine` (in order), the place of the first
  // text equal to it. Each text, its table slot and the text in that slot
  // are asked for a few texts ahead, so the waits on memory overlap.
  static std::vector<std::uint32_t> firstUses(const Text* all, const std::vector<std::uint32_t>& mine) {
    struct Slot {
      std::size_t hash;
      const QChar* data;
      std::uint32_t size;
      std::uint32_t at;  // the text's place + 1; 0 for a free slot
    };
    std::vector<Slot> table(std::size_t(1) << 12);
    std::size_t mask = table.size() - 1, used = 0;
    std::vector<std::uint32_t> firsts(mine.size());
    constexpr std::size_t kText = 16, kSlot = 8, kStored = 4;
    for (std::size_t j = 0; j < mine.size(); ++j) {
      if (j + kText < mine.size()) __builtin_prefetch(all[mine[j + kText]].data);
      if (j + kSlot < mine.size()) __builtin_prefetch(&table[all[mine[j + kSlot]].hash & mask]);
      if (j + kStored < mine.size())
        if (const Slot& s = table[all[mine[j + kStored]].hash & mask]; s.at) __builtin_prefetch(s.data);
      const std::uint32_t k = mine[j];
      const Text& x = all[k];
      std::size_t i = x.hash & mask;
      // A text often shares its characters with its first use (one value
      // written to two sheets): then they need not be read.
      for (; table[i].at; i = (i + 1) & mask) {
        const Slot& s = table[i];
        if (s.hash == x.hash && s.size == x.size &&
            (s.data == x.data || std::memcmp(s.data, x.data, x.size * sizeof(QChar)) == 0))
          break;
      }
      if (table[i].at) {
        firsts[j] = table[i].at - 1;
        continue;
      }
      firsts[j] = k;
      if ((++used) * 2 > table.size()) {
        std::vector<Slot> old(table.size() * 2);
        old.swap(table);
        mask = table.size() - 1;
        for (const Slot& s : old)
          if (s.at) {
            std::size_t h = s.hash & mask;
            while (table[h].at) h = (h + 1) & mask;
            table[h] = s;
          }
        i = x.hash & mask;
        while (table[i].at) i = (i + 1) & mask;
      }
      table[i] = {x.hash, x.data, x.size, k + 1};
    }
    return firsts;
  }

  // The spreadsheet program's escapes in a text kept literal.
  static QString escapedForm(const QString& text) {
    return viewOf(text).find(u"_x") != std::u16string_view::npos ? escapeLiteralEscapes(text) : text;
  }
  // Whether the escaped text fits a cell. The escapes at most double a
  // text, so a short one is not looked at.
  static bool fits(const QString& text) {
    if (text.size() * 2 <= kMaxCellText) return true;
    const QString stored = escapedForm(text);
    if (stored.size() <= kMaxCellText) return true;
    qsizetype points = 0;
    for (QChar c : stored) points += c.isLowSurrogate() ? 0 : 1;
    return points <= kMaxCellText;
  }

  // Most texts hold no literal escape, nul, control character or
  // surrogate: those are encoded and escaped straight into `out`.
  static bool appendPlainItem(std::string& out, const QString& text) {
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    const std::size_t n = std::size_t(text.size());
    for (std::size_t i = 0; i < n; ++i) {
      const char16_t c = s[i];
      if ((c < 0x20 && c != '\t' && c != '\n') || (c >= 0xD800 && c <= 0xDFFF) ||
          (c == u'_' && i + 1 < n && s[i + 1] == u'x'))
        return false;
    }
    auto space = [](char16_t c) { return c == ' ' || c == '\t' || c == '\n'; };
    out += n && (space(s[0]) || space(s[n - 1])) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
    const std::size_t at = out.size();
    out.resize(at + n * 5);  // "&amp;" is the longest any character gets
    char* to = out.data() + at;
    for (std::size_t i = 0; i < n; ++i) {
      const char16_t c = s[i];
      if (c < 0x80) {
        switch (c) {
          case '&': std::memcpy(to, "&amp;", 5); to += 5; break;
          case '<': std::memcpy(to, "&lt;", 4); to += 4; break;
          case '>': std::memcpy(to, "&gt;", 4); to += 4; break;
          default: *to++ = char(c);
        }
      } else if (c < 0x800) {
        *to++ = char(0xC0 | (c >> 6));
        *to++ = char(0x80 | (c & 0x3F));
      } else {
        *to++ = char(0xE0 | (c >> 12));
        *to++ = char(0x80 | ((c >> 6) & 0x3F));
        *to++ = char(0x80 | (c & 0x3F));
      }
    }
    out.resize(std::size_t(to - out.data()));
    out += "</t></si>";
    return true;
  }

  static void appendItem(std::string& out, const QString& text) {
    if (appendPlainItem(out, text)) return;
    QString stored = escapedForm(text);
    if (viewOf(text).find(char16_t(0)) != std::u16string_view::npos) stored.truncate(stored.indexOf(QChar(0)));
    const std::string s = utf8(stored);
    // Control characters other than tab and line feed are written as
    // "_xHHHH_".
    std::string esc;
    const std::string* v = &s;
    for (unsigned char c : s)
      if (c < 0x20 && c != '\t' && c != '\n') {
        esc.reserve(s.size() + 16);
        for (unsigned char d : s) {
          if (d < 0x20 && d != '\t' && d != '\n') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "_x%04X_", d);
            esc += buf;
          } else {
            esc += char(d);
          }
        }
        v = &esc;
        break;
      }
    auto space = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const bool preserve = !v->empty() && (space(v->front()) || space(v->back()));
    out += preserve ? "<si><t xml:space=\"preserve\">" : "<si><t>";
    appendData(out, *v);
    out += "</t></si>";
  }

  void writeItems(unsigned t, unsigned threads) {
    const std::size_t begin = kept_.size() * t / threads, end = kept_.size() * (t + 1) / threads;
    std::size_t room = 0;
    for (std::size_t i = begin; i < end; ++i) room += std::size_t((*texts_)[kept_[i]]->size()) * 3 + 32;
    pieces_[t].reserve(room);
    for (std::size_t i = begin; i < end; ++i) appendItem(pieces_[t], *(*texts_)[kept_[i]]);
  }
  void join() {
    for (std::thread& t : writers_) t.join();
    writers_.clear();
  }

  std::vector<std::string> pieces_;  // the items, in order
  std::vector<std::uint32_t> kept_;  // the texts numbered, by number
  const std::vector<const QString*>* texts_ = nullptr;
  std::vector<std::thread> writers_;
  std::size_t unique_ = 0;
  std::size_t nulLed_ = 0;
  long count_ = 0;
};

// ---- sheets ------------------------------------------------------------------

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

// The width the package records for a width in characters: whole pixels of
// the standard font, as the spreadsheet program rounds them.
double packageWidth(double width) {
  if (width <= 0) return width;
  if (width < 1)
    return std::uint16_t(double(std::uint16_t(width * 12.0 + 0.5)) / 7.0 * 256.0) / 256.0;
  return std::uint16_t(double(std::uint16_t(width * 7.0 + 0.5) + 5.0) / 7.0 * 256.0) / 256.0;
}

class Writer {
 public:
  Writer(const Workbook& book, const QByteArray& path) : book_(book), zip_(path) {}
  // The deflating threads read the plans and the texts' numbers until they
  // stop: on every way out, a failed part as much as a finished package.
  ~Writer() { deflater_.stop(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  bool run(QString* error);

 private:
  // A sheet as found by the check before writing.
  struct Plan {
    std::vector<StyleInfo> styles;
    // The styles with a format, in the order the cells first use them.
    std::vector<std::uint32_t> formatsInOrder;
    Dims cells;  // of the cells written
    // Where the sheet's text cells start among the workbook's texts, and
    // how many of them come before each of its held rows.
    std::size_t firstText = 0;
    std::vector<std::uint32_t> textsBefore;
  };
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
  // Every sheet checked before anything is written, into plans_ and texts_.
  bool check(QString* error);
  static bool checkLayout(const Sheet& sheet, QString* error);
  static void checkCells(const Sheet& sheet, Stretch& s);
  // The cells written, found again with every text read: after the check
  // took a text that starts with a nul character for a value.
  Dims writtenCells(const Sheet& sheet, const Plan& plan) const;
  QString tooLongText() const;
  bool writeSheet(const Sheet& sheet, int index, bool selected, QString* error);
  int numberOf(StyleInfo& s) {
    if (s.id < 0) s.id = formats_.index(s.xf);
    return s.id;
  }

  const Workbook& book_;
  ZipWriter zip_;
  Deflater deflater_{zip_};
  Formats formats_;
  // Every text cell of every sheet in order, and its shared-string number
  // (-1 for a text that is no value), numbered once every sheet is checked
  // so the sheets are written without reading the texts again. Before the
  // strings, whose threads read the texts until they are gone.
  std::vector<const QString*> texts_;
  std::vector<int> textIds_;
  SharedStrings strings_;
  ColumnNames cols_;
  bool hasStrings_ = false;  // any text value in any sheet, once numbered
  std::vector<Plan> plans_;
};

Style effectiveStyle(const Sheet& sheet, const Style& s) {
  Style e = s;
  if (!e.vAlign && sheet.defaultVAlign()) e.vAlign = sheet.defaultVAlign();
  if (!e.hAlign && sheet.defaultHAlign()) e.hAlign = sheet.defaultHAlign();
  return e;
}

bool Writer::checkLayout(const Sheet& sheet, QString* error) {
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
  for (const CellRange& m : sheet.merges()) {
    if (m.row1 < 1 || m.col1 < 1 || m.row2 > kMaxRows || m.col2 > kMaxCols) {
      setError(error, QStringLiteral("%1的合并区域超出工作表范围").arg(where));
      return false;
    }
  }
  return true;
}

void Writer::checkCells(const Sheet& sheet, Stretch& s) {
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

bool Writer::check(QString* error) {
  // The cells are checked in stretches of rows, on several threads when
  // there are many, and put together in order: the first fault in that
  // order is the one told.
  constexpr std::size_t kStretchCells = 16384;
  std::vector<Stretch> stretches;
  std::size_t total = 0;
  for (int i = 0; i < book_.sheetCount(); ++i) {
    const Sheet& sheet = book_.sheet(i);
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
    for (std::size_t k; (k = next++) < stretches.size();) checkCells(book_.sheet(stretches[k].sheet), stretches[k]);
  });

  std::size_t texts = 0;
  for (const Stretch& s : stretches) texts += s.texts.size();
  texts_.reserve(texts);
  std::size_t k = 0;
  for (int i = 0; i < book_.sheetCount(); ++i) {
    const Sheet& sheet = book_.sheet(i);
    if (!checkLayout(sheet, error)) return false;
    Plan plan;
    plan.firstText = texts_.size();
    plan.styles.resize(sheet.styleCount());
    plan.textsBefore.resize(sheet.heldRows());
    std::vector<bool> known(sheet.styleCount(), false);
    for (; k < stretches.size() && stretches[k].sheet == i; ++k) {
      Stretch& s = stretches[k];
      if (s.failed) {
        setError(error, s.error);
        return false;
      }
      const std::uint32_t before = std::uint32_t(texts_.size() - plan.firstText);
      for (std::size_t j = 0; j < s.textsBefore.size(); ++j) plan.textsBefore[s.firstHeld + j] = before + s.textsBefore[j];
      texts_.insert(texts_.end(), s.texts.begin(), s.texts.end());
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
    plans_.push_back(std::move(plan));
  }
  return true;
}

Dims Writer::writtenCells(const Sheet& sheet, const Plan& plan) const {
  Dims cells;
  sheet.forEachCell([&](int row, int col, const Sheet::Cell& cell) {
    const bool value = cell.kind == Sheet::Cell::Kind::Number ||
                       (cell.kind == Sheet::Cell::Kind::Text && isValueText(cell.text));
    if (value || plan.styles[cell.style].formatted) cells.cell(row - 1, col - 1);
  });
  return cells;
}

// The message for the first text that had no number for being too long.
QString Writer::tooLongText() const {
  std::size_t k = 0;
  while (k < textIds_.size() && (textIds_[k] >= 0 || !isValueText(*texts_[k]))) ++k;
  int i = 0;
  while (i + 1 < int(plans_.size()) && plans_[std::size_t(i) + 1].firstText <= k) ++i;
  const Sheet& sheet = book_.sheet(i);
  std::size_t at = plans_[std::size_t(i)].firstText;
  QString text;
  sheet.forEachCell([&](int row, int col, const Sheet::Cell& cell) {
    if (cell.kind != Sheet::Cell::Kind::Text || at++ != k) return;
    text = QStringLiteral("工作表“%1”的单元格 %2的文字超过 %3 个字符").arg(sheet.name(), cellName(row, col)).arg(kMaxCellText);
  });
  return text;
}

bool Writer::writeSheet(const Sheet& sheet, int index, bool selected, QString* error) {
  Plan& plan = plans_[std::size_t(index)];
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
    if (colFormatted && next <= kMaxCols) colRanges.push_back({next, kMaxCols, kDefaultColumnWidth});
    if (colFormatted)
      for (const ColRange& c : colRanges) {
        dims.col(c.first - 1);
        dims.col(c.last - 1);
      }
  }
  // Rows with a height of their own.
  const auto& heights = sheet.rowHeights();
  for (const auto& [row, height] : heights) dims.cell(row - 1, 0);

  // The cells of a merged block that hold no value of their own carry the
  // format of the block's first cell.
  std::vector<StyleInfo> mergeStyles(sheet.merges().size());
  MergeFills mergeFills;
  for (std::size_t k = 0; k < sheet.merges().size(); ++k) {
    const CellRange& m = sheet.merges()[k];
    dims.cell(m.row2 - 1, m.col2 - 1);
    const Style e = effectiveStyle(sheet, sheet.style(m.row1, m.col1));
    StyleInfo& f = mergeStyles[k];
    f.formatted = !(e == Style());
    f.xf = xfOf(e);
    if (!f.formatted) continue;
    for (int r = m.row1; r <= m.row2; ++r) {
      auto& row = mergeFills[r];
      for (int c = m.col1; c <= m.col2; ++c) row[c] = &f;
      dims.cell(r - 1, m.col1 - 1);
      dims.cell(r - 1, m.col2 - 1);
    }
  }

  Part part(deflater_, "xl/worksheets/sheet" + std::to_string(index + 1) + ".xml");
  std::string& o = part.text;
  o += kXmlDeclaration;
  o += "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><dimension ref=\"";
  if (dims.rowMax < 0 && dims.colMax < 0)
    o += "A1";
  else if (dims.rowMax < 0)
    appendRange(o, cols_, 1, dims.colMin + 1, 1, dims.colMax + 1);
  else
    appendRange(o, cols_, dims.rowMin + 1, dims.colMin + 1, dims.rowMax + 1, dims.colMax + 1);
  o += "\"/><sheetViews><sheetView ";
  if (selected) o += "tabSelected=\"1\" ";
  o += "workbookViewId=\"0\"";
  const auto& sel = sheet.selection();
  if (sel && !(sel->row1 == 1 && sel->col1 == 1 && sel->row2 == 1 && sel->col2 == 1)) {
    o += "><selection activeCell=\"";
    appendCell(o, cols_, sel->row1, sel->col1);
    o += "\" sqref=\"";
    appendRange(o, cols_, sel->row1, sel->col1, sel->row2, sel->col2);
    o += "\"/></sheetView></sheetViews>";
  } else {
    o += "/></sheetViews>";
  }
  o += "<sheetFormatPr defaultRowHeight=\"15\"/>";
  if (!colRanges.empty()) {
    const int colXf = colFormatted ? numberOf(colStyle) : 0;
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
  // rows. A sheet without merged blocks has its formats numbered here in the
  // order its cells first use them, and its rows gathered from its cells by
  // the deflating threads; the rows of one with merged blocks are gathered
  // here, the formats numbered as the cells come.
  const bool anyRow = plan.cells.rowMax >= 0 || !heights.empty() || !mergeFills.empty();
  const bool elsewhere = sheet.merges().empty();
  if (elsewhere)
    for (std::uint32_t style : plan.formatsInOrder) numberOf(plan.styles[style]);
  if (anyRow) o += "<sheetData>";
  const std::size_t held = sheet.heldRows();
  const int* sheetTexts = textIds_.data() + plan.firstText;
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
      job.source = {&sheet, &plan.styles, sheetTexts + (first < held ? plan.textsBefore[first] : 0),
                    first, end, fromRow, toRow, RowJob::estimate(end - first, cells)};
    } else {
      gatherRows(sheet, plan.styles, sheetTexts + (first < held ? plan.textsBefore[first] : 0), first, end, fromRow,
                 toRow, mergeFills, [this](StyleInfo& style) { return numberOf(style); }, job);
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
      appendRange(o, cols_, m.row1, m.col1, m.row2, m.col2);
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
  if (!part.finish()) {
    setError(error, QStringLiteral("写入工作簿文件失败：%1").arg(zip_.error()));
    return false;
  }
  return true;
}

// How a sheet name stands in a reference: quoted, with its apostrophes
// doubled, unless it is all letters, digits, "_" and ".".
std::string quotedName(const std::string& name) {
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
  });
  if (plain) return name;
  std::string q = "'";
  for (char c : name) {
    if (c == '\'') q += '\'';
    q += c;
  }
  return q + "'";
}

bool Writer::run(QString* error) {
  if (!zip_.opened()) {
    setError(error, QStringLiteral("无法建立工作簿"));
    return false;
  }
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
  // The spreadsheet program refuses a sheet name that starts or ends with
  // an apostrophe.
  for (int i = 0; i < book_.sheetCount(); ++i) {
    const QString& name = book_.sheet(i).name();
    if (name.isEmpty() || name.startsWith(u'\'') || name.endsWith(u'\'')) {
      setError(error, QStringLiteral("无法添加工作表“%1”").arg(name));
      return false;
    }
  }
  if (!check(error)) return false;
  if (!strings_.number(texts_, textIds_)) {
    setError(error, tooLongText());
    return false;
  }
  hasStrings_ = !strings_.empty();
  if (strings_.nulLedTexts() > 0)
    for (int i = 0; i < book_.sheetCount(); ++i)
      plans_[std::size_t(i)].cells = writtenCells(book_.sheet(i), plans_[std::size_t(i)]);

  auto small = [&](const char* name, std::string text) {
    Part part(deflater_, name);
    part.text = std::move(text);
    if (part.finish()) return true;
    setError(error, QStringLiteral("写入工作簿文件失败：%1").arg(zip_.error()));
    return false;
  };

  // The names, and the print titles as the workbook defines them.
  const int sheetCount = book_.sheetCount();
  std::vector<std::string> names;
  for (int i = 0; i < sheetCount; ++i) names.push_back(utf8(book_.sheet(i).name()));
  struct Title {
    std::string key, app, formula;
    int sheet;
  };
  std::vector<Title> titles;
  for (int i = 0; i < sheetCount; ++i) {
    const auto [rf, rl] = book_.sheet(i).repeatRows();
    if (rf < 1) continue;
    const std::string q = quotedName(names[std::size_t(i)]);
    Title t{{}, q + "!Print_Titles", q + "!$" + std::to_string(rf) + ":$" + std::to_string(rl), i};
    t.key = t.app;
    for (char& c : t.key)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    titles.push_back(std::move(t));
  }
  std::stable_sort(titles.begin(), titles.end(), [](const Title& a, const Title& b) { return a.key < b.key; });

  std::string o = kXmlDeclaration;
  o += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/docProps/app.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
       "<Override PartName=\"/docProps/core.xml\" "
       "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
       "<Override PartName=\"/xl/styles.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
       "<Override PartName=\"/xl/theme/theme1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
  for (int i = 0; i < sheetCount; ++i) {
    o += "<Override PartName=\"/xl/worksheets/sheet";
    appendInt(o, i + 1);
    o += ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
  }
  if (hasStrings_)
    o += "<Override PartName=\"/xl/sharedStrings.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
  o += "</Types>";
  if (!small("[Content_Types].xml", std::move(o))) return false;

  o = kXmlDeclaration;
  o += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"xl/workbook.xml\"/>"
       "<Relationship Id=\"rId2\" "
       "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
       "Target=\"docProps/core.xml\"/>"
       "<Relationship Id=\"rId3\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
       "Target=\"docProps/app.xml\"/></Relationships>";
  if (!small("_rels/.rels", std::move(o))) return false;

  o = kXmlDeclaration;
  o += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  int rel = 0;
  auto relationship = [&](const char* type, const std::string& target) {
    o += "<Relationship Id=\"rId";
    appendInt(o, ++rel);
    o += "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    o += type;
    o += "\" Target=\"";
    o += target;
    o += "\"/>";
  };
  for (int i = 0; i < sheetCount; ++i) relationship("worksheet", "worksheets/sheet" + std::to_string(i + 1) + ".xml");
  relationship("theme", "theme/theme1.xml");
  relationship("styles", "styles.xml");
  if (hasStrings_) relationship("sharedStrings", "sharedStrings.xml");
  o += "</Relationships>";
  if (!small("xl/_rels/workbook.xml.rels", std::move(o))) return false;

  for (int i = 0; i < sheetCount; ++i)
    if (!writeSheet(book_.sheet(i), i, i == firstVisible, error)) return false;

  o = kXmlDeclaration;
  o += "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
       "<fileVersion appName=\"xl\" lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/>"
       "<workbookPr defaultThemeVersion=\"124226\"/><bookViews>"
       "<workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" windowHeight=\"9660\"";
  if (firstVisible > 0) {
    o += " firstSheet=\"";
    appendInt(o, firstVisible);
    o += "\" activeTab=\"";
    appendInt(o, firstVisible);
    o += '"';
  }
  o += "/></bookViews><sheets>";
  for (int i = 0; i < sheetCount; ++i) {
    o += "<sheet name=\"";
    appendAttr(o, names[std::size_t(i)]);
    o += "\" sheetId=\"";
    appendInt(o, i + 1);
    o += '"';
    if (book_.sheet(i).hidden()) o += " state=\"hidden\"";
    o += " r:id=\"rId";
    appendInt(o, i + 1);
    o += "\"/>";
  }
  o += "</sheets>";
  if (!titles.empty()) {
    o += "<definedNames>";
    for (const Title& t : titles) {
      o += "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"";
      appendInt(o, t.sheet);
      o += "\">";
      appendData(o, t.formula);
      o += "</definedName>";
    }
    o += "</definedNames>";
  }
  o += "<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
  if (!small("xl/workbook.xml", std::move(o))) return false;

  if (hasStrings_) {
    // Handed over in pieces, so a big table's strings are deflated on all
    // the threads at once rather than on one while the writer waits.
    const std::string xml = strings_.xml();
    Part part(deflater_, "xl/sharedStrings.xml");
    std::size_t at = 0;
    for (; at + kChunk < xml.size(); at += kChunk) {
      part.text.assign(xml, at, kChunk);
      part.flushIfLarge();
    }
    part.text.assign(xml, at);
    if (!part.finish()) {
      setError(error, QStringLiteral("写入工作簿文件失败：%1").arg(zip_.error()));
      return false;
    }
  }
  if (!small("xl/theme/theme1.xml", kThemeXml)) return false;
  if (!small("xl/styles.xml", formats_.stylesXml())) return false;

  char when[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
  o = kXmlDeclaration;
  o += "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
       "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
       "<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy>"
       "<dcterms:created xsi:type=\"dcterms:W3CDTF\">";
  o += when;
  o += "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">";
  o += when;
  o += "</dcterms:modified></cp:coreProperties>";
  if (!small("docProps/core.xml", std::move(o))) return false;

  o = kXmlDeclaration;
  o += "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
       "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
       "<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>"
       "<HeadingPairs><vt:vector size=\"";
  appendInt(o, titles.empty() ? 2 : 4);
  o += "\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant><vt:variant><vt:i4>";
  appendInt(o, sheetCount);
  o += "</vt:i4></vt:variant>";
  if (!titles.empty()) {
    o += "<vt:variant><vt:lpstr>Named Ranges</vt:lpstr></vt:variant><vt:variant><vt:i4>";
    appendInt(o, long(titles.size()));
    o += "</vt:i4></vt:variant>";
  }
  o += "</vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"";
  appendInt(o, long(sheetCount + int(titles.size())));
  o += "\" baseType=\"lpstr\">";
  for (const std::string& n : names) {
    o += "<vt:lpstr>";
    appendData(o, n);
    o += "</vt:lpstr>";
  }
  for (const Title& t : titles) {
    o += "<vt:lpstr>";
    appendData(o, t.app);
    o += "</vt:lpstr>";
  }
  o += "</vt:vector></TitlesOfParts><Company></Company><LinksUpToDate>false</LinksUpToDate>"
       "<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</AppVersion>"
       "</Properties>";
  if (!small("docProps/app.xml", std::move(o))) return false;

  if (!deflater_.drain() || !zip_.close()) {
    setError(error, QStringLiteral("写入工作簿文件失败：%1").arg(zip_.error()));
    return false;
  }
  return true;
}

}  // namespace

bool writeXlsx(const Workbook& book, const QByteArray& path, QString* error) {
  if (book.sheetCount() == 0) {
    // A workbook has at least one sheet.
    Workbook one;
    one.addSheet(QStringLiteral("Sheet1"));
    return Writer(one, path).run(error);
  }
  return Writer(book, path).run(error);
}

}  // namespace workbook::detail
