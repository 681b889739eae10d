#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <memory>

#include "platform/ui/app_setup.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/prompter.h"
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

namespace {
// Acts on the next modal widget as the user would; the action runs inside
// the dialog's own event loop.
template <class F>
void whenModal(F act) {
  QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

struct FolderEnv {
  explicit FolderEnv(const QString& folder) : saved(qgetenv("VOZER_FOLDER")) {
    qputenv("VOZER_FOLDER", folder.toLocal8Bit());
  }
  ~FolderEnv() { qputenv("VOZER_FOLDER", saved); }
  QByteArray saved;
};
}  // namespace

TEST(FileDialog, StartsInTheProgramFolderThenWhereTheUserLastChose) {
  ASSERT_TRUE(ui::setupApplication(*qApp, "Vozer"));
  const QString program = testenv::freshDir("dialog_program");
  const QString elsewhere = testenv::freshDir("dialog_elsewhere");
  FolderEnv env(program);
  using ui::FileDialogMode;

  // Where the program was started from plays no part: opens start in the
  // program folder, saves in its exports.
  EXPECT_EQ(ui::dialogStartPath("导入名单", "", FileDialogMode::Open), program);
  EXPECT_EQ(ui::dialogStartPath("导出检录表", "检录表.txt", FileDialogMode::Save), program + "/exports/检录表.txt");
  EXPECT_TRUE(QFileInfo(program + "/exports").isDir());
  EXPECT_EQ(ui::dialogStartPath("导出检录表", elsewhere + "/a.txt", FileDialogMode::Save), elsewhere + "/a.txt");

  // The real dialog, picked in another folder: the next dialog of that title
  // starts there, others still in the program folder.
  ui::QtPrompter p;
  QString startedIn;
  whenModal([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    startedIn = d->directory().absolutePath();
    d->setDirectory(elsewhere);
    d->selectFile(elsewhere + "/小组表.pdf");
    QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
  });
  EXPECT_EQ(p.saveFile("保存为PDF文件", "PDF (*.pdf)", "小组表.pdf", true), elsewhere + "/小组表.pdf");
  EXPECT_EQ(startedIn, program + "/exports");
  whenModal([&](QWidget* w) {
    startedIn = qobject_cast<QFileDialog*>(w)->directory().absolutePath();
    w->close();
  });
  EXPECT_EQ(p.saveFile("保存为PDF文件", "PDF (*.pdf)", "乙组.pdf", true), std::nullopt);
  EXPECT_EQ(startedIn, elsewhere);
  whenModal([&](QWidget* w) {
    startedIn = qobject_cast<QFileDialog*>(w)->directory().absolutePath();
    w->close();
  });
  EXPECT_EQ(p.openFile("导入名单", "Excel (*.xlsx)"), std::nullopt);
  EXPECT_EQ(startedIn, program);
  // A folder the caller gives stands until the user picks elsewhere.
  EXPECT_EQ(ui::dialogStartPath("导入名单", program, FileDialogMode::Open), program);
  ui::rememberDialogChoice("导入名单", elsewhere + "/名单.txt");
  EXPECT_EQ(ui::dialogStartPath("导入名单", program, FileDialogMode::Open), elsewhere);
}

TEST(FileDialog, ReplacingAFileIsAskedOnceByWhoeverAsks) {
  ASSERT_TRUE(ui::setupApplication(*qApp, "Vozer"));
  const QString program = testenv::freshDir("dialog_replace");
  FolderEnv env(program);
  const QString existing = ui::dialogStartPath("另存为", "旧.txt", ui::FileDialogMode::Save);
  QFile f(existing);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();

  ui::QtPrompter p;
  for (bool dialogAsks : {false, true}) {
    SCOPED_TRACE(dialogAsks);
    auto asked = std::make_shared<bool>(false);
    auto looked = std::make_shared<bool>(false);
    whenModal([asked, looked, existing](QWidget* w) {
      auto* d = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(d, nullptr);
      // Whatever the dialog asks is answered No, and the dialog given up.
      QTimer::singleShot(200, [asked, looked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          *asked = true;
          box->reject();
        }
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) d->reject();
        *looked = true;
      });
      d->selectFile(existing);
      QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    const std::optional<QString> chosen = p.saveFile("另存为", "文本文件 (*.txt)", "", dialogAsks);
    // Nothing asked once the dialog was done: the look comes after it then,
    // and must come before the next round's dialog.
    ASSERT_TRUE(QTest::qWaitFor([looked] { return *looked; }, 60000));
    EXPECT_EQ(*asked, dialogAsks);
    EXPECT_EQ(chosen.has_value(), !dialogAsks);
  }
}
