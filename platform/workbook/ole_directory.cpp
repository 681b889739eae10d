// The directory of an OLE compound file, read for the names of its streams
// alone: an .xls holds its workbook in one, and a workbook saved with a
// password to open holds its encrypted package in another. Only the header,
// the sectors of the chain table that the directory's chain passes and the
// directory itself are read.
#include <QIODevice>

#include <vector>

#include "platform/workbook/reader_parts.h"

namespace workbook::detail {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kLastSector = 0xFFFFFFFA;  // numbers above name no sector
constexpr int kHeaderSize = 512;
constexpr int kEntrySize = 128;
constexpr int kStream = 2;  // an entry's object type
// A workbook's compound file has a handful of entries: a directory of more
// sectors than this was written by no spreadsheet, and is not followed.
constexpr int kMaxDirectorySectors = 4096;

quint16 le16(const char* p) { return quint16(quint8(p[0]) | quint8(p[1]) << 8); }
quint32 le32(const char* p) { return quint32(le16(p)) | quint32(le16(p + 2)) << 16; }

}  // namespace

std::optional<QStringList> oleStreamNames(QIODevice& file) {
  QByteArray block;
  auto readAt = [&](qint64 at, qint64 n) {
    if (!file.seek(at)) return false;
    block = file.read(n);
    return block.size() == n;
  };
  if (!readAt(0, kHeaderSize) || !block.startsWith(kOleSignature)) return std::nullopt;
  const QByteArray header = block;
  const char* h = header.constData();
  const int shift = le16(h + 30);
  if (shift != 9 && shift != 12) return std::nullopt;
  const qint64 sectorSize = qint64(1) << shift;
  const qint64 perSector = sectorSize / 4;  // chain table entries of a sector
  const qint64 sectors = file.size() / sectorSize;
  auto at = [&](quint32 sector) { return (qint64(sector) + 1) * sectorSize; };

  // The sectors of the chain table: the first 109 listed in the header, the
  // rest in a chain of sectors of their own, each ending with the next.
  const quint32 tableSectors = le32(h + 44);
  if (tableSectors > sectors) return std::nullopt;
  std::vector<quint32> table;
  for (int i = 0; i < 109 && table.size() < tableSectors; ++i) table.push_back(le32(h + 76 + 4 * i));
  quint32 next = le32(h + 68);
  for (qint64 hops = 0; table.size() < tableSectors; ++hops) {
    if (next > kLastSector || hops > sectors || !readAt(at(next), sectorSize)) return std::nullopt;
    for (qint64 i = 0; i + 1 < perSector && table.size() < tableSectors; ++i)
      table.push_back(le32(block.constData() + 4 * i));
    next = le32(block.constData() + sectorSize - 4);
  }
  auto following = [&](quint32 sector, quint32* out) {
    const quint64 k = sector / quint64(perSector);
    if (k >= table.size() || table[k] > kLastSector ||
        !readAt(at(table[k]) + qint64(sector % quint64(perSector)) * 4, 4))
      return false;
    *out = le32(block.constData());
    return true;
  };

  QStringList names;
  quint32 sector = le32(h + 48);
  for (int hops = 0; sector != kEndOfChain; ++hops) {
    if (sector > kLastSector || hops >= kMaxDirectorySectors || !readAt(at(sector), sectorSize))
      return std::nullopt;
    for (qint64 e = 0; e + kEntrySize <= sectorSize; e += kEntrySize) {
      const char* entry = block.constData() + e;
      // The name's length counts its two bytes of terminating nought.
      const int nameBytes = le16(entry + 64);
      if (entry[66] != kStream || nameBytes < 2 || nameBytes > 64 || nameBytes % 2) continue;
      QString name;
      for (int i = 0; i + 2 < nameBytes; i += 2) name += QChar(char16_t(le16(entry + i)));
      names << name;
    }
    if (!following(sector, &sector)) return std::nullopt;
  }
  return names;
}

}  // namespace workbook::detail
