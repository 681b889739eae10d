// The strict GBK decoder, and the encoder on whatever it gives back.
#include <cstddef>
#include <cstdint>

#include "platform/text/gbk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QString text;
  gbk::Error error;
  if (gbk::decode(bytes, &text, &error)) {
    QByteArray again;
    (void)gbk::encode(text, &again, &error);
  } else if (error.position < -1 || error.position > bytes.size()) {
    __builtin_trap();
  }
  // Text from anywhere (a pasted value) on its way out.
  const QString typed = QString::fromUtf8(bytes);
  QByteArray out;
  (void)gbk::encode(typed, &out, &error);
  return 0;
}
