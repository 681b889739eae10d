/*
 * Turns an options text into the lists and limits that the other steps test against, and moves
 * entry rows between three forms: raw grid cells, cleaned complete entries, and the texts of the
 * server's reply or a local file. Nothing is kept between calls, so the caller holds the
 * OptionsInHand and passes it, or its unit list, back in. The options have to be read first: a
 * default OptionsInHand accepts no password, and its empty code lists refuse the first row of a
 * submission. Checks report through a message that is empty on success, so callers test that text
 * before using the rows.
 */
#include "teamentry/entry_sheet.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <cerrno>

#include "platform/files/reading.h"
#include "platform/text/basic.h"

namespace teamentry {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Counts in order of first appearance.
class Tally {
 public:
  // index_ maps a key to its position in keys_ and counts_, which must grow together. The position
  // is taken before the key is appended, so it equals the new element's index. Adding A, B, A
  // gives keys A, B and counts 2, 1.
  void add(const QString& key) {
    const auto it = index_.constFind(key);
    if (it != index_.constEnd()) {
      ++counts_[*it];
      return;
    }
    index_.insert(key, int(keys_.size()));
    keys_ << key;
    counts_ << 1;
  }
  const QStringList& keys() const { return keys_; }
  const QVector<int>& counts() const { return counts_; }

 private:
  QHash<QString, int> index_;
  QStringList keys_;
  QVector<int> counts_;
};

QString rowRefusal(int row, const QString& column) {
  return QStringLiteral("第 ") + basic::Str(row) + QStringLiteral(" 行报名 ") + column +
         QStringLiteral(" 内容与规定的选项数据不符！请更正！");
}

}  // namespace

OptionsInHand readOptionsInHand(const QString& text) {
  const common::EntryOptionsRead r = common::readEntryOptions(text);
  OptionsInHand o;
  o.strNet = text;
  o.shown = r.shown;
  o.school = r.school;
  o.bmMM = r.passwordPart;
  o.ArrXM = r.events;
  o.ArrFZ = r.groups;
  o.units = r.units;
  o.xmRSmax = r.upperLimit;
  o.xmRSmin = r.lowerLimit;
  // A number that cannot be read becomes 0, and checkSubmission then refuses the first complete
  // entry, as 1 > 0.
  o.nameXSmax = basic::CInt(r.eventsPerAthlete).value_or(0);
  return o;
}

QString unitOf(const QString& comboText) {
  QString unit = basic::Trim(comboText);
  // Only the pair goes; a lone CR or LF inside the name stays.
  unit.remove(kCrLf);
  return unit;
}

QString unitNameRefusal(const QString& unit) {
  if (!common::unfitForFileName(unit)) return QString();
  return QStringLiteral("单位名称“") + unit +
         QStringLiteral("”中含有 / \\ .. 或控制字符，不能用作文件名，请改正！");
}

QString cleanCell(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    // Blanks inside the text go too: "Li Ming" and "LiMing" become the same name and are tallied
    // as one athlete.
    if (c != u' ' && c != u'\r' && c != u'\n') out += c;
  }
  return out;
}

bool passwordAccepted(const OptionsInHand& options, const QString& unit, const QString& typedPassword) {
  if (options.bmMM.isEmpty()) return false;
  return common::unitPasswordAccepted(options.bmMM, options.school, unit, typedPassword);
}

