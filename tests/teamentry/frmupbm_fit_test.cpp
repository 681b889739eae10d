#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

#include "teamentry/FrmUpBM.h"
#include "text_fit.h"
#include "window_area.h"

// The notes above and below the table show all their lines, whichever Chinese
// family the program picks.
TEST(FrmUpBMWindow, NotesShowWhole) {
  EXPECT_EQ(testenv::underEachChineseFamily([] {
              teamentry::FrmUpBM w;
              return testenv::textsFitFaults(&w, {w.Label6, w.Label7});
            }),
            "");
}

// The unit client's window, as it opens, shows every control whole in its
// area, whichever Chinese family the program picks.
TEST(FrmUpBMWindow, KeepsItsControlsInItsArea) {
  std::unique_ptr<teamentry::FrmUpBM> w;
  EXPECT_EQ(testenv::windowsOutsideTheirArea({
                {"FrmUpBM",
                 [&w]() -> QWidget* {
                   w = std::make_unique<teamentry::FrmUpBM>();
                   w->show();
                   return w.get();
                 },
                 [&w] { w.reset(); }},
            }),
            "");
}
