// The report grid's merges, the team totals grid from rows and catalogue, its
// workbook and web page, and the totals window through its handlers.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "chair/forms.h"
#include "chair/report_grid.h"
#include "chair/reports/FrmZF.h"
#include "chair/reports/team_totals.h"
#include "chair/vozer_module.h"
#include "chair_fixture.h"
#include "platform/db/recordset.h"
#include "platform/text/gbk.h"
#include "platform/ui/program_folder.h"
#include "platform/workbook/workbook.h"
#include "text_fit.h"

using chair::VozerModule;
using chair::entries::EntryRow;
using chair::entries::makeEntry;
using namespace chair::reports;

namespace {

// Builds the lists in the form the grid code expects: a blank at index 0, names from index 1, and
// counts that leave the blank out. Names are taken as given, so a test can pass one with stray
// blanks.
VozerModule catalogue(const QStringList& units, const QStringList& groups, const QStringList& events) {
  VozerModule m;
  m.unitNames = QStringList{QString()} + units;
  m.groupCodes = QStringList{QString()} + groups;
  m.eventCodes = QStringList{QString()} + events;
  m.unitCount = int(units.size());
  m.groupCount = int(groups.size());
  m.eventCount = int(events.size());
  return m;
}

// Only unit, group, event and total matter to the team totals, so the name and the rest are fixed.
// The total is a QVariant so that a test can give a number, a text or Null.
EntryRow scored(const QString& unit, const QString& group, const QString& event, const QVariant& total) {
  EntryRow r = makeEntry(QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("男"), unit, group, event);
  r.total = total;
  return r;
}

}  // namespace

TEST(ReportGridMerges, RunsOfEqualCellsRestrictedByTheColumnsToTheLeft) {
  const QVector<QStringList> texts{
      {"单位", "分组", "总计"}, {"一中", "A", "9"}, {"一中", "B", "9"}, {"二中", "A", "9"}, {"二中", "B", "9"},
      {"三中", "A", "4"}};
  using chair::GridMerge;
  // The 1 is the first row that may merge, which keeps the headings out. Each merge reads column,
  // first row, last row. The total 9 runs through rows 1 to 4, but the unit changes at row 3, so
  // the run is cut into 1 to 2 and 3 to 4. 三中 has a single row and yields no merge.
  EXPECT_EQ(chair::verticalMerges(texts, 1, {true, false, true}, chair::kMergeRestrictColumns),
            (QVector<GridMerge>{{0, 1, 2}, {0, 3, 4}, {2, 1, 2}, {2, 3, 4}}));
  // Unrestricted, the equal totals of two units join.
  EXPECT_EQ(chair::verticalMerges(texts, 1, {false, false, true}, chair::kMergeFree),
            (QVector<GridMerge>{{2, 1, 4}}));
  // The mode wins over the column flags: nothing merges even with every column switched on.
  EXPECT_TRUE(chair::verticalMerges(texts, 1, {true, true, true}, chair::kMergeNever).isEmpty());
}

