#include "GlottraSettings.h"

namespace glottra {

void ReadEggSettings(LibRegistry& registry, EggSettings& settings) {
  ReadProfileFields(registry, settings, kLevelFields);
  ReadProfileFields(registry, settings, kPhaseFields);
}

}  // namespace glottra
