// A block F0 found under an upper F0 limit may be a subharmonic of a voice above that limit: the
// detector cannot take a period shorter than the limit allows, so it takes two, five or seven
// of them instead; and any detector may take a harmonic on a formant for the fundamental. These
// functions read the block's own repetition around the detector's F0: a voice above the limit
// repeats at a whole fraction of the F0's period, a harmonic's period repeats clearly worse than
// the voice's.
#pragma once

#include <vector>

struct PitchPeriod;

// True when the block's own period (F0WithinLimit) lies above the limit: the samples repeat at
// 1/k of the period of f0 (k >= 2, k x f0 at most 3000 Hz, the highest F0 any limit allows) as
// well as at the period itself, and the harmonics of f0 that are not multiples of k are not the
// voice's own (they do not stand clear of the noise between them, or lie far under the multiples
// beside them). False for an F0 or a limit not above 0, or too few samples to hold two periods.
bool IsSubharmonicAboveLimit(const short* samples, int count, int rate, double f0, double limit);

// The F0 of a block whose detector read f0 under a limit: the shortest period that repeats about
// as well as the best among the reading's period, its multiples (a detector that took a harmonic
// on a formant for the fundamental reads 2 to 5 times the F0; multiples down to 50 Hz, as long as
// the block holds two of them) and its whole fractions (one that took several periods for one;
// a fraction only where the harmonics of the period between the fraction's do not stand clear of
// the noise as the voice's own: a voice whose second harmonic dominates repeats at half its period
// nearly as well as at the period). 0 (unvoiced) when that period's F0 lies above the limit (a
// limit not above 0 cuts nothing) or when the block hardly repeats there (normalised
// autocorrelation under 0.4). f0 itself when it is not above 0 or the block is too short to hold
// two of its periods. The F0 kept is read at the fractional place of its period's top.
double F0WithinLimit(const short* samples, int count, int rate, double f0, double limit);

// The normalised autocorrelation of the block at its top within 3 % of the period of f0; 0 when
// there is no top there or the block cannot hold two periods.
double RepetitionAt(const short* samples, int count, int rate, double f0);

// A note the detector missed under a limit of 1000 Hz or more: the block's shortest clear
// repetition when its F0 lies between 1000 Hz and the limit and the block does not repeat at half
// its period (a sine-like high note does not; a voice above the limit read at two of its periods
// does); else 0. A detector's whole-sample periods cannot follow notes of 1700 Hz and more (12 to
// 13 samples at 22050 Hz).
double HighNoteF0(const short* samples, int count, int rate, double limit);

// An F0 track judged in stretches of 82 ms, as long as a board buffer and long enough to hold two
// periods of the lowest voice: each stretch's voiced records, whose middles lie in it, against the
// stretch's own repetition around their median F0. FollowStretchF0 reads each stretch at its own
// period (F0WithinLimit): the records' F0 follow it by the same ratio, or all become unvoiced where
// the voice lies above the limit or hardly repeats. UnvoiceAboveLimit only unvoices the stretches
// whose median is a subharmonic of a voice above the limit (IsSubharmonicAboveLimit), where they
// hold most of the voiced records: the detector cannot take a period shorter than the limit allows
// and takes two or more instead, so a child's 700 Hz voice under a 650 Hz limit read 350 Hz as if
// measured. Cycle records keep their boundaries.
void FollowStretchF0(std::vector<PitchPeriod>& records, const short* samples, int count, int rate, double limit);
void UnvoiceAboveLimit(std::vector<PitchPeriod>& records, const short* samples, int count, int rate, double limit);
