/*
 * Runs a print job as a small state machine that the back ends share: public calls keep the
 * position, page number and first error, and hand the drawing to the do...() steps. Drawing goes
 * through ensureOpen(), which opens a document on first use and refuses once an error is recorded.
 * The painter back ends turn twips into device dots, measure and draw with one cached font, and
 * finish in closeOutput(), where the PDF file is committed or discarded. The recorder stores the
 * steps as data instead, with page numbers taken from the shared state.
 */
#include "platform/print/print_surface.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

#include <optional>

#include "platform/files/whole_file.h"
#include "platform/print/print_fonts.h"
#include "platform/ui/window_hold.h"

namespace platform {

namespace {
constexpr double kTwipsPerInch = 1440.0;
// A PDF's dots per inch, as a high-resolution printer has them: every
// print is measured at it.
constexpr int kPdfResolution = 1200;

// Families tried after the one asked for, so Chinese text always has glyphs.
const QStringList& chineseFamilies() {
  static const QStringList families{QStringLiteral("Noto Sans CJK SC"),
                                    QStringLiteral("WenQuanYi Micro Hei")};
  return families;
}
}  // namespace

// ---------------------------------------------------------------- PrintSurface

PrintSurface::PrintSurface() : fontName_(defaultFontName()) {}
PrintSurface::~PrintSurface() = default;

// The list is in order of preference. Its last entry is also the answer when no listed family is
// installed or there is no GUI application to ask.
QString PrintSurface::defaultFontName() {
  if (QGuiApplication::instance()) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& f : chineseFamilies())
      if (installed.contains(f)) return f;
  }
  return chineseFamilies().last();
}

// Keeps the first message, so a general one reported further up does not hide the cause.
void PrintSurface::fail(const QString& what) {
  if (error_.isEmpty()) error_ = what;
}

// False means the caller must not draw. After a failed start the error blocks further drawing
// until endDoc() or killDoc() marks the document as ended.
bool PrintSurface::ensureOpen() {
  if (ended_) {
    // A new document starts clean: the last one's failure stays with it.
    error_.clear();
    ended_ = false;
  }
  if (!error_.isEmpty()) return false;
  if (open_) return true;
  if (!doBegin()) {
    // Seen only when doBegin() gave no reason of its own, since fail() keeps the earlier text.
    fail(QStringLiteral("无法开始打印"));
    return false;
  }
  open_ = true;
  page_ = 1;
  pageBlank_ = true;
  return true;
}

void PrintSurface::setOrientation(Orientation o) {
  orientation_ = o;
  // `pageBlank_` still describes the last page of the previous document once that has ended, hence
  // the test of `open_` first.
  doOrientation(o, !open_ || pageBlank_);
}

void PrintSurface::print(const QString& text, bool endLine) {
  if (ensureOpen()) {
    doText(x_, y_, text, currentFont());
    pageBlank_ = false;
  }
  // The position moves even when nothing could be drawn, so a caller's layout runs on as usual
  // after a failure. With the recorder's fixed metrics, a 10-point line moves y by 240 twips.
  if (endLine) {
    x_ = 0;
    y_ += textHeight(text);
  } else {
    x_ += textWidth(text);
  }
}

void PrintSurface::printWithin(const QString& text, double room) {
  // A copy: shrinking it leaves the surface's own font size alone.
  Font font = currentFont();
  double width = measureWidth(text, font);
  if (width > room && room > 0) {
    // A first guess in proportion: 3000 twips into 2400 takes 10 points to 8. With no positive
    // room the text keeps its full size.
    font.size *= room / width;
    width = measureWidth(text, font);
    // Widths do not shrink exactly with the size (hinting, rounding).
    while (font.size > 0.5 && width > room) {
      font.size *= 0.98;
      width = measureWidth(text, font);
    }
  }
  if (ensureOpen()) {
    doText(x_, y_, text, font);
    pageBlank_ = false;
  }
  x_ += width;
}

double PrintSurface::textWidth(const QString& text) const {
  return measureWidth(text, currentFont());
}

double PrintSurface::textHeight(const QString& text) const {
  return measureHeight(text, currentFont());
}

// The position follows to the second end, but unlike print() it stays put when drawing is refused.
void PrintSurface::line(double x1, double y1, double x2, double y2) {
  if (!ensureOpen()) return;
  doLine(x1, y1, x2, y2, drawWidth_);
  pageBlank_ = false;
  x_ = x2;
  y_ = y2;
}

