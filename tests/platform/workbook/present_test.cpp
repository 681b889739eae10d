/*
 * Checks that a workbook is written into an exports folder under the given folder, and that
 * opening it afterwards is reported separately. Opening depends on state outside each test: the
 * MEET_EXPORT_NO_OPEN variable and the opener set through setWorkbookOpener. The first test needs
 * that variable to be 1, so the test that unsets it must restore it.
 */
#include "platform/workbook/present.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "test_env.h"

using namespace workbook;

namespace {

TEST(Present, SavesUnderExportsWithUniqueNamesWithoutOpening) {
  ASSERT_EQ(qEnvironmentVariable("MEET_EXPORT_NO_OPEN"), "1");
  const QString program = testenv::freshDir("present");
  Workbook book;
  book.addSheet(QStringLiteral("成绩表")).setText(1, 1, "001");

  QString first, second, error;
  ASSERT_TRUE(presentWorkbook(book, program, QStringLiteral("男子/100米:决赛"), &first, &error))
      << error.toStdString();
  // The same title in the same folder must yield a second file, not overwrite the first.
  ASSERT_TRUE(presentWorkbook(book, program, QStringLiteral("男子/100米:决赛"), &second, &error))
      << error.toStdString();
  EXPECT_NE(first, second);
  for (const QString& path : {first, second}) {
    const QFileInfo info(path);
    EXPECT_TRUE(info.isFile());
    EXPECT_EQ(info.absolutePath(), QDir(program).filePath("exports"));
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("男子_100米_决赛_"))) << path.toStdString();
    EXPECT_TRUE(info.fileName().endsWith(".xlsx"));
    WorkbookReader reader;
    ASSERT_TRUE(reader.open(path));
    // The text keeps its leading zeros; read back as a number it would be 1.
    EXPECT_EQ(reader.cell(0, 1, 1), QVariant(QStringLiteral("001")));
  }
}

TEST(Present, ReportsAFolderItCannotMake) {
  const QString dir = testenv::freshDir("presentfail");
  QFile blocker(dir + "/exports");  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Workbook book;
  book.addSheet("s");
  // Starts non-empty, so the check below proves that a failed call clears the path.
  QString path = "stale", error;
  EXPECT_FALSE(presentWorkbook(book, dir, "x", &path, &error));
  EXPECT_TRUE(path.isEmpty());
  EXPECT_FALSE(error.isEmpty());
}

TEST(Present, OpeningIsToldApartFromWriting) {
  const QString program = testenv::freshDir("presentopen");
  Workbook book;
  book.addSheet("s");
  const QByteArray noOpen = qgetenv("MEET_EXPORT_NO_OPEN");
  qunsetenv("MEET_EXPORT_NO_OPEN");
  bool opens = true;
  // Captures opens by reference, so flipping it changes the next result; the opener must be
  // removed before opens goes out of scope.
  setWorkbookOpener([&opens](const QString&) { return opens; });
  QString path, error;
  EXPECT_EQ(present(book, program, "x", &path, &error), Presented::Opened);
  opens = false;
  EXPECT_EQ(present(book, program, "x", &path, &error), Presented::NotOpened);
  EXPECT_TRUE(QFileInfo(path).isFile());
  EXPECT_TRUE(presentWorkbook(book, program, "x", &path, &error));  // written is success
  // The opener would still refuse here, but with no attempt made the result is Saved, not
  // NotOpened.
  EXPECT_EQ(present(book, program, "x", &path, &error, /*open=*/false), Presented::Saved);
  setWorkbookOpener({});
  qputenv("MEET_EXPORT_NO_OPEN", noOpen);
  EXPECT_EQ(present(book, program, "x", &path, &error), Presented::Saved);
  EXPECT_EQ(savedNotOpenedMessage(QStringLiteral("成绩表"), "/m/exports/a.xlsx"),
            QStringLiteral("成绩表已保存到“/m/exports/a.xlsx”。没有找到可以打开它的电子表格程序，请手工打开。"));
}

TEST(Present, SafeFileBaseNames) {
  struct Case { QString in; QString out; };
  // Leading dots are dropped and the slash replaced, so "../up" gives "_up"; a name with nothing
  // left becomes "export".
  const Case cases[] = {
      {QStringLiteral("成绩表"), QStringLiteral("成绩表")},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"../up", "_up"},
      {"  ..  ", "export"},
      {"", "export"},
      {"tab\there", "tab_here"},
  };
  for (const Case& c : cases) EXPECT_EQ(safeFileBaseName(c.in), c.out) << c.in.toStdString();
}

}  // namespace
