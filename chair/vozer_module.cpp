#include "chair/vozer_module.h"

namespace chair {

VozerModule& vz() {
  static VozerModule module;
  return module;
}

}  // namespace chair
