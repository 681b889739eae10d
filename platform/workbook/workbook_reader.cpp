#include <QDir>
#include <QFile>
#include <QHash>

#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <zip.h>

#include "platform/workbook/number_text.h"
#include "platform/workbook/reader_parts.h"
#include "platform/workbook/workbook.h"

namespace workbook::detail {

namespace {

void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

// ------------------------------------------------------------------ .xlsx

const char* localName(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

bool is(const pugi::xml_node& node, const char* local) {
  return node.type() == pugi::node_element && std::strcmp(localName(node.name()), local) == 0;
}

pugi::xml_node child(const pugi::xml_node& node, const char* local) {
  for (pugi::xml_node c : node.children())
    if (is(c, local)) return c;
  return {};
}

// Attribute "r:id" whatever prefix the file binds to the relationships name space.
QString relId(const pugi::xml_node& node) {
  for (pugi::xml_attribute a : node.attributes()) {
    const char* colon = std::strchr(a.name(), ':');
    if (colon && std::strcmp(colon + 1, "id") == 0) return QString::fromUtf8(a.value());
  }
  return {};
}

// Characters the file format cannot hold directly are written as _xHHHH_.
QString unescapeOoxml(const QString& s) {
  if (!s.contains(QLatin1String("_x"))) return s;
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
      bool ok = false;
      const uint code = s.mid(i + 2, 4).toUInt(&ok, 16);
      if (ok) {
        out += QChar(char16_t(code));
        i += 6;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

QString textOf(const pugi::xml_node& t) { return QString::fromUtf8(t.child_value()); }

// Text of a shared string item or inline string: its plain text, or its rich
// text runs joined; phonetic guides are not part of the value.
QString stringItem(const pugi::xml_node& si) {
  QString text;
  for (pugi::xml_node c : si.children()) {
    if (is(c, "t")) {
      text += textOf(c);
    } else if (is(c, "r")) {
      for (pugi::xml_node t : c.children())
        if (is(t, "t")) text += textOf(t);
    }
  }
  return unescapeOoxml(text);
}

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

enum class PartRead { Ok, Missing, Broken };

class Zip {
 public:
  explicit Zip(const QString& path) {
    int err = 0;
    z_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
  }
  // The archive reads the bytes in place; they must outlive it.
  explicit Zip(const QByteArray& bytes) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &err);
    if (src) {
      z_ = zip_open_from_source(src, ZIP_RDONLY, &err);
      if (!z_) zip_source_free(src);
    }
    zip_error_fini(&err);
  }
  ~Zip() {
    if (z_) zip_discard(z_);
  }
  Zip(const Zip&) = delete;
  Zip& operator=(const Zip&) = delete;
  bool ok() const { return z_ != nullptr; }

  // Streams the part in, never past kPartCap bytes whatever the archive
  // declares: a few hundred bytes may claim a terabyte.
  PartRead read(const QString& name, QByteArray* out) const {
    out->clear();
    const zip_int64_t index = zip_name_locate(z_, name.toUtf8().constData(), 0);
    if (index < 0) return PartRead::Missing;
    zip_stat_t st;
    if (zip_stat_index(z_, zip_uint64_t(index), 0, &st) != 0) return PartRead::Broken;
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(kPartCap)) return PartRead::Broken;
    zip_file_t* f = zip_fopen_index(z_, zip_uint64_t(index), 0);
    if (!f) return PartRead::Broken;
    char chunk[64 * 1024];
    PartRead result = PartRead::Ok;
    for (;;) {
      const zip_int64_t n = zip_fread(f, chunk, sizeof chunk);
      if (n < 0) {
        result = PartRead::Broken;
        break;
      }
      if (n == 0) break;
      if (out->size() + n > kPartCap) {
        result = PartRead::Broken;
        break;
      }
      out->append(chunk, qsizetype(n));
    }
    zip_fclose(f);
    if (result != PartRead::Ok) out->clear();
    return result;
  }

 private:
  zip_t* z_ = nullptr;
};

PartRead parseXml(const Zip& zip, const QString& name, QByteArray* buffer, pugi::xml_document* doc) {
  const PartRead read = zip.read(name, buffer);
  if (read != PartRead::Ok) return read;
  const bool parsed = bool(doc->load_buffer_inplace(buffer->data(), size_t(buffer->size()),
                                                    pugi::parse_default | pugi::parse_ws_pcdata));
  return parsed ? PartRead::Ok : PartRead::Broken;
}

// Part name a relationship points at, seen from the folder of the part that
// owns the relationship.
QString resolveTarget(const QString& baseFolder, const QString& target) {
  if (target.startsWith(u'/')) return QDir::cleanPath(target.mid(1));
  return QDir::cleanPath(baseFolder.isEmpty() ? target : baseFolder + u'/' + target);
}

struct Rel {
  QString type, target;
};

// A missing relationships part is an empty one; a damaged one is a broken file.
bool readRels(const Zip& zip, const QString& relsName, const QString& baseFolder, QHash<QString, Rel>* rels) {
  QByteArray buffer;
  pugi::xml_document doc;
  const PartRead read = parseXml(zip, relsName, &buffer, &doc);
  if (read == PartRead::Missing) return true;
  if (read == PartRead::Broken) return false;
  for (pugi::xml_node r : child(doc, "Relationships").children()) {
    if (!is(r, "Relationship")) continue;
    rels->insert(QString::fromUtf8(r.attribute("Id").value()),
                 {QString::fromUtf8(r.attribute("Type").value()),
                  resolveTarget(baseFolder, QString::fromUtf8(r.attribute("Target").value()))});
  }
  return true;
}

// A row number as written: digits within the sheet, else nothing.
std::optional<int> rowNumber(const char* text) {
  bool ok = false;
  const qlonglong n = QByteArray(text).toLongLong(&ok);
  if (!ok || n < 1 || n > kMaxRows) return std::nullopt;
  return int(n);
}

// False when the part is damaged or numbers a row or column outside a sheet.
Line lineOf(const pugi::xml_node& side) {
  const QByteArray style = side.attribute("style").value();
  if (!side || style.isEmpty() || style == "none") return Line::None;
  if (style == "medium") return Line::Medium;
  if (style == "thick") return Line::Thick;
  return Line::Thin;
}

// What the reader keeps of each cell format (cellXfs) of the styles part:
// its packed lines, and its number format code, empty for the general one.
struct XfFormats {
  std::vector<quint8> borders;
  std::vector<QString> numberFormats;
};

XfFormats readXfFormats(const Zip& zip, const QString& part) {
  XfFormats xfs;
  QByteArray buffer;
  pugi::xml_document doc;
  if (parseXml(zip, part, &buffer, &doc) != PartRead::Ok) return xfs;
  const pugi::xml_node sheet = child(doc, "styleSheet");
  std::vector<quint8> borders;
  for (pugi::xml_node b : child(sheet, "borders").children()) {
    if (!is(b, "border")) continue;
    quint8 packed = 0;
    int shift = 0;
    for (const char* side : {"left", "right", "top", "bottom"}) {
      packed |= quint8(int(lineOf(child(b, side))) << shift);
      shift += 2;
    }
    borders.push_back(packed);
  }
  QHash<unsigned, QString> ownFormats;
  for (pugi::xml_node f : child(sheet, "numFmts").children())
    if (is(f, "numFmt"))
      ownFormats.insert(f.attribute("numFmtId").as_uint(), QString::fromUtf8(f.attribute("formatCode").value()));
  for (pugi::xml_node xf : child(sheet, "cellXfs").children()) {
    if (!is(xf, "xf")) continue;
    const unsigned id = xf.attribute("borderId").as_uint();
    xfs.borders.push_back(id < borders.size() ? borders[id] : 0);
    const unsigned fmt = xf.attribute("numFmtId").as_uint();
    QString code = ownFormats.value(fmt, builtInNumberFormat(fmt));
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) code.clear();
    xfs.numberFormats.push_back(code);
  }
  return xfs;
}

bool readSheetXml(const Zip& zip, const QString& part, const QStringList& shared, const XfFormats& xfs,
                  SheetData* sheet) {
  QByteArray buffer;
  pugi::xml_document doc;
  if (parseXml(zip, part, &buffer, &doc) != PartRead::Ok) return false;
  const pugi::xml_node worksheet = child(doc, "worksheet");
  for (pugi::xml_node m : child(worksheet, "mergeCells").children())
    if (is(m, "mergeCell"))
      if (const auto range = CellRange::parse(QString::fromUtf8(m.attribute("ref").value())))
        sheet->merges.push_back(*range);
  const pugi::xml_node data = child(worksheet, "sheetData");
  int rowNo = 0;
  for (pugi::xml_node row : data.children()) {
    if (!is(row, "row")) continue;
    if (const pugi::xml_attribute r = row.attribute("r")) {
      const std::optional<int> n = rowNumber(r.value());
      if (!n) return false;
      rowNo = *n;
    } else {
      if (rowNo >= kMaxRows) return false;
      ++rowNo;
    }
    int colNo = 0;
    for (pugi::xml_node c : row.children()) {
      if (!is(c, "c")) continue;
      const pugi::xml_attribute ref = c.attribute("r");
      if (ref) {
        const auto rc = parseCellName(QString::fromUtf8(ref.value()));
        if (!rc) return false;
        colNo = rc->second;
        rowNo = rc->first;
      } else {
        if (colNo >= kMaxCols) return false;
        ++colNo;
      }
      const pugi::xml_attribute st = c.attribute("s");
      const unsigned xf = st ? st.as_uint() : ~0u;
      if (xf < xfs.borders.size() && xfs.borders[xf] != 0)
        sheet->borders.insert((qint64(rowNo) << 16) | colNo, xfs.borders[xf]);
      const char* type = c.attribute("t").value();
      const pugi::xml_node v = child(c, "v");
      QVariant value;
      if (std::strcmp(type, "s") == 0) {
        if (!v) continue;
        const int index = QByteArray(v.child_value()).trimmed().toInt();
        if (index >= 0 && index < shared.size()) value = shared[index];
      } else if (std::strcmp(type, "inlineStr") == 0) {
        value = stringItem(child(c, "is"));
      } else if (std::strcmp(type, "str") == 0 || std::strcmp(type, "e") == 0 || std::strcmp(type, "d") == 0) {
        if (!v) continue;
        value = unescapeOoxml(textOf(v));
      } else if (std::strcmp(type, "b") == 0) {
        if (!v) continue;
        value = QByteArray(v.child_value()).trimmed() != "0";
      } else {
        if (!v) continue;
        bool ok = false;
        const double d = QByteArray(v.child_value()).trimmed().toDouble(&ok);
        if (!ok) continue;
        value = d;
        if (xf < xfs.numberFormats.size() && !xfs.numberFormats[xf].isEmpty())
          sheet->numberFormats.insert((qint64(rowNo) << 16) | colNo, xfs.numberFormats[xf]);
      }
      sheet->put(rowNo, colNo, std::move(value));
    }
  }
  return true;
}

bool readXlsx(const Zip& zip, const QString& path, std::vector<SheetData>* sheets, QString* error) {
  const QString bad = QStringLiteral("文件“%1”不是有效的 Excel 工作簿").arg(QDir::toNativeSeparators(path));
  if (!zip.ok()) {
    setError(error, bad);
    return false;
  }
  QHash<QString, Rel> packageRels;
  if (!readRels(zip, QStringLiteral("_rels/.rels"), QString(), &packageRels)) {
    setError(error, kBrokenWorkbook);
    return false;
  }
  QString bookPart = QStringLiteral("xl/workbook.xml");
  for (const Rel& rel : packageRels) {
    if (rel.type.endsWith(QLatin1String("/officeDocument"))) {
      bookPart = rel.target;
      break;
    }
  }
  const int slash = int(bookPart.lastIndexOf(u'/'));
  const QString bookFolder = slash < 0 ? QString() : bookPart.left(slash);
  const QString relsName = (slash < 0 ? QString() : bookFolder + u'/') + QStringLiteral("_rels/") +
                           bookPart.mid(slash + 1) + QStringLiteral(".rels");
  QHash<QString, Rel> rels;
  if (!readRels(zip, relsName, bookFolder, &rels)) {
    setError(error, kBrokenWorkbook);
    return false;
  }

  QStringList shared;
  for (const Rel& rel : rels) {
    if (!rel.type.endsWith(QLatin1String("/sharedStrings"))) continue;
    QByteArray buffer;
    pugi::xml_document doc;
    if (parseXml(zip, rel.target, &buffer, &doc) != PartRead::Ok) {
      setError(error, kBrokenWorkbook);
      return false;
    }
    for (pugi::xml_node si : child(doc, "sst").children())
      if (is(si, "si")) shared << stringItem(si);
  }

  XfFormats xfs;
  for (const Rel& rel : rels)
    if (rel.type.endsWith(QLatin1String("/styles"))) xfs = readXfFormats(zip, rel.target);

  QByteArray buffer;
  pugi::xml_document book;
  switch (parseXml(zip, bookPart, &buffer, &book)) {
    case PartRead::Ok: break;
    case PartRead::Missing: setError(error, bad); return false;
    case PartRead::Broken: setError(error, kBrokenWorkbook); return false;
  }
  const pugi::xml_node workbook = child(book, "workbook");
  const QByteArray date1904 = QByteArray(child(workbook, "workbookPr").attribute("date1904").value()).trimmed();
  const bool dates1904 = date1904 == "1" || date1904.compare("true", Qt::CaseInsensitive) == 0;
  const int activeTab = child(child(workbook, "bookViews"), "workbookView").attribute("activeTab").as_int();
  int tab = -1;
  for (pugi::xml_node s : child(workbook, "sheets").children()) {
    if (!is(s, "sheet")) continue;
    ++tab;
    const auto rel = rels.find(relId(s));
    // A sheet the workbook lists without a relationship means a part was lost.
    if (rel == rels.end()) {
      setError(error, kBrokenWorkbook);
      return false;
    }
    // Chart sheets and dialogue sheets carry no cells to read.
    if (!rel->type.endsWith(QLatin1String("/worksheet"))) continue;
    SheetData sheet;
    sheet.name = unescapeOoxml(QString::fromUtf8(s.attribute("name").value()));
    const QByteArray state = s.attribute("state").value();
    sheet.hidden = state == "hidden" || state == "veryHidden";
    sheet.active = tab == activeTab;
    sheet.date1904 = dates1904;
    if (!readSheetXml(zip, rel->target, shared, xfs, &sheet)) {
      setError(error, kBrokenWorkbook);
      return false;
    }
    sheets->push_back(std::move(sheet));
  }
  return true;
}

}  // namespace

