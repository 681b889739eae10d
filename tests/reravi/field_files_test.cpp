// The field's heat table in and out without a window: rows from check-in
// list records, the result workbook read back from its file, and the heat
// sheets through the print recorder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPointF>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "common/checkin_list_file.h"
#include "common/heat_row.h"
#include "common/printb.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/print/print_surface.h"
#include "platform/workbook/sheet_pick.h"
#include "platform/workbook/workbook.h"
#include "reravi/checkin_import.h"
#include "reravi/field_print.h"
#include "reravi/field_workbook.h"
#include "reravi/reravi_module.h"
#include "field_folder.h"
#include "platform/ui/prompter.h"
#include "progress_dialog.h"
#include "test_env.h"

namespace hr = common::heatrow;
using workbook::Line;
using workbook::WorkbookReader;

namespace {

// The 28 values of one check-in record: four heading fields, then "v4" to "v27", each named by its
// own position in the record. A value found in a table column therefore shows which position it
// was read from; "v12" is the thirteenth.
QStringList record(const QString& heat, const QString& event = QStringLiteral("100米")) {
  QStringList r{heat, event, QStringLiteral("男甲"), QStringLiteral("预赛")};
  for (int k = 0; k < 24; ++k) r << QStringLiteral("v%1").arg(k + 4);
  return r;
}

// Only the four heading cells are filled. The others stay default QVariants, which count as Null,
// so a test sets just the lane cells it is about.
QVariantList heatRow(const QString& heat, const QString& event, const QString& group, const QString& round) {
  QVariantList row(hr::kColumns);
  row[hr::kHeat] = heat;
  row[hr::kEvent] = event;
  row[hr::kGroup] = group;
  row[hr::kRound] = round;
  return row;
}

// Four heading names and five groups of eight make 44 names. The group order must match the column
// order behind hr::name, hr::result, hr::unit, hr::bib and hr::place, because the workbook tests
// look up header and value by the same index.
QStringList fieldNames() {
  QStringList names{"小组序号", "项目码", "组码", "属性"};
  for (const char* f : {"姓名%1", "成绩%1", "单位%1", "编码%1", "名次%1"})
    for (int n = 1; n <= 8; ++n) names << QString::fromUtf8(f).arg(n);
  return names;
}

// Writes the book to a real file so that the tests check what a reader gets back, not the model in
// memory. It uses EXPECT because an ASSERT cannot stand in a function that returns a value.
QString saved(const workbook::Workbook& book, const QString& name) {
  const QString path = QDir(testenv::freshDir(QStringLiteral("fieldbook"))).filePath(name);
  QString error;
  EXPECT_TRUE(book.save(path, &error)) << error.toStdString();
  return path;
}

}  // namespace

TEST(FieldImport, PooledHeatsComeTwice) {
  struct Case {
    const char* heat;
    const char* second;  // "" for none
  };
  // The cases fix the rule: the heat is trimmed, a capital SP anywhere makes it pooled, and the
  // last two characters are replaced by SS wherever the SP stood. So "SP03" gives "SPSS", not
  // "SS03", and lower-case "003sp" gives nothing.
  for (const Case c : {Case{"003SP", "003SS"}, Case{"SP03", "SPSS"}, Case{" 12SP ", "12SS"}, Case{"003sp", ""},
                       Case{"012", ""}, Case{"SP", "SS"}})
    EXPECT_EQ(reravi::pooledSecondHeat(QString::fromUtf8(c.heat)), QString::fromUtf8(c.second)) << c.heat;
  EXPECT_EQ(reravi::checkInImportDoneText(12), "已完成 12条检录记录导入！已完成 0条编码记录导入！");
}

