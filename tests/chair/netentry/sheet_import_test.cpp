/*
 * Checks the import of entry sheets and name pool sheets, from reading cells to storing rows. The
 * rules see a sheet only through a CellText function taking row and column, so most cases use
 * lists in memory and one test repeats the path with real .xlsx and .xls files. For an entry sheet
 * the order is header check, row count, search for the first fault, then conversion to entries. A
 * name pool is planned in one call, and its rows are stored by another.
 */
#include "chair/netentry/sheet_import.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "chair/vozer_module.h"
#include "netentry_fixture.h"
#include "platform/db/database.h"
#include "platform/workbook/workbook.h"
#include "test_env.h"

using namespace chair::netentry;

namespace {

const QStringList kHeader{QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                          QStringLiteral("单位"), QStringLiteral("分组"), QStringLiteral("项目")};

// Cells of a sheet held in memory, for the checks that need no file.
CellText memoryCells(const QList<QStringList>& rows) {
  // Rows and columns count from 1, as in a sheet, and a position outside the list reads as an
  // empty cell, so short rows and the end of the data need no special care. The rows are captured
  // by copy because the function outlives the argument it was built from.
  return [rows](int row, int col) {
    if (row < 1 || row > rows.size() || col < 1 || col > rows[row - 1].size()) return QString();
    return rows[row - 1][col - 1];
  };
}

EntrySheetCatalogue catalogue() {
  // The order is units, groups, events, unlike setCatalogue, which takes events first.
  return {{QStringLiteral("一中"), QStringLiteral("二中")},
          {QStringLiteral("男甲"), QStringLiteral("女甲")},
          {QStringLiteral("100米"), QStringLiteral("跳远")}};
}

}  // namespace

// A1 passes as "序" or "序号". The headings tried in other columns may have a blank in front but must
// otherwise match whole: "单位名称" is refused where "单位" is expected.
TEST(EntrySheet, HeaderChecks) {
  struct Case {
    int col;
    const char* text;
    const char* refusal;
  };
  const Case cases[] = {
      {0, "序", ""},
      {1, " 姓名", ""},  // the blank sheet writes its headings so
      {0, "号", "起始格:“序” 必须定位于A1单元格！请修改存盘后再导入。"},
      {0, "", "起始格:“序” 必须定位于A1单元格！请修改存盘后再导入。"},
      {1, "名字", "表头“姓名” 必须定位于B1单元格！请修改存盘后再导入。"},
      {3, "单位名称", "表头“单位” 必须定位于D1单元格！请修改存盘后再导入。"},
      {5, "项目码", "表头“项目” 必须定位于F1单元格！请修改存盘后再导入。"},
  };
  for (const Case& c : cases) {
    QStringList header = kHeader;
    header[c.col] = QString::fromUtf8(c.text);
    EXPECT_EQ(headerRefusal(memoryCells({header})), QString::fromUtf8(c.refusal)) << c.text;
  }
  // Arguments are the counts of events, groups and units, and the first zero in that order is the
  // one reported, so (0, 0, 0) names only the events.
  EXPECT_EQ(catalogueRefusal(0, 0, 0), QStringLiteral("当前项目数为0，请到输入菜单下确定项目表！"));
  EXPECT_EQ(catalogueRefusal(1, 0, 0), QStringLiteral("当前分组数为0，请到输入菜单下确定分组表！"));
  EXPECT_EQ(catalogueRefusal(1, 1, 0), QStringLiteral("当前单位数为0，请到输入菜单下确定单位表！"));
  EXPECT_EQ(catalogueRefusal(1, 1, 1), QString());
}

