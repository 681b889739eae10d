// The chair's import of a field result workbook sheet into its statistics
// table, through the workbook readers. The first byte chooses the file kind
// (even: .xlsx bytes; odd: what the .xls helper sends) and the catalogue;
// the rest is the file. Every sheet read is offered to the import: a refused
// sheet leaves the table as it was, a taken one adds its rows as they stand.
// The rows taken are then written by the field's workbook writer, read and
// imported again, and must arrive unchanged.
#include <cstddef>
#include <cstdint>

#include <QApplication>
#include <QTemporaryDir>

#include "chair/mainwindow/sheet_rows.h"
#include "common/heat_row.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"
#include "platform/workbook/reader_parts.h"
#include "platform/workbook/sheet_pick.h"
#include "reravi/field_workbook.h"

namespace {

namespace hr = common::heatrow;
using workbook::detail::SheetData;

QTemporaryDir* folder = nullptr;
QString conn, bookPath;
QStringList fieldNames;
ui::ScriptedPrompter* prompts = nullptr;
const QString kTable = QStringLiteral("比赛进程");

QStringList namesOfHeatRow() {
  QStringList names{QStringLiteral("小组序号"), QStringLiteral("项目码"), QStringLiteral("组码"),
                    QStringLiteral("属性")};
  for (const char* kind : {"姓名", "成绩", "单位", "编码", "名次"})
    for (int n = 1; n <= 8; ++n) names << QString::fromUtf8(kind) + QString::number(n);
  return names;
}

QList<QVariantList> storedRows() {
  db::Database d;
  if (!d.open(conn)) __builtin_trap();
  return d.select(QStringLiteral("select * from 比赛进程 order by rowid"));
}

void emptyTable() {
  if (!db::Database::execute(conn, QStringLiteral("delete from 比赛进程"))) __builtin_trap();
}

chair::SheetCell cellsOf(const SheetData& sheet) {
  return [&sheet](int row, int col) { return workbook::cellText(sheet.at(row, col)); };
}

// The rows the import must add for a sheet: from row 2 until the first
// column is blank, each numbered "新" + its sheet row - 1, blank cells Null.
QList<QVariantList> expectedRows(const chair::SheetCell& cell) {
  QList<QVariantList> rows;
  for (int r = 2;; ++r) {
    QVariantList values(hr::kColumns);
    values[hr::kHeat] = QStringLiteral("新") + QString::number(r - 1);
    for (int p = 1; p < hr::kColumns; ++p) {
      const QString text = cell(r, p + 1);
      if (!basic::Trim(text).isEmpty()) values[p] = text;
    }
    rows << values;
    if (basic::Trim(cell(r + 1, 1)).isEmpty()) break;
  }
  return rows;
}

bool sameRows(const QList<QVariantList>& a, const QList<QVariantList>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (qsizetype k = 0; k < a[i].size(); ++k)
      if (a[i][k].isNull() != b[i][k].isNull() || a[i][k].toString() != b[i][k].toString()) return false;
  }
  return true;
}

// Offers one sheet to the import; the rows it added, or nothing when refused.
QList<QVariantList> importSheet(const chair::SheetCell& cell, const QStringList& events, const QStringList& groups) {
  const QList<QVariantList> before = storedRows();
  const QString refusal = chair::sheetRefusal(cell, events, groups, conn, QStringLiteral("成绩"));
  if (!refusal.isEmpty()) {
    if (!sameRows(storedRows(), before)) __builtin_trap();
    return {};
  }
  if (!before.isEmpty()) __builtin_trap();  // the heat was already stored
  db::Recordset table;
  if (!table.open(conn, kTable)) __builtin_trap();
  bool stopped = false;
  prompts->clear();
  const int added = chair::importSheetRows(table, cell, &stopped);
  const QList<QVariantList> rows = storedRows();
  const QList<QVariantList> expected = expectedRows(cell);
  if (stopped || added != expected.size() || !sameRows(rows, expected)) __builtin_trap();
  return rows;
}

