/*
 * Lets the user confirm heat capacities in a grid over 项目 and then composes the first-round heats.
 * Form_Load opens the events and binds them to the grid. CmdBP0_Click saves pending grid edits,
 * copies the capacities into the shared HeatSizeList, composes heats from the entry window's
 * recordset and appends them through the heat list window's recordset. Each check that can refuse
 * the run comes before the first heat is written.
 */
#include "chair/heats/FrmBP.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/heats/FrmJLB.h"
#include "chair/heats/heat_composition.h"
#include "chair/heats/heat_table.h"
#include "chair/meet/catalogue.h"
#include "chair/meet/events_grid.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "platform/db/recordset_model.h"
#include "platform/ui/prompter.h"

namespace chair {

FrmBP::FrmBP() {
  setWindowTitle(QStringLiteral("编排规则"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(tw(7815), tw(5235));

  Label1 = label(this, "Label1", QStringLiteral("   请在右表中小组容量栏内确认或输入各项目的最大小组人数："),
                 {120, 90, 2295, 675}, kNotice);
  Label3 = label(this, "Label3", QStringLiteral("要求："), {360, 840, 735, 255}, kNotice);
  Label2 = label(this, "Label2", QStringLiteral("1、一般径赛项目输入赛道数。但不低于4。"), {240, 1200, 2055, 555}, kNotice);
  Label4 = label(this, "Label4", QStringLiteral("2、中长跑项目输入分组人数，最大不得超过24。"), {240, 1680, 2055, 675},
                 kNotice);
  Label6 = label(this, "Label6", QStringLiteral("3、田赛项目输入0，则不编排到检录表；可另行编排添入秩序册。"),
                 {240, 2400, 2055, 675}, kNotice);
  Label7 = label(this, "Label7",
                 QStringLiteral("4、全能项目输入0；并要确保报名表内已按项目表细节拆分了各全能子项报名。"),
                 {240, 3240, 2055, 795}, kNotice);

  DataGrid1 = control<QTableView>(this, "DataGrid1", {2520, 120, 5175, 3975});
  CmdBP0 = button(this, "CmdBP0", QStringLiteral("以各小组人数均衡为原则开始编排..."), {2580, 4620, 3255, 435});
  Command3 = button(this, "Command3", QStringLiteral("关闭"), {6960, 4620, 735, 435});
  growWrappedLabels(this);

  connect(CmdBP0, &QPushButton::clicked, this, &FrmBP::CmdBP0_Click);
  connect(Command3, &QPushButton::clicked, this, &FrmBP::Command3_Click);
  reportWriteErrors(Adodc1, this);
}

FrmBP::~FrmBP() = default;

// A failed open is reported and loading goes on, so the window still appears with its model
// attached.
void FrmBP::Form_Load() {
  centreOnScreen(this);
  if (!Adodc1.open(vz().connString, QStringLiteral("项目"))) ui::prompter().message(Adodc1.lastError());
  model = new EventsGridModel(&Adodc1, this);
  model->attach(DataGrid1);
  for (int c = 1; c <= 3; ++c) model->setColumnHidden(c, true);
}

void FrmBP::Command3_Click() { unloadForm<FrmBP>(); }

void FrmBP::closeEvent(QCloseEvent* event) { event->ignore(); }

// Locks both buttons and the grid while heats are composed, so no second run starts and no
// capacity changes midway. Each way out after setBusy(true) has to call it again with false.
void FrmBP::setBusy(bool busy) {
  for (QWidget* w : {static_cast<QWidget*>(CmdBP0), static_cast<QWidget*>(Command3),
                     static_cast<QWidget*>(DataGrid1)})
    w->setEnabled(!busy);
  if (busy)
    setCursor(Qt::WaitCursor);
  else
    unsetCursor();
}

void FrmBP::CmdBP0_Click() {
  auto& p = ui::prompter();
  if (p.question(QStringLiteral("编排初赛检录表之前，必须确保报名表所有内容准确无误,可使用各项排序和检查菜单进行校验,"
                                "也可以通过汇总各类人数统计来检查报名表的正确性。现在开始按指定的小组容量做为赛道数"
                                "或分组人数进行编排吗？(建议先清空检录表内已有内容)"),
                 QStringLiteral("编排赛前检录表")) != ui::Answer::Yes)
    return;
  // A reference to the entry window's own recordset, not a copy: the sort set further down applies
  // to that recordset too.
  db::Recordset& entryCopy = loadForm<FrmApply>().Adodc1;
  if (entryCopy.recordCount() <= 0) {
    p.message(QStringLiteral("报名表为空！"));
    return;
  }

  // Capacities by event position: row i of 项目 belongs to eventCodes[i].
  VozerModule& m = vz();
  // One element more than there are events, because positions count from 1 and index 0 stays
  // unused. Events without a row in the table keep capacity 0.
  m.HeatSizeList = QVector<int>(std::max(0, m.eventCount) + 1, 0);
  // Writes an edit still pending in the grid, so the values read below are the ones the user sees.
  if (!Adodc1.update()) {
    p.message(Adodc1.lastError());
    return;
  }
  if (Adodc1.recordCount() <= 0) {
    p.message(QStringLiteral("项目表为空！"));
    return;
  }
  const int codeColumn = Adodc1.fieldIndex(QStringLiteral("项目码"));
  const int capacityColumn = Adodc1.fieldIndex(QStringLiteral("小组容量"));
  // Position i is counted from 1 but table rows from 0: event 1 is read from row 0. The double
  // bound covers an event list and a table of different lengths.
  for (int i = 1; i <= m.eventCount && i <= Adodc1.recordCount(); ++i) {
    const QVariant value = Adodc1.valueAt(i - 1, capacityColumn);
    const std::optional<int> capacity = readHeatCapacity(value);
    // One unreadable capacity stops the whole run, before anything is composed.
    if (!capacity) {
      p.message(unreadableCapacityMessage(Adodc1.valueAt(i - 1, codeColumn), value,
                                          QStringLiteral("未进行编排，请在右表中改正后再编排！")));
      return;
    }
    // Negative capacities count as 0, so -3 is stored as 0.
    m.HeatSizeList[i] = std::max(0, *capacity);
  }

  setBusy(true);
  // Sorted before reading, so that the entries of one event and group reach the composition next
  // to each other.
  entryCopy.setSort(QStringLiteral("项目码,组码"));
  const heats::CompositionResult made = heats::composeFirstRound(
      heats::readEntryRows(entryCopy), [&m](const QString& code) { return listedHeatSize(code, m); });
  for (int i = 0; i < made.blankEventCodes; ++i) p.message(QStringLiteral("报名表中有空项目码！"));
  const QString missing = heats::missingEventsMessage(made.missingEvents);

  // Without heats the list is left alone, and the run ends with the message on missing events, if
  // there is one.
  if (!made.heats.isEmpty()) {
    FrmJLB& jlb = loadForm<FrmJLB>();
    QString error;
    switch (heats::appendToEmptyTable(jlb.AdcM, made.heats, &error)) {
      case heats::AppendOutcome::Written:
        break;
      case heats::AppendOutcome::TableNotEmpty:
        // Unlocked before the message, and the window stays open so the user can try again.
        setBusy(false);
        p.message(QStringLiteral("初赛检录表内已有内容，如果添加编排内容可能会造成编号冲突，请先清空后，再进行编排。"));
        return;
      case heats::AppendOutcome::Failed:
        setBusy(false);
        p.message(QStringLiteral("编排检录表失败，没有写入任何小组：") + error);
        return;
    }
  }
  setBusy(false);
  // Missing events don't hold back the others: the heats made are already stored when this is
  // shown.
  if (!missing.isEmpty()) p.message(missing);
  // Kept as the last statement, so nothing of the window is used after it is unloaded.
  unloadForm<FrmBP>();
}

}  // namespace chair
