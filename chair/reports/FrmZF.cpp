/*
 * Builds the team totals table from the entries and sends it out as a workbook or a web page.
 * CmdZF_Click has to succeed once before either output, which built_ records. Both outputs take
 * their figures from the grid's texts, not from the database, so later changes to the entries show
 * up after another build. Closing merely hides the window, so the table is still there when it is
 * shown again.
 */
#include "chair/reports/FrmZF.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <cmath>

#include "chair/forms.h"
#include "chair/report_grid.h"
#include "chair/reports/report_window.h"
#include "chair/reports/team_totals.h"
#include "chair/entries/entry_exports.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "common/proportional_layout.h"
#include "platform/db/recordset.h"
#include "platform/files/whole_file.h"
#include "platform/text/basic.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace reports;

namespace {
const QString kZeroCounts = QStringLiteral("项目数,分组数,单位数不能为0！");
}

FrmZF::FrmZF() {
  setWindowTitle(QStringLiteral("团体总分表"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(tw(12675), tw(8595));

  MSgdZF = control<ReportGrid>(this, "MSgdZF", {120, 60, 12390, 7695});
  Label1 = label(this, "Label1",
                 QStringLiteral("注意：汇编总分之前，请检查前期操作，确认各项目分组的决赛是否都已完成。"
                                "并已在运动员成绩表内进行了成绩总分计算（包扩4项确认和5步操作过程）。"),
                 {30, 7770, 4575, 675}, kNotice);
  CmdZF = button(this, "CmdZF", QStringLiteral("汇编总分"), {4680, 8010, 1065, 375});
  CmdPrint = button(this, "CmdPrint", QStringLiteral("导出EXCEL..."), {7230, 8010, 1275, 375});
  CmdWeb = button(this, "CmdWeb", QStringLiteral("网络发布文件"), {8490, 8010, 1275, 375});
  CmdClear = button(this, "CmdClear", QStringLiteral("清 空"), {9780, 8010, 870, 375});
  CmdClose = button(this, "CmdClose", QStringLiteral("关 闭"), {10650, 8010, 870, 375});

  connect(CmdZF, &QPushButton::clicked, this, &FrmZF::CmdZF_Click);
  connect(CmdPrint, &QPushButton::clicked, this, &FrmZF::CmdPrint_Click);
  connect(CmdWeb, &QPushButton::clicked, this, &FrmZF::CmdWeb_Click);
  connect(CmdClear, &QPushButton::clicked, this, &FrmZF::CmdClear_Click);
  connect(CmdClose, &QPushButton::clicked, this, &FrmZF::CmdClose_Click);

  // Must precede layoutSave, so that resizing starts from the grown labels.
  growWrappedLabels(this);
  common::layoutSave(this);
}

FrmZF::~FrmZF() = default;

void FrmZF::Form_Load() { centreOnScreen(this); }

void FrmZF::Form_Resize() {
  common::LayoutSettings settings;
  settings.guarded = true;
  settings.guard = mainWindow();
  common::layoutApply(this, settings);
}

void FrmZF::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

// The window has no close box; a close request only hides it, like 关 闭.
void FrmZF::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

// The buttons given to BusyScope during a build or a workbook export; a button added to the window
// belongs here too.
QList<QPushButton*> FrmZF::buttons() const { return {CmdZF, CmdPrint, CmdWeb, CmdClear, CmdClose}; }

void FrmZF::CmdZF_Click() {
  const VozerModule& m = vz();
  auto& p = ui::prompter();
  if (m.groupCount == 0 || m.eventCount == 0 || m.unitCount == 0) {
    p.message(kZeroCounts);
    return;
  }
  BusyScope busy(buttons());
  db::Recordset rs;
  if (!openEntriesOrTell(rs, m.connString, busy, QStringLiteral("运动员成绩表不能为空！请确认当前成绩表！"))) return;
  MSgdZF->setTexts(teamTotalsGridOfTable(rs, m));
  // The grid now holds all that is needed, so the recordset is not kept open for the formatting.
  rs.close();
  // Every build widens the event columns by another fifth.
  for (int c = 2; c <= m.eventCount + 1; ++c)
    MSgdZF->setColWidth(c, int(std::lround(MSgdZF->colWidth(c) * 1.2)));
  // With 10 events, the event columns widened above are 2 to 11, and the columns merged are 0 and
  // 13.
  MSgdZF->setMergeMode(kMergeRestrictColumns);
  MSgdZF->setMergeCol(0, true);
  MSgdZF->setMergeCol(m.eventCount + 3, true);
  // Reached at the very end, so a build stopped by zero counts or a failed opening does not mark
  // the table as built.
  built_ = true;
}

bool FrmZF::builtOrTold() {
  if (built_) return true;
  ui::prompter().message(QStringLiteral("总分表为空！请先点击“汇编总分”。"));
  return false;
}

void FrmZF::CmdPrint_Click() {
  if (!builtOrTold()) return;
  auto& p = ui::prompter();
  if (p.question(QStringLiteral("提示：接下来将总分表内容输出到EXCEL表，如果需要各单位的总分排名，则在输出过程中请选择不合并单元格，"
                                "输出完后再在EXCEL中按总分进行递减排序操作，得出名次之后，可以再按单位合并单元格。现在开始输出吗？")) !=
      ui::Answer::Yes)
    return;
  // Any answer but Yes means unmerged; the export goes ahead either way.
  const bool merge =
      p.question(QStringLiteral("是否按单位合并单元格？（如需在表格中按总分排名，请选择“否”）")) == ui::Answer::Yes;
  // Held in an optional so that it can be ended by reset() before presentExport, while still
  // covering the building of the workbook.
  std::optional<BusyScope> busy(std::in_place, buttons());
  // Codes are indexed from 1, so one more than the event count is taken: 10 events need the first
  // 11 elements, index 0 included.
  const workbook::Workbook book = teamTotalsWorkbook(MSgdZF->texts(), vz().eventCodes.mid(0, vz().eventCount + 1), merge);
  busy.reset();
  entries::presentExport(book, kTeamTotalsSheet);
}

void FrmZF::CmdWeb_Click() {
  const VozerModule& m = vz();
  auto& p = ui::prompter();
  if (m.groupCount == 0 || m.eventCount == 0 || m.unitCount == 0) {
    p.message(kZeroCounts);
    return;
  }
  if (!builtOrTold()) return;
  // A cancelled prompt becomes an empty string. An empty title is accepted and goes into the page,
  // while an empty file name ends the export.
  const QString title = p.input(QStringLiteral("输入网页标题或运动会名称：")).value_or(QString());
  const QString name = basic::Trim(p.input(QStringLiteral("输入网页文件名称：")).value_or(QString()));
  if (name.isEmpty()) {
    p.message(QStringLiteral("网页文件名称不能为空！"));
    return;
  }
  // The name becomes part of a path, and a separator in it could lead out of the program folder.
  if (!pageNameAllowed(name)) {
    p.message(QStringLiteral("网页文件名称不能含有“/”“\\”或控制字符！"));
    return;
  }
  // The extension is added here: "total" is saved as total.htm.
  const QString path = QDir(basic::Trim(ui::programFolder(QStringLiteral("Vozer")))).filePath(name + QStringLiteral(".htm"));
  const QByteArray bytes = pageBytes(teamTotalsPageLines(MSgdZF->texts(), m, title));
  // Written whole or not at all: a half page never replaces a good one.
  QString error;
  if (!files::writeWhole(path, bytes, &error)) {
    p.message(QStringLiteral("网络发布文件写入失败：") + error, ui::MessageKind::Warning);
    return;
  }
  p.message(QStringLiteral("已导出网络发布文件，保存在以下目录中： ") + path + QStringLiteral(" 可打开浏览或上传到互联网！"));
}

void FrmZF::CmdClear_Click() {
  if (ui::prompter().question(QStringLiteral("真的要清除汇总表内容吗!")) != ui::Answer::Yes) return;
  MSgdZF->clearTexts();
}

// The window object survives, and with it the grid, its column widths and built_.
void FrmZF::CmdClose_Click() { hide(); }

}  // namespace chair
