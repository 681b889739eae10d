// The exported workbooks open with the range their window leaves selected,
// and their whole rows and sheets carry their own formats, read back from
// the written files as a spreadsheet program reads them.
#include <QHash>
#include <QListWidget>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <functional>
#include <map>

#include "chair/awards/certificates.h"
#include "chair/checkin_output/checkin_workbook.h"
#include "chair/checkin_output/pooled_heat_sheet.h"
#include "chair/forms.h"
#include "chair/mainwindow/table_export.h"
#include "chair/meet/master_exports.h"
#include "chair/netentry/net_entry.h"
#include "platform/db/recordset.h"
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

// The block a sheet (the first unless told) opens with selected, as the
// spreadsheet program reads it from the sheet's view: "A1" when the file
// names none. The active cell is the block's first.
QString openingSelection(const QString& xlsx, int sheetIndex = 0) {
  const QString sheet =
      QString::fromUtf8(ziputil::member(xlsx, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheetIndex + 1)));
  EXPECT_FALSE(sheet.isEmpty());
  static const QRegularExpression selection(R"re(<selection activeCell="([A-Z]+[0-9]+)" sqref="([A-Z0-9:]+)"/>)re");
  const QRegularExpressionMatch m = selection.match(sheet);
  if (!m.hasMatch()) return QStringLiteral("A1");
  EXPECT_EQ(m.captured(1), m.captured(2).section(u':', 0, 0));
  return m.captured(2);
}

// The font and horizontal alignment a cell of a saved sheet shows, as the
// spreadsheet program finds its format: the cell's own, else its row's,
// else its column's, else the workbook's default.
class SheetLooks {
 public:
  struct Look {
    QString font;
    double size = 0;
    QString hAlign;  // "" for general
  };
  SheetLooks(const QString& xlsx, int sheetIndex) {
    readStyles(ziputil::member(xlsx, "xl/styles.xml"));
    readSheet(ziputil::member(xlsx, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheetIndex + 1)));
  }
  Look look(int row, int col) const {
    int xf = 0;
    if (const auto c = cells_.find(workbook::cellName(row, col)); c != cells_.end()) xf = *c;
    else if (const auto r = rows_.find(row); r != rows_.end()) xf = *r;
    else
      for (const Cols& c : cols_)
        if (col >= c.min && col <= c.max) xf = c.style;
    if (xf < 0 || xf >= xfs_.size()) return {};
    const Xf& x = xfs_[xf];
    Look l = x.font < fonts_.size() ? fonts_[x.font] : Look();
    l.hAlign = x.hAlign;
    return l;
  }

 private:
  struct Xf {
    int font = 0;
    QString hAlign;
  };
  struct Cols {
    int min, max, style;
  };
  void readStyles(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    QString in;  // the list being read
    while (!r.atEnd()) {
      r.readNext();
      if (r.isEndElement() && r.name() == in) in.clear();
      if (!r.isStartElement()) continue;
      const auto name = r.name();
      const QXmlStreamAttributes a = r.attributes();
      if (name == u"fonts" || name == u"cellXfs") in = name.toString();
      if (in == u"fonts" && name == u"font") fonts_.append(Look());
      if (in == u"fonts" && name == u"sz") fonts_.last().size = a.value(QLatin1String("val")).toDouble();
      if (in == u"fonts" && name == u"name") fonts_.last().font = a.value(QLatin1String("val")).toString();
      if (in == u"cellXfs" && name == u"xf") xfs_.append(Xf{a.value(QLatin1String("fontId")).toInt(), QString()});
      if (in == u"cellXfs" && name == u"alignment") xfs_.last().hAlign = a.value(QLatin1String("horizontal")).toString();
    }
  }
  void readSheet(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
      if (r.readNext() != QXmlStreamReader::StartElement) continue;
      const QXmlStreamAttributes a = r.attributes();
      if (r.name() == u"col" && a.hasAttribute(QLatin1String("style")))
        cols_.push_back({a.value(QLatin1String("min")).toInt(), a.value(QLatin1String("max")).toInt(), a.value(QLatin1String("style")).toInt()});
      if (r.name() == u"row" && a.value(QLatin1String("customFormat")) == u"1") rows_.insert(a.value(QLatin1String("r")).toInt(), a.value(QLatin1String("s")).toInt());
      if (r.name() == u"c") cells_.insert(a.value(QLatin1String("r")).toString(), a.value(QLatin1String("s")).toInt());
    }
  }
  QList<Look> fonts_;
  QList<Xf> xfs_;
  std::vector<Cols> cols_;
  QHash<int, int> rows_;
  QHash<QString, int> cells_;
};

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

