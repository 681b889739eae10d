#pragma once
// Where a print job goes. Every printing window asks here for its surface and
// hands it back here when the job is done, so the choice of printer, PDF file
// or (in tests) recorder and the failure message are the same everywhere.
//
//   auto surface = platform::choosePrintSurface(this, QStringLiteral("小组表.pdf"));
//   if (!surface) return;  // the user cancelled: nothing printed, nothing said
//   ... draw on *surface ...
//   platform::finishPrintJob(*surface);
#include <QString>
#include <functional>
#include <memory>

#include "platform/print/print_surface.h"

class QWidget;

namespace platform {

// With a printer installed: the print dialog. Without one: the notice
// "没有可用的打印机，将打印内容保存为PDF文件。" and a save dialog for the PDF file
// (`pdfName` is the suggested name). nullptr when either dialog is cancelled.
// While a ScopedPrintRecorder lives, its recorder instead, without a dialog.
std::shared_ptr<PrintSurface> choosePrintSurface(QWidget* parent = nullptr,
                                                 const QString& pdfName = QStringLiteral("打印.pdf"));

// Ends the document. A job that could not be printed or written is reported
// as "打印失败：" followed by the reason; returns false then.
bool finishPrintJob(PrintSurface& surface);

// True when the system offers at least one printer.
bool printerInstalled();

// For tests: while it lives, choosePrintSurface() gives its recorder (every
// job records into the same surface), and printerInstalled() may be forced.
class ScopedPrintRecorder {
 public:
  explicit ScopedPrintRecorder(double width = 11186, double height = 16118);
  ~ScopedPrintRecorder();
  ScopedPrintRecorder(const ScopedPrintRecorder&) = delete;
  ScopedPrintRecorder& operator=(const ScopedPrintRecorder&) = delete;

  RecordingSurface& operator*() { return *surface_; }
  RecordingSurface* operator->() { return surface_.get(); }
  // How many surfaces were handed out (print jobs started).
  int jobs() const;

 private:
  std::shared_ptr<RecordingSurface> surface_;
};

// For tests of the choice itself: overrides whether a printer counts as
// installed (an empty function restores the system's answer).
void setPrinterCheck(std::function<bool()> check);

}  // namespace platform
