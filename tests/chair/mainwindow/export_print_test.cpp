// The statistics table's export and its printed heat tables.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "chair/mainwindow/heat_print.h"
#include "chair/mainwindow/table_export.h"
#include "intake_fixture.h"
#include "platform/db/recordset_model.h"
#include "platform/print/print_choice.h"
#include "platform/workbook/workbook.h"
#include "test_env.h"

using namespace chair;
using Kind = platform::RecordingSurface::Kind;

class ExportPrintTest : public IntakeTest {};

TEST_F(ExportPrintTest, ExportFollowsTheGridOrderAndFramesTheBlock) {
  addHeat("001", "跳远", "甲组", "决赛", {"甲|5.10|一中|1|1"});
  QVariantList lane5(44);
  lane5[0] = "002";
  lane5[1] = "100米";
  lane5[12] = "11.5";
  lane5[9] = "戊";
  lane5[7] = QVariant();  // lane 4 name stays Null
  addHeatRow(lane5);
  FrmChair& w = loadChair();
  ASSERT_TRUE(w.AdcM.setSort("项目码"));
  w.CmdDao_Click();
  EXPECT_TRUE(w.AdcM.eof());
  EXPECT_TRUE(prompts().texts().isEmpty());
  const QString path = newestExport();
  ASSERT_FALSE(path.isEmpty());
  workbook::WorkbookReader r;
  ASSERT_TRUE(r.open(path));
  EXPECT_EQ(r.sheetNames(), QStringList{"主席台统计表"});
  EXPECT_EQ(r.colCount(0), 44);
  EXPECT_EQ(r.cell(0, 1, 1).toString(), "小组序号");
  EXPECT_EQ(r.cell(0, 1, 5).toString(), "姓名1");
  EXPECT_EQ(r.cell(0, 1, 44).toString(), "名次8");
  EXPECT_EQ(r.rowCount(0), 3);
  EXPECT_EQ(r.cell(0, 2, 1), QVariant("002"));  // text stays text
  EXPECT_EQ(r.cell(0, 2, 13), QVariant(11.5));  // a plain decimal is a number
  EXPECT_TRUE(r.cell(0, 2, 8).isNull());
  EXPECT_EQ(r.cell(0, 2, 10).toString(), "戊");
  EXPECT_EQ(r.cell(0, 3, 1), QVariant("001"));
  EXPECT_EQ(r.cell(0, 3, 13), QVariant(5.1));  // a result shows as typed: 5.10
  EXPECT_EQ(r.numberFormat(0, 3, 13), "0.00");

  // The block from A1 to the last row is framed, nothing below it.
  const workbook::Workbook book = heatTableWorkbook(w.AdcM);
  const workbook::Sheet& s = book.sheet(0);
  EXPECT_EQ(s.defaultVAlign(), workbook::VAlign::Center);
  for (auto [row, col] : {std::pair{1, 1}, {3, 44}, {2, 20}}) {
    const workbook::Style st = s.style(row, col);
    EXPECT_EQ(st.left, workbook::Line::Thin);
    EXPECT_EQ(st.bottom, workbook::Line::Thin);
    EXPECT_EQ(st.hAlign, workbook::HAlign::Center);
  }
  EXPECT_EQ(s.style(4, 1).top, workbook::Line::None);
}

// A spreadsheet sorts the results as numbers and shows them as typed, in
// first rounds and finals, track and field alike: a plain decimal is a number
// with its written decimals; a time with minutes stays text, and the codes,
// bibs and places are written as before.
TEST_F(ExportPrintTest, ResultsAreNumbersShownWithTheirDecimals) {
  addHeat("001", "100米", "甲组", "预赛", {"甲|12.31|一中|10|2", "乙|12.20|二中|011|1", "丙|13|三中|12|3", "丁||四中|13|0"});
  addHeat("002", "跳远", "甲组", "决赛", {"戊|5.80|一中|14|1", "己|0|二中|15|0"});
  addHeat("003", "400米", "乙组", "复赛", {"庚|1:02.35|一中|16|2", "辛|59.90|二中|17|1", "壬|DNF|三中|18|0"});
  FrmChair& w = loadChair();
  ASSERT_TRUE(w.AdcM.setSort("小组序号"));
  w.CmdDao_Click();
  workbook::WorkbookReader r;
  ASSERT_TRUE(r.open(newestExport()));
  const QList<QStringList> rows = sheetRows(r, 0);
  ASSERT_EQ(rows.size(), 4);
  const QString none;
  EXPECT_EQ(rows[1].mid(12, 8), (QStringList{"#12.31", "#12.20", "#13", none, none, none, none, none}));
  EXPECT_EQ(rows[2].mid(12, 8), (QStringList{"#5.80", "#0", none, none, none, none, none, none}));
  EXPECT_EQ(rows[3].mid(12, 8), (QStringList{"1:02.35", "#59.90", "DNF", none, none, none, none, none}));
  EXPECT_EQ(r.cell(0, 2, 14), QVariant(12.2));
  EXPECT_EQ(r.numberFormat(0, 2, 14), "0.00");
  EXPECT_EQ(r.numberFormat(0, 2, 13), "0.00");
  EXPECT_EQ(r.numberFormat(0, 2, 15), "General");
  EXPECT_EQ(r.cell(0, 4, 13), QVariant("1:02.35"));
  EXPECT_EQ(rows[1].mid(0, 4), (QStringList{"001", "100米", "甲组", "预赛"}));
  EXPECT_EQ(rows[1].mid(28, 4), (QStringList{"#10", "011", "#12", "#13"}));
  EXPECT_EQ(rows[1].mid(36, 4), (QStringList{"#2", "#1", "#3", "#0"}));
  // Framed and centred as every cell of the block.
  EXPECT_EQ(r.cellBorders(0, 2, 14).left, workbook::Line::Thin);
  EXPECT_EQ(r.cellBorders(0, 4, 13).bottom, workbook::Line::Thin);
}

