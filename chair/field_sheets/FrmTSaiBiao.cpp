/*
 * Runs the field-event group window: a count fills the grid, and the exports then build their
 * sheets from the grid's texts. CmdShowTS_Click opens the entries snapshot, rebuilds the heat
 * sizes and writes the count table; exportSheets reads that table back together with the rows of
 * the same snapshot. The flag fieldGroupsShown ties the two together, so an export before the
 * first successful count is refused.
 */
#include "chair/field_sheets/FrmTSaiBiao.h"

#include <QCloseEvent>
#include <QPushButton>

#include <optional>

#include "chair/entries/entry_exports.h"
#include "chair/forms.h"
#include "chair/meet/FrmXiang.h"
#include "chair/meet/catalogue.h"
#include "chair/report_grid.h"
#include "chair/reports/report_window.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace field_sheets;
using reports::BusyScope;

namespace {

// The workbook each export is saved under.
QString workbookName(Recording which) {
  switch (which) {
    case Recording::HighJump: return QStringLiteral("跳高类记录表");
    case Recording::Other: return QStringLiteral("非跳高类记录表");
    case Recording::All: break;
  }
  return QStringLiteral("田赛运动员记录表");
}

}  // namespace

FrmTSaiBiao::FrmTSaiBiao() {
  setWindowTitle(QStringLiteral("田赛运动员记录表"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(tw(9705), tw(7035));

  MSgd1 = control<ReportGrid>(this, "MSgd1", {0, 0, 9705, 6360});
  CmdShowTS = button(this, "CmdShowTS", QStringLiteral("显示田赛项目组"), {120, 6450, 1695, 495});
  CmdExl = button(this, "CmdExl", QStringLiteral("输出全部记录表..."), {1935, 6450, 1815, 495});
  Cmd1EXL = button(this, "Cmd1EXL", QStringLiteral("输出跳高类记录表..."), {3870, 6450, 2055, 495});
  Cmd2EXL = button(this, "Cmd2EXL", QStringLiteral("输出非跳高类记录表..."), {6045, 6450, 2175, 495});
  CmdClose = button(this, "CmdClose", QStringLiteral("关  闭"), {8340, 6450, 1215, 495});
  MSgd1->setFixedRows(1);
  MSgd1->setFixedCols(1);

  connect(CmdShowTS, &QPushButton::clicked, this, &FrmTSaiBiao::CmdShowTS_Click);
  connect(CmdExl, &QPushButton::clicked, this, &FrmTSaiBiao::CmdExl_Click);
  connect(Cmd1EXL, &QPushButton::clicked, this, &FrmTSaiBiao::Cmd1EXL_Click);
  connect(Cmd2EXL, &QPushButton::clicked, this, &FrmTSaiBiao::Cmd2EXL_Click);
  connect(CmdClose, &QPushButton::clicked, this, &FrmTSaiBiao::CmdClose_Click);
}

FrmTSaiBiao::~FrmTSaiBiao() = default;

// A newly loaded window has no counts, so the exports stay refused until CmdShowTS_Click succeeds.
void FrmTSaiBiao::Form_Load() { fieldGroupsShown = false; }

// No close box: a close request from the window system changes nothing.
void FrmTSaiBiao::closeEvent(QCloseEvent* event) { event->ignore(); }

QList<QPushButton*> FrmTSaiBiao::buttons() const { return {CmdShowTS, CmdExl, Cmd1EXL, Cmd2EXL, CmdClose}; }

void FrmTSaiBiao::CmdShowTS_Click() {
  VozerModule& m = vz();
  auto& p = ui::prompter();
  BusyScope busy(buttons());
  if (!Adodc3.open(m.connString, QStringLiteral("运动员"), db::LockMode::ReadOnly)) {
    // The busy state is released before the message, so it does not last while the user reads it.
    busy.release();
    p.message(QStringLiteral("运动员表读取失败：") + Adodc3.lastError(), ui::MessageKind::Warning);
    return;
  }
  const QVector<entries::EntryRow> rows = entries::readEntries(Adodc3, entries::kEntryFields);
  // Ends the count early. The grid and fieldGroupsShown are not touched on this path, so an
  // earlier count stays on show.
  const auto stop = [&](const QString& message) {
    busy.release();
    p.message(message);
  };
  if (rows.isEmpty()) return stop(kNoEntries);
  db::Recordset& events = loadForm<FrmXiang>().Adodc1;
  if (events.recordCount() == 0) return stop(kNoEvents);
  // Has to come before fieldGroupTable, which picks its events by their heat size. An empty text
  // means the list was rebuilt.
  if (const QString unread = rebuildHeatSizeList(events, m); !unread.isEmpty()) return stop(unread);
  if (m.eventCount == 0) return stop(kZeroEvents);
  if (m.groupCount == 0) return stop(kZeroGroups);

  // Every cell is written afresh: counts of an earlier press never stay
  // beside another row's code.
  MSgd1->setTexts(fieldGroupTable(rows, EntryGroups(rows), m));
  for (int c = 1; c < MSgd1->cols(); ++c) MSgd1->setColWidth(c, 1000);
  MSgd1->setColWidth(0, 1600);
  // Set last, so that it is true only once the grid holds a complete table.
  fieldGroupsShown = true;
}

void FrmTSaiBiao::exportSheets(Recording which) {
  auto& p = ui::prompter();
  if (!fieldGroupsShown) {
    p.message(kNotCounted);
    return;
  }
  p.message(kCloseOpenWorkbooks);
  // Only the export of both kinds asks first; anything but agreement leaves without building a
  // workbook.
  if (which == Recording::All && p.okCancel(kAllAtOnceQuestion) != ui::Answer::Yes) return;

  // Held in an optional so that it can be ended by hand below, before the messages and the
  // finished export are shown.
  std::optional<BusyScope> busy(std::in_place, buttons());
  // The name order of the export of both kinds stays on the snapshot, so the
  // single-kind exports list by name too until the next count.
  const QVector<entries::EntryRow> rows =
      which == Recording::All ? entriesByName(Adodc3) : entries::readEntries(Adodc3, entries::kEntryFields);
  // EntryGroups holds positions in the rows, so both arguments must come from the same vector in
  // the same order. The event groups come from the grid's texts, not from a new count.
  const Selection selection = selectEventGroups(MSgd1->texts(), rows, EntryGroups(rows), which);
  const workbook::Workbook book = recordingWorkbook(selection, which);
  busy.reset();
  for (const QString& message : selection.messages) p.message(message);
  entries::presentExport(book, workbookName(which));
}

void FrmTSaiBiao::CmdExl_Click() { exportSheets(Recording::All); }
void FrmTSaiBiao::Cmd1EXL_Click() { exportSheets(Recording::HighJump); }
void FrmTSaiBiao::Cmd2EXL_Click() { exportSheets(Recording::Other); }

// closeEvent ignores every close request, so the button goes through unloadForm instead.
void FrmTSaiBiao::CmdClose_Click() { unloadForm<FrmTSaiBiao>(); }

}  // namespace chair
