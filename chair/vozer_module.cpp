/*
 * Holds the program's single shared module state and slices its 1-based lists.
 */
#include "chair/vozer_module.h"

namespace chair {

VozerModule& vz() {
  static VozerModule module;
  return module;
}

QStringList catalogueList(const QStringList& list, int count) {
  return list.mid(1, qMax(0, qMin(count, int(list.size()) - 1)));
}

}  // namespace chair
