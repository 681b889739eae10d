// The check-in list file as the desk and the field read it: the input is the
// file. A file that is read must give whole records, which the chair's
// writer writes back so that they read again unchanged; the desk stores
// every record as it came and the field every record as its heat rows; a
// refused file gives nothing to store.
//
// The databases are made once and emptied after each input, and live in
// memory where the system has a folder there (/dev/shm): each import still
// opens its table and commits as it does at the stations, without waiting
// on a disk.
#include <cstddef>
#include <cstdint>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "check/check_module.h"
#include "check/desk_heats.h"
#include "common/checkin_list_file.h"
#include "common/heat_row.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"
#include "platform/text/gbk.h"
#include "reravi/checkin_import.h"

namespace {

namespace hr = common::heatrow;

QTemporaryDir* folder = nullptr;
QString listPath, deskDb, fieldDb;
QStringList fieldNames;
// Kept open to read back and empty what an import stored.
db::Database* deskStore = nullptr;
db::Database* fieldStore = nullptr;

QString columns(int n, const QString& prefix, QStringList* names = nullptr) {
  QStringList cols;
  for (int k = 0; k < n; ++k) {
    cols << prefix + QString::number(k) + QStringLiteral(" text");
    if (names) *names << prefix + QString::number(k);
  }
  return cols.join(u',');
}

QList<QStringList> stored(db::Database& d, const QString& table, int n) {
  QList<QStringList> rows;
  bool ok = false;
  const QList<QVariantList> all = d.select(QStringLiteral("select * from ") + table + QStringLiteral(" order by rowid"), {}, &ok);
  if (!ok) __builtin_trap();
  for (const QVariantList& row : all) {
    if (row.size() != n) __builtin_trap();
    QStringList values;
    for (const QVariant& v : row) values << v.toString();  // Null as the empty value
    rows << values;
  }
  return rows;
}

void emptyTable(db::Database& d, const QString& table) {
  if (!d.exec(QStringLiteral("delete from ") + table)) __builtin_trap();
}

// The desk: each record of the file as a row of its heat table, value k in
// column k.
void deskImport(const QList<QStringList>& records) {
  db::Recordset table;
  if (!table.open(deskDb, check::kHeatTable)) __builtin_trap();
  const common::CheckInListImport r = check::importHeatRows(table, listPath);
  if (!r.ok() || r.records != records.size() || stored(*deskStore, check::kHeatTable, 28) != records) __builtin_trap();
  emptyTable(*deskStore, check::kHeatTable);
}

// The field: the heat rows of each record, without results and places.
void fieldImport(const QList<QStringList>& records) {
  QList<QStringList> expected;
  for (const QStringList& record : records) {
    QStringList row(hr::kColumns);
    for (int k = 0; k < 12; ++k) row[k] = record[k];
    for (int n = 1; n <= hr::kLanes; ++n) {
      row[hr::unit(n)] = record[11 + n];
      row[hr::bib(n)] = record[19 + n];
    }
    expected << row;
    if (record[0].contains(QStringLiteral("SP"))) {
      const QString heat = basic::Trim(record[0]);
      row[0] = heat.left(qMax(0, int(heat.size()) - 2)) + QStringLiteral("SS");
      expected << row;
    }
  }
  db::Recordset table;
  if (!table.open(fieldDb, QStringLiteral("比赛进程"))) __builtin_trap();
  const common::CheckInListImport r = reravi::importCheckInList(table, listPath);
  if (!r.ok() || r.records != records.size() || stored(*fieldStore, QStringLiteral("比赛进程"), hr::kColumns) != expected)
    __builtin_trap();
  emptyTable(*fieldStore, QStringLiteral("比赛进程"));
}

// A refused file: each station refuses it as the reader does, its table
// left empty, though records before the fault were written as they came.
void refusedImports(const QString& refusal) {
  db::Recordset desk, field;
  if (!desk.open(deskDb, check::kHeatTable) || !field.open(fieldDb, QStringLiteral("比赛进程"))) __builtin_trap();
  if (check::importHeatRows(desk, listPath).refusal != refusal ||
      reravi::importCheckInList(field, listPath).refusal != refusal ||
      !stored(*deskStore, check::kHeatTable, 28).isEmpty() || !stored(*fieldStore, QStringLiteral("比赛进程"), hr::kColumns).isEmpty())
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Never destroyed: the database connections outlive the run.
  new QCoreApplication(*argc, *argv);
  static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                               ? QStringLiteral("/dev/shm/fuzz_checkin_list-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/fuzz_checkin_list-XXXXXX"));
  if (!dir.isValid()) __builtin_trap();
  folder = &dir;
  listPath = folder->filePath(QStringLiteral("list.txt"));
  deskDb = folder->filePath(QStringLiteral("desk.db"));
  fieldDb = folder->filePath(QStringLiteral("field.db"));
  deskStore = new db::Database;
  fieldStore = new db::Database;
  if (!deskStore->open(deskDb, db::Database::OpenMode::Create) ||
      !deskStore->exec(QStringLiteral("create table ") + check::kHeatTable + u'(' + columns(28, QStringLiteral("d")) + u')') ||
      !fieldStore->open(fieldDb, db::Database::OpenMode::Create) ||
      !fieldStore->exec(QStringLiteral("create table 比赛进程(") + columns(hr::kColumns, QStringLiteral("f"), &fieldNames) +
                   u')'))
    __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    QFile f(listPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
      __builtin_trap();
  }
  const common::CheckInListReading reading = common::readCheckInListFile(listPath);
  if (!reading.ok()) {
    // Refused whole: nothing to store.
    if (!reading.records.isEmpty()) __builtin_trap();
    refusedImports(reading.error);
    return 0;
  }
  for (const QStringList& record : reading.records)
    if (record.size() != common::kCheckInListValues) __builtin_trap();

  // The chair writes what was read (values cleaned as it cleans a column);
  // what it writes must read back unchanged.
  QList<QStringList> cleaned;
  for (const QStringList& record : reading.records) {
    QStringList values;
    for (const QString& v : record) values << common::checkInListValue(v);
    cleaned << values;
  }
  const common::CheckInListBytes file = common::checkInListBytes(cleaned);
  if (file.ok()) {
    QString text;
    if (!gbk::decode(file.bytes, &text)) __builtin_trap();
    const common::CheckInListReading again = common::parseCheckInList(text);
    if (!again.ok() || again.records != cleaned) __builtin_trap();
  } else if (!file.bytes.isEmpty()) {
    __builtin_trap();
  }

  if (!reading.records.isEmpty() && reading.records.size() <= 40) {
    deskImport(reading.records);
    fieldImport(reading.records);
  }
  return 0;
}
