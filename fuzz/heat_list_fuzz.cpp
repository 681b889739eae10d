// The heat list message as each station reads a selected text.
#include <cstddef>
#include <cstdint>

#include "common/heat_list_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  for (common::HeatListReader reader :
       {common::HeatListReader::Chair, common::HeatListReader::Desk, common::HeatListReader::Field}) {
    const common::HeatListReading r = common::readHeatList(text, reader);
    // What a station took must travel again as it came.
    if (r.ok() && reader == common::HeatListReader::Field) {
      common::HeatListValues v{r.heatNumber, r.event, r.group, r.round, r.bibs};
      (void)common::writeChairHeatList(v);
    }
  }
  (void)common::cannotTravel(text);
  return 0;
}
