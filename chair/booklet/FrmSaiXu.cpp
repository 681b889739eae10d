/*
 * Shows the catalogue grid and, on request, fills it with heat counts, entry counts and the
 * standing of the finals. Command2_Click does this in one pass over a single copy of the texts,
 * each step adding to what the one before it wrote, and colours the cells at the end. A completed
 * run shows the legend Label3, and that visibility is also the flag that refuses a second run
 * until the window is opened anew.
 */
#include "chair/booklet/FrmSaiXu.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>

#include "chair/booklet/schedule_progress.h"
#include "chair/booklet/time_grid.h"
#include "chair/forms.h"
#include "chair/meet/FrmXiang.h"
#include "chair/report_grid.h"
#include "chair/reports/report_rows.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "common/proportional_layout.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace booklet;

namespace {
const QString kRunDone = QStringLiteral("要重新统计则须先关闭窗口再打开！");
const QString kNoCombinedEvents =
    QStringLiteral("提示：当前全能项目数为0，如果有全能项目请先到项目表窗口重新确认。不需确认并继续吗");
const QString kNoEntries = QStringLiteral("报名表为空！");
const QString kNoEvents = QStringLiteral("项目表为空！");
constexpr int kGroupColumnTw = 1890;
}  // namespace

FrmSaiXu::FrmSaiXu() {
  setWindowTitle(QStringLiteral("赛程进度表"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(tw(11430), tw(8280));

  // The frame starts at the window's top edge, not above it: all of it lies
  // in the window, its foot where it was.
  Frame2 = frame(this, "Frame2", QString(), {120, 0, 10935, 7995});
  MSgd1 = control<ReportGrid>(Frame2, "MSgd1", {90, 180, 10695, 7065});
  Command2 = button(Frame2, "Command2", QStringLiteral("赛程进度统计"), {330, 7410, 1515, 375});
  Command3 = button(Frame2, "Command3", QStringLiteral("关  闭"), {2160, 7410, 1095, 375});
  Label3 = label(Frame2, "Label3", kProgressLegend, {3990, 7290, 6705, 615}, kNotice);
  // Hidden until a run completes. Command2_Click reads this state, so showing the label elsewhere
  // would block the run.
  Label3->setVisible(false);

  connect(Command2, &QPushButton::clicked, this, &FrmSaiXu::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &FrmSaiXu::Command3_Click);

  common::growWrappedLabels(Frame2);
  common::layoutSave(this);
}

FrmSaiXu::~FrmSaiXu() = default;

void FrmSaiXu::Form_Load() {
  centreOnScreen(this);
  MSgd1->setTexts(catalogueGrid(vz()));
  MSgd1->setFixedRows(1);
  MSgd1->setFixedCols(1);
  for (int j = 1; j < MSgd1->cols(); ++j) MSgd1->setColWidth(j, kGroupColumnTw);
}

void FrmSaiXu::Form_Resize() {
  common::LayoutSettings s;
  s.applySkip = {QStringLiteral("mnu"), QStringLiteral("MSComm"), QStringLiteral("Comb"), QStringLiteral("CDg")};
  // Puts the buttons 100 twips below the grid's new foot. Command2 moves first, because Command3
  // takes its height from it.
  s.after = [this](QWidget*) {
    Command2->move(Command2->x(), MSgd1->y() + MSgd1->height() + tw(100));
    Command3->move(Command3->x(), Command2->y());
  };
  common::layoutApply(this, s);
}

void FrmSaiXu::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

// No close box: only 关  闭 closes the view.
void FrmSaiXu::closeEvent(QCloseEvent* event) { event->ignore(); }

// Command3 is disabled too, so the window cannot be closed from its button while a run still uses
// the grid. Each return after setBusy(true) has to undo it.
void FrmSaiXu::setBusy(bool busy) {
  Command2->setEnabled(!busy);
  Command3->setEnabled(!busy);
  if (busy)
    setCursor(Qt::WaitCursor);
  else
    unsetCursor();
}

void FrmSaiXu::Command2_Click() {
  auto& p = ui::prompter();
  // isHidden looks at the label's own state, whether or not the window around it is on screen.
  if (!Label3->isHidden()) {
    p.message(kRunDone);
    return;
  }
  VozerModule& m = vz();
  // Any answer but Yes closes the view. Nothing of the window may be used after unloadWindow,
  // hence the return at once.
  if (m.allRoundCount == 0 && p.question(kNoCombinedEvents) != ui::Answer::Yes) {
    unloadWindow(this);
    return;
  }
  setBusy(true);
  // Each table is read once; every count below is a look-up in memory.
  QString error;
  const HeatCounts heats(readFirstRoundHeats(m.connString, &error).value_or(QVector<heats::HeatRow>()));
  GridTexts texts = MSgd1->texts();
  fillHeatCounts(texts, heats, true);
  MSgd1->setTexts(texts);
  // Bounded by both the group count and the grid's real columns, as the two may differ. A group
  // column goes from 1890 to about 1890 * 1.2 = 2268.
  for (int j = 1; j <= m.groupCount && j < MSgd1->cols(); ++j)
    MSgd1->setColWidth(j, int(std::lround(MSgd1->colWidth(j) * 1.2)));
  MSgd1->setColWidth(0, int(std::lround(MSgd1->colWidth(0) * 1.5)));
  setSubEventRows(texts, m.eventCount, subEventCodes(m), heats);
  MSgd1->setTexts(texts);

  const QVector<entries::EntryRow> entryRows =
      reports::readAllEntries(m.connString, &error).value_or(QVector<entries::EntryRow>());
  m.HeatSizeList = QVector<int>(qMax(0, m.eventCount) + 1, 0);
  if (entryRows.isEmpty()) {
    setBusy(false);
    p.message(kNoEntries);
    return;
  }
  // The capacities must be in m before fillEntryCounts is given it; a non-empty answer is the
  // reason to stop.
  if (const QString stop = rebuildCapacityList(loadForm<FrmXiang>().Adodc1, m, kNoEvents); !stop.isEmpty()) {
    setBusy(false);
    p.message(stop);
    return;
  }
  fillEntryCounts(texts, EntryCounts(entryRows), m);

  const FinalCounts finals(readHeatResults(m.connString, &error).value_or(QVector<FinalCounts::Row>()));
  bool duplicate = false;
  // Changes the texts and returns one colour per cell, so the texts go to the grid before the
  // colours.
  const QVector<QVector<QColor>> colours = applyProgress(texts, m.groupCount, finals, &duplicate);
  MSgd1->setTexts(texts);
  // Starts at 1 to pass over the headings; an invalid colour leaves the cell's background alone.
  for (int r = 1; r < colours.size(); ++r)
    for (int c = 1; c < colours[r].size(); ++c)
      if (colours[r][c].isValid()) MSgd1->setCellBackground(r, c, colours[r][c]);
  setBusy(false);
  Label3->setVisible(true);
  // Told last, when the finished grid and its legend already stand behind the message.
  if (duplicate) p.message(kDuplicateFinals);
}

void FrmSaiXu::Command3_Click() { unloadWindow(this); }

}  // namespace chair
