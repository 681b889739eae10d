/*
 * Paints a frameless splash and runs its two buttons, each a pair of labels at one spot: a normal
 * one and a highlighted one. A mouse move over the normal label swaps in the highlighted one,
 * which alone answers clicks, and a move over the window or Label1 swaps both back. The labels'
 * mouse events come through eventFilter(), the window's own through mouseMoveEvent(). Enter runs
 * the callback given at construction and gives up the splash only if that returns a visible
 * window.
 */
#include "common/FrmDL.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "platform/ui/app_setup.h"

namespace common {

namespace {
// Fifteen twips make one pixel and the division drops the remainder: 11415 by 5895 twips gives a
// window of 761 by 393 pixels.
constexpr int tw(int twips) { return twips / 15; }

// The pictures of the two buttons, drawn rather than shipped as files.
QPixmap buttonPicture(const QString& text, int width, int height, bool lit) {
  QPixmap pm(width, height);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, height);
  if (lit) {
    g.setColorAt(0, QColor(255, 196, 80));
    g.setColorAt(1, QColor(230, 120, 20));
  } else {
    g.setColorAt(0, QColor(250, 250, 250));
    g.setColorAt(1, QColor(205, 215, 230));
  }
  QPainterPath path;
  path.addRoundedRect(QRectF(1, 1, width - 2, height - 2), 8, 8);
  p.fillPath(path, g);
  p.setPen(QPen(lit ? QColor(160, 70, 0) : QColor(90, 110, 150), 1.5));
  p.drawPath(path);
  QFont f = p.font();
  f.setPixelSize(height / 2);
  f.setBold(true);
  p.setFont(f);
  p.setPen(lit ? Qt::white : QColor(30, 50, 110));
  p.drawText(QRect(0, 0, width, height), Qt::AlignCenter, text);
  return pm;
}

// Place and size are in twips here, while the pixmap is in pixels already, so callers convert its
// size with tw() first.
QLabel* picture(QWidget* parent, const char* name, const QPixmap& pm, int left, int top, int width,
                int height) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setPixmap(pm);
  l->setGeometry(tw(left), tw(top), tw(width), tw(height));
  l->setMouseTracking(true);
  return l;
}
}  // namespace

FrmDL::FrmDL(const QString& title, const QString& station, std::function<QWidget*()> enter,
             std::function<void()> exit)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint),
      title_(title),
      station_(station),
      enter_(std::move(enter)),
      exit_(std::move(exit)) {
  setObjectName("FrmDL");
  setFixedSize(tw(11415), tw(5895));
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);

  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(tw(6480), tw(2520), tw(4215), tw(2775));
  Label1->setAutoFillBackground(true);
  QPalette white = Label1->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::white);
  Label1->setPalette(white);
  Label1->setMouseTracking(true);

  const QString enterText = QStringLiteral("进 入"), exitText = QStringLiteral("退 出");
  // The highlighted labels are made before the normal ones: later siblings lie on top, so at the
  // start Image1 (109 pixels wide) covers Image2 (107) without a call to hide().
  Image2 = picture(this, "Image2", buttonPicture(enterText, tw(1605), tw(540), true), 6960, 3360, 1605, 540);
  Image1 = picture(this, "Image1", buttonPicture(enterText, tw(1635), tw(540), false), 6960, 3360, 1635, 540);
  Image4 = picture(this, "Image4", buttonPicture(exitText, tw(1605), tw(540), true), 8760, 3360, 1605, 540);
  Image3 = picture(this, "Image3", buttonPicture(exitText, tw(1605), tw(540), false), 8760, 3360, 1605, 540);
  for (QLabel* l : {Label1, Image1, Image2, Image3, Image4}) {
    l->installEventFilter(this);
    l->setCursor(l == Label1 ? Qt::ArrowCursor : Qt::PointingHandCursor);
  }
  Label1->setCursor(Qt::ArrowCursor);
}

void FrmDL::Form_Load() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // The screen's own left and top are added because a primary screen need not start at 0,0; a
  // width of 1920 puts the splash 579 pixels from its left edge.
  const QRect area = screen->geometry();
  move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void FrmDL::Form_MouseMove() {
  Image1->show();
  Image3->show();
  Image2->hide();
  Image4->hide();
}

void FrmDL::Label1_MouseMove() { Form_MouseMove(); }

void FrmDL::Image1_MouseMove() {
  Image1->hide();
  Image2->show();
}

void FrmDL::Image3_MouseMove() {
  Image3->hide();
  Image4->show();
}

// Uses deleteLater() rather than delete, as this can run inside eventFilter() for a child label
// that must outlive the event. The wait cursor is taken off whether or not the main window came
// up.
void FrmDL::Image2_Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QWidget* main = enter_ ? enter_() : nullptr;
  // The splash stays, and enter can be tried again, until the main window shows.
  if (main && main->isVisible()) {
    hide();
    deleteLater();
  }
  QApplication::restoreOverrideCursor();
}

void FrmDL::Image4_Click() {
  ui::removeSkin();
  if (exit_)
    exit_();
  else
    QCoreApplication::exit(0);
}

bool FrmDL::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    if (watched == Label1) Label1_MouseMove();
    else if (watched == Image1) Image1_MouseMove();
    else if (watched == Image3) Image3_MouseMove();
    // Handled here: a label passes an unhandled move on to the window, whose
    // own move handler would undo the highlight at once.
    return watched == Label1 || watched == Image1 || watched == Image2 || watched == Image3 ||
           watched == Image4;
  }
  // Only the highlighted labels take a release, since a move over a normal one has already hidden
  // it.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == Image2) {
      Image2_Click();
      return true;
    }
    if (watched == Image4) {
      Image4_Click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FrmDL::keyPressEvent(QKeyEvent* event) {
  const bool enterKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Keypad Enter arrives with KeypadModifier set, so that bit is masked off; Enter with Ctrl,
  // Shift or Alt goes to the base class.
  if (enterKey && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    Image2_Click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FrmDL::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  activateWindow();
  setFocus(Qt::ActiveWindowFocusReason);
}

void FrmDL::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  Form_MouseMove();
}

void FrmDL::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, width(), height());
  g.setColorAt(0, QColor(18, 60, 140));
  g.setColorAt(1, QColor(40, 140, 200));
  p.fillRect(rect(), g);
  // A running track sweeping across the picture.
  p.setPen(QPen(QColor(255, 255, 255, 60), 3));
  // Six nested arcs share one centre: each step moves in 14 pixels and loses 28 in width and
  // height, from 800 by 346 down to 660 by 206. Angles count in sixteenths of a degree, so 180 *
  // 16 draws the upper half.
  for (int i = 0; i < 6; ++i)
    p.drawArc(QRect(-tw(3000) + i * 14, tw(3600) + i * 14, tw(12000) - i * 28, tw(5200) - i * 28), 0, 180 * 16);
  QFont f = p.font();
  f.setPixelSize(tw(700));
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(tw(480), tw(600), tw(10500), tw(1000)), Qt::AlignLeft | Qt::AlignVCenter, title_);
  f.setPixelSize(tw(420));
  f.setBold(false);
  p.setFont(f);
  p.drawText(QRect(tw(480), tw(1600), tw(6000), tw(700)), Qt::AlignLeft | Qt::AlignVCenter, station_);
}

}  // namespace common
