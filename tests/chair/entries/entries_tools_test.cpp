// The limit window, the multi-event matrix window and the entry exports,
// read back from the written workbooks; the fields each entry tool reads.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QGroupBox>
#include <QTableWidget>

#include "chair/entries/FrmApply.h"
#include "chair/entries/FrmBmCheck.h"
#include "chair/entries/FrmJX.h"
#include "chair/entries/bib_numbering.h"
#include "chair/entries/entry_checks.h"
#include "chair/entries/sub_entries.h"
#include "chair/entries/entry_exports.h"
#include "chair/forms.h"
#include "chair/vozer_module.h"
#include "entries_fixture.h"
#include "platform/workbook/workbook.h"
#include "test_env.h"

using chair::FrmApply;
using chair::FrmBmCheck;
using chair::FrmJX;
using chair::entries::EntryRow;
using chair::entries::makeEntry;
using workbook::WorkbookReader;

namespace {
// A number goes through QString::number, so a count stored as 2 reads "2" and compares with plain
// text; an empty cell reads "". The sheet counts from 0, the row and column from 1.
QString cellText(const WorkbookReader& r, int sheet, int row, int col) {
  const QVariant v = r.cell(sheet, row, col);
  if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble());
  return v.toString();
}

// Saves the workbook and reads it back.
void readBack(const workbook::Workbook& book, WorkbookReader& reader) {
  // ASSERT_TRUE returns from this helper alone, which is why it is void and hands its result back
  // through reader. After a failed save or open the calling test goes on with whatever the reader
  // holds.
  const QString path = testenv::freshDir("book") + "/book.xlsx";
  QString error;
  ASSERT_TRUE(book.save(path, &error)) << error.toStdString();
  ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
}
}  // namespace

// ---- limit window ------------------------------------------------------------

TEST_F(EntriesTest, LimitWindowStartsOnTheFirstTabAndSwitchesFrames) {
  apply();
  FrmBmCheck& w = chair::showForm<FrmBmCheck>();
  EXPECT_FALSE(w.Frame1->isHidden());
  EXPECT_TRUE(w.Frame2->isHidden());
  EXPECT_TRUE(w.Frame3->isHidden());
  EXPECT_TRUE(w.Option2->isChecked());
  // Tab indexes count from 0, so 2 is the third tab and brings up Frame3. The handler is then
  // called directly, as the other tests do with buttons and menus.
  w.TabStrip1->setCurrentIndex(2);
  w.TabStrip1_Click();
  EXPECT_TRUE(w.Frame1->isHidden());
  EXPECT_FALSE(w.Frame3->isHidden());
}

TEST_F(EntriesTest, EventLimitCheckAsksPerExcessRowAndACompleteCheckClosesTheWindow) {
  // Of these five rows three count towards the limit: 100米, 跳远 and 铅球. The relay 4*100米 and the
  // sub-entry marked with % are there to be passed over. 乙, with a single event, must not be named
  // at all.
  for (const char* event : {"100米", "跳远", "铅球", "4*100米", "男子三项%跳远"})
    entry("1", "甲", "男", "一中", "甲组", event);
  entry("2", "乙", "男", "一中", "甲组", "100米");
  apply();
  FrmBmCheck& w = chair::showForm<FrmBmCheck>();
  w.CmdSexCheck_Click();
  EXPECT_EQ(texts(), QStringList{"输入限制项目数不能为空！"});

  prompts().clear();
  w.Text2->setText("1");
  // Scripted answers are used up in order. This single No stops the check at the first excess row,
  // so neither a second question nor the closing text follows.
  prompts().answerNo();
  w.CmdSexCheck_Click();
  EXPECT_EQ(texts(), QStringList{"甲  兼项报名超过限制！继续检查吗？"});
  EXPECT_EQ(chair::loadedForm<FrmBmCheck>(), &w);  // a No leaves it open

  prompts().clear();
  w.Text2->setText("0.5");  // reads 0: every counted row after the first
  // No answer is scripted here, so each question gets the default Yes and the check runs to its
  // end: three counted rows less the first give two questions, then the closing text.
  w.CmdSexCheck_Click();
  EXPECT_EQ(texts(), (QStringList{"甲  兼项报名超过限制！继续检查吗？", "甲  兼项报名超过限制！继续检查吗？",
                                  "蒹项检查完毕,除已提示外，未发现超限！"}));
  // The closed form goes away in settle. From here on w must not be touched; loadedForm is asked
  // instead.
  settle();
  EXPECT_EQ(chair::loadedForm<FrmBmCheck>(), nullptr);
  EXPECT_EQ(apply().Adodc1.sort().size(), 1);  // its sort 姓名 stays
}

