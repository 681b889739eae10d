// Where the chair's other windows open and who owns them, and the keys the
// splash and the help page answer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QTest>

#include "chair/forms.h"
#include "chair/mainwindow/FrmChair.h"
#include "chair/meet/FrmHelp.h"
#include "chair/meet/FrmUnit.h"
#include "chair/netentry/FrmNetS.h"
#include "common/FrmDL.h"
#include "meet_fixture.h"

#include "platform/ui/window_rules.h"

using namespace chair;

namespace {
QPoint centreOf(const QWidget& w) { return w.frameGeometry().center(); }
}  // namespace

class OwnedWindows : public MeetTest {};

TEST_F(OwnedWindows, OwnedByTheMainWindowAndTheNetEntryWindowOpensCentredOnIt) {
  FrmChair& main = loadForm<FrmChair>();
  ASSERT_TRUE(main.loadSucceeded());
  main.show();
  // Away from the middle of the screen, so that centred on the main window
  // and centred on the screen differ.
  const QRect area = main.screen()->availableGeometry();
  main.setGeometry(area.left() + 10, area.top() + 10, area.width() - 60, area.height() - 40);

  // Loaded hidden while the main window loaded; owned all the same.
  FrmNetS& net = showForm<FrmNetS>();
  EXPECT_EQ(net.parentWidget(), &main);
  EXPECT_TRUE(net.isWindow());
  EXPECT_LE((centreOf(net) - centreOf(main)).manhattanLength(), 2)
      << centreOf(net).x() << "," << centreOf(net).y();
  // The user's place is kept when it shows again.
  net.move(net.pos() + QPoint(30, 20));
  const QPoint moved = net.pos();
  net.hide();
  net.show();
  EXPECT_EQ(net.pos(), moved);

  // All five steps show at the window's size: no tab lies outside the strip.
  QTabBar* tabs = net.TabStrip1;
  ASSERT_EQ(tabs->count(), 5);
  for (int i = 0; i < tabs->count(); ++i)
    EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << i << " " << tabs->tabRect(i).right();

  // A window placed by its own load keeps that place, owned as well.
  FrmUnit& units = showForm<FrmUnit>();
  EXPECT_EQ(units.parentWidget(), &main);
  // Centred before it shows, with the usual frame reckoned in for the frame
  // it has not got yet: off by at most half the difference.
  const QPoint screenCentre = area.center();
  const QMargins usual = ui::usualFrame(), real = ui::frameMarginsOf(&units);
  const int slack = (std::abs(usual.top() + usual.bottom() - real.top() - real.bottom()) +
                     std::abs(usual.left() + usual.right() - real.left() - real.right())) / 2;
  EXPECT_LE((centreOf(units) - screenCentre).manhattanLength(), 8 + slack);
}

TEST_F(OwnedWindows, EscClosesTheHelpPage) {
  FrmHelp& help = showForm<FrmHelp>();
  QTest::keyClick(&help, Qt::Key_A);
  EXPECT_TRUE(help.isVisible());
  QTest::keyClick(&help, Qt::Key_Escape);
  settle();
  EXPECT_EQ(loadedForm<FrmHelp>(), nullptr);
}

TEST(SplashKeys, EnterStarts) {
  int entered = 0;
  common::FrmDL s("t", "s", [&]() -> QWidget* {
    ++entered;
    return nullptr;
  });
  s.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
  EXPECT_TRUE(s.hasFocus());
  QTest::keyClick(&s, Qt::Key_Space);
  QTest::keyClick(&s, Qt::Key_Escape);
  EXPECT_EQ(entered, 0);
  QTest::keyClick(&s, Qt::Key_Return);
  EXPECT_EQ(entered, 1);
  QTest::keyClick(&s, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(entered, 2);
}