TEST(FieldImport, AFailedRowOrARefusedFileLeavesTheTableAsItWas) {
  // The folder must be in the environment before prepareFolder runs, and rv().connString and
  // rv().appPath are read only after it has succeeded.
  qputenv("RERAVI_FOLDER", testenv::freshDir(QStringLiteral("reravi-import")).toLocal8Bit());
  QString error;
  ASSERT_TRUE(reravi::prepareFolder(&error)) << error.toStdString();
  const QString conn = reravi::rv().connString;
  const QString path = QDir(reravi::rv().appPath).filePath(QStringLiteral("检录表.txt"));
  // The tail is appended as raw bytes after the encoded records, so a test can end a well-formed
  // list with a line that the encoder itself would not make.
  auto writeList = [&](const QList<QStringList>& records, const QByteArray& tail = QByteArray()) {
    const common::CheckInListBytes bytes = common::checkInListBytes(records);
    ASSERT_TRUE(bytes.ok()) << bytes.refusal.toStdString();
    QString reason;
    ASSERT_TRUE(common::writeCheckInListFile(path, bytes.bytes + tail, &reason)) << reason.toStdString();
  };
  db::Database d;
  ASSERT_TRUE(d.open(conn));
  // Counts through a database handle of its own, not through rs. A row left in the table shows
  // here even if the working copy was cleared, and the other way round.
  auto stored = [&] { return d.select("select count(*) from 比赛进程").value(0).value(0).toInt(); };
  db::Recordset rs;
  ASSERT_TRUE(rs.open(conn, QStringLiteral("比赛进程")));

  // In SQLite, raise(abort) undoes only the failing insert and leaves earlier ones of the same
  // transaction standing. The zero count below therefore needs a rollback of the whole import, not
  // just the refused statement.
  ASSERT_TRUE(db::Database::execute(conn, "create trigger refuse before insert on 比赛进程 when new.小组序号 = '005' "
                                          "begin select raise(abort, '拒绝写入'); end"));
  // The record that fails is last on purpose: 001, 002SP and its second row 002SS go in before 005
  // is refused, so there is something to undo.
  const QList<QStringList> records{record("001"), record("002SP"), record("005")};
  writeList(records);
  common::CheckInListImport out = reravi::importCheckInList(rs, path);
  EXPECT_FALSE(out.ok());
  EXPECT_EQ(out.error, "执行语句失败：拒绝写入");
  EXPECT_EQ(rs.recordCount(), 0);
  EXPECT_EQ(stored(), 0);
  // With the trigger gone, what fails next can only be blamed on the file.
  ASSERT_TRUE(db::Database::execute(conn, "drop trigger refuse"));

  // Records that were whole are written as they are read; a short last
  // record, or records past the bound, found after them undo them all.
  QList<QStringList> many;
  // Enough whole records ahead of the bad tail that rows are already being written when the reader
  // meets it.
  for (int h = 0; h < 3000; ++h) many << record(QString::number(h));
  writeList(many, "1,2,3\r\n");
  out = reravi::importCheckInList(rs, path);
  // A file that is turned down reports through refusal, while the database failure above came back
  // in error. ok() covers both, so the two texts have to be checked apart.
  EXPECT_EQ(out.refusal, "无法读取检录文件：" + path + "，文件内容不完整：最后一条记录只有 3 个数值，应为28个，未导入任何记录。");
  EXPECT_EQ(out.records, 0);
  EXPECT_EQ(rs.recordCount(), 0);
  EXPECT_EQ(stored(), 0);

  writeList(records);
  // The same rs is used again after two failed imports, which shows that they left it fit for a
  // further one.
  out = reravi::importCheckInList(rs, path);
  EXPECT_TRUE(out.ok());
  // records counts what was read from the file, not the rows written: three records make four
  // rows, since 002SP is stored again as 002SS.
  EXPECT_EQ(out.records, 3);
  EXPECT_EQ(stored(), 4);
  // The working copy holds the rows as a read of the table gives them.
  db::Recordset read;
  ASSERT_TRUE(read.open(conn, QStringLiteral("比赛进程")));
  ASSERT_EQ(rs.recordCount(), 4);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(rs.rowValues(r), read.rowValues(r)) << r;
  // Values by position: the heat and the names in place, units and bibs
  // after the results; results and places Null. A pooled heat comes twice.
  const QVariantList first = rs.rowValues(1), second = rs.rowValues(2);
  EXPECT_EQ(first[hr::kHeat].toString(), "002SP");
  EXPECT_EQ(first[hr::kRound].toString(), "预赛");
  EXPECT_EQ(first[hr::name(1)].toString(), "v4");
  EXPECT_EQ(first[hr::name(8)].toString(), "v11");
  // The file has no results or places, so its units follow the names directly: positions 4 to 11
  // are names, 12 to 19 units and 20 to 27 bibs. The table has the result columns between names
  // and units, so a plain copy by index would put "v12" under a result.
  EXPECT_EQ(first[hr::unit(1)].toString(), "v12");
  EXPECT_EQ(first[hr::bib(8)].toString(), "v27");
  for (int n = 1; n <= hr::kLanes; ++n) {
    EXPECT_TRUE(first[hr::result(n)].isNull());
    EXPECT_TRUE(first[hr::place(n)].isNull());
  }
  EXPECT_EQ(second[hr::kHeat].toString(), "002SS");
  // Dropping the first column leaves out the heat number, the one value in which the two rows of a
  // pooled heat may differ.
  EXPECT_EQ(second.mid(1), first.mid(1));
}