TEST(HeatPrintGrid, CellsAndRemarks) {
  QVariantList row(44);
  row[0] = " 007 ";
  row[1] = "男子100米跨栏";
  const QStringList results{"12.5", "11", "0.00", "13", "12", "11.7", "0", "0"};
  for (int n = 1; n <= 8; ++n) {
    row[3 + n] = n <= 6 ? QString("选手%1").arg(n) : QString();
    row[11 + n] = results[n - 1];
    row[35 + n] = n <= 6 ? QString::number(n) : "0";
  }
  row[4] = "欧阳娜娜娜娜娜";
  common::HeatPrintGrid g;
  fillHeatPrintGrid(g, row, true);
  EXPECT_EQ(g[0][1], "007   ");
  EXPECT_EQ(g[0][2], "男子100米");
  EXPECT_EQ(g[1][1], "欧阳娜娜娜娜");
  EXPECT_EQ(g[4][3], "0.00  ");
  EXPECT_EQ(g[4][7], "      ");
  EXPECT_EQ(g[5][8], "      ");
  // Lanes 1..6 count, 0.00 as a value of 0: (12.5+11+0+13+12+11.7) / 6.
  const struct {
    bool results;
    QString choice, remark;
  } cases[] = {
      {true, "平均成绩", "本小组平均成绩为:10.03333"},
      {true, "总成绩", "本小组总成绩为:60.2"},
      {false, "平均成绩", ""},
      {false, "总成绩", ""},
      {true, " ", " "},
      {false, "第一天", "第一天"},
      {true, "", ""},
  };
  for (const auto& c : cases) {
    common::HeatPrintGrid h;
    fillHeatPrintGrid(h, row, c.results);
    EXPECT_EQ(heatRemark(h, row, c.results, c.choice), c.remark) << c.choice.toStdString();
  }
  // A lane that is no number is never read by its first digits, is left out
  // and named; with no other lane, the average is the note alone.
  const struct {
    QStringList lanes;
    QString average, total;
  } unreadable[] = {
      {{"2:10.00", "131.2"}, "本小组平均成绩为:131.2（第1道成绩不是数字，未计入）",
       "本小组总成绩为:131.2（第1道成绩不是数字，未计入）"},
      {{"128.4秒", "128,4", "１２８.４", "130"}, "本小组平均成绩为:130（第1、2、3道成绩不是数字，未计入）",
       "本小组总成绩为:130（第1、2、3道成绩不是数字，未计入）"},
      {{"1234567秒", "12"}, "本小组平均成绩为:12（第1道成绩不是数字，未计入）",
       "本小组总成绩为:12（第1道成绩不是数字，未计入）"},
      {{"DNF", ""}, "（第1道成绩不是数字，未计入）", "本小组总成绩为:0（第1道成绩不是数字，未计入）"},
      {{"12", "1" + QString(400, u'0')}, "本小组平均成绩为:12（第2道成绩不是数字，未计入）",
       "本小组总成绩为:12（第2道成绩不是数字，未计入）"},  // past what a number holds
  };
  for (const auto& u : unreadable) {
    QVariantList r(44);
    for (int n = 1; n <= 8; ++n) r[11 + n] = u.lanes.value(n - 1);
    common::HeatPrintGrid h;
    fillHeatPrintGrid(h, r, true);
    EXPECT_EQ(heatRemark(h, r, true, "平均成绩"), u.average) << u.lanes.join('|').toStdString();
    EXPECT_EQ(heatRemark(h, r, true, "总成绩"), u.total) << u.lanes.join('|').toStdString();
  }
  // No lane result at all: no average.
  QVariantList empty(44);
  empty[0] = "008";
  common::HeatPrintGrid e;
  fillHeatPrintGrid(e, empty, true);
  EXPECT_EQ(heatRemark(e, empty, true, "平均成绩"), "");
}

