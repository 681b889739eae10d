// The printed check-in lists of both pages of the check-in table window.
#include <QProcess>
#include <algorithm>
#include <QTemporaryDir>

#include "chair/checkin_output/checkin_lists.h"
#include "chair/forms.h"
#include "chair/heats/FrmJLB.h"
#include "chair/vozer_module.h"
#include "heats_fixture.h"
#include "platform/db/recordset_model.h"
#include "platform/print/print_choice.h"

using chair::FrmJLB;
using platform::RecordingSurface;
using Kind = platform::RecordingSurface::Kind;

namespace {

// Rows inserted under kFirst appear on the window's AdcM page, printed by Command5_Click; rows
// under kLater appear on the Adodc1 page, printed by Command6_Click.
const QString kFirst = QStringLiteral("预备进程");
const QString kLater = QStringLiteral("后续进程");

// x0 and y0 are the table's top left corner, worked back from where its heat number text stands.
struct Table {
  QString heat;  // the heat number cell as printed
  int page;
  double x0, y0;
};

// Every table printed, found by its heat number cell, which printb puts at
// (x0 + 1.75 wb / 9, y0 + 2.25 hb / 11).
// Only texts standing where a heat number cell of a table at one of the
// given left edges stands count.
QVector<Table> tables(const RecordingSurface& s, double wb, double hb, const QList<double>& lefts) {
  QVector<Table> out;
  for (const auto& op : s.ops(Kind::Text)) {
    // Undoes the cell offset to get a candidate left edge. With wb = 9000 the offset is 1750, so a
    // text at x = 1975 belongs to a table whose left edge is 225.
    const double x0 = op.x - 1.75 * wb / 9;
    const bool atHeatCell = std::any_of(lefts.begin(), lefts.end(), [&](double l) { return qAbs(l - x0) < 0.01; });
    // The length is tested before trimming because the number is printed padded to six characters:
    // "007" arrives as "007   " and is kept as "007". A text of another length at the same x is
    // passed over.
    if (atHeatCell && op.text.size() == 6) out.push_back({op.text.trimmed(), op.page, x0, op.y - 2.25 * hb / 11});
  }
  return out;
}

// The lane cells of grid row `row` (1 name .. 5 place) of every table whose
// top is y0, in the order printed.
QStringList laneCells(const RecordingSurface& s, double y0, double hb, int row) {
  QStringList out;
  // Rows are hb / 11 apart. With hb = 1100, row 1 lies 433.33 below y0 and row 5 lies 833.33 below
  // it, so the 0.01 tolerance cannot mix two rows.
  const double y = y0 + (row + 3 + 1.0 / 3) * hb / 11;
  // Neither page nor x is checked, so tables sharing this y0 in another column or on another page
  // add their cells too. A caller that wants one table must pick a y0 used once or cut the list.
  for (const auto& op : s.ops(Kind::Text))
    if (qAbs(op.y - y) < 0.01 && op.text.size() == 6) out << op.text;
  return out;
}

}  // namespace

class CheckinListsTest : public HeatsTest {
 protected:
  // Each test inserts its heats before calling this, so the rows are already stored when the form
  // is loaded.
  FrmJLB& window() {
    FrmJLB& w = chair::loadForm<FrmJLB>();
    return w;
  }
  // Positions count from 0, and the order of the list is the order of selection. Rows are added to
  // whatever is already selected, so a test that wants a fresh selection clears it first.
  void selectFirst(FrmJLB& w, QList<int> positions) {
    for (int p : positions) w.AdcMModel->addToSelection(w.AdcM.bookmarkAt(p));
  }
  void selectLater(FrmJLB& w, QList<int> positions) {
    for (int p : positions) w.Adodc1Model->addToSelection(w.Adodc1.bookmarkAt(p));
  }
  // results and places are indexed from lane 1 and may be shorter than eight: value() gives an
  // empty string past the end, so three places leave lanes 4 to 8 without one.
  void insertLater(const QString& number, const QStringList& results, const QStringList& places) {
    QStringList cols{"小组序号", "项目码", "组码", "属性"};
    QVariantList values{number, "100米", "男甲", "决赛"};
    for (int lane = 1; lane <= 8; ++lane) {
      // The column names and the values below must be appended in the same order, as they are
      // paired by position: name, unit, bib, result, place.
      cols << QStringLiteral("姓名%1").arg(lane) << QStringLiteral("单位%1").arg(lane)
           << QStringLiteral("编码%1").arg(lane) << QStringLiteral("成绩%1").arg(lane)
           << QStringLiteral("名次%1").arg(lane);
      values << QStringLiteral("选手%1").arg(lane) << "一中" << QString::number(100 + lane)
             << results.value(lane - 1) << places.value(lane - 1);
    }
    insert(kLater, cols, values);
  }
};