// The grid's shape comes from the catalogue alone, one line per unit and group in catalogue order;
// the rows only add to cells that already exist.
TEST(TeamTotalsGrid, SumsByTrimmedUnitGroupAndEventInCatalogueOrder) {
  const VozerModule m = catalogue({" 一中", "O'Neil", "空校"}, {"A", "B"}, {"100m", "4*100"});
  const QVector<EntryRow> rows{
      scored("一中 ", " A", "100m", 7.0),
      scored("一中", "A", "100M", QStringLiteral("2.5")),       // case folded as the filter did
      scored("一中", "A", "100m%跳远", 30.0),                   // a sub-entry of no catalogue event
      scored("一中", "B", "4*100", 14.0), scored("一中", "B", "4*100", 14.0),  // each relay member
      scored("O'Neil", "A", "100m", QStringLiteral("5分")),     // the number a text begins with
      scored("O'Neil", "A", "100m", QStringLiteral("x")),       // no number: 0
      scored("O'Neil", "B", "100m", QVariant()),                // Null adds nothing
      scored("O'Neil", "B", "4*100", 3.0), scored("O'Neil", "B", "4*100", -3.0),  // cancel out
      scored("外校", "A", "100m", 50.0),                         // unit outside the catalogue
      scored("一中", "C", "100m", 50.0),                         // group outside the catalogue
  };
  const QVector<QStringList> grid = teamTotalsGrid(rows, m);
  // For 一中, 7 and 2.5 give 9.5 in group A, the two relay members give 28 in group B, and 37.5
  // stands on both lines as the unit's total. A cell whose sum is 0 is left blank, as with 3 and
  // -3, while 小计 and 总计 show 0. 空校 has no athletes and still gets its lines.
  const QVector<QStringList> expected{
      {"单位", "分组", "100m", "4*100", "小计", "总计", ""},
      {"一中", "A", "9.5", "", "9.5", "37.5", ""},
      {"一中", "B", "", "28", "28", "37.5", ""},
      {"O'Neil", "A", "5", "", "5", "5", ""},
      {"O'Neil", "B", "", "", "0", "5", ""},
      {"空校", "A", "", "", "0", "0", ""},
      {"空校", "B", "", "", "0", "0", ""},
  };
  EXPECT_EQ(grid, expected);
  // Without any rows the heading and the lines of three units by two groups remain: 1 + 3 * 2 = 7.
  EXPECT_EQ(teamTotalsGrid({}, m).size(), 7);
}

TEST(TeamTotalsGrid, LargeTotalsStayExactAndPlain) {
  const VozerModule m = catalogue({"一中"}, {"A"}, {"跳远"});
  // 40000 times 0.75 is 30000, which must be written in full, without exponent or decimals.
  QVector<EntryRow> rows(40000, scored("一中", "A", "跳远", 0.75));
  const QVector<QStringList> grid = teamTotalsGrid(rows, m);
  EXPECT_EQ(grid[1], (QStringList{"一中", "A", "30000", "30000", "30000", ""}));
}

TEST(TeamTotalsWorkbook, MergedOrNotWithNumbersAsNumbersAndCodesAsText) {
  // Index 0 is blank as in the catalogue. The event 001 looks like a number and must keep its
  // zeros as a heading, just as the group 001 does in the cells.
  const QStringList events{QString(), "100m", "001"};
  const QVector<QStringList> grid{
      {"单位", "分组", "100m", "001", "小计", "总计", ""},
      {"一中", "001", "9.5", "", "9.5", "12", ""},
      {"一中", "B", "", " 2.5", "2.5", "12", ""},
      {"二中", "001", "3/3", "", "0", "0", ""},
  };
  // Merging must not alter any value, so everything except the merges is checked alike in both
  // passes.
  for (bool merge : {true, false}) {
    const workbook::Workbook book = teamTotalsWorkbook(grid, events, merge);
    ASSERT_EQ(book.sheetCount(), 1);
    const workbook::Sheet& s = book.sheet(0);
    EXPECT_EQ(s.name(), "团体总分");
    // The sheet does not copy the grid's heading line: 总计 becomes 总分, and the blank last column
    // becomes 名次, with empty cells left for the places.
    const QVariantList heading{"单位", "分组", "100m", "001", "小计", "总分", "名次"};
    for (int c = 0; c < heading.size(); ++c) EXPECT_EQ(s.value(1, c + 1), heading[c]) << c;
    EXPECT_EQ(s.value(2, 2), QVariant("001"));
    EXPECT_EQ(s.value(2, 3), QVariant(9.5));
    EXPECT_EQ(s.value(3, 4), QVariant(2.5));
    EXPECT_EQ(s.value(4, 3), QVariant("3/3"));
    EXPECT_EQ(s.value(2, 6), QVariant(12.0));
    EXPECT_TRUE(s.value(3, 3).isNull());
    EXPECT_TRUE(s.value(2, 7).isNull());
    using workbook::CellRange;
    // The place column merges along with the unit and its total, so each unit has one cell for its
    // place. 二中 has one line and nothing to merge. Without merging every line keeps its own total,
    // so the table can be sorted by it.
    if (merge)
      EXPECT_EQ(s.merges(), (std::vector<CellRange>{CellRange(2, 1, 3, 1), CellRange(2, 6, 3, 6), CellRange(2, 7, 3, 7)}));
    else
      EXPECT_TRUE(s.merges().empty());
    EXPECT_DOUBLE_EQ(s.columnWidth(1), workbook::Sheet::kStandardColumnWidth * 0.9);
    // Column 8 lies just right of the seven table columns and gets a width of its own.
    EXPECT_DOUBLE_EQ(s.columnWidth(8), workbook::Sheet::kStandardColumnWidth * 0.6);
    // The outline is medium and the inner lines are thin; cell (4, 7) is the bottom right corner
    // of the table.
    EXPECT_EQ(s.style(1, 1).left, workbook::Line::Medium);
    EXPECT_EQ(s.style(4, 7).bottom, workbook::Line::Medium);
    EXPECT_EQ(s.style(2, 2).bottom, workbook::Line::Thin);
  }
  // A cleared grid: headings over empty cells, nothing merged.
  QVector<QStringList> cleared(4, QStringList(7));
  const workbook::Workbook book = teamTotalsWorkbook(cleared, events, true);
  // Blank cells below one another are equal too, but must not be taken for the lines of one unit.
  // The headings come from the events argument and fixed texts, so they are there although the
  // grid's first line is empty.
  EXPECT_TRUE(book.sheet(0).merges().empty());
  EXPECT_EQ(book.sheet(0).value(1, 6), QVariant("总分"));
  EXPECT_TRUE(book.sheet(0).value(2, 1).isNull());
}

