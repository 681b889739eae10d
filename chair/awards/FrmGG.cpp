#include "chair/awards/FrmGG.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "chair/awards/FrmggX.h"
#include "chair/awards/board_logic.h"
#include "chair/forms.h"
#include "chair/mainwindow/heat_row.h"
#include "chair/vozer_module.h"
#include "chair/window_util.h"
#include "platform/db/recordset.h"
#include "platform/text/basic.h"
#include "platform/ui/prompter.h"
#include "platform/ui/window_rules.h"

namespace chair {

namespace {

const QString kHeatTable = QStringLiteral("比赛进程");
const QString kNoSelection = QStringLiteral("请在左边下拉列表中选择要公告的竞赛小组");
const QString kUnreadable = QStringLiteral("比赛进程表无法读取：");
constexpr qint64 kOwnRepaintMs = 300;
constexpr int kCaptionPadding = 8;

// The heat number is compared as a value: "07" and 7 are one heat.
bool sameHeat(const QVariant& stored, const QString& number) {
  if (stored.isNull()) return false;
  const QString s = basic::Trim(stored.toString());
  const QString n = basic::Trim(number);
  if (s == n) return true;
  bool okS = false, okN = false;
  const double a = s.toDouble(&okS), b = n.toDouble(&okN);
  return okS && okN && a == b;
}

bool openHeats(db::Recordset& rs) {
  if (rs.open(vz().connString, kHeatTable, db::LockMode::ReadOnly)) return true;
  ui::prompter().message(kUnreadable + rs.lastError(), ui::MessageKind::Warning);
  return false;
}

}  // namespace

FrmGG::FrmGG() {
  setObjectName(QStringLiteral("FrmGG"));
  // No title bar, not in the task bar.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setAutoFillBackground(true);
  CmbxiaozuHao = control<QComboBox>(this, "CmbxiaozuHao", {0, 0, 3795, 300});
  CmbxiaozuHao->setEditable(true);
  CmbxiaozuHao->setInsertPolicy(QComboBox::NoInsert);
  Command1 = button(this, "Command1", QStringLiteral("公告"), {3810, 0, 555, 285});
  Command2 = button(this, "Command2", QStringLiteral("轮显"), {4350, 0, 555, 285});
  Command3 = button(this, "Command3", QStringLiteral("关闭"), {4890, 0, 555, 285});
  fitControls();
  // Interval 0 means stopped: a Qt timer of interval 0 would fire without pause.
  Timer1.setSingleShot(false);
  connect(Command1, &QPushButton::clicked, this, &FrmGG::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &FrmGG::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &FrmGG::Command3_Click);
  connect(&Timer1, &QTimer::timeout, this, &FrmGG::Timer1_Timer);
}

void FrmGG::fitControls() {
  // The design's 19 pixels are too short for the program's fonts: the bar
  // takes the height its list and buttons need, and each button the width
  // of its caption; the drag strip stays right of the last button.
  int height = tw(285);
  for (QWidget* w : {static_cast<QWidget*>(CmbxiaozuHao), static_cast<QWidget*>(Command1),
                     static_cast<QWidget*>(Command2), static_cast<QWidget*>(Command3)})
    height = std::max(height, w->sizeHint().height());
  CmbxiaozuHao->resize(CmbxiaozuHao->width(), height);
  int left = Command1->x();
  for (QPushButton* b : {Command1, Command2, Command3}) {
    const int width = std::max(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 2 * kCaptionPadding);
    b->setGeometry(left, 0, width, height);
    left += width;
  }
  setFixedSize(left + tw(5700) - tw(4890 + 555), height);
}

void FrmGG::Form_Load() {
  // Centred, unless it would cover the board's rows there.
  if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    QRect board;
    if (FrmggX* shown = loadedForm<FrmggX>()) {
      board = shown->frameGeometry();
    } else {
      const QSize design = FrmggX::designSize().grownBy(ui::usualFrame());
      const QRect area = screen->availableGeometry();
      board = QRect(area.left() + (area.width() - design.width()) / 2,
                    area.top() + (area.height() - design.height()) / 2, design.width(), design.height());
    }
    move(awards::barPlace(screen->availableGeometry(), size(), board));
  }
  db::Recordset rs;
  if (!openHeats(rs)) return;
  const int heat = chair::heatrow::kHeat, event = heatrow::kEvent, group = heatrow::kGroup,
            round = heatrow::kRound;
  QStringList entries;
  for (rs.moveFirst(); !rs.eof(); rs.moveNext())
    entries << awards::heatListEntry(rs.value(heat), rs.value(event), rs.value(group), rs.value(round));
  CmbxiaozuHao->addItems(entries);
  CmbxiaozuHao->setCurrentIndex(-1);
}

bool FrmGG::ggShow() {
  const int index = CmbxiaozuHao->currentIndex();
  if (index < 0 || CmbxiaozuHao->currentText() != CmbxiaozuHao->itemText(index)) {
    ui::prompter().message(kNoSelection);
    return false;
  }
  const QString number = awards::heatNumberOfEntry(CmbxiaozuHao->itemText(index));
  // Read before the board is touched: an unreadable table leaves it as it was.
  db::Recordset rs;
  if (!openHeats(rs)) return false;
  std::optional<QVariantList> row;
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
    if (!sameHeat(rs.value(heatrow::kHeat), number)) continue;
    QVariantList values;
    values.reserve(rs.fieldCount());
    for (int c = 0; c < rs.fieldCount(); ++c) values << rs.value(c);
    row = std::move(values);
    break;
  }
  rs.close();
  // The board comes to the front without taking the activation: the bar
  // keeps it, so the next heat can be picked at once.
  FrmggX& board = loadForm<FrmggX>();
  common::bringUp(&board, false);
  board.showTexts(awards::boardTexts(number, row));
  raiseBar();
  return true;
}

void FrmGG::raiseBar() {
  raisePending_ = false;
  lastRaise_.start();
  raise();
  activateWindow();
}

void FrmGG::Command1_Click() {
  ggShow();
  Timer1.stop();
}

void FrmGG::Command2_Click() {
  const std::optional<QString> answer = ui::prompter().input(
      QStringLiteral("请输入轮流显示的时间间隔（以秒为单位）："), QStringLiteral("5"), QStringLiteral("轮显时间"));
  const std::optional<int> seconds = awards::rotationSeconds(answer);
  if (!seconds) {
    ui::prompter().message(awards::kIntervalRefused);
    return;
  }
  vz().rotateSeconds = *seconds;
  if (*seconds == 0)
    Timer1.stop();
  else
    Timer1.start(*seconds * 1000);
}

void FrmGG::Command3_Click() { unloadForm<FrmGG>(); }

void FrmGG::Timer1_Timer() {
  const int next = awards::nextRotationIndex(CmbxiaozuHao->currentIndex(), CmbxiaozuHao->count());
  if (next < 0) return;
  CmbxiaozuHao->setCurrentIndex(next);
  ggShow();
}

void FrmGG::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // Uncovered: raise once, after the paint, and not again for the repaint
  // that the raise itself causes.
  if (raisePending_ || (lastRaise_.isValid() && lastRaise_.elapsed() < kOwnRepaintMs)) return;
  raisePending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (raisePending_) raiseBar();
  });
}

void FrmGG::mousePressEvent(QMouseEvent* event) {
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  dragging_ = true;
  grab_ = event->position().toPoint();
}

void FrmGG::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  move(pos() + event->position().toPoint() - grab_);
}

void FrmGG::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void FrmGG::closeEvent(QCloseEvent* event) {
  event->accept();
  unloadForm<FrmGG>();
}

}  // namespace chair
