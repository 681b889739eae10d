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

CheckInListReading parseCheckInList(const QString& text) {
  CheckInListReading r;
  // Values go straight into their record.
  QStringList values;
  values.reserve(kCheckInListValues);
  const qsizetype n = text.size();
  auto isEnd = [](QChar c) { return c == u',' || c == u'\r' || c == u'\n'; };
  qsizetype i = 0;
  bool lineStart = true;
  while (i < n) {
    // A line of nothing but blanks carries no value: a blank line between
    // records or after the last one adds nothing.
    if (lineStart) {
      qsizetype j = i;
      while (j < n && text[j] == u' ') ++j;
      if (j >= n) break;
      if (text[j] == u'\r' || text[j] == u'\n') {
        i = (text[j] == u'\r' && j + 1 < n && text[j + 1] == u'\n') ? j + 2 : j + 1;
        continue;
      }
    }
    // One value: blanks before it are skipped.
    while (i < n && text[i] == u' ') ++i;
    if (i >= n) break;
    QString value;
    if (text[i] == u'"') {
      const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
      const qsizetype stop = close < 0 ? n : close;
      value = text.mid(i + 1, stop - i - 1);
      i = close < 0 ? n : close + 1;
      while (i < n && !isEnd(text[i])) ++i;  // what follows the quote up to the separator is dropped
    } else {
      // The blanks before it are skipped already; those after it are dropped.
      const qsizetype start = i;
      while (i < n && !isEnd(text[i])) ++i;
      qsizetype end = i;
      while (end > start && text[end - 1] == u' ') --end;
      value = text.mid(start, end - start);
    }
    values << std::move(value);
    if (values.size() == kCheckInListValues) {
      r.records << std::move(values);
      values = QStringList();
      values.reserve(kCheckInListValues);
    }
    // The separator: a comma, or a line end (CR LF counts once).
    lineStart = false;
    if (i < n) {
      lineStart = text[i] != u',';
      if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
      ++i;
    }
  }
  // A short last record means values went missing or slipped somewhere: the
  // file is refused whole rather than imported shifted.
  if (!values.isEmpty()) {
    r.records.clear();
    r.error = QStringLiteral("文件内容不完整：最后一条记录只有 %1 个数值，应为28个，未导入任何记录。")
                  .arg(values.size());
    return r;
  }
  return r;
}

CheckInListReading readCheckInListFile(const QString& path) {
  auto refused = [&](const QString& reason) {
    CheckInListReading r;
    r.error = QStringLiteral("无法读取检录文件：") + path + QStringLiteral("，") + reason;
    return r;
  };
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return refused(file.errorString());
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return refused(file.errorString());
  QString text;
  gbk::Error error;
  if (!gbk::decode(bytes, &text, &error)) return refused(error.message);
  return parseCheckInList(text);
}

}  // namespace common