TEST_F(CheckinListsTest, FirstRoundSixToALandscapePageInSelectionOrder) {
  // Seven heats are one more than a landscape page holds, which forces a second page.
  for (int i = 1; i <= 7; ++i) insertHeat(kFirst, QStringLiteral("00%1").arg(i), "100米", "男", "a/A/1|b/B/2");
  FrmJLB& w = window();
  platform::ScopedPrintRecorder rec;
  // Selected in an order of their own: the tables follow it.
  selectFirst(w, {6, 0, 1, 2, 3, 4, 5});
  w.Command5_Click();
  EXPECT_EQ(rec.jobs(), 1);
  EXPECT_TRUE(prompts().prompts().isEmpty());
  const auto orient = rec->ops(Kind::Orientation);
  ASSERT_FALSE(orient.isEmpty());
  EXPECT_EQ(orient.front().orientation, platform::Orientation::Landscape);
  const double W = rec->scaleWidth(), H = rec->scaleHeight();
  ASSERT_GT(W, H);
  // Two tables of 45% leave 10% of the width, split into four gaps of 2.5%. Each table has a gap
  // on both sides, so the second column starts at 3 * gx + wb. Down the page, three tables of 30%
  // leave four gaps of 2.5% of the height.
  const double wb = W * 45 / 100, hb = H * 30 / 100, gx = (W - 2 * wb) / 4, gy = (H - 3 * hb) / 4;
  const QVector<Table> t = tables(*rec, wb, hb, {gx, 3 * gx + wb});
  ASSERT_EQ(t.size(), 7);
  // A page fills down the left column, then down the right. Heat 007 leads because it was selected
  // first, which pushes 006 to the top left of page 2.
  const struct {
    const char* heat;
    int page;
    double x0, y0;
  } want[] = {{"007", 1, gx, gy},           {"001", 1, gx, 2 * gy + hb},          {"002", 1, gx, 3 * gy + 2 * hb},
              {"003", 1, 3 * gx + wb, gy}, {"004", 1, 3 * gx + wb, 2 * gy + hb}, {"005", 1, 3 * gx + wb, 3 * gy + 2 * hb},
              {"006", 2, gx, gy}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(t[i].heat, want[i].heat);
    EXPECT_EQ(t[i].page, want[i].page) << i;
    EXPECT_NEAR(t[i].x0, want[i].x0, 0.01) << i;
    EXPECT_NEAR(t[i].y0, want[i].y0, 0.01) << i;
  }
  // One page break and one EndDoc: both pages belong to a single document.
  EXPECT_EQ(rec->ops(Kind::NewPage).size(), 1);
  EXPECT_EQ(rec->ops(Kind::EndDoc).size(), 1);
  // The current row is the last one printed.
  EXPECT_EQ(w.AdcM.absolutePosition(), 5);
  // The grid keeps the last heat.
  EXPECT_EQ(chair::vz().heatPrintGrid[0][1], "006   ");
}

TEST_F(CheckinListsTest, FirstRoundExactlySixIsOnePageAndNoneSelectedPrintsNothing) {
  for (int i = 1; i <= 6; ++i) insertHeat(kFirst, QStringLiteral("00%1").arg(i), "100米", "男", "a/A/1");
  FrmJLB& w = window();
  platform::ScopedPrintRecorder rec;
  // Nothing is selected yet, so the click must neither start a job nor draw; the prompts are
  // checked at the end of the test and must be empty as well.
  w.Command5_Click();
  EXPECT_EQ(rec.jobs(), 0);
  EXPECT_TRUE(rec->ops().isEmpty());
  selectFirst(w, {0, 1, 2, 3, 4, 5});
  w.Command5_Click();
  // The page break has to come before a seventh table, not after the sixth; otherwise exactly six
  // heats would bring out an empty second page.
  EXPECT_TRUE(rec->ops(Kind::NewPage).isEmpty());
  EXPECT_EQ(rec->ops(Kind::EndDoc).size(), 1);
  EXPECT_TRUE(prompts().prompts().isEmpty());
}

