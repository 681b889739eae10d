#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLocale>
#include <QTest>

#include <memory>

#include "platform/ui/app_setup.h"
#include "platform/ui/file_dialog.h"
#include "test_env.h"

namespace {
bool hasChinese(const QString& s) {
  for (QChar c : s)
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  return false;
}
}  // namespace

TEST(FileDialog, QtsOwnDialogInChineseWithChineseDates) {
  ASSERT_TRUE(ui::setupApplication(*qApp, "Vozer"));
  const QString folder = testenv::freshDir("file_dialog");
  QFile f(folder + "/报名表.xlsx");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  const QDateTime stamp(QDate(2026, 3, 9), QTime(14, 5));
  {
    QFile g(f.fileName());
    ASSERT_TRUE(g.open(QIODevice::ReadWrite) && g.setFileTime(stamp, QFileDevice::FileModificationTime));
  }

  for (auto mode : {ui::FileDialogMode::Open, ui::FileDialogMode::Save}) {
    std::unique_ptr<QFileDialog> d(
        ui::makeFileDialog(nullptr, "导入名单", "Excel (*.xlsx *.xls)", folder, mode));
    EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(d->windowTitle(), "导入名单");
    EXPECT_EQ(d->acceptMode(), mode == ui::FileDialogMode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    EXPECT_EQ(d->fileMode(), mode == ui::FileDialogMode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    auto* name = d->findChild<QLabel*>("fileNameLabel");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(hasChinese(name->text())) << name->text().toStdString();

    // The modified column of the listed file, once the folder is read.
    QAbstractProxyModel* proxy = d->proxyModel();
    auto* files = d->findChild<QFileSystemModel*>();
    ASSERT_TRUE(proxy && files);
    QString shown;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(shown = proxy->mapFromSource(files->index(f.fileName(), 3)).data().toString()).isEmpty(), 5000);
    EXPECT_EQ(shown, QLocale(QLocale::Chinese, QLocale::China).toString(stamp, QLocale::ShortFormat));
    EXPECT_EQ(proxy->mapFromSource(files->index(f.fileName(), 2)).data().toString(), "xlsx 文件");
    EXPECT_EQ(proxy->mapFromSource(files->index(folder, 2)).data().toString(), "文件夹");
  }
}
