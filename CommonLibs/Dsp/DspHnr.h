// Harmonic-to-noise measures of one magnitude spectrum: the F0 found on the spectrum's autocorrelation,
// the energy of the harmonics' main lobes against the whole band, and the dB levels of the zone
// spectrum. Bin i of a spectrum of B bins stands for (rate / 2) x i / B Hz.
#pragma once

// The result of ComputeHnr; a field that cannot be computed is 0.
struct HnrResult {
  float f0 = 0;     // Hz; -1 when no F0 peak lies strictly inside the search band
  float sr = 0;     // harmonic energy, % of the total
  float nne = 0;    // normalised noise energy, 10 log10(noise / total), dB
  float hnr = 0;    // harmonic to noise energy, a plain ratio
  float srHf = 0;   // the same three from the 1000 Hz bin up
  float nneHf = 0;
  float hnrHf = 0;
};

// How far around each harmonic's peak its main lobe is counted.
enum class HarmonicEdge {
  kRounded,     // bins peak - h .. peak + h, h the half width rounded to the nearest bin
  kFractional,  // bins peak - w .. peak + w for the whole part w of the half width, and the next
                // bin on either side with its magnitude weighted by the fractional part
};

// The measures of a magnitude spectrum of binCount bins up to nyquistHz, taken of a Hamming-windowed
// frame of 2 x (2 (binCount - 1)) / halfWidthBins samples: F0 strictly between f0MinHz and f0MaxHz
// (on the bin grid), from the period at which the frame's autocorrelation (the inverse transform of
// the power spectrum) repeats best, the shortest of equally good ones, refined on the harmonics'
// peaks; the harmonics' lobes of halfWidthBins on either side of their peaks against the whole band
// and the band from 1 kHz up.
void ComputeHnr(float nyquistHz, float f0MinHz, float f0MaxHz, const float* magnitude, int binCount,
                float halfWidthBins, HnrResult* out);

// An F0 bin in [lowBin, highBin) by harmonic summation (no longer ComputeHnr's: a harmonic on a
// formant takes a sum of magnitudes over): of the 50 bins with the largest sums of
// their multiples' magnitudes (ties: the lower bin), the first that is a local peak above a tenth
// of the band's largest magnitude; -1 when none is.
int FindF0Bin(const float* magnitude, int binCount, int lowBin, int highBin);

// Sum of squared magnitudes over [from, to), clipped to the spectrum.
double SpectrumEnergy(const float* magnitude, int binCount, int from, int to);

// Energy of the main lobes of the multiples of f0Bin in [from, to), each centred on the largest
// bin within 4 of its nominal bin. A bin that two neighbouring lobes share counts once, so the
// result never exceeds SpectrumEnergy over the same bins.
double HarmonicEnergy(const float* magnitude, int binCount, int from, int to, int f0Bin, float halfWidthBins,
                      HarmonicEdge edge = HarmonicEdge::kRounded);

// The same with a fractional F0 (in bins): harmonic h is looked for around h x F0, and only the
// lobes' bins inside [from, to) count, so that a band's harmonic share stays within 100 %.
double HarmonicEnergyAt(const float* magnitude, int binCount, int from, int to, double f0Bins, float halfWidthBins,
                        HarmonicEdge edge = HarmonicEdge::kRounded);

// The fractional bin of the peak nearest `at`: the largest bin within `reach` of it, when that is a
// local maximum, placed between its neighbours by a parabola through their log magnitudes; -1
// when there is no peak there.
double PeakNear(const float* magnitude, int binCount, double at, int reach);

// A fractional F0 (in bins) fitted to the peaks of the harmonics near the multiples of f0Bins.
double RefineF0Bins(const float* magnitude, int binCount, double f0Bins);

// Level of a magnitude spectrum bin: 20 log10 v, raised to -20 dB; 0 dB where v is not above 0.
double SpectrumLevelDb(double v);
// Level of an LPC envelope bin: 20 log10 v - 20, raised to -20 dB; 0 dB where v is not above 0.
double LpcEnvelopeLevelDb(double v);