TEST_F(CheckinListsTest, FirstRoundLanesShowNameUnitBibAndNoResults) {
  // The full heat prints first, then the one with empty lanes.
  insertHeat(kFirst, "001", "100米", "男", "a1/A1/1|a2/A2/2|a3/A3/3|a4/A4/4|a5/A5/5|a6/A6/6|a7/A7/7|a8/A8/8");
  // Lanes are separated by "|" and name, unit and bib by "/". Lane 1 has spaces around its fields,
  // lane 2 is empty and lane 3 has one-letter fields, so trimming, blank lanes and padding are
  // seen in one heat.
  insertHeat(kFirst, "SP002", "3000米长跑", "女", " 张三 / 一中 / 0101 ||c/C/3");
  FrmJLB& w = window();
  platform::ScopedPrintRecorder rec;
  selectFirst(w, {0, 1});
  w.Command5_Click();
  const double W = rec->scaleWidth(), H = rec->scaleHeight();
  const double hb = H * 30 / 100, gy = (H - 3 * hb) / 4;
  const double y0 = 2 * gy + hb;  // second table
  const QStringList blank(8, "      ");
  // Stored " 张三 " is trimmed and then padded to six characters; an empty lane still prints six
  // spaces, so the eight cells keep their places in the list.
  EXPECT_EQ(laneCells(*rec, y0, hb, 1), (QStringList{"张三    ", "      ", "c     ", "      ", "      ", "      ",
                                                     "      ", "      "}));
  EXPECT_EQ(laneCells(*rec, y0, hb, 2), (QStringList{"一中    ", "      ", "C     ", "      ", "      ", "      ",
                                                     "      ", "      "}));
  EXPECT_EQ(laneCells(*rec, y0, hb, 3), (QStringList{"0101  ", "      ", "3     ", "      ", "      ", "      ",
                                                     "      ", "      "}));
  // Rows 4 and 5, result and place, are printed blank on the first-round list.
  EXPECT_EQ(laneCells(*rec, y0, hb, 4), blank);
  EXPECT_EQ(laneCells(*rec, y0, hb, 5), blank);
  // The event name "3000米长跑" has seven characters and is cut to the first six.
  EXPECT_TRUE(rec->texts().contains("3000米长"));
  // Six characters of a lane cell stay inside their column.
  for (const auto& op : rec->ops(Kind::Text)) EXPECT_LE(6 * op.fontSize * 20, 0.8 * W * 45 / 100 / 9) << op.fontSize;
}

TEST_F(CheckinListsTest, LaterRoundQuestionsAndResults) {
  for (int i = 1; i <= 6; ++i) insertLater(QString::number(i), {"12.50", "11", "DNF", "", "1:02.5"}, {"1", "0", " 3 "});
  FrmJLB& w = window();
  platform::ScopedPrintRecorder rec;

  // Unlike the first-round button, this one answers an empty selection with a message, and still
  // starts no job.
  w.Command6_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"没有选择小组！"});
  EXPECT_EQ(prompts().last().kind, ui::PromptKind::Message);
  EXPECT_EQ(rec.jobs(), 0);

  selectLater(w, {0, 1, 2, 3, 4, 5});
  // The height is written out because hb is needed before anything is printed; the loop asserts
  // that the recorder's page really has it.
  const double H = 16118;  // portrait
  const double hb = H * 20 / 100;
  const QStringList noResults(8, "      ");
  // The trailing zero of "12.50" is dropped, while "DNF" and "1:02.5" keep their text. Each cell
  // is padded to six characters.
  const QStringList results{"12.5  ", "11    ", "DNF   ", "      ", "1:02.5", "      ", "      ", "      "};
  // A stored place of "0" prints as "0", not as a blank, and " 3 " is trimmed.
  const QStringList places{"1     ", "0     ", "3     ", "      ", "      ", "      ", "      ", "      "};
  // Cancel on the first question stops the print, while Yes and No both go on. On the second, Yes
  // includes results and places; No and Cancel both print without them, so Cancel there does not
  // stop the job.
  const struct {
    ui::Answer first, second;
    bool printed, withResults;
  } cases[] = {
      {ui::Answer::Cancel, ui::Answer::Yes, false, false}, {ui::Answer::Yes, ui::Answer::Yes, true, true},
      {ui::Answer::No, ui::Answer::Yes, true, true},       {ui::Answer::Yes, ui::Answer::No, true, false},
      {ui::Answer::Yes, ui::Answer::Cancel, true, false},
  };
  for (const auto& c : cases) {
    prompts().clear();
    rec->clear();
    // The job count is compared with its value before the click, since jobs from earlier cases may
    // still be counted.
    const int jobs = rec.jobs();
    prompts().answer(c.first).answer(c.second);
    w.Command6_Click();
    // After Cancel on the first question the second must not be asked, although an answer for it
    // was queued.
    const QStringList asked = c.first == ui::Answer::Cancel
                                  ? QStringList{chair::checkin::kPrintAskFirst}
                                  : QStringList{chair::checkin::kPrintAskFirst, chair::checkin::kPrintAskResults};
    EXPECT_EQ(prompts().texts(), asked);
    for (const auto& r : prompts().prompts()) {
      EXPECT_EQ(r.kind, ui::PromptKind::QuestionCancel);
      EXPECT_EQ(r.title, "打印小组表");
    }
    EXPECT_EQ(rec.jobs(), jobs + (c.printed ? 1 : 0));
    if (!c.printed) {
      EXPECT_TRUE(rec->ops().isEmpty());
      // Nothing was drawn, so the checks below, which begin with the first Orientation entry, have
      // nothing to read.
      continue;
    }
    EXPECT_EQ(rec->ops(Kind::Orientation).front().orientation, platform::Orientation::Portrait);
    ASSERT_DOUBLE_EQ(rec->scaleHeight(), H);
    // Five tables on page 1 one below another, the sixth on top of page 2.
    const double wb = rec->scaleWidth() * 85 / 100;
    // There is one centred column here: a table is 85% of the width, leaving 7.5% on either side.
    const QVector<Table> t = tables(*rec, wb, hb, {(rec->scaleWidth() - wb) / 2});
    ASSERT_EQ(t.size(), 6);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(t[i].page, i < 5 ? 1 : 2);
      EXPECT_NEAR(t[i].x0, (rec->scaleWidth() - wb) / 2, 0.01);
      // Five tables of 20% fill the height without gaps, so the sixth, i = 5, starts again at y =
      // 0.
      EXPECT_NEAR(t[i].y0, (i % 5) * hb, 0.01);
    }
    // Rows 4 and 5 of the first table.
    EXPECT_EQ(laneCells(*rec, 0, hb, 4).mid(0, 8), c.withResults ? results : noResults);
    // The sixth table also starts at y0 = 0, on page 2, so laneCells returns sixteen cells; the
    // first eight are those of heat 1.
    EXPECT_EQ(laneCells(*rec, 0, hb, 5).mid(0, 8), c.withResults ? places : noResults);
  }
}

