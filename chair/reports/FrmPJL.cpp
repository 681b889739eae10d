/*
 * Builds a window with two independent panes, each a grid with one button that fills it and one
 * that exports it. A fill checks the counts held by the shared module, reads its tables from the
 * database and replaces the grid's texts in one go; a check or read that fails leaves the previous
 * table standing. The exports read no tables but take what the grid holds at that moment, so they
 * follow a fill.
 */
#include "chair/reports/FrmPJL.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>

#include <cmath>

#include "chair/entries/entry_exports.h"
#include "chair/forms.h"
#include "chair/report_grid.h"
#include "chair/reports/grid_export.h"
#include "chair/reports/records_medals.h"
#include "chair/reports/report_window.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace reports;

namespace {
// Shared by both fills, since each depends on the same entries table.
const QString kNoEntries = QStringLiteral("运动员成绩表不能为空！请确认当前成绩表！");
}

FrmPJL::FrmPJL() {
  setWindowTitle(QStringLiteral("新记录及奖牌统计"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(tw(11460), tw(8295));

  Frame1 = frame(this, "Frame1", QStringLiteral("破记录统计(先要完成 运动员成绩表 内的成绩总分汇总)"),
                 {60, 120, 4620, 8055});
  MSGdPJL = control<ReportGrid>(Frame1, "MSGdPJL", {120, 300, 4380, 7005});
  MSGdPJL->setRows(2);
  MSGdPJL->setCols(5);
  MSGdPJL->setFixedRows(1);
  MSGdPJL->setFixedCols(2);
  CmdJL = button(Frame1, "CmdJL", QStringLiteral("新记录统计..."), {480, 7470, 1695, 435});
  Command2 = button(Frame1, "Command2", QStringLiteral("导出EXCEL表..."), {2400, 7470, 1695, 435});

  Frame2 = frame(this, "Frame2", QStringLiteral("奖牌统计（提示：统计操作之前必须完成‘运动员成绩表’内的成绩总分汇总！)"),
                 {4800, 120, 6570, 8055});
  MSGdJP = control<ReportGrid>(Frame2, "MSGdJP", {120, 300, 6330, 7005});
  MSGdJP->setRows(2);
  MSGdJP->setCols(10);
  MSGdJP->setFixedRows(1);
  MSGdJP->setFixedCols(1);
  Cmdtj = button(Frame2, "Cmdtj", QStringLiteral("统计奖牌..."), {1200, 7470, 1695, 435});
  Cmdexl = button(Frame2, "Cmdexl", QStringLiteral("导出EXCEL表..."), {3600, 7470, 1695, 435});

  connect(CmdJL, &QPushButton::clicked, this, &FrmPJL::CmdJL_Click);
  connect(Command2, &QPushButton::clicked, this, &FrmPJL::Command2_Click);
  connect(Cmdtj, &QPushButton::clicked, this, &FrmPJL::Cmdtj_Click);
  connect(Cmdexl, &QPushButton::clicked, this, &FrmPJL::Cmdexl_Click);
}

FrmPJL::~FrmPJL() = default;

void FrmPJL::Form_Load() { centreOnScreen(this); }

void FrmPJL::closeEvent(QCloseEvent* event) {
  // The next opening starts with empty grids.
  event->accept();
  unloadForm<FrmPJL>();
}

QList<QPushButton*> FrmPJL::buttons() const { return {CmdJL, Command2, Cmdtj, Cmdexl}; }

void FrmPJL::CmdJL_Click() {
  const VozerModule& m = vz();
  auto& p = ui::prompter();
  if (m.eventCount == 0 || m.groupCount == 0) {
    p.message(QStringLiteral("项目数和分组数不能为0！"));
    return;
  }
  BusyScope busy(buttons());
  QString error;
  // A missing value means the read failed, an empty list that the table has no rows; each gets its
  // own message. The busy scope is released before either message appears.
  const std::optional<QVector<HistoryRecordRow>> history = readHistoryRecords(m.connString, &error);
  if (!history) {
    busy.release();
    p.message(QStringLiteral("历史记录表读取失败：") + error, ui::MessageKind::Warning);
    return;
  }
  if (history->isEmpty()) {
    busy.release();
    p.message(QStringLiteral("历史记录不能为空！请确认当前历史记录！"));
    return;
  }
  const std::optional<QVector<entries::EntryRow>> rows = readEntriesOrTell(m.connString, busy, kNoEntries);
  if (rows) MSGdPJL->setTexts(newRecordGrid(*history, *rows));
}

void FrmPJL::Command2_Click() { gridToExcel(*MSGdPJL, kRecordSheet, GridStyle::Centred, kNewRecordResultCols); }

void FrmPJL::Cmdtj_Click() {
  const VozerModule& m = vz();
  auto& p = ui::prompter();
  if (m.eventCount == 0 || m.groupCount == 0 || m.unitCount == 0) {
    p.message(QStringLiteral("项目数,分组数,单位数不能为0！"));
    return;
  }
  BusyScope busy(buttons());
  const std::optional<QVector<entries::EntryRow>> rows = readEntriesOrTell(m.connString, busy, kNoEntries);
  if (!rows) return;
  // Comes before the widths and merge flags below: the grid sizes its list of merge flags to the
  // new texts. Widths set earlier are kept, so a column of 1000 twips becomes 1200, then 1440 at
  // the next tally.
  MSGdJP->setTexts(medalGrid(*rows, m));
  // Every tally of one opening widens the event columns once more.
  for (int c = 2; c <= m.eventCount + 1; ++c)
    MSGdJP->setColWidth(c, int(std::lround(MSGdJP->colWidth(c) * 1.2)));
  // Column 0 merges and lies left of the other merging column, so equal values there join only
  // within one run of column 0. If two neighbouring units both have 5, their cells stay apart.
  MSGdJP->setMergeMode(kMergeRestrictColumns);
  MSGdJP->setMergeCol(0, true);
  // With 3 events, columns 2 to 4 are widened and column 6 merges.
  MSGdJP->setMergeCol(m.eventCount + 3, true);
}

void FrmPJL::Cmdexl_Click() {
  const workbook::Workbook book = medalWorkbook(MSGdJP->texts(), MSGdJP->rows(), MSGdJP->cols());
  entries::presentExport(book, kMedalSheet);
}

}  // namespace chair
