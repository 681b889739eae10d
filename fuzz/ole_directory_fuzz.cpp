// The directory of an OLE compound file, read for the names of its streams
// before an .xls goes to its helper: the input is the file. A file that is
// no compound file is refused; a directory that can be followed gives names
// each held whole in one entry of the file: at most 31 characters before the
// terminating nought, as the file stores them.
#include <QBuffer>

#include <cstddef>
#include <cstdint>

#include "platform/workbook/reader_parts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer file(&bytes);
  if (!file.open(QIODevice::ReadOnly)) __builtin_trap();
  const std::optional<QStringList> names = workbook::detail::oleStreamNames(file);
  if (!names) return 0;
  if (!bytes.startsWith(workbook::detail::kOleSignature)) __builtin_trap();
  for (const QString& name : *names) {
    if (name.size() > 31) __builtin_trap();
    // Stored as UTF-16, low byte first, where the file put it.
    QByteArray stored;
    for (const QChar c : name) stored.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    if (!bytes.contains(stored)) __builtin_trap();
  }
  return 0;
}
