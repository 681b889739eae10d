// The event, unit and password tables written as workbooks and read back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "chair/forms.h"
#include "chair/meet/FrmUnit.h"
#include "chair/meet/FrmXiang.h"
#include "chair/meet/master_exports.h"
#include "chair/vozer_module.h"
#include "platform/db/recordset.h"
#include "meet_fixture.h"
#include "platform/ui/prompter.h"
#include "platform/workbook/present.h"
#include "platform/workbook/workbook.h"
#include "test_env.h"

using namespace chair;
using workbook::CellRange;
using workbook::Line;
using workbook::Sheet;

namespace {
// The one workbook written since the folder was emptied.
QString writtenFile() {
  // The count is checked with EXPECT, so a surplus file fails the test but the caller still gets a
  // path to go on with. An empty result makes the caller's open fail instead.
  const QStringList files = exportsDir().entryList({"*.xlsx"}, QDir::Files);
  EXPECT_EQ(files.size(), 1) << files.join(',').toStdString();
  return files.isEmpty() ? QString() : exportsDir().filePath(files.first());
}
}  // namespace

// Gives each export test an empty exports folder on top of a fresh meet database, which is what
// lets writtenFile expect exactly one workbook.
class Exports : public MeetTest {
 protected:
  void SetUp() override {
    MeetTest::SetUp();
    exportsDir().removeRecursively();
  }
};

TEST_F(Exports, EventTableIsABorderedCopy) {
  insert("项目", {"项目码", "备用1", "小组容量", "备注"}, {"100米", "x", 8, QVariant()});
  insert("项目", {"项目码", "小组容量", "备注"}, {"男子五项", 0, "%100米%跳远%铅球%跳高%400米%"});
  insert("项目", {"项目码", "小组容量"}, {"001", QVariant()});
  FrmXiang& w = loadForm<FrmXiang>();

  // Answers are queued before the click that asks for them. After No there must be no workbook,
  // whether or not the folder itself was created.
  prompts().answerNo();
  w.Command1_Click();
  EXPECT_FALSE(exportsDir().exists() && !exportsDir().entryList({"*.xlsx"}).isEmpty());

  prompts().answerYes();
  w.Command1_Click();
  // The recorder keeps messages from both clicks, so the question appears twice, and a successful
  // export adds no message of its own.
  EXPECT_EQ(prompts().texts(), (QStringList{"提示：接下来将项目表内容输出到EXCEL表，现在开始输出吗？",
                                            "提示：接下来将项目表内容输出到EXCEL表，现在开始输出吗？"}));
  workbook::WorkbookReader r;
  ASSERT_TRUE(r.open(writtenFile()));
  EXPECT_EQ(r.sheetNames(), QStringList{"项目表"});
  const QStringList header{"项目码", "备用1", "备用2", "备用3", "小组容量", "备注"};
  for (int c = 0; c < header.size(); ++c) EXPECT_EQ(r.cell(0, 1, c + 1).toString(), header[c]);
  EXPECT_EQ(r.cell(0, 2, 1).toString(), "100米");
  EXPECT_EQ(r.cell(0, 2, 2).toString(), "x");
  EXPECT_EQ(r.cell(0, 2, 5).toDouble(), 8.0);
  // A Null field leaves its cell empty instead of writing an empty text.
  EXPECT_TRUE(r.cell(0, 2, 6).isNull());
  EXPECT_EQ(r.cell(0, 3, 6).toString(), "%100米%跳远%铅球%跳高%400米%");
  EXPECT_EQ(r.cell(0, 4, 1).typeId(), QMetaType::QString);
  EXPECT_EQ(r.cell(0, 4, 1).toString(), "001");  // text stays text
  // One header row plus three records.
  EXPECT_EQ(r.rowCount(0), 4);
  // The export walks the window's own recordset to the end, so afterwards there is no current row
  // until something moves it.
  EXPECT_TRUE(w.Adodc1.eof());
}

