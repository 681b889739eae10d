/*
 * Escapes text, encodes it as UTF-8 and spells cell references. A range is built from two cells,
 * and a cell from its column name and row.
 */
#include "platform/workbook/xlsx_text.h"

#include <QStringEncoder>

namespace workbook::xlsx {

// Characters needing no escape stay in the run beginning at start, which is copied whole before
// the next replacement or at the end.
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

std::string utf8(const QString& s) {
  std::string out;
  // A UTF-16 unit needs at most three bytes, a surrogate pair four for its two units.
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
      // Encodes the whole text again from the buffer's start, overwriting what the loop wrote.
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

std::string formatField(const QString& s) {
  std::string out = utf8(s);
  if (out.size() > kFormatFieldBytes) {
    // Steps back to the start of a character cut by the limit: 43 three-byte characters make 129
    // bytes, and 126 are kept.
    std::size_t n = kFormatFieldBytes;
    while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;
    out.resize(n);
  }
  return out;
}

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

}  // namespace workbook::xlsx
