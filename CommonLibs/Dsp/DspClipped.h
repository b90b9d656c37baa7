// A recording that its converter clipped: the voice's peaks cut flat at full scale. The cycle
// marking times each cycle from its closure, whose response is the largest swing of the cycle and
// the first to be cut: on the flat tops the cycles match one another wherever the cut lies, and
// their peaks are all alike. Clipped by 3 dB, half the voices read their jitter more than a fifth
// off and their shimmer near 0. The clipped samples are restored from the waveform around them
// before the cycles are marked and their peaks read.
#pragma once

#include <vector>

namespace torvi::dsp {

// The restored copy is kept at this fraction of the recording's scale: a peak cut at full scale
// may have reached several times it.
constexpr int kRestoredScale = 4;

// Where x (n samples at fs Hz) holds clipped runs (three runs or more of three samples or more at
// its largest value, itself near full scale, or at its smallest), restored receives x divided by
// kRestoredScale, each run of up to 3.6 ms replaced by the values that an all-pole model of the
// waveform around it predicts best from both sides, kept beyond the level where the run was cut;
// returns true. Otherwise restored is left empty and false is returned.
bool RestoreClippedSamples(const short* x, int n, int fs, std::vector<short>& restored);

}  // namespace torvi::dsp
