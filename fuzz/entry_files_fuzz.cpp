// The network entry files as the chair and the unit clients read them: GBK
// bytes, then the options file and a unit's entry file.
#include <cstddef>
#include <cstdint>

#include "common/network_entry_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QString text;
  QString error;
  if (!common::decodeEntryFile(bytes, &text, &error)) return 0;
  (void)common::isEntryOptionsText(text);
  const common::EntryOptionsRead options = common::readEntryOptions(text);
  QStringList units = options.units;
  units << QStringLiteral("一中");
  for (const QString& unit : units.mid(0, 4)) {
    (void)common::namePoolOf(text, unit);
    (void)common::unitEntryItems(text, unit);
    (void)common::readUnitEntries(text, unit);
  }
  (void)common::sectionText(text, common::kEventsMarker, common::kGroupsMarker);
  return 0;
}
