/*
 * Builds the heats of the next round from the qualifiers marked in the FrmSaici window.
 * Command1_Click carries the whole run: it checks the settings, reads the summary rows from that
 * window's recordset, arranges them by lane order and heat size, compares the heat numbers with
 * those in use, and appends the heats. The refusals all come before the append, so a run that is
 * turned down has added no heats and leaves the window open for another try. After a success the
 * check-in window is brought up on its later-round tab and this window unloads itself.
 */
#include "chair/qualification/FrmLQset.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "chair/forms.h"
#include "chair/heats/FrmJLB.h"
#include "chair/heats/heat_table.h"
#include "chair/qualification/FrmSaici.h"
#include "chair/qualification/qualifier_marking.h"
#include "chair/qualification/round_summary.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "platform/ui/prompter.h"

namespace chair {

using namespace qualification;

namespace {
// The boxes can be typed into, and NoInsert keeps typed text out of the list. Code that reads
// currentText must therefore expect values that are not among the items.
QComboBox* comboBox(QWidget* parent, const char* name, const TwRect& r, const QStringList& items) {
  auto* box = control<QComboBox>(parent, name, r);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->addItems(items);
  return box;
}
}  // namespace

// Builds and connects the controls only; the starting values are set in Form_Load.
FrmLQset::FrmLQset() {
  setWindowTitle(QStringLiteral("录取后的编组设置"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  resize(tw(6120), tw(4080));

  Label1 = label(this, "Label1", QString(), {240, 150, 5655, 300}, kRed);
  Label4 = label(this, "Label4", QStringLiteral("按"), {240, 630, 255, 255});
  Label2 = label(this, "Label2", QStringLiteral("每小组人数："), {540, 630, 1215, 255});
  Combo1 = comboBox(this, "Combo1", {1800, 585, 975, 300},
                    {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                     QStringLiteral("7"), QStringLiteral("8")});
  Label5 = label(this, "Label5", QStringLiteral("编组"), {2880, 630, 615, 255});
  Label3 = label(this, "Label3",
                 QStringLiteral("起始小组序号：（须给定一个比检录进程表中最大小组序号还要大的号码）"),
                 {240, 1050, 5655, 540}, kWrap);  // two lines of Noto Sans CJK
  Text1 = control<QLineEdit>(this, "Text1", {240, 1605, 1455, 300});
  Label6 = label(this, "Label6", QStringLiteral("属性"), {2040, 1650, 495, 255});
  Combo2 = comboBox(this, "Combo2", {2580, 1605, 1455, 300},
                    {QStringLiteral("次赛"), QStringLiteral("复赛"), QStringLiteral("决赛")});
  Frame1 = frame(this, "Frame1", QStringLiteral("编组原则"), {240, 2070, 5655, 855});
  // The three options share Frame1 as their parent, which is what makes Qt treat them as
  // exclusive: checking one clears the others.
  Option1 = control<QRadioButton>(Frame1, "Option1", {240, 390, 1575, 300}, QStringLiteral("随机抽签"));
  Option2 = control<QRadioButton>(Frame1, "Option2", {1980, 390, 1815, 300}, QStringLiteral("蛇形分组法"));
  Option3 = control<QRadioButton>(Frame1, "Option3", {3960, 390, 1455, 300}, QStringLiteral("按顺序"));
  Command1 = button(this, "Command1", QStringLiteral("确 定"), {1200, 3120, 1335, 420});
  Command2 = button(this, "Command2", QStringLiteral("关  闭"), {3360, 3120, 1335, 420});

  connect(Command1, &QPushButton::clicked, this, &FrmLQset::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &FrmLQset::Command2_Click);
}

FrmLQset::~FrmLQset() = default;

void FrmLQset::Form_Load() {
  centreOnScreen(this);
  // Indexes count from 0, so 4 is the fifth item and the heat size starts at "7".
  Combo1->setCurrentIndex(4);
  // No round is preselected: the text stays blank until the user picks or types one.
  Combo2->setCurrentIndex(-1);
  Combo2->clearEditText();
}

// Form_Load checks none of the options, so None is what a user who has not chosen yet gets, and
// the checks in Command1_Click receive it as such.
LaneOrder FrmLQset::laneOrder() const {
  if (Option1->isChecked()) return LaneOrder::Random;
  if (Option2->isChecked()) return LaneOrder::CentreOut;
  if (Option3->isChecked()) return LaneOrder::Sequential;
  return LaneOrder::None;
}

void FrmLQset::Command1_Click() {
  auto& p = ui::prompter();
  // The inputs are copied once, so the checks, the lane order and the heading all work from the
  // same values.
  const NextRoundSettings settings{Combo1->currentText(), Text1->text(), Combo2->currentText(), laneOrder()};
  if (const QString refusal = settingsRefusal(settings); !refusal.isEmpty()) {
    p.message(refusal);
    return;
  }
  // The size text is turned into a number only after settingsRefusal has let the settings through.
  const int size = readHeatSize(settings.size);
  FrmJLB& checkIn = loadForm<FrmJLB>();
  if (const QString refusal = heatSizeRefusal(settings.order, size); !refusal.isEmpty()) {
    p.message(refusal);
    return;
  }

  // The qualifiers as the round summary window shows them at this moment.
  FrmSaici* summary = loadedForm<FrmSaici>();
  SummaryTable table;
  if (summary) {
    // A mark still being edited in the summary grid is stored first, so that it counts; if that
    // fails, the run stops before reading.
    if (!summary->Adodc1.update()) {
      p.message(summary->Adodc1.lastError());
      return;
    }
    table = readSummary(summary->Adodc1);
  }
  // This also covers a summary window that is not loaded: the table then has no rows, the count is
  // 0, and the null `summary` is not used below.
  if (qualifierCount(table.rows) == 0) {
    p.message(QStringLiteral("尚没有录取任何选手！请先进行录取操作。"));
    return;
  }

  // A source set in `random` takes precedence, which makes the draw repeatable; otherwise a
  // freshly seeded one is used for this run.
  const QVector<int> lanes = laneOrderFor(settings.order, size, random ? random : heats::seededRandomSource());
  // Event and group are taken from the summary window's boxes as they read now, the round and the
  // start number from this window.
  const NextRoundHeading heading{summary->CmbXiang->currentText(), summary->CmbZu->currentText(), settings.round,
                                 settings.startNumber};
  const QVector<heats::NextRoundHeatRow> rows = buildNextRound(table.rows, lanes, heading);
  QString error;
  // A heat numbered like one already in the check-in tables, of the first
  // round or a later one, or in the statistics table, would be a second heat
  // under the same key at the desk, at the field and in the statistics table
  // (where adding it would offer to overwrite the other).
  const std::optional<QStringList> inUse = heatNumbersInUse(vz().connString, &error);
  // No value means that the tables could not be read. That is kept apart from an empty list, which
  // means that no number is taken yet.
  if (!inUse) {
    p.message(QStringLiteral("读取检录进程表失败，后续进程表没有改动：") + error);
    return;
  }
  if (const QString refusal = takenHeatNumberRefusal(rows, *inUse); !refusal.isEmpty()) {
    p.message(refusal);
    return;
  }
  if (!heats::appendNextRoundHeats(vz().connString, rows, &error)) {
    p.message(QStringLiteral("添加后续赛次失败，后续进程表没有改动：") + error);
    return;
  }
  // The heats were written through the connection string, not through this recordset, so the
  // check-in window has to query again to show them.
  common::requeryOrTell(checkIn.Adodc1);
  common::bringUp(&checkIn);
  // As a click on the later-round tab leaves the window.
  checkIn.TabStrip1->setCurrentIndex(1);
  // Called after the index is set, so the handler finds the later-round tab current.
  checkIn.TabStrip1_Click();
  p.message(QStringLiteral("已将录取结果添加到后续赛次进程表中，请查看检录进程表。"));
  // Kept last, so that no member is used once the window has been unloaded.
  unloadForm<FrmLQset>();
}

void FrmLQset::Command2_Click() { unloadForm<FrmLQset>(); }

// Closing from the title bar takes the same way out as Command2_Click.
void FrmLQset::closeEvent(QCloseEvent* event) {
  event->accept();
  unloadForm<FrmLQset>();
}

}  // namespace chair
