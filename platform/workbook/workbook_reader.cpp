#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>
#include <optional>
#include <pugixml.hpp>
#include <unistd.h>
#include <zip.h>

#include "platform/files/reading.h"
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

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// A value of the file quoted in a message, cut short: a damaged file can
// hold megabytes where a few characters belong.
QString quoted(const QString& raw) {
  constexpr qsizetype kShown = 32;
  if (raw.size() <= kShown) return raw;
  return raw.left(raw[kShown - 1].isHighSurrogate() ? kShown - 1 : kShown) + QStringLiteral("…");
}

enum class PartRead { Ok, Missing, Broken, TooLarge, Stopped };

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A part name as the package format compares names: its %-escapes decoded,
// then ASCII letters without case. A spreadsheet program finds
// "xl/worksheets/Sheet1.xml" where a relationship says "sheet1.xml", and
// takes "sheet%31.xml" for "sheet1.xml"; a "%" that begins no escape stands
// for itself.
QByteArray partKey(const QByteArray& name) {
  QByteArray key;
  key.reserve(name.size());
  for (qsizetype i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '%' && i + 2 < name.size()) {
      const int hi = hexDigit(name[i + 1]), lo = hexDigit(name[i + 2]);
      if (hi >= 0 && lo >= 0) {
        c = char(hi * 16 + lo);
        i += 2;
      }
    }
    key += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  return key;
}

class Zip {
 public:
  // Reads the file open on `file` (a plain file), never opening its name
  // again: what stands there by now may be a pipe that nobody writes.
  explicit Zip(const QFile& file) {
    int err = 0;
    const int fd = ::dup(file.handle());
    if (fd >= 0) {
      z_ = zip_fdopen(fd, ZIP_RDONLY, &err);
      // Taken by the archive when it opens, and left to its caller when not.
      if (!z_) ::close(fd);
    }
    index();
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
    index();
  }
  ~Zip() {
    if (z_) zip_discard(z_);
  }
  Zip(const Zip&) = delete;
  Zip& operator=(const Zip&) = delete;
  bool ok() const { return z_ != nullptr; }

  // The name, as the archive holds it, of the first entry whose part an
  // earlier entry holds already under a name the package format takes for
  // the same (the same name, or one of other case or %-escapes); empty when
  // none. Which copy is the part cannot be known, and a spreadsheet program
  // may take the other one.
  const QString& heldTwice() const { return heldTwice_; }

  // Streams the part to `sink` a piece at a time, never past `cap` bytes
  // whatever the archive declares: a few hundred bytes may claim a
  // terabyte. A sink that returns false stops the reading (Stopped).
  template <typename Sink>
  PartRead stream(const QString& name, qint64 cap, Sink&& sink) const {
    const zip_int64_t index = locate(name);
    if (index < 0) return PartRead::Missing;
    zip_stat_t st;
    if (zip_stat_index(z_, zip_uint64_t(index), 0, &st) != 0) return PartRead::Broken;
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(cap)) return PartRead::TooLarge;
    zip_file_t* f = zip_fopen_index(z_, zip_uint64_t(index), 0);
    if (!f) return PartRead::Broken;
    char chunk[64 * 1024];
    PartRead result = PartRead::Ok;
    qint64 total = 0;
    for (;;) {
      const zip_int64_t n = zip_fread(f, chunk, sizeof chunk);
      if (n < 0) {
        result = PartRead::Broken;
        break;
      }
      if (n == 0) break;
      if ((total += n) > cap) {
        result = PartRead::TooLarge;
        break;
      }
      if (!sink(chunk, std::size_t(n))) {
        result = PartRead::Stopped;
        break;
      }
    }
    zip_fclose(f);
    return result;
  }

  // The part's size as the archive declares it (0 when it has none): what
  // a read's progress counts toward.
  qint64 declaredSize(const QString& name) const {
    const zip_int64_t index = locate(name);
    zip_stat_t st;
    if (index < 0 || zip_stat_index(z_, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return 0;
    return qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(kPartCap)));
  }

  // The whole part, for the small ones read into a document.
  PartRead read(const QString& name, QByteArray* out) const {
    out->clear();
    const PartRead result = stream(name, kWholePartCap, [out](const char* data, std::size_t n) {
      out->append(data, qsizetype(n));
      return true;
    });
    if (result != PartRead::Ok) out->clear();
    return result;
  }

 private:
  // Each part's entry under its key, found once for every look-up.
  void index() {
    if (!z_) return;
    const zip_int64_t n = zip_get_num_entries(z_, 0);
    entries_.reserve(qsizetype(std::min<zip_int64_t>(n, 1 << 16)));
    for (zip_int64_t i = 0; i < n; ++i) {
      const char* name = zip_get_name(z_, zip_uint64_t(i), 0);
      if (!name) continue;
      const QByteArray key = partKey(QByteArray(name));
      if (entries_.contains(key)) {
        if (heldTwice_.isEmpty()) heldTwice_ = QString::fromUtf8(name);
        continue;
      }
      entries_.insert(key, zip_uint64_t(i));
    }
  }
  zip_int64_t locate(const QString& name) const {
    const auto at = entries_.constFind(partKey(name.toUtf8()));
    return at == entries_.cend() ? -1 : zip_int64_t(*at);
  }

  zip_t* z_ = nullptr;
  QHash<QByteArray, zip_uint64_t> entries_;
  QString heldTwice_;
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

