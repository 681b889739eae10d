// The field-event group window through its handlers on a real meet: the
// count, its refusals, the three exports read back from their workbooks and
// how long the name order lasts.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QPushButton>

#include "chair/field_sheets/FrmTSaiBiao.h"
#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/meet/FrmXiang.h"
#include "chair/report_grid.h"
#include "chair/vozer_module.h"
#include "chair_fixture.h"
#include "platform/db/database.h"
#include "platform/workbook/workbook.h"
#include "test_env.h"

using namespace chair;
using namespace chair::field_sheets;

namespace {

// The texts include the heading row and the code column, so one comparison with an expected table
// checks labels, counts and blanked rows together.
QVector<QStringList> tableOf(const FrmTSaiBiao& w) { return w.MSgd1->texts(); }

// Every sheet of the newest workbook, by name, and the texts of some cells.
struct Written {
  // Stays empty when the export wrote no new workbook; the reader is then unopened as well.
  QStringList sheets;
  workbook::WorkbookReader reader;
  // Keeps the cell's type visible: an empty cell reads "<empty>", text is returned as it is, and
  // anything else gets a leading "#". A place stored as the number 4 would read "#4" and fail
  // against the expected text " 4". The reference must be a valid cell name.
  QString at(const QString& sheet, const QString& ref) const {
    const auto rc = workbook::parseCellName(ref);
    const QVariant v = reader.cell(reader.sheetIndex(sheet), rc->first, rc->second);
    return v.isNull() ? QStringLiteral("<empty>") : v.typeId() == QMetaType::QString ? v.toString() : "#" + v.toString();
  }
  // Column C (names) of the athletes' first rows.
  QStringList names(const QString& sheet, int athletes) const {
    QStringList out;
    // Each athlete takes two rows starting at row 6, so athlete 1 is read from C6 and athlete 4
    // from C12.
    for (int k = 1; k <= athletes; ++k) out << at(sheet, QStringLiteral("C%1").arg(2 * k + 4));
    return out;
  }
};

}  // namespace

// Each test starts from the same five events and two groups, adds its own entries and then calls
// the window's click handlers directly. What the handlers did is read from three places: the table
// on the window, the recorded prompts and the newest workbook in the export folder.
class FieldGroupsWindow : public ChairTest {
 protected:
  FieldGroupsWindow() : ChairTest("field_groups", Databases::Chair) {}
  void SetUp() override {
    ChairTest::SetUp();
    // The capacities cover the cases the count tells apart: 0 and null both leave an event in the
    // field table, while 8 marks an event run in heats and keeps it out.
    for (const auto& [code, capacity] : QList<QPair<QString, QVariant>>{
             {"跳高", 0}, {"100米", 8}, {"铅球", QVariant()}, {"男子十项", 0}, {"撑竿跳高", 0}})
      insert("项目", {"项目码", "小组容量"}, {code, capacity});
    insert("分组", {"组码"}, {"男甲"});
    insert("分组", {"组码"}, {"女甲"});
  }
  // An event written as "男子十项%跳高" is one part of a combined event. The name is a QVariant so that
  // a test can store a null name, and the ID is text so that "0100" keeps its leading zero.
  void entry(const QString& id, const QVariant& name, const QString& unit, const QString& group, const QString& event) {
    insert("运动员", {"ID", "姓名", "单位", "组码", "项目码"}, {id, name, unit, group, event});
  }
  FrmChair& chairWindow() {
    FrmChair& c = loadForm<FrmChair>();
    EXPECT_TRUE(c.loadSucceeded());
    return c;
  }
  // Goes through the menu action, so the wiring from the main window is tested too. The null check
  // is an EXPECT because ASSERT macros need a function returning void.
  FrmTSaiBiao& open() {
    chairWindow().mnuYDY->trigger();
    FrmTSaiBiao* w = loadedForm<FrmTSaiBiao>();
    EXPECT_NE(w, nullptr);
    return *w;
  }
  // The workbook the last export wrote (none: empty sheets list).
  std::unique_ptr<Written> newest(const QString& before) {
    // An unchanged path means the export wrote nothing, so the caller must take `before` just
    // ahead of the click it wants to examine.
    auto out = std::make_unique<Written>();
    const QString file = newestExport();
    if (file.isEmpty() || file == before) return out;
    EXPECT_TRUE(out->reader.open(file));
    out->sheets = out->reader.sheetNames();
    return out;
  }
};