// Works on a copy of the rows and stops at the first failure, so after a row refusal the rows
// below it are still as typed. The limits are tested only once every row has passed.
SubmissionCheck checkSubmission(const QVector<SheetRow>& rows, const OptionsInHand& o) {
  SubmissionCheck c;
  c.rows = rows;
  for (qsizetype i = 0; i < c.rows.size(); ++i) {
    SheetRow& row = c.rows[i];
    const int r = int(i + 1);
    row.event = cleanCell(row.event);
    // The event is tested before the name and group are cleaned, so a refusal here leaves those
    // two cells of the row as typed.
    if (!o.ArrXM.contains(row.event)) {
      c.refusal = rowRefusal(r, QStringLiteral("项目"));
      c.refusedRow = r;
      c.refusedColumn = 1;
      return c;
    }
    row.name = cleanCell(row.name);
    row.group = cleanCell(row.group);
    if (!o.ArrFZ.contains(row.group)) {
      c.refusal = rowRefusal(r, QStringLiteral("分组"));
      c.refusedRow = r;
      c.refusedColumn = 3;
      return c;
    }
    // An empty name is never refused; it only makes the row count as blank. A row with a name but
    // no event or group also lands there, provided the code list holds an empty entry.
    if (!row.event.isEmpty() && !row.name.isEmpty() && !row.group.isEmpty()) {
      c.written.push_back({row.event, row.name, row.group});
    } else {
      ++c.blankRows;
    }
  }

  // The limits hold for what is sent: a row that is not written counts
  // neither for its event nor as an athlete.
  Tally events, names;
  for (const common::UnitEntry& e : c.written) {
    events.add(e.event);
    names.add(e.name);
  }
  for (qsizetype i = 0; i < names.keys().size(); ++i) {
    // The limit itself is allowed: with nameXSmax 2, an athlete's second entry passes and a third
    // is refused.
    if (names.counts()[i] > o.nameXSmax) {
      c.refusal = names.keys()[i] + QStringLiteral(" 有 ") + basic::Str(names.counts()[i]) +
                  QStringLiteral(" 项报名，超过运动员报名项目数上限：") + basic::Str(o.nameXSmax);
      return c;
    }
  }
  for (qsizetype i = 0; i < events.keys().size(); ++i) {
    if (events.counts()[i] > o.xmRSmax) {
      c.refusal = events.keys()[i] + QStringLiteral(" 有 ") + basic::Str(events.counts()[i]) +
                  QStringLiteral(" 人次报名，超过项目报名人数上限：") + basic::Str(o.xmRSmax);
      return c;
    }
  }
  // Runs after the upper limit has been tested for every event, so an excess is reported before
  // any shortage. Events come from the tally, so one without entries is not tested: with xmRSmin
  // 2, one entry is refused and none at all passes.
  for (qsizetype i = 0; i < events.keys().size(); ++i) {
    if (events.counts()[i] < o.xmRSmin) {
      c.refusal = events.keys()[i] + QStringLiteral(" 有 ") + basic::Str(events.counts()[i]) +
                  QStringLiteral(" 人次报名，低于项目报名人数下限：") + basic::Str(o.xmRSmin);
      return c;
    }
  }
  return c;
}

QString confirmationQuestion(int writtenRows, int blankRows) {
  QString q = QStringLiteral("共有 ") + basic::Str(writtenRows) + QStringLiteral("  行有效数据！");
  if (blankRows > 0) q += QStringLiteral(" 和 ") + basic::Str(blankRows) + QStringLiteral(" 行有空白的行。");
  // The upload runs inside the program: no window of a command-line client
  // opens, so nothing is said about one.
  return q + QStringLiteral(" 数据已准备好，本单位的报名内容将以最新提交为准，以前若有提交则其内容被此次提交内容覆盖。"
                            "确认现在开始提交报名吗？");
}

QString submittedMessage(const QString& unit) {
  return unit + QStringLiteral(
                    "  报名已完成网上提交！从提交到顺利接收的过程根据网速和服务器环境不同，所需时间也不同（一般在1到数分钟）。"
                    "（建议先将编好的报名表保存到本地文件，如暂时提交不成功，可以打开本地文件后重新提交。"
                    "检验是否提交成功的方法是 点‘开启报名表编写’按钮后看报名表内容是否能正确回显！）");
}

QString uploadFailedMessage(const QString& unit, const QString& reason) {
  return unit + QStringLiteral("  报名表上传失败！") + QLatin1Char('\n') + reason;
}

QString writeFailedMessage(const QString& reason) { return QStringLiteral("报名表文件写入失败：") + reason; }

// Tests no codes or limits, so an unfinished sheet can be saved; incomplete rows stay in rows and
// are missing only from written.
SavedSheet cleanForSave(const QVector<SheetRow>& rows) {
  SavedSheet s;
  s.rows.reserve(rows.size());
  for (const SheetRow& row : rows) {
    SheetRow c{cleanCell(row.event), cleanCell(row.name), cleanCell(row.group)};
    if (!c.event.isEmpty() && !c.name.isEmpty() && !c.group.isEmpty()) {
      s.written.push_back({c.event, c.name, c.group});
    }
    s.rows.push_back(c);
  }
  return s;
}