TEST(TeamTotalsPage, LinesInOrderWithEveryInsertedTextEscaped) {
  // A unit with & and an event with < and > show whether names are escaped in both cells and
  // headings.
  const VozerModule m = catalogue({"A&B", "二中"}, {"甲", "乙"}, {"<跳>"});
  const QVector<QStringList> grid{
      {"单位", "分组", "<跳>", "小计", "总计", ""},
      {"A&B", "甲", "5", "5", "7", ""},
      {"A&B", "乙", "2", "2", "7", ""},
      {"二中", "甲", "", "0", "0", ""},
      {"二中", "乙", "", "0", "0", ""},
  };
  const QString td = "<td border='3' align='center' bgcolor='#F195EE'>";
  // This heading stands once at the top. The one after each unit differs in its blanks, so the two
  // are spelled out separately. The page puts the total and 小计 before the group, unlike the grid.
  const QStringList head1{"<tr align='center' bgcolor='#1595EE'>", "<th  scope='col'>参赛单位名称</th>",
                          "<th scope='col'>总分&nbsp;</th>", "<th scope='col'>小计</th>",
                          "<th scope='col'>&nbsp;分组&nbsp;</th>", "<th  scope='col'>&lt;跳&gt;</th>", "</tr>"};
  const QStringList head2{"<tr align='center' bgcolor='#1595EE'>", "<th  scope='col'>参赛单位名称</th>",
                          "<th scope='col'>总分</th>", "<th scope='col'>小计</th>", "<th scope='col'>分&nbsp;组</th>",
                          "<th  scope='col'>&lt;跳&gt;</th>", "</tr>"};
  QStringList expected{"<html>", "<head>", "<meta http-equiv='Content-Type' content='text/html; charset=gb2312'>",
                       "<title>O&#39;s &quot;运动会&quot;</title>",
                       "<script language='JavaScript' type='text/JavaScript'>", "</script>", "</head>", "<body>",
                       "<table border='0' cellspacing='1' cellpadding='1' >",
                       "<table border='0' cellpadding='0' cellspacing='1' bgcolor='#F1F8FE'> "};
  expected << head1;
  // Unit and total are written only on the unit's first line and span as many lines as there are
  // groups, here 2. The second line therefore starts with 小计; repeating the two cells there would
  // push its columns to the right.
  expected << "<tr>" << "<td border='3' rowspan='2'align='center' bgcolor='#F195EE'>A&amp;B</td>"
           << "<td border='3' rowspan= '2' align='center' bgcolor='#F195EE'>7</td>" << td + "5</td>"
           << td + "甲</td>" << td + "5</td>" << "</tr>" << "<tr>" << td + "2</td>" << td + "乙</td>"
           << td + "2</td>" << "</tr>" << head2;
  // A blank grid cell still gets its td, which keeps the columns aligned. The second heading is
  // repeated after the last unit as well.
  expected << "<tr>" << "<td border='3' rowspan='2'align='center' bgcolor='#F195EE'>二中</td>"
           << "<td border='3' rowspan= '2' align='center' bgcolor='#F195EE'>0</td>" << td + "0</td>"
           << td + "甲</td>" << td + "</td>" << "</tr>" << "<tr>" << td + "0</td>" << td + "乙</td>"
           << td + "</td>" << "</tr>" << head2;
  expected << "</table>" << "</table>" << "</html>";
  EXPECT_EQ(teamTotalsPageLines(grid, m, "O's \"运动会\""), expected);

  // GBK bytes with CR LF; a character outside GBK as a reference.
  const QByteArray bytes = pageBytes({"一中", QString::fromUtf8("x\xF0\x9F\x98\x80y")});
  QString text;
  // The four bytes are one character, U+1F600, which a QString holds as two code units. It must
  // come out as the single reference 128512, not as one for each half. Each line, the last
  // included, ends with CR LF.
  ASSERT_TRUE(gbk::decode(bytes, &text));
  EXPECT_EQ(text, "一中\r\nx&#128512;y\r\n");

  // Separators would let a name lead out of the program folder, and control characters are refused
  // too. Blanks, dots and Chinese characters are allowed.
  for (const QString& bad : QStringList{"a/b", "a\\b", "a\tb", "..\\x"}) EXPECT_FALSE(pageNameAllowed(bad)) << bad.toStdString();
  EXPECT_TRUE(pageNameAllowed("成绩 2026.htm"));
}

