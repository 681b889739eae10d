#include "common/checkin_list_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include "platform/files/reading.h"
#include "platform/files/whole_file.h"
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
  return files::writeWhole(path, bytes, reason);
}

namespace {

// The values of a list taken piece by piece: a piece may end anywhere, even
// inside a value or between the CR and LF of a line end; what it cannot
// finish yet is kept for the next piece. Each whole record goes to `take`;
// a record past `maxRecords`, or `take` saying no, stops the reading.
class ListParser {
 public:
  ListParser(qsizetype maxRecords, const std::function<bool(QStringList&)>& take) : max_(maxRecords), take_(take) {
    values_.reserve(kCheckInListValues);
  }

  // Takes `text`, the rest of the last piece followed by a new one; returns
  // how much of it was taken. `last`: no piece follows.
  qsizetype take(const QString& text, bool last);
  bool overBound() const { return over_; }
  bool stopped() const { return stopped_; }
  qsizetype records() const { return records_; }
  qsizetype pendingValues() const { return values_.size(); }

 private:
  qsizetype max_;
  const std::function<bool(QStringList&)>& take_;
  bool over_ = false;
  bool stopped_ = false;
  bool lineStart_ = true;
  QStringList values_;
  qsizetype records_ = 0;
};

qsizetype ListParser::take(const QString& text, bool last) {
  const qsizetype n = text.size();
  auto isEnd = [](QChar c) { return c == u',' || c == u'\r' || c == u'\n'; };
  qsizetype i = 0;
  while (i < n && !over_ && !stopped_) {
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
      if (records_ >= max_) {
        over_ = true;
        break;
      }
      ++records_;
      if (!take_(values_)) stopped_ = true;
      values_.clear();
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

// What the parser ends with: the refusal of too many records or of a short
// last record, else nothing.
QString endOf(const ListParser& parser, qsizetype maxRecords) {
  if (parser.overBound()) return overBoundText(maxRecords);
  // A short last record means values went missing or slipped somewhere: the
  // file is refused whole rather than imported shifted.
  if (parser.pendingValues() > 0)
    return QStringLiteral("文件内容不完整：最后一条记录只有 %1 个数值，应为28个，未导入任何记录。")
        .arg(parser.pendingValues());
  return QString();
}

// Every record the parser hands on, kept.
std::function<bool(QStringList&)> keepInto(QList<QStringList>* records) {
  return [records](QStringList& record) {
    records->append(std::move(record));
    return true;
  };
}

}  // namespace

CheckInListReading parseCheckInList(const QString& text, qsizetype maxRecords) {
  CheckInListReading r;
  const std::function<bool(QStringList&)> keep = keepInto(&r.records);
  ListParser parser(maxRecords, keep);
  parser.take(text, true);
  r.error = endOf(parser, maxRecords);
  if (!r.ok()) r.records.clear();
  return r;
}

CheckInListPass passCheckInListFile(const QString& path, const std::function<bool(QStringList&)>& take,
                                    const CheckInListProgress& progress, qsizetype maxRecords) {
  CheckInListPass pass;
  ListParser parser(maxRecords, take);
  auto ended = [&](CheckInListEnd end, const QString& reason = QString()) {
    pass.end = end;
    pass.records = parser.records();
    if (!reason.isEmpty()) pass.error = QStringLiteral("无法读取检录文件：") + path + QStringLiteral("，") + reason;
    return pass;
  };
  // What the computer met is told by a sentence that names the file itself.
  auto failed = [&](const QString& sentence) {
    pass = ended(CheckInListEnd::Refused);
    pass.error = QStringLiteral("无法读取检录文件：") + sentence + QStringLiteral("未导入任何记录。");
    return pass;
  };
  QFile file(path);
  QString error;
  if (!files::openForReading(file, &error)) return failed(error);
  const qint64 size = file.size();
  if (size > kCheckInListMaxBytes) return ended(CheckInListEnd::Refused, overSizeText());
  // The file is read, decoded and parsed a piece at a time, so a file far
  // past the bound costs no more memory than one at it. A piece is cut after
  // a byte below 0x40, which GBK never uses inside a two-byte character.
  // A read makes room for all it asks for before it reads, so it asks for no
  // more than the file has left (at least 64 KiB, for a file that grows or
  // has no size): a plain file comes in the same pieces, and a list of a few
  // kilobytes takes no megabyte to read.
  constexpr qint64 kPiece = qint64(1) << 20, kLeast = qint64(1) << 16;
  QByteArray bytes;        // read, not yet decoded
  QString text;            // decoded, not yet taken
  qint64 decodedUpTo = 0;  // bytes of the file decoded so far
  for (;;) {
    const QByteArray more = file.read(std::clamp(size - file.pos(), kLeast, kPiece));
    if (file.error() != QFileDevice::NoError) return failed(files::readFailure(file));
    const bool atEnd = more.isEmpty();
    // Counted as read too: a file may grow, or be no plain file at all.
    if (decodedUpTo + bytes.size() + more.size() > kCheckInListMaxBytes)
      return ended(CheckInListEnd::Refused, overSizeText());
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
      return ended(CheckInListEnd::Refused, QStringLiteral("第 %1 字节处的内容（%2）不是有效的 GBK 编码，未导入任何记录。")
                                                .arg(decodedUpTo + at + 1)
                                                .arg(QString::fromLatin1(bytes.mid(at, 2).toHex(' ').toUpper())));
    }
    decodedUpTo += cut;
    bytes.remove(0, cut);
    if (text.isEmpty()) text = std::move(piece);
    else text += piece;
    text.remove(0, parser.take(text, atEnd));
    if (parser.stopped()) return ended(CheckInListEnd::Stopped);
    if (atEnd || parser.overBound()) break;
    if (progress && !progress(decodedUpTo, std::max(size, decodedUpTo))) return ended(CheckInListEnd::Cancelled);
  }
  const QString refusal = endOf(parser, maxRecords);
  return refusal.isEmpty() ? ended(CheckInListEnd::Read) : ended(CheckInListEnd::Refused, refusal);
}

CheckInListReading readCheckInListFile(const QString& path, qsizetype maxRecords) {
  CheckInListReading r;
  const CheckInListPass pass = passCheckInListFile(path, keepInto(&r.records), {}, maxRecords);
  if (pass.end != CheckInListEnd::Read) {
    r.records.clear();
    r.error = pass.error;
  }
  return r;
}

}  // namespace common