// Outer blanks pass in name, unit and event. Line breaks inside the group are ignored, but one
// inside the event is a fault, and so is a blank inside the unit. A name may have five characters,
// not six.
TEST(EntrySheet, RowChecksStopAtTheFirstFault) {
  const QStringList good{QStringLiteral("1"), QStringLiteral(" 张三 "), QStringLiteral("男"),
                         QStringLiteral(" 一中\n"), QStringLiteral("男\r\n甲"), QStringLiteral(" 100米 ")};
  struct Case {
    int col;
    const char* value;
    const char* refusal;  // for a fault in row 3
  };
  const Case cases[] = {
      {1, "五个字名字", ""},
      {1, "六个字的名字", "姓名不能为空，也不能超过长度！请改正 2列 3行内容！请修改存盘后再导入。"},
      {1, "\n", "姓名不能为空，也不能超过长度！请改正 2列 3行内容！请修改存盘后再导入。"},
      {2, "M", "性别只能为男，或者为女！请改正 3列 3行内容！请修改存盘后再导入。"},
      {3, "一 中", "单位名称超出规定的范围！请对照单位表改正 4列 3行内容！请修改存盘后再导入。"},
      {4, "男乙", "分组名称超出规定的范围！请对照分组表的组码改正 5列 3行内容！请修改存盘后再导入。"},
      {5, "100\n米", "项目名称超出规定的范围！请对照项目表的项目码改正 6列 3行内容！请修改存盘后再导入。"},
      {5, "100m", "项目名称超出规定的范围！请对照项目表的项目码改正 6列 3行内容！请修改存盘后再导入。"},
  };
  for (const Case& c : cases) {
    QStringList bad = good;
    bad[c.col] = QString::fromUtf8(c.value);
    // A second fault further down is not reported on this run.
    QStringList worse = good;
    worse[2] = QStringLiteral("x");
    // Sheet row 1 is the header, so the case under test is in row 3 and the second fault in row 4.
    const CellText cells = memoryCells({kHeader, good, bad, worse});
    const int n = countDataRows(cells);
    // The name holding only a line break still counts as a filled row here, though firstRowFault
    // then refuses it as empty.
    ASSERT_EQ(n, 3) << c.value;
    const auto fault = firstRowFault(cells, n, catalogue());
    if (*c.refusal == 0) {
      ASSERT_TRUE(fault.has_value());
      // An accepted value is proved by the search going past row 3 and stopping at the wrong sex
      // in row 4.
      EXPECT_EQ(fault->row, 4) << c.value;
      continue;
    }
    ASSERT_TRUE(fault.has_value()) << c.value;
    EXPECT_EQ(fault->message, QString::fromUtf8(c.refusal));
    EXPECT_EQ(fault->row, 3);
    // c.col is a list index from 0, while a fault gives the sheet column from 1: the name is index
    // 1 and column 2.
    EXPECT_EQ(fault->col, c.col + 1);
  }
  EXPECT_EQ(rowCountMessage(0), QStringLiteral("拟报表中有运动员：  0  人次。"));
  EXPECT_EQ(rowCountMessage(12), QStringLiteral("拟报表中有运动员：  12  人次。"));
}

TEST_F(NetEntryTest, EntrySheetFromXlsxAndXls) {
  const QList<QStringList> sheet = {
      kHeader,
      {QStringLiteral("1"), QStringLiteral(" 张三 "), QStringLiteral("男"), QStringLiteral(" 一中"),
       QStringLiteral("男\n甲"), QStringLiteral("100米")},
      {QStringLiteral("2"), QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("二中"),
       QStringLiteral("女甲"), QStringLiteral(" 跳远 ")},
      {QStringLiteral("3"), QString(), QStringLiteral("女"), QStringLiteral("二中")},
      {QStringLiteral("4"), QStringLiteral("王五"), QStringLiteral("女"), QStringLiteral("九中"),
       QStringLiteral("女甲"), QStringLiteral("跳远")},
  };
  const QVector<NewEntry> expected = {
      {QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("一中"), QStringLiteral("男甲"), QStringLiteral("100米")},
      {QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("二中"), QStringLiteral("女甲"), QStringLiteral("跳远")}};

  const QString xlsx = folder + QStringLiteral("/报名.xlsx");
  writeXlsx(xlsx, sheet);
  workbook::WorkbookReader reader;
  QString error;
  ASSERT_TRUE(reader.open(xlsx, &error)) << error.toStdString();
  CellText cells = sheetCells(reader, 0);
  EXPECT_EQ(headerRefusal(cells), QString());
  // Counting ends at the first empty name, in row 4, so the unknown unit 九中 in row 5 never causes
  // a fault.
  ASSERT_EQ(countDataRows(cells), 2);  // the filled row below the empty name is not read
  EXPECT_FALSE(firstRowFault(cells, 2, catalogue()).has_value());
  EXPECT_EQ(sheetEntries(cells, 2), expected);

  // The same sheet as .xls, with a number in the serial column.
  const QString xls = folder + QStringLiteral("/报名.xls");
  // The literal is raw, so the \n in the group reaches Python as an escape and becomes a line
  // break there. xlwt counts rows and columns from 0, one less than the sheet positions used by
  // the reader.
  const char* script = R"(
import sys, xlwt
book = xlwt.Workbook(encoding="utf-8")
s = book.add_sheet("Sheet1")
for c, t in enumerate(["序号", "姓名", "性别", "单位", "分组", "项目"]): s.write(0, c, t)
s.write(1, 0, 1); s.write(1, 1, " 张三 "); s.write(1, 2, "男"); s.write(1, 3, " 一中"); s.write(1, 4, "男\n甲"); s.write(1, 5, "100米")
s.write(2, 0, 2); s.write(2, 1, "李四"); s.write(2, 2, "女"); s.write(2, 3, "二中"); s.write(2, 4, "女甲"); s.write(2, 5, " 跳远 ")
book.save(sys.argv[1])
)";
  QProcess py;
  py.start(testenv::debianPython(),
           {QStringLiteral("-c"), QString::fromUtf8(script), xls});
  ASSERT_TRUE(py.waitForFinished(30000));
  ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  workbook::WorkbookReader xlsReader;
  ASSERT_TRUE(xlsReader.open(xls, &error)) << error.toStdString();
  cells = sheetCells(xlsReader, 0);
  // An .xls file stores numbers as floating point, so this makes sure that the serial reads as "1"
  // and not as "1.0".
  EXPECT_EQ(cellText(xlsReader, 0, 2, 1), QStringLiteral("1"));
  EXPECT_EQ(headerRefusal(cells), QString());
  ASSERT_EQ(countDataRows(cells), 2);
  EXPECT_EQ(sheetEntries(cells, 2), expected);
}