class ReportsTest : public ChairTest {
 protected:
  ReportsTest() : ChairTest("reports", Databases::Chair) {}
  void SetUp() override {
    ChairTest::SetUp();
    chair::VozerModule& m = chair::vz();
    const VozerModule c = catalogue({"一中", "O'Neil"}, {"A", "B"}, {"100m"});
    // The catalogue fields are copied one by one, because assigning the whole module would also
    // overwrite connString, which is needed to open the table.
    m.unitNames = c.unitNames;
    m.groupCodes = c.groupCodes;
    m.eventCodes = c.eventCodes;
    m.unitCount = c.unitCount;
    m.groupCount = c.groupCount;
    m.eventCount = c.eventCount;
  }
  // Adds one athlete to the table; the ID and the name are the same each time, since the totals do
  // not depend on them.
  void entry(const QString& unit, const QString& group, const QString& event, const QVariant& total) {
    insert("运动员", {"ID", "姓名", "单位", "组码", "项目码", "总分"}, {"1", "甲", unit, group, event, total});
  }
  chair::FrmZF& window() { return chair::loadForm<chair::FrmZF>(); }
};

TEST_F(ReportsTest, BuildRefusesZeroCountsAndAnEmptyTableThenFillsTheGrid) {
  chair::FrmZF& w = window();
  EXPECT_EQ(w.MSgdZF->rows(), 2);
  EXPECT_EQ(w.MSgdZF->cols(), 2);
  // The counts are checked before the table: with no units the first message appears, and with the
  // count restored the still empty table gives the second. Neither refusal touches the grid, which
  // keeps its two rows.
  chair::vz().unitCount = 0;
  w.CmdZF_Click();
  chair::vz().unitCount = 2;
  w.CmdZF_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"项目数,分组数,单位数不能为0！", "运动员成绩表不能为空！请确认当前成绩表！"}));
  EXPECT_EQ(w.MSgdZF->rows(), 2);

  entry("O'Neil", "A", "100m", 6);
  entry("一中", "B", "100m", 2.5);
  w.CmdZF_Click();
  // The width is taken after the first build because building again widens the column once more by
  // a fifth: a width of 100 would become 120.
  const int width = w.MSgdZF->colWidth(2);
  w.CmdZF_Click();
  // One heading plus two units by two groups gives 5 rows; unit, group, one event, 小计, 总计 and the
  // blank column give 6 columns. Row 2 is 一中 in group B, row 3 is O'Neil in group A.
  EXPECT_EQ(w.MSgdZF->rows(), 5);
  EXPECT_EQ(w.MSgdZF->cols(), 6);
  EXPECT_EQ(w.MSgdZF->text(2, 2), "2.5");
  EXPECT_EQ(w.MSgdZF->text(3, 4), "6");
  EXPECT_EQ(w.MSgdZF->colWidth(2), std::lround(width * 1.2));
  EXPECT_EQ(w.MSgdZF->merges(),
            (QVector<chair::GridMerge>{{0, 1, 2}, {0, 3, 4}, {4, 1, 2}, {4, 3, 4}}));
  EXPECT_TRUE(w.CmdZF->isEnabled());

  prompts().clear();
  // The first click is answered with no and must leave the grid as it was. The second clears all
  // texts, headings included, but keeps the number of rows.
  prompts().answerNo().answerYes();
  w.CmdClear_Click();
  EXPECT_EQ(w.MSgdZF->text(3, 4), "6");
  w.CmdClear_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"真的要清除汇总表内容吗!", "真的要清除汇总表内容吗!"}));
  EXPECT_EQ(w.MSgdZF->rows(), 5);
  EXPECT_EQ(w.MSgdZF->text(0, 0), "");
  EXPECT_EQ(w.MSgdZF->text(3, 4), "");
}

