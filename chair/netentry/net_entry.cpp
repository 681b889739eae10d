/*
 * Holds the rules behind the network entry steps, apart from any window: it checks limits, reads
 * the tables for the options file, moves files to and from the server and turns collected text
 * into rows. Outcomes are returned as text or flags and shown by the caller. collectUnitFiles
 * joins the units' files into one text, and readCollected later takes that text apart by unit. The
 * transfer functions work from their arguments alone, without netServer(), so they can run on a
 * worker.
 */
#include "chair/netentry/net_entry.h"

#include <QRegularExpression>

#include "platform/db/database.h"
#include "platform/net/net.h"
#include "platform/text/basic.h"
#include "platform/workbook/workbook.h"

namespace chair::netentry {

// One object for the whole run, created on first use. It has no lock, so copy it before starting a
// worker, as upload does.
NetServer& netServer() {
  static NetServer server;
  return server;
}

QString trimSP(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (QChar c : s) {
    if (c != u' ' && c != u'\n' && c != u'\r') out += c;
  }
  return out;
}

// 男 is tested first, so a group name with both characters counts as 男; with neither the result is
// empty.
QString sexOfGroup(const QString& group) {
  if (group.contains(QStringLiteral("男"))) return QStringLiteral("男");
  if (group.contains(QStringLiteral("女"))) return QStringLiteral("女");
  return QString();
}

// Stops at the first failure, so the numbers are filled in only when all tests pass. One to three
// digits means 0 to 999, so toInt cannot fail. Upper 3 with lower 5 is refused, 3 with 3 passes,
// and a blank beside a number is refused.
LimitsCheck checkLimits(const QString& upper, const QString& lower, const QString& perAthlete) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
  LimitsCheck c;
  if (!digits.match(upper).hasMatch()) {
    c.refusal = QStringLiteral("各单位每个项目报名人数上限输入有误。请重输！");
  } else if (!digits.match(lower).hasMatch()) {
    c.refusal = QStringLiteral("各单位每个项目报名人数下限输入有误。请重输！");
  } else if (upper.toInt() < lower.toInt()) {
    c.refusal = QStringLiteral("每个项目报名人数上限不能小于下限！");
  } else if (!digits.match(perAthlete).hasMatch()) {
    c.refusal = QStringLiteral("各运动员报名项目数上限输入有误。请重输！");
  } else {
    c.upper = upper.toInt();
    c.lower = lower.toInt();
    c.eventsPerAthlete = perAthlete.toInt();
  }
  return c;
}

// Both queries finish before anything is stored, so a failure leaves *o as it was.
bool readComposeTables(const QString& connString, common::EntryOptions* o, QString* error) {
  db::Database d;
  if (!d.open(connString)) {
    *error = d.lastError();
    return false;
  }
  bool ok = false;
  const QList<QVariantList> units =
      d.select(QStringLiteral("select 单位名称, 报名密码 from 单位 order by rowid"), {}, &ok);
  if (!ok) {
    *error = d.lastError();
    return false;
  }
  const QList<QVariantList> pool = d.select(QStringLiteral("select 单位, 姓名 from 名单 order by rowid"), {}, &ok);
  if (!ok) {
    *error = d.lastError();
    return false;
  }
  o->unitTableHasRows = !units.isEmpty();
  o->passwords.clear();
  for (const QVariantList& r : units) {
    // A unit with a null password is left out, one with an empty string is kept. unitTableHasRows
    // counts both, so it can be true while passwords is empty.
    if (!r[1].isNull()) o->passwords.push_back({r[0].toString(), r[1].toString()});
  }
  o->namePoolHasRows = !pool.isEmpty();
  o->namePool.clear();
  o->namePool.reserve(pool.size());
  for (const QVariantList& r : pool) o->namePool.push_back({r[0].toString(), r[1].toString()});
  return true;
}

// Missing folders are created on the way, so a school's first upload needs no preparation on the
// server.
QString uploadOptions(const Transfer& t, const QString& user, const QString& password,
                      const QString& school, const QByteArray& bytes) {
  platform::net::FtpOptions options;
  options.timeoutSec = t.timeoutSec;
  options.encoding = t.pathEncoding;
  options.createMissingDirs = true;
  return platform::net::ftpUpload(t.server, user, password,
                                  common::entryFilePath(school, common::kOptionsFileName), bytes,
                                  options)
      .error;
}