// A missing relationships part is an empty one; a damaged one is refused,
// as is one too large (*tooLarge set).
bool readRels(const Zip& zip, const QString& relsName, const QString& baseFolder, QHash<QString, Rel>* rels,
              bool* tooLarge) {
  QByteArray buffer;
  pugi::xml_document doc;
  const PartRead read = parseXml(zip, relsName, &buffer, &doc);
  *tooLarge = read == PartRead::TooLarge;
  if (read == PartRead::Missing) return true;
  if (read != PartRead::Ok) return false;
  for (pugi::xml_node r : child(doc, "Relationships").children()) {
    if (!is(r, "Relationship")) continue;
    rels->insert(QString::fromUtf8(r.attribute("Id").value()),
                 {QString::fromUtf8(r.attribute("Type").value()),
                  resolveTarget(baseFolder, QString::fromUtf8(r.attribute("Target").value()))});
  }
  return true;
}

// The content type the package gives `part`: its own override, else the
// default for its extension; empty when [Content_Types].xml is missing,
// damaged or names none. Names compare as part names do.
QString contentType(const Zip& zip, const QString& part) {
  QByteArray buffer;
  pugi::xml_document doc;
  if (parseXml(zip, QStringLiteral("[Content_Types].xml"), &buffer, &doc) != PartRead::Ok) return {};
  const QByteArray key = partKey(part.toUtf8());
  const QByteArray extension = key.mid(key.lastIndexOf('.') + 1);
  QString byExtension;
  for (pugi::xml_node n : child(doc, "Types").children()) {
    if (is(n, "Override")) {
      QByteArray name = n.attribute("PartName").value();
      if (name.startsWith('/')) name.remove(0, 1);
      if (partKey(name) == key) return QString::fromUtf8(n.attribute("ContentType").value());
    } else if (is(n, "Default") && byExtension.isEmpty() &&
               partKey(n.attribute("Extension").value()) == extension) {
      byExtension = QString::fromUtf8(n.attribute("ContentType").value());
    }
  }
  return byExtension;
}

// The main part of Excel's binary workbook (.xlsb): a package as a .xlsx
// is, its parts records rather than XML.
constexpr char kBinaryWorkbookType[] = "application/vnd.ms-excel.sheet.binary.macroEnabled.main";

