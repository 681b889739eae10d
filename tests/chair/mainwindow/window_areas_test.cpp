// Every window of the chair, as it opens, shows its controls whole in its
// area below the menu bar, whichever Chinese family the program picks.
#include <gtest/gtest.h>

#include <memory>

#include "chair/awards/FrmGG.h"
#include "chair/awards/FrmJiangZhang.h"
#include "chair/awards/FrmggX.h"
#include "chair/booklet/FrmCE.h"
#include "chair/booklet/FrmSaiXu.h"
#include "chair/entries/FrmApply.h"
#include "chair/entries/FrmBmCheck.h"
#include "chair/entries/FrmJX.h"
#include "chair/field_sheets/FrmTSaiBiao.h"
#include "chair/forms.h"
#include "chair/heats/FrmBP.h"
#include "chair/heats/FrmJLB.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/meet/FrmHelp.h"
#include "chair/meet/FrmUnit.h"
#include "chair/meet/FrmXiang.h"
#include "chair/meet/FrmZu.h"
#include "chair/netentry/FrmDaoRu.h"
#include "chair/netentry/FrmINname.h"
#include "chair/netentry/FrmNetS.h"
#include "chair/qualification/FrmLQset.h"
#include "chair/qualification/FrmSaici.h"
#include "chair/reports/FrmPJL.h"
#include "chair/reports/FrmQurry.h"
#include "chair/reports/FrmRS.h"
#include "chair/reports/FrmRsUnit.h"
#include "chair/reports/FrmUZ.h"
#include "chair/reports/FrmXiangZu.h"
#include "chair/reports/FrmZF.h"
#include "chair/results/FrmHisJL.h"
#include "chair/results/FrmJFset.h"
#include "chair/results/frmBaoming.h"
#include "common/FrmDL.h"
#include "meet_fixture.h"
#include "window_area.h"

using namespace chair;

namespace {

// A window as a menu shows it, with the main window loaded beside it.
template <class W>
testenv::OpenedWindow form(const char* name) {
  // Packs a window's name with one function that opens it and one that unloads it. The cast gives
  // the opener the return type QWidget*, whatever class W is.
  return {name, [] { return static_cast<QWidget*>(&showForm<W>()); }, [] { unloadForm<W>(); }};
}

}  // namespace

// The fixture adds nothing to MeetTest; it only gives the test below its own name over a meet
// database.
class WindowAreas : public MeetTest {};

// The list is handed over as a whole and its order matters: the splash window comes first, then
// the main window, then the windows that open beside it. A new window of the chair needs a line
// here to be covered.
TEST_F(WindowAreas, EveryWindowKeepsItsControlsInItsAreaBelowTheMenuBar) {
  // Declared outside the list because two lambdas share it: the opener fills it and the closer
  // destroys the window through it. It has to outlive the whole call.
  std::unique_ptr<common::FrmDL> splash;
  EXPECT_EQ(testenv::windowsOutsideTheirArea({
                {"FrmDL",
                 [&splash]() -> QWidget* {
                   // The splash window takes arguments in its constructor, so it cannot go through
                   // the form helper and is built, shown and destroyed by hand.
                   splash = std::make_unique<common::FrmDL>(QStringLiteral("Tarvex 运动会自动化系统"),
                                                            QStringLiteral("主席台工作站"), [] { return nullptr; });
                   // The load step is called explicitly, before show(), because nothing else here
                   // runs it for a window built directly.
                   splash->Form_Load();
                   splash->show();
                   return splash.get();
                 },
                 [&splash] { splash.reset(); }},
                // The main window stays loaded while the others open, as in
                // the program; each font starts afresh.
                {"FrmChair",
                 [] {
                   // Windows left from the round before are closed first, and settle() comes
                   // before the new main window is shown. Without this, showForm could meet a main
                   // window that was laid out under the previous font. The empty closer after it
                   // is what keeps the main window loaded for the entries that follow.
                   unloadAllForms();
                   settle();
                   return static_cast<QWidget*>(&showForm<FrmChair>());
                 },
                 [] {}},
                form<FrmXiang>("FrmXiang"),
                form<FrmZu>("FrmZu"),
                form<FrmUnit>("FrmUnit"),
                form<FrmHelp>("FrmHelp"),
                form<FrmApply>("FrmApply"),
                form<FrmJX>("FrmJX"),
                form<FrmBmCheck>("FrmBmCheck"),
                form<FrmDaoRu>("FrmDaoRu"),
                form<FrmNetS>("FrmNetS"),
                form<FrmINname>("FrmINname"),
                form<FrmJLB>("FrmJLB"),
                form<FrmBP>("FrmBP"),
                form<FrmSaici>("FrmSaici"),
                form<FrmLQset>("FrmLQset"),
                form<FrmSaiXu>("FrmSaiXu"),
                form<FrmCE>("FrmCE"),
                form<frmBaoming>("frmBaoming"),
                form<FrmJFset>("FrmJFset"),
                form<FrmHisJL>("FrmHisJL"),
                form<FrmXiangZu>("FrmXiangZu"),
                form<FrmRS>("FrmRS"),
                form<FrmZF>("FrmZF"),
                form<FrmUZ>("FrmUZ"),
                form<FrmPJL>("FrmPJL"),
                form<FrmQurry>("FrmQurry"),
                form<FrmRsUnit>("FrmRsUnit"),
                form<FrmGG>("FrmGG"),
                form<FrmggX>("FrmggX"),
                form<FrmJiangZhang>("FrmJiangZhang"),
                form<FrmTSaiBiao>("FrmTSaiBiao"),
            }),
            "");
}
