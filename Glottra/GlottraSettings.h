// The head of the EGG program's settings block, with its profile keys described once: the
// criterion level of the closed quotient, whether the EGG curve is upside down, the flag that the
// closed-quotient page raises when the level changed, and whether the EGG phase reminder stays
// hidden at start-up (section "Settings").
#pragma once

#include "ChannelScale.h"
#include "LibProfileRecord.h"

struct EggSettings {
  float level = 0.35f;   // criterion level, a fraction strictly between 0 and 1
  int reversed = 0;      // 1: the EGG curve falls steeply and rises slowly
  int levelChanged = 0;  // set by the closed-quotient page's OK when the level changed
  int hideTip = 0;       // 1: no EGG phase reminder at start-up
};

// The engine's whole block: the EGG settings, the stored scales of the five signal rows and the
// three distribution blocks (F0 and intensity distributions, F0 scatterplot), each stored under
// "<channel name> <setting>".
struct GlottraSettings : EggSettings {
  enum Row { kWave, kIntensity, kEgg, kF0, kClosedQuotient, kRowCount };
  ChannelScale scales[kRowCount];
  DistribSettings f0Distrib;
  DistribSettings f0Plot;
  DistribSettings intensityDistrib;
};

namespace glottra {

inline constexpr LibProfileField<EggSettings> kLevelFields[] = {
    ProfileReal("EGG CQthreshold", &EggSettings::level),
};
// What the EGG phase dialog stores when closed with OK.
inline constexpr LibProfileField<EggSettings> kPhaseFields[] = {
    ProfileNumber("HideTip", &EggSettings::hideTip, 0, 1),
    ProfileNumber("ReverseEGG", &EggSettings::reversed, 0, 1),
};

// The level, the reversed flag and the hide-tip flag from the profile (built-in values where a key
// is missing); the level-changed flag is left as it is.
void ReadEggSettings(LibRegistry& registry, EggSettings& settings);

// The three distribution blocks with their units and names from the channel table, and their
// width and step from the profile (20 and 2; the scatterplot's step is 0).
void ReadDistribSettings(LibRegistry* registry, GlottraSettings& settings);

}  // namespace glottra
