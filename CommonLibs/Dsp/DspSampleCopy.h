// Copies of 16-bit channels as the detectors keep them: gain x (sample - offset).
#pragma once

#include <algorithm>

namespace torvi::dsp {

// Computed in 64 bits (exact for any int gain and offset) and kept within 16 bits instead of
// wrapping round.
inline void CopyScaledSamples(const short* in, int n, long long offset, long long gain, short* out) {
  for (int i = 0; i < n; ++i) {
    const long long v = gain * (static_cast<long long>(in[i]) - offset);
    out[i] = static_cast<short>(std::clamp(v, -32768LL, 32767LL));
  }
}

}  // namespace torvi::dsp
