// The settings block the maximal phonation time engine shares with its automatic boundaries page:
// the longest voice break that the automatic zone bridges, and the flag the page raises when the
// zone is to be found again. The break length is stored in the application profile.
#pragma once

#include "LibProfileRecord.h"

struct VoiceBreakSettings {
  float maxBreakMs = 50.0f;  // longest voice break bridged, ms, 0 to 500
  int changed = 0;           // set by the page's OK when the automatic zone is to be found again
};

namespace sustora {

inline constexpr LibProfileField<VoiceBreakSettings> kVoiceBreakFields[] = {
    ProfileReal("VoiceBreak MaximalLengthMs", &VoiceBreakSettings::maxBreakMs, 0, 500),
};

// The stored break length (the built-in 50 ms when none is); the changed flag is left alone.
inline void ReadVoiceBreakSettings(LibRegistry& registry, VoiceBreakSettings& settings) {
  ReadProfileFields(registry, settings, kVoiceBreakFields);
}

}  // namespace sustora
