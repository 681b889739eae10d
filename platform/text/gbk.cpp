#include "platform/text/gbk.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <iconv.h>

#include "platform/files/reading.h"
#include "platform/files/whole_file.h"

namespace gbk {

namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* kUtf16 = "UTF-16LE";
#else
constexpr const char* kUtf16 = "UTF-16BE";
#endif

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of in; on failure returns errno and the offset of the
  // input byte where conversion stopped.
  int run(const char* in, size_t inLen, QByteArray* out, size_t* failAt) {
    out->clear();
    out->resize(qsizetype(inLen * 2 + 16));
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = inLen;
    size_t done = 0;
    for (;;) {
      char* outPtr = out->data() + done;
      size_t outLeft = size_t(out->size()) - done;
      const size_t rc = iconv(cd_, inLen ? &inPtr : nullptr, &inLeft, &outPtr, &outLeft);
      done = size_t(outPtr - out->data());
      if (rc != size_t(-1)) break;
      if (errno == E2BIG) {
        out->resize(out->size() * 2);
        continue;
      }
      *failAt = size_t(inPtr - in);
      return errno;
    }
    // Flush any shift state (none for these encodings, but harmless).
    char* outPtr = out->data() + done;
    size_t outLeft = size_t(out->size()) - done;
    iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
    out->resize(qsizetype(outPtr - out->data()));
    return 0;
  }

 private:
  iconv_t cd_;
};

void fail(Error* error, const QString& message, qsizetype position = -1, const QString& ch = {},
          int line = 0) {
  if (!error) return;
  error->message = message;
  error->position = position;
  error->character = ch;
  error->line = line;
}

QString codePointText(uint cp) {
  return QStringLiteral("U+") + QString::number(cp, 16).toUpper().rightJustified(4, u'0');
}

// Line number (1-based) of index pos in text.
int lineOf(const QString& text, qsizetype pos) {
  return int(QStringView(text).left(pos).count(u'\n')) + 1;
}

// Written whole or not at all: the file goes in place only once all of it
// is on the disk.
bool writeBytes(const QString& path, const QByteArray& bytes, Error* error) {
  QString why;
  if (files::writeWhole(path, bytes, &why)) return true;
  fail(error, why);
  return false;
}

// The character of text at pos, a whole code point.
QString characterAt(const QString& text, qsizetype pos) {
  if (pos + 1 < text.size() && text[pos].isHighSurrogate() && text[pos + 1].isLowSurrogate())
    return text.mid(pos, 2);
  return text.mid(pos, 1);
}

// glibc's converters skip the Unicode tag characters (U+E0000..U+E007F)
// without a word where the target cannot hold them, so a text holding one
// converts "successfully" to bytes that no longer read back as that text.
// Nothing else is skipped (the rest of the converters' refusals are errors),
// and every such character lies above the BMP: the text is searched only for
// those, and each is converted on its own and read back. The index of the
// first that does not come back, or -1.
qsizetype firstCharacterLost(const QString& text, const QByteArray& encoding) {
  const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype n = text.size();
  qsizetype at = 0;
  while (at < n && !QChar::isHighSurrogate(units[at])) ++at;
  if (at == n) return -1;
  Converter to(encoding.constData(), kUtf16);
  Converter back(kUtf16, encoding.constData());
  if (!to.ok() || !back.ok()) return -1;
  QByteArray bytes, again;
  size_t failAt = 0;
  for (; at + 1 < n; ++at) {
    if (!QChar::isHighSurrogate(units[at]) || !QChar::isLowSurrogate(units[at + 1])) continue;
    const bool kept = to.run(reinterpret_cast<const char*>(units + at), 4, &bytes, &failAt) == 0 &&
                      back.run(bytes.constData(), size_t(bytes.size()), &again, &failAt) == 0 &&
                      again.size() == 4 && std::memcmp(again.constData(), units + at, 4) == 0;
    if (!kept) return at;
    ++at;
  }
  return -1;
}

}  // namespace

