// The one routine that decides where a print job goes.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/print/print_choice.h"
#include "platform/ui/prompter.h"
#include "test_env.h"

using namespace platform;

namespace {
// Swaps in a fixed answer to whether a printer is installed. The destructor puts an empty check
// back even when a failed ASSERT leaves the test early, so the answer can't leak into later tests.
struct PrinterCheckGuard {
  explicit PrinterCheckGuard(bool installed) {
    setPrinterCheck([installed] { return installed; });
  }
  ~PrinterCheckGuard() { setPrinterCheck({}); }
};
}  // namespace

TEST(PrintChoice, WithoutAPrinterTheJobGoesToThePdfTheUserNames) {
  PrinterCheckGuard none(false);
  ui::ScopedPrompter sp;
  const QString dir = testenv::freshDir("print_choice");
  // Queued before the choice is made, because the save dialog is answered inside
  // choosePrintSurface.
  sp->answerFile(dir + "/小组表");
  auto surface = choosePrintSurface(nullptr, "小组表.pdf");
  ASSERT_NE(surface, nullptr);
  // Fatal, since the lines below index both prompts.
  ASSERT_EQ(sp->prompts().size(), 2);
  EXPECT_EQ(sp->prompts()[0].kind, ui::PromptKind::Message);
  EXPECT_EQ(sp->prompts()[0].text, "没有可用的打印机，将打印内容保存为PDF文件。");
  EXPECT_EQ(sp->prompts()[1].kind, ui::PromptKind::SaveFile);
  // Named only: the dialog starts where the program's dialogs start, not in the home folder.
  EXPECT_EQ(sp->prompts()[1].folder, "小组表.pdf");
  surface->print("甲组");
  EXPECT_TRUE(finishPrintJob(*surface));
  // The ending is added when the name was given without it.
  EXPECT_TRUE(QFile::exists(dir + "/小组表.pdf"));
  // Still two: a job that ends well adds no message of its own.
  EXPECT_EQ(sp->prompts().size(), 2);
}

TEST(PrintChoice, CancelledSaveDialogPrintsNothingSilently) {
  PrinterCheckGuard none(false);
  ui::ScopedPrompter sp;
  sp->cancelFile();
  // Cancelling gives a null surface, so a caller must test for null before printing.
  EXPECT_EQ(choosePrintSurface(), nullptr);
  EXPECT_EQ(sp->texts(), (QStringList{"没有可用的打印机，将打印内容保存为PDF文件。", "保存为PDF文件"}));
}

TEST(PrintChoice, AFailedJobIsReported) {
  ui::ScopedPrompter sp;
  const QString path = testenv::freshDir("print_choice") + "/no/such/folder/x.pdf";
  PdfSurface pdf(path);
  pdf.print("甲");
  EXPECT_FALSE(finishPrintJob(pdf));
  ASSERT_EQ(sp->prompts().size(), 1);
  EXPECT_EQ(sp->last().text, "打印失败：文件“" + path + "”所在的文件夹不存在，无法写入。");

  ScopedPrintRecorder rec;
  auto surface = choosePrintSurface();
  surface->print("乙");
  // Set after the text, so the page break is the step that fails; the error is held until
  // finishPrintJob tells it.
  rec->failNextStep("纸张用完");
  surface->newPage();
  EXPECT_FALSE(finishPrintJob(*surface));
  EXPECT_EQ(sp->last().text, "打印失败：纸张用完");
}

TEST(PrintChoice, TheRecorderTakesEveryJobWithoutADialog) {
  PrinterCheckGuard installed(true);
  ui::ScopedPrompter sp;
  ScopedPrintRecorder rec;
  for (int i = 0; i < 2; ++i) {
    auto surface = choosePrintSurface();
    // Both rounds get the recorder itself, and it outlives each round's handle, so the texts of
    // job 1 and job 2 add up in one list.
    ASSERT_EQ(surface.get(), &*rec);
    surface->print(QString("第%1份").arg(i + 1));
    EXPECT_TRUE(finishPrintJob(*surface));
  }
  EXPECT_EQ(rec.jobs(), 2);
  EXPECT_EQ(rec->texts(), (QStringList{"第1份", "第2份"}));
  EXPECT_EQ(rec->ops(RecordingSurface::Kind::EndDoc).size(), 2);
  EXPECT_TRUE(sp->prompts().isEmpty());
}
