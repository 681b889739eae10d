#include <gtest/gtest.h>

#include <QLabel>

#include "teamentry/FrmUpBM.h"
#include "text_fit.h"

// The notes above and below the table show all their lines, whichever Chinese
// family the program picks.
TEST(FrmUpBMWindow, NotesShowWhole) {
  EXPECT_EQ(testenv::underEachChineseFamily([] {
              teamentry::FrmUpBM w;
              return testenv::textsFitFaults(&w, {w.Label6, w.Label7});
            }),
            "");
}