TEST_F(Exports, TableLayoutWidthsAndRules) {
  for (const char* code : {"100米", "200米", "跳远"}) insert("项目", {"项目码"}, {code});
  db::Recordset rs;
  ASSERT_TRUE(rs.open(vz().connString, "项目"));
  // Layout is checked on the workbook in memory, before any file is written.
  workbook::Workbook book = masterTableWorkbook(rs, "项目表");
  const Sheet& s = book.sheet(0);
  const double std = Sheet::kStandardColumnWidth;
  EXPECT_DOUBLE_EQ(s.columnWidth(1), std * 1.2);
  EXPECT_DOUBLE_EQ(s.columnWidth(2), std * 1.8);
  EXPECT_DOUBLE_EQ(s.columnWidth(3), std * 0.6);
  EXPECT_DOUBLE_EQ(s.columnWidth(14), std * 0.6);
  // The ruled block runs from A1 over the three rows and two empty rows more.
  EXPECT_EQ(s.style(1, 1).left, Line::Medium);
  EXPECT_EQ(s.style(1, 1).top, Line::Medium);
  // The table has six columns, and 1 header + 3 records + 2 empty rows make 6 rows, so the medium
  // outline closes at row 6, column 6. Row 7 must stay unruled.
  EXPECT_EQ(s.style(6, 6).bottom, Line::Medium);
  EXPECT_EQ(s.style(6, 6).right, Line::Medium);
  EXPECT_EQ(s.style(3, 3).bottom, Line::Thin);
  EXPECT_EQ(s.style(3, 3).right, Line::Thin);
  EXPECT_EQ(s.style(7, 1).top, Line::None);
  EXPECT_EQ(s.style(5, 2).hAlign, workbook::HAlign::Center);
  EXPECT_EQ(s.defaultVAlign(), workbook::VAlign::Center);
}

TEST_F(Exports, UnitTableAndEmptyTable) {
  FrmUnit& w = loadForm<FrmUnit>();
  // Each click uses up one Yes. An empty table is reported after the question, not instead of it.
  prompts().answerYes();
  w.CmdEXCEL_Click();
  prompts().answerYes();
  w.CmdMMbiao_Click();
  EXPECT_EQ(prompts().texts(),
            (QStringList{"提示：接下来将单位表内容输出到EXCEL表，现在开始输出吗？", "单位表为空！",
                         "提示：接下来将单位表密码内容输出到EXCEL表，如果密码栏有空，请先点“确定”操作生成密码后再导出。"
                         "现在开始输出吗？",
                         "单位表为空！"}));
  // Each empty export still leaves its named sheet open, with nothing on it.
  const QStringList empties = exportsDir().entryList({"*.xlsx"}, QDir::Files, QDir::Name);
  ASSERT_EQ(empties.size(), 2);
  QStringList emptySheets;
  for (const QString& file : empties) {
    workbook::WorkbookReader e;
    ASSERT_TRUE(e.open(exportsDir().filePath(file)));
    emptySheets << e.sheetNames();
    EXPECT_EQ(e.rowCount(0), 0) << file.toStdString();
  }
  // File name order need not match the order of the clicks, so the sheet names are sorted before
  // they are compared.
  emptySheets.sort();
  EXPECT_EQ(emptySheets, (QStringList{"单位表", "报名密码表"}));
  // Clears the two empty workbooks, because writtenFile below accepts a single file.
  exportsDir().removeRecursively();

  insert("单位", {"单位名称", "代号", "总分"}, {"第一中学", "01", 12.5});
  // The window opened its recordset before this row was inserted, so it has to query again to see
  // it.
  EXPECT_TRUE(w.Adodc1.requery());
  prompts().clear();
  prompts().answerYes();
  w.CmdEXCEL_Click();
  workbook::WorkbookReader r;
  ASSERT_TRUE(r.open(writtenFile()));
  EXPECT_EQ(r.sheetNames(), QStringList{"单位表"});
  EXPECT_EQ(r.cell(0, 1, 1).toString(), "单位名称");
  EXPECT_EQ(r.cell(0, 1, 6).toString(), "报名密码");
  EXPECT_EQ(r.cell(0, 2, 2).toString(), "01");
  EXPECT_EQ(r.cell(0, 2, 4).toDouble(), 12.5);
}

