/*
 * Picks the surface a print job draws on and reports a job that fails to end. A live recorder
 * comes first, then a printer, then a PDF file the user names. The recorder, its job count and the
 * printer override are statics shared by the chooser and the test hooks.
 */
#include "platform/print/print_choice.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>

#include "platform/ui/prompter.h"

namespace platform {

namespace {
// Returned by reference so the recorder can be set or reset through the call; null means normal
// printing.
std::shared_ptr<RecordingSurface>& recorder() {
  static std::shared_ptr<RecordingSurface> r;
  return r;
}
int& handedOut() {
  static int n = 0;
  return n;
}
std::function<bool()>& printerCheck() {
  static std::function<bool()> check;
  return check;
}
}  // namespace

bool printerInstalled() {
  if (printerCheck()) return printerCheck()();
  return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void setPrinterCheck(std::function<bool()> check) { printerCheck() = std::move(check); }

std::shared_ptr<PrintSurface> choosePrintSurface(QWidget* parent, const QString& pdfName) {
  if (recorder()) {
    ++handedOut();
    return recorder();
  }
  if (printerInstalled()) {
    std::unique_ptr<PrinterSurface> printer = PrinterSurface::choose(parent);
    // A null printer stays null through this conversion, so callers need one test for cancelling.
    return std::shared_ptr<PrintSurface>(std::move(printer));
  }
  ui::prompter().message(QStringLiteral("没有可用的打印机，将打印内容保存为PDF文件。"));
  // Nothing else asks before an earlier print is replaced: the dialog does.
  const std::optional<QString> path = ui::prompter().saveFile(
      QStringLiteral("保存为PDF文件"), QStringLiteral("PDF 文件 (*.pdf)"), pdfName, true);
  if (!path || path->trimmed().isEmpty()) return nullptr;
  QString file = *path;
  // Case is ignored: "a.PDF" stays, while "a.txt" becomes "a.txt.pdf".
  if (QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
    file += QStringLiteral(".pdf");
  return std::make_shared<PdfSurface>(file);
}

bool finishPrintJob(PrintSurface& surface) {
  if (surface.endDoc()) return true;
  QString why = surface.errorText();
  if (why.isEmpty()) why = QStringLiteral("打印机没有接受打印任务");
  ui::prompter().message(QStringLiteral("打印失败：") + why, ui::MessageKind::Warning);
  return false;
}

ScopedPrintRecorder::ScopedPrintRecorder(double width, double height)
    : surface_(std::make_shared<RecordingSurface>(width, height)) {
  recorder() = surface_;
  handedOut() = 0;
}

ScopedPrintRecorder::~ScopedPrintRecorder() {
  // Drops only this reference; a caller still holding the surface keeps it alive.
  recorder().reset();
  handedOut() = 0;
}

int ScopedPrintRecorder::jobs() const { return handedOut(); }

}  // namespace platform