QVector<SheetRow> serverSheetRows(const QString& reply, const QString& unit) {
  const QStringList items = common::unitEntryItems(reply, unit);
  // Sized in full beforehand, so stopping early still yields one row per item: "A,Li,B", "x",
  // "C,Wu,D" give three rows with only the first filled.
  QVector<SheetRow> rows(items.size());
  for (qsizetype i = 0; i < items.size(); ++i) {
    const QStringList f = items[i].split(QLatin1Char(','));
    if (f.size() < 2) break;
    rows[i].event = f[0];
    rows[i].name = f[1];
    if (f.size() > 2) rows[i].group = f[2];
  }
  return rows;
}

LocalSheet readLocalSheet(const QString& text, const QStringList& units, qsizetype maxRows) {
  LocalSheet s;
  // Lines are taken one at a time, never all split out at once: a file of
  // nothing but line ends would make a list of millions of empty lines.
  const qsizetype n = text.size();
  qsizetype at = 0;
  // Takes CR LF, a lone CR or a lone LF as one line end each, so "a\r\n\nb" gives "a", an empty
  // line and "b". The view points into text, which must outlive it.
  auto nextLine = [&](QStringView* line) {
    if (at >= n) return false;
    qsizetype end = at;
    while (end < n && text[end] != u'\r' && text[end] != u'\n') ++end;
    *line = QStringView(text).mid(at, end - at);
    at = end;
    if (at < n) at += (text[at] == u'\r' && at + 1 < n && text[at + 1] == u'\n') ? 2 : 1;
    return true;
  };
  QStringView line;
  // A final line end closes the last line; it opens no empty one.
  const QString first = nextLine(&line) ? basic::Trim(line.toString().section(QLatin1Char(','), 0, 0)) : QString();
  bool known = false;
  for (const QString& unit : units) {
    if (QLatin1Char('[') + basic::Trim(unit) + QLatin1Char(']') == first) {
      known = true;
      break;
    }
  }
  if (n == 0 || !known) {
    s.refusal = kOpenFormatRefusal;
    return s;
  }
  while (nextLine(&line)) {
    const qsizetype semi = line.indexOf(QLatin1Char(';'));
    if (semi < 0) continue;
    // Tested before the row is added, so exactly maxRows rows are accepted; one more drops them
    // all rather than returning a cut sheet. Lines without ";" do not count.
    if (s.rows.size() >= maxRows) {
      s.rows.clear();
      s.refusal = QStringLiteral("文件超过 %1 行报名，超出一次运动会所能有的，未读入。").arg(maxRows);
      return s;
    }
    // Of "A,Li,B;C,Wu,D;" only A, Li, B are taken. value() gives an empty string for a missing
    // field, and a fourth field is ignored.
    const QStringList f = line.left(semi).toString().split(QLatin1Char(','));
    s.rows.push_back({f.value(0), f.value(1), f.value(2)});
  }
  return s;
}

LocalSheet readLocalSheetFile(const QString& path, const QStringList& units, qsizetype maxRows) {
  LocalSheet s;
  auto refused = [&](const QString& why) {
    s.refusal = QStringLiteral("无法读取文件：") + path + QLatin1Char('\n') + why;
    return s;
  };
  // What the computer met is told by a sentence that names the file itself.
  auto failed = [&](const QString& why) {
    s.refusal = QStringLiteral("无法读取文件：") + why;
    return s;
  };
  QFile file(path);
  QString error;
  if (!files::openForReading(file, &error)) return failed(error);
  // Read no further than the bound, whatever size the file gives itself.
  const QByteArray bytes = file.read(kLocalSheetMaxBytes + 1);
  // A read that breaks off may still return some bytes, so the error is tested before they are
  // decoded as if complete.
  if (file.error() != QFileDevice::NoError) return failed(files::readFailure(file));
  // The one extra byte asked for tells a file of exactly 16 MB, which is accepted, from a larger
  // one.
  if (bytes.size() > kLocalSheetMaxBytes)
    return refused(QStringLiteral("文件大于 %1 MB，超出一次运动会的报名文件所能有的，未读入。")
                       .arg(kLocalSheetMaxBytes >> 20));
  QString text;
  if (!common::decodeEntryFile(bytes, &text, &error)) return refused(error);
  s = readLocalSheet(text, units, maxRows);
  // The format refusal is passed on as it is, recognised by its text; others get the path put in
  // front. Here why refers to s.refusal itself, so refused() must build the whole new message
  // before assigning it.
  if (!s.refusal.isEmpty() && s.refusal != kOpenFormatRefusal) return refused(s.refusal);
  return s;
}

}  // namespace teamentry