TEST_F(CheckinListsTest, NoPrinterSavesAPdfAndAFailedPrintIsReported) {
  for (int i = 1; i <= 7; ++i) insertHeat(kFirst, QStringLiteral("00%1").arg(i), "100米", "男", "张三/一中/0101");
  FrmJLB& w = window();
  selectFirst(w, {0, 1, 2, 3, 4, 5, 6});
  {
    // Replaces the printer check with one that finds no printer, which sends the list down the PDF
    // path.
    platform::setPrinterCheck([] { return false; });
    QTemporaryDir dir;
    const QString pdf = dir.filePath("检录表.pdf");
    prompts().answerFile(pdf);
    w.Command5_Click();
    // The override is lifted before the assertions below, because a failing ASSERT leaves the test
    // at once and would carry it into later tests.
    platform::setPrinterCheck({});
    EXPECT_EQ(prompts().texts().value(0), "没有可用的打印机，将打印内容保存为PDF文件。");
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess p;
    // Needs the pdftotext program on the machine; the final "-" sends the text to standard output.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so the empty piece after the last one is skipped.
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    for (const char* heat : {"001", "002", "003", "004", "005", "006"}) EXPECT_TRUE(pages[0].contains(heat)) << heat;
    EXPECT_TRUE(pages[1].contains("007"));
    EXPECT_FALSE(pages[0].contains("007"));
    // Each heat has one lane filled with this name, so six hits mean six tables on page 1.
    EXPECT_EQ(pages[0].count("张三"), 6);
    EXPECT_EQ(pages[0].count("小组序号:"), 6);
  }
  prompts().clear();
  platform::ScopedPrintRecorder rec;
  // The seven heats are still selected, the whole table, so no question comes first and the
  // failure message is the single prompt.
  rec->failNextStep("打印机脱机");
  w.Command5_Click();
  EXPECT_EQ(prompts().texts(), QStringList{"打印失败：打印机脱机"});
}