void PrintSurface::box(double x1, double y1, double x2, double y2, bool filled) {
  if (!ensureOpen()) return;
  doBox(x1, y1, x2, y2, drawWidth_, filled);
  pageBlank_ = false;
  x_ = x2;
  y_ = y2;
}

// As the first call of a document this opens page 1 and leaves it blank, so drawing starts on page
// 2.
void PrintSurface::newPage() {
  if (!ensureOpen()) return;
  doNewPage();
  ++page_;
  pageBlank_ = true;
  x_ = y_ = 0;
}

bool PrintSurface::endDoc() {
  // Nothing was drawn since the last document ended, so its error must not make this call return
  // false.
  if (ended_) {
    error_.clear();
    ended_ = false;
  }
  if (open_ && !doEndDoc()) fail(QStringLiteral("打印文档未能完成"));
  open_ = false;
  ended_ = true;
  page_ = 0;
  x_ = y_ = 0;
  // Read from `error_`, so a failure during drawing counts as well as one at the end. The error
  // stays readable until the next document; font, orientation and line width carry over to it.
  return error_.isEmpty();
}

// An error recorded earlier is not cleared here; the next drawing does that.
void PrintSurface::killDoc() {
  if (open_) doKillDoc();
  open_ = false;
  ended_ = true;
  page_ = 0;
  x_ = y_ = 0;
}

// -------------------------------------------------------------- PainterSurface

struct PainterSurface::Impl {
  // `font` is the key to `qfont` and `metrics`: the three change together, in withFont(), and are
  // empty until first use.
  QPainter painter;
  // The last font drawn or measured with: a table prints thousands of texts
  // in one or two fonts, and measuring each before drawing it would
  // otherwise build the font twice.
  std::optional<PrintSurface::Font> font;
  QFont qfont;
  std::optional<QFontMetricsF> metrics;
};

PainterSurface::PainterSurface() : d_(std::make_unique<Impl>()) {}
// Defined where Impl is complete, because the unique_ptr has to delete it.
PainterSurface::~PainterSurface() = default;

// Has to run from the derived destructor: endDoc() reaches closeOutput(), and by the time the base
// destructor runs, the derived override and the device are gone.
void PainterSurface::closeDevice() {
  // A document left open is finished, as a printer job would be at exit.
  if (inDocument()) endDoc();
  if (d_->painter.isActive()) d_->painter.end();
}

QFont printFont(const PrintSurface::Font& f) {
  QFont font;
  // Qt looks through the families in order for a character the first one lacks. The family asked
  // for is not listed twice.
  QStringList families{printFamily(f.name)};
  for (const QString& c : chineseFamilies())
    if (c != f.name) families << printFamily(c);
  font.setFamilies(families);
  // Qt does not accept a point size of zero or less.
  font.setPointSizeF(f.size > 0 ? f.size : 1);
  font.setBold(f.bold);
  return font;
}

PainterSurface::Impl& PainterSurface::withFont(const Font& f) const {
  Impl& d = *d_;
  if (!d.font || d.font->name != f.name || d.font->size != f.size || d.font->bold != f.bold) {
    d.qfont = printFont(f);
    // Bound to the device, so the metrics come out in its dots; setDevice() must have been called
    // before.
    d.metrics.emplace(d.qfont, device_);
    d.font = f;
  }
  return d;
}

double PainterSurface::scaleWidth() const {
  const int res = resolution();
  // Dots back to twips: at 1200 dots per inch a dot is 1.2 twips, and A4 less its two side margins
  // comes to about 11185.
  return device_->pageLayout().paintRectPixels(res).width() * kTwipsPerInch / res;
}

double PainterSurface::scaleHeight() const {
  const int res = resolution();
  return device_->pageLayout().paintRectPixels(res).height() * kTwipsPerInch / res;
}

bool PainterSurface::doBegin() {
  // The output must be ready first, since the painter may write to it as soon as it begins. If the
  // painter then fails, the output is dropped again.
  if (!openOutput()) return false;
  if (d_->painter.begin(device_)) return true;
  closeOutput(false);
  return false;
}

void PainterSurface::doText(double x, double y, const QString& text, const Font& f) {
  // Dots per twip: at 1200 dots per inch, 1440 twips become 1200 dots.
  const double k = resolution() / kTwipsPerInch;
  const Impl& font = withFont(f);
  d_->painter.setFont(font.qfont);
  d_->painter.setPen(Qt::black);
  // The position is the top-left corner of the text's line; Qt draws from
  // the baseline.
  d_->painter.drawText(QPointF(x * k, y * k + font.metrics->ascent()), text);
}

