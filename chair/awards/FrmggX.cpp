/*
 * Shows one heat as child labels and two coloured bars whose places come from awards::boardLayout.
 * The constructor creates them hidden, showTexts fills and reveals them, and a resize recomputes
 * the layout and puts it on the widgets through apply. The shared state is layout_: the last
 * layout is handed back as the starting point of the next, so fonts and sizes brought in by a big
 * window survive a later shrink. After a resize that was laid out, an open FrmGG is raised again.
 */
#include "chair/awards/FrmggX.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>

#include <cmath>

#include "chair/awards/FrmGG.h"
#include "chair/forms.h"
#include "chair/window_util.h"

namespace chair {

namespace {

// The named design font first; the program's Chinese families when it is absent.
QFont boardFont(const QString& family, double points) {
  QFont f = QApplication::font();
  QStringList families = f.families();
  if (!family.isEmpty()) families.prepend(family);
  f.setFamilies(families);
  // A size of 0 means none was asked for, and the application font's own size stays.
  if (points > 0) f.setPointSizeF(points);
  return f;
}

// Fifteen twips count as one pixel: 1000 twips give 66.67 and round to 67.
int px(double twips) { return static_cast<int>(std::lround(twips / 15.0)); }

void place(QWidget* w, const awards::RectTw& r) {
  // A negative width or height is cut to zero; left and top pass through as they are.
  w->setGeometry(px(r.left), px(r.top), std::max(0, px(r.width)), std::max(0, px(r.height)));
}

}  // namespace

FrmggX::FrmggX() {
  setWindowTitle(QStringLiteral("公告"));
  setObjectName(QStringLiteral("FrmggX"));
  // A display surface: showing it leaves the heat picker active.
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Qt holds back the resize event of a hidden widget until it is shown, so Form_Resize does not
  // run here while the label pointers are still null.
  resize(designSize());
  setAutoFillBackground(true);

  auto newLabel = [this](const QString& name, Qt::Alignment align) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    l->setAlignment(align | Qt::AlignVCenter);
    // A child hidden explicitly stays hidden when its parent is shown, so the board opens blank
    // until showTexts shows its controls.
    l->hide();
    return l;
  };
  Label1 = newLabel(QStringLiteral("Label1"), Qt::AlignHCenter);
  Label1->setText(QStringLiteral("比赛成绩公告"));
  Label1->setFont(boardFont(QStringLiteral("宋体"), 42));
  QPalette red = Label1->palette();
  red.setColor(QPalette::WindowText, QColor(255, 0, 0));
  Label1->setPalette(red);
  for (int k = 0; k < 4; ++k) LblRem[k] = newLabel(QStringLiteral("LblRem_%1").arg(k), Qt::AlignLeft);
  auto newLine = [this](const QString& name) {
    auto* f = new QFrame(this);
    f->setObjectName(name);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 255));
    f->setPalette(p);
    f->hide();
    return f;
  };
  Line1 = newLine(QStringLiteral("Line1"));
  Line2 = newLine(QStringLiteral("Line2"));
  const QString headings[7] = {QStringLiteral("名次"), QStringLiteral("道次"), QStringLiteral("号码"),
                               QStringLiteral("姓名"), QStringLiteral("单位"), QStringLiteral("成绩"),
                               QStringLiteral("备注")};
  for (int k = 0; k < 7; ++k) {
    Label2[k] = newLabel(QStringLiteral("Label2_%1").arg(k), Qt::AlignHCenter);
    Label2[k]->setText(headings[k]);
  }
  for (int i = 0; i < 8; ++i) {
    LblMc[i] = newLabel(QStringLiteral("LblMc_%1").arg(i), Qt::AlignHCenter);
    LblDc[i] = newLabel(QStringLiteral("LblDc_%1").arg(i), Qt::AlignHCenter);
    LblHm[i] = newLabel(QStringLiteral("LblHm_%1").arg(i), Qt::AlignHCenter);
    LblXm[i] = newLabel(QStringLiteral("LblXm_%1").arg(i), Qt::AlignHCenter);
    LblDw[i] = newLabel(QStringLiteral("LblDw_%1").arg(i), Qt::AlignHCenter);
    LblCj[i] = newLabel(QStringLiteral("LblCj_%1").arg(i), Qt::AlignLeft);
  }
  // Selector panels of the design: nothing shows or reads them.
  Frame1 = frame(this, "Frame1", QStringLiteral("附加选项"), {0, 0, 0, 0});
  Frame2 = frame(this, "Frame2", QString(), {0, 0, 0, 0});
  Frame1->hide();
  Frame2->hide();
  // At this point layout_ is the design layout: the labels get their sizes but stand at the origin
  // until a resize places them.
  apply();
}