// The same-unit check after the lane draw leaves the heats it found selected:
// a first-round list of part of the table prints only after the official has
// been told how many of how many heats it holds. The whole table, or nothing
// selected, prints as before without a word.
TEST_F(CheckinListsTest, FirstRoundPartOfTheTablePrintsOnlyWhenTheOfficialSaysSo) {
  insertHeat(kFirst, "001", "100米", "男", "a/U1/1|b/U1/2");
  insertHeat(kFirst, "002", "200米", "男", "c/U1/3|d/U2/4");
  insertHeat(kFirst, "003", "400米", "男", "e/U2/5|f/U2/6");
  insertHeat(kFirst, "004SP", "800米", "男", "0107/U3|0108/U4");
  FrmJLB& w = window();
  prompts().answerYes();
  w.CmdSJ_Click();
  ASSERT_EQ(prompts().texts().value(1),
            "经检查，仍有  2 小组存在同单位的选手，见表内高亮显示部分！可以进行人工调整（使用“同单位交换道次”按钮）。");
  platform::ScopedPrintRecorder rec;
  // Reads the heat numbers in printed order, using the same two-column layout as the six-to-a-page
  // test.
  auto printed = [&] {
    const double W = rec->scaleWidth(), H = rec->scaleHeight(), wb = W * 45 / 100, hb = H * 30 / 100;
    const double gx = (W - 2 * wb) / 4;
    QStringList heats;
    for (const Table& t : tables(*rec, wb, hb, {gx, 3 * gx + wb})) heats << t.heat;
    return heats;
  };
  const QString flagged =
      "表内共 4 个小组，将只打印选定（高亮显示）的 2 个小组的检录表，继续吗？若要打印全部小组，请回答“否”，"
      "全选表内各行后再打印。";

  // No prints nothing; Yes prints the selected heats.
  prompts().clear();
  prompts().answerNo();
  w.Command5_Click();
  EXPECT_EQ(prompts().texts(), QStringList{flagged});
  EXPECT_EQ(prompts().last().kind, ui::PromptKind::Question);
  EXPECT_EQ(rec.jobs(), 0);
  prompts().clear();
  prompts().answerYes();
  w.Command5_Click();
  EXPECT_EQ(prompts().texts(), QStringList{flagged});
  EXPECT_EQ(rec.jobs(), 1);
  EXPECT_EQ(printed(), (QStringList{"001", "003"}));

  // A row picked by hand is asked about the same way.
  const struct {
    QList<int> rows;
    QStringList asked, heats;
  } cases[] = {
      {{3}, {"表内共 4 个小组，将只打印选定（高亮显示）的 1 个小组的检录表，继续吗？若要打印全部小组，请回答“否”，"
             "全选表内各行后再打印。"},
       {"004SP"}},
      {{0, 1, 2, 3}, {}, {"001", "002", "003", "004SP"}},
      {{}, {}, {}},
  };
  for (const auto& c : cases) {
    // selectFirst adds to the selection, so rows left from the previous case would otherwise be
    // printed too.
    w.AdcMModel->clearSelection();
    selectFirst(w, c.rows);
    prompts().clear();
    rec->clear();
    w.Command5_Click();
    EXPECT_EQ(prompts().texts(), c.asked);
    EXPECT_EQ(printed(), c.heats);
  }
  // Selecting every row in the grid, as the question says, prints them all.
  w.AdcMModel->clearSelection();
  // Selecting through the grid must reach the same selection the print reads: four of four heats,
  // hence no question.
  w.DGdm->selectAll();
  prompts().clear();
  rec->clear();
  w.Command5_Click();
  EXPECT_TRUE(prompts().prompts().isEmpty());
  EXPECT_EQ(printed(), (QStringList{"001", "002", "003", "004SP"}));
}

// The later-round list names what it prints in its own questions: part of the
// table prints after them as before.
TEST_F(CheckinListsTest, LaterRoundPartOfTheTableAsksOnlyItsOwnQuestions) {
  for (int i = 1; i <= 3; ++i) insertLater(QString::number(i), {}, {});
  FrmJLB& w = window();
  platform::ScopedPrintRecorder rec;
  selectLater(w, {1});
  prompts().answerYes().answerNo();
  w.Command6_Click();
  // One of three heats is selected, yet no question about a partial table joins these two.
  EXPECT_EQ(prompts().texts(), (QStringList{chair::checkin::kPrintAskFirst, chair::checkin::kPrintAskResults}));
  EXPECT_EQ(rec.jobs(), 1);
  const double wb = rec->scaleWidth() * 85 / 100, hb = rec->scaleHeight() * 20 / 100;
  const QVector<Table> t = tables(*rec, wb, hb, {(rec->scaleWidth() - wb) / 2});
  ASSERT_EQ(t.size(), 1);
  EXPECT_EQ(t[0].heat, "2");
}