void PainterSurface::doLine(double x1, double y1, double x2, double y2, int width) {
  const double k = resolution() / kTwipsPerInch;
  QPen pen(Qt::black);
  // Not scaled like the corners: the width is given in dots already.
  pen.setWidthF(width);
  d_->painter.setPen(pen);
  d_->painter.drawLine(QPointF(x1 * k, y1 * k), QPointF(x2 * k, y2 * k));
}

void PainterSurface::doBox(double x1, double y1, double x2, double y2, int width, bool filled) {
  const double k = resolution() / kTwipsPerInch;
  // The corners may come in any order; normalizing avoids a negative width or height.
  const QRectF r = QRectF(QPointF(x1 * k, y1 * k), QPointF(x2 * k, y2 * k)).normalized();
  if (filled) {
    d_->painter.fillRect(r, Qt::black);
    return;
  }
  QPen pen(Qt::black);
  pen.setWidthF(width);
  d_->painter.setPen(pen);
  d_->painter.setBrush(Qt::NoBrush);
  d_->painter.drawRect(r);
}

void PainterSurface::doNewPage() {
  if (!device_->newPage()) fail(QStringLiteral("无法开始新的一页"));
}

bool PainterSurface::doEndDoc() {
  // Ending the painter writes out the rest of the document, so it must come before the output is
  // kept. If it fails, the output is dropped.
  const bool painted = d_->painter.end();
  return closeOutput(painted);
}

void PainterSurface::doKillDoc() {
  // Abort comes first, because ending the painter on a live job would complete it.
  abortDevice();
  if (d_->painter.isActive()) d_->painter.end();
  closeOutput(false);
}

void PainterSurface::doOrientation(Orientation o, bool) {
  // Paged devices take a new layout from the next page on when painting has
  // begun, which is what a change in the middle of a document means.
  device_->setPageOrientation(o == Orientation::Landscape ? QPageLayout::Landscape
                                                          : QPageLayout::Portrait);
}

double PainterSurface::measureWidth(const QString& text, const Font& f) const {
  return withFont(f).metrics->horizontalAdvance(text) * kTwipsPerInch / resolution();
}

// The text is ignored: an empty one is as high as any other, so printing it with endLine still
// moves down a line.
double PainterSurface::measureHeight(const QString&, const Font& f) const {
  return withFont(f).metrics->height() * kTwipsPerInch / resolution();
}

// -------------------------------------------------------------- PrinterSurface

std::unique_ptr<PrinterSurface> PrinterSurface::choose(QWidget* parent) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // Of no parent, as every box: the window may be let go while it stands.
  QPrintDialog dialog(printer.get());
  if (ui::execOver(dialog, parent) != QDialog::Accepted) return nullptr;
  // The constructor is private, which make_unique could not reach. The surface takes over the very
  // printer the dialog has set up.
  return std::unique_ptr<PrinterSurface>(new PrinterSurface(std::move(printer)));
}

PrinterSurface::PrinterSurface(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {
  setDevice(printer_.get());
}

PrinterSurface::~PrinterSurface() { closeDevice(); }

int PrinterSurface::resolution() const { return printer_->resolution(); }

void PrinterSurface::abortDevice() { printer_->abort(); }

// ------------------------------------------------------------------ PdfSurface

PdfSurface::PdfSurface(const QString& path)
    : path_(path),
      file_(std::make_unique<files::WholeFile>(path)),
      writer_(std::make_unique<QPdfWriter>(file_.get())) {
  writer_->setResolution(kPdfResolution);
  writer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter));
  // Only a borrowed pointer goes to the base. `writer_` is declared after `file_` and so destroyed
  // before it, as it must be, since it writes into that file.
  setDevice(writer_.get());
}

PdfSurface::~PdfSurface() { closeDevice(); }

int PdfSurface::resolution() const { return writer_->resolution(); }

// Nothing reaches the path before the document is kept.
void PdfSurface::abortDevice() {}

bool PdfSurface::openOutput() {
  QString why;
  if (file_->begin(&why)) return true;
  // Recorded before ensureOpen() adds its general message, so this more exact one is what
  // errorText() gives.
  fail(why);
  return false;
}

bool PdfSurface::closeOutput(bool keep) {
  if (!keep) {
    file_->discard();
    // False although the discard was asked for: doEndDoc() passes it on, and endDoc() then reports
    // that the document was not completed.
    return false;
  }
  QString why;
  if (file_->commit(&why)) return true;
  fail(why);
  return false;
}

