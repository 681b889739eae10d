/*
 * Reduces cell styles to plain format records and writes the package's styles part from them. xfOf
 * turns a Style into an Xf, and effectiveStyle first lets a sheet's default alignments stand in
 * where a style names none. stylesXml then goes over the formats held in xfs_ twice: once to
 * collect the distinct fonts, borders and number formats, and once to write each format as indexes
 * into those lists. The formats keep their order, because a cell refers to its format by position.
 */
#include "platform/workbook/xlsx_styles.h"

#include <algorithm>
#include <array>

#include "platform/workbook/xlsx_text.h"

namespace workbook::xlsx {

namespace {

// The codes are indexes into kLine in stylesXml, so the two must change together. A line kind not
// listed gives 0, which is written as a side without a line.
std::uint8_t lineCode(Line line) {
  switch (line) {
    case Line::Thin: return 1;
    case Line::Medium: return 2;
    case Line::Thick: return 5;
    default: return 0;
  }
}

}  // namespace

// What a style leaves unset becomes a plain value, so a style with bold unset and one with bold
// false give the same Xf.
Xf xfOf(const Style& s) {
  Xf x;
  if (s.fontName) x.fontName = formatField(*s.fontName);
  // A size outside 1 to 409 is dropped rather than clamped: 410 leaves the size an Xf starts with.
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

Style effectiveStyle(const Sheet& sheet, const Style& s) {
  Style e = s;
  // Only an alignment that is unset takes the sheet's default. A style that names HAlign::General
  // counts as set and keeps it.
  if (!e.vAlign && sheet.defaultVAlign()) e.vAlign = sheet.defaultVAlign();
  if (!e.hAlign && sheet.defaultHAlign()) e.hAlign = sheet.defaultHAlign();
  return e;
}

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
    // Taken before the push_back, which may invalidate the iterator. For a font not found, the
    // distance to the end is the list's old size, which is just the index it is about to get.
    // Borders and number formats below work the same way.
    fontOf[i] = int(fi - fonts.begin());
    if (fi == fonts.end()) fonts.push_back(f);
    const std::array<std::uint8_t, 4> b{x.left, x.right, x.top, x.bottom};
    auto bi = std::find(borders.begin(), borders.end(), b);
    borderOf[i] = int(bi - borders.begin());
    if (bi == borders.end()) borders.push_back(b);
    numOf[i] = x.numFmt;
    if (x.numFmt == 0 && !x.numFormat.empty()) {
      auto ni = std::find(numFormats.begin(), numFormats.end(), x.numFormat);
      // Numbers below 164 are left to built-in formats such as 2 and 49. The third distinct format
      // text gets 164 + 2 = 166.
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
      // Must give the same number as numOf above, since that is how a format finds its text.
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
  // The fills are fixed: spreadsheet programs expect these two at the head of the list, and every
  // format below uses fill 0, the empty one.
  o += "</fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
       "<fill><patternFill patternType=\"gray125\"/></fill></fills><borders count=\"";
  appendInt(o, long(borders.size()));
  o += "\">";
  // Indexed by the codes of lineCode. The null entries are not reached: 0 is handled before the
  // lookup, and lineCode gives no 3 or 4.
  static const char* const kLine[] = {nullptr, "thin", "medium", nullptr, nullptr, "thick"};
  for (const auto& b : borders) {
    o += "<border>";
    // The same order as the array b filled above: left, right, top, bottom.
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
  // The one base format uses font 0 and border 0, which are those of the first format in xfs_.
  // Every cell format refers to it through xfId 0.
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
    // Index 0 is what the base format already has, so only a higher one is marked as applied.
    if (numOf[i] > 0) o += " applyNumberFormat=\"1\"";
    if (fontOf[i] > 0) o += " applyFont=\"1\"";
    if (borderOf[i] > 0) o += " applyBorder=\"1\"";
    // The two differ for bottom alignment alone: code 3 without wrap or horizontal alignment is
    // marked as applied, yet the element closes without an alignment child.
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
    // Bottom has no name in kV, so a wrapped, bottom-aligned format writes wrapText and no
    // vertical attribute.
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

}  // namespace workbook::xlsx
