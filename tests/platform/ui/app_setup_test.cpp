#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLocale>
#include <QPushButton>

#include <cstdlib>
#include <memory>
#include <string>

#if defined(MEET_MIMALLOC)
#include <mimalloc.h>
#endif

#include "platform/ui/app_setup.h"
#include "test_env.h"

TEST(AppSetup, ChineseButtonsTitleFontAndLocale) {
  ASSERT_TRUE(ui::setupApplication(*qApp, "Vozer"));
  EXPECT_EQ(QApplication::applicationDisplayName(), "Vozer");
  EXPECT_EQ(QLocale().name(), "zh_CN");
  EXPECT_TRUE(QApplication::font().families().contains("WenQuanYi Micro Hei"));

  QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
  EXPECT_TRUE(box.button(QDialogButtonBox::Yes)->text().startsWith(QString("是")))
      << box.button(QDialogButtonBox::Yes)->text().toStdString();
  EXPECT_TRUE(box.button(QDialogButtonBox::No)->text().startsWith(QString("否")));
  EXPECT_TRUE(box.button(QDialogButtonBox::Cancel)->text().startsWith(QString("取消")));
}

#if defined(MEET_MIMALLOC)
// The allocator serves the program only when it comes before the C library
// in the link: the blocks of the C library, the standard library and Qt alike
// must be its own, on the pages it was asked for, kept between jobs.
TEST(AppSetup, EveryLibrarysBlocksComeFromTheProgramsAllocator) {
  ui::keepFreedMemory();
  EXPECT_TRUE(mi_option_is_enabled(mi_option_large_os_pages));
  EXPECT_FALSE(mi_option_is_enabled(mi_option_allow_decommit));
  EXPECT_EQ(mi_option_get(mi_option_eager_commit_delay), 0);
  std::unique_ptr<void, decltype(&std::free)> plain(std::malloc(64), &std::free);
  const auto standard = std::make_unique<std::string>(200, 'x');
  const QString qt(5000, QLatin1Char('x'));
  EXPECT_TRUE(mi_is_in_heap_region(plain.get()));
  EXPECT_TRUE(mi_is_in_heap_region(standard->data()));
  EXPECT_TRUE(mi_is_in_heap_region(qt.constData()));
}
#endif

TEST(Skin, StyleSheetFromTheProgramFolderAndItsRemoval) {
  const QString folder = testenv::freshDir("skin");
  EXPECT_FALSE(ui::applySkin(folder));  // no file, no skin
  EXPECT_TRUE(qApp->styleSheet().isEmpty());

  const QString sheet = "QPushButton { color: #123456; }";
  QFile f(folder + "/sap.urf");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(sheet.toUtf8());
  f.close();
  EXPECT_TRUE(ui::applySkin(folder));
  EXPECT_EQ(qApp->styleSheet(), sheet);

  QPushButton b("x");
  b.ensurePolished();
  EXPECT_EQ(b.palette().color(QPalette::ButtonText), QColor("#123456"));

  ui::removeSkin();
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
}