TEST_F(FieldGroupsWindow, OpensFromTheMenuRefusesExportsUntilCountedAndCountsAfresh) {
  FrmTSaiBiao& w = open();
  // Another test of this program may have left an export in the folder.
  const QString exportBefore = newestExport();
  EXPECT_TRUE(chairWindow().mnuYDY->isEnabled());
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.isModal());
  EXPECT_EQ(w.windowTitle(), "田赛运动员记录表");
  EXPECT_FALSE(w.fieldGroupsShown);
  const QList<QPair<QPushButton*, QString>> captions{{w.CmdShowTS, "显示田赛项目组"},
                                                     {w.CmdExl, "输出全部记录表..."},
                                                     {w.Cmd1EXL, "输出跳高类记录表..."},
                                                     {w.Cmd2EXL, "输出非跳高类记录表..."},
                                                     {w.CmdClose, "关  闭"}};
  for (const auto& [b, caption] : captions) EXPECT_EQ(b->text(), caption);

  w.CmdExl_Click();
  w.Cmd1EXL_Click();
  w.Cmd2EXL_Click();
  // The three exports are refused because nothing has been counted, and the count then stops on
  // the empty entry table. That is why the flag checked below is still false.
  w.CmdShowTS_Click();
  const QString refused = "表内项目组统计内容为空，请先点击“显示田赛项目组”按钮。";
  EXPECT_EQ(prompts().texts(), (QStringList{refused, refused, refused, "报名表为空！"}));
  EXPECT_FALSE(w.fieldGroupsShown);
  EXPECT_EQ(newestExport(), exportBefore);  // nothing written

  // The close box does nothing; only 关  闭 closes.
  w.close();
  settle();
  EXPECT_EQ(loadedForm<FrmTSaiBiao>(), &w);
  EXPECT_TRUE(w.isVisible());

  // One entry for each outcome: 铅球 is listed despite its null capacity, 100米 is left out because
  // it has heats, and the two combined entries follow the capacity of the part after the "%".
  entry("1", "张三", "一中", "男甲", "铅球");
  entry("2", "李四", "一中", "女甲", "100米");
  entry("3", "王五", "一中", "男甲", "男子十项%跳高");
  entry("4", "赵六", "一中", "男甲", "男子十项%100米");
  prompts().clear();
  w.CmdShowTS_Click();
  EXPECT_TRUE(prompts().texts().isEmpty());
  EXPECT_TRUE(w.fieldGroupsShown);
  // Eight rows are one heading, five catalogue events and two distinct sub-entry codes. Only four
  // codes qualify, so the last three rows stay blank.
  const QVector<QStringList> first{{"", "男甲", "女甲"},   {"跳高", "", ""},         {"铅球", "1 人", ""},
                                   {"撑竿跳高", "", ""}, {"男子十项%跳高", "1 人", ""}, {"", "", ""},
                                   {"", "", ""},         {"", "", ""}};
  EXPECT_EQ(tableOf(w), first);
  EXPECT_EQ(w.MSgd1->colWidth(0), 1600);
  EXPECT_EQ(w.MSgd1->colWidth(2), 1000);

  // An entry added meanwhile shows at the next count, which rewrites every
  // cell: no count stays beside a code that moved up, none in the rows below.
  entry("5", "孙七", "二中", "女甲", "铅球");
  // With heats, 跳高 leaves the table and takes 男子十项%跳高 with it. The capacity is changed directly in
  // the database, so the record set on FrmXiang is requeried before the next count.
  ASSERT_TRUE(db::Database::execute(vz().connString, "update 项目 set 小组容量 = 8 where 项目码 = '跳高'", {}));
  ASSERT_TRUE(loadForm<FrmXiang>().Adodc1.requery());
  w.CmdShowTS_Click();
  // Still eight rows, since sub-entry codes that are not listed count towards the size. Rows 3 and
  // 4, filled by the first count, must now be blank.
  const QVector<QStringList> second{{"", "男甲", "女甲"}, {"铅球", "1 人", "1 人"}, {"撑竿跳高", "", ""},
                                    {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}};
  EXPECT_EQ(tableOf(w), second);

  // 关  闭, then the menu again: an empty table and the exports refuse.
  w.CmdClose_Click();
  settle();
  EXPECT_EQ(loadedForm<FrmTSaiBiao>(), nullptr);
  FrmTSaiBiao& again = open();
  EXPECT_FALSE(again.fieldGroupsShown);
  // QList::value gives a default for an index out of range, so this holds whether the fresh table
  // has blank cells or none.
  EXPECT_EQ(again.MSgd1->texts().value(0).value(1), "");
  prompts().clear();
  again.Cmd1EXL_Click();
  EXPECT_EQ(prompts().texts(), QStringList{refused});
}