// Its refusal, saying what to do.
QString binaryWorkbook(const QString& path) {
  return QStringLiteral("工作簿“%1”是 Excel 二进制工作簿（.xlsb），本程序不能读取，未读取。"
                        "请在 Excel 中把它另存为 .xlsx 工作簿，再读取另存的文件。")
      .arg(native(path));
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

// A workbook without a styles part shows every cell in the general format;
// one whose styles part is damaged, too large or missing where the workbook
// names it is refused by the caller: read without it, a race time would come
// in as the plain day fraction it is stored as.
PartRead readXfFormats(const Zip& zip, const QString& part, XfFormats* out) {
  XfFormats& xfs = *out;
  QByteArray buffer;
  pugi::xml_document doc;
  const PartRead read = parseXml(zip, part, &buffer, &doc);
  if (read != PartRead::Ok) return read;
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
  return PartRead::Ok;
}

// Elements of a part taken a piece at a time as the archive gives them: the
// children named `child` of the first element at `path` from the root (the
// rows of a sheet's data, its merged ranges, the shared strings) are
// gathered whole, many to a batch, and each batch handed over as XML of its
// own to be read into a small document. Nothing else of the part is kept,
// so a part costs a batch however large it is.
//
// The markup outside those elements is read only for its structure: a
// comment, a processing instruction or character data is passed over, a
// document type is refused (no spreadsheet writes one).
class ElementStream {
 public:
  struct Target {
    std::vector<std::string> path;  // local names from the root
    std::string child;
  };
  // TooLarge: an item past its bounds; MarkupTooLarge: a tag, a comment
  // past kMarkupCap; PartTooLarge: the part past kPartCap; Missing: the
  // archive holds no such part (streamPart's alone).
  enum class Fault { None, Broken, TooLarge, MarkupTooLarge, PartTooLarge, Stopped, Missing };
  // No markup of its own (a tag, a comment) goes past this.
  static constexpr qint64 kMarkupCap = 4 * 1024 * 1024;
  // Told each start tag within a gathered element: `depth` 0 for the
  // element itself. False stops the reading (Stopped).
  using TagHook = std::function<bool(int target, int depth, std::string_view localName)>;
  // Told each batch of whole elements; false stops the reading (Stopped).
  using BatchHook = std::function<bool(int target, std::string& xml)>;

  ElementStream(std::vector<Target> targets, const XlsxBounds& bounds, TagHook tag, BatchHook batch)
      : targets_(std::move(targets)), bounds_(bounds), tag_(std::move(tag)), batch_(std::move(batch)),
        batches_(targets_.size()), seen_(targets_.size(), false) {}

  bool feed(const char* data, std::size_t n) {
    if (fault_ != Fault::None) return false;
    // A part in UTF-16 starts with its byte order mark; no spreadsheet
    // writes one, and the markup could not be found byte by byte.
    if (!started_ && n >= 2) {
      started_ = true;
      const unsigned char a = static_cast<unsigned char>(data[0]), b = static_cast<unsigned char>(data[1]);
      if ((a == 0xFE && b == 0xFF) || (a == 0xFF && b == 0xFE)) return fail(Fault::Broken);
    }
    buf_.append(data, n);
    std::size_t pos = 0;
    while (pos < buf_.size() && fault_ == Fault::None) {
      if (buf_[pos] != '<') {
        const void* lt = std::memchr(buf_.data() + pos, '<', buf_.size() - pos);
        const std::size_t stop = lt ? std::size_t(static_cast<const char*>(lt) - buf_.data()) : buf_.size();
        if (collecting_ >= 0) gather(pos, stop);
        pos = stop;
        continue;
      }
      const std::size_t next = markup(pos);
      if (next == 0) break;  // the markup goes on in the next piece
      pos = next;
    }
    buf_.erase(0, pos);
    if (fault_ == Fault::None && buf_.size() > std::size_t(kMarkupCap)) fail(Fault::MarkupTooLarge);
    return fault_ == Fault::None;
  }

  // The part has ended: what is gathered is handed over.
  bool finish() {
    if (fault_ != Fault::None) return false;
    // A part without an element (empty, or blanks and comments alone) is
    // no document, as one cut short is none.
    if (!rooted_ || !buf_.empty() || collecting_ >= 0 || !stack_.empty()) return fail(Fault::Broken);
    for (std::size_t t = 0; t < batches_.size(); ++t)
      if (!flush(int(t))) return false;
    return true;
  }

  Fault fault() const { return fault_; }

 private:
  static constexpr std::size_t kBatch = 1024 * 1024;
  static constexpr std::size_t kMaxDepth = 256;

  bool fail(Fault f) {
    if (fault_ == Fault::None) fault_ = f;
    return false;
  }

  void gather(std::size_t from, std::size_t to) {
    std::string& b = batches_[std::size_t(collecting_)];
    b.append(buf_, from, to - from);
    if (qint64(b.size() - itemStart_) > bounds_.itemBytes) fail(Fault::TooLarge);
  }

  bool flush(int t) {
    std::string& b = batches_[std::size_t(t)];
    if (b.empty()) return true;
    const bool ok = batch_(t, b);
    b.clear();
    return ok || fail(Fault::Stopped);
  }

  std::size_t find(std::size_t from, const char* what) const {
    const std::size_t at = buf_.find(what, from);
    return at == std::string::npos ? 0 : at + std::strlen(what);
  }

  // Reads the markup at `pos`; the position after it, or 0 when it is not
  // all here yet (or a fault was found).
  std::size_t markup(std::size_t pos) {
    const std::string_view rest(buf_.data() + pos, buf_.size() - pos);
    auto startsWith = [&](std::string_view head, bool* partial) {
      *partial = rest.size() < head.size() && head.substr(0, rest.size()) == rest;
      return rest.substr(0, head.size()) == head;
    };
    if (rest.size() < 2) return 0;
    bool partial = false;
    if (rest[1] == '!') {
      if (startsWith("<!--", &partial)) return passOver(pos, find(pos + 4, "-->"));
      if (partial) return 0;
      if (startsWith("<![CDATA[", &partial)) return passOver(pos, find(pos + 9, "]]>"));
      if (partial) return 0;
      fail(Fault::Broken);
      return 0;
    }
    if (rest[1] == '?') return passOver(pos, find(pos + 2, "?>"));
    if (rest[1] == '/') {
      const std::size_t end = find(pos + 2, ">");
      if (end == 0) return 0;
      return endTag(pos, end);
    }
    // A start tag: its end is the first ">" outside a quoted value; every
    // "=" outside one gives an attribute.
    char quote = 0;
    qint64 attributes = 0;
    std::size_t i = pos + 1;
    for (; i < buf_.size(); ++i) {
      const char c = buf_[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '=') {
        ++attributes;
      } else if (c == '>') {
        break;
      }
    }
    if (i >= buf_.size()) return 0;
    return startTag(pos, i + 1, attributes);
  }

  std::size_t passOver(std::size_t pos, std::size_t end) {
    if (end != 0 && collecting_ >= 0) gather(pos, end);
    return fault_ == Fault::None ? end : 0;
  }

  static std::string_view nameAt(std::string_view tag) {
    const std::size_t stop = tag.find_first_of(" \t\r\n/>");
    std::string_view name = tag.substr(0, stop);
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
  }

  std::size_t startTag(std::size_t pos, std::size_t end, qint64 attributes) {
    rooted_ = true;
    const bool empty = buf_[end - 2] == '/';
    const std::string_view local = nameAt(std::string_view(buf_.data() + pos + 1, end - pos - 1));
    if (collecting_ < 0) {
      // A gathered element starts here?
      for (std::size_t t = 0; t < targets_.size(); ++t) {
        if (open_ == int(t) && stack_.size() == targets_[t].path.size() && local == targets_[t].child) {
          collecting_ = int(t);
          depth_ = 0;
          nodes_ = 0;
          itemStart_ = batches_[t].size();
          break;
        }
      }
    }
    if (collecting_ >= 0) {
      gather(pos, end);
      nodes_ += 1 + attributes;
      if (nodes_ > bounds_.itemNodes) fail(Fault::TooLarge);
      if (fault_ != Fault::None) return 0;
      if (!tag_(collecting_, depth_, local)) {
        fail(Fault::Stopped);
        return 0;
      }
      if (!empty) ++depth_;
      else if (depth_ == 0) return itemEnded(end);
      return end;
    }
    if (empty) return end;
    if (stack_.size() >= kMaxDepth) {
      fail(Fault::Broken);
      return 0;
    }
    stack_.emplace_back(local);
    // The first element at a target's path opens it.
    for (std::size_t t = 0; t < targets_.size(); ++t) {
      if (!seen_[t] && open_ < 0 && stack_ == targets_[t].path) {
        open_ = int(t);
        seen_[t] = true;
      }
    }
    return end;
  }

  std::size_t endTag(std::size_t pos, std::size_t end) {
    if (collecting_ >= 0) {
      gather(pos, end);
      if (fault_ != Fault::None) return 0;
      if (--depth_ == 0) return itemEnded(end);
      return end;
    }
    const std::string_view local = nameAt(std::string_view(buf_.data() + pos + 2, end - pos - 2));
    if (stack_.empty() || stack_.back() != local) {
      fail(Fault::Broken);
      return 0;
    }
    if (open_ >= 0 && stack_.size() == targets_[std::size_t(open_)].path.size()) open_ = -1;
    stack_.pop_back();
    return end;
  }

  std::size_t itemEnded(std::size_t end) {
    const int t = collecting_;
    collecting_ = -1;
    if (batches_[std::size_t(t)].size() >= kBatch && !flush(t)) return 0;
    return end;
  }

  std::vector<Target> targets_;
  const XlsxBounds& bounds_;
  TagHook tag_;
  BatchHook batch_;
  std::vector<std::string> batches_;
  std::vector<bool> seen_;
  std::string buf_;
  std::vector<std::string> stack_;  // local names of the open elements outside gathered ones
  int open_ = -1;                   // the target whose path element is open
  int collecting_ = -1;             // the target whose element is being gathered
  int depth_ = 0;                   // within the gathered element
  qint64 nodes_ = 0;                // elements and attributes of the gathered element
  std::size_t itemStart_ = 0;       // where it starts in its batch
  bool started_ = false;
  bool rooted_ = false;             // an element has started
  Fault fault_ = Fault::None;
};

// What the reading of a workbook counts against its bounds, and how far it
// has come for its progress.
struct Tally {
  const XlsxBounds& bounds;
  QString path;
  const ReadProgress& progress;
  qint64 cells = 0;  // of the workbook
  qint64 chars = 0;  // of its texts held
  QString error;     // the refusal, once one is found
  qint64 done = 0;   // bytes of the parts read
  qint64 total = 0;  // bytes of the parts to read, as the archive declares them
  qint64 told = -1;  // `done` when progress was last told
  bool cancelled = false;

  // A piece of about a megabyte between two tellings: a sheet of 200,000
  // cells tells a few dozen times.
  static constexpr qint64 kProgressStep = 1024 * 1024;

  bool refuse(const QString& text) {
    if (error.isEmpty()) error = text;
    return false;
  }
  bool advance(qint64 n) {
    done += n;
    if (!progress || (told >= 0 && done - told < kProgressStep)) return true;
    told = done;
    if (progress(done, std::max(total, done))) return true;
    cancelled = true;
    return false;
  }
  bool text(const QString& s) {
    chars += s.size();
    if (chars <= bounds.textChars) return true;
    return refuse(pastTextChars(path, bounds.textChars));
  }
  // `part` names what went past: "的工作表“表”", "的共享文字".
  QString tooLarge(const QString& part) const {
    return QStringLiteral("工作簿“%1”%2中有一项内容大于 %3 MB 或多于 %4 个元素和属性")
               .arg(native(path), part)
               .arg(bounds.itemBytes >> 20)
               .arg(bounds.itemNodes) +
           pastBounds();
  }
  QString markupTooLarge(const QString& part) const {
    return QStringLiteral("工作簿“%1”%2中有一个标签或注释大于 %3 MB")
               .arg(native(path), part)
               .arg(ElementStream::kMarkupCap >> 20) +
           pastBounds();
  }
  // Past the cap of every part, as written or as a few hundred bytes that
  // unpack to gigabytes claim.
  QString partTooLarge(const QString& part, qint64 cap) const {
    return QStringLiteral("工作簿“%1”%2解压后大于 %3 MB").arg(native(path), part).arg(cap >> 20) + pastBounds();
  }
  QString broken(const QString& sheet, const QString& what) const {
    return QStringLiteral("工作簿“%1”的工作表“%2”%3，文件已损坏，未读取。").arg(native(path), sheet, what);
  }
  // A part that cannot be read as what it is (its bytes fail their
  // checksum, its markup does not hold together), and one the workbook
  // names that the archive lacks; `sheet` names the sheet the part holds.
  QString damagedPart(const QString& part, const QString& sheet = {}) const {
    return QStringLiteral("工作簿“%1”的“%2”部分%3已损坏，未读取。").arg(native(path), part, ofSheet(sheet));
  }
  QString partHeldTwice(const QString& part) const {
    return QStringLiteral("工作簿“%1”的“%2”部分重复出现，文件已损坏，未读取。").arg(native(path), part);
  }
  QString missingPart(const QString& part, const QString& sheet = {}) const {
    return QStringLiteral("工作簿“%1”缺少“%2”部分%3，文件已损坏，未读取。").arg(native(path), part, ofSheet(sheet));
  }
  static QString ofSheet(const QString& sheet) {
    return sheet.isEmpty() ? QString() : QStringLiteral("（工作表“%1”）").arg(sheet);
  }
};

// Streams a part through `stream`; the read's outcome, the stream's fault
// taking the place of a stop (Stopped with none when the progress stopped it).
ElementStream::Fault streamPart(const Zip& zip, const QString& part, ElementStream& stream, Tally& tally) {
  if (!tally.advance(0)) return ElementStream::Fault::Stopped;
  const PartRead read = zip.stream(part, kPartCap, [&](const char* data, std::size_t n) {
    return stream.feed(data, n) && tally.advance(qint64(n));
  });
  switch (read) {
    case PartRead::Ok: return stream.finish() ? ElementStream::Fault::None : stream.fault();
    case PartRead::Missing: return ElementStream::Fault::Missing;
    case PartRead::Broken: return ElementStream::Fault::Broken;
    case PartRead::TooLarge: return ElementStream::Fault::PartTooLarge;
    case PartRead::Stopped: return stream.fault() == ElementStream::Fault::None ? ElementStream::Fault::Stopped
                                                                                : stream.fault();
  }
  return ElementStream::Fault::Broken;
}

bool loadFragment(std::string& xml, pugi::xml_document* doc) {
  return bool(doc->load_buffer_inplace(xml.data(), xml.size(),
                                       pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment,
                                       pugi::encoding_utf8));
}

// The refusal for a stream's fault in the part named `part`, `what` naming
// what it holds ("的工作表“表”", "的共享文字") and `sheet` the sheet when it
// holds one; Stopped has its own already, or was cancelled.
bool streamFailed(ElementStream::Fault fault, Tally& tally, const QString& part, const QString& what,
                  const QString& sheet) {
  switch (fault) {
    case ElementStream::Fault::None: return true;
    case ElementStream::Fault::TooLarge: return tally.refuse(tally.tooLarge(what));
    case ElementStream::Fault::MarkupTooLarge: return tally.refuse(tally.markupTooLarge(what));
    case ElementStream::Fault::PartTooLarge: return tally.refuse(tally.partTooLarge(what, kPartCap));
    case ElementStream::Fault::Missing: return tally.refuse(tally.missingPart(part, sheet));
    case ElementStream::Fault::Stopped:
      if (!tally.cancelled) tally.refuse(tally.damagedPart(part, sheet));
      return false;
    case ElementStream::Fault::Broken: break;
  }
  return tally.refuse(tally.damagedPart(part, sheet));
}

bool readSharedStrings(const Zip& zip, const QString& part, QStringList* shared, Tally& tally) {
  qint64 items = 0;
  ElementStream stream(
      {{{"sst"}, "si"}}, tally.bounds,
      [&](int, int depth, std::string_view) {
        if (depth != 0 || ++items <= tally.bounds.workbookCells) return true;
        return tally.refuse(QStringLiteral("工作簿“%1”的共享文字多于 %2 项")
                                .arg(native(tally.path))
                                .arg(tally.bounds.workbookCells) +
                            pastBounds());
      },
      [&](int, std::string& xml) {
        pugi::xml_document doc;
        if (!loadFragment(xml, &doc)) return tally.refuse(tally.damagedPart(part));
        for (pugi::xml_node si : doc.children()) {
          if (!is(si, "si")) continue;
          QString text = stringItem(si);
          if (!tally.text(text)) return false;
          *shared << std::move(text);
        }
        return true;
      });
  return streamFailed(streamPart(zip, part, stream, tally), tally, part, QStringLiteral("的共享文字"), QString());
}

// One row of a sheet's data; `rowNo` is the row before it, then its own.
bool readRow(const pugi::xml_node& row, int* rowNo, const QStringList& shared, const XfFormats& xfs,
             SheetData* sheet, Tally& tally) {
  if (const pugi::xml_attribute r = row.attribute("r")) {
    const std::optional<int> n = rowNumber(r.value());
    if (!n)
      return tally.refuse(tally.broken(sheet->name, QStringLiteral("中有一行的行号“%1”不在 1 到 %2 之间")
                                                        .arg(quoted(QString::fromUtf8(r.value())))
                                                        .arg(kMaxRows)));
    *rowNo = *n;
  } else {
    if (*rowNo >= kMaxRows)
      return tally.refuse(tally.broken(sheet->name, QStringLiteral("在第 %1 行之后还有一行").arg(kMaxRows)));
    ++*rowNo;
  }
  int colNo = 0;
  for (pugi::xml_node c : row.children()) {
    if (!is(c, "c")) continue;
    const pugi::xml_attribute ref = c.attribute("r");
    if (ref) {
      const auto rc = parseCellName(QString::fromUtf8(ref.value()));
      if (!rc)
        return tally.refuse(tally.broken(sheet->name, QStringLiteral("中有一个单元格的位置“%1”不在工作表之内")
                                                          .arg(quoted(QString::fromUtf8(ref.value())))));
      colNo = rc->second;
      *rowNo = rc->first;
    } else {
      if (colNo >= kMaxCols)
        return tally.refuse(tally.broken(sheet->name, QStringLiteral("的第 %1 行在 %2 列之后还有单元格")
                                                          .arg(*rowNo)
                                                          .arg(columnName(kMaxCols))));
      ++colNo;
    }
    const int rowAt = *rowNo;
    const pugi::xml_attribute st = c.attribute("s");
    const unsigned xf = st ? st.as_uint() : ~0u;
    if (xf < xfs.borders.size() && xfs.borders[xf] != 0)
      sheet->borders.insert((qint64(rowAt) << 16) | colNo, xfs.borders[xf]);
    const char* type = c.attribute("t").value();
    const pugi::xml_node v = child(c, "v");
    QVariant value;
    // A number cell shows through its format, so the format is kept beside it.
    auto number = [&](double d) {
      if (xf < xfs.numberFormats.size() && !xfs.numberFormats[xf].isEmpty())
        sheet->numberFormats.insert((qint64(rowAt) << 16) | colNo, xfs.numberFormats[xf]);
      return QVariant(d);
    };
    if (std::strcmp(type, "s") == 0) {
      if (!v) continue;
      // A number out of the table would read another cell's text.
      const QByteArray raw = QByteArray(v.child_value()).trimmed();
      bool ok = false;
      const qlonglong index = raw.toLongLong(&ok);
      if (!ok || index < 0 || index >= shared.size())
        return tally.refuse(tally.broken(
            sheet->name, QStringLiteral("的单元格 %1 引用的共享文字编号 %2 不存在（文件只有 %3 项，编号从 0 起）")
                             .arg(cellName(rowAt, colNo), quoted(QString::fromUtf8(raw)))
                             .arg(shared.size())));
      value = shared[qsizetype(index)];
    } else if (std::strcmp(type, "inlineStr") == 0) {
      QString text = stringItem(child(c, "is"));
      if (!tally.text(text)) return false;
      value = std::move(text);
    } else if (std::strcmp(type, "str") == 0 || std::strcmp(type, "e") == 0 || std::strcmp(type, "d") == 0) {
      if (!v) continue;
      QString text = unescapeOoxml(textOf(v));
      // A date cell holds its ISO 8601 text where other cells hold the
      // serial number, and shows as that number would under its format.
      // Text that is no such date is kept as written, nothing of it lost.
      if (*type == 'd')
        if (const std::optional<double> serial = dateCellNumber(
                text, xf < xfs.numberFormats.size() ? xfs.numberFormats[xf] : QString(), sheet->date1904)) {
          sheet->put(rowAt, colNo, number(*serial));
          continue;
        }
      if (!tally.text(text)) return false;
      value = std::move(text);
    } else if (std::strcmp(type, "b") == 0) {
      if (!v) continue;
      value = QByteArray(v.child_value()).trimmed() != "0";
    } else {
      if (!v) continue;
      bool ok = false;
      const QByteArray raw = QByteArray(v.child_value()).trimmed();
      const double d = raw.toDouble(&ok);
      // A number cell that holds no number is a damaged file, not an empty
      // cell: the value it stood for would be lost without a word. No
      // spreadsheet writes an infinity or a NaN.
      if (!ok || !std::isfinite(d))
        return tally.refuse(notANumberCell(tally.path, sheet->name, rowAt, colNo, QString::fromUtf8(raw)));
      value = number(d);
    }
    sheet->put(rowAt, colNo, std::move(value));
  }
  return true;
}

bool readSheetXml(const Zip& zip, const QString& part, const QStringList& shared, const XfFormats& xfs,
                  SheetData* sheet, Tally& tally) {
  enum { kRows, kMerges };
  qint64 cells = 0;  // of this sheet
  int rowNo = 0;
  auto counted = [&] {
    ++tally.cells;
    if (++cells > tally.bounds.sheetCells)
      return tally.refuse(pastSheetCells(tally.path, sheet->name, tally.bounds.sheetCells));
    if (tally.cells > tally.bounds.workbookCells)
      return tally.refuse(pastWorkbookCells(tally.path, tally.bounds.workbookCells));
    return true;
  };
  ElementStream stream(
      {{{"worksheet", "sheetData"}, "row"}, {{"worksheet", "mergeCells"}, "mergeCell"}}, tally.bounds,
      [&](int target, int depth, std::string_view name) {
        // Cells and merged ranges are counted as their tags come, before
        // anything of them is held.
        if (target == kRows ? depth == 1 && name == "c" : depth == 0) return counted();
        return true;
      },
      [&](int target, std::string& xml) {
        pugi::xml_document doc;
        if (!loadFragment(xml, &doc)) return tally.refuse(tally.damagedPart(part, sheet->name));
        for (pugi::xml_node n : doc.children()) {
          if (target == kMerges) {
            if (is(n, "mergeCell"))
              if (const auto range = CellRange::parse(QString::fromUtf8(n.attribute("ref").value())))
                sheet->merges.push_back(*range);
          } else if (is(n, "row") && !readRow(n, &rowNo, shared, xfs, sheet, tally)) {
            return false;
          }
        }
        return true;
      });
  return streamFailed(streamPart(zip, part, stream, tally), tally, part, QStringLiteral("的工作表“%1”").arg(sheet->name),
                      sheet->name);
}

ReadOutcome readXlsx(const Zip& zip, const QString& path, std::vector<SheetData>* sheets, QString* error,
                     const XlsxBounds& bounds, const ReadProgress& progress) {
  Tally tally{bounds, path, progress};
  if (!zip.ok()) {
    setError(error, invalidWorkbook(path));
    return ReadOutcome::NotAWorkbook;
  }
  if (const QString twice = zip.heldTwice(); !twice.isEmpty()) {
    setError(error, tally.partHeldTwice(twice));
    return ReadOutcome::Refused;
  }
  // A part read whole, past its cap or damaged, named.
  auto wholePartRefused = [&](const QString& part, PartRead read) {
    switch (read) {
      case PartRead::TooLarge:
        setError(error, tally.partTooLarge(QStringLiteral("的“%1”部分").arg(part), kWholePartCap));
        break;
      case PartRead::Missing: setError(error, tally.missingPart(part)); break;
      default: setError(error, tally.damagedPart(part)); break;
    }
    return ReadOutcome::Refused;
  };
  QHash<QString, Rel> packageRels;
  bool tooLarge = false;
  if (!readRels(zip, QStringLiteral("_rels/.rels"), QString(), &packageRels, &tooLarge))
    return wholePartRefused(QStringLiteral("_rels/.rels"), tooLarge ? PartRead::TooLarge : PartRead::Broken);
  QString bookPart = QStringLiteral("xl/workbook.xml");
  bool bookNamed = false;  // by the package's relationships
  for (const Rel& rel : packageRels) {
    if (rel.type.endsWith(QLatin1String("/officeDocument"))) {
      bookPart = rel.target;
      bookNamed = true;
      break;
    }
  }
  QByteArray buffer;
  pugi::xml_document book;
  switch (const PartRead read = parseXml(zip, bookPart, &buffer, &book)) {
    case PartRead::Ok: break;
    case PartRead::Missing:
      // An archive that names no workbook and holds none at its usual place
      // was never one.
      if (!bookNamed) {
        setError(error, invalidWorkbook(path));
        return ReadOutcome::NotAWorkbook;
      }
      [[fallthrough]];
    default:
      // A binary workbook is sound, only not of a kind read here: it is
      // told as what it is, never as damaged.
      if (read != PartRead::Missing && contentType(zip, bookPart) == QLatin1String(kBinaryWorkbookType)) {
        setError(error, binaryWorkbook(path));
        return ReadOutcome::Refused;
      }
      return wholePartRefused(bookPart, read);
  }
  // A package of another kind (a document or a presentation renamed .xlsx)
  // names its own main part the same way: read as a workbook it would have
  // no sheets, and an import would take its emptiness for an empty list.
  const pugi::xml_node workbook = child(book, "workbook");
  if (!workbook) {
    setError(error, invalidWorkbook(path));
    return ReadOutcome::NotAWorkbook;
  }
  const int slash = int(bookPart.lastIndexOf(u'/'));
  const QString bookFolder = slash < 0 ? QString() : bookPart.left(slash);
  const QString relsName = (slash < 0 ? QString() : bookFolder + u'/') + QStringLiteral("_rels/") +
                           bookPart.mid(slash + 1) + QStringLiteral(".rels");
  QHash<QString, Rel> rels;
  if (!readRels(zip, relsName, bookFolder, &rels, &tooLarge))
    return wholePartRefused(relsName, tooLarge ? PartRead::TooLarge : PartRead::Broken);

  // The parts streamed are what the read's progress counts.
  for (const Rel& rel : rels)
    if (rel.type.endsWith(QLatin1String("/sharedStrings")) || rel.type.endsWith(QLatin1String("/worksheet")))
      tally.total += zip.declaredSize(rel.target);
  auto failed = [&] {
    if (tally.cancelled) {
      sheets->clear();
      return ReadOutcome::Cancelled;
    }
    setError(error, tally.error);
    return ReadOutcome::Refused;
  };

  QStringList shared;
  for (const Rel& rel : rels) {
    if (!rel.type.endsWith(QLatin1String("/sharedStrings"))) continue;
    if (!readSharedStrings(zip, rel.target, &shared, tally)) return failed();
  }

  XfFormats xfs;
  for (const Rel& rel : rels) {
    if (!rel.type.endsWith(QLatin1String("/styles"))) continue;
    if (const PartRead read = readXfFormats(zip, rel.target, &xfs); read != PartRead::Ok)
      return wholePartRefused(rel.target, read);
  }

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
      setError(error, tally.broken(unescapeOoxml(QString::fromUtf8(s.attribute("name").value())),
                                   QStringLiteral("在“%1”部分中没有记录").arg(relsName)));
      return ReadOutcome::Refused;
    }
    // Chart sheets and dialogue sheets carry no cells to read.
    if (!rel->type.endsWith(QLatin1String("/worksheet"))) continue;
    SheetData sheet;
    sheet.name = unescapeOoxml(QString::fromUtf8(s.attribute("name").value()));
    const QByteArray state = s.attribute("state").value();
    sheet.hidden = state == "hidden" || state == "veryHidden";
    sheet.active = tab == activeTab;
    sheet.date1904 = dates1904;
    if (!readSheetXml(zip, rel->target, shared, xfs, &sheet, tally)) return failed();
    sheets->push_back(std::move(sheet));
  }
  return ReadOutcome::Read;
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

