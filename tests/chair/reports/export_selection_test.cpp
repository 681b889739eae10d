// The statistics grids' and the query window's workbooks open with their
// table selected, read back from the written files.
#include <QListWidget>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>

#include <functional>

#include "chair/forms.h"
#include "chair/reports/FrmPJL.h"
#include "chair/reports/FrmQurry.h"
#include "chair/reports/FrmRS.h"
#include "chair/reports/FrmRsUnit.h"
#include "chair/reports/FrmUZ.h"
#include "chair/reports/FrmXiangZu.h"
#include "chair/vozer_module.h"
#include "chair_fixture.h"
#include "platform/workbook/workbook.h"
#include "zip_util.h"

namespace {

// The one workbook written since the exports were emptied.
QString onlyExport() {
  const QStringList files = exportsDir().entryList({"*.xlsx"}, QDir::Files);
  EXPECT_EQ(files.size(), 1) << files.join(',').toStdString();
  return files.size() == 1 ? exportsDir().filePath(files.first()) : QString();
}

// The block the first sheet opens with selected, as the spreadsheet program
// reads it from the sheet's view: "A1" when the file names none.
QString openingSelection(const QString& xlsx) {
  const QString sheet = QString::fromUtf8(ziputil::member(xlsx, "xl/worksheets/sheet1.xml"));
  EXPECT_FALSE(sheet.isEmpty());
  static const QRegularExpression selection(R"re(<selection activeCell="([A-Z]+[0-9]+)" sqref="([A-Z0-9:]+)"/>)re");
  const QRegularExpressionMatch m = selection.match(sheet);
  if (!m.hasMatch()) return QStringLiteral("A1");
  EXPECT_EQ(m.captured(1).toStdString(), "A1");
  return m.captured(2);
}

class ExportSelectionTest : public ChairTest {
 protected:
  ExportSelectionTest() : ChairTest("export_selection", Databases::Chair) {}
  void SetUp() override {
    ChairTest::SetUp();
    // Counts that give every grid a shape of its own.
    chair::VozerModule& m = chair::vz();
    m.unitNames = {QString(), "一中", "二中", "三中"};
    m.groupCodes = {QString(), "A", "B"};
    m.eventCodes = {QString(), "100m"};
    m.unitCount = 3;
    m.groupCount = 2;
    m.eventCount = 1;
    const QStringList fields{"姓名", "单位", "组码", "项目码", "最后成绩", "记录", "奖牌"};
    insert("运动员", fields, {"甲", "一中", "A", "100m", 11.4, "破11.5", "金牌"});
    insert("运动员", fields, {"乙", "一中", "B", "100m", 12.5, QVariant(), "金牌"});
    insert("运动员", fields, {"丙", "二中", "A", "100m", 11.9, QVariant(), "银牌"});
    insert("历史记录", {"项目码", "组码", "记录"}, {"100m", "A", "11.5"});
    insert("历史记录", {"项目码", "组码", "记录"}, {"100m", "B", "12.0"});
  }
};

}  // namespace

// Each export selects A1 to its last written row and column (the medal
// table, merged by unit, too); a table of one cell leaves A1 alone. A grid
// not counted yet goes out in the shape its window gave it, selected all the
// same.
TEST_F(ExportSelectionTest, EachExportLeavesItsTableSelected) {
  chair::FrmRS& rs = chair::loadForm<chair::FrmRS>();
  chair::FrmXiangZu& xiangZu = chair::loadForm<chair::FrmXiangZu>();
  chair::FrmUZ& uz = chair::loadForm<chair::FrmUZ>();
  chair::FrmRsUnit& rsUnit = chair::loadForm<chair::FrmRsUnit>();
  chair::FrmPJL& pjl = chair::loadForm<chair::FrmPJL>();
  chair::FrmQurry& query = chair::loadForm<chair::FrmQurry>();
  auto show = [&query](const QStringList& fields) {
    query.List3->clearSelection();
    for (const QString& f : fields) query.List3->findItems(f, Qt::MatchExactly).first()->setSelected(true);
  };
  // 单位 = 一中, showing 姓名 and 单位: two rows of two columns.
  query.List1->findItems("单位", Qt::MatchExactly).first()->setSelected(true);
  query.Option1->setChecked(true);
  query.Option1_Click();
  query.Text1->setText("一中");
  query.Command2_Click();
  show({"姓名", "单位"});
  query.Command5_Click();

  struct Case {
    const char* what;
    std::function<void()> exportIt;
    QString sheet;
    QString selected;
  };
  const std::vector<Case> cases{
      {"单位与分组, not counted yet", [&] { uz.CmdEXCEL_Click(); }, "单位分组运动员统计表", "A1:B2"},
      {"新记录, not listed yet", [&] { pjl.Command2_Click(); }, "破记录统计表", "A1:E2"},
      {"单位与项目", [&] { rs.Cmdtj_Click(); rs.CmdEXCEL_Click(); }, "单位项目运动员统计表", "A1:D8"},
      {"项目与分组", [&] { xiangZu.CmdEXCEL_Click(); }, "项目分组运动员统计表", "A1:D3"},
      {"单位与分组", [&] { uz.CmdTongJi_Click(); uz.CmdEXCEL_Click(); }, "单位分组运动员统计表", "A1:D5"},
      {"新记录", [&] { pjl.CmdJL_Click(); pjl.Command2_Click(); }, "破记录统计表", "A1:F3"},
      {"奖牌统计, merged unit blocks", [&] { pjl.Cmdtj_Click(); pjl.Cmdexl_Click(); }, "奖牌统计表", "A1:F7"},
      {"运动员实际人数", [&] { rsUnit.Cmdtj_Click(); rsUnit.CmdEXCEL_Click(); }, "单位运动员统计表", "A1:E8"},
      {"导出 the first row", [&] { query.Text5->setText("1"); query.CmdPart_Click(); }, "结果表", "A1:B2"},
      {"导出 more rows than found", [&] { query.Text5->setText("50"); query.CmdPart_Click(); }, "结果表", "A1:B3"},
      {"导出全部结果", [&] { query.CmdShowAll_Click(); }, "结果表", "A1:B3"},
      {"导出全部结果, one more element shown", [&] { show({"姓名", "单位", "组码"}); query.CmdShowAll_Click(); },
       "结果表", "A1:C3"},
      {"导出全部结果, no element shown", [&] { show({}); query.CmdShowAll_Click(); }, "结果表", "A1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exportsDir().removeRecursively();
    c.exportIt();
    const QString file = onlyExport();
    if (file.isEmpty()) continue;
    workbook::WorkbookReader reader;
    ASSERT_TRUE(reader.open(file));
    EXPECT_EQ(reader.sheetNames(), QStringList{c.sheet});
    EXPECT_EQ(openingSelection(file).toStdString(), c.selected.toStdString());
  }
  EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
}