void SheetData::put(int row, int col, QVariant value) {
  if (row < 1 || col < 1) return;
  if (value.metaType().id() == QMetaType::QString && value.toString().isEmpty()) return;
  cells.insert((qint64(row) << 16) | col, std::move(value));
  rows = std::max(rows, row);
  cols = std::max(cols, col);
}

QVariant SheetData::at(int row, int col) const { return cells.value((qint64(row) << 16) | col); }

bool readXlsxBytes(const QByteArray& bytes, const QString& path, std::vector<SheetData>* sheets, QString* error) {
  const Zip zip(bytes);
  return readXlsx(zip, path, sheets, error);
}

bool readXlsxFile(const QString& path, std::vector<SheetData>* sheets, QString* error) {
  const Zip zip(path);
  return readXlsx(zip, path, sheets, error);
}

}  // namespace workbook::detail

namespace workbook {

using detail::SheetData;

struct WorkbookReader::Data {
  std::vector<SheetData> sheets;
};

WorkbookReader::WorkbookReader() : d_(std::make_unique<Data>()) {}
WorkbookReader::~WorkbookReader() = default;

namespace {

void report(QString* error, const QString& text) {
  if (error) *error = text;
}

bool readAny(const QString& path, std::vector<SheetData>* sheets, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    report(error, QStringLiteral("无法打开文件“%1”：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
    return false;
  }
  const QByteArray head = f.read(8);
  f.close();
  if (head.startsWith("PK\x03\x04")) return detail::readXlsxFile(path, sheets, error);
  if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
    const QString helper = detail::xlsHelperPath();
    if (helper.isEmpty()) {
      report(error, QStringLiteral("找不到读取 .xls 文件的程序 meet_xls_reader，无法读取“%1”。")
                        .arg(QDir::toNativeSeparators(path)));
      return false;
    }
    const detail::XlsRun run = detail::runXlsHelper(helper, {path}, detail::XlsLimits());
    return detail::takeXlsRun(run, path, sheets, error);
  }
  report(error, QStringLiteral("文件“%1”不是 Excel 工作簿").arg(QDir::toNativeSeparators(path)));
  return false;
}

}  // namespace

bool WorkbookReader::open(const QString& path, QString* error) {
  d_->sheets.clear();
  // A hostile file must cost the caller nothing but a refusal: whatever the
  // reading throws (an allocation above all) ends here.
  try {
    std::vector<SheetData> sheets;
    if (!readAny(path, &sheets, error)) return false;
    d_->sheets = std::move(sheets);
    return true;
  } catch (...) {
    d_->sheets.clear();
    report(error, detail::kBrokenWorkbook);
    return false;
  }
}

QStringList WorkbookReader::sheetNames() const {
  QStringList names;
  for (const SheetData& s : d_->sheets) names << s.name;
  return names;
}

int WorkbookReader::sheetCount() const { return int(d_->sheets.size()); }

bool WorkbookReader::sheetHidden(int sheet) const {
  return sheet >= 0 && sheet < sheetCount() && d_->sheets[size_t(sheet)].hidden;
}

int WorkbookReader::sheetIndex(const QString& name) const {
  for (int i = 0; i < sheetCount(); ++i)
    if (d_->sheets[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int WorkbookReader::activeSheet() const {
  for (size_t i = 0; i < d_->sheets.size(); ++i)
    if (d_->sheets[i].active) return int(i);
  return 0;
}

std::vector<CellRange> WorkbookReader::merges(int sheet) const {
  if (sheet < 0 || sheet >= sheetCount()) return {};
  return d_->sheets[size_t(sheet)].merges;
}

WorkbookReader::Borders WorkbookReader::cellBorders(int sheet, int row, int col) const {
  Borders b;
  if (sheet < 0 || sheet >= sheetCount() || row < 1 || col < 1) return b;
  const quint8 packed = d_->sheets[size_t(sheet)].borders.value((qint64(row) << 16) | col, 0);
  b.left = Line(packed & 3);
  b.right = Line((packed >> 2) & 3);
  b.top = Line((packed >> 4) & 3);
  b.bottom = Line((packed >> 6) & 3);
  return b;
}

QString WorkbookReader::numberFormat(int sheet, int row, int col) const {
  if (sheet < 0 || sheet >= sheetCount() || row < 1 || col < 1) return QStringLiteral("General");
  return d_->sheets[size_t(sheet)].numberFormats.value((qint64(row) << 16) | col, QStringLiteral("General"));
}

bool WorkbookReader::date1904() const { return !d_->sheets.empty() && d_->sheets.front().date1904; }

int WorkbookReader::rowCount(int sheet) const {
  return sheet >= 0 && sheet < sheetCount() ? d_->sheets[size_t(sheet)].rows : 0;
}

int WorkbookReader::colCount(int sheet) const {
  return sheet >= 0 && sheet < sheetCount() ? d_->sheets[size_t(sheet)].cols : 0;
}

QVariant WorkbookReader::cell(int sheet, int row, int col) const {
  if (sheet < 0 || sheet >= sheetCount() || row < 1 || col < 1) return {};
  return d_->sheets[size_t(sheet)].at(row, col);
}

}  // namespace workbook