TEST_F(Exports, PasswordTableKeepsDigitsAsText) {
  insert("单位", {"单位名称", "代号", "报名密码"}, {"第一中学", "01", "01004711"});
  insert("单位", {"单位名称", "代号", "报名密码"}, {"007", "02", QVariant()});
  FrmUnit& w = loadForm<FrmUnit>();
  prompts().answerYes();
  w.CmdMMbiao_Click();
  workbook::WorkbookReader r;
  ASSERT_TRUE(r.open(writtenFile()));
  EXPECT_EQ(r.sheetNames(), QStringList{"报名密码表"});
  // Each unit takes a block of its own: a header row, a value row and a blank row. The first unit
  // fills rows 1 and 2, row 3 is blank, and the second unit's header and values are in rows 4 and
  // 5.
  EXPECT_EQ(r.cell(0, 1, 2).toString(), "单位名称");
  EXPECT_EQ(r.cell(0, 1, 3).toString(), "报名密码");
  EXPECT_EQ(r.cell(0, 2, 2).toString(), "第一中学");
  // The cell type matters as much as its text: as a number, 01004711 would lose its leading zero
  // and no longer match the stored password.
  EXPECT_EQ(r.cell(0, 2, 3).typeId(), QMetaType::QString);
  EXPECT_EQ(r.cell(0, 2, 3).toString(), "01004711");
  EXPECT_TRUE(r.cell(0, 3, 2).isNull());
  EXPECT_EQ(r.cell(0, 4, 2).toString(), "单位名称");
  EXPECT_EQ(r.cell(0, 5, 2).toString(), "007");
  EXPECT_EQ(r.cell(0, 5, 2).typeId(), QMetaType::QString);
  EXPECT_TRUE(r.cell(0, 5, 3).isNull());  // no password yet

  db::Recordset rs;
  ASSERT_TRUE(rs.open(vz().connString, "单位"));
  workbook::Workbook book = passwordTableWorkbook(rs);
  const Sheet& s = book.sheet(0);
  const double std = Sheet::kStandardColumnWidth;
  EXPECT_DOUBLE_EQ(s.columnWidth(1), std * 0.9);
  EXPECT_DOUBLE_EQ(s.columnWidth(2), std * 1.8);
  EXPECT_DOUBLE_EQ(s.columnWidth(3), std * 3.6);
  EXPECT_DOUBLE_EQ(s.columnWidth(4), std * 0.6);
  EXPECT_EQ(s.style(8, 3).bottom, Line::Medium);  // the block A1:C8
  EXPECT_EQ(s.style(8, 3).right, Line::Medium);
  EXPECT_EQ(s.style(9, 3).top, Line::None);
  // "@" is the spreadsheet's text format. It is set on the value cells, while the repeated header
  // cells carry no number format at all.
  EXPECT_EQ(s.style(5, 2).numberFormat, QString("@"));
  EXPECT_EQ(s.style(5, 3).numberFormat, QString("@"));
  EXPECT_EQ(s.style(4, 3).numberFormat, std::nullopt);
}

TEST_F(Exports, AFailedExportSaysSo) {
  insert("项目", {"项目码"}, {"100米"});
  FrmXiang& w = loadForm<FrmXiang>();
  // The exports folder is found through this variable, so its value is saved here and put back
  // before the first check that could end the test early.
  const QByteArray saved = qgetenv("VOZER_FOLDER");
  const QString blocked = testenv::freshDir("blocked");
  QFile f(blocked + "/exports");  // a file where the exports folder belongs
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  qputenv("VOZER_FOLDER", blocked.toLocal8Bit());
  prompts().answerYes();
  w.Command1_Click();
  qputenv("VOZER_FOLDER", saved);
  ASSERT_EQ(prompts().texts().size(), 2);
  // Only the start is compared, since the reason after the line break can differ between systems.
  EXPECT_TRUE(prompts().texts()[1].startsWith("项目表导出失败！\n")) << prompts().texts()[1].toStdString();
  EXPECT_EQ(prompts().prompts()[1].icon, ui::MessageKind::Warning);
}

// A workbook that was written but that no spreadsheet program took is no
// failure: the user is told where it is.
TEST_F(Exports, ASavedExportNoProgramCouldOpenIsInformation) {
  insert("项目", {"项目码"}, {"100米"});
  FrmXiang& w = loadForm<FrmXiang>();
  const QByteArray noOpen = qgetenv("MEET_EXPORT_NO_OPEN");
  // While this variable is set, the export does not try to open its workbook. It is removed so the
  // call reaches the opener, which is replaced below so that no real program starts.
  qunsetenv("MEET_EXPORT_NO_OPEN");
  QStringList offered;
  // Returning false stands for a system where no program takes the file. The recorded paths show
  // that it was offered once.
  workbook::setWorkbookOpener([&offered](const QString& path) {
    offered << path;
    return false;
  });
  prompts().answerYes();
  w.Command1_Click();
  // The opener holds a reference to the local list, so it must be reset before this test returns.
  workbook::setWorkbookOpener({});
  qputenv("MEET_EXPORT_NO_OPEN", noOpen);
  const QString path = writtenFile();
  EXPECT_EQ(offered, QStringList{path});
  ASSERT_EQ(prompts().prompts().size(), 2);
  EXPECT_EQ(prompts().texts()[1],
            QStringLiteral("项目表已保存到“") + path + QStringLiteral("”。没有找到可以打开它的电子表格程序，请手工打开。"));
  EXPECT_EQ(prompts().prompts()[1].icon, ui::MessageKind::Information);
}
