/*
 * Counts entries by unit and event into a cross-table. Loading reads the entries once and lays the
 * table out from the catalogue, still uncounted; pressing Cmdtj then counts those same rows into
 * it, so entries changed while the window is open are not seen. Form_Load has to come first, as it
 * sets the rows, shape and flag that the count depends on. The export takes the grid as it stands,
 * counted or not.
 */
#include "chair/reports/FrmRS.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include "chair/forms.h"
#include "chair/report_grid.h"
#include "chair/reports/grid_export.h"
#include "chair/reports/report_window.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "common/proportional_layout.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace reports;

FrmRS::FrmRS() {
  setWindowTitle(QStringLiteral("单位与项目统计"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(tw(11415), tw(7575));

  MSGd1 = control<ReportGrid>(this, "MSGd1", {120, 120, 11175, 6855});
  MSGd1->setRows(2);
  MSGd1->setCols(10);
  MSGd1->setFixedRows(1);
  MSGd1->setFixedCols(2);
  Label1 = label(this, "Label1", QStringLiteral("单位：人次"), {120, 7080, 1215, 255});
  Cmdtj = button(this, "Cmdtj", QStringLiteral("统 计"), {7680, 7080, 1335, 410});
  CmdEXCEL = button(this, "CmdEXCEL", QStringLiteral("导出EXCEL表..."), {9120, 7080, 2055, 410});

  connect(Cmdtj, &QPushButton::clicked, this, &FrmRS::Cmdtj_Click);
  connect(CmdEXCEL, &QPushButton::clicked, this, &FrmRS::CmdEXCEL_Click);
  // Comes after the last control is placed, and before the first resize event, which Qt holds back
  // until the window is shown.
  common::layoutSave(this);
}

FrmRS::~FrmRS() = default;

void FrmRS::Form_Load() {
  centreOnScreen(this);
  const VozerModule& m = vz();
  rows_ = entriesAtLoad(m.connString);
  // Leaving here keeps laidOut_ false, so Cmdtj_Click will not count into the bare 2 by 10 grid
  // from the constructor.
  if (!catalogueCountsOrTell(m)) return;
  const Grid grid = unitEventLayout(m, &shape_);
  MSGd1->setTexts(grid);
  laidOut_ = true;
}

void FrmRS::Form_Resize() { applyStatisticsLayout(this); }

void FrmRS::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void FrmRS::closeEvent(QCloseEvent* event) {
  event->accept();
  unloadForm<FrmRS>();
}

void FrmRS::Cmdtj_Click() {
  const VozerModule& m = vz();
  if (m.unitCount == 0) {
    ui::prompter().message(QStringLiteral("单位数为0，不能统计。"));
    return;
  }
  // A window laid out for no catalogue has no cells to count into.
  if (!laidOut_ || rows_.isEmpty()) return;
  BusyScope busy({Cmdtj, CmdEXCEL});
  Grid grid = MSGd1->texts();
  countUnitEvents(grid, shape_, rows_, m);
  MSGd1->setTexts(grid);
  MSGd1->setMergeMode(kMergeFree);
  MSGd1->setMergeCol(0, true);
}

void FrmRS::CmdEXCEL_Click() { gridToExcel(*MSGd1, kUnitEventSheet, GridStyle::Centred); }

}  // namespace chair
