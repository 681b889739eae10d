#include <QDir>
#include <QFile>
#include <QHash>

#include <cstring>
#include <freexl.h>
#include <pugixml.hpp>
#include <zip.h>

#include "platform/workbook/workbook.h"

namespace workbook {

namespace {

struct SheetData {
  QString name;
  bool hidden = false;
  QHash<qint64, QVariant> cells;
  int rows = 0;
  int cols = 0;

  void put(int row, int col, QVariant value) {
    if (row < 1 || col < 1) return;
    if (value.metaType().id() == QMetaType::QString && value.toString().isEmpty()) return;
    cells.insert((qint64(row) << 16) | col, std::move(value));
    rows = std::max(rows, row);
    cols = std::max(cols, col);
  }
};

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

class Zip {
 public:
  explicit Zip(const QString& path) {
    int err = 0;
    z_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
  }
  ~Zip() {
    if (z_) zip_discard(z_);
  }
  bool ok() const { return z_ != nullptr; }
  bool has(const QString& name) const { return zip_name_locate(z_, name.toUtf8().constData(), 0) >= 0; }
  bool read(const QString& name, QByteArray* out) const {
    const zip_int64_t index = zip_name_locate(z_, name.toUtf8().constData(), 0);
    if (index < 0) return false;
    zip_stat_t st;
    if (zip_stat_index(z_, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    zip_file_t* f = zip_fopen_index(z_, zip_uint64_t(index), 0);
    if (!f) return false;
    out->resize(qsizetype(st.size));
    zip_int64_t done = 0;
    while (done < zip_int64_t(st.size)) {
      const zip_int64_t n = zip_fread(f, out->data() + done, st.size - zip_uint64_t(done));
      if (n <= 0) break;
      done += n;
    }
    zip_fclose(f);
    return done == zip_int64_t(st.size);
  }

 private:
  zip_t* z_ = nullptr;
};

bool parseXml(const Zip& zip, const QString& name, QByteArray* buffer, pugi::xml_document* doc) {
  if (!zip.read(name, buffer)) return false;
  return bool(doc->load_buffer_inplace(buffer->data(), size_t(buffer->size()),
                                       pugi::parse_default | pugi::parse_ws_pcdata));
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

QHash<QString, Rel> readRels(const Zip& zip, const QString& relsName, const QString& baseFolder) {
  QHash<QString, Rel> rels;
  QByteArray buffer;
  pugi::xml_document doc;
  if (!parseXml(zip, relsName, &buffer, &doc)) return rels;
  for (pugi::xml_node r : child(doc, "Relationships").children()) {
    if (!is(r, "Relationship")) continue;
    rels.insert(QString::fromUtf8(r.attribute("Id").value()),
                {QString::fromUtf8(r.attribute("Type").value()),
                 resolveTarget(baseFolder, QString::fromUtf8(r.attribute("Target").value()))});
  }
  return rels;
}

bool readSheetXml(const Zip& zip, const QString& part, const QStringList& shared, SheetData* sheet) {
  QByteArray buffer;
  pugi::xml_document doc;
  if (!parseXml(zip, part, &buffer, &doc)) return false;
  const pugi::xml_node data = child(child(doc, "worksheet"), "sheetData");
  int rowNo = 0;
  for (pugi::xml_node row : data.children()) {
    if (!is(row, "row")) continue;
    const pugi::xml_attribute r = row.attribute("r");
    rowNo = r ? r.as_int() : rowNo + 1;
    int colNo = 0;
    for (pugi::xml_node c : row.children()) {
      if (!is(c, "c")) continue;
      const pugi::xml_attribute ref = c.attribute("r");
      if (ref) {
        const auto rc = parseCellName(QString::fromUtf8(ref.value()));
        if (!rc) continue;
        colNo = rc->second;
        if (rc->first != rowNo) rowNo = rc->first;
      } else {
        ++colNo;
      }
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
      }
      sheet->put(rowNo, colNo, std::move(value));
    }
  }
  return true;
}

bool readXlsx(const QString& path, std::vector<SheetData>* sheets, QString* error) {
  Zip zip(path);
  const QString bad = QStringLiteral("文件“%1”不是有效的 Excel 工作簿").arg(QDir::toNativeSeparators(path));
  if (!zip.ok()) {
    setError(error, bad);
    return false;
  }
  QString bookPart = QStringLiteral("xl/workbook.xml");
  for (const Rel& rel : readRels(zip, QStringLiteral("_rels/.rels"), QString())) {
    if (rel.type.endsWith(QLatin1String("/officeDocument"))) {
      bookPart = rel.target;
      break;
    }
  }
  const int slash = int(bookPart.lastIndexOf(u'/'));
  const QString bookFolder = slash < 0 ? QString() : bookPart.left(slash);
  const QString relsName = (slash < 0 ? QString() : bookFolder + u'/') + QStringLiteral("_rels/") +
                           bookPart.mid(slash + 1) + QStringLiteral(".rels");
  const QHash<QString, Rel> rels = readRels(zip, relsName, bookFolder);

  QStringList shared;
  for (const Rel& rel : rels) {
    if (!rel.type.endsWith(QLatin1String("/sharedStrings"))) continue;
    QByteArray buffer;
    pugi::xml_document doc;
    if (!parseXml(zip, rel.target, &buffer, &doc)) {
      setError(error, bad);
      return false;
    }
    for (pugi::xml_node si : child(doc, "sst").children())
      if (is(si, "si")) shared << stringItem(si);
  }

  QByteArray buffer;
  pugi::xml_document book;
  if (!parseXml(zip, bookPart, &buffer, &book)) {
    setError(error, bad);
    return false;
  }
  for (pugi::xml_node s : child(child(book, "workbook"), "sheets").children()) {
    if (!is(s, "sheet")) continue;
    const auto rel = rels.find(relId(s));
    // Chart sheets and dialogue sheets carry no cells to read.
    if (rel == rels.end() || !rel->type.endsWith(QLatin1String("/worksheet"))) continue;
    SheetData sheet;
    sheet.name = unescapeOoxml(QString::fromUtf8(s.attribute("name").value()));
    const QByteArray state = s.attribute("state").value();
    sheet.hidden = state == "hidden" || state == "veryHidden";
    if (!readSheetXml(zip, rel->target, shared, &sheet)) {
      setError(error, bad + QStringLiteral("（工作表“%1”无法读取）").arg(sheet.name));
      return false;
    }
    sheets->push_back(std::move(sheet));
  }
  return true;
}

// ------------------------------------------------------------------- .xls

bool readXls(const QString& path, std::vector<SheetData>* sheets, QString* error) {
  const void* handle = nullptr;
  const QString bad = QStringLiteral("文件“%1”不是有效的 Excel 工作簿").arg(QDir::toNativeSeparators(path));
  if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
    if (handle) freexl_close(handle);
    setError(error, bad);
    return false;
  }
  unsigned int info = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
    freexl_close(handle);
    setError(error, QStringLiteral("文件“%1”有密码保护，无法读取").arg(QDir::toNativeSeparators(path)));
    return false;
  }
  unsigned int count = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
    freexl_close(handle);
    setError(error, bad);
    return false;
  }
  for (unsigned int i = 0; i < count; ++i) {
    SheetData sheet;
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, (unsigned short)i, &name) == FREEXL_OK && name)
      sheet.name = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(handle, (unsigned short)i) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) {
      freexl_close(handle);
      setError(error, bad);
      return false;
    }
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) continue;
        QVariant value;
        switch (v.type) {
          case FREEXL_CELL_INT: value = double(v.value.int_value); break;
          case FREEXL_CELL_DOUBLE: value = v.value.double_value; break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME:
            value = QString::fromUtf8(v.value.text_value);
            break;
          default: continue;
        }
        sheet.put(int(r) + 1, int(c) + 1, std::move(value));
      }
    }
    sheets->push_back(std::move(sheet));
  }
  freexl_close(handle);
  return true;
}

}  // namespace

