#include "common/checkin_list_file.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

#include "platform/text/basic.h"
#include "platform/text/gbk.h"

namespace common {

QString checkInListValue(const QVariant& column) {
  if (column.isNull()) return QString();
  QString v = column.toString();
  v.replace(QLatin1Char('\r'), QLatin1Char(' '));
  v.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return basic::Trim(v);
}

namespace {

QString refusalOf(const QStringList& record, const QString& value) {
  const QString heat = record.isEmpty() ? QString() : basic::Trim(record.front());
  return QStringLiteral("第 ") + heat + QStringLiteral(" 小组的数据“") + value +
         QStringLiteral("”含有逗号或GBK不能表示的字符，或以双引号开头，不能写入检录表文件，请先修改！");
}

bool breaksTheFile(const QString& value) {
  return value.contains(QLatin1Char(',')) || value.startsWith(QLatin1Char('"'));
}

}  // namespace

QString checkInListRefusal(const QStringList& record) {
  for (const QString& value : record)
    if (breaksTheFile(value) || !gbk::canEncode(value)) return refusalOf(record, value);
  return QString();
}

CheckInListBytes checkInListBytes(const QList<QStringList>& records) {
  QString text;
  for (const QStringList& record : records) {
    text += record.join(QLatin1Char(','));
    text += QStringLiteral("\r\n");
  }
  // The whole text is encoded once (a conversion opened for every value costs
  // more than the values); where it stops tells the first value GBK cannot
  // hold. The refusal is that of the first value, in file order, that either
  // breaks the file or holds that character.
  CheckInListBytes out;
  gbk::Error error;
  const bool encoded = gbk::encode(text, &out.bytes, &error);
  const qsizetype badAt = encoded ? -1 : std::max<qsizetype>(error.position, 0);
  qsizetype at = 0;
  for (const QStringList& record : records) {
    for (const QString& value : record) {
      const qsizetype end = at + value.size();
      if (breaksTheFile(value) || (badAt >= at && badAt < end)) return {QByteArray(), refusalOf(record, value)};
      at = end + 1;  // the comma after it
    }
    at += record.isEmpty() ? 2 : 1;  // "\r\n" in place of the last comma
  }
  if (!encoded) return {QByteArray(), error.message};
  return out;
}

bool writeCheckInListFile(const QString& path, const QByteArray& bytes, QString* reason) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (reason) *reason = file.errorString();
    return false;
  }
  return true;
}

namespace {

// The values of a list taken piece by piece: a piece may end anywhere, even
// inside a value or between the CR and LF of a line end; what it cannot
// finish yet is kept for the next piece. Records past `maxRecords` stop the
// reading: nothing more is held.
class ListParser {
 public:
  explicit ListParser(qsizetype maxRecords) : max_(maxRecords) { values_.reserve(kCheckInListValues); }

  // Takes `text`, the rest of the last piece followed by a new one; returns
  // how much of it was taken. `last`: no piece follows.
  qsizetype take(const QString& text, bool last);
  bool overBound() const { return over_; }
  QList<QStringList>& records() { return records_; }
  qsizetype pendingValues() const { return values_.size(); }