namespace {

// The workbook written as the export writes it, under the test's folder.
QString saved(const workbook::Workbook& book, const QString& folder, const QString& name) {
  const QString path = QDir(folder).filePath(name + QStringLiteral(".xlsx"));
  QString error;
  EXPECT_TRUE(book.save(path, &error)) << error.toStdString();
  return path;
}

}  // namespace

// The main window's table, the check-in workbook's three sheets, the units'
// passwords and each kind of pooled-heat sheet open on the range the export
// formatted last: the spreadsheet leaves it selected.
TEST_F(ExportSelectionTest, TheWrittenTablesOpenOnTheirLastFormattedRange) {
  db::Recordset noHeats, heats, units;
  ASSERT_TRUE(noHeats.open(chair::vz().connString, "比赛进程"));
  insert("比赛进程", {"小组序号", "项目码"}, {"001", "100米"});
  insert("比赛进程", {"小组序号", "项目码"}, {"002", "100米"});
  insert("单位", {"单位名称", "报名密码"}, {"一中", "0101"});
  insert("单位", {"单位名称", "报名密码"}, {"二中", QVariant()});
  ASSERT_TRUE(heats.open(chair::vz().connString, "比赛进程"));
  ASSERT_TRUE(units.open(chair::vz().connString, "单位"));
  QStringList columns;
  for (int c = 1; c <= 28; ++c) columns << QStringLiteral("列%1").arg(c);
  const QVector<QStringList> checkinRows(2, QStringList(28, QStringLiteral("x")));
  const QVector<chair::checkin::PooledSlot> slotList(24, {QStringLiteral("0101"), QStringLiteral("甲")});
  using chair::checkin::pooledHeatWorkbook;

  struct Case {
    const char* what;
    std::function<workbook::Workbook()> build;
    QStringList selected;  // of each sheet in order
  };
  const std::vector<Case> cases{
      {"主席台统计表", [&] { return chair::heatTableWorkbook(heats); }, {"A1:AR3"}},
      {"主席台统计表, empty: its header row", [&] { return chair::heatTableWorkbook(noHeats); }, {"A1:AR1"}},
      {"检录表: the last heat block, the last blank block, the table",
       [&] { return chair::checkin::checkinTableWorkbook(columns, checkinRows); },
       {"A13:I19", "A102:I108", "A1:AB3"}},
      {"检录表 of no heat: no blank block, the header row",
       [&] { return chair::checkin::checkinTableWorkbook(columns, {}); }, {"A1", "A1:AB1"}},
      {"报名密码表 of two units", [&] { return chair::passwordTableWorkbook(units); }, {"A1:C8"}},
      {"长跑项目", [&] { return pooledHeatWorkbook(1, slotList); }, {"A32:G40"}},
      {"跳高", [&] { return pooledHeatWorkbook(2, slotList); }, {"A57:O65"}},
      {"跳远", [&] { return pooledHeatWorkbook(3, slotList); }, {"A57:G65"}},
      {"投掷", [&] { return pooledHeatWorkbook(4, slotList); }, {"A47:G55"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const workbook::Workbook book = c.build();
    ASSERT_EQ(book.sheetCount(), c.selected.size());
    const QString file = saved(book, folder, QString::number(++n));
    for (int i = 0; i < c.selected.size(); ++i)
      EXPECT_EQ(openingSelection(file, i).toStdString(), c.selected[i].toStdString()) << book.sheet(i).name().toStdString();
  }
}

// A certificate's rows 9 to 20 carry the chosen font at 24 in every column,
// not only where the certificate writes; the network-entry sheet is centred
// in every cell, those the official fills in later too.
TEST_F(ExportSelectionTest, WholeRowsAndTheWholeSheetCarryTheirFormat) {
  using chair::awards::certificateWorkbook;
  using Look = SheetLooks::Look;
  const chair::entries::EntryRow athlete = [] {
    chair::entries::EntryRow e = chair::entries::makeEntry(QStringLiteral("1"), QStringLiteral("李明"),
                                                           QStringLiteral("男"), QStringLiteral("一中"),
                                                           QStringLiteral("男甲"), QStringLiteral("100米"));
    e.place = QStringLiteral("1");
    return e;
  }();
  const QString kai = QStringLiteral("楷体_GB2312");
  auto wording = [](const QString& font) {
    return chair::awards::CertificateWording{QStringLiteral("奖 状"), QStringLiteral("特发此状。"), QStringLiteral("运动会"),
                                             QStringLiteral("组委会"), QStringLiteral("2026年5月"), font};
  };
  const QString chosen = saved(certificateWorkbook({athlete}, {"100米"}, 1, wording(kai)), folder, "chosen");
  const QString none = saved(certificateWorkbook({athlete}, {"100米"}, 1, wording(QString())), folder, "none");
  struct Cell {
    const char* what;
    const QString* file;
    int row, col;
    Look look;
  };
  const QString calibri = QStringLiteral("Calibri");
  const std::vector<Cell> cells{
      {"L9", &chosen, 9, 12, {kai, 24, ""}},         {"P15", &chosen, 15, 16, {kai, 24, ""}},
      {"Z20", &chosen, 20, 26, {kai, 24, ""}},       {"A9", &chosen, 9, 1, {kai, 24, ""}},
      {"D9, the name", &chosen, 9, 4, {kai, 24, ""}}, {"K17, the date", &chosen, 17, 11, {kai, 24, ""}},
      {"L8, above the rows", &chosen, 8, 12, {calibri, 11, ""}},
      {"A21, below the rows", &chosen, 21, 1, {calibri, 11, ""}},
      {"I5, the title", &chosen, 5, 9, {kai, 60, ""}}, {"A2", &chosen, 2, 1, {calibri, 20, ""}},
      {"P15 without a chosen font", &none, 15, 16, {calibri, 24, ""}},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.what);
    const Look l = SheetLooks(*c.file, 0).look(c.row, c.col);
    EXPECT_EQ(l.font, c.look.font);
    EXPECT_EQ(l.size, c.look.size);
    EXPECT_EQ(l.hAlign, c.look.hAlign);
  }

  workbook::Workbook entries;
  chair::netentry::fillNetEntrySheet(entries, {{"张三", "男", "一中", "男甲", "100米"}, {"李四", "女", "二中", "女甲", "跳远"}});
  const QString entriesFile = saved(entries, folder, "entries");
  const SheetLooks sheet(entriesFile, 0);
  for (const auto& [row, col] : {std::pair{1, 1}, {3, 5}, {1, 6}, {2, 7}, {4, 1}, {1000, 100}, {1, 16384}})
    EXPECT_EQ(sheet.look(row, col).hAlign.toStdString(), "center") << workbook::cellName(row, col).toStdString();
  // Centred everywhere, the sheet still declares only its cells as used.
  EXPECT_TRUE(QString::fromUtf8(ziputil::member(entriesFile, QStringLiteral("xl/worksheets/sheet1.xml")))
                  .contains(QLatin1String("<dimension ref=\"A1:E3\"/>")));
}