QString pastBounds() { return QStringLiteral("，超出一次运动会的工作簿所能有的，未读取。"); }

QString pastSheetCells(const QString& path, const QString& sheet, qint64 bound) {
  return QStringLiteral("工作簿“%1”的工作表“%2”多于 %3 个单元格").arg(native(path), sheet).arg(bound) + pastBounds();
}

QString pastWorkbookCells(const QString& path, qint64 bound) {
  return QStringLiteral("工作簿“%1”的单元格合计多于 %2 个").arg(native(path)).arg(bound) + pastBounds();
}

QString notANumberCell(const QString& path, const QString& sheet, int row, int col, const QString& raw) {
  return QStringLiteral("工作簿“%1”的工作表“%2”的单元格 %3 是数值单元格，内容“%4”却不是数字，文件已损坏，未读取。")
      .arg(native(path), sheet, cellName(row, col), quoted(raw));
}

QString pastTextChars(const QString& path, qint64 bound) {
  return QStringLiteral("工作簿“%1”的文字合计超过 %2 个字符").arg(native(path)).arg(bound) + pastBounds();
}

QString passwordProtected(const QString& path) {
  return QStringLiteral("工作簿“%1”设有打开密码，未读取。请在 Excel 中输入密码打开它，取消密码后另存，再读取另存的文件。")
      .arg(native(path));
}