 private:
  qsizetype max_;
  bool over_ = false;
  bool lineStart_ = true;
  QStringList values_;
  QList<QStringList> records_;
};

qsizetype ListParser::take(const QString& text, bool last) {
  const qsizetype n = text.size();
  auto isEnd = [](QChar c) { return c == u',' || c == u'\r' || c == u'\n'; };
  qsizetype i = 0;
  while (i < n && !over_) {
    const qsizetype item = i;  // where to start again when the piece ends too soon
    // A line of nothing but blanks carries no value: a blank line between
    // records or after the last one adds nothing.
    if (lineStart_) {
      qsizetype j = i;
      while (j < n && text[j] == u' ') ++j;
      if (j >= n) return last ? n : item;
      if (text[j] == u'\r' || text[j] == u'\n') {
        if (text[j] == u'\r' && j + 1 >= n && !last) return item;
        i = (text[j] == u'\r' && j + 1 < n && text[j + 1] == u'\n') ? j + 2 : j + 1;
        continue;
      }
    }
    // One value: blanks before it are skipped.
    while (i < n && text[i] == u' ') ++i;
    if (i >= n) return last ? n : item;
    QString value;
    if (text[i] == u'"') {
      const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
      if (close < 0 && !last) return item;
      const qsizetype stop = close < 0 ? n : close;
      qsizetype k = close < 0 ? n : close + 1;
      while (k < n && !isEnd(text[k])) ++k;  // what follows the quote up to the separator is dropped
      if (k >= n && !last) return item;
      value = text.mid(i + 1, stop - i - 1);
      i = k;
    } else {
      // The blanks before it are skipped already; those after it are dropped.
      const qsizetype start = i;
      while (i < n && !isEnd(text[i])) ++i;
      if (i >= n && !last) return item;
      qsizetype end = i;
      while (end > start && text[end - 1] == u' ') --end;
      value = text.mid(start, end - start);
    }
    // The separator: a comma, or a line end (CR LF counts once).
    if (i + 1 >= n && i < n && text[i] == u'\r' && !last) return item;
    values_ << std::move(value);
    if (values_.size() == kCheckInListValues) {
      if (records_.size() >= max_) {
        over_ = true;
        break;
      }
      records_ << std::move(values_);
      values_ = QStringList();
      values_.reserve(kCheckInListValues);
    }
    lineStart_ = false;
    if (i < n) {
      lineStart_ = text[i] != u',';
      if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
      ++i;
    }
  }
  return i;
}

QString overBoundText(qsizetype maxRecords) {
  return QStringLiteral("文件超过 %1 条记录，超出一次运动会的检录表所能有的，未导入任何记录。").arg(maxRecords);
}

QString overSizeText() {
  return QStringLiteral("文件大于 %1 MB，超出一次运动会的检录表所能有的，未导入任何记录。")
      .arg(kCheckInListMaxBytes >> 20);
}

// What the parser ends with: its records, or the refusal of a short last
// record or of too many records.
CheckInListReading finish(ListParser& parser, qsizetype maxRecords) {
  CheckInListReading r;
  if (parser.overBound()) {
    r.error = overBoundText(maxRecords);
    return r;
  }
  // A short last record means values went missing or slipped somewhere: the
  // file is refused whole rather than imported shifted.
  if (parser.pendingValues() > 0) {
    r.error = QStringLiteral("文件内容不完整：最后一条记录只有 %1 个数值，应为28个，未导入任何记录。")
                  .arg(parser.pendingValues());
    return r;
  }
  r.records = std::move(parser.records());
  return r;
}

}  // namespace

CheckInListReading parseCheckInList(const QString& text, qsizetype maxRecords) {
  ListParser parser(maxRecords);
  parser.take(text, true);
  return finish(parser, maxRecords);
}

CheckInListReading readCheckInListFile(const QString& path, qsizetype maxRecords) {
  auto refused = [&](const QString& reason) {
    CheckInListReading r;
    r.error = QStringLiteral("无法读取检录文件：") + path + QStringLiteral("，") + reason;
    return r;
  };
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return refused(file.errorString());
  if (file.size() > kCheckInListMaxBytes) return refused(overSizeText());
  // The file is read, decoded and parsed a piece at a time, so a file far
  // past the bound costs no more memory than one at it. A piece is cut after
  // a byte below 0x40, which GBK never uses inside a two-byte character.
  constexpr qint64 kPiece = qint64(1) << 20;
  ListParser parser(maxRecords);
  QByteArray bytes;    // read, not yet decoded
  QString text;        // decoded, not yet taken
  qint64 decodedUpTo = 0;  // bytes of the file decoded so far
  for (;;) {
    const QByteArray more = file.read(kPiece);
    if (file.error() != QFileDevice::NoError) return refused(file.errorString());
    const bool atEnd = more.isEmpty();
    // Counted as read too: a file may grow, or be no plain file at all.
    if (decodedUpTo + bytes.size() + more.size() > kCheckInListMaxBytes) return refused(overSizeText());
    bytes += more;
    qsizetype cut = bytes.size();
    if (!atEnd) {
      while (cut > 0 && static_cast<unsigned char>(bytes[cut - 1]) >= 0x40) --cut;
      if (cut == 0) continue;  // no place to cut yet: read on
    }
    QString piece;
    gbk::Error error;
    if (!gbk::decode(bytes.left(cut), &piece, &error)) {
      const qsizetype at = std::max<qsizetype>(error.position, 0);
      return refused(QStringLiteral("第 %1 字节处的内容（%2）不是有效的 GBK 编码")
                         .arg(decodedUpTo + at + 1)
                         .arg(QString::fromLatin1(bytes.mid(at, 2).toHex(' ').toUpper())));
    }
    decodedUpTo += cut;
    bytes.remove(0, cut);
    text += piece;
    text.remove(0, parser.take(text, atEnd));
    if (atEnd || parser.overBound()) break;
  }
  if (parser.overBound()) return refused(overBoundText(maxRecords));
  return finish(parser, maxRecords);
}

}  // namespace common