TEST_F(ReportsTest, WorkbookAskedTwiceAndReadBack) {
  chair::FrmZF& w = window();
  // Both exports depend on a grid that has been built: before that each only shows the message,
  // and no file appears.
  w.CmdPrint_Click();
  w.CmdWeb_Click();
  EXPECT_EQ(prompts().texts(), (QStringList(2, "总分表为空！请先点击“汇编总分”。")));
  EXPECT_TRUE(newestExport().isEmpty());

  entry("一中", "A", "100m", 3);
  entry("一中", "B", "100m", 4);
  w.CmdZF_Click();
  prompts().clear();
  // A no to the first question ends the export before the question about merging is asked.
  prompts().answerNo();
  w.CmdPrint_Click();
  EXPECT_EQ(prompts().texts().size(), 1);
  EXPECT_TRUE(newestExport().isEmpty());

  prompts().clear();
  // Yes to exporting and no to merging, so the total 7 must be found on both lines of 一中.
  prompts().answerYes().answerNo();
  w.CmdPrint_Click();
  ASSERT_EQ(prompts().texts().size(), 2);
  EXPECT_EQ(prompts().texts()[1], "是否按单位合并单元格？（如需在表格中按总分排名，请选择“否”）");
  const QString path = newestExport();
  ASSERT_FALSE(path.isEmpty());
  workbook::WorkbookReader reader;
  ASSERT_TRUE(reader.open(path));
  EXPECT_EQ(reader.sheetNames(), QStringList{"团体总分"});
  // An event without points is an empty cell, while 小计 and 总分 of 0 are written as the number 0.
  // Sheet rows and columns count from 1, hence the + 1 below.
  const QList<QVariantList> expected{
      {"单位", "分组", "100m", "小计", "总分", "名次"},
      {"一中", "A", 3.0, 3.0, 7.0, QVariant()},
      {"一中", "B", 4.0, 4.0, 7.0, QVariant()},
      {"O'Neil", "A", QVariant(), 0.0, 0.0, QVariant()},
      {"O'Neil", "B", QVariant(), 0.0, 0.0, QVariant()},
  };
  EXPECT_EQ(reader.rowCount(0), 5);
  for (int r = 0; r < expected.size(); ++r)
    for (int c = 0; c < expected[r].size(); ++c) EXPECT_EQ(reader.cell(0, r + 1, c + 1), expected[r][c]) << r << c;
}