QString invalidWorkbook(const QString& path) {
  return QStringLiteral("文件“%1”不是有效的 Excel 工作簿").arg(native(path));
}

bool readXlsxBytes(const QByteArray& bytes, const QString& path, std::vector<SheetData>* sheets, QString* error,
                   const XlsxBounds& bounds, const ReadProgress& progress, ReadOutcome* outcome) {
  const Zip zip(bytes);
  const ReadOutcome how = readXlsx(zip, path, sheets, error, bounds, progress);
  if (outcome) *outcome = how;
  return how == ReadOutcome::Read;
}

bool openPicked(QFile& file, QString* error) {
  const QString path = file.fileName();
  QString why;
  if (files::openForReading(file, &why)) return true;
  // Told in Chinese, not as the system words it; what is neither missing,
  // a folder nor forbidden (a pipe, a device) as the other readers tell it.
  const QFileInfo info(path);
  const QString shown = native(path);
  setError(error, !info.exists()       ? QStringLiteral("找不到文件“%1”，未读取。").arg(shown)
                  : info.isDir()       ? QStringLiteral("“%1”是文件夹，不是工作簿，未读取。").arg(shown)
                  : !info.isReadable() ? QStringLiteral("没有读取文件“%1”的权限，未读取。").arg(shown)
                                       : why);
  return false;
}

