/*
 * Describes each delivered database as lists of tables and columns, and uses those same lists both
 * to create a missing file and to judge an existing one. Creation goes from tablesOf() through
 * createStatement() and buildFile(), with the scoring file also filled with rows, and
 * ensureDeliveredDatabase() then puts the finished bytes in place. checkDeliveredDatabase()
 * compares a file with the same lists and stops at the first difference. The lists are built once
 * and shared, so a changed name or order affects new files, the schema queries and the check
 * together.
 */
#include "data/delivered_db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>

#include "data/combined_points.h"
#include "platform/db/database.h"
#include "platform/files/reading.h"
#include "platform/files/whole_file.h"

namespace data {

namespace {

const QString kText = QStringLiteral("TEXT");
const QString kInteger = QStringLiteral("INTEGER");
const QString kReal = QStringLiteral("REAL");
// The one column the database fills itself; it is also the rowid, so row
// order stays insertion order.
const QString kRowKey = QStringLiteral("INTEGER PRIMARY KEY");

struct TableDef {
  QString name;
  QList<ColumnDef> columns;
};

// The names are narrow literals holding Chinese text, hence fromUtf8(). Columns are appended, so
// the order of calls is the column order in the file.
void addText(QList<ColumnDef>& cols, std::initializer_list<const char*> names) {
  for (const char* n : names) cols.append({QString::fromUtf8(n), kText});
}

// Eight lane columns "姓名1".."姓名8" and the like.
void addLanes(QList<ColumnDef>& cols, const char* stem) {
  for (int lane = 1; lane <= 8; ++lane) {
    cols.append({QString::fromUtf8(stem) + QString::number(lane), kText});
  }
}

// Four leading columns and three groups of eight lanes make 28 columns. Counting from 0, lane n of
// group g (also from 0) stands at 4 + 8 * g + n - 1, so "单位3" is column 4 + 8 + 2 = 14.
QList<ColumnDef> heatListColumns() {
  QList<ColumnDef> c;
  addText(c, {"小组序号", "项目码", "组码", "属性"});
  addLanes(c, "姓名");
  addLanes(c, "单位");
  addLanes(c, "编码");
  return c;
}

// Extends the heat list at its end, so the first 28 columns keep their positions and "成绩1" becomes
// column 28 of 44, counting from 0.
QList<ColumnDef> nextRoundHeatColumns() {
  QList<ColumnDef> c = heatListColumns();
  addLanes(c, "成绩");
  addLanes(c, "名次");
  return c;
}

// Has the same 44 column names as nextRoundHeatColumns() but in another order: here "成绩1" is
// column 12, not 28. A row copied by position between the two layouts would put values in the
// wrong columns.
QList<ColumnDef> heatResultColumns() {
  QList<ColumnDef> c;
  addText(c, {"小组序号", "项目码", "组码", "属性"});
  addLanes(c, "姓名");
  addLanes(c, "成绩");
  addLanes(c, "单位");
  addLanes(c, "编码");
  addLanes(c, "名次");
  return c;
}

// Order matters within each table: the check compares columns by position, so moving, renaming or
// adding one here makes files created earlier count as another version. A table added here is
// reported as missing from them too, since an existing file is never altered.
QList<TableDef> buildChairTables() {
  QList<TableDef> t;
  {
    QList<ColumnDef> c;
    addText(c, {"项目码", "备用1", "备用2", "备用3"});
    c.append({QStringLiteral("小组容量"), kInteger});
    addText(c, {"备注"});
    t.append({QStringLiteral("项目"), c});
  }
  {
    QList<ColumnDef> c;
    addText(c, {"组码", "备用1", "备用2", "备用3"});
    t.append({QStringLiteral("分组"), c});
  }
  {
    QList<ColumnDef> c;
    addText(c, {"单位名称", "代号", "部门"});
    c.append({QStringLiteral("总分"), kReal});
    addText(c, {"名次", "报名密码"});
    t.append({QStringLiteral("单位"), c});
  }
  {
    QList<ColumnDef> c;
    addText(c, {"ID", "姓名", "性别", "单位", "组码", "项目码"});
    c.append({QStringLiteral("全能成绩"), kReal});
    c.append({QStringLiteral("全能分"), kReal});
    c.append({QStringLiteral("最后成绩"), kReal});
    addText(c, {"名次", "得分"});
    c.append({QStringLiteral("加分"), kReal});
    addText(c, {"记录", "奖牌"});
    c.append({QStringLiteral("总分"), kReal});
    t.append({QStringLiteral("运动员"), c});
  }
  {
    QList<ColumnDef> c{{QStringLiteral("行号"), kRowKey}};
    addText(c, {"单位", "姓名"});
    t.append({QStringLiteral("名单"), c});
  }
  t.append({QStringLiteral("预备进程"), heatListColumns()});
  t.append({QStringLiteral("后续进程"), nextRoundHeatColumns()});
  t.append({QStringLiteral("比赛进程"), heatResultColumns()});
  {
    QList<ColumnDef> c;
    addText(c, {"小组序号", "单位", "姓名", "成绩", "编码", "小组名次", "录取"});
    t.append({QStringLiteral("赛次汇总"), c});
  }
  {
    QList<ColumnDef> c;
    addText(c, {"项目", "分组", "时间"});
    t.append({QStringLiteral("赛次预时"), c});
  }
  {
    // The records window hides its grid's first column and offers "男"/"女"
    // over the second, so a row key comes first and the sex second.
    QList<ColumnDef> c{{QStringLiteral("行号"), kRowKey}};
    addText(c, {"性别", "项目码", "组码", "记录"});
    t.append({QStringLiteral("历史记录"), c});
  }
  {
    QList<ColumnDef> c{{QStringLiteral("行号"), kRowKey}};
    addText(c, {"项目码", "组码", "pointsString"});
    t.append({QStringLiteral("计分值表"), c});
  }
  return t;
}

// Table and column names come from the scoring list itself, so fillScoringTables() can address
// each table by the same fields.
QList<TableDef> buildQnTables() {
  QList<TableDef> t;
  for (const CombinedPointsTable& s : combinedPointsTables()) {
    t.append({s.name, {{s.column, kText}, {QStringLiteral("评分"), kText}}});
  }
  return t;
}

// The first call builds all four lists whatever `which` is. They stay unchanged until the program
// ends, so callers may hold the returned reference.
const QList<TableDef>& tablesOf(DeliveredDb which) {
  static const QList<TableDef> chair = buildChairTables();
  static const QList<TableDef> qn = buildQnTables();
  static const QList<TableDef> field{{QStringLiteral("比赛进程"), heatResultColumns()}};
  static const QList<TableDef> check{{QStringLiteral("预备进程"), heatListColumns()}};
  switch (which) {
    case DeliveredDb::Chair: return chair;
    case DeliveredDb::QN: return qn;
    case DeliveredDb::Field: return field;
    case DeliveredDb::Check: return check;
  }
  return chair;
}

// Names are quoted but the type goes in as written, because "INTEGER PRIMARY KEY" must reach
// SQLite as keywords.
QString createStatement(const TableDef& t) {
  QStringList cols;
  for (const ColumnDef& c : t.columns)
    cols.append(db::Database::quoteName(c.name) + QLatin1Char(' ') + c.type);
  return QStringLiteral("CREATE TABLE %1 (%2)")
      .arg(db::Database::quoteName(t.name), cols.join(QStringLiteral(", ")));
}

// Runs inside the transaction opened by buildFile(), so a failure part way leaves no rows once
// that is rolled back. `why` must not be null.
bool fillScoringTables(db::Database& db, QString* why) {
  for (const CombinedPointsTable& t : combinedPointsTables()) {
    const QString sql = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                            .arg(db::Database::quoteName(t.name), db::Database::quoteName(t.column),
                                 db::Database::quoteName(QStringLiteral("评分")));
    sqlite3_stmt* insert = db.prepare(sql);
    bool ok = insert;
    // Rows go in best performance first, and with no key column their rowid keeps that order. Both
    // values are bound as text, which preserves the trailing zero: 1040 is stored as "10.40",
    // where a number would become "10.4".
    for (const CombinedPointsRow& r : combinedPointsRows(t)) {
      if (!ok) break;
      ok = db.exec(insert, {formatHundredths(r.hundredths), QString::number(r.points)});
    }
    db.finish(insert);
    if (!ok) {
      *why = db.lastError();
      return false;
    }
  }
  return true;
}

// Builds the whole file at path in one transaction.
bool buildFile(const QString& path, DeliveredDb which, QString* why) {
  db::Database db;
  if (!db.open(path, db::Database::OpenMode::Create) || !db.transaction()) {
    *why = db.lastError();
    return false;
  }
  bool ok = true;
  for (const TableDef& t : tablesOf(which)) {
    if (!db.exec(createStatement(t))) {
      *why = db.lastError();
      ok = false;
      break;
    }
  }
  if (ok && which == DeliveredDb::QN) ok = fillScoringTables(db, why);
  // Each failure copies its message at once, before the rollback below runs another statement on
  // the same connection.
  if (ok && !db.commit()) {
    *why = db.lastError();
    ok = false;
  }
  if (!ok) db.rollback();
  return ok;
}

}  // namespace

QString deliveredFileName(DeliveredDb which) {
  switch (which) {
    case DeliveredDb::Chair: return QStringLiteral("dbchair.db");
    case DeliveredDb::QN: return QStringLiteral("dbQN.db");
    case DeliveredDb::Field: return QStringLiteral("vozevezo.db");
    case DeliveredDb::Check: return QStringLiteral("dbCheck.db");
  }
  return QString();
}

QStringList tableNames(DeliveredDb which) {
  QStringList names;
  for (const TableDef& t : tablesOf(which)) names.append(t.name);
  return names;
}

// Names are compared exactly here, including case, unlike in checkDeliveredDatabase().
QList<ColumnDef> tableSchema(DeliveredDb which, const QString& table) {
  for (const TableDef& t : tablesOf(which)) {
    if (t.name == table) return t.columns;
  }
  return {};
}

QStringList tableColumns(DeliveredDb which, const QString& table) {
  QStringList names;
  for (const ColumnDef& c : tableSchema(which, table)) names.append(c.name);
  return names;
}

bool ensureDeliveredDatabase(const QString& folder, DeliveredDb which, QString* error) {
  const QDir dir(folder);
  const QString target = dir.filePath(deliveredFileName(which));
  const QFileInfo info(target);
  // exists() follows a link, so a link whose target is absent gives false. Testing isSymLink() as
  // well makes such a link count as present, and nothing is created in its place.
  if (info.exists() || info.isSymLink()) return true;

  auto fail = [&](const QString& why) {
    if (error) {
      *error = QStringLiteral("无法创建数据库文件 %1：%2").arg(QDir::toNativeSeparators(target), why);
    }
    return false;
  };
  // mkpath() also succeeds when the folder is already there, and creates missing parents
  // otherwise.
  if (!QDir().mkpath(folder)) return fail(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder)));

  // Built under a temporary name and renamed when complete, so a failure or
  // a crash half way never leaves a file that looks delivered but lacks tables.
  const QString temp = dir.filePath(QStringLiteral(".%1.%2.tmp")
                                        .arg(deliveredFileName(which),
                                             QUuid::createUuid().toString(QUuid::Id128)));
  // Collected locally because the steps below write through the pointer they get, while `error`
  // may be null.
  QString why;
  QByteArray built;
  bool existed = false;
  // Put in place by the one writer of whole files, which never replaces a
  // file another start of the program made meanwhile: that one is kept.
  bool ok = buildFile(temp, which, &why) && files::readWhole(temp, &built, &why) &&
            files::writeWhole(target, built, &why, files::Existing::Keep, &existed);
  // Both removals run on success and failure alike, since the target was written from the bytes in
  // memory. Removing a file that is not there does no harm.
  QFile::remove(temp);
  QFile::remove(temp + QStringLiteral("-journal"));
  // Tested before `ok`, so finding the file already made counts as success whatever writeWhole()
  // returned.
  if (existed) return true;
  // The file being built is the official's database under its making name:
  // a failure tells the name the official knows.
  why.replace(QDir::toNativeSeparators(temp), QDir::toNativeSeparators(target));
  if (!ok) return fail(why.isEmpty() ? QStringLiteral("未知错误") : why);
  return true;
}

