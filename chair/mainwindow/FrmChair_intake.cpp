// The main window's results intake: the column of buttons beside the
// statistics grid and the eight-lane panel under it.
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "chair/entries/FrmApply.h"
#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/mainwindow/heat_add.h"
#include "chair/meet/FrmXiang.h"
#include "chair/meet/catalogue.h"
#include "chair/messaging/result_sheet_lanes.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "common/plain_number.h"
#include "platform/text/basic.h"
#include "platform/db/recordset_model.h"
#include "platform/ui/prompter.h"

namespace chair {

namespace {
constexpr int kLaneLeft = 1200;
constexpr int kLaneWidth = 1700;
constexpr int kCaptionTop = 4440;
constexpr int kRowTop = 4820;
constexpr int kRowStep = 350;
constexpr int kRowHeight = 330;

QLineEdit* laneBox(QWidget* parent, const QString& name, int lane, int row) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  placeTw(box, kLaneLeft + lane * kLaneWidth, kRowTop + row * kRowStep, kLaneWidth - 40, kRowHeight);
  return box;
}

// Each lane box gets the name of its control array and its index: TexName(0).
QString arrayName(const char* base, int k) {
  return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(k);
}
}  // namespace

void FrmChair::buildIntake(QWidget* central) {
  // The grid band's column of buttons under the data control.
  const struct {
    QPushButton** slot;
    const char* name;
    const char* caption;
  } buttons[] = {{&CmdPaixu, "CmdPaixu", "排序"}, {&CmdXiao, "CmdXiao", "收缩"},
                 {&CmdAdd, "CmdAdd", "添加"},     {&CmdDel, "CmdDel", "删除"},
                 {&CmdDao, "CmdDao", "导出"},     {&CmdView, "CmdView", "预览"},
                 {&Command7, "Command7", "打印"}};
  int top = 480;
  for (const auto& b : buttons) {
    *b.slot = button(central, b.name, QString::fromUtf8(b.caption), {300, top, 1320, 480});
    top += 540;
  }

  // The lane panel: lane numbers, then the rows 姓名, 单位, 编码, 成绩, 名次.
  LabDaoCaption = label(central, "LabDaoCaption", QStringLiteral("赛道"), {120, kCaptionTop + 40, 1000, 330});
  LabNameCaption = label(central, "LabNameCaption", QStringLiteral("姓名"), {120, kRowTop + 30, 1000, 300});
  LabUnitCaption = label(central, "LabUnitCaption", QStringLiteral("单位"), {120, kRowTop + kRowStep + 30, 1000, 300});
  LabNumbCaption = label(central, "LabNumbCaption", QStringLiteral("编码"), {120, kRowTop + 2 * kRowStep + 30, 1000, 300});
  LabScodeCaption = label(central, "LabScodeCaption", QStringLiteral("成绩"), {120, kRowTop + 3 * kRowStep + 30, 1000, 300});
  LabSortCaption = label(central, "LabSortCaption", QStringLiteral("名次"), {120, kRowTop + 4 * kRowStep + 30, 1000, 300});

  QFont laneFont = font();
  laneFont.setPointSize(14);
  laneFont.setBold(true);
  QFont nameFont = font();
  nameFont.setBold(true);
  for (int k = 0; k < 8; ++k) {
    LabDao[k] = new QLabel(QString::number(k + 1), central);
    LabDao[k]->setObjectName(arrayName("LabDao", k));
    placeTw(LabDao[k], kLaneLeft + k * kLaneWidth, kCaptionTop, kLaneWidth - 40, 380);
    LabDao[k]->setAlignment(Qt::AlignCenter);
    LabDao[k]->setFont(laneFont);
    LabDao[k]->setStyleSheet(QStringLiteral("color: red;"));

    TexName[k] = laneBox(central, arrayName("TexName", k), k, 0);
    TexName[k]->setAlignment(Qt::AlignCenter);
    TexName[k]->setFont(nameFont);
    TexName[k]->setStyleSheet(QStringLiteral("color: blue;"));
    TexUnit[k] = laneBox(central, arrayName("TexUnit", k), k, 1);
    TexUnit[k]->setStyleSheet(QStringLiteral("background-color: #ffffe0;"));
    TexNumb[k] = laneBox(central, arrayName("TexNumb", k), k, 2);
    TexScode[k] = laneBox(central, arrayName("TexScode", k), k, 3);
    TexScode[k]->setStyleSheet(QStringLiteral("background-color: #ffffe0;"));
    TexSort[k] = laneBox(central, arrayName("TexSort", k), k, 4);
    TexSort[k]->setAlignment(Qt::AlignCenter);
  }

  // One line of heat number, event, group and round, then the two buttons.
  const int line = kRowTop + 5 * kRowStep + 100;
  LabXz = label(central, "LabXz", QStringLiteral("当前小组序号"), {120, line + 30, 1100, 300});
  TexXz = control<QLineEdit>(central, "TexXz", {1240, line, 1200, 360});
  LabXiang = label(central, "LabXiang", QStringLiteral("项目"), {2640, line + 30, 500, 300});
  TexXiang = control<QLineEdit>(central, "TexXiang", {3140, line, 1400, 360});
  CmbXiang = control<QComboBox>(central, "CmbXiang", {4560, line, 1700, 360});
  LabZu = label(central, "LabZu", QStringLiteral("分组"), {6440, line + 30, 500, 300});
  TexZu = control<QLineEdit>(central, "TexZu", {6940, line, 1400, 360});
  CmbZu = control<QComboBox>(central, "CmbZu", {8360, line, 1700, 360});
  LabProp = label(central, "LabProp", QStringLiteral("属性"), {10240, line + 30, 500, 300});
  CmbProp = control<QComboBox>(central, "CmbProp", {10740, line, 1600, 360});
  for (QComboBox* box : {CmbXiang, CmbZu, CmbProp}) box->setEditable(true);
  CmbProp->addItems({QStringLiteral("预赛"), QStringLiteral("复赛"), QStringLiteral("决赛")});
  CmbProp->setCurrentIndex(-1);
  CmbProp->setEditText(QString());

  CmdPass = button(central, "CmdPass", QStringLiteral("添加到统计表"), {4000, line + 480, 2400, 420});
  Command6 = button(central, "Command6", QStringLiteral("清  除"), {7000, line + 480, 1600, 420});

  // Picking an entry fills the box; typing in the list's own text does not.
  connect(CmbXiang, &QComboBox::activated, this, &FrmChair::CmbXiang_Click);
  connect(CmbZu, &QComboBox::activated, this, &FrmChair::CmbZu_Click);
  connect(CmdView, &QPushButton::clicked, this, &FrmChair::CmdView_Click);
  connect(Command6, &QPushButton::clicked, this, &FrmChair::Command6_Click);
  connect(CmdPass, &QPushButton::clicked, this, &FrmChair::CmdPass_Click);
  for (int k = 0; k < 8; ++k)
    connect(TexScode[k], &QLineEdit::textEdited, this, [this, k] { TexScode_Change(k); });
  connect(TexXiang, &QLineEdit::textEdited, this, &FrmChair::TexXiang_Change);
  connectTableTools();
}

