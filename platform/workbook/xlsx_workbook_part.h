#pragma once
// The workbook part of the .xlsx package and its relationships: the sheets
// by name, the active one, the print titles. Only for the package's writer.
#include <string>
#include <vector>

#include "platform/workbook/workbook.h"

namespace workbook::xlsx {

// A sheet's print titles as the workbook defines them; the document
// properties list them too.
struct PrintTitle {
  std::string key, app, formula;
  int sheet;
};

// The sheets' names, and their print titles in the order the workbook
// defines them.
struct SheetNames {
  std::vector<std::string> names;
  std::vector<PrintTitle> titles;
};
SheetNames sheetNames(const Workbook& book);

// xl/_rels/workbook.xml.rels
std::string workbookRelsXml(int sheetCount, bool hasStrings);
// xl/workbook.xml; firstVisible is the sheet it opens on.
std::string workbookXml(const Workbook& book, const SheetNames& sheets, int firstVisible);

}  // namespace workbook::xlsx
