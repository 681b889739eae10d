#pragma once
// The .xlsx package of a Workbook, written by us: the XML parts are built in
// memory buffers and deflated into a zip container in one pass. The parts
// are those the spreadsheet programs themselves read and write for the
// features a Workbook has (shared strings, cell formats, merges, widths,
// heights, print titles, page setup, hidden sheets).
#include <QByteArray>
#include <QString>

namespace files {
class WholeFile;
}

namespace workbook {
class Workbook;
namespace detail {

// Writes the workbook into `out`, begun and not yet committed. False with a
// Chinese error text on failure (a failure of the disk fails `out` too);
// the caller then discards it.
bool writeXlsx(const Workbook& book, files::WholeFile& out, QString* error);

}  // namespace detail
}  // namespace workbook
