/*
 * Shows one heat in nine labels that keep their proportions at whatever size the window has. The
 * constructor places the labels in twips and records that layout, and each resize event then
 * scales the labels from the record. Form_Load copies the desk's boxes and lets show0Texts compose
 * the wording, so edits made on the desk afterwards do not appear here. Escape and the close box
 * both end in closeEvent, which unloads the form.
 */
#include "check/FrmShow0.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include <array>

#include "check/FrmEntry.h"
#include "check/desk_heats.h"
#include "common/forms.h"
#include "common/proportional_layout.h"
#include "common/window_util.h"

namespace check {

namespace {

// The same skip words as the desk's main window, without its guard.
common::LayoutSettings showLayout() {
  // A control left out when the layout is recorded must be left out when it is applied, so both
  // lists are the same.
  common::LayoutSettings s;
  s.recordSkip = {QStringLiteral("mnu"), QStringLiteral("MSComm"), QStringLiteral("MNU"), QStringLiteral("CDg")};
  s.applySkip = s.recordSkip;
  s.noHeight = {QStringLiteral("Cmb"), QStringLiteral("Comb")};
  return s;
}

}  // namespace

FrmShow0::FrmShow0() {
  setObjectName(QStringLiteral("FrmShow0"));
  // Sizable, without a maximise button: it maximises itself when loaded.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  QFont font = QApplication::font();
  font.setFamilies(QStringList{QStringLiteral("楷体_GB2312")} + QApplication::font().families());
  font.setPointSize(48);
  struct Place {
    int left, top, width, height;
  };
  // Entry 0 is the heading. Lanes 1 to 4 run down the left column at 165 twips, lanes 5 to 8 down
  // the right at 5325.
  const Place places[9] = {{45, 90, 8850, 690},     {165, 1185, 4890, 930},  {165, 2715, 4890, 930},
                           {165, 4485, 4890, 930},  {165, 6135, 4890, 930},  {5325, 1185, 4770, 930},
                           {5325, 2715, 4770, 930}, {5325, 4485, 4770, 930}, {5325, 6135, 4770, 930}};
  for (int i = 0; i < 9; ++i) {
    Label1[i] = common::control<QLabel>(this, QStringLiteral("Label1(%1)").arg(i).toLatin1().constData(),
                                        {places[i].left, places[i].top, places[i].width, places[i].height});
    Label1[i]->setFont(font);
  }
  Label1[0]->setStyleSheet(QStringLiteral("color: #ff0000;"));
  resize(common::tw(10290), common::tw(7410));
  // Must come after the labels are placed and the window has its design size, since later scaling
  // starts from this state.
  common::layoutSave(this, showLayout());
}

void FrmShow0::Form_Load() {
  common::centreOnScreen(this);
  // The boxes' texts as they stand, edits not yet stored included.
  QString event, group, heat;
  std::array<QString, 8> names;
  // Without a loaded desk the texts stay empty, and the labels show only their fixed parts, such
  // as "1道:".
  if (const FrmEntry* desk = common::loadedForm<FrmEntry>()) {
    event = desk->TexXiang->text();
    group = desk->TexZu->text();
    heat = desk->TexXz->text();
    for (int k = 0; k < 8; ++k) names[k] = desk->TexName[k]->text();
  }
  const Show0Texts t = show0Texts(event, group, heat, names);
  Label1[0]->setText(t.heading);
  for (int n = 1; n <= 8; ++n) Label1[n]->setText(t.lanes[n - 1]);
  // The whole screen, also where no window manager maximises.
  if (const QScreen* screen = this->screen()) setGeometry(screen->availableGeometry());
  setWindowState(Qt::WindowMaximized);
  setWindowTitle(t.caption);
}

void FrmShow0::Form_Resize() { common::layoutApply(this, showLayout()); }

void FrmShow0::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void FrmShow0::closeEvent(QCloseEvent* event) {
  event->accept();
  common::unloadForm<FrmShow0>();
}

void FrmShow0::keyPressEvent(QKeyEvent* event) {
  // Over the whole screen its close box is easily out of reach.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace check
