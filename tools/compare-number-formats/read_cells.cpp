// Prints each number cell of a workbook's first sheet as the import reads
// it: row, column and text, one cell a line, tab-separated.
#include <QCoreApplication>
#include <QTextStream>

#include "platform/workbook/sheet_pick.h"
#include "platform/workbook/workbook.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    QTextStream(stderr) << "usage: read_cells WORKBOOK\n";
    return 2;
  }
  workbook::WorkbookReader reader;
  QString error;
  if (!reader.open(QString::fromLocal8Bit(argv[1]), &error)) {
    QTextStream(stderr) << error << "\n";
    return 1;
  }
  QTextStream out(stdout);
  for (int row = 1; row <= reader.rowCount(0); ++row)
    for (int col = 1; col <= reader.colCount(0); ++col)
      out << row << '\t' << col << '\t' << workbook::cellText(reader, 0, row, col) << '\n';
  return 0;
}