// ------------------------------------------------------------ RecordingSurface

RecordingSurface::RecordingSurface(double width, double height) : w_(width), h_(height) {}

double RecordingSurface::scaleWidth() const {
  // Landscape swaps the sides: the default 11186 by 16118 becomes 16118 wide.
  return orientation() == Orientation::Landscape ? h_ : w_;
}

double RecordingSurface::scaleHeight() const {
  return orientation() == Orientation::Landscape ? w_ : h_;
}

QVector<RecordingSurface::Op> RecordingSurface::ops(Kind k) const {
  QVector<Op> out;
  for (const Op& op : ops_)
    if (op.kind == k) out << op;
  return out;
}

QStringList RecordingSurface::texts() const {
  QStringList out;
  for (const Op& op : ops_)
    if (op.kind == Kind::Text) out << op.text;
  return out;
}

bool RecordingSurface::takeFailure() {
  if (failWith_.isEmpty()) return false;
  fail(failWith_);
  // Cleared once used, so a single step fails and the next document can succeed.
  failWith_.clear();
  return true;
}

RecordingSurface::Op& RecordingSurface::record(Kind k) {
  // The reference holds only until the next step is appended, so callers fill it in at once.
  Op& op = ops_.emplaceBack();
  op.kind = k;
  // The shared code changes the page number after the back-end step, so NewPage carries the page
  // it ends, and EndDoc the last page. An orientation set before any drawing carries 0.
  op.page = page();
  return op;
}

RecordingSurface::Op& RecordingSurface::recordShape(Kind k, double x1, double y1, double x2, double y2,
                                                    int width) {
  Op& op = record(k);
  op.x = x1;
  op.y = y1;
  op.x2 = x2;
  op.y2 = y2;
  op.width = width;
  return op;
}

// Opening leaves no step in the record; only a planned failure shows, through the error.
bool RecordingSurface::doBegin() { return !takeFailure(); }

void RecordingSurface::doText(double x, double y, const QString& text, const Font& f) {
  if (takeFailure()) return;
  Op& op = record(Kind::Text);
  op.x = x;
  op.y = y;
  op.text = text;
  op.fontName = f.name;
  op.fontSize = f.size;
  op.bold = f.bold;
}

void RecordingSurface::doLine(double x1, double y1, double x2, double y2, int width) {
  if (takeFailure()) return;
  recordShape(Kind::Line, x1, y1, x2, y2, width);
}

void RecordingSurface::doBox(double x1, double y1, double x2, double y2, int width, bool filled) {
  if (takeFailure()) return;
  recordShape(Kind::Box, x1, y1, x2, y2, width).filled = filled;
}

void RecordingSurface::doNewPage() {
  if (takeFailure()) return;
  record(Kind::NewPage);
}

bool RecordingSurface::doEndDoc() {
  if (takeFailure()) return false;
  record(Kind::EndDoc);
  return true;
}

// Neither this nor doOrientation() uses up a planned failure; it waits for the next step that can
// fail.
void RecordingSurface::doKillDoc() { record(Kind::KillDoc); }

void RecordingSurface::doOrientation(Orientation o, bool) { record(Kind::Orientation).orientation = o; }

namespace {
// Metrics as the PDF back end takes them: at its resolution.
QFontMetricsF pdfMetrics(const PrintSurface::Font& f) {
  static QImage device = [] {
    QImage image(1, 1, QImage::Format_Mono);
    image.setDotsPerMeterX(qRound(kPdfResolution / 0.0254));
    image.setDotsPerMeterY(qRound(kPdfResolution / 0.0254));
    return image;
  }();
  return QFontMetricsF(printFont(f), &device);
}
}  // namespace

double RecordingSurface::measureWidth(const QString& text, const Font& f) const {
  if (realFonts_) return pdfMetrics(f).horizontalAdvance(text) * kTwipsPerInch / kPdfResolution;
  qsizetype narrow = 0;
  for (const QChar c : text) narrow += c.unicode() < 0x80;
  // Two units per character less one for each ASCII one, a unit being ten twips per point: "A中" at
  // 10 points is (4 - 1) * 100 = 300 twips. Characters are counted in UTF-16 units, so a surrogate
  // pair counts as two wide ones.
  return double(2 * text.size() - narrow) * 10.0 * f.size;
}

double RecordingSurface::measureHeight(const QString&, const Font& f) const {
  if (realFonts_) return pdfMetrics(f).height() * kTwipsPerInch / kPdfResolution;
  return f.size * 20 * 1.2;
}

}  // namespace platform