TEST_F(EntriesTest, EntrantLimitCheckCountsEventGroupAndUnitApart) {
  // Joined without a separator, the event, group and unit of the first two rows give the same
  // text: A + BC + C and AB + C + C are both ABCC. A count keyed on the joined text would find two
  // entrants and report an excess at limit 1. Only the two 跳远 rows really share all three fields.
  entry("1", "甲", "男", "C", "BC", "A");
  entry("2", "乙", "男", "C", "C", "AB");
  entry("3", "丙", "男", "一中", "甲组", "跳远");
  entry("4", "丁", "男", "一中", "甲组", "跳远");
  apply();
  FrmBmCheck& w = chair::showForm<FrmBmCheck>();
  // Zero, a negative number, a word and an empty field are each refused with the same text, and
  // the check does not start.
  for (const char* bad : {"0", "-2", "abc", ""}) {
    w.Text1->setText(bad);
    w.CmdRsCheck_Click();
  }
  EXPECT_EQ(texts(), QStringList(4, "人数不合理！"));

  prompts().clear();
  // The question shows the limit as it was read: 1.5 becomes 2. Together with the 0.5 that read 0
  // in the event limit, this fits rounding a half to the even neighbour.
  w.Text1->setText("1.5");
  prompts().answerNo();
  w.CmdRsCheck_Click();
  EXPECT_EQ(texts(), QStringList{"将按照最大人数 2 检查各项目分组，继续吗？"});

  prompts().clear();
  w.Text1->setText("1");
  // Both questions get the default Yes. 丙 fills the one place allowed for 跳远, 甲组, 一中, and 丁 is the
  // one too many.
  w.CmdRsCheck_Click();
  EXPECT_EQ(texts(), (QStringList{"将按照最大人数 1 检查各项目分组，继续吗？",
                                  "跳远甲组一中 报名人数超限！继续检查吗？",
                                  "检查完毕,除已提示外，未发现超限！"}));
}

TEST_F(EntriesTest, CombinedLimitCheck) {
  // 甲 holds the combined event and one of its own sub-entries, which is allowed. 乙 adds a separate
  // 100米 to the combined event and must be the one reported.
  entry("1", "甲", "男", "一中", "甲组", "男子三项");
  entry("1", "甲", "男", "一中", "甲组", "男子三项%跳远");
  entry("2", "乙", "男", "一中", "甲组", "男子三项");
  entry("2", "乙", "男", "一中", "甲组", "100米");
  apply();
  FrmBmCheck& w = chair::showForm<FrmBmCheck>();
  // Option1 stands for allowing other events beside the combined one, so the command answers with
  // a notice and walks no rows.
  w.Option1->setChecked(true);
  w.CmdQnCheck_Click();
  EXPECT_EQ(texts(), QStringList{"如果允许兼报其他项，则不需检查！"});
  prompts().clear();
  w.Option2->setChecked(true);
  w.CmdQnCheck_Click();
  EXPECT_EQ(texts(), (QStringList{"乙 超限！继续吗？", "蒹项检查完毕,除已提示外，未发现超限！"}));
}

// ---- multi-event matrix ------------------------------------------------------------