TEST_F(FieldGroupsWindow, ACountStoppedByTheCatalogueKeepsTableAndFlag) {
  entry("1", "张三", "一中", "男甲", "跳高");
  FrmTSaiBiao& w = open();
  w.CmdShowTS_Click();
  const QVector<QStringList> table = tableOf(w);
  // Makes sure a real count is on the window first; otherwise the comparison at the end could pass
  // on an empty table.
  ASSERT_EQ(table[1], (QStringList{"跳高", "1 人", ""}));

  VozerModule& m = vz();
  // Each number is put back before the next click, so that every click meets just one reason to
  // stop. The values 5 and 2 match the rows inserted in SetUp.
  m.eventCount = 0;
  w.CmdShowTS_Click();
  m.eventCount = 5;
  m.groupCount = 0;
  w.CmdShowTS_Click();
  m.groupCount = 2;
  // The rows go but eventCount stays 5, so the check on the number passes and the empty record set
  // is what stops the count.
  ASSERT_TRUE(db::Database::execute(m.connString, "delete from 项目", {}));
  ASSERT_TRUE(loadForm<FrmXiang>().Adodc1.requery());
  w.CmdShowTS_Click();
  EXPECT_EQ(prompts().texts(), (QStringList{"项目数不能为0，请到项目表检查确认。", "分组数不能为0，请到分组表检查确认。", "项目表为空！"}));
  EXPECT_EQ(tableOf(w), table);
  EXPECT_TRUE(w.fieldGroupsShown);
}

