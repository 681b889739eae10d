/*
 * Counts athletes by unit and group from entries read once at load. Form_Load lays out the grid
 * and keeps its shape; Cmdtj_Click counts into that layout, and Cmd0_Click clears the figures so
 * that the count can be run again. All of them work on a copy of the grid's texts and put it back
 * whole. The export writes whatever the grid shows at that moment.
 */
#include "chair/reports/FrmRsUnit.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QPushButton>

#include "chair/forms.h"
#include "chair/report_grid.h"
#include "chair/reports/grid_export.h"
#include "chair/reports/report_window.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace reports;

namespace {
// Used for the grid and again for its last column, so the two widths stay equal.
constexpr int kGridWidthTw = 10875;
}

FrmRsUnit::FrmRsUnit() {
  setWindowTitle(QStringLiteral("运动员实际人数"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  resize(tw(11280), tw(7665));

  MSGd1 = control<ReportGrid>(this, "MSGd1", {0, 0, kGridWidthTw, 6615});
  MSGd1->setRows(2);
  MSGd1->setCols(5);
  MSGd1->setFixedRows(1);
  MSGd1->setFixedCols(1);
  Label1 = label(this, "Label1", QStringLiteral("单位：人"), {0, 6690, 1980, 750}, kWrap);
  Cmd0 = button(this, "Cmd0", QStringLiteral("清  零"), {5580, 6690, 1095, 410});
  Cmdtj = button(this, "Cmdtj", QStringLiteral("统 计"), {7380, 6690, 1335, 410});
  CmdEXCEL = button(this, "CmdEXCEL", QStringLiteral("导出EXCEL表..."), {8820, 6690, 2055, 410});

  connect(Cmd0, &QPushButton::clicked, this, &FrmRsUnit::Cmd0_Click);
  connect(Cmdtj, &QPushButton::clicked, this, &FrmRsUnit::Cmdtj_Click);
  connect(CmdEXCEL, &QPushButton::clicked, this, &FrmRsUnit::CmdEXCEL_Click);
}

FrmRsUnit::~FrmRsUnit() = default;

void FrmRsUnit::Form_Load() {
  centreOnScreen(this);
  const VozerModule& m = vz();
  rows_ = entriesAtLoad(m.connString);
  if (!catalogueCountsOrTell(m)) return;
  MSGd1->setTexts(unitAthleteLayout(m, &shape_));
  laidOut_ = true;
}

void FrmRsUnit::closeEvent(QCloseEvent* event) {
  event->accept();
  unloadForm<FrmRsUnit>();
}

void FrmRsUnit::Cmdtj_Click() {
  // A window laid out for no catalogue has no cells to count into.
  if (!laidOut_) return;
  BusyScope busy({Cmd0, Cmdtj, CmdEXCEL});
  Grid grid = MSGd1->texts();
  countUnitAthletes(grid, shape_, rows_, vz());
  MSGd1->setTexts(grid);
  // With no entries the count has still been written, but the merging, the wide last column and
  // the relay notice are left out.
  if (rows_.isEmpty()) return;
  MSGd1->setMergeMode(kMergeRestrictColumns);
  MSGd1->setMergeCol(0, true);
  MSGd1->setMergeCol(1, true);
  // The last column becomes as wide as the whole grid, leaving room for a long run of names.
  MSGd1->setColWidth(MSGd1->cols() - 1, kGridWidthTw);
  // The names read from the left, where scrolling to the column shows them.
  MSGd1->setColAlignment(MSGd1->cols() - 1, Qt::AlignLeft | Qt::AlignVCenter);
  Label1->setText(QStringLiteral("单位：人;注意本统计人数未计算含'*'的接力赛项目!"));
}

// Touches the shown texts alone: rows_ and shape_ stay, so the next count needs no new read.
void FrmRsUnit::Cmd0_Click() {
  Grid grid = MSGd1->texts();
  clearUnitAthletes(grid);
  MSGd1->setTexts(grid);
}

void FrmRsUnit::CmdEXCEL_Click() { gridToExcel(*MSGd1, kUnitAthleteSheet, GridStyle::Left); }

}  // namespace chair
