// The peak level of a glottal cycle, read on the voice's band.
#pragma once

#include <vector>

#include "DataSignal.h"

// A voice's response to each glottal closure is carried by its formants, all below some 4.5 kHz
// (a child's fourth formant included); above them a recording holds mostly noise, which rides on
// the largest sample of every cycle. The peak is read on a copy low-passed at 5 kHz (a linear-phase
// windowed-sinc filter, flat within 0.01 dB to 4.5 kHz and closed from 5.5 kHz), which leaves a
// clean voice's peaks within 0.01 dB and drops the noise above the band. At sampling rates whose
// Nyquist frequency does not reach past the filter's band the samples are read as they are.
class cCyclePeak {
 public:
  explicit cCyclePeak(int fs);
  // The largest magnitude over the samples [from, to) of x[0 .. n), and in *at its sample; 0 and
  // from for an empty stretch.
  float Peak(const short* x, int n, int from, int to, int* at) const;
  // Sample k of the low-passed copy of x[0 .. n) (samples beyond the ends read as the end ones).
  double Filtered(const short* x, int n, int k) const;
  // Samples at[0 .. count) of it into y[0 .. count), each as the one above gives it.
  void Filtered(const short* x, int n, const int* at, int count, double* y) const;
  // The share of a white noise's power the low-pass keeps (1 where the samples are read as they are).
  double PassedShare() const { return half_.empty() ? 1 : half_[0]; }

 private:
  std::vector<double> half_;  // the filter's taps from the centre on; empty: no filtering
};

// Where a run of cycle records leaves each cycle's own response to its glottal closure. A
// cycle's peak, and its waveform against its neighbours', belong to that response: it should lie
// early in the cycle's span, its onset inside, the next cycle's onset beyond the end. Boundaries
// placed on the waveform's extremes sit on the response itself: a cycle then holds the tail of
// its own response and the start of the next, its largest sample lies on a boundary it shares
// with its neighbour, and cycles aligned at their starts differ by their period changes right
// where the waveform is largest. Returns the offset, in samples, that moves the spans of the
// records [s, e) of one voiced run (each from start to end, in ms) so that the responses' main
// peaks lie 0.3 period after the spans' starts; 0 when they already lie between 0.15 and 0.65
// of a period after them, or hold no common place in the cycles. A high voice's largest sample
// may fall on a peak of either sign, the first soon after the closure and most often the
// strongest: where the cycles' own peaks are read (ownPeaks) and most of them lie within 0.15
// period of one place, the spans start 0.15 period before it, the later peak inside the span,
// rather than leave a boundary astride the peaks, where a cycle reads its neighbour's.
double ResponseSpanOffset(const short* x, int n, double samplesPerMs, const PitchPeriod* records, int s, int e,
                          bool ownPeaks = false);

// Where a run of cycle records leaves the glottal closure that drives each cycle: the offset, in
// samples, that moves the spans of the records [s, e) of one voiced run so that each starts just
// before its closure (ExcitationOffset over the records' starts). Boundaries marked on another
// event of the cycle (the opening, a peak of the open phase) leave the closure a part of each
// period into the cycle; a pulse whose phases follow the period then puts it a varying time after
// the cycle's start.
double ExcitationSpanOffset(const short* x, int n, double samplesPerMs, const PitchPeriod* records, int s, int e);
