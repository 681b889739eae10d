// The directory of an OLE compound file, read for the names of its streams
// before an .xls goes to its helper. An input whose first byte is even is a
// file as it stands. Mutations of a whole file mostly break its header or
// chain table first, so an odd first byte makes the rest the directory's
// sectors, laid here into a file of sectors of 512 bytes: the mutations then
// reach its entries. A file that is no compound file is refused; a directory
// that can be followed gives names each held whole in one entry of the file:
// at most 31 characters before the terminating nought, as the file stores
// them.
#include <QBuffer>

#include <cstddef>
#include <cstdint>

#include "platform/workbook/reader_parts.h"

namespace {

void le32(QByteArray* b, qsizetype at, quint32 v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = char(v >> (8 * i));
}

// The header, one sector of the chain table, then `directory` in as many
// sectors as it fills (at most 127), chained in order.
QByteArray fileAround(QByteArray directory) {
  constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kTableSector = 0xFFFFFFFD;
  const qsizetype sectors = qMin<qsizetype>((directory.size() + 511) / 512, 127);
  directory.resize(sectors * 512, '\0');
  QByteArray header(512, '\0');
  header.replace(0, 8, workbook::detail::kOleSignature);
  const QByteArray fixed = QByteArray::fromHex("3e000300feff09000600");  // versions, byte order, sector shifts
  header.replace(24, fixed.size(), fixed);
  le32(&header, 44, 1);                        // sectors of the chain table
  le32(&header, 48, sectors ? 1 : kEnd);       // the directory's first sector
  le32(&header, 56, 4096);
  le32(&header, 60, kEnd);
  le32(&header, 68, kEnd);
  for (int k = 0; k < 109; ++k) le32(&header, 76 + 4 * k, k == 0 ? 0 : kFree);
  QByteArray table(512, '\xFF');
  le32(&table, 0, kTableSector);
  for (qsizetype s = 1; s <= sectors; ++s) le32(&table, 4 * s, s < sectors ? quint32(s + 1) : kEnd);
  return header + table + directory;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reader seeks where the directory says; QBuffer warns of every seek
  // past its end, which the reader then takes as a refusal.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  QByteArray bytes = data[0] % 2 ? fileAround(rest) : rest;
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
