// The text of a number cell under a number format code a hostile workbook
// names. The first byte sets the date system, the next eight are the number,
// the rest is the format code.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/workbook/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  double value = 0;
  std::memcpy(&value, data + 1, sizeof value);
  const QString format = QString::fromUtf8(reinterpret_cast<const char*>(data + 9), qsizetype(size - 9));
  const QString text = workbook::numberText(format, value, data[0] & 1);
  // A finite number never reads as nothing.
  if (std::isfinite(value) && text.isEmpty() && format.isEmpty()) __builtin_trap();
  return 0;
}
