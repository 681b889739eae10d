// Every wrapped notice of the chair's windows shows all its lines with each
// Chinese family the program may pick: where a design place is too short the notice grows and
// the controls under it move down.
#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "chair/netentry/FrmNetS.h"
#include "chair/netentry/FrmDaoRu.h"
#include "chair/netentry/FrmINname.h"
#include "chair/heats/FrmJLB.h"
#include "chair/heats/FrmBP.h"
#include "chair/meet/FrmXiang.h"
#include "chair/meet/FrmZu.h"
#include "chair/qualification/FrmLQset.h"
#include "chair/qualification/FrmSaici.h"
#include "chair/booklet/FrmSaiXu.h"
#include "chair/booklet/FrmCE.h"
#include "chair/results/FrmJFset.h"
#include "chair/entries/FrmApply.h"
#include "chair/reports/FrmUZ.h"
#include "chair/reports/FrmRsUnit.h"
#include "chair/reports/FrmZF.h"
#include "chair/reports/FrmXiangZu.h"
#include "chair/results/FrmHisJL.h"
#include "chair/results/frmBaoming.h"
#include "chair_fixture.h"
#include "text_fit.h"

namespace {
template <class W>
QStringList cutNotices() {
  auto w = std::make_unique<W>();
  QStringList cut;
  for (const QLabel* l : w->template findChildren<QLabel*>())
    if (l->wordWrap() && !l->text().isEmpty() && !wholeNotice(l)) cut << l->objectName();
  return cut;
}
}  // namespace

TEST(WindowTexts, EveryWrappedNoticeShowsAllItsLines) {
  const std::pair<const char*, QStringList (*)()> windows[] = {
      {"FrmNetS", &cutNotices<chair::FrmNetS>},
      {"FrmDaoRu", &cutNotices<chair::FrmDaoRu>},
      {"FrmINname", &cutNotices<chair::FrmINname>},
      {"FrmJLB", &cutNotices<chair::FrmJLB>},
      {"FrmBP", &cutNotices<chair::FrmBP>},
      {"FrmXiang", &cutNotices<chair::FrmXiang>},
      {"FrmZu", &cutNotices<chair::FrmZu>},
      {"FrmLQset", &cutNotices<chair::FrmLQset>},
      {"FrmSaici", &cutNotices<chair::FrmSaici>},
      {"FrmSaiXu", &cutNotices<chair::FrmSaiXu>},
      {"FrmCE", &cutNotices<chair::FrmCE>},
      {"FrmJFset", &cutNotices<chair::FrmJFset>},
      {"FrmApply", &cutNotices<chair::FrmApply>},
      {"FrmUZ", &cutNotices<chair::FrmUZ>},
      {"FrmRsUnit", &cutNotices<chair::FrmRsUnit>},
      {"FrmZF", &cutNotices<chair::FrmZF>},
      {"FrmXiangZu", &cutNotices<chair::FrmXiangZu>},
      {"FrmHisJL", &cutNotices<chair::FrmHisJL>},
      {"frmBaoming", &cutNotices<chair::frmBaoming>},
  };
  // Once for each Chinese family the program may pick: their lines differ in height.
  EXPECT_EQ(testenv::underEachChineseFamily([&windows] {
              std::string out;
              for (const auto& [name, cut] : windows)
                if (const QStringList c = cut(); !c.isEmpty()) out += name + (": " + c.join(",").toStdString()) + "\n";
              return out;
            }),
            "");
}
