/*
 * Checks that layoutSave records each control's place as fractions of the window, in a tag on the
 * control, and that layoutApply turns those fractions back into geometry at the window's current
 * size. Most tests build the 600 by 400 Window below, save once, then resize and apply through its
 * resize(). Saving has to come first, since applying works from the tags. LayoutSettings steers
 * both passes: which names are left out, which values are set, and whether a guard window must be
 * visible.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/proportional_layout.h"

using common::layoutApply;
using common::layoutSave;
using common::LayoutSettings;

namespace {

// A window of the usual make: controls placed by hand, one inside a frame,
// a drop-down list, a menu-named control, one partly outside the window.
struct Window {
  // Has to stay the first member: the initialisers below run in order of declaration and hand &w
  // on as parent, and inFrame likewise needs frame to exist.
  QWidget w;
  QLabel* label1 = add<QLabel>(&w, "Label1", {30, 20, 100, 25});
  QGroupBox* frame = add<QGroupBox>(&w, "Frame1", {200, 100, 300, 200});
  QPushButton* inFrame = add<QPushButton>(frame, "Command1", {10, 30, 80, 25});
  // Height 0 makes add() leave the geometry unset; the constructor sets it from the size hint,
  // which depends on the style.
  QComboBox* combo = add<QComboBox>(&w, "CmbXiang", {50, 300, 150, 0});
  QLabel* menuNamed = add<QLabel>(&w, "xmnuFile", {5, 5, 40, 15});
  QLabel* outside = add<QLabel>(&w, "Label2", {-20, -10, 60, 30});
  QTableWidget* grid = add<QTableWidget>(&w, "DataGrid1", {300, 320, 250, 70});

  Window() {
    w.resize(600, 400);
    combo->setGeometry(50, 300, 150, combo->sizeHint().height());
  }
  // The parent owns the new control, so the raw pointers stay valid as long as the window does.
  // The object name is what the skip words are matched against.
  template <class T>
  static T* add(QWidget* parent, const char* name, QRect g) {
    auto* c = new T(parent);
    c->setObjectName(name);
    if (g.height() > 0) c->setGeometry(g);
    return c;
  }
  // Searches all levels, so the inner widgets of the table are compared too, each relative to its
  // own parent.
  QList<QRect> geometries() {
    QList<QRect> out;
    for (QWidget* c : w.findChildren<QWidget*>()) out << c->geometry();
    return out;
  }
  // The window does not re-lay itself out on a resize, so the apply pass is called by hand.
  void resize(int width, int height, const LayoutSettings& s = {}) {
    w.resize(width, height);
    layoutApply(&w, s);
  }
};

}  // namespace

TEST(ProportionalLayout, ScalesByTheWindowAndLeavesSkippedAndForeignWidgets) {
  Window win;
  const int comboHeight = win.combo->height();
  layoutSave(&win.w);
  EXPECT_FALSE(win.menuNamed->property(common::kLayoutTagProperty).isValid());
  const QList<QWidget*> controls = common::layoutControls(&win.w);
  // Skip words do not shorten this list: xmnuFile is in it although it got no tag. The table's
  // inner widgets are left out.
  EXPECT_EQ(controls, (QList<QWidget*>{win.label1, win.frame, win.inFrame, win.combo,
                                       win.menuNamed, win.outside, win.grid}));

  win.resize(1200, 800);
  // Left 30 of 600 is 0.05, and 0.05 of 1200 gives 60.
  EXPECT_EQ(win.label1->geometry(), QRect(60, 40, 200, 50));
  EXPECT_EQ(win.frame->geometry(), QRect(400, 200, 600, 400));
  EXPECT_EQ(win.inFrame->geometry(), QRect(20, 60, 160, 50));  // relative to its frame
  EXPECT_EQ(win.combo->geometry(), QRect(100, 600, 300, comboHeight));
  EXPECT_EQ(win.menuNamed->geometry(), QRect(5, 5, 40, 15));
  EXPECT_EQ(win.outside->geometry(), QRect(-40, -20, 120, 60));
  EXPECT_EQ(win.grid->geometry(), QRect(600, 640, 500, 140));
}

TEST(ProportionalLayout, ManyResizesAndBackGiveTheSamePlaces) {
  Window win;
  const QList<QRect> before = win.geometries();
  layoutSave(&win.w);
  auto* rng = QRandomGenerator::global();
  for (int i = 0; i < 200; ++i) win.resize(rng->bounded(1, 2000), rng->bounded(1, 1500));
  // At this size 0.05 of the width rounds to 0, so the way back works only because places come
  // from the tags and not from the current geometry.
  win.resize(1, 1);  // minimised
  win.resize(600, 400);
  EXPECT_EQ(win.geometries(), before);
}

TEST(ProportionalLayout, GuardHiddenMovesNothing) {
  Window win;
  QWidget mainWindow;
  layoutSave(&win.w);
  LayoutSettings s;
  s.guarded = true;
  s.guard = &mainWindow;
  const QList<QRect> before = win.geometries();
  // mainWindow has not been shown yet, so the pass must stop before moving anything.
  win.resize(900, 700, s);
  EXPECT_EQ(win.geometries(), before);

  mainWindow.show();
  win.resize(1200, 800, s);
  EXPECT_EQ(win.label1->geometry(), QRect(60, 40, 200, 50));

  s.guard = nullptr;  // a guarded window whose main window is gone stays put
  win.resize(600, 400, s);
  EXPECT_EQ(win.label1->geometry(), QRect(60, 40, 200, 50));
}

TEST(ProportionalLayout, SkipWordsAreCaseSensitiveAndPerSide) {
  Window win;
  auto* upper = Window::add<QLabel>(&win.w, "MnuFile", {10, 10, 50, 20});
  auto* timer = Window::add<QLabel>(&win.w, "Timer1", {20, 10, 50, 20});
  LayoutSettings s;
  // Appended, so the default words such as "mnu" stay in force; the assignment to recordSkip
  // further down replaces them.
  s.recordSkip << "Tim";
  layoutSave(&win.w, s);
  win.resize(1200, 800, s);
  EXPECT_EQ(upper->geometry(), QRect(20, 20, 100, 40));  // "mnu" does not skip "Mnu"
  EXPECT_EQ(timer->geometry(), QRect(20, 10, 50, 20));   // never tagged

  Window other;
  auto* named = Window::add<QLabel>(&other.w, "MnuFile", {10, 10, 50, 20});
  LayoutSettings reravi;
  reravi.recordSkip = {"Mnu", "MSComm", "MNU", "CDg"};
  reravi.applySkip = {"Label1"};  // tagged, but left alone on re-applying
  layoutSave(&other.w, reravi);
  other.resize(1200, 800, reravi);
  EXPECT_EQ(named->geometry(), QRect(10, 10, 50, 20));
  EXPECT_EQ(other.label1->geometry(), QRect(30, 20, 100, 25));
  EXPECT_EQ(other.menuNamed->geometry(), QRect(10, 10, 80, 30));  // "mnu" not skipped here
}

TEST(ProportionalLayout, NoHeightWordsValueSelectionAndTheAfterPass) {
  Window win;
  layoutSave(&win.w);
  LayoutSettings s;
  // Label1 doubles in width but keeps its height of 25, while the grid, whose name lacks the word,
  // grows from 70 to 140.
  s.noHeight << "Label";
  // Left values stay as they are, 30 and 300, while top and width still double.
  s.applyLeft = false;
  QWidget* seen = nullptr;
  s.after = [&](QWidget* w) { seen = w; };
  win.resize(1200, 800, s);
  EXPECT_EQ(win.label1->geometry(), QRect(30, 40, 200, 25));
  EXPECT_EQ(win.grid->geometry(), QRect(300, 640, 500, 140));
  EXPECT_EQ(seen, &win.w);
}

TEST(ProportionalLayout, TagTextReadsBackWhateverTheLocale) {
  const QLocale before;
  // German writes a decimal comma, which would show up in the text if the formatter followed the
  // default locale.
  QLocale::setDefault(QLocale(QLocale::German));
  const common::LayoutTag t{-0.05f, 0.125f, 1.5f, 0.0000123f};
  const QString text = common::formatLayoutTag(t);
  // Put back before the first check, so that a failing ASSERT cannot leave later tests in German.
  QLocale::setDefault(before);
  EXPECT_FALSE(text.contains(','));
  EXPECT_TRUE(text.startsWith("-0.05"));
  // The order is left+top=width|height; the reader must refuse a missing value or swapped
  // separators, as in the bad texts below.
  EXPECT_LT(text.indexOf('+'), text.indexOf('='));
  EXPECT_LT(text.indexOf('='), text.indexOf('|'));
  const auto back = common::readLayoutTag(text);
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->left, -0.05f);
  EXPECT_FLOAT_EQ(back->top, 0.125f);
  EXPECT_FLOAT_EQ(back->width, 1.5f);
  EXPECT_NEAR(back->height, 0.0000123f, 1e-8);

  for (const char* bad : {"", "0.1+0.2=0.3", "0.1=0.2+0.3|0.4", "0.1+0.2|0.3=0.4"})
    EXPECT_FALSE(common::readLayoutTag(bad)) << bad;
}

TEST(ProportionalLayout, ControlsOfAMainWindowAndOfLaidOutFrames) {
  QMainWindow mw;
  mw.setMenuBar(new QMenuBar);
  mw.menuBar()->addMenu("文件(&F)");
  auto* central = new QWidget;
  mw.setCentralWidget(central);
  mw.resize(800, 600);
  auto* label = Window::add<QLabel>(central, "Label1", {40, 30, 100, 20});
  auto* box = Window::add<QGroupBox>(central, "Frame1", {400, 300, 200, 100});
  // Placed by the layout of its frame, so it must not be listed as a control: scaling it would
  // work against that layout.
  auto* managed = new QLabel("x", box);
  auto* lay = new QVBoxLayout(box);
  lay->addWidget(managed);
  auto* grid = Window::add<QTableWidget>(central, "DataGrid1", {0, 100, 300, 200});

  EXPECT_EQ(common::layoutRoot(&mw), central);
  EXPECT_EQ(common::layoutControls(&mw), (QList<QWidget*>{label, box, grid}));

  // Recorded while hidden, as windows do when they are built: the central
  // widget is measured at its laid-out size, below the menu bar.
  layoutSave(&mw);
  // Read after layoutSave, which brings the hidden window's central widget to its laid-out size.
  const QSize start = central->size();
  EXPECT_EQ(start.width(), 800);
  EXPECT_LT(start.height(), 600);
  EXPECT_GT(start.height(), 500);
  mw.show();
  mw.resize(1600, 1200);
  // Lets the main window lay out its central widget, whose new size the apply pass scales by.
  QApplication::processEvents();
  const QSize now = central->size();
  layoutApply(&mw);
  EXPECT_EQ(label->x(), qRound(40.0 * now.width() / start.width()));
  // The menu bar does not grow with the window, so the height factor is not exactly 2: with a bar
  // 20 high, 580 becomes 1180 and top 30 becomes 61.
  EXPECT_EQ(label->y(), qRound(30.0 * now.height() / start.height()));
  mw.resize(800, 600);
  QApplication::processEvents();
  layoutApply(&mw);
  EXPECT_EQ(label->geometry(), QRect(40, 30, 100, 20));
}