bool checkDeliveredDatabase(const QString& path, DeliveredDb which, QString* error) {
  const auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  db::Database d;
  if (!d.open(path)) return fail(d.lastError());
  // SQLite takes a file with no pages (no bytes, or too few to hold its
  // header) for a database without tables; it lacks every table, but it is
  // no other version: it was emptied or cut short.
  bool read = false;
  const QList<QVariantList> pages = d.select(QStringLiteral("PRAGMA page_count"), {}, &read);
  if (!read) return fail(d.lastError());
  // value() gives a default for a missing row or column, so an empty result also counts as zero
  // pages.
  if (pages.value(0).value(0).toLongLong() == 0) {
    if (QFileInfo(path).size() == 0)
      return fail(QStringLiteral("数据库文件“%1”是空文件，可能已损坏。").arg(QDir::toNativeSeparators(path)));
    return fail(db::computerFailure(SQLITE_CORRUPT, path));
  }
  for (const TableDef& t : tablesOf(which)) {
    const QList<QVariantList> rows =
        d.select(QStringLiteral("PRAGMA table_info(%1)").arg(db::Database::quoteName(t.name)), {}, &read);
    if (!read) return fail(d.lastError());
    // For an unknown table SQLite's table_info gives no rows rather than an error, so an empty
    // result after a successful read means the table is missing.
    if (rows.isEmpty()) return fail(db::otherVersion(db::OtherVersion::TableMissing, path, t.name));
    QStringList found;
    // Field 1 of a table_info row is the column's name. Declared types are not compared.
    for (const QVariantList& row : rows) found.append(row.value(1).toString());
    for (int i = 0; i < t.columns.size(); ++i) {
      const QString& want = t.columns[i].name;
      // Case is ignored, as SQLite does for ASCII letters in column names.
      if (i < found.size() && found[i].compare(want, Qt::CaseInsensitive) == 0) continue;
      if (!found.contains(want, Qt::CaseInsensitive))
        return fail(db::otherVersion(db::OtherVersion::ColumnMissing, path, t.name, want));
      // found[i] exists here: the earlier columns all matched and names within a table differ, so
      // a wanted name found elsewhere must stand beyond i. If "名单" holds 行号, 姓名, 单位, the check
      // stops at i = 1 and reports 单位 as misplaced, with position 2 occupied by 姓名.
      return fail(db::otherVersion(db::OtherVersion::ColumnMisplaced, path, t.name, want, i + 1, found[i]));
    }
    // All wanted columns have matched by now, so the first surplus one sits right after them: with
    // 3 wanted and 4 found it is found[3], told as position 4.
    if (found.size() > t.columns.size())
      return fail(db::otherVersion(db::OtherVersion::ColumnExtra, path, t.name, found[t.columns.size()],
                                   int(t.columns.size()) + 1));
  }
  return true;
}

}  // namespace data
