#include "platform/workbook/xlsx_writer.h"

#include <ctime>
#include <exception>
#include <new>
#include <system_error>
#include <string>
#include <vector>

#include "platform/workbook/deflate_pool.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/xlsx_shared_strings.h"
#include "platform/workbook/xlsx_styles.h"
#include "platform/workbook/xlsx_text.h"
#include "platform/workbook/xlsx_theme.h"
#include "platform/workbook/xlsx_workbook_part.h"
#include "platform/workbook/xlsx_worksheet.h"
#include "platform/workbook/xlsx_zip.h"

namespace workbook {

namespace xlsx {

namespace {

// The package: its parts built in the order it lists them and handed to the
// deflating threads, which write them into the zip container.
class Packager {
 public:
  Packager(const Workbook& book, files::WholeFile& out) : book_(book), zip_(out) {}
  // The one way every save ends, a part that failed as much as a finished
  // package: the threads end here, before the plans, the texts and their
  // numbers that they read go.
  ~Packager() {
    pool_.stop();
    strings_.wait();
  }
  Packager(const Packager&) = delete;
  Packager& operator=(const Packager&) = delete;
  bool run(QString* error);

 private:
  const Workbook& book_;
  ZipWriter zip_;
  Formats formats_;
  // Every text cell of every sheet in order, and its shared-string number
  // (-1 for a text that is no value), numbered once every sheet is checked
  // so the sheets are written without reading the texts again.
  std::vector<const QString*> texts_;
  std::vector<int> textIds_;
  SharedStrings strings_;
  ColumnNames cols_;
  bool hasStrings_ = false;  // any text value in any sheet, once numbered
  std::vector<SheetPlan> plans_;
  DeflatePool pool_{zip_};
};

bool Packager::run(QString* error) {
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
  if (!planSheets(book_, plans_, texts_, error)) return false;
  if (!strings_.number(texts_, textIds_)) {
    setError(error, tooLongText(book_, plans_, texts_, textIds_));
    return false;
  }
  hasStrings_ = !strings_.empty();
  if (strings_.nulLedTexts() > 0)
    for (int i = 0; i < book_.sheetCount(); ++i)
      plans_[std::size_t(i)].cells = writtenCells(book_.sheet(i), plans_[std::size_t(i)]);

  auto small = [&](const char* name, std::string text) {
    Part part(pool_, name);
    part.text = std::move(text);
    if (part.finish()) return true;
    setError(error, QStringLiteral("写入工作簿文件失败：%1").arg(zip_.error()));
    return false;
  };

  // The names, and the print titles as the workbook defines them.
  const int sheetCount = book_.sheetCount();
  const SheetNames sheets = sheetNames(book_);
  const std::vector<std::string>& names = sheets.names;
  const std::vector<PrintTitle>& titles = sheets.titles;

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

  if (!small("xl/_rels/workbook.xml.rels", workbookRelsXml(sheetCount, hasStrings_))) return false;

  for (int i = 0; i < sheetCount; ++i) {
    SheetPlan& plan = plans_[std::size_t(i)];
    if (!writeWorksheet(book_.sheet(i), i, i == firstVisible, plan, textIds_.data() + plan.firstText, formats_, cols_,
                        pool_)) {
      setError(error, QStringLiteral("写入工作簿文件失败：%1").arg(zip_.error()));
      return false;
    }
  }

  if (!small("xl/workbook.xml", workbookXml(book_, sheets, firstVisible))) return false;

  if (hasStrings_) {
    // Handed over in pieces, so a big table's strings are deflated on all
    // the threads at once rather than on one while the writer waits.
    const std::string xml = strings_.xml();
    Part part(pool_, "xl/sharedStrings.xml");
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
  if (!small("xl/theme/theme1.xml", detail::kThemeXml)) return false;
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
  for (const PrintTitle& t : titles) {
    o += "<vt:lpstr>";
    appendData(o, t.app);
    o += "</vt:lpstr>";
  }
  o += "</vt:vector></TitlesOfParts><Company></Company><LinksUpToDate>false</LinksUpToDate>"
       "<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</AppVersion>"
       "</Properties>";
  if (!small("docProps/app.xml", std::move(o))) return false;

  if (!pool_.drain() || !zip_.close()) {
    setError(error, QStringLiteral("写入工作簿文件失败：%1").arg(zip_.error()));
    return false;
  }
  return true;
}

}  // namespace

}  // namespace xlsx

namespace detail {

bool writeXlsx(const Workbook& book, files::WholeFile& out, QString* error) {
  // What the writer or a piece of its work on another thread throws (no
  // memory for a big sheet's text) fails this save, not the program: every
  // thread has ended with the packager.
  try {
    if (book.sheetCount() == 0) {
      // A workbook has at least one sheet.
      Workbook one;
      one.addSheet(QStringLiteral("Sheet1"));
      return xlsx::Packager(one, out).run(error);
    }
    return xlsx::Packager(book, out).run(error);
  } catch (const std::bad_alloc&) {
    xlsx::setError(error, QStringLiteral("内存不足"));
  } catch (const std::system_error&) {
    // A thread that cannot start: the system has no room for one now.
    xlsx::setError(error, QStringLiteral("系统资源不足，无法写入工作簿文件"));
  } catch (const std::exception&) {
    xlsx::setError(error, QStringLiteral("写入工作簿文件时程序出错"));
  }
  return false;
}

}  // namespace detail

}  // namespace workbook
