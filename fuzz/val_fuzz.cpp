// Val on any text, and the number texts made from what it gives.
#include <cstddef>
#include <cstdint>

#include "platform/text/basic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const double v = basic::Val(text);
  (void)basic::Str(v);
  (void)basic::CStr(v);
  (void)basic::Str(float(v));
  return 0;
}
