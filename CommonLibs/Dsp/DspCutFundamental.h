// A block F0 found under an upper F0 limit may be a subharmonic of a voice above that limit: the
// detector cannot take a period shorter than the limit allows, so it takes two, five or seven
// of them instead, and any detector may take a harmonic on a formant for the fundamental. These
// functions read the block's own repetition around the detector's F0: a voice above the limit
// repeats at a whole fraction of the F0's period, a harmonic's period repeats clearly worse than
// the voice's.
#pragma once

// True when the samples repeat at 1/k of the period of f0 (k >= 2) as well as at the period
// itself, k x f0 lying above the limit (and at most 3000 Hz, the highest F0 any limit allows).
// False for an F0 or a limit not above 0, or too few samples to hold two periods.
bool IsSubharmonicAboveLimit(const short* samples, int count, int rate, double f0, double limit);

// The F0 of a block analysed under a limit: f0 itself, or 0 (unvoiced) when the limit has cut
// the voice's fundamental.
double F0WithinLimit(const short* samples, int count, int rate, double f0, double limit);