struct WorkbookReader::Data {
  std::vector<SheetData> sheets;
};

WorkbookReader::WorkbookReader() : d_(std::make_unique<Data>()) {}
WorkbookReader::~WorkbookReader() = default;

bool WorkbookReader::open(const QString& path, QString* error) {
  d_->sheets.clear();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    setError(error, QStringLiteral("无法打开文件“%1”：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
    return false;
  }
  const QByteArray head = f.read(8);
  f.close();
  std::vector<SheetData> sheets;
  bool ok = false;
  if (head.startsWith("PK\x03\x04")) {
    ok = readXlsx(path, &sheets, error);
  } else if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
    ok = readXls(path, &sheets, error);
  } else {
    setError(error, QStringLiteral("文件“%1”不是 Excel 工作簿").arg(QDir::toNativeSeparators(path)));
  }
  if (ok) d_->sheets = std::move(sheets);
  return ok;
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

int WorkbookReader::rowCount(int sheet) const {
  return sheet >= 0 && sheet < sheetCount() ? d_->sheets[size_t(sheet)].rows : 0;
}

int WorkbookReader::colCount(int sheet) const {
  return sheet >= 0 && sheet < sheetCount() ? d_->sheets[size_t(sheet)].cols : 0;
}

QVariant WorkbookReader::cell(int sheet, int row, int col) const {
  if (sheet < 0 || sheet >= sheetCount() || row < 1 || col < 1) return {};
  return d_->sheets[size_t(sheet)].cells.value((qint64(row) << 16) | col);
}

}  // namespace workbook
