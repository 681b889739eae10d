// The check-in table window's output buttons: the printed check-in lists of
// either page, the first-round table as a workbook, and the recording sheet
// of one pooled heat.
#include <QPushButton>

#include "chair/checkin_output/checkin_lists.h"
#include "chair/checkin_output/checkin_workbook.h"
#include "chair/checkin_output/pooled_heat_sheet.h"
#include "chair/entries/FrmApply.h"
#include "chair/entries/entry_exports.h"
#include "chair/forms.h"
#include "chair/heats/FrmJLB.h"
#include "chair/vozer_module.h"
#include "platform/db/recordset_model.h"
#include "platform/ui/prompter.h"

namespace chair {

namespace {

QStringList currentFields(const db::Recordset& rs) {
  QStringList fields;
  const int n = rs.fieldCount();
  fields.reserve(n);
  for (int c = 0; c < n; ++c) {
    const QVariant v = rs.value(c);
    fields << (v.isNull() ? QString() : v.toString());
  }
  return fields;
}

// The selected rows in the order they were selected; the last one read stays
// the current row, as after printing them one by one.
QVector<QStringList> selectedRows(db::Recordset& rs, const db::RecordsetModel& model) {
  QVector<QStringList> rows;
  for (const db::Bookmark bm : model.selectedBookmarks())
    if (rs.setBookmark(bm)) rows << currentFields(rs);
  return rows;
}

}  // namespace

void FrmJLB::connectCheckinOutput() {
  connect(Command5, &QPushButton::clicked, this, &FrmJLB::Command5_Click);
  connect(Command6, &QPushButton::clicked, this, &FrmJLB::Command6_Click);
  connect(CmdEXCEL, &QPushButton::clicked, this, &FrmJLB::CmdEXCEL_Click);
  connect(CmdPrint, &QPushButton::clicked, this, &FrmJLB::CmdPrint_Click);
}

void FrmJLB::Command5_Click() {
  if (!AdcMModel) return;
  // The same-unit check leaves the heats it found selected, and a list printed
  // from them looks whole: part of the table prints only when the official says so.
  const int selected = AdcMModel->selectedCount(), heats = AdcM.recordCount();
  if (selected > 0 && selected < heats &&
      ui::prompter().question(checkin::partialPrintQuestion(selected, heats)) != ui::Answer::Yes)
    return;
  checkin::printHeatLists(this, vz().heatPrintGrid, common::HeatListKind::FirstRound,
                          selectedRows(AdcM, *AdcMModel), false);
}

void FrmJLB::Command6_Click() {
  auto& p = ui::prompter();
  if (!Adodc1Model || Adodc1Model->selectedBookmarks().isEmpty()) {
    p.message(checkin::kNoHeatSelected);
    return;
  }
  if (p.questionCancel(checkin::kPrintAskFirst, checkin::kPrintHeatsTitle) == ui::Answer::Cancel) return;
  const bool withResults =
      p.questionCancel(checkin::kPrintAskResults, checkin::kPrintHeatsTitle) == ui::Answer::Yes;
  checkin::printHeatLists(this, vz().heatPrintGrid, common::HeatListKind::LaterRound,
                          selectedRows(Adodc1, *Adodc1Model), withResults);
}

void FrmJLB::CmdEXCEL_Click() {
  QVector<QStringList> rows;
  const int n = AdcM.recordCount();
  const int columns = AdcM.fieldCount();
  rows.reserve(n);
  for (int r = 0; r < n; ++r) {
    QStringList fields;
    fields.reserve(columns);
    for (int c = 0; c < columns; ++c) {
      const QVariant v = AdcM.valueAt(r, c);
      fields << (v.isNull() ? QString() : v.toString());
    }
    rows << fields;
  }
  entries::presentExport(checkin::checkinTableWorkbook(AdcM.fieldNames(), rows), checkin::kCheckinWorkbookName);
}

void FrmJLB::CmdPrint_Click() {
  auto& p = ui::prompter();
  const QList<db::Bookmark> selected = AdcMModel ? AdcMModel->selectedBookmarks() : QList<db::Bookmark>();
  if (selected.isEmpty()) return p.message(checkin::kNoRowSelected);
  if (selected.size() > 1) return p.message(checkin::kOneRowOnly);
  if (!AdcM.setBookmark(selected.front())) return;
  const QStringList heat = currentFields(AdcM);
  if (!checkin::isPooledHeatNumber(heat.value(0))) return p.message(checkin::kNotPooledHeat);

  const QVector<checkin::PooledSlot> slotList =
      checkin::pooledHeatSlots(heat, checkin::entryNamesByBib(loadForm<FrmApply>().Adodc1));
  const checkin::PooledKindAnswer answer =
      checkin::pooledSheetKind(p.input(checkin::kKindPrompt, QString(), checkin::kKindTitle));
  if (answer.wrong) return p.message(checkin::kKindWrong);
  if (answer.kind == 0) return;
  entries::presentExport(checkin::pooledHeatWorkbook(answer.kind, slotList), checkin::pooledSheetName(answer.kind));
}

}  // namespace chair
