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
QLabel* label(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}
QGroupBox* frame(QWidget* parent, const char* name, const QString& title) {
  auto* f = new QGroupBox(title, parent);
  f->setObjectName(name);
  placeTw(f, 240, 600, 6600, 2400);
  return f;
}
}  // namespace

FrmBmCheck::FrmBmCheck() {
  setWindowTitle(QStringLiteral("报名限制"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  resize(tw(7200), tw(3300));

  TabStrip1 = new QTabBar(this);
  TabStrip1->setObjectName("TabStrip1");
  TabStrip1->addTab(QStringLiteral("个人"));
  TabStrip1->addTab(QStringLiteral("单位"));
  TabStrip1->addTab(QStringLiteral("全能"));
  placeTw(TabStrip1, 120, 120, 6900, 420);

  Frame1 = frame(this, "Frame1", QStringLiteral("项目数"));
  Label1 = label(Frame1, "Label1", QStringLiteral("允许运动员兼项报名最多项目数:"));
  placeTw(Label1, 240, 480, 3600, 360);
  Text2 = new QLineEdit(Frame1);
  Text2->setObjectName("Text2");
  placeTw(Text2, 3900, 420, 900, 400);
  CmdSexCheck = button(Frame1, "CmdSexCheck", QStringLiteral("检  查"));
  placeTw(CmdSexCheck, 5000, 400, 1300, 450);
  Label4 = label(Frame1, "Label4", QStringLiteral("(接力赛不计算在内)"));
  placeTw(Label4, 240, 1200, 3600, 360);

  Frame2 = frame(this, "Frame2", QStringLiteral("人数限制"));
  Label2 = label(Frame2, "Label2", QStringLiteral("每一项目每一分组每单位报名人数不超过："));
  placeTw(Label2, 240, 480, 3600, 360);
  Text1 = new QLineEdit(Frame2);
  Text1->setObjectName("Text1");
  placeTw(Text1, 3900, 420, 900, 400);
  CmdRsCheck = button(Frame2, "CmdRsCheck", QStringLiteral("检   查"));
  placeTw(CmdRsCheck, 5000, 400, 1300, 450);

  Frame3 = frame(this, "Frame3", QStringLiteral("全能"));
  Label3 = label(Frame3, "Label3", QStringLiteral("是否允许报名全能项目的运动员兼报其他项:"));
  placeTw(Label3, 240, 480, 3900, 360);
  Option1 = new QRadioButton(QStringLiteral("是"), Frame3);
  Option1->setObjectName("Option1");
  placeTw(Option1, 4200, 440, 700, 360);
  Option2 = new QRadioButton(QStringLiteral("否"), Frame3);
  Option2->setObjectName("Option2");
  placeTw(Option2, 4950, 440, 700, 360);
  CmdQnCheck = button(Frame3, "CmdQnCheck", QStringLiteral("检  查"));
  placeTw(CmdQnCheck, 5000, 1100, 1300, 450);
  Label5 = label(Frame3, "Label5", QStringLiteral("(接力赛不计算在内)"));
  placeTw(Label5, 240, 1200, 3600, 360);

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
  showFrame(1);
  Option2->setChecked(true);
}

void FrmBmCheck::showFrame(int index) {
  QGroupBox* frames[] = {Frame1, Frame2, Frame3};
  for (int i = 0; i < 3; ++i) frames[i]->setVisible(i + 1 == index);
  frames[index - 1]->raise();
}

void FrmBmCheck::TabStrip1_Click() {
  const int index = TabStrip1->currentIndex() + 1;
  if (index >= 1 && index <= 3) showFrame(index);
}

void FrmBmCheck::closeEvent(QCloseEvent* event) {
  // Every opening starts afresh.
  event->accept();
  unloadForm<FrmBmCheck>();
}

void FrmBmCheck::finish() { unloadForm<FrmBmCheck>(); }

void FrmBmCheck::CmdSexCheck_Click() {
  if (Text2->text().isEmpty()) {
    ui::prompter().message(kEventLimitEmpty);
    return;
  }
  const int n = limitOf(Text2->text());
  db::Recordset& rs = loadForm<FrmApply>().Adodc1;
  if (rs.recordCount() == 0) return;
  rs.setSort(QStringLiteral("姓名"));
  if (runCheck(eventCountCheck(readEntries(rs), n)).completed) finish();
}

void FrmBmCheck::CmdRsCheck_Click() {
  auto& p = ui::prompter();
  if (basic::Val(basic::Trim(Text1->text())) <= 0) {
    p.message(kEntrantLimitBad);
    return;
  }
  const int m = limitOf(Text1->text());
  if (p.question(entrantLimitQuestion(m)) != ui::Answer::Yes) return;
  db::Recordset& rs = loadForm<FrmApply>().Adodc1;
  if (rs.recordCount() == 0) return;
  rs.setSort(QStringLiteral("项目码,组码,单位"));
  if (runCheck(entrantCountCheck(readEntries(rs), m)).completed) finish();
}

void FrmBmCheck::CmdQnCheck_Click() {
  if (Option1->isChecked()) {
    ui::prompter().message(kCombinedAllowed);
    return;
  }
  db::Recordset& rs = loadForm<FrmApply>().Adodc1;
  if (rs.recordCount() == 0) return;
  rs.setSort(QStringLiteral("姓名"));
  if (runCheck(combinedEventCheck(readEntries(rs))).completed) finish();
}

}  // namespace chair