LanePanel FrmChair::lanePanel() const {
  LanePanel p;
  p.heat = TexXz->text();
  p.event = TexXiang->text();
  p.group = TexZu->text();
  p.round = CmbProp->currentText();
  for (int k = 0; k < 8; ++k) {
    p.name[k] = TexName[k]->text();
    p.result[k] = TexScode[k]->text();
    p.unit[k] = TexUnit[k]->text();
    p.bib[k] = TexNumb[k]->text();
    p.place[k] = TexSort[k]->text();
  }
  return p;
}

void FrmChair::setLanePanel(const LanePanel& p) {
  placedEvent_ = p.event;
  TexXz->setText(p.heat);
  TexXiang->setText(p.event);
  TexZu->setText(p.group);
  CmbProp->setEditText(p.round);
  for (int k = 0; k < 8; ++k) {
    TexName[k]->setText(p.name[k]);
    TexScode[k]->setText(p.result[k]);
    TexUnit[k]->setText(p.unit[k]);
    TexNumb[k]->setText(p.bib[k]);
    TexSort[k]->setText(p.place[k]);
  }
}

QString FrmChair::spIDtoUnit(const QString& ID) {
  FrmApply* entries = loadedForm<FrmApply>();
  return entries ? chair::spIDtoUnit(entries->Adodc1, ID) : QString();
}

