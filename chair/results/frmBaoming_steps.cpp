// The five results steps of the athletes' results window. Each runs on the
// entries' working copy that the window's grid shows; while one runs, the
// five buttons are disabled, so no step starts inside another.
#include <QPushButton>
#include <QTableView>

#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/window_util.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/meet/FrmXiang.h"
#include "chair/results/frmBaoming.h"
#include "chair/results/grid_edit.h"
#include "chair/results/results_run.h"
#include "chair/vozer_module.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"

namespace chair {

void frmBaoming::runResultsStep(const std::function<bool(const results::StepContext&)>& step) {
  results::commitOpenEdit(DataGrid1);
  for (QPushButton* b : steps_) b->setEnabled(false);
  const results::StepContext c{entries(), ui::prompter(), this, [this] {
                                 DataGrid1->viewport()->update();
                                 showRowCount();
                               }};
  step(c);
  for (QPushButton* b : steps_) b->setEnabled(true);
  DataGrid1->viewport()->update();
}

void frmBaoming::CmdQN_Click() {
  runResultsStep([](const results::StepContext& c) { return results::runCombinedResults(c, vz()); });
}

void frmBaoming::CmdWriteScode_Click() {
  runResultsStep([](const results::StepContext& c) { return results::runCombinedRanking(c, vz()); });
}

void frmBaoming::CmdWrite_Click() {
  runResultsStep([this](const results::StepContext& c) {
    return results::runFinalPlaces(c, vz(), [this] {
      // The statistics table as the main window holds it now, and this
      // window in front.
      if (FrmChair* chair = loadedForm<FrmChair>(); chair && chair->AdcM.recordCount() > 0)
        common::requeryOrTell(chair->AdcM);
      common::bringUp(this);
    });
  });
}

void frmBaoming::Command1_Click() {
  runResultsStep([](const results::StepContext& c) {
    return results::runRecords(c, vz(), loadForm<FrmXiang>().Adodc1);
  });
}

void frmBaoming::CmdZF_Click() {
  runResultsStep([](const results::StepContext& c) { return results::runTotals(c); });
}

}  // namespace chair
