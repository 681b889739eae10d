/*
 * Counts entries by unit and group, reading them from the database at each press of CmdTongJi.
 * Nothing is kept between counts but the grid itself, which is replaced whole, so pressing twice
 * does not add figures up. The export takes the grid as last filled.
 */
#include "chair/reports/FrmUZ.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include "chair/forms.h"
#include "chair/report_grid.h"
#include "chair/reports/entry_counts.h"
#include "chair/reports/grid_export.h"
#include "chair/reports/report_window.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace reports;

FrmUZ::FrmUZ() {
  setWindowTitle(QStringLiteral("单位与分组统计"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  resize(tw(10800), tw(7710));

  MSGd1 = control<ReportGrid>(this, "MSGd1", {180, 120, 10455, 6975});
  MSGd1->setFixedRows(1);
  MSGd1->setFixedCols(1);
  Label1 = label(this, "Label1", QStringLiteral("提示:上表单位为报名人次。（全能按总项统计，不计子项）"),
                 {240, 7275, 4455, 375}, kWrap);
  CmdTongJi = button(this, "CmdTongJi", QStringLiteral("统  计"), {5160, 7245, 1455, 360});
  CmdEXCEL = button(this, "CmdEXCEL", QStringLiteral("导出EXCEL表..."), {6840, 7245, 1935, 360});
  growWrappedLabels(this);

  connect(CmdTongJi, &QPushButton::clicked, this, &FrmUZ::CmdTongJi_Click);
  connect(CmdEXCEL, &QPushButton::clicked, this, &FrmUZ::CmdEXCEL_Click);
}

FrmUZ::~FrmUZ() = default;

void FrmUZ::Form_Load() { centreOnScreen(this); }

void FrmUZ::closeEvent(QCloseEvent* event) {
  event->accept();
  unloadForm<FrmUZ>();
}

void FrmUZ::CmdTongJi_Click() {
  const VozerModule& m = vz();
  BusyScope busy({CmdTongJi, CmdEXCEL});
  const std::optional<QVector<entries::EntryRow>> rows = readEntriesOrTell(m.connString, busy);
  // No rows came back from the read: the grid keeps its previous count.
  if (!rows) return;
  if (m.unitCount == 0 || m.groupCount == 0) {
    // The scope would otherwise last until the return, which comes after the message is dismissed;
    // releasing it first ends the busy state before the user is asked to read.
    busy.release();
    ui::prompter().message(QStringLiteral("提示：当前单位数或者分组数为零！"));
    return;
  }
  MSGd1->setTexts(unitGroupGrid(*rows, m));
}

void FrmUZ::CmdEXCEL_Click() { gridToExcel(*MSGd1, kUnitGroupSheet, GridStyle::Centred); }

}  // namespace chair
