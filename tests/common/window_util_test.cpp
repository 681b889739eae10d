#include <gtest/gtest.h>

#include <QScreen>
#include <QWidget>

#include "common/window_util.h"

TEST(OwnedWindow, StaysOwnedKeepsItsKindAndOpensCentredOnItsOwnerUnlessPlaced) {
  QWidget owner;
  owner.setGeometry(40, 30, 600, 400);
  owner.show();

  auto* plain = new QWidget;
  plain->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  plain->resize(200, 100);
  common::ownWindow(plain, &owner);
  EXPECT_EQ(plain->parentWidget(), &owner);
  EXPECT_TRUE(plain->isWindow());
  EXPECT_TRUE(plain->windowFlags().testFlag(Qt::CustomizeWindowHint));
  EXPECT_FALSE(plain->isVisible());  // owning shows nothing
  plain->show();
  EXPECT_LE((plain->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);

  auto* placed = new QWidget;
  placed->resize(200, 100);
  placed->move(5, 6);
  common::ownWindow(placed, &owner);
  placed->show();
  EXPECT_EQ(placed->pos(), QPoint(5, 6));

  // Centred on an owner near the screen's edge, it stays on the screen.
  const QRect area = owner.screen()->availableGeometry();
  QWidget big;
  big.resize(area.width() - 10, 300);
  owner.move(area.topLeft());
  common::centreOn(&big, &owner);
  EXPECT_GE(big.x(), area.left());
  EXPECT_GE(big.y(), area.top());
}