TEST_F(EntriesTest, MatrixCountsWrittenEntriesAndFollowsTheCatalogue) {
  // 张三 is the beginning of 张三丰, so a match on part of a name would pair the two and raise the
  // 跳远/100米 cell. 李四 has one 100米 row and two 跳远 rows, in different groups, and each pairing
  // counts: 1 × 2 = 2.
  entry("1", "张三丰", "男", "一中", "甲组", "100米");
  entry("2", "李四", "男", "一中", "甲组", "100米");
  entry("3", "张三", "男", "一中", "甲组", "跳远");
  entry("2", "李四", "男", "一中", "甲组", "跳远");
  entry("2", "李四", "男", "一中", "乙组", "跳远");
  FrmApply& entries = apply();
  prompts().answerText("1");
  entries.mnuAdd_Click();  // pending: not counted
  // The values go into the row just added, which is the current one. Were it counted, 100米 would
  // show 3 instead of 2, and 张三 would add a third pair to the 跳远/100米 cell.
  entries.Adodc1.setValue("项目码", "100米");
  entries.Adodc1.setValue("姓名", "张三");

  FrmJX& w = chair::showForm<FrmJX>();
  // One heading row and one row for each of the three catalogued events.
  ASSERT_EQ(w.MSGd1->rowCount(), 4);
  w.Cmdtongji_Click();
  const QVector<QStringList> grid = w.gridTexts();
  // The diagonal holds the entries of an event, the cells below it the entries shared by two
  // events. The upper half stays blank since it would repeat the lower; a counted zero shows as 0.
  EXPECT_EQ(grid[0], (QStringList{"", "100米", "跳远", "男子三项"}));
  EXPECT_EQ(grid[1], (QStringList{"100米", "2", "", ""}));
  EXPECT_EQ(grid[2], (QStringList{"跳远", "2", "3", ""}));
  EXPECT_EQ(grid[3], (QStringList{"男子三项", "0", "0", "0"}));
  EXPECT_TRUE(w.Cmdtongji->isEnabled());

  w.Command1_Click();
  WorkbookReader reader;
  ASSERT_TRUE(reader.open(newestExport()));
  EXPECT_EQ(reader.sheetNames(), QStringList{"运动员兼项统计表"});
  // The sheet counts from 1 where the grid texts count from 0, so grid[2][1] is read at row 3,
  // column 2.
  EXPECT_EQ(cellText(reader, 0, 1, 1), "");
  EXPECT_EQ(cellText(reader, 0, 1, 2), "100米");
  EXPECT_EQ(cellText(reader, 0, 3, 2), "2");
  EXPECT_EQ(cellText(reader, 0, 3, 3), "3");
  EXPECT_EQ(cellText(reader, 0, 2, 3), "");

  // Clearing blanks the counts but leaves the event headings in place.
  w.Cmd0_Click();
  EXPECT_EQ(w.gridTexts()[2], (QStringList{"跳远", "", "", ""}));

  // A changed catalogue sizes and heads the grid anew.
  chair::vz().eventCount = 1;
  // Closing hides this window without unloading it, so w stays valid and the same form is shown
  // again below.
  w.CmdClose_Click();
  EXPECT_TRUE(w.isHidden());
  chair::showForm<FrmJX>();
  EXPECT_EQ(w.MSGd1->rowCount(), 2);
}

TEST_F(EntriesTest, MatrixRefusesAnEmptyEntryTable) {
  apply();
  // The window opens over an empty table; the refusal comes with the count.
  FrmJX& w = chair::showForm<FrmJX>();
  w.Cmdtongji_Click();
  EXPECT_EQ(texts(), QStringList{"报名表为空！"});
}

// ---- exports ---------------------------------------------------------------------------

TEST(EntryExports, BibTableLaysUnitsOutSixToALine) {
  // The expected rows follow from the layout. A unit heading in row h has its first bibs in row h
  // + 2 with the names beneath, each further line of six starts three rows lower, and the next
  // heading stands three rows below the last bibs. Seven athletes need two lines: 5, 7, 10, then
  // 13. Five need one: 13, 15, then 18.
  QVector<EntryRow> rows;
  for (int i = 1; i <= 7; ++i) {
    rows << makeEntry(QStringLiteral("0100%1").arg(i), QStringLiteral("a%1").arg(i),
                      i == 2 ? "女" : "男", "一中", "g", "e");
    // Written twice, a1 would push the others along: 01005 would stand in column 6 and 01007 in
    // the second column of row 10, which must be empty.
    if (i == 1) rows << makeEntry("01001", "a1", "男", "一中", "g", "跳远");  // written once
  }
  for (int i = 1; i <= 5; ++i)
    rows << makeEntry(QStringLiteral("0200%1").arg(i), QStringLiteral("b%1").arg(i), "男", "二中",
                      "g", "e");
  rows << makeEntry("03001", " 丙 ", "女", "三中", "g", "e");
  rows << makeEntry("03003", " 丁 ", "男", "三中", "g", "e");
  WorkbookReader r;
  readBack(chair::entries::bibTableWorkbook(rows), r);
  EXPECT_EQ(r.sheetNames(), QStringList{"编码表"});
  EXPECT_EQ(cellText(r, 0, 2, 2), "运动员编码表");
  EXPECT_EQ(cellText(r, 0, 5, 1), "单位：一中");
  EXPECT_EQ(cellText(r, 0, 7, 1), "01001");
  EXPECT_EQ(cellText(r, 0, 8, 1), "a1");
  EXPECT_EQ(cellText(r, 0, 8, 2), "a2/女");
  EXPECT_EQ(cellText(r, 0, 7, 6), "01006");
  EXPECT_EQ(cellText(r, 0, 10, 1), "01007");  // the seventh athlete, three rows below
  EXPECT_EQ(cellText(r, 0, 10, 2), "");
  EXPECT_EQ(cellText(r, 0, 13, 1), "单位：二中");  // a unit of seven
  EXPECT_EQ(cellText(r, 0, 15, 5), "02005");
  EXPECT_EQ(cellText(r, 0, 18, 1), "单位：三中");  // a unit of five
  // A woman's name is trimmed and marked /女, while a man's is written as stored, blanks included.
  // Bibs 03001 and 03003 stand side by side: a gap in the numbers leaves no gap in the table.
  EXPECT_EQ(cellText(r, 0, 21, 1), "丙/女");
  EXPECT_EQ(cellText(r, 0, 21, 2), " 丁 ");
}