TEST_F(FieldGroupsWindow, ExportsWriteTheirKindsAndTheExportOfBothListsByNameUntilTheNextCount) {
  // The four 跳高 entries differ on purpose: a padded unit, a name over four characters, a null name
  // and a plain one. Their order here is also the order the first export must keep.
  entry("0100", "王五", " 一中 ", "男甲", "跳高");
  entry("7", "阿明明明明", "二中", "男甲", "跳高");
  entry("12", QVariant(), "二中", "男甲", "跳高");
  entry("3", "张三", "三中", "男甲", "跳高");
  entry("4", "李四", " 四中 ", "女甲", "铅球");
  entry("5", "赵六", "五中", "男甲", "男子十项%撑竿跳高");
  FrmTSaiBiao& w = open();
  w.CmdShowTS_Click();
  ASSERT_TRUE(w.fieldGroupsShown);

  QString before = newestExport();
  w.Cmd1EXL_Click();
  auto hj = newest(before);
  // The sheet written last stands first, so the combined event, which follows 跳高 in the table,
  // leads the workbook.
  EXPECT_EQ(hj->sheets, (QStringList{"男子十项%撑竿跳高男甲", "跳高男甲"}));
  // The count of 4 includes the entry without a name, which gives four slots for three names. The
  // nameless entry leaves no gap; the spare slot falls at the end.
  EXPECT_EQ(hj->names("跳高男甲", 4), (QStringList{"王五  ", "阿明明明", "张三  ", "<empty>"}));
  EXPECT_EQ(hj->at("跳高男甲", "B6"), "0100 ");
  EXPECT_EQ(hj->at("跳高男甲", "D6"), "一中");
  EXPECT_EQ(hj->at("跳高男甲", "A12"), " 4");
  EXPECT_EQ(hj->at("跳高男甲", "H4"), "项目：跳高");
  // With four slots the place table's head is in row 2 * 4 + 10 = 18, and the eighth place is
  // eight rows below it.
  EXPECT_EQ(hj->at("跳高男甲", "A26"), " 8");

  before = newestExport();
  w.Cmd2EXL_Click();
  auto other = newest(before);
  EXPECT_EQ(other->sheets, QStringList{"铅球女甲"});
  // The unit keeps its spaces here, while the high-jump sheet above trimmed " 一中 " to "一中".
  EXPECT_EQ(other->at("铅球女甲", "D6"), " 四中 ");
  EXPECT_EQ(other->at("铅球女甲", "A11"), "名次");

  // 取消 writes nothing; 确定 writes both kinds by name, without units.
  prompts().clear();
  prompts().answerCancel();
  before = newestExport();
  w.CmdExl_Click();
  EXPECT_EQ(newestExport(), before);
  prompts().answerYes();
  w.CmdExl_Click();
  // Each click asks twice, first the warning and then the OkCancel question, so the cancelled and
  // the confirmed run make four prompts. The successful export adds none.
  ASSERT_EQ(prompts().prompts().size(), 4);
  EXPECT_EQ(prompts().texts()[0],
            "提示：如果已有输出的EXCEL表处于激活状态，必须先关闭后，才能继续输出新的EXCEL表，否则，有可能输出错误！");
  EXPECT_EQ(prompts().prompts()[1].kind, ui::PromptKind::OkCancel);
  EXPECT_EQ(prompts().texts()[1],
            "   提醒：如果你的电脑配置较低，一次性导出全部田赛运动员表可能会有困难。"
            "则可以按跳高类和非跳高类分两次导出运动员记录表；现在继续一次性导出全表吗吗？");
  auto all = newest(before);
  EXPECT_EQ(all->sheets, (QStringList{"男子十项%撑竿跳高男甲", "铅球女甲", "跳高男甲"}));
  // This is not code point order, which would put 张三 before 王五 and 阿明明明 last. The spare slot still
  // comes after all names.
  const QStringList byName{"阿明明明", "王五  ", "张三  ", "<empty>"};
  EXPECT_EQ(all->names("跳高男甲", 4), byName);
  EXPECT_EQ(all->at("跳高男甲", "D6"), "<empty>");
  EXPECT_EQ(all->at("铅球女甲", "D6"), "<empty>");
  EXPECT_EQ(all->at("铅球女甲", "C6"), "李四  ");

  // The single-kind exports keep the name order until the next count.
  before = newestExport();
  w.Cmd1EXL_Click();
  EXPECT_EQ(newest(before)->names("跳高男甲", 4), byName);
  // A fresh count drops the name order, so the next export must match the names read from the
  // first workbook.
  w.CmdShowTS_Click();
  before = newestExport();
  w.Cmd1EXL_Click();
  EXPECT_EQ(newest(before)->names("跳高男甲", 4), hj->names("跳高男甲", 4));
}

TEST_F(FieldGroupsWindow, AnExportWithoutSheetsWritesOneEmptySheetAndAFailedSaveIsTold) {
  entry("1", "张三", "一中", "男甲", "铅球");
  FrmTSaiBiao& w = open();
  w.CmdShowTS_Click();
  QString before = newestExport();
  // The only entry is 铅球, so the high-jump export finds no group to write, yet it still produces a
  // workbook.
  w.Cmd1EXL_Click();
  auto none = newest(before);
  ASSERT_EQ(none->sheets.size(), 1);
  EXPECT_EQ(none->reader.rowCount(0), 0);

  const QByteArray saved = qgetenv("VOZER_FOLDER");
  const QString blocked = testenv::freshDir("blocked");
  QFile f(blocked + "/exports");  // a file where the exports folder belongs
  // Opening for writing creates the file, which then occupies the path where the folder would have
  // to be made.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  qputenv("VOZER_FOLDER", blocked.toLocal8Bit());
  prompts().clear();
  w.Cmd2EXL_Click();
  // The variable belongs to the whole process, so it is restored before the next ASSERT can leave
  // the test; later exports would otherwise go to the blocked folder.
  qputenv("VOZER_FOLDER", saved);
  ASSERT_EQ(prompts().texts().size(), 2);
  // Only the start is compared, up to the line break; the text that follows it is left open.
  EXPECT_TRUE(prompts().texts()[1].startsWith("非跳高类记录表导出失败！\n")) << prompts().texts()[1].toStdString();
  EXPECT_TRUE(w.CmdExl->isEnabled());
}
