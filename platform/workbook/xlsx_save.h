#pragma once
// Used by Workbook::save and presentWorkbook; not for other callers.
#include <QString>

namespace workbook {
class Workbook;
namespace detail {

// Writes to a temporary file beside path and moves it into place only when
// the whole workbook was written. keepExisting: an existing file at path is
// left alone, the call fails and *existed is set.
bool saveXlsx(const Workbook& workbook, const QString& path, bool keepExisting, QString* error,
              bool* existed = nullptr);

}  // namespace detail
}  // namespace workbook