// The field writes the rows taken, the chair reads the workbook and imports
// the sheet of the first run: its rows must arrive as written.
void fieldRoundTrip(const QList<QVariantList>& rows, const QStringList& events, const QStringList& groups) {
  emptyTable();
  QList<QVariantList> fieldRows;
  for (QVariantList row : rows) {
    for (QVariant& v : row)
      if (v.isNull()) v = QString();
    fieldRows << row;
  }
  QString error;
  if (!reravi::wholeTableWorkbook(fieldNames, fieldRows).save(bookPath, &error)) __builtin_trap();
  std::vector<SheetData> sheets;
  if (!workbook::detail::readXlsxFile(bookPath, &sheets, &error)) __builtin_trap();
  int runs = 0;
  for (qsizetype i = 0; i < fieldRows.size(); ++i)
    if (i == 0 || reravi::runSheetKey(fieldRows[i]) != reravi::runSheetKey(fieldRows[i - 1])) ++runs;
  if (int(sheets.size()) != runs + 4) __builtin_trap();
  // The first run is the last run sheet, just before the whole-table sheet.
  const SheetData& first = sheets[size_t(runs - 1)];
  qsizetype n = 1;
  while (n < fieldRows.size() && reravi::runSheetKey(fieldRows[n]) == reravi::runSheetKey(fieldRows[0])) ++n;
  // The same sheet rows, so the same heat numbers too. A workbook's text ends
  // at a nul character, so the field writes a value up to its first one (the
  // event and group too: the catalogue holds them as written).
  QList<QVariantList> expected = rows.mid(0, n);
  for (QVariantList& row : expected)
    for (QVariant& v : row) {
      if (v.isNull()) continue;
      const QString text = v.toString();
      const qsizetype nul = text.indexOf(QChar(0));
      if (nul < 0) continue;
      v = basic::Trim(text.left(nul)).isEmpty() ? QVariant() : QVariant(text.left(nul));
    }
  const QList<QVariantList> again =
      importSheet(cellsOf(first), events + QStringList{basic::Trim(expected[0][hr::kEvent].toString())},
                  groups + QStringList{basic::Trim(expected[0][hr::kGroup].toString())});
  if (!sameRows(again, expected)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: the database connections outlive the run.
  new QApplication(*argc, *argv);
  static ui::ScriptedPrompter scripted;
  prompts = &scripted;
  ui::setPrompter(prompts);
  static QTemporaryDir dir;
  folder = &dir;
  conn = folder->filePath(QStringLiteral("chair.db"));
  bookPath = folder->filePath(QStringLiteral("field.xlsx"));
  fieldNames = namesOfHeatRow();
  QStringList cols;
  for (const QString& name : fieldNames) cols << db::Database::quoteName(name) + QStringLiteral(" text");
  db::Database d;
  if (!d.open(conn, db::Database::OpenMode::Create) ||
      !d.exec(QStringLiteral("create table 比赛进程(") + cols.join(u',') + u')'))
    __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  std::vector<SheetData> sheets;
  QString error;
  if (data[0] & 1) {
    if (workbook::detail::parseXlsOutput(bytes, &sheets) != workbook::detail::XlsParse::Cells) return 0;
  } else if (!workbook::detail::readXlsxBytes(bytes, QStringLiteral("field.xlsx"), &sheets, &error)) {
    return 0;
  }
  for (size_t s = 0; s < sheets.size() && s < 6; ++s) {
    const chair::SheetCell cell = cellsOf(sheets[s]);
    if (sheets[s].rows > 300) continue;
    // The catalogue holds the sheet's own event and group unless the first
    // byte says otherwise; a heat already stored is refused.
    QStringList events{QStringLiteral("100米")}, groups{QStringLiteral("男甲")};
    if (data[0] & 2) events << basic::Trim(cell(2, 2));
    if (data[0] & 4) groups << basic::Trim(cell(2, 3));
    emptyTable();
    if (data[0] & 8) {
      db::Database d;
      if (!d.open(conn) || !d.exec(QStringLiteral("insert into 比赛进程(小组序号, 项目码, 组码, 属性) values (?, ?, ?, ?)"),
                                   {QStringLiteral("1"), basic::Trim(cell(2, 2)), basic::Trim(cell(2, 3)),
                                    basic::Trim(cell(2, 4))}))
        __builtin_trap();
    }
    const QList<QVariantList> rows = importSheet(cell, events, groups);
    if (!rows.isEmpty() && rows.size() <= 20) fieldRoundTrip(rows, events, groups);
  }
  emptyTable();
  return 0;
}