TEST(EntryExports, EntryTableHasHeaderAllRowsAndAFramedRange) {
  const QVector<EntryRow> rows{makeEntry("01001", "甲", "男", "一中", "甲组", "100米"),
                               makeEntry(std::nullopt, "乙", "女", "二中", "乙组", "12.5")};
  const workbook::Workbook book = chair::entries::entryTableWorkbook(
      {"ID", "姓名", "性别", "单位", "组码", "项目码"}, rows);
  const workbook::Sheet& s = book.sheet(0);
  // The framed range is one header row and two entry rows by six columns. Cell 1,1 and cell 3,6
  // lie on its outer edge and get the medium line, cell 2,3 lies inside and gets the thin one.
  EXPECT_EQ(s.style(1, 1).left, workbook::Line::Medium);
  EXPECT_EQ(s.style(2, 3).left, workbook::Line::Thin);
  EXPECT_EQ(s.style(3, 6).bottom, workbook::Line::Medium);
  EXPECT_EQ(s.style(2, 2).hAlign, workbook::HAlign::Center);
  WorkbookReader r;
  readBack(book, r);
  EXPECT_EQ(r.sheetNames(), QStringList{"报名表"});
  EXPECT_EQ(cellText(r, 0, 1, 6), "项目码");
  // As a number it would lose its leading zero and read 1001. The missing ID of the second entry
  // becomes an empty cell.
  EXPECT_EQ(cellText(r, 0, 2, 1), "01001");  // stays text
  EXPECT_EQ(cellText(r, 0, 3, 1), "");
  EXPECT_EQ(r.cell(0, 3, 6).toDouble(), 12.5);
}

TEST_F(EntriesTest, ExportCommandsSortTheWorkingCopyAndWriteTheirWorkbooks) {
  apply().mnuBMB_Click();
  apply().mnuOUT_Click();
  EXPECT_EQ(texts(), (QStringList{"运动员表为空！", "报名表为空！"}));

  entry("2", "乙", "男", "二中", "甲组", "跳远");
  entry("1", "甲", "男", "一中", "甲组", "100米");
  FrmApply& w = apply();
  // The entries were put into the database after the window had loaded, so the working copy must
  // be read again before there is anything to export.
  w.mnuOldSort_Click();
  prompts().clear();
  // No asks for the order by event. That puts 100米 first, whereas both the stored order and the
  // order by unit (二中 before 一中) would begin with 跳远.
  prompts().answerNo();
  w.mnuOUT_Click();
  EXPECT_EQ(texts(), QStringList{"按单位排序吗？点“是”按单位排序，“否”则按项目排序。"});
  EXPECT_TRUE(w.Adodc1.eof());
  WorkbookReader r;
  ASSERT_TRUE(r.open(newestExport()));
  EXPECT_EQ(cellText(r, 0, 2, 6), "100米");
  EXPECT_EQ(cellText(r, 0, 3, 6), "跳远");
}

// ---- the fields each tool reads -------------------------------------------------

namespace {
using namespace chair::entries;

// Each dump flattens an outcome into one string, so that a single comparison covers its fields and
// a failure prints both sides. Here a missing closing text is written as "-".
QString dump(const CheckPlan& p) {
  QStringList t;
  for (const CheckStep& s : p.steps) t << QString::number(s.index) + s.text;
  return t.join('|') + '|' + p.closing.value_or("-") + '|' + QString::number(p.stopIndex);
}

// Null gets its own mark, so a tool that took a Null for a blank text would show up as a
// difference.
QString dump(const Value& v) { return v ? *v : QStringLiteral("<null>"); }

QString dump(const QVector<RowEdit>& edits) {
  QStringList t;
  for (const RowEdit& e : edits)
    t << QString::number(e.index) + dump(e.id) + dump(e.name) + dump(e.unit) + dump(e.sex);
  return t.join('|');
}

QString dump(const QVector<EntryRow>& rows) {
  QStringList t;
  for (const EntryRow& r : rows)
    t << dump(r.id) + dump(r.name) + dump(r.sex) + dump(r.unit) + dump(r.group) + dump(r.event);
  return t.join('|');
}
}  // namespace