ReadResult readOptionsFile(const Transfer& t, const QString& school) {
  const common::EntryFolderRead f = common::readEntryFolderFile(t, school, common::kOptionsFileName);
  ReadResult r;
  r.text = f.error.isEmpty() ? f.text : QString();
  r.error = f.error;
  r.missing = f.missing;
  return r;
}

// A failed unit does not stop the others unless the server gave no answer; the rest are then
// listed as failed untried, which spares a wait for each. With units A, B, C and no answer at B,
// A's text is kept and B and C are listed.
CollectResult collectUnitFiles(const Transfer& t, const QString& school, const QStringList& units) {
  CollectResult c;
  for (qsizetype i = 0; i < units.size(); ++i) {
    QString unit = units[i];
    unit.remove(QStringLiteral("\r\n"));
    const common::EntryFolderRead f = common::readEntryFolderFile(t, school, common::unitEntryFileName(unit));
    if (!f.error.isEmpty()) {
      c.failedUnits << unit;
      if (c.firstError.isEmpty()) c.firstError = f.error;
      if (f.noAnswer) {
        for (qsizetype j = i + 1; j < units.size(); ++j) {
          QString rest = units[j];
          c.failedUnits << rest.remove(QStringLiteral("\r\n"));
        }
        break;
      }
    } else if (f.missing) {
      // A missing file is no failure: the unit appears in neither list.
      continue;
    } else if (f.text.contains(common::unitEntryMarker(unit))) {
      c.text += f.text;
    } else {
      c.incompleteUnits << unit;
    }
  }
  return c;
}

// Returns an empty string when both lists are empty. However many units failed, only the first
// error is quoted.
QString collectFailureMessage(const CollectResult& r) {
  QStringList lines;
  if (!r.failedUnits.isEmpty()) {
    lines << QStringLiteral("以下单位的报名文件未能读取：") + r.failedUnits.join(QStringLiteral("、")) << r.firstError;
  }
  if (!r.incompleteUnits.isEmpty()) {
    lines << QStringLiteral("以下单位的报名文件为空或没有本单位的标记，未能汇总：") +
                 r.incompleteUnits.join(QStringLiteral("、"));
  }
  return lines.join(QLatin1Char('\n'));
}

// Follows the unit list, not the order of the text, so entries come out grouped by unit in list
// order. Names lose their inner spaces; group and event stay as read.
CollectedEntries readCollected(const QString& text, const QStringList& units) {
  CollectedEntries out;
  for (const QString& unit : units) {
    const common::UnitEntriesRead r = common::readUnitEntries(text, unit);
    out.skipped += r.skipped;
    for (const common::UnitEntry& e : r.entries) {
      out.entries.push_back({trimSP(e.name), sexOfGroup(e.group), unit, e.group, e.event});
    }
  }
  return out;
}

QString addedMessage(int count, int skipped) {
  QString m = QStringLiteral("已将 ") + QString::number(count) +
              QStringLiteral("名选手的报名资料加入到报名表中（ID以‘新’字开头）。");
  if (skipped > 0) {
    m += QStringLiteral("另有 ") + QString::number(skipped) +
         QStringLiteral(" 条报名内容不足三项（项目、姓名、分组），未加入。");
  }
  return m;
}

void fillNetEntrySheet(workbook::Workbook& book, const QVector<NewEntry>& entries) {
  workbook::Sheet& sheet = book.addSheet(QStringLiteral("网络报名表"));
  // Every cell of the sheet centred, those the official fills in later too.
  sheet.setDefaultHAlign(workbook::HAlign::Center);
  const QStringList header{QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("单位"),
                           QStringLiteral("分组"), QStringLiteral("项目")};
  for (int c = 0; c < header.size(); ++c) sheet.setText(1, c + 1, header[c]);
  int row = 2;
  for (const NewEntry& e : entries) {
    // The order has to match the header above, since the position alone decides the column.
    const QString values[] = {e.name, e.sex, e.unit, e.group, e.event};
    for (int c = 0; c < 5; ++c) sheet.setTextOrNumber(row, c + 1, values[c]);
    ++row;
  }
}

}  // namespace chair::netentry
