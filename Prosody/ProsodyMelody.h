// The melody's targets taken from the F0 that was found: each voiced stretch (frames with an F0,
// joined across gaps of a frame or two) is followed by a line broken where the F0 turns, so that
// a glide has targets at its ends, a level tone at the ends of its level, and speech at its
// turning points. The melody joins successive targets by two half-parabolas; long straight
// moves get targets along the way, so that the melody between them stays straight.
#pragma once

#include <vector>

#include "DspMomel.h"

struct PitchPeriod;

namespace prosody {

// Largest departure, in semitones, of the smoothed F0 from the broken line through the targets.
inline constexpr double kMelodyToleranceSemitones = 0.5;
// Largest move between two targets, in semitones: the half-parabolas between targets this close
// depart from the straight line by an eighth of it at most.
inline constexpr double kMelodyLargestMoveSemitones = 1.0;

// (time ms, F0 Hz) in increasing time; a record's time is its middle. `stepMs` is the detector's
// frame step: voiced records further apart than a few steps belong to different stretches.
std::vector<MomelPoint> MelodyTargets(const PitchPeriod* periods, int count, float stepMs);

}  // namespace prosody
