#pragma once
// The .xlsx package of a Workbook, written by us: the XML parts are built in
// memory buffers and deflated into a zip container in one pass. The parts
// are those the spreadsheet programs themselves read and write for the
// features a Workbook has (shared strings, cell formats, merges, widths,
// heights, print titles, page setup, hidden sheets).
#include <QByteArray>
#include <QString>

namespace workbook {
class Workbook;
namespace detail {

// Writes the workbook to the file `path` (created or truncated). False with
// a Chinese error text on failure; the file may then be half written, so the
// caller writes to a temporary name first.
bool writeXlsx(const Workbook& book, const QByteArray& path, QString* error);

}  // namespace detail
}  // namespace workbook
