#include "platform/print/print_surface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include "disk_room.h"
#include "platform/files/whole_file.h"
#include "platform/print/print_choice.h"
#include "platform/text/gbk.h"
#include "platform/ui/prompter.h"
#include "test_env.h"
#include "text_fit.h"

using platform::Orientation;
using platform::PdfSurface;
using platform::RecordingSurface;
using Kind = platform::RecordingSurface::Kind;

TEST(RecordingSurface, TextMovesThePositionLikeAPrintStatement) {
  RecordingSurface s;
  s.setFontName("黑体");
  s.setFontSize(12);
  s.setFontBold(true);
  s.setCurrentX(1000);
  s.setCurrentY(500);
  s.print("名次");
  // A finished line goes back to the left edge, one line down.
  EXPECT_DOUBLE_EQ(s.currentX(), 0);
  EXPECT_DOUBLE_EQ(s.currentY(), 500 + s.textHeight());
  s.print("ab", false);
  s.print("中");
  ASSERT_EQ(s.ops(Kind::Text).size(), 3);
  const auto t = s.ops(Kind::Text);
  EXPECT_EQ(t[0].text, "名次");
  EXPECT_DOUBLE_EQ(t[0].x, 1000);
  EXPECT_DOUBLE_EQ(t[0].y, 500);
  EXPECT_EQ(t[0].fontName, "黑体");
  EXPECT_DOUBLE_EQ(t[0].fontSize, 12);
  EXPECT_TRUE(t[0].bold);
  EXPECT_EQ(t[0].page, 1);
  // Without a line end the next text follows on the same line.
  EXPECT_DOUBLE_EQ(t[2].x, s.textWidth("ab"));
  EXPECT_DOUBLE_EQ(t[2].y, t[1].y);
  EXPECT_LT(s.textWidth("ab"), s.textWidth("中文"));
}

TEST(RecordingSurface, RecordsLinesBoxesPagesAndTheDocumentEnd) {
  RecordingSurface s;
  EXPECT_EQ(s.page(), 0);
  s.setDrawWidth(3);
  s.line(10, 20, 30, 40);
  s.box(1, 2, 3, 4, true);
  s.setCurrentY(800);
  s.newPage();
  EXPECT_EQ(s.page(), 2);
  EXPECT_DOUBLE_EQ(s.currentY(), 0);
  s.print("第二页");
  EXPECT_TRUE(s.endDoc());
  EXPECT_EQ(s.page(), 0);

  const auto& ops = s.ops();
  ASSERT_EQ(ops.size(), 5);
  EXPECT_EQ(ops[0].kind, Kind::Line);
  EXPECT_DOUBLE_EQ(ops[0].x2, 30);
  EXPECT_DOUBLE_EQ(ops[0].y2, 40);
  EXPECT_EQ(ops[0].width, 3);
  EXPECT_EQ(ops[1].kind, Kind::Box);
  EXPECT_TRUE(ops[1].filled);
  EXPECT_EQ(ops[2].kind, Kind::NewPage);
  EXPECT_EQ(ops[3].page, 2);
  EXPECT_EQ(ops[4].kind, Kind::EndDoc);
}

TEST(RecordingSurface, OrientationTurnsThePrintableArea) {
  RecordingSurface s(11000, 15000);
  s.setOrientation(Orientation::Landscape);
  EXPECT_DOUBLE_EQ(s.scaleWidth(), 15000);
  EXPECT_DOUBLE_EQ(s.scaleHeight(), 11000);
  ASSERT_EQ(s.ops(Kind::Orientation).size(), 1);
  EXPECT_EQ(s.ops(Kind::Orientation)[0].orientation, Orientation::Landscape);
}

TEST(RecordingSurface, AFailedStepIsReportedAndTheNextDocumentStartsClean) {
  RecordingSurface s;
  s.failNextStep("纸张用完");
  s.print("甲");
  s.print("乙");  // ignored after the failure
  EXPECT_FALSE(s.ok());
  EXPECT_FALSE(s.endDoc());
  EXPECT_EQ(s.errorText(), "纸张用完");
  EXPECT_TRUE(s.texts().isEmpty());

  s.print("丙");
  EXPECT_TRUE(s.ok());
  EXPECT_TRUE(s.endDoc());
  EXPECT_EQ(s.texts(), QStringList{"丙"});
}

namespace {

using testenv::bytesOf;
using testenv::entriesOf;
int pdfPageCount(const QByteArray& pdf) {
  static const QRegularExpression page(R"(/Type\s*/Page[^s])");
  return int(QString::fromLatin1(pdf).count(page));
}
}  // namespace

