// The peak level of a glottal cycle, read on the voice's band.
#pragma once

#include <vector>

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

 private:
  std::vector<double> half_;  // the filter's taps from the centre on; empty: no filtering
};
