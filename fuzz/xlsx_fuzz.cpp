// The .xlsx reader on any archive.
#include <cstddef>
#include <cstdint>

#include "platform/workbook/reader_parts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  std::vector<workbook::detail::SheetData> sheets;
  QString error;
  if (workbook::detail::readXlsxBytes(bytes, QStringLiteral("fuzz.xlsx"), &sheets, &error)) {
    for (const auto& s : sheets)
      if (s.rows > 1048576 || s.cols > 16384) __builtin_trap();
  } else if (error.isEmpty()) {
    __builtin_trap();
  }
  return 0;
}