TEST_F(ExportPrintTest, PrintsFiveTablesToAPage) {
  for (int i = 1; i <= 12; ++i)
    addHeat(QString("%1").arg(i, 3, 10, QChar('0')), "100米", "甲组", "预赛", {"甲|11.0|一中|1|1", "乙|12.0|二中|2|2"});
  FrmChair& w = loadChair();
  platform::ScopedPrintRecorder rec;
  const double W = rec->scaleWidth(), H = rec->scaleHeight();
  const float wb = float(W) * 85 / 100, hb = float(H) * 20 / 100;

  // Cancel at the selection question: nothing printed.
  select(w, {0, 1});
  prompts().answerCancel();
  w.Command7_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"将按所选的行打印出表格,成绩栏内容是否打印?"});
  EXPECT_EQ(prompts().last().title, "打印小组表");
  EXPECT_EQ(rec.jobs(), 0);

  // Seven rows with results and the default remark: two pages.
  prompts().clear();
  select(w, {6, 0, 1, 2, 3, 4, 5});
  prompts().answerYes().answerText("平均成绩");
  w.Command7_Click();
  ASSERT_EQ(rec.jobs(), 1);
  EXPECT_EQ(prompts().prompts()[1].text, kRemarkPrompt);
  EXPECT_EQ(prompts().prompts()[1].defaultText, "平均成绩");
  EXPECT_EQ(prompts().prompts()[1].title, "输入");
  EXPECT_EQ(rec->ops(Kind::NewPage).size(), 1);
  EXPECT_EQ(rec->ops(Kind::EndDoc).size(), 1);
  QList<QPair<int, double>> remarks;
  QStringList heats;
  for (const auto& op : rec->ops(Kind::Text)) {
    if (op.text.startsWith("本小组平均成绩为:")) {
      EXPECT_EQ(op.text, "本小组平均成绩为:11.5");
      EXPECT_NEAR(op.x, (W - wb) / 2 + 1.25 * wb / 9, 0.5);
      remarks << qMakePair(op.page, op.y);
    }
    if (op.text.startsWith("0") && op.text.trimmed().size() == 3) heats << op.text.trimmed();
  }
  ASSERT_EQ(remarks.size(), 7);
  for (int i = 0; i < 7; ++i) {
    const int k = i % 5;
    EXPECT_EQ(remarks[i].first, i < 5 ? 1 : 2);
    EXPECT_NEAR(remarks[i].second, k * hb + (9 + 1.0 / 3) * hb / 11, 0.5) << i;
  }
  EXPECT_EQ(heats.mid(0, 2), (QStringList{"007", "001"}));  // the order of selection
  EXPECT_TRUE(rec->texts().contains("11.0  "));

  // The whole table: no results, no default remark, three pages.
  rec->clear();
  prompts().clear();
  select(w, {});
  prompts().answerYes().answerText("平均成绩");
  w.Command7_Click();
  EXPECT_EQ(prompts().texts().first(), "将打印全表内小组！继续吗？");
  EXPECT_EQ(rec->ops(Kind::NewPage).size(), 2);
  EXPECT_FALSE(rec->texts().contains("11.0  "));
  for (const QString& t : rec->texts()) EXPECT_FALSE(t.startsWith("本小组")) << t.toStdString();
  EXPECT_TRUE(w.AdcM.eof());

  // A typed remark goes into every table; No at the whole-table question prints nothing.
  rec->clear();
  prompts().clear();
  select(w, {2});
  prompts().answerNo().answerText("第一天");
  w.Command7_Click();
  EXPECT_EQ(rec->texts().count("第一天"), 1);
  prompts().clear();
  select(w, {});
  prompts().answerNo();
  const int jobs = rec.jobs();
  w.Command7_Click();
  EXPECT_EQ(rec.jobs(), jobs);
}

TEST_F(ExportPrintTest, EmptyTableAndAPdfReadBack) {
  FrmChair& w = loadChair();
  platform::ScopedPrintRecorder rec;
  w.Command7_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"统计表为空！"});
  EXPECT_EQ(rec.jobs(), 0);

  const QString path = testenv::freshDir("heat_pdf") + "/heats.pdf";
  {
    platform::PdfSurface pdf(path);
    QVariantList row(44);
    row[0] = "001";
    row[1] = "100米";
    row[4] = "张三";
    row[12] = "11.5";
    common::HeatPrintGrid g;
    printHeatTables(pdf, {row}, true, "平均成绩", g);
    ASSERT_TRUE(platform::finishPrintJob(pdf));
  }
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext not installed";
  QProcess p;
  p.start(pdftotext, {"-enc", "UTF-8", path, "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  for (const char* s : {"小组序号:", "张三", "11.5", "本小组平均成绩为:11.5"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << text.toStdString();
}
