// The unit client's reading of the entry options file: the input is the file
// as fetched. What the client keeps of it is composed again by the chair's
// writer, with a password for the first unit, and must read back unchanged;
// the typed password must then pass the token check and another must not.
#include <cstddef>
#include <cstdint>

#include "common/network_entry_files.h"
#include "platform/text/basic.h"
#include "teamentry/entry_sheet.h"

namespace {

bool wholeNumber(double d) { return d >= -1e6 && d <= 1e6 && d == double(int(d)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QString text, error;
  if (!common::decodeEntryFile(bytes, &text, &error)) {
    if (error.isEmpty()) __builtin_trap();
    return 0;
  }
  if (!common::isEntryOptionsText(text)) return 0;
  const teamentry::OptionsInHand kept = teamentry::readOptionsInHand(text);
  // Nothing of the password part may be shown or enter the lists.
  if (!kept.bmMM.isEmpty() && kept.shown.contains(common::kPasswordMarker)) __builtin_trap();
  const QString unit = kept.units.value(0);
  if (!kept.bmMM.isEmpty() && size < 4096)
    (void)teamentry::passwordAccepted(kept, teamentry::unitOf(unit), QStringLiteral("123456"));

  // What the chair composes from the same values.
  common::EntryOptions o;
  // The school as it stands on its line: the chair writes it trimmed of
  // blanks only.
  QString school = common::sectionText(kept.shown, common::kSchoolMarker, common::kEventsMarker);
  while (school.startsWith(u'\r') || school.startsWith(u'\n')) school.remove(0, 1);
  while (school.endsWith(u'\r') || school.endsWith(u'\n')) school.chop(1);
  o.school = basic::Trim(school);
  o.eventCodes = kept.ArrXM;
  o.groupCodes = kept.ArrFZ;
  o.unitNames = kept.units;
  if (!wholeNumber(kept.xmRSmax) || !wholeNumber(kept.xmRSmin)) return 0;
  o.upperLimit = int(kept.xmRSmax);
  o.lowerLimit = int(kept.xmRSmin);
  o.eventsPerAthlete = kept.nameXSmax;
  o.unitTableHasRows = true;
  const QString password = QString::number(size % 1000000).rightJustified(6, u'0');
  o.passwords = {{unit, password}};
  const common::ComposedFile composed = common::composeEntryOptions(o);
  if (!composed.ok()) {
    if (!composed.text.isEmpty()) __builtin_trap();
    return 0;
  }
  QByteArray written;
  if (!common::encodeEntryFile(composed.text, &written, &error)) return 0;  // a value GBK cannot hold
  QString again;
  if (!common::decodeEntryFile(written, &again, &error) || again != composed.text) __builtin_trap();
  if (!common::isEntryOptionsText(again)) __builtin_trap();
  const teamentry::OptionsInHand back = teamentry::readOptionsInHand(again);
  if (back.school != o.school || back.ArrXM != o.eventCodes || back.ArrFZ != o.groupCodes ||
      back.units != o.unitNames || back.xmRSmax != o.upperLimit || back.xmRSmin != o.lowerLimit ||
      back.nameXSmax != o.eventsPerAthlete)
    __builtin_trap();
  const QString typedUnit = teamentry::unitOf(basic::Trim(unit));
  if (typedUnit == basic::Trim(unit)) {
    if (!teamentry::passwordAccepted(back, typedUnit, password) ||
        teamentry::passwordAccepted(back, typedUnit, password + u'0'))
      __builtin_trap();
  }
  return 0;
}