namespace {

// The real progress dialog (its delay waited out at the first step) and what
// the user does, queued as a click made while the program is busy waits: at
// the last step of the file, just before the commit, or at the first step
// of the read back after it, where 取消 stood.
class QueuedUser : public ui::Progress {
 public:
  enum class When { LastStep, AfterNoReturn };
  // The prompter is a temporary that ends with the initializer; real_ owns the progress object and
  // keeps it for the whole import.
  QueuedUser(When when, std::function<void(QDialog*, QPoint)> act)
      : real_(ui::QtPrompter().progress(QStringLiteral("正在读取“检录表.txt”……"))), when_(when), act_(std::move(act)) {}

  // Wraps the real dialog's step and adds one user action at the chosen moment. What the importer
  // is told is the real dialog's answer, so a cancel has to come through the dialog itself.
  bool step(qint64 done, qint64 total) override {
    QDialog* d = testenv::progressDialog();
    // The dialog shows itself only after a delay, and a short import could end before that.
    // Repeating the same step until it is visible makes sure there is a window to click.
    while (!d->isVisible())
      if (!real_->step(done, total)) return false;
    // Taken while the button is still there, since past the point of no return there is none to
    // locate. A null point means that it has not been taken yet.
    if (spot_.isNull()) spot_ = testenv::cancelSpot(d);
    // Here the action is queued before the real step runs, so that very step is the first that
    // could react to it. The button and text are read first, as the user would see them at that
    // moment.
    if (when_ == When::AfterNoReturn && passed_ && !acted_) {
      acted_ = true;
      offeredAfter = testenv::cancelButton(d) != nullptr;
      textAfter = testenv::progressText(d);
      act_(d, spot_);
    }
    // The answer is fixed before the LastStep action below. That click cannot change this return
    // value, and the importer learns of it only if it asks the dialog once more before committing.
    const bool go = real_->step(done, total);
    // acted_ keeps the action to one time, because done can equal total in more than one call.
    if (when_ == When::LastStep && done == total && !acted_) {
      acted_ = true;
      act_(d, spot_);
    }
    return go;
  }
  // Marks the moment for AfterNoReturn and passes on the real dialog's answer, which may still be
  // that the user cancelled.
  bool passPointOfNoReturn() override {
    passed_ = true;
    return real_->passPointOfNoReturn();
  }

  // Starts as true so that the test's EXPECT_FALSE fails if the hook after the commit never ran;
  // textAfter, empty at first, does the same for the text.
  bool offeredAfter = true;
  QString textAfter;

 private:
  std::unique_ptr<ui::Progress> real_;
  When when_;
  std::function<void(QDialog*, QPoint)> act_;
  QPoint spot_;
  bool passed_ = false;
  bool acted_ = false;
};

}  // namespace

