// Prints each number cell of a workbook's first sheet as the import reads
// it: row, column and text, one cell a line, tab-separated. With --time it
// prints instead how long the file's read and its cells' texts take.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include "platform/workbook/sheet_pick.h"
#include "platform/workbook/workbook.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool timed = argc == 3 && QByteArray(argv[1]) == "--time";
  if (argc != 2 && !timed) {
    QTextStream(stderr) << "usage: read_number_cells [--time] WORKBOOK\n";
    return 2;
  }
  QElapsedTimer clock;
  clock.start();
  workbook::WorkbookReader reader;
  QString error;
  if (!reader.open(QString::fromLocal8Bit(argv[argc - 1]), &error)) {
    QTextStream(stderr) << error << "\n";
    return 1;
  }
  QTextStream out(stdout);
  if (timed) {
    const qint64 opened = clock.elapsed();
    qint64 chars = 0;
    for (int col = 1; col <= reader.colCount(0); ++col)
      for (int row = 1; row <= reader.rowCount(0); ++row) chars += workbook::cellText(reader, 0, row, col).size();
    out << "open " << opened << " ms, texts " << clock.elapsed() - opened << " ms, total " << clock.elapsed()
        << " ms (" << chars << " characters)\n";
    return 0;
  }
  for (int row = 1; row <= reader.rowCount(0); ++row)
    for (int col = 1; col <= reader.colCount(0); ++col)
      out << row << '\t' << col << '\t' << workbook::cellText(reader, 0, row, col) << '\n';
  return 0;
}
