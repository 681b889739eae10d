// "添加": a row by hand, or the rows of a field result sheet.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTableView>

#include "chair/mainwindow/sheet_rows.h"
#include "chair/vozer_module.h"
#include "intake_fixture.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/xlsx_save.h"
#include "test_env.h"
#include "unwritten_pipe.h"
#include "zip_util.h"

using namespace chair;

namespace {
// Text of the first question CmdAdd_Click asks. Yes leads to the row by hand and No to the sheet,
// so each import below begins its answers with answerNo().
const QString kChoice =
    "你可以在统计表手动添加新行，也可以从来自于赛场的比赛结果成绩表EXCEL文件导入到统计表内。"
    "选择手动添加新行则点“是”，导入EXCEL成绩表则点“否”";
}

// Adds a sheet writer to the intake fixture. Sheet columns count from 1 and heatRows() columns
// from 0, so what is written in column 13 is read back at index 12.
class SheetRowsTest : public IntakeTest {
 protected:
  // A field result sheet: row 1 the header, then `rows` data rows whose
  // column A holds the field's heat number.
  QString writeSheet(int rows, const QString& event = "100米", const QString& group = "甲组",
                     bool secondSheet = false, int emptyARow = 0, const QString& round = "决赛") {
    workbook::Workbook book;
    // Put in front of the results, so that the sheet to import is the second in the list and
    // answerChoice(1) picks it.
    if (secondSheet) book.addSheet("说明").setText(1, 1, "无关");
    workbook::Sheet& s = book.addSheet("成绩");
    s.setText(1, 1, "小组序号");
    for (int r = 2; r <= rows + 1; ++r) {
      // emptyARow is a sheet row, not a heat number: row 2 holds 001, and emptyARow 3 leaves out
      // 002. The default 0 matches no row, as the loop starts at 2.
      if (r != emptyARow) s.setText(r, 1, QString("%1").arg(r - 1, 3, 10, QChar('0')));
      // Only the first data row carries the caller's event. The rest hold 跳远, which lets a test
      // tell a check of the first row from a check of every row.
      s.setText(r, 2, r == 2 ? event : "跳远");
      s.setText(r, 3, group);
      s.setText(r, 4, round);
      s.setText(r, 5, "张三");
      // The cells differ in kind on purpose: a number with decimals, a text of blanks only, a text
      // whose leading zeros must survive, and a whole number that must not come in with decimals.
      s.setNumber(r, 13, 11.5);
      s.setText(r, 14, "   ");
      s.setText(r, 29, "007");
      s.setNumber(r, 44, 3);
    }
    // Each call needs a directory of its own, since the file name is fixed and ImportChecksAndRows
    // writes three sheets before it imports the first.
    const QString path = testenv::freshDir("field_sheet") + "/场地成绩.xlsx";
    QString error;
    // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which a function returning
    // QString cannot do.
    EXPECT_TRUE(workbook::detail::saveXlsx(book, path, false, &error)) << error.toStdString();
    return path;
  }
};

// Adds a row to an empty table, then asks handRowHeatNumber directly which number the next row
// would get under two sort orders.
TEST_F(SheetRowsTest, RowByHandTakesTheLastRowsNumber) {
  FrmChair& w = loadChair();
  prompts().answerYes().answerYes();
  w.CmdAdd_Click();
  EXPECT_EQ(prompts().texts()[0], kChoice);
  EXPECT_TRUE(prompts().texts()[1].startsWith("添加新行后，必须自行负责输入小组序号、项目码、组码等"));
  // With no row to follow, the number starts at 1; event and group get a placeholder, and round
  // and names stay Null.
  EXPECT_EQ(heatRows().at(0).mid(0, 5), (QStringList{"1", "待定", "待定", "<null>", "<null>"}));
  EXPECT_EQ(w.AdcMModel->selectedPositions(), QList<int>{0});
  EXPECT_EQ(w.DGdm->currentIndex().row(), 0);

  // These heats go in behind the recordset's back, so it has to be queried again before it can
  // tell which row is last.
  addHeat("007b", "100米", "甲组", "预赛");
  addHeat("005 ", "跳远", "甲组", "预赛");
  EXPECT_TRUE(w.AdcM.requery());
  // The number comes from the row shown last, trimmed, with a "b" added. Unsorted, that row is
  // "005 ", giving 005b; by event descending 100米 comes last, and 007b gives 007bb.
  const struct {
    QString sort;
    QString number;
  } cases[] = {{"", "005b"}, {"项目码 DESC", "007bb"}};
  for (const auto& c : cases) {
    // Both branches of ?: must be void here, because clearSort() returns nothing; hence the cast
    // on setSort().
    c.sort.isEmpty() ? w.AdcM.clearSort() : (void)w.AdcM.setSort(c.sort);
    EXPECT_EQ(handRowHeatNumber(w.AdcM), c.number);
  }
  // No at the second question adds nothing.
  prompts().clear();
  prompts().answerYes().answerNo();
  const int before = heatRows().size();
  w.CmdAdd_Click();
  EXPECT_EQ(heatRows().size(), before);
}