// 取消 after the bar has reached its end: heard before the commit, nothing
// imported; not offered after it, everything imported.
TEST(FieldImport, CancelIsHeardUpToTheCommitAndNotOfferedAfter) {
  QString folder;
  ASSERT_NO_FATAL_FAILURE(prepareFreshFieldFolder(QStringLiteral("reravi-cancel"), &folder));
  const QString conn = reravi::rv().connString;
  const QString path = QDir(folder).filePath(QStringLiteral("检录表.txt"));
  QString reason;
  ASSERT_TRUE(common::writeCheckInListFile(
      path, common::checkInListBytes({record("001"), record("002SP"), record("003")}).bytes, &reason));
  using namespace testenv;
  using When = QueuedUser::When;
  // heard tells whether the action must cancel the import. It decides the expected row count: 0
  // when heard, otherwise 4 from the three records with 002SP doubled.
  struct Case {
    const char* what;
    When when;
    std::function<void(QDialog*, QPoint)> act;
    bool heard;
  };
  const std::vector<Case> cases = {
      {"a click after the last step", When::LastStep, [](QDialog* d, QPoint at) { queueClick(d, at); }, true},
      {"Escape after the last step", When::LastStep, [](QDialog* d, QPoint) { queueEscape(d); }, true},
      {"a click past the point of no return", When::AfterNoReturn,
       [](QDialog* d, QPoint at) {
         // Both ways to cancel are queued together, since neither may have an effect any more.
         queueClick(d, at);
         queueEscape(d);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty table, and rs is opened after the delete so that its working
    // copy is empty too.
    ASSERT_TRUE(db::Database::execute(conn, "delete from 比赛进程"));
    db::Recordset rs;
    ASSERT_TRUE(rs.open(conn, QStringLiteral("比赛进程")));
    QueuedUser user(c.when, c.act);
    const common::CheckInListImport out = reravi::importCheckInList(rs, path, &user);
    EXPECT_EQ(out.cancelled, c.heard);
    db::Database d;
    ASSERT_TRUE(d.open(conn));
    EXPECT_EQ(d.select("select count(*) from 比赛进程").value(0).value(0).toInt(), c.heard ? 0 : 4);
    EXPECT_EQ(rs.recordCount(), c.heard ? 0 : 4);
    // A cancelled import never reaches the read back, so offeredAfter and textAfter still hold
    // their starting values and say nothing.
    if (c.heard) continue;
    EXPECT_TRUE(out.ok());
    EXPECT_FALSE(user.offeredAfter);
    EXPECT_EQ(user.textAfter, ui::kNoCancelText);
  }
}

TEST(FieldWorkbook, WholeTableRunsReadBack) {
  // Neighbouring rows with equal event, group and round form a run. Here there are four: 001 and
  // 002, the pooled pair, 004 alone with the first run's key again, and 005 with no key.
  QList<QVariantList> rows{heatRow("001", "100米", "男甲", "预赛"), heatRow("002", "100米", "男甲", "预赛"),
                           heatRow("003SP", "4*100", "女", "决赛"), heatRow("003SS", "4*100", "女", "决赛"),
                           heatRow("004", "100米", "男甲", "预赛"), heatRow("005", {}, {}, {})};
  rows[0][hr::bib(1)] = "01023";
  const char* results[] = {"12.30", "9.80", "10.20", "0.00", "11", "1:02.35"};
  const char* places[] = {"3", "1", "2", "0", " 4", "5"};
  for (int k = 0; k < 6; ++k) {
    rows[0][hr::result(k + 1)] = results[k];
    rows[0][hr::place(k + 1)] = places[k];
  }
  rows[5][hr::kEvent] = QVariant();  // Null counts as empty text
  WorkbookReader r;
  QString error;
  ASSERT_TRUE(r.open(saved(reravi::wholeTableWorkbook(fieldNames(), rows), "whole.xlsx"), &error))
      << error.toStdString();
  const QStringList names = r.sheetNames();
  // Four run sheets, the whole-table sheet and three hidden ones.
  ASSERT_EQ(names.size(), 8);
  // The last run's sheet first and active; a key that comes back gets a sheet of its own.
  EXPECT_FALSE(names[0].isEmpty());
  EXPECT_TRUE(names[1].startsWith("100米男甲预赛")) << names[1].toStdString();
  EXPECT_NE(names[1], names[3]);
  // An asterisk is not allowed in an Excel sheet name, so "4*100" appears as "4X100" here while
  // the cells keep the stored text.
  EXPECT_EQ(names[2], "4X100女决赛");
  EXPECT_EQ(names[3], "100米男甲预赛");
  EXPECT_EQ(names.mid(4), (QStringList{"赛场全部小组表", "sheet1", "sheet2", "sheet3"}));
  EXPECT_EQ(r.activeSheet(), 0);
  for (int s = 0; s < 8; ++s) EXPECT_EQ(r.sheetHidden(s), s >= 5) << s;

  // Sheets are counted from 0, rows and columns from 1, and row 1 is the header. Two heats thus
  // give three rows, and a heatrow index needs +1 to become a column.
  EXPECT_EQ(r.rowCount(3), 3);
  EXPECT_EQ(r.cell(3, 3, 1), "002");
  EXPECT_EQ(r.rowCount(2), 3);
  EXPECT_EQ(r.cell(2, 3, 1), "003SS");
  EXPECT_EQ(r.rowCount(1), 2);
  EXPECT_EQ(r.cell(1, 2, 1), "004");
  // Codes stay text as stored; results are numbers that show their stored
  // decimals (the column sorts 9.80 before 10.20), plain places numbers.
  EXPECT_EQ(r.cell(3, 2, hr::bib(1) + 1), QVariant(QStringLiteral("01023")));
  EXPECT_EQ(r.cell(3, 2, hr::kHeat + 1), QVariant(QStringLiteral("001")));
  EXPECT_TRUE(r.cell(3, 2, hr::name(1) + 1).isNull());
  // The expected kind of each cell: "12.30" becomes the number 12.3 shown with two decimals, "11"
  // a number in the general format, while "1:02.35" and " 4" with its leading space stay text.
  const struct {
    int col;
    QVariant value;
    const char* format;
  } cells[] = {{hr::result(1), 12.3, "0.00"},   {hr::result(2), 9.8, "0.00"},    {hr::result(3), 10.2, "0.00"},
               {hr::result(4), 0.0, "0.00"},    {hr::result(5), 11.0, "General"}, {hr::result(6), "1:02.35", "General"},
               {hr::place(1), 3.0, "General"},  {hr::place(2), 1.0, "General"},   {hr::place(4), 0.0, "General"},
               {hr::place(5), " 4", "General"}, {hr::place(6), 5.0, "General"}};
  // Row 2 is heat 001 on both its run sheet and the whole-table sheet, so one list of cells serves
  // for both.
  for (int sheet : {3, 4})
    for (const auto& c : cells) {
      // The type is compared on its own because QVariant can call an integer and a double equal.
      const QVariant v = r.cell(sheet, 2, c.col + 1);
      EXPECT_EQ(v.typeId(), c.value.typeId()) << sheet << " " << c.col;
      EXPECT_EQ(v, c.value) << sheet << " " << c.col;
      EXPECT_EQ(r.numberFormat(sheet, 2, c.col + 1), c.format) << sheet << " " << c.col;
    }
  // Turning text into numbers must not change what the user sees: 12.3 in the format 0.00 has to
  // read "12.30" again.
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(workbook::cellText(r, 3, 2, hr::result(k + 1) + 1), results[k]) << k;
    EXPECT_EQ(workbook::cellText(r, 3, 2, hr::place(k + 1) + 1), places[k]) << k;
  }
  for (int c = 1; c <= hr::kColumns; ++c) EXPECT_EQ(r.cell(4, 1, c).toString(), fieldNames()[c - 1]);

  // The whole-table sheet: every row in a block, a medium frame and thin lines inside.
  const int all = 4;
  EXPECT_EQ(r.rowCount(all), 7);
  EXPECT_EQ(r.cell(all, 7, 1), "005");
  using B = WorkbookReader::Borders;
  // A corner cell has the medium frame on its two outer sides and thin lines on the inner ones.
  // Column 44 is the last, and row 7 is the sixth heat below the header.
  EXPECT_EQ(r.cellBorders(all, 1, 1), (B{Line::Medium, Line::Thin, Line::Medium, Line::Thin}));
  EXPECT_EQ(r.cellBorders(all, 7, 44), (B{Line::Thin, Line::Medium, Line::Thin, Line::Medium}));
  EXPECT_EQ(r.cellBorders(all, 4, 20), (B{Line::Thin, Line::Thin, Line::Thin, Line::Thin}));
  EXPECT_EQ(r.cellBorders(3, 2, 2), B{});
}

TEST(FieldWorkbook, EmptyTableIsAFramedHeaderAlone) {
  WorkbookReader r;
  ASSERT_TRUE(r.open(saved(reravi::wholeTableWorkbook(fieldNames(), {}), "empty.xlsx")));
  EXPECT_EQ(r.sheetNames(), (QStringList{"赛场全部小组表", "sheet1", "sheet2", "sheet3"}));
  // With no heats there are no runs and so no run sheets. The header is first and last row at
  // once, which is why both its top and bottom edges belong to the medium frame.
  EXPECT_EQ(r.rowCount(0), 1);
  EXPECT_EQ(r.cellBorders(0, 1, 1).top, Line::Medium);
  EXPECT_EQ(r.cellBorders(0, 1, 1).bottom, Line::Medium);
}

TEST(FieldWorkbook, TypedHeatsAreThoseInTheTypedText) {
  // A heat is chosen when its number occurs anywhere in the typed text. So "1" and "01" come along
  // through "001", and " " through the untrimmed blanks, while "002" and "x" do not; the table's
  // order is kept.
  QList<QVariantList> rows{heatRow("001", "a", "b", "c"), heatRow("002", "a", "b", "c"), heatRow("003", "a", "b", "c"),
                           heatRow("1", "a", "b", "c"),   heatRow(" ", "a", "b", "c"),   heatRow("01", "a", "b", "c"),
                           heatRow("x", "a", "b", "c")};
  rows.append(heatRow({}, "a", "b", "c"));
  rows.last()[hr::kHeat] = QVariant();  // no heat number at all: never exported
  rows[0][hr::bib(2)] = "01023";
  rows[0][hr::result(2)] = "11.00";
  rows[0][hr::place(2)] = "1";
  WorkbookReader r;
  ASSERT_TRUE(r.open(saved(reravi::typedHeatsWorkbook(fieldNames(), rows, " 001/003 "), "typed.xlsx")));
  EXPECT_EQ(r.sheetNames(), (QStringList{"指定小组表", "sheet1", "sheet2", "sheet3"}));
  QStringList heats;
  for (int row = 2; row <= r.rowCount(0); ++row) heats << r.cell(0, row, 1).toString();
  EXPECT_EQ(heats, (QStringList{"001", "003", "1", " ", "01"}));
  EXPECT_EQ(r.cell(0, 2, hr::bib(2) + 1), QVariant(QStringLiteral("01023")));
  EXPECT_EQ(r.cell(0, 2, hr::result(2) + 1).typeId(), QMetaType::Double);
  EXPECT_EQ(workbook::cellText(r, 0, 2, hr::result(2) + 1), "11.00");
  EXPECT_EQ(r.cell(0, 2, hr::place(2) + 1).typeId(), QMetaType::Double);
  EXPECT_EQ(r.cellBorders(0, 2, 2), WorkbookReader::Borders{});
}

TEST(FieldPrint, GridRemarkAndPages) {
  // Grid cells are six characters wide: text is trimmed, cut to six or padded with blanks. "
  // 0012345 " gives "001234" and " 2 " gives "2     ".
  QVariantList row = heatRow(" 0012345 ", "100米跑步男", "男子甲组", "预赛");
  row[hr::name(1)] = " 欧阳长名字选手 ";
  row[hr::result(1)] = "12.30";
  row[hr::result(2)] = "12.5";
  row[hr::result(3)] = "0.00";
  row[hr::result(4)] = "DNF";
  // Cut to "123.45" for its cell, and the total is formed from the cut value: 12.3 + 12.5 + 123.45
  // = 148.25. The zero in lane 3 adds nothing and DNF is left out.
  row[hr::result(5)] = "123.45678";
  row[hr::place(1)] = " 2 ";
  row[hr::place(3)] = "0";
  common::HeatPrintGrid g;
  common::clearHeatGrid(g);
  // An old entry in a lane without a name must be overwritten with blanks, because one grid is
  // used for heat after heat.
  g[1][2] = QStringLiteral("旧值    ");
  reravi::fillFieldPrintGrid(g, row, true);
  EXPECT_EQ(g[0][1], "001234");
  EXPECT_EQ(g[1][1], "欧阳长名字选");
  EXPECT_EQ(g[1][2], "      ");
  EXPECT_EQ(g[4][1], "12.3  ");
  EXPECT_EQ(g[4][3], "      ");
  EXPECT_EQ(g[4][4], "      ");
  EXPECT_EQ(g[4][5], "123.45");  // cut, and counted as cut
  EXPECT_EQ(g[5][1], "2     ");
  EXPECT_EQ(g[5][3], "      ");
  // DNF is no number: left out of the total, and the remark says so.
  EXPECT_EQ(reravi::fieldPrintRemark(g, row, true, "总成绩"), "本小组总成绩为: 148.25（第4道成绩不是数字，未计入）");
  row[hr::result(5)] = QVariant();
  row[hr::result(4)] = QVariant();
  // The grid has to be filled again after the row changes, since the remark counts the figures as
  // the grid holds them.
  reravi::fillFieldPrintGrid(g, row, true);
  // (12.3 + 12.5) / 2 = 12.4. The 0.00 in lane 3 counts as no result; taken as a third one it
  // would pull the average down to about 8.27.
  EXPECT_EQ(reravi::fieldPrintRemark(g, row, true, "平均成绩"), "本小组平均成绩为: 12.4");
  // Never read by its first digits, nor by an exponent.
  row[hr::result(4)] = "2:10.00";
  row[hr::result(6)] = "1e3";
  reravi::fillFieldPrintGrid(g, row, true);
  EXPECT_EQ(g[4][4] + g[4][6], QString(12, ' '));
  EXPECT_EQ(reravi::fieldPrintRemark(g, row, true, "平均成绩"), "本小组平均成绩为: 12.4（第4、6道成绩不是数字，未计入）");
  row[hr::result(4)] = QVariant();
  row[hr::result(6)] = QVariant();

  // The two keywords are replaced by a figure only when results are printed and by nothing when
  // they are not. Other text is printed as typed, and " 总成绩" with its leading blank is already
  // other text.
  struct Case {
    bool results;
    const char* typed;
    const char* remark;
  };
  const Case cases[] = {{false, "平均成绩", ""}, {false, "总成绩", ""}, {false, "第一天", "第一天"},
                        {true, " 总成绩", " 总成绩"}, {true, " ", " "}, {true, "", ""}};
  for (const Case& c : cases) {
    reravi::fillFieldPrintGrid(g, row, c.results);
    EXPECT_EQ(reravi::fieldPrintRemark(g, row, c.results, QString::fromUtf8(c.typed)), QString::fromUtf8(c.remark))
        << c.typed;
    if (!c.results) EXPECT_EQ(g[4][1] + g[5][1], QString(12, ' '));
  }
  // No result at all: no average.
  reravi::fillFieldPrintGrid(g, heatRow("9", "a", "b", "c"), true);
  EXPECT_EQ(reravi::fieldPrintRemark(g, heatRow("9", "a", "b", "c"), true, "平均成绩"), "");

  platform::RecordingSurface surface;
  QList<QVariantList> rows;
  for (int k = 1; k <= 7; ++k) rows << heatRow(QString::number(k), "a", "b", "c");
  QString remark;
  QList<QPointF> at;
  QStringList remarks;
  // g and remark are shared with the callback: printFieldHeats fills them for a heat, then calls
  // back with that heat's place. The callback prints one text per heat, so the recorded operations
  // also show the page.
  reravi::printFieldHeats(surface, rows, false, QStringLiteral("备注%1"), g, remark,
                          [&](float x0, float y0, float, float) {
                            at << QPointF(x0, y0);
                            remarks << remark;
                            surface.print(g[0][1]);
                          });
  ASSERT_EQ(at.size(), 7);
  const double W = surface.scaleWidth(), H = surface.scaleHeight();
  EXPECT_GT(W, H);  // landscape
  // Six heats fill a page, three down the left half and then three down the right, each 0.325 of
  // the height below the last. The seventh starts again at the top left of the next page.
  const double fx[7] = {0.025, 0.025, 0.025, 0.525, 0.525, 0.525, 0.025};
  const double fy[7] = {0.025, 0.35, 0.675, 0.025, 0.35, 0.675, 0.025};
  for (int k = 0; k < 7; ++k) {
    EXPECT_NEAR(at[k].x(), fx[k] * W, 1) << k;
    EXPECT_NEAR(at[k].y(), fy[k] * H, 1) << k;
  }
  // A typed %1 must come through as it is and not be taken for a placeholder.
  EXPECT_EQ(remarks.first(), "备注%1");
  const auto texts = surface.ops(platform::RecordingSurface::Kind::Text);
  ASSERT_EQ(texts.size(), 7);
  EXPECT_EQ(texts[5].page, texts[0].page);
  EXPECT_EQ(texts[6].page, texts[0].page + 1);
}

TEST(FieldPrint, EveryTextStaysWholeInsideItsCellWithEitherFont) {
  // Units as long as a school's name, a name longer than a cell, numbers
  // that fill a cell, and a remark longer than the table is wide.
  QVariantList row = heatRow("000123", "3000米长跑", "少年男子甲组", "预赛");
  const QStringList units{"第一中学", "第二中学", "第三中学", "第四中学",
                          "第五中学", "第六中学", "第七中学", "第八中学"};
  for (int n = 1; n <= 8; ++n) {
    row[hr::name(n)] = n == 1 ? QStringLiteral("欧阳长名字选手") : QStringLiteral("选手%1").arg(n);
    row[hr::unit(n)] = units[n - 1];
    row[hr::bib(n)] = QStringLiteral("80812%1").arg(n);
    row[hr::result(n)] = QStringLiteral("1234.5%1").arg(n);
    row[hr::place(n)] = QString::number(9 - n);
  }
  const QString longRemark = QStringLiteral("请各单位运动员赛前二十分钟到检录处检录，逾时不候。").repeated(3);
  const QList<QVariantList> rows(4, row);  // three down the left column, one on the right

  // Measured as the PDF is drawn: its font for the text's recorded family
  // and size, at its resolution.
  QImage device(1, 1, QImage::Format_Mono);
  // 1200 dots per inch given in dots per metre, 1200 / 0.0254 = 47244 rounded. Font metrics taken
  // against this one-pixel image are then in 1200 dpi dots.
  device.setDotsPerMeterX(qRound(1200 / 0.0254));
  device.setDotsPerMeterY(qRound(1200 / 0.0254));
  auto metrics = [&](const platform::RecordingSurface::Op& t) {
    return QFontMetricsF(platform::printFont({t.fontName, t.fontSize, t.bold}), &device);
  };
  // A twip is 1/1440 inch, so one dot is 1.2 twips; the recorded positions are compared in twips.
  const double twipsPerDot = 1440.0 / 1200;

  for (const QString family : {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")}) {
    SCOPED_TRACE(family.toStdString());
    // Qt quietly substitutes another font for a missing family, and the measurements would then be
    // about the wrong one.
    ASSERT_TRUE(QFontDatabase::families().contains(family));
    platform::RecordingSurface s;
    s.measureWithFonts();
    s.setFontName(family);
    common::HeatPrintGrid g;
    QString remark;
    reravi::printFieldHeats(s, rows, true, longRemark, g, remark, [&](float x0, float y0, float wb, float hb) {
      common::printb(s, g, x0, y0, wb, hb, remark);
    });
    const auto texts = s.ops(platform::RecordingSurface::Kind::Text);
    const auto lines = s.ops(platform::RecordingSurface::Kind::Line);
    ASSERT_EQ(texts.size(), 4 * 64);
    // Every text printed whole, as the grid holds it.
    for (const QString& unit : units) EXPECT_EQ(s.texts().count(unit + "  "), 4) << unit.toStdString();
    // The seven-character name is cut to six by the grid, once for each of the four heats.
    EXPECT_EQ(s.texts().count("欧阳长名字选"), 4);
    EXPECT_EQ(s.texts().count(longRemark), 4);

    for (const auto& t : texts) {
      const QFontMetricsF fm = metrics(t);
      const double width = fm.horizontalAdvance(t.text) * twipsPerDot, height = fm.height() * twipsPerDot;
      // The cell: up to the next rule or text on its line, else the table's
      // right edge; down to the next rule below its top.
      double right = std::numeric_limits<double>::max(), bottom = right;
      for (const auto& l : lines) {
        if (l.page != t.page) continue;
        if (l.x == l.x2) {
          // An upright rule bounds the text only if it stands to its right and spans its top. The
          // lower end is excluded, so text starting exactly there belongs to the row beneath. The
          // 1 twip of slack passes over a rule at the text's own left edge.
          if (l.x > t.x + 1 && std::min(l.y, l.y2) <= t.y && t.y < std::max(l.y, l.y2)) right = std::min(right, l.x);
        } else if (l.x <= t.x && t.x <= l.x2) {
          // The end of a level rule that runs over the text's start stands in for the table's
          // right edge where no upright rule closes the cell.
          right = std::min(right, l.x2);
          if (l.y > t.y) bottom = std::min(bottom, l.y);
        }
      }
      // Neighbours count only when their heights overlap, each measured with its own font size.
      // The same 1 twip margin keeps a text from being compared with itself.
      for (const auto& o : texts)
        if (o.page == t.page && o.x > t.x + 1 && o.y < t.y + height && t.y < o.y + metrics(o).height() * twipsPerDot)
          right = std::min(right, o.x);
      EXPECT_LE(t.x + width, right) << t.text.toStdString() << " at " << t.fontSize << " pt";
      EXPECT_LE(t.y + height, bottom) << t.text.toStdString() << " at " << t.fontSize << " pt";
    }
  }
}