// The tools walk the working copy as it stands, reading each field as they
// come to it: what they work out is what they work out from the rows read
// out of it first, Null and blank values included.
TEST_F(EntriesTest, EachToolWorksTheSameOverTheWorkingCopyAsOverItsRows) {
  const QStringList columns{"ID", "姓名", "性别", "单位", "组码", "项目码", "全能分"};
  // The rows give the tools something to find: 甲 and 乙 share ID 7, 甲 changes sex and unit, blanks
  // surround some values, 三中 is not in the catalogue set below, a sub-entry holds 12 points, and
  // the last two rows carry Nulls.
  const QList<QVariantList> rows{
      {"01001", "甲", "男", "一中", "甲组", "100米", QVariant()},
      {"7", "甲", "女", "二中", "乙组", "男子三项", QVariant()},
      {"7", "甲", " 男", "一中 ", "甲组", "100米", QVariant()},
      {"7", "乙 ", "女", "一中", "甲组", "跳远", QVariant()},
      {"7", "乙", "女", "一中", "甲组", "男子三项%跳远", 12},
      {"02002", "丙", "女", "二中", "丙组", "跳高", QVariant()},
      {"3", "丙", "男", "三中", "丙组", "男子三项%铅球", QVariant()},
      {"4", "丙", "女", "二中", "甲组", "男子三项", QVariant()},
      {"5", "丁", "男", "一中", "乙组", "铅球", QVariant()},
      {"6", "戊", "男", "二中", "乙组", "铅球", QVariant()},
      {"8", "己", QVariant(), "二中", QVariant(), "铅球", QVariant()},
      {"9", "庚", "男", QVariant(), "甲组", QVariant(), QVariant()}};
  for (const QVariantList& r : rows) insert("运动员", columns, r);
  chair::VozerModule& m = chair::vz();
  m.unitCount = 2;
  m.unitNames = QStringList{QString(), "一中", "二中"};
  const db::Recordset& rs = apply().Adodc1;
  const QMap<QString, QString> codes{{"一中", "01"}, {"二中", "02"}};
  // A unit without a code, such as 三中, yields nullopt, not an empty code.
  const UnitCodeLookup code = [&codes](const QString& unit) -> std::optional<QString> {
    if (!codes.contains(unit)) return std::nullopt;
    return codes.value(unit);
  };

  // The outcome takes an EntryView, so the very same call runs over the rows read out and over the
  // recordset.
  struct Tool {
    const char* name;
    std::function<QString(const EntryView&)> outcome;
  };
  const Tool tools[] = {
      {"numbering",
       [&](const EntryView& r) {
         const NumberingOutcome out = numberBibs(r, NumberingRule::OddEven, code);
         return dump(out.edits) + out.messages.join('|');
       }},
      {"correction",
       [](const EntryView& r) {
         const CorrectionOutcome out = correctSameNameIds(r);
         return dump(out.edits) + out.stopMessage + QString::number(out.stopIndex);
       }},
      {"split", [&](const EntryView& r) { return dump(planSplit(r, m)); }},
      {"merge",
       [](const EntryView& r) {
         const MergePlan plan = planMerge(r);
         QStringList t{QString::number(plan.pointsRow)};
         for (int i : plan.subRows) t << QString::number(i);
         return t.join('|');
       }},
      {"same name", [](const EntryView& r) { return dump(sameNameCheck(r)); }},
      {"ID", [](const EntryView& r) { return dump(idCheck(r)); }},
      {"blank name", [](const EntryView& r) { return dump(blankNameCheck(r)); }},
      {"units", [&](const EntryView& r) { return dump(catalogueCheck(r, CatalogueField::Unit, m)); }},
      {"events", [&](const EntryView& r) { return dump(catalogueCheck(r, CatalogueField::Event, m)); }},
      {"groups", [&](const EntryView& r) { return dump(catalogueCheck(r, CatalogueField::Group, m)); }},
      {"events per athlete", [](const EntryView& r) { return dump(eventCountCheck(r, 0)); }},
      {"entrants", [](const EntryView& r) { return dump(entrantCountCheck(r, 1)); }},
      {"combined", [](const EntryView& r) { return dump(combinedEventCheck(r)); }}};

  const QVector<EntryRow> read = readEntries(rs);
  for (const Tool& t : tools) {
    const std::string expected = t.outcome(read).toStdString();
    // Two empty outcomes would compare equal and prove nothing, so the expected one must hold
    // something.
    EXPECT_FALSE(expected.empty()) << t.name;
    EXPECT_EQ(t.outcome(EntryView(rs)).toStdString(), expected) << t.name;
  }
}
