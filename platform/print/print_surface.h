#pragma once
// A page to print on, addressed the way the programs' printing code thinks:
// positions and sizes in twips (1/1440 inch) from the top-left corner of the
// printable area, a current position that printing a text moves on, one
// current font, and explicit page and document ends.
//
// Three back ends: the printer the user picks in the print dialog, a PDF file,
// and a recorder that keeps every operation for tests.
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QFont;
class QWidget;
class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace files {
class WholeFile;
}

namespace platform {

enum class Orientation { Portrait = 1, Landscape = 2 };

class PrintSurface {
 public:
  virtual ~PrintSurface();
  PrintSurface(const PrintSurface&) = delete;
  PrintSurface& operator=(const PrintSurface&) = delete;

  // Size of the printable area of the current page, in twips. Follows the
  // orientation.
  virtual double scaleWidth() const = 0;
  virtual double scaleHeight() const = 0;

  // Takes effect at once when nothing is on the current page yet, else from
  // the next page.
  void setOrientation(Orientation o);
  Orientation orientation() const { return orientation_; }

  double currentX() const { return x_; }
  double currentY() const { return y_; }
  void setCurrentX(double twips) { x_ = twips; }
  void setCurrentY(double twips) { y_ = twips; }

  QString fontName() const { return fontName_; }
  double fontSize() const { return fontSize_; }  // points
  bool fontBold() const { return fontBold_; }
  void setFontName(const QString& name) { fontName_ = name; }
  void setFontSize(double points) { fontSize_ = points; }
  void setFontBold(bool bold) { fontBold_ = bold; }

  // Line width in printer dots; 1 is the thinnest line.
  int drawWidth() const { return drawWidth_; }
  void setDrawWidth(int dots) { drawWidth_ = dots < 1 ? 1 : dots; }

  // Prints the text with the top-left corner of its line at the current
  // position. With endLine the position then goes to the start of the next
  // line (x = 0, y + textHeight); without, it stays on the line just after
  // the text.
  void print(const QString& text, bool endLine = true);
  // Prints the text whole at the current position within `room` twips: in
  // the current font when it fits, else in the size that makes it fit (the
  // font size is the current one again after). The position then stays on
  // the line just after the text. Measures the text once where it fits:
  // tables print thousands of texts.
  void printWithin(const QString& text, double room);

  // Extent of a text in the current font, in twips.
  double textWidth(const QString& text) const;
  double textHeight(const QString& text = QString()) const;

  void line(double x1, double y1, double x2, double y2);
  // Rectangle with corners (x1, y1) and (x2, y2); filled in black or outlined.
  void box(double x1, double y1, double x2, double y2, bool filled = false);

  // Ends the current page and starts the next one; the position goes back to
  // the top-left corner.
  void newPage();
  // Ends the document: the pages go to the printer (or the file). Returns
  // false, with errorText() saying why, when they could not. A surface
  // that was never drawn on ends without output and returns true. After
  // endDoc the next drawing starts a new document.
  bool endDoc();
  // Drops the document: nothing of it is printed (a PDF file that stood at
  // the path stays as it was).
  void killDoc();

  // 1-based page number of the current page; 0 before anything was drawn.
  int page() const { return page_; }
  // False once a back-end step failed; the text says what failed. Drawing
  // after a failure is ignored until the next document.
  bool ok() const { return error_.isEmpty(); }
  QString errorText() const { return error_; }

  // Font family used when none was set: the first Chinese family installed.
  static QString defaultFontName();

  struct Font {
    QString name;
    double size = 10;  // points
    bool bold = false;
  };

 protected:
  PrintSurface();

  Font currentFont() const { return {fontName_, fontSize_, fontBold_}; }

  // Back-end steps. doBegin() opens a document (called before the first
  // drawing of a document); the others draw on the open document. A step
  // that fails calls fail().
  virtual bool doBegin() = 0;
  virtual void doText(double x, double y, const QString& text, const Font& f) = 0;
  virtual void doLine(double x1, double y1, double x2, double y2, int width) = 0;
  virtual void doBox(double x1, double y1, double x2, double y2, int width, bool filled) = 0;
  virtual void doNewPage() = 0;
  virtual bool doEndDoc() = 0;
  virtual void doKillDoc() = 0;
  virtual void doOrientation(Orientation o, bool pageIsBlank) = 0;
  virtual double measureWidth(const QString& text, const Font& f) const = 0;
  virtual double measureHeight(const QString& text, const Font& f) const = 0;

  void fail(const QString& what);
  bool inDocument() const { return open_; }

 private:
  bool ensureOpen();

  Orientation orientation_ = Orientation::Portrait;
  double x_ = 0, y_ = 0;
  QString fontName_;
  double fontSize_ = 10;
  bool fontBold_ = false;
  int drawWidth_ = 1;
  int page_ = 0;
  bool open_ = false;
  bool ended_ = false;
  bool pageBlank_ = true;
  QString error_;
};

// The font the printer and PDF back ends draw and measure `f` with: the
// family asked for, then the other Chinese families, each as printFamily()
// gives it.
QFont printFont(const PrintSurface::Font& f);

// Paints on any paged device (printer or PDF writer) through QPainter.
class PainterSurface : public PrintSurface {
 public:
  ~PainterSurface() override;
  double scaleWidth() const override;
  double scaleHeight() const override;

