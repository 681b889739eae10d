/*
 * Runs three checks on the entries window's working copy: events per athlete, entrants per unit,
 * and athletes in combined events who also enter others. Three frames share one place, and the tab
 * strip decides which is visible. Each check handler deals with its own input first, then sorts
 * Adodc1 so that rows to be compared lie together, and passes a view of it to a check. The sort is
 * set on the shared recordset itself, and nothing here puts the earlier order back.
 */
#include "chair/entries/FrmBmCheck.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "chair/entries/FrmApply.h"
#include "chair/entries/entry_checks.h"
#include "chair/entries/entry_rows.h"
#include "chair/forms.h"
#include "chair/window_util.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace entries;

namespace {
// The three frames lie on top of each other under the tab strip.
constexpr TwRect kFramePlace{240, 600, 6600, 2400};
}  // namespace

FrmBmCheck::FrmBmCheck() {
  setWindowTitle(QStringLiteral("报名限制"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  resize(tw(7200), tw(3300));

  TabStrip1 = control<QTabBar>(this, "TabStrip1", {120, 120, 6900, 420});
  TabStrip1->addTab(QStringLiteral("个人"));
  TabStrip1->addTab(QStringLiteral("单位"));
  TabStrip1->addTab(QStringLiteral("全能"));

  Frame1 = frame(this, "Frame1", QStringLiteral("项目数"), kFramePlace);
  Label1 = label(Frame1, "Label1", QStringLiteral("允许运动员兼项报名最多项目数:"), {240, 480, 3600, 360});
  Text2 = control<QLineEdit>(Frame1, "Text2", {3900, 420, 900, 400});
  CmdSexCheck = button(Frame1, "CmdSexCheck", QStringLiteral("检  查"), {5000, 400, 1300, 450});
  Label4 = label(Frame1, "Label4", QStringLiteral("(接力赛不计算在内)"), {240, 1200, 3600, 360});

  Frame2 = frame(this, "Frame2", QStringLiteral("人数限制"), kFramePlace);
  Label2 = label(Frame2, "Label2", QStringLiteral("每一项目每一分组每单位报名人数不超过："), {240, 480, 3600, 360});
  Text1 = control<QLineEdit>(Frame2, "Text1", {3900, 420, 900, 400});
  CmdRsCheck = button(Frame2, "CmdRsCheck", QStringLiteral("检   查"), {5000, 400, 1300, 450});

  Frame3 = frame(this, "Frame3", QStringLiteral("全能"), kFramePlace);
  Label3 = label(Frame3, "Label3", QStringLiteral("是否允许报名全能项目的运动员兼报其他项:"), {240, 480, 3900, 360});
  Option1 = control<QRadioButton>(Frame3, "Option1", {4200, 440, 700, 360}, QStringLiteral("是"));
  Option2 = control<QRadioButton>(Frame3, "Option2", {4950, 440, 700, 360}, QStringLiteral("否"));
  CmdQnCheck = button(Frame3, "CmdQnCheck", QStringLiteral("检  查"), {5000, 1100, 1300, 450});
  Label5 = label(Frame3, "Label5", QStringLiteral("(接力赛不计算在内)"), {240, 1200, 3600, 360});

  // The signal comes before the bar has changed its current tab, so the index is set by hand
  // first; TabStrip1_Click reads it back from the bar.
  connect(TabStrip1, &QTabBar::tabBarClicked, this, [this](int index) {
    TabStrip1->setCurrentIndex(index);
    TabStrip1_Click();
  });
  connect(CmdSexCheck, &QPushButton::clicked, this, &FrmBmCheck::CmdSexCheck_Click);
  connect(CmdRsCheck, &QPushButton::clicked, this, &FrmBmCheck::CmdRsCheck_Click);
  connect(CmdQnCheck, &QPushButton::clicked, this, &FrmBmCheck::CmdQnCheck_Click);
}

FrmBmCheck::~FrmBmCheck() = default;

void FrmBmCheck::Form_Load() {
  centreOnScreen(this);
  TabStrip1->setCurrentIndex(0);
  // setCurrentIndex does not raise tabBarClicked, so the matching frame has to be shown by a call
  // of its own.
  showFrame(1);
  Option2->setChecked(true);
}

// The index counts from 1 and must lie in 1 to 3, because it also picks the array element to
// raise: 2 hides Frame1 and Frame3 and raises frames[1].
void FrmBmCheck::showFrame(int index) {
  QGroupBox* frames[] = {Frame1, Frame2, Frame3};
  for (int i = 0; i < 3; ++i) frames[i]->setVisible(i + 1 == index);
  frames[index - 1]->raise();
}

void FrmBmCheck::TabStrip1_Click() {
  // The bar counts tabs from 0 and gives -1 for none; that becomes 0 here and fails the range
  // test.
  const int index = TabStrip1->currentIndex() + 1;
  if (index >= 1 && index <= 3) showFrame(index);
}

void FrmBmCheck::closeEvent(QCloseEvent* event) {
  // Every opening starts afresh.
  event->accept();
  unloadForm<FrmBmCheck>();
}

// The check handlers call this as their last step, and only after a completed run; otherwise the
// window stays open with its input.
void FrmBmCheck::finish() { unloadForm<FrmBmCheck>(); }

void FrmBmCheck::CmdSexCheck_Click() {
  if (Text2->text().isEmpty()) {
    ui::prompter().message(kEventLimitEmpty);
    return;
  }
  const int n = limitOf(Text2->text());
  db::Recordset& rs = loadForm<FrmApply>().Adodc1;
  if (rs.recordCount() == 0) return;
  // Sorting by 姓名 before the view is made puts the entries under one name in consecutive rows.
  rs.setSort(QStringLiteral("姓名"));
  if (runCheck(eventCountCheck(EntryView(rs), n)).completed) finish();
}

void FrmBmCheck::CmdRsCheck_Click() {
  auto& p = ui::prompter();
  if (basic::Val(basic::Trim(Text1->text())) <= 0) {
    p.message(kEntrantLimitBad);
    return;
  }
  const int m = limitOf(Text1->text());
  // The question carries the limit as limitOf read it, so the user confirms the number that will
  // be used. Any answer but Yes leaves the sort untouched.
  if (p.question(entrantLimitQuestion(m)) != ui::Answer::Yes) return;
  db::Recordset& rs = loadForm<FrmApply>().Adodc1;
  if (rs.recordCount() == 0) return;
  // These three keys bring together the rows counted against one limit: with a limit of 2, a third
  // row of the same event, group and unit is one too many.
  rs.setSort(QStringLiteral("项目码,组码,单位"));
  if (runCheck(entrantCountCheck(EntryView(rs), m)).completed) finish();
}

void FrmBmCheck::CmdQnCheck_Click() {
  // With 是 chosen there is nothing to check, so the handler ends before it touches the recordset.
  if (Option1->isChecked()) {
    ui::prompter().message(kCombinedAllowed);
    return;
  }
  db::Recordset& rs = loadForm<FrmApply>().Adodc1;
  if (rs.recordCount() == 0) return;
  rs.setSort(QStringLiteral("姓名"));
  if (runCheck(combinedEventCheck(EntryView(rs))).completed) finish();
}

}  // namespace chair
