#pragma once
// What every part of the .xlsx package is written with: the format's limits,
// numbers and escaped text appended to the XML, cell references. Only for
// the package's writer.
#include <QString>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace workbook::xlsx {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxCols = 16384;
inline constexpr int kMaxCellText = 32767;
inline constexpr double kDefaultColumnWidth = 8.43;
inline constexpr double kDefaultRowHeight = 15.0;
// A format's font name and number format are kept to this many bytes, as
// the spreadsheet program's format records keep them.
inline constexpr std::size_t kFormatFieldBytes = 127;

inline constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

inline void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

inline void appendInt(std::string& out, long long v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// A number as the C format "%.16G" prints it: 16 significant digits, the
// exponent form for very large and very small values.
// At most kNumberRoom bytes go to `to`; returns the end.
inline constexpr std::size_t kNumberRoom = 40;
inline char* putDouble(char* to, double v) {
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

inline void appendDouble(std::string& out, double v) {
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

// XML text: & < > escaped, and the quote too inside an attribute value.
void appendEscaped(std::string& out, std::string_view s, bool attribute);
inline void appendData(std::string& out, std::string_view s) { appendEscaped(out, s, false); }
inline void appendAttr(std::string& out, std::string_view s) { appendEscaped(out, s, true); }

std::string utf8(const QString& s);

// Kept to kFormatFieldBytes, without splitting a character.
std::string formatField(const QString& s);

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

void appendCell(std::string& out, ColumnNames& cols, int row, int col);
void appendRange(std::string& out, ColumnNames& cols, int r1, int c1, int r2, int c2);

}  // namespace workbook::xlsx
