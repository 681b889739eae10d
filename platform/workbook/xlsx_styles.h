#pragma once
// The cell formats of the .xlsx package and its styles part. Only for the
// package's writer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/workbook/workbook.h"

namespace workbook::xlsx {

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

Xf xfOf(const Style& s);

// A cell's style with the sheet's default alignments filled in.
Style effectiveStyle(const Sheet& sheet, const Style& s);

// What a sheet's style gives a cell. A cell whose effective style is the
// default one has no format at all: an empty cell without one is not
// written.
struct StyleInfo {
  bool formatted = false;
  Xf xf;
  int id = -1;  // format number, given at its first use in the XML
};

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
  // The style's format number, given at its first use.
  int number(StyleInfo& s) {
    if (s.id < 0) s.id = index(s.xf);
    return s.id;
  }
  // The styles part.
  std::string stylesXml() const;

 private:
  std::vector<Xf> xfs_;
  std::unordered_map<Xf, int, XfHash> ids_;
};

}  // namespace workbook::xlsx