// The plan is all or nothing as regards units: one unknown unit before the gap refuses the whole
// sheet, while rows after the gap are not looked at. 九中 stands in rows 1 and 5 of the first sheet
// and does no harm in either place.
TEST(NamePoolSheet, PlansRowsUpToTheFirstGap) {
  const QStringList units{QStringLiteral("一中"), QStringLiteral("二中")};
  // Row 1 is never read; a unit cell with blanks around passes, stored trimmed;
  // a name keeps its inner blanks and line breaks.
  NamePoolPlan p = planNamePool(memoryCells({{QStringLiteral("九中"), QStringLiteral("x")},
                                             {QStringLiteral(" 一中 "), QStringLiteral(" 张 三\n")},
                                             {QStringLiteral("二中"), QStringLiteral("李四")},
                                             {QStringLiteral("二中"), QString()},
                                             {QStringLiteral("九中"), QStringLiteral("王五")}}),
                                units);
  EXPECT_EQ(p.refusal, QString());
  ASSERT_EQ(p.rows.size(), 2);
  EXPECT_EQ(p.rows[0].unit, QStringLiteral("一中"));
  // Only the leading blank is gone; the line break at the end survives, so names are not stripped
  // of all white space.
  EXPECT_EQ(p.rows[0].name, QStringLiteral("张 三\n"));
  // The empty name in row 4 ends the import, and that row number goes into the closing message.
  EXPECT_EQ(p.endRow, 4);
  EXPECT_EQ(namePoolEndMessage(4), QStringLiteral("导入结束在空行:第  4 行。"));

  p = planNamePool(memoryCells({{}, {QStringLiteral("一中"), QStringLiteral("张三")},
                                {QStringLiteral("一 中"), QStringLiteral("李四")}}),
                   units);
  EXPECT_EQ(p.refusal, QStringLiteral("当前系统单位表中没有找到第  3 行的单位： 一 中 ,单位名称不在单位表内则不能导入！"
                                      "须检查文本是否写错或格式不对,请改正存盘后再重新导入。"));
  // Row 2 was valid, yet it is dropped too once row 3 is refused.
  EXPECT_TRUE(p.rows.isEmpty());

  // Filled down to row 6000: rows 2 to 4999, no end row.
  p = planNamePool([](int, int col) { return col == 1 ? QStringLiteral("一中") : QStringLiteral("某"); }, units);
  EXPECT_EQ(p.rows.size(), 4998);
  EXPECT_EQ(p.endRow, 0);
}

TEST_F(NetEntryTest, NamePoolRowsAppendInOneTransaction) {
  const QStringList cols{QStringLiteral("单位"), QStringLiteral("姓名")};
  insert(QStringLiteral("名单"), cols, {QStringLiteral("一中"), QStringLiteral("甲")});
  QString error;
  ASSERT_TRUE(appendNamePool(chair::vz().connString,
                             {{QStringLiteral("二中"), QStringLiteral("乙")}, {QStringLiteral("一中"), QStringLiteral("丙")}},
                             &error))
      << error.toStdString();
  EXPECT_EQ(rowTexts(QStringLiteral("名单"), cols),
            (QList<QStringList>{{QStringLiteral("一中"), QStringLiteral("甲")},
                                {QStringLiteral("二中"), QStringLiteral("乙")},
                                {QStringLiteral("一中"), QStringLiteral("丙")}}));
  // A database that refuses the rows keeps none of them.
  db::Database::execute(chair::vz().connString,
                        QStringLiteral("create trigger no_wang before insert on 名单 when new.姓名 = '王' "
                                       "begin select raise(abort, 'refused'); end"));
  // 丁 is acceptable by itself and goes in before 王 is refused. In SQLite raise(abort) undoes just
  // the failing statement, so the count staying at 3 shows that the whole transaction was rolled
  // back.
  EXPECT_FALSE(appendNamePool(chair::vz().connString,
                              {{QStringLiteral("二中"), QStringLiteral("丁")}, {QStringLiteral("二中"), QStringLiteral("王")}},
                              &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(rowTexts(QStringLiteral("名单"), cols).size(), 3);
}