TEST_F(ReportsTest, WebPageRefusesBadNamesAndWritesTheWholePage) {
  chair::FrmZF& w = window();
  entry("O'Neil", "A", "100m", 6);
  w.CmdZF_Click();
  const QString folder = ui::programFolder(QStringLiteral("Vozer"));
  // Every click asks twice, first for the page title and then for the file name, so the six
  // answers serve three clicks: a blank name, one with a separator, and a cancelled question.
  prompts().answerText("t").answerText("   ").answerText("t").answerText("../x").answerText("t").cancelText();
  w.CmdWeb_Click();
  w.CmdWeb_Click();
  w.CmdWeb_Click();
  QStringList msgs;
  // Input questions are left out, so only the refusals are compared. Cancelling gives the same
  // message as a blank name.
  for (const auto& r : prompts().prompts())
    if (r.kind != ui::PromptKind::Input) msgs << r.text;
  EXPECT_EQ(msgs, (QStringList{"网页文件名称不能为空！", "网页文件名称不能含有“/”“\\”或控制字符！", "网页文件名称不能为空！"}));

  prompts().clear();
  // An empty title is accepted, unlike an empty name. The name is trimmed and gets the ending
  // .htm, so " 总分 " is saved as 总分.htm.
  prompts().answerText("").answerText(" 总分 ");
  w.CmdWeb_Click();
  const QString path = QDir(folder).filePath("总分.htm");
  EXPECT_EQ(prompts().last().text, "已导出网络发布文件，保存在以下目录中： " + path + " 可打开浏览或上传到互联网！");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QString text;
  ASSERT_TRUE(gbk::decode(f.readAll(), &text));
  const QStringList lines = text.split("\r\n");
  EXPECT_EQ(lines[3], "<title></title>");
  EXPECT_TRUE(lines.contains("<td border='3' rowspan='2'align='center' bgcolor='#F195EE'>O&#39;Neil</td>"));
  // The page ends with CR LF, so splitting leaves an empty piece after the last line, and </html>
  // is the one before it.
  EXPECT_EQ(lines.last(), "");
  EXPECT_EQ(lines[lines.size() - 2], "</html>");
}

// The notice under the grid shows all its lines, whichever Chinese family the
// program picks.
TEST(TeamTotalsWindow, NoticeShowsWhole) {
  EXPECT_EQ(testenv::underEachChineseFamily([] {
              // The form is built inside the callback, so that its texts are laid out anew under
              // each family.
              chair::FrmZF w;
              return testenv::textsFitFaults(&w, {w.Label1});
            }),
            "");
}

// Built straight from the table, the grid is the one built from every row
// read first: the same matching by trimmed, case-folded texts, Null values
// and totals given as texts.
TEST_F(ReportsTest, GridFromTableAsFromRows) {
  entry("一中 ", " A", "100m", 7.0);
  entry("一中", "A", "100M", "2.5");
  entry("O'Neil", "a", "100m", "5分");
  entry("O'Neil", "B", "100m", QVariant());
  entry("O'Neil", "B", "100m", "x");
  // A null string as unit matches no catalogue unit, so these 3 points must not show up anywhere.
  entry(QVariant().toString(), "A", "100m", 3.0);
  insert("运动员", {"ID", "单位", "组码", "总分"}, {"2", "一中", "B", 4.0});  // no event
  entry("外校", "A", "100m", 50.0);
  db::Recordset rs;
  ASSERT_TRUE(rs.open(chair::vz().connString, "运动员", db::LockMode::ReadOnly));
  const QVector<QStringList> fromTable = teamTotalsGridOfTable(rs, chair::vz());
  // The same recordset is read a second time here, so reading the entries must not depend on where
  // building the first grid left it.
  EXPECT_EQ(fromTable, teamTotalsGrid(chair::entries::readEntries(rs), chair::vz()));
  // Row 1 is 一中 in group A with 7 + 2.5. Row 3 is O'Neil in group A, found although the table has
  // a small a, with the 5 that begins 5分.
  EXPECT_EQ(fromTable[1][2], "9.5");
  EXPECT_EQ(fromTable[3][2], "5");
}