ReadOutcome readXlsxOpen(const QFile& file, const QString& path, std::vector<SheetData>* sheets, QString* error,
                         const XlsxBounds& bounds, const ReadProgress& progress) {
  const Zip zip(file);
  return readXlsx(zip, path, sheets, error, bounds, progress);
}

bool readXlsxFile(const QString& path, std::vector<SheetData>* sheets, QString* error, const XlsxBounds& bounds,
                  const ReadProgress& progress, ReadOutcome* outcome) {
  QFile file(path);
  const ReadOutcome how =
      openPicked(file, error) ? readXlsxOpen(file, path, sheets, error, bounds, progress) : ReadOutcome::Refused;
  if (outcome) *outcome = how;
  return how == ReadOutcome::Read;
}

}  // namespace workbook::detail

namespace workbook {

using detail::SheetData;

struct WorkbookReader::Data {
  std::vector<SheetData> sheets;
  QString path;
};

WorkbookReader::WorkbookReader() : d_(std::make_unique<Data>()) {}
WorkbookReader::~WorkbookReader() = default;

namespace {

void report(QString* error, const QString& text) {
  if (error) *error = text;
}

ReadOutcome readAny(const QString& path, std::vector<SheetData>* sheets, QString* error,
                    const ReadProgress& progress) {
  QFile f(path);
  if (!detail::openPicked(f, error)) return ReadOutcome::Refused;
  const QByteArray head = f.read(8);
  if (head.startsWith("PK\x03\x04"))
    return detail::readXlsxOpen(f, path, sheets, error, detail::XlsxBounds(), progress);
  if (head == detail::kOleSignature) {
    // A .xlsx saved with a password to open keeps its package encrypted in
    // a compound file, the container an .xls has too: only the streams it
    // holds tell the two apart.
    const std::optional<QStringList> streams = detail::oleStreamNames(f);
    f.close();
    if (streams && streams->contains(QLatin1String("EncryptionInfo")) &&
        streams->contains(QLatin1String("EncryptedPackage"))) {
      report(error, detail::passwordProtected(path));
      return ReadOutcome::Refused;
    }
    const QString helper = detail::xlsHelperPath();
    if (helper.isEmpty()) {
      report(error, QStringLiteral("找不到读取工作簿“%1”的程序 meet_xls_reader.py，未读取。")
                        .arg(QDir::toNativeSeparators(path)));
      return ReadOutcome::Refused;
    }
    const detail::XlsRun run = detail::runXlsReader(helper, path, detail::XlsLimits(), detail::XlsxBounds(), progress);
    ReadOutcome outcome = ReadOutcome::Refused;
    detail::takeXlsRun(run, path, sheets, error, detail::XlsxBounds(), progress, &outcome);
    return outcome;
  }
  report(error, QStringLiteral("文件“%1”不是 Excel 工作簿").arg(QDir::toNativeSeparators(path)));
  return ReadOutcome::NotAWorkbook;
}

}  // namespace

bool WorkbookReader::open(const QString& path, QString* error) {
  return read(path, error, ReadProgress()) == ReadOutcome::Read;
}

ReadOutcome WorkbookReader::read(const QString& path, QString* error, const ReadProgress& progress) {
  d_->sheets.clear();
  d_->path = path;
  // A hostile file must cost the caller nothing but a refusal: whatever the
  // reading throws (an allocation above all) ends here. Within the bounds a
  // read holds a few hundred megabytes at most, so memory that runs out is
  // the computer's, not the file's.
  const QString file = QDir::toNativeSeparators(path);
  try {
    std::vector<SheetData> sheets;
    const ReadOutcome outcome = readAny(path, &sheets, error, progress);
    if (outcome == ReadOutcome::Read) d_->sheets = std::move(sheets);
    return outcome;
  } catch (const std::bad_alloc&) {
    d_->sheets.clear();
    report(error, QStringLiteral("读取工作簿“%1”时内存不足，未读取。").arg(file));
  } catch (...) {
    d_->sheets.clear();
    report(error, QStringLiteral("工作簿“%1”损坏或过大，无法读取。").arg(file));
  }
  return ReadOutcome::Refused;
}

QString WorkbookReader::path() const { return d_->path; }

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
