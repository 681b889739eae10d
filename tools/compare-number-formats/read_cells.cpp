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
    // The read, then each column's texts: the best of five passes, which a
    // busy machine disturbs least.
    out << "open " << clock.elapsed() << " ms";
    for (int col = 1; col <= reader.colCount(0); ++col) {
      qint64 best = -1, chars = 0;
      for (int pass = 0; pass < 5; ++pass) {
        QElapsedTimer t;
        t.start();
        chars = 0;
        for (int row = 1; row <= reader.rowCount(0); ++row) chars += workbook::cellText(reader, 0, row, col).size();
        const qint64 ns = t.nsecsElapsed();
        if (best < 0 || ns < best) best = ns;
      }
      out << ", column " << col << " (" << reader.numberFormat(0, 1, col) << ") " << best / 1000000.0 << " ms";
    }
    out << "\n";
    return 0;
  }
  for (int row = 1; row <= reader.rowCount(0); ++row)
    for (int col = 1; col <= reader.colCount(0); ++col)
      out << row << '\t' << col << '\t' << workbook::cellText(reader, 0, row, col) << '\n';
  return 0;
}