TEST(PdfSurface, WritesPagesWithChineseText) {
  const QString path = testenv::freshDir("pdf") + "/heats.pdf";
  {
    PdfSurface s(path);
    EXPECT_GT(s.scaleWidth(), 11000);  // A4 less small margins, in twips
    EXPECT_GT(s.scaleHeight(), s.scaleWidth());
    s.setFontSize(12);
    EXPECT_GT(s.textWidth("小组序号"), s.textWidth("小组"));
    EXPECT_GT(s.textHeight(), 200);  // 12 pt is 240 twips
    s.setCurrentX(1440);
    s.setCurrentY(1440);
    s.print("小组序号:一百米");
    s.line(1440, 3000, 8000, 3000);
    s.box(1440, 3200, 4000, 4000);
    s.newPage();
    s.print("第二页 Page");
    ASSERT_TRUE(s.endDoc()) << s.errorText().toStdString();
  }
  const QByteArray pdf = bytesOf(path);
  ASSERT_TRUE(pdf.startsWith("%PDF-"));
  EXPECT_EQ(pdfPageCount(pdf), 2);

  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext not installed";
  QProcess p;
  p.start(pdftotext, {"-enc", "UTF-8", path, "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains("小组序号:一百米")) << text.toStdString();
  EXPECT_TRUE(text.contains("第二页")) << text.toStdString();
}

TEST(PdfSurface, AKilledDocumentLeavesTheFileThatStoodThere) {
  const QString dir = testenv::freshDir("pdf");
  const QString path = dir + "/killed.pdf";
  PdfSurface s(path);
  s.setOrientation(Orientation::Landscape);
  EXPECT_GT(s.scaleWidth(), s.scaleHeight());
  s.print("作废");
  s.killDoc();
  EXPECT_FALSE(QFile::exists(path));

  // The surface takes a new document after the killed one.
  s.print("重来");
  EXPECT_TRUE(s.endDoc());
  const QByteArray kept = bytesOf(path);
  EXPECT_EQ(pdfPageCount(kept), 1);

  // A print killed over an earlier one leaves that one as it was.
  s.print("又作废");
  s.newPage();
  s.killDoc();
  EXPECT_EQ(bytesOf(path), kept);
  EXPECT_EQ(entriesOf(dir), QStringList{"killed.pdf"});
}

TEST(PdfSurface, AFolderThatDoesNotExistIsToldNamingTheFile) {
  const QString path = testenv::freshDir("pdf") + "/no/such/folder/x.pdf";
  PdfSurface s(path);
  s.print("甲");
  EXPECT_FALSE(s.endDoc());
  EXPECT_EQ(s.errorText().toStdString(),
            QString("文件“%1”所在的文件夹不存在，无法写入。").arg(path).toStdString());
}

namespace {
// A print of a few pages, as a heat sheet prints: some tens of KB of PDF.
void printHeats(platform::PrintSurface& s) {
  s.setFontSize(12);
  for (int page = 1; page <= 3; ++page) {
    if (page > 1) s.newPage();
    for (int row = 0; row < 40; ++row) s.print(QString("第%1页 第%2行 小组序号:一百米 李一 一中").arg(page).arg(row));
    s.box(100, 100, 5000, 5000);
  }
}

bool isWholePdf(const QByteArray& pdf) {
  return pdf.startsWith("%PDF-") && pdf.trimmed().endsWith("%%EOF") && pdfPageCount(pdf) == 3;
}

const QByteArray kOldPdf = "%PDF-1.4 an earlier print\n%%EOF\n";
}  // namespace

// A disk that takes 0, 2 KB or 6 KB more than the PDF that stood there: the
// print fails naming the file, the old PDF stays byte for byte and nothing is
// left beside it. With room the whole PDF is written over the old one.
TEST(PdfSurface, APrintTheDiskCannotTakeLeavesTheOldPdf) {
  for (rlim_t room : {rlim_t(0), rlim_t(2048), rlim_t(6144)}) {
    SCOPED_TRACE(room);
    const QString dir = testenv::freshDir("pdf-full");
    const QString path = dir + "/小组表.pdf";
    ASSERT_TRUE(files::writeWhole(path, kOldPdf, nullptr));
    ui::ScopedPrompter sp;
    {
      PdfSurface s(path);
      testenv::FileSizeLimit limit(kOldPdf.size() + room);
      printHeats(s);
      EXPECT_FALSE(platform::finishPrintJob(s));
    }
    EXPECT_EQ(sp->texts().join('\n').toStdString(),
              ("打印失败：" + QString("文件“%1”超过了系统允许的大小，无法写入。").arg(path)).toStdString());
    EXPECT_EQ(bytesOf(path), kOldPdf);
    EXPECT_EQ(entriesOf(dir), QStringList{"小组表.pdf"});

    {
      PdfSurface s(path);
      printHeats(s);
      EXPECT_TRUE(platform::finishPrintJob(s)) << sp->texts().join('\n').toStdString();
    }
    EXPECT_TRUE(isWholePdf(bytesOf(path)));
    EXPECT_EQ(entriesOf(dir), QStringList{"小组表.pdf"});
  }
}

// A real disk filled up: the same, told as a full disk.
TEST(PdfSurface, APrintOnAFullDiskLeavesTheOldPdf) {
  for (qint64 room : {0, 4096, 8192}) {
    SCOPED_TRACE(room);
    testenv::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString path = disk.file("小组表.pdf");
    ASSERT_TRUE(files::writeWhole(path, kOldPdf, nullptr));
    disk.leaveRoom(room);
    PdfSurface s(path);
    printHeats(s);
    EXPECT_FALSE(s.endDoc());
    EXPECT_EQ(s.errorText().toStdString(), QString("磁盘已满，文件“%1”无法写入。").arg(path).toStdString());
    EXPECT_EQ(bytesOf(path), kOldPdf);
    EXPECT_EQ(entriesOf(disk.path()), (QStringList{".filler", "小组表.pdf"}));
  }
}

namespace {
// Every hanzi of GB2312 (levels 1 and 2) in lines of 47, and what a heat
// sheet prints.
QStringList chineseLines() {
  QStringList lines{"小组序号:一百米", "李一 一中 长跑 跳高 铅球", "（１）／～：，。、"};
  QString line;
  for (int row = 0xB0; row <= 0xF7; ++row)
    for (int col = 0xA1; col <= 0xFE; ++col) {
      QString c;
      const char code[] = {char(row), char(col)};
      if (!gbk::decode(QByteArray(code, 2), &c)) continue;
      line += c;
      if (line.size() == 47) lines << std::exchange(line, QString());
    }
  return lines << line;
}

QString withoutSpace(QString s) { return s.remove(QRegularExpression(R"(\s)")); }
}  // namespace

// A PDF's text layer gives back the characters printed, whichever Chinese
// family the programs print with: one font draws a radical and the ideograph
// it looks like alike, and the text must not read back as the radical.
TEST(PdfSurface, TextReadsBackAsPrintedWithEachChineseFamily) {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext not installed";
  const QStringList families = testenv::chineseFamilies();
  if (families.isEmpty()) GTEST_SKIP() << "no Chinese font installed";
  const QStringList lines = chineseLines();
  ASSERT_GT(lines.join("").size(), 6763);
  for (const QString& family : families) {
    SCOPED_TRACE(family.toStdString());
    const QString path = testenv::freshDir("pdf") + "/gb2312.pdf";
    {
      PdfSurface s(path);
      s.setFontName(family);
      s.setFontSize(10);
      for (const QString& line : lines) {
        if (s.currentY() > s.scaleHeight() - 600) s.newPage();
        s.print(line);
      }
      s.setFontBold(true);
      s.print(lines.first());
      ASSERT_TRUE(s.endDoc()) << s.errorText().toStdString();
    }
    QProcess p;
    p.start(pdftotext, {"-enc", "UTF-8", path, "-"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString got = withoutSpace(QString::fromUtf8(p.readAllStandardOutput()));
    const QString want = withoutSpace(lines.join("") + lines.first());
    QStringList wrong;
    for (qsizetype i = 0; i < std::min(got.size(), want.size()) && wrong.size() < 20; ++i)
      if (got[i] != want[i])
        wrong << QString("%1 read as %2 (U+%3)").arg(want[i]).arg(got[i]).arg(got[i].unicode(), 4, 16, QChar('0'));
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join("; ").toStdString();
  }
}

// The print dialog is a box as every other: the window it opened over may be
// freed while it stands, and the dialog stays, is answered, and is freed once.
TEST(PrinterSurface, TheDialogOutlivesTheWindowItOpenedOver) {
  QPointer<QWidget> window = new QWidget;
  window->show();
  QApplication::setActiveWindow(window);
  bool stood = false;
  QTimer::singleShot(0, [&] {
    QWidget* shown = QApplication::activeModalWidget();
    ASSERT_NE(shown, nullptr);
    delete window;
    stood = QApplication::activeModalWidget() == shown;
    if (stood) qobject_cast<QDialog*>(shown)->reject();
  });
  EXPECT_EQ(platform::PrinterSurface::choose(window), nullptr);
  EXPECT_TRUE(stood);
  EXPECT_TRUE(window.isNull());
}
