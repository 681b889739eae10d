#include "common/checkin_list_file.h"

#include <QFile>
#include <QSaveFile>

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

QString checkInListRefusal(const QStringList& record) {
  for (const QString& value : record) {
    if (value.contains(QLatin1Char(',')) || value.startsWith(QLatin1Char('"')) || !gbk::canEncode(value)) {
      const QString heat = record.isEmpty() ? QString() : basic::Trim(record.front());
      return QStringLiteral("第 ") + heat + QStringLiteral(" 小组的数据“") + value +
             QStringLiteral("”含有逗号或GBK不能表示的字符，或以双引号开头，不能写入检录表文件，请先修改！");
    }
  }
  return QString();
}

CheckInListBytes checkInListBytes(const QList<QStringList>& records) {
  QString text;
  for (const QStringList& record : records) {
    const QString refusal = checkInListRefusal(record);
    if (!refusal.isEmpty()) return {QByteArray(), refusal};
    text += record.join(QLatin1Char(','));
    text += QStringLiteral("\r\n");
  }
  CheckInListBytes out;
  gbk::Error error;
  if (!gbk::encode(text, &out.bytes, &error)) return {QByteArray(), error.message};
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
  QStringList values;
  const qsizetype n = text.size();
  auto isEnd = [](QChar c) { return c == u',' || c == u'\r' || c == u'\n'; };
  qsizetype i = 0;
  while (i < n) {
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
      const qsizetype start = i;
      while (i < n && !isEnd(text[i])) ++i;
      value = basic::Trim(text.mid(start, i - start));
    }
    values << value;
    // The separator: a comma, or a line end (CR LF counts once).
    if (i < n) {
      if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
      ++i;
    }
  }
  for (qsizetype k = 0; k + kCheckInListValues <= values.size(); k += kCheckInListValues)
    r.records << values.mid(k, kCheckInListValues);
  if (values.size() % kCheckInListValues != 0)
    r.error = QStringLiteral("检录表文件的最后一行记录不完整（共 %1 个数据，每行应为 %2 个），未能读入。")
                  .arg(values.size())
                  .arg(kCheckInListValues);
  return r;
}

CheckInListReading readCheckInListFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    CheckInListReading r;
    r.error = QStringLiteral("无法打开检录表文件：") + file.errorString();
    return r;
  }
  QString text;
  gbk::Error error;
  if (!gbk::decode(file.readAll(), &text, &error)) {
    CheckInListReading r;
    r.error = QStringLiteral("检录表文件不是有效的GBK文本：") + error.message;
    return r;
  }
  return parseCheckInList(text);
}

}  // namespace common
