#pragma once
// The workbook written through libxlsxwriter, the library the workbook layer
// used before it wrote its own packages. The comparison test holds our parts
// to the ones it writes.
#include <QByteArray>
#include <QString>

namespace workbook {
class Workbook;
}

namespace xlsxref {
bool save(const workbook::Workbook& book, const QByteArray& file, QString* error);
}