void FrmggX::Form_Load() { centreOnScreen(this); }

QSize FrmggX::designSize() { return QSize(tw(8850), tw(6390)); }

// Takes the screen the board is on, else the primary one, else an assumed height of 768 pixels,
// which is 11520 twips.
int FrmggX::screenHeightTw() const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return s ? s->geometry().height() * 15 : 768 * 15;
}

// Frame1 and Frame2 are not in this list, so showTexts does not reveal them.
QList<QWidget*> FrmggX::boardControls() const {
  QList<QWidget*> all{Label1, Line1, Line2};
  for (QLabel* l : LblRem) all << l;
  for (QLabel* l : Label2) all << l;
  for (const auto* arr : {&LblMc, &LblDc, &LblHm, &LblXm, &LblDw, &LblCj})
    for (QLabel* l : *arr) all << l;
  return all;
}

void FrmggX::showTexts(const awards::BoardTexts& t) {
  Frame1->hide();
  Frame2->hide();
  for (int k = 0; k < 8; ++k) {
    LblXm[k]->setText(t.xm[k]);
    LblCj[k]->setText(t.cj[k]);
    LblDw[k]->setText(t.dw[k]);
    LblHm[k]->setText(t.hm[k]);
    LblMc[k]->setText(t.mc[k]);
    LblDc[k]->setText(t.dc[k]);
  }
  for (QWidget* w : boardControls()) w->show();
  for (int k = 0; k < 4; ++k) LblRem[k]->setText(t.rem[k]);
  // Rewritten for each heat, because the heading changes between place and points and would
  // otherwise keep the previous heat's word.
  Label2[0]->setText(t.firstHeading);
}

void FrmggX::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void FrmggX::Form_Resize() {
  const QRect outer = frameGeometry();
  // The outer frame is measured, title bar included: 600 by 480 pixels reach boardLayout as 9000
  // by 7200 twips.
  layout_ = awards::boardLayout(outer.width() * 15, outer.height() * 15, screenHeightTw(), layout_);
  // In a window that is too small the controls keep the places they had, and the picker is not
  // raised either.
  if (!layout_.laidOut) return;
  apply();
  // A closed bar stays closed: only an open one is brought back on top.
  if (FrmGG* bar = loadedForm<FrmGG>()) bar->raiseBar();
}

void FrmggX::apply() {
  const awards::BoardLayout& l = layout_;
  place(Label1, l.title);
  // Each bar is centred on its line: a line1Y of 1800 twips is pixel 120, so the 4-pixel bar
  // starts at 118.
  Line1->setGeometry(px(l.lineX1), px(l.line1Y) - 2, std::max(0, px(l.lineX2 - l.lineX1)), 4);
  Line2->setGeometry(px(l.lineX1), px(l.line2Y) - 1, std::max(0, px(l.lineX2 - l.lineX1)), 2);
  for (int k = 0; k < 4; ++k) {
    place(LblRem[k], l.rem[k]);
    // The size stays 0 until the first big layout, and until then the labels keep the font they
    // were created with.
    if (l.remFont > 0) LblRem[k]->setFont(boardFont(QString(), l.remFont));
  }
  for (int k = 0; k < 7; ++k) {
    place(Label2[k], l.heading[k]);
    if (l.headingFont > 0) Label2[k]->setFont(boardFont(QString(), l.headingFont));
  }
  // Each label column is paired with its own rectangles. All pairs have the same type, so the
  // compiler would not notice two columns swapped.
  const std::pair<const std::array<QLabel*, 8>*, const std::array<awards::RectTw, 8>*> lanes[] = {
      {&LblMc, &l.mc}, {&LblDc, &l.dc}, {&LblHm, &l.hm}, {&LblXm, &l.xm}, {&LblDw, &l.dw}, {&LblCj, &l.cj}};
  for (const auto& [labels, rects] : lanes)
    for (int i = 0; i < 8; ++i) {
      place((*labels)[i], (*rects)[i]);
      if (l.laneFont > 0) (*labels)[i]->setFont(boardFont(QString(), l.laneFont));
    }
}

void FrmggX::closeEvent(QCloseEvent* event) {
  event->accept();
  unloadForm<FrmggX>();
}

}  // namespace chair