// Takes the import through its refusals, a full import, a repeated one, a sheet cut short and a
// file that cannot be used. The cases share one table, so the rows an earlier step leaves behind
// matter to the later ones.
TEST_F(SheetRowsTest, ImportChecksAndRows) {
  addCatalogue();
  addHeat("001", "跳远", "乙组", "决赛");
  FrmChair& w = loadChair();
  const struct {
    QString path;
    QString last;
  } refusals[] = {
      {writeSheet(2, "铅球"), "铅球不属于规定的项目码，不能导入。"},
      {writeSheet(2, " 100米 ", "丙组"), "丙组不属于规定的组码，不能导入。"},
      {writeSheet(2, "跳远", "乙组"), "统计表中已有 跳远乙组决赛 的比赛结果，不能继续添加！"},
  };
  for (const auto& r : refusals) {
    prompts().clear();
    prompts().answerNo().answerFile(r.path).answerYes();
    w.CmdAdd_Click();
    EXPECT_EQ(prompts().last().text, r.last);
    EXPECT_EQ(heatRows().size(), 1);
  }

  // Two sheets: the list, the question naming the sheet, then the rows.
  prompts().clear();
  // The answers follow the order of the prompts: No to a row by hand, the file, the second sheet,
  // Yes to importing. The sheet list and its question are therefore prompts 2 and 3.
  prompts().answerNo().answerFile(writeSheet(3, " 100米 ", "甲组", true)).answerChoice(1).answerYes();
  w.CmdAdd_Click();
  EXPECT_EQ(prompts().prompts()[2].text,
            "请选定所打开EXCEL 中要导如入的表（在点击本窗口下面的“确定”按键之前，用鼠标点选 EXCEL 中的一个SHEET标题！）");
  EXPECT_EQ(prompts().prompts()[3].text, "您选的是： 成绩 现在导入吗？");
  EXPECT_EQ(prompts().last().text, "已添加  3个记录，注意新加的记录小组号是否需要自己另行编号!");
  const QList<QStringList> rows = heatRows();
  ASSERT_EQ(rows.size(), 4);
  // The stored number is 新1, not the sheet's 001, and the event keeps the blanks that the check
  // overlooked.
  EXPECT_EQ(rows[1].mid(0, 5), (QStringList{"新1", " 100米 ", "甲组", "决赛", "张三"}));
  EXPECT_EQ(rows[2].mid(0, 2), (QStringList{"新2", "跳远"}));  // later rows unchecked
  EXPECT_EQ(rows[1][12], "11.5");
  EXPECT_EQ(rows[1][13], "<null>");  // blanks only
  EXPECT_EQ(rows[1][28], "007");
  EXPECT_EQ(rows[1][43], "3");

  // The same sheet again is refused; a row with an empty A ends the sheet.
  const QString once = writeSheet(2, "100米", "乙组");
  for (const QString& last : {QString("已添加  2个记录，注意新加的记录小组号是否需要自己另行编号!"),
                              QString("统计表中已有 100米乙组决赛 的比赛结果，不能继续添加！")}) {
    prompts().clear();
    prompts().answerNo().answerFile(once).answerYes();
    w.CmdAdd_Click();
    EXPECT_EQ(prompts().last().text, last);
  }
  ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 比赛进程"));
  EXPECT_TRUE(w.AdcM.requery());
  prompts().clear();
  // Rows 2 to 6 are written with column A of row 3 empty: only row 2 is taken, although rows 4 to
  // 6 are filled.
  prompts().answerNo().answerFile(writeSheet(5, "100米", "甲组", false, 3)).answerYes();
  w.CmdAdd_Click();
  EXPECT_EQ(prompts().last().text, "已添加  1个记录，注意新加的记录小组号是否需要自己另行编号!");

  // Cancelled dialog: silence. Unreadable file: the reader's error.
  prompts().clear();
  prompts().answerNo().cancelFile();
  w.CmdAdd_Click();
  // The two texts are the first question and the file dialog, which the prompts record as well.
  EXPECT_EQ(prompts().texts().size(), 2);
  prompts().clear();
  prompts().answerNo().answerFile(folder + "/dbchair.db");
  w.CmdAdd_Click();
  EXPECT_TRUE(prompts().last().text.startsWith("无法读取该EXCEL文件：")) << prompts().last().text.toStdString();
}

