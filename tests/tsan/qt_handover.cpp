// Qt alone, with no data of its own: its thread pool takes a task and
// converts an image in parts on its threads. ThreadSanitizer, which sees none
// of the locks inside Qt's libraries, reports races here as it does in the
// tests of grids, progress windows and file dialogs; each must be judged Qt's.
#include <QGuiApplication>
#include <QImage>
#include <QThreadPool>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QImage big(2000, 2000, QImage::Format_ARGB32);
  big.fill(Qt::white);
  const QImage converted = big.convertToFormat(QImage::Format_RGB888);
  QThreadPool::globalInstance()->start([] {});
  QThreadPool::globalInstance()->waitForDone();
  return converted.isNull() ? 1 : 0;
}