 protected:
  PainterSurface();
  // The device to paint on; the derived class owns it and calls
  // closeDevice() in its destructor before the device goes.
  void setDevice(QPagedPaintDevice* device) { device_ = device; }
  void closeDevice();

  bool doBegin() override;
  void doText(double x, double y, const QString& text, const Font& f) override;
  void doLine(double x1, double y1, double x2, double y2, int width) override;
  void doBox(double x1, double y1, double x2, double y2, int width, bool filled) override;
  void doNewPage() override;
  bool doEndDoc() override;
  void doKillDoc() override;
  void doOrientation(Orientation o, bool pageIsBlank) override;
  double measureWidth(const QString& text, const Font& f) const override;
  double measureHeight(const QString& text, const Font& f) const override;

  QPagedPaintDevice* device() const { return device_; }
  // Device resolution in dots per inch.
  virtual int resolution() const = 0;
  // Discards what was painted so far (printer job abort), while painting is
  // still on.
  virtual void abortDevice() = 0;
  // Where a document goes besides the device: made ready before painting
  // begins, and once painting has ended kept (`keep`) or dropped. False,
  // with fail() told why, when it could not be made ready or kept.
  virtual bool openOutput() { return true; }
  virtual bool closeOutput(bool keep) { return keep; }

 private:
  struct Impl;
  // The painter state with `f` made the current font.
  Impl& withFont(const Font& f) const;
  QPagedPaintDevice* device_ = nullptr;
  std::unique_ptr<Impl> d_;
};

// The printer the user chooses in the print dialog.
class PrinterSurface : public PainterSurface {
 public:
  // Shows the print dialog; nullptr when the user cancels it.
  static std::unique_ptr<PrinterSurface> choose(QWidget* parent);
  ~PrinterSurface() override;

 protected:
  int resolution() const override;
  void abortDevice() override;

 private:
  explicit PrinterSurface(std::unique_ptr<QPrinter> printer);
  std::unique_ptr<QPrinter> printer_;
};

// A PDF file at the given path, A4 with 1/4 inch margins at 1200 dots per
// inch. The file is written whole or not at all: the document is written
// beside the path and put in place when it ends; a document that fails or is
// killed leaves the file that stood there as it was, and the failure names
// the file.
class PdfSurface : public PainterSurface {
 public:
  explicit PdfSurface(const QString& path);
  ~PdfSurface() override;
  QString path() const { return path_; }

 protected:
  int resolution() const override;
  void abortDevice() override;
  bool openOutput() override;
  bool closeOutput(bool keep) override;

 private:
  QString path_;
  std::unique_ptr<files::WholeFile> file_;
  std::unique_ptr<QPdfWriter> writer_;
};

// Keeps every operation, for tests. Text metrics are fixed so that tests do
// not depend on installed fonts: a character is fontSize*20 twips wide (half
// that for ASCII) and a line is fontSize*20*1.2 twips high. With
// measureWithFonts() it measures as the PDF back end does instead: with
// printFont() at the PDF's resolution, so what is fitted by measuring
// is fitted as the page will show it.
class RecordingSurface : public PrintSurface {
 public:
  enum class Kind { Text, Line, Box, NewPage, EndDoc, KillDoc, Orientation };
  struct Op {
    Kind kind;
    int page = 0;
    double x = 0, y = 0;    // text position, or first corner
    double x2 = 0, y2 = 0;  // second corner of a line or box
    QString text;
    QString fontName;
    double fontSize = 0;
    bool bold = false;
    int width = 0;          // line width in dots
    bool filled = false;
    platform::Orientation orientation = platform::Orientation::Portrait;
  };

  // Printable area of a portrait page in twips (defaults: A4 less 1/4 inch
  // margins, as the PDF back end).
  explicit RecordingSurface(double width = 11186, double height = 16118);

  double scaleWidth() const override;
  double scaleHeight() const override;

  const QVector<Op>& ops() const { return ops_; }
  QVector<Op> ops(Kind k) const;
  QStringList texts() const;
  void clear() { ops_.clear(); }
  // Makes the next back-end step fail, to test callers' handling.
  void failNextStep(const QString& why) { failWith_ = why; }
  void measureWithFonts(bool on = true) { realFonts_ = on; }

 protected:
  bool doBegin() override;
  void doText(double x, double y, const QString& text, const Font& f) override;
  void doLine(double x1, double y1, double x2, double y2, int width) override;
  void doBox(double x1, double y1, double x2, double y2, int width, bool filled) override;
  void doNewPage() override;
  bool doEndDoc() override;
  void doKillDoc() override;
  void doOrientation(Orientation o, bool pageIsBlank) override;
  double measureWidth(const QString& text, const Font& f) const override;
  double measureHeight(const QString& text, const Font& f) const override;

 private:
  bool takeFailure();
  // Appends a step of kind `k` on the current page; the caller fills in the rest.
  Op& record(Kind k);
  // Appends a line or box step: two corners and a pen width.
  Op& recordShape(Kind k, double x1, double y1, double x2, double y2, int width);
  double w_, h_;
  QVector<Op> ops_;
  QString failWith_;
  bool realFonts_ = false;
};

}  // namespace platform

// A recording of a long print grows by moving its steps, not copying them.
Q_DECLARE_TYPEINFO(platform::RecordingSurface::Op, Q_RELOCATABLE_TYPE);