bool encode(const QString& text, QByteArray* out, Error* error) {
  return encodeAs(text, "GBK", out, error);
}

bool encodeAs(const QString& text, const QByteArray& encoding, QByteArray* out, Error* error) {
  QByteArray bytes;
  const QString name = QString::fromLatin1(encoding);
  Converter conv(encoding.constData(), kUtf16);
  if (!conv.ok()) {
    fail(error, QStringLiteral("系统不支持 %1 编码转换").arg(name));
    return false;
  }
  size_t failAt = 0;
  const int rc = conv.run(reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * 2, &bytes, &failAt);
  const qsizetype pos = rc != 0 ? qsizetype(failAt / 2) : firstCharacterLost(text, encoding);
  if (pos >= 0) {
    const QString ch = characterAt(text, pos);
    const uint cp = ch.size() == 2 ? QChar::surrogateToUcs4(ch[0], ch[1]) : ch[0].unicode();
    fail(error,
         QStringLiteral("第 %1 个字符“%2”（%3）不能用 %4 编码表示")
             .arg(pos + 1)
             .arg(ch, codePointText(cp), name),
         pos, ch, lineOf(text, pos));
    return false;
  }
  if (out) *out = bytes;
  return true;
}

bool decode(const QByteArray& bytes, QString* out, Error* error) {
  Converter conv(kUtf16, "GBK");
  if (!conv.ok()) {
    fail(error, QStringLiteral("系统不支持 GBK 编码转换"));
    return false;
  }
  QByteArray utf16;
  size_t failAt = 0;
  const int rc = conv.run(bytes.constData(), size_t(bytes.size()), &utf16, &failAt);
  if (rc != 0) {
    const qsizetype pos = qsizetype(failAt);
    const int line = int(bytes.left(pos).count(QByteArrayView("\n"))) + 1;
    fail(error,
         QStringLiteral("第 %1 字节处的内容（%2）不是有效的 GBK 编码")
             .arg(pos + 1)
             .arg(QString::fromLatin1(bytes.mid(pos, 2).toHex(' ').toUpper())),
         pos, {}, line);
    return false;
  }
  if (out)
    *out = QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
  return true;
}

bool canEncode(const QString& text, Error* error) { return encode(text, nullptr, error); }

bool writeText(const QString& path, const QString& text, Error* error) {
  QByteArray bytes;
  if (!encode(text, &bytes, error)) {
    if (error) error->message = QStringLiteral("文件“%1”未写入：%2").arg(path, error->message);
    return false;
  }
  return writeBytes(path, bytes, error);
}

bool writeLines(const QString& path, const QStringList& lines, Error* error) {
  QByteArray bytes;
  for (int i = 0; i < lines.size(); ++i) {
    QByteArray line;
    if (!encode(lines[i], &line, error)) {
      if (error) {
        error->line = i + 1;
        error->message = QStringLiteral("文件“%1”未写入：第 %2 行%3")
                             .arg(path)
                             .arg(i + 1)
                             .arg(error->message);
      }
      return false;
    }
    bytes += line;
    bytes += "\r\n";
  }
  return writeBytes(path, bytes, error);
}

bool readText(const QString& path, QString* text, Error* error) {
  QByteArray bytes;
  QString why;
  if (!files::readWhole(path, &bytes, &why)) {
    fail(error, why);
    return false;
  }
  if (!decode(bytes, text, error)) {
    if (error)
      error->message = QStringLiteral("文件“%1”第 %2 行：%3").arg(path).arg(error->line).arg(error->message);
    return false;
  }
  return true;
}

bool readLines(const QString& path, QStringList* lines, Error* error) {
  QString text;
  if (!readText(path, &text, error)) return false;
  QStringList result;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype nl = text.indexOf(u'\n', start);
    if (nl < 0) {
      result << text.mid(start);
      break;
    }
    qsizetype end = nl;
    if (end > start && text[end - 1] == u'\r') --end;
    result << text.mid(start, end - start);
    start = nl + 1;
  }
  if (lines) *lines = result;
  return true;
}

}  // namespace gbk
