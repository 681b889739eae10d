/*
 * Counts entries by event and group as the window loads, and shows the names behind one chosen
 * cell. The counts go to two places: the grid, and entryCountTable in the shared module, which
 * outlives the window. Names are looked up in the rows kept from the load, so they belong to the
 * same read as the figures. Form_Load is the one place here that fills the grid, so figures
 * cleared by CmdClear return with the next load.
 */
#include "chair/reports/FrmXiangZu.h"

#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>

#include "chair/forms.h"
#include "chair/report_grid.h"
#include "chair/reports/entry_counts.h"
#include "chair/reports/grid_export.h"
#include "chair/reports/report_window.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "common/proportional_layout.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace reports;

FrmXiangZu::FrmXiangZu() {
  setWindowTitle(QStringLiteral("项目与分组的统计"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  resize(tw(9720), tw(5730));

  MSGd1 = control<ReportGrid>(this, "MSGd1", {120, 120, 9015, 4875});
  MSGd1->setFixedRows(1);
  MSGd1->setFixedCols(1);
  // One cell at a time is picked for its names.
  MSGd1->setSelectionBehavior(QAbstractItemView::SelectItems);
  Label1 = label(this, "Label1",
                 QStringLiteral("提示:上表单位为人次，如果没有兼项则人次等于人数，否则，人次大于人数。"
                                "选择上表内的某一单元可以浏览其详细名单。"),
                 {360, 5040, 4575, 615}, kNotice);
  CmdView = button(this, "CmdView", QStringLiteral("浏览详细名单..."), {4920, 5160, 1815, 410});
  CmdEXCEL = button(this, "CmdEXCEL", QStringLiteral("导出EXCEL表..."), {6780, 5160, 1635, 410});
  CmdClear = button(this, "CmdClear", QStringLiteral("清 零"), {8520, 5160, 795, 410});

  connect(CmdView, &QPushButton::clicked, this, &FrmXiangZu::CmdView_Click);
  connect(CmdEXCEL, &QPushButton::clicked, this, &FrmXiangZu::CmdEXCEL_Click);
  connect(CmdClear, &QPushButton::clicked, this, &FrmXiangZu::CmdClear_Click);
  // Labels grow first, so that the layout saved next holds their final size.
  common::growWrappedLabels(this);
  common::layoutSave(this);
}

FrmXiangZu::~FrmXiangZu() = default;

void FrmXiangZu::Form_Load() {
  centreOnScreen(this);
  // Not const, because the load replaces the shared entryCountTable. Its indexes start at 1 like
  // the catalogue's: 3 events and 2 groups give 4 rows of 3 columns, with row 0 and column 0 left
  // at zero.
  VozerModule& m = vz();
  // Sized from the counts of this moment whatever the count finds.
  m.entryCountTable =
      QVector<QVector<double>>(std::max(0, m.eventCount) + 1, QVector<double>(std::max(0, m.groupCount) + 1, 0.0));
  rows_ = entriesAtLoad(m.connString);
  if (m.eventCount == 0 || m.groupCount == 0) {
    ui::prompter().message(QStringLiteral("提示：当前项目数或者分组数为零！"));
    return;
  }
  // The copy below stops at the smaller of the two tables in each direction, so a difference in
  // size cannot run past either end.
  QVector<QVector<double>> cells;
  MSGd1->setTexts(eventGroupGrid(rows_, m, &cells));
  for (int i = 1; i < cells.size() && i < m.entryCountTable.size(); ++i)
    for (int j = 1; j < cells[i].size() && j < m.entryCountTable[i].size(); ++j) m.entryCountTable[i][j] = cells[i][j];
  MSGd1->setCurrent(MSGd1->rows() - 1, MSGd1->cols() - 1);
}

void FrmXiangZu::Form_Resize() { applyStatisticsLayout(this); }

void FrmXiangZu::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void FrmXiangZu::closeEvent(QCloseEvent* event) {
  event->accept();
  unloadForm<FrmXiangZu>();
}

void FrmXiangZu::CmdView_Click() {
  const VozerModule& m = vz();
  auto& p = ui::prompter();
  // These name the current cell alone, so a wider selection is refused next.
  const int r = MSGd1->row(), c = MSGd1->col();
  if (MSGd1->selectionModel()->selectedIndexes().size() > 1) {
    p.message(QStringLiteral("一次只能浏览一个单元的名单！"));
    return;
  }
  // Grid rows and columns double as catalogue indexes. With 12 events and 4 groups, rows 1 to 12
  // and columns 1 to 4 are accepted; headings and anything beyond are refused.
  if (r < 1 || c < 1 || r > m.eventCount || c > m.groupCount) {
    p.message(QStringLiteral("请重新选择单元！"));
    return;
  }
  // Goes by the shown text: a cleared cell counts as having no names, although rows_ still holds
  // them.
  const QString count = basic::Trim(MSGd1->text(r, c));
  if (count.isEmpty() || count == u"0") {
    p.message(QStringLiteral("名单为空！"));
    return;
  }
  p.message(eventGroupNames(rows_, basic::Trim(m.eventCodes.value(r)), basic::Trim(m.groupCodes.value(c))));
}

void FrmXiangZu::CmdClear_Click() {
  for (int r = 0; r < MSGd1->rows(); ++r)
    for (int c = 1; c < MSGd1->cols(); ++c) MSGd1->setText(r, c, QString());
}

void FrmXiangZu::CmdEXCEL_Click() { gridToExcel(*MSGd1, kEventGroupSheet, GridStyle::Centred); }

}  // namespace chair