QString FrmChair::spIDtoName(const QString& ID) {
  FrmApply* entries = loadedForm<FrmApply>();
  return entries ? chair::spIDtoName(entries->Adodc1, ID) : QString();
}

void FrmChair::CmbXiang_Click() {
  TexXiang->setText(CmbXiang->currentText());
  TexXiang_Change();
}

void FrmChair::CmbZu_Click() { TexZu->setText(CmbZu->currentText()); }

void FrmChair::Command6_Click() {
  LanePanel p = lanePanel();
  clearLanePanel(p);
  setLanePanel(p);
}

void FrmChair::CmdView_Click() {
  if (!AdcMModel || AdcMModel->selectedCount() != 1) {
    ui::prompter().message(QStringLiteral("须一次选定一行进行预览！"));
    return;
  }
  const QString heat = basic::Trim(AdcM.value(0).toString());
  if (ui::prompter().question(previewQuestion(heat), QStringLiteral("消息确认")) != ui::Answer::Yes) return;
  QVariantList row;
  for (int c = 0; c < AdcM.fieldCount(); ++c) row << AdcM.value(c);
  setLanePanel(lanePanelFromRow(row));
}

std::optional<common::PlaceOrder> FrmChair::placeOrder(const QString& event, QString* stop,
                                                      const QString& consequence) {
  return placeOrderOf(loadForm<FrmXiang>().Adodc1, event, stop, consequence);
}

// Places are those of the results beside them, as the place rule gives
// them in the event's order; a place typed after the last result changed (a
// photo decision splitting a tie) is the official's and stays as typed.
void FrmChair::TexScode_Change(int) { placeLanes(); }

// An event whose capacity is no number has no order: its lanes get no place
// (told when the event is typed or picked).
void FrmChair::placeLanes() {
  placedEvent_ = TexXiang->text();
  std::array<QString, 8> results;
  for (int k = 0; k < 8; ++k) results[k] = TexScode[k]->text();
  const std::optional<common::PlaceOrder> order = placeOrder(placedEvent_);
  const std::array<QString, 8> places = order ? messaging::lanePlaces(results, *order) : std::array<QString, 8>{};
  for (int k = 0; k < 8; ++k) TexSort[k]->setText(places[k]);
}

// Results typed before their event were placed in another event's order:
// they are placed again when the event turns the order round. An event of
// the same order leaves the places, the official's among them, as they are.
void FrmChair::TexXiang_Change() {
  QString stop;
  const std::optional<common::PlaceOrder> order =
      placeOrder(TexXiang->text(), &stop, QStringLiteral("本组成绩不能排名次，请在项目窗口中改正！"));
  if (!order) ui::prompter().message(stop);
  const bool turned = order != placeOrder(placedEvent_);
  placedEvent_ = TexXiang->text();
  bool anyResult = false;
  for (QLineEdit* box : TexScode) anyResult = anyResult || common::readPlainNumber(box->text()).value_or(0) > 0;
  if (turned && anyResult) placeLanes();
}

void FrmChair::CmdPass_Click() {
  LanePanel p = lanePanel();
  addHeatToTable(AdcM, p, vz().qnConnString);
  setLanePanel(p);
}

}  // namespace chair
