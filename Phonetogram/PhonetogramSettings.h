// The phonetogram's display settings: note names or Hz on the frequency axis, the piano, the
// trail's length and the grains of the profile, with the changed flag the settings page raises.
// The stored fields are described once, for loading at start, "Defaults" and "Set as defaults".
#pragma once

#include "LibProfileRecord.h"

struct PhonetogramSettings {
  int unit = 1;   // 1 note names, 0 Hz
  int piano = 1;  // 1 the piano is shown
  int trail = 7;  // 0 to 10: the graph's trail has trail + 2 slots
  int grainDb = 1;
  int grainSemiTone = 1;
  int changed = 0;
};

namespace phonetogram {

inline constexpr int kLongestTrailSetting = 10;

// Section "Settings" of the program's profile.
inline constexpr LibProfileField<PhonetogramSettings> kDisplayFields[] = {
    ProfileNumber("Unit", &PhonetogramSettings::unit, 0, 1),
    ProfileNumber("Piano", &PhonetogramSettings::piano, 0, 1),
    ProfileNumber("Trail", &PhonetogramSettings::trail, 0, kLongestTrailSetting),
};

// The trail length the graph gets for a setting: setting + 2 (2 to 12 slots).
inline int TrailLength(const PhonetogramSettings& settings) { return settings.trail + 2; }

}  // namespace phonetogram