// The statistics table's import offers first every kind of workbook the
// reader reads, and refuses at once, naming it, a pipe nobody writes
// (whatever its name) or a device: the window is never held waiting.
TEST_F(SheetRowsTest, ImportRefusesAPipeAtOnce) {
  FrmChair& w = loadChair();
  const QString dir = testenv::freshDir("field_pipe");
  // Held in an array that outlives the loop, so the pipes are still there when they are asked
  // about after it.
  const testenv::UnwrittenPipe pipes[] = {testenv::UnwrittenPipe(dir + "/场地成绩.xlsx"),
                                          testenv::UnwrittenPipe(dir + "/场地成绩.xls"),
                                          testenv::UnwrittenPipe(dir + "/管道")};
  for (const QString path : {dir + "/场地成绩.xlsx", dir + "/场地成绩.xls", dir + "/管道", QString("/dev/zero")}) {
    prompts().clear();
    prompts().answerNo().answerFile(path);
    w.CmdAdd_Click();
    // Exactly three texts: the refusal follows the file dialog directly, with no sheet list and no
    // question about importing.
    EXPECT_EQ(prompts().texts(), (QStringList{kChoice, "打开赛场成绩表", "无法读取该EXCEL文件：“" + path + "”不是普通文件，无法读取。"}));
    EXPECT_EQ(prompts().prompts().value(1).filter, "Excel 文件 (*.xlsx *.xlsm *.xltx *.xltm *.xls *.xlt);;所有文件 (*)");
  }
  for (const auto& pipe : pipes) {
    EXPECT_TRUE(pipe.made());
    EXPECT_FALSE(pipe.released());
  }
  EXPECT_TRUE(heatRows().isEmpty());
}

TEST_F(SheetRowsTest, SheetWithoutRoundIsRefusedOnceImported) {
  // The import stores the empty round as Null: the duplicate test must find
  // it there, or the same results go in twice.
  addCatalogue();
  FrmChair& w = loadChair();
  // With an empty round, the second refusal names event and group alone.
  const QString once = writeSheet(2, "100米", "乙组", false, 0, "");
  for (const QString& last : {QString("已添加  2个记录，注意新加的记录小组号是否需要自己另行编号!"),
                              QString("统计表中已有 100米乙组 的比赛结果，不能继续添加！")}) {
    prompts().clear();
    prompts().answerNo().answerFile(once).answerYes();
    w.CmdAdd_Click();
    EXPECT_EQ(prompts().last().text, last);
  }
  EXPECT_EQ(heatRows().size(), 2);
}

// Sets two ways of stopping apart: a No at the row limit keeps the rows read so far, while a row
// the database refuses undoes the whole import.
TEST_F(SheetRowsTest, RowLimitQuestionAndAllOrNothing) {
  addCatalogue();
  FrmChair& w = loadChair();
  // 99 data rows: asked once after row 100, Yes ends normally.
  prompts().answerNo().answerFile(writeSheet(99)).answerYes().answerYes();
  w.CmdAdd_Click();
  EXPECT_EQ(prompts().texts().count("行数太多，要继续吗？"), 1);
  EXPECT_EQ(prompts().last().text, "已添加  99个记录，注意新加的记录小组号是否需要自己另行编号!");
  EXPECT_EQ(heatRows().size(), 99);

  // 150 rows, No at the first asking: rows 2..100 stay, no count message.
  ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 比赛进程"));
  EXPECT_TRUE(w.AdcM.requery());
  prompts().clear();
  prompts().answerNo().answerFile(writeSheet(150)).answerYes().answerNo();
  w.CmdAdd_Click();
  EXPECT_EQ(prompts().last().text, "行数太多，要继续吗？");
  EXPECT_EQ(heatRows().size(), 99);
  EXPECT_EQ(heatRows().last()[0], "新99");

  // A refused row: nothing of the sheet is stored.
  ASSERT_TRUE(db::Database::execute(vz().connString, "delete from 比赛进程"));
  // The trigger lets 新1 and 新2 in and aborts at 新3, so an empty table afterwards proves that rows
  // already inserted were taken back. It stays in the database, which is why this case comes last.
  ASSERT_TRUE(db::Database::execute(vz().connString,
                                    "create trigger refuse before insert on 比赛进程 when new.小组序号 = '新3' "
                                    "begin select raise(abort, '不许写入'); end"));
  EXPECT_TRUE(w.AdcM.requery());
  prompts().clear();
  prompts().answerNo().answerFile(writeSheet(5)).answerYes();
  w.CmdAdd_Click();
  EXPECT_TRUE(prompts().last().text.startsWith("导入失败，统计表未作改动：")) << prompts().last().text.toStdString();
  EXPECT_EQ(heatRows().size(), 0);
  // The recordset behind the grid must not keep the withdrawn rows either.
  EXPECT_EQ(w.AdcM.recordCount(), 0);
}

