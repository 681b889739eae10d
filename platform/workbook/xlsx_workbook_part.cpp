/*
 * Builds the workbook's XML, which lists its sheets and print titles, and the relationships that
 * lead from it to the other parts. The names and titles are gathered once by sheetNames and handed
 * to workbookXml, which looks them up by sheet position, so both need the same book with its
 * sheets unchanged. The two XML texts share no state but must agree on the relationship ids.
 */
#include "platform/workbook/xlsx_workbook_part.h"

#include <algorithm>

#include "platform/workbook/xlsx_text.h"

namespace workbook::xlsx {

namespace {

// How a sheet name stands in a reference: quoted, with its apostrophes
// doubled, unless it is all letters, digits, "_" and ".".
std::string quotedName(const std::string& name) {
  // Bytes of non-ASCII characters fall outside these ranges, so a Chinese name is quoted. O'Neil
  // becomes 'O''Neil'.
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

}  // namespace

SheetNames sheetNames(const Workbook& book) {
  const int sheetCount = book.sheetCount();
  SheetNames out;
  std::vector<std::string>& names = out.names;
  for (int i = 0; i < sheetCount; ++i) names.push_back(utf8(book.sheet(i).name()));
  std::vector<PrintTitle>& titles = out.titles;
  for (int i = 0; i < sheetCount; ++i) {
    const auto [rf, rl] = book.sheet(i).repeatRows();
    // A first row below 1 means the sheet repeats no rows.
    if (rf < 1) continue;
    const std::string q = quotedName(names[std::size_t(i)]);
    // For rows 1 to 2 of a sheet Data, app is Data!Print_Titles and formula is Data!$1:$2. The
    // sheet's position is kept because sorting separates the titles from sheet order.
    PrintTitle t{{}, q + "!Print_Titles", q + "!$" + std::to_string(rf) + ":$" + std::to_string(rl), i};
    t.key = t.app;
    // Lower-cases ASCII letters only, so the order ignores their case; titles with equal keys stay
    // in sheet order.
    for (char& c : t.key)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    titles.push_back(std::move(t));
  }
  std::stable_sort(titles.begin(), titles.end(),
                   [](const PrintTitle& a, const PrintTitle& b) { return a.key < b.key; });
  return out;
}

std::string workbookRelsXml(int sheetCount, bool hasStrings) {
  std::string o = kXmlDeclaration;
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
  // Sheets come first so that sheet i gets rId i + 1, the id workbookXml gives it. With three
  // sheets the theme is rId4, the styles rId5 and the shared strings, if any, rId6.
  for (int i = 0; i < sheetCount; ++i) relationship("worksheet", "worksheets/sheet" + std::to_string(i + 1) + ".xml");
  relationship("theme", "theme/theme1.xml");
  relationship("styles", "styles.xml");
  if (hasStrings) relationship("sharedStrings", "sharedStrings.xml");
  o += "</Relationships>";
  return o;
}

std::string workbookXml(const Workbook& book, const SheetNames& sheets, int firstVisible) {
  const int sheetCount = book.sheetCount();
  const std::vector<std::string>& names = sheets.names;
  const std::vector<PrintTitle>& titles = sheets.titles;
  std::string o = kXmlDeclaration;
  o += "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
       "<fileVersion appName=\"xl\" lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/>"
       "<workbookPr defaultThemeVersion=\"124226\"/><bookViews>"
       "<workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" windowHeight=\"9660\"";
  // Both attributes count sheets from 0 and default to 0, so they are left out when the first
  // sheet is the one shown.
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
    if (book.sheet(i).hidden()) o += " state=\"hidden\"";
    o += " r:id=\"rId";
    appendInt(o, i + 1);
    o += "\"/>";
  }
  o += "</sheets>";
  if (!titles.empty()) {
    o += "<definedNames>";
    for (const PrintTitle& t : titles) {
      o += "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"";
      // Counts from 0, unlike sheetId above, which starts at 1.
      appendInt(o, t.sheet);
      o += "\">";
      // The formula holds the sheet's name, so an ampersand there must be escaped.
      appendData(o, t.formula);
      o += "</definedName>";
    }
    o += "</definedNames>";
  }
  o += "<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
  return o;
}

}  // namespace workbook::xlsx