TEST_F(SheetRowsTest, ImportsAnOldXlsWorkbook) {
  addCatalogue();
  FrmChair& w = loadChair();
  // Text cells, and number cells read as their text.
  const QString xls = testenv::freshDir("field_xls") + "/场地成绩.xls";
  // The Python lines start at the margin because the raw string keeps indentation. xlwt counts
  // rows and columns from 0, so column 12 here is column 13 in writeSheet.
  const char* script = R"(
import sys, xlwt
book = xlwt.Workbook(encoding="utf-8")
book.add_sheet("说明").write(0, 0, "无关")
s = book.add_sheet("成绩")
s.write(0, 0, "小组序号")
for r, (heat, result) in enumerate([("001", 11.5), ("002", 12)], start=1):
    s.write(r, 0, heat); s.write(r, 1, "100米"); s.write(r, 2, "甲组"); s.write(r, 3, "决赛")
    s.write(r, 4, "张三"); s.write(r, 12, result); s.write(r, 28, "007"); s.write(r, 43, 3)
book.save(sys.argv[1])
)";
  QProcess py;
  // With -c, the argument after the script becomes sys.argv[1], the path to save to.
  py.start(testenv::debianPython(), {"-c", QString::fromUtf8(script), xls});
  ASSERT_TRUE(py.waitForFinished(30000));
  ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();

  prompts().answerNo().answerFile(xls).answerChoice(1).answerYes();
  w.CmdAdd_Click();
  // Stops the test before prompts()[3] is read from a list that may be too short.
  ASSERT_GE(prompts().prompts().size(), 4) << prompts().texts().join(u'|').toStdString();
  EXPECT_EQ(prompts().prompts()[3].text, "您选的是： 成绩 现在导入吗？");
  EXPECT_EQ(prompts().last().text, "已添加  2个记录，注意新加的记录小组号是否需要自己另行编号!");
  const QList<QStringList> rows = heatRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].mid(0, 5), (QStringList{"新1", "100米", "甲组", "决赛", "张三"}));
  EXPECT_EQ(rows[0][12], "11.5");
  // The whole number reads as 12, without a decimal part.
  EXPECT_EQ(rows[1][12], "12");
  EXPECT_EQ(rows[0][28], "007");
  EXPECT_EQ(rows[0][43], "3");
}

// A race time a writer put in a date cell, on the day zero where a time alone
// goes (1899-12-30), reads as the sheet shows it under its format: seconds
// under [ss].00 are the plain number the statistics table takes.
TEST_F(SheetRowsTest, ImportsARaceTimeHeldAsADateCell) {
  addCatalogue();
  FrmChair& w = loadChair();
  // Inline strings keep the text in the cell itself, so the package needs no shared strings part.
  auto text = [](const char* ref, const char* t) {
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
  };
  // The sheet is written as raw XML to get a cell of type d holding an ISO date. Its s="1" picks
  // the second xf in styles.xml, the one with format 164.
  const QByteArray sheet =
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
      "<row r=\"1\">" + text("A1", "小组序号") + "</row><row r=\"2\">" + text("A2", "001") + text("B2", "100米") +
      text("C2", "甲组") + text("D2", "决赛") + text("E2", "张三") +
      R"(<c r="M2" s="1" t="d"><v>1899-12-30T00:02:05.1</v></c></row></sheetData></worksheet>)";
  const QString path = testenv::freshDir("field_dates") + "/场地成绩.xlsx";
  // The parts hang together by relationships: .rels leads to the workbook, R1 to s.xml and R2 to
  // the styles that hold [ss].00.
  ASSERT_TRUE(ziputil::write(
      path,
      {{"_rels/.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
       {"xl/workbook.xml",
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="成绩" sheetId="1" r:id="R1"/></sheets></workbook>)"},
       {"xl/_rels/workbook.xml.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="R1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="s.xml"/>
<Relationship Id="R2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)"},
       {"xl/styles.xml",
        R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts><numFmt numFmtId="164" formatCode="[ss].00"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>)"},
       {"xl/s.xml", sheet}}));
  // The workbook has a single sheet, so no choice is asked between the file and the Yes.
  prompts().answerNo().answerFile(path).answerYes();
  w.CmdAdd_Click();
  EXPECT_EQ(prompts().last().text.toStdString(), "已添加  1个记录，注意新加的记录小组号是否需要自己另行编号!");
  const QList<QStringList> rows = heatRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].mid(0, 5), (QStringList{"新1", "100米", "甲组", "决赛", "张三"}));
  // [ss] counts all the seconds: 2 × 60 + 5.1 is 125.1, shown with two decimals as 125.10. Under
  // m:ss.00 the same time would show as 2:05.10, which the import refuses.
  EXPECT_EQ(rows[0][12], "125.10");
}
