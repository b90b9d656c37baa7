// cAMDFunction: one pitch period per analysis frame from the average magnitude difference
// function (AMDF) over the frame's window: the deepest valleys of the function over the lags,
// preferring a valley whose lag divides the deepest one, unless the function repeats clearly worse
// after that fraction than after the whole (a harmonic a formant lifts); a voiced run whose frames
// read several multiples of one period is then read at that period where the spectrum shows no
// harmonics between its own, or only the faint ones of periods that alternate, and one read at
// fractions of a longer period at that period where the spectrum shows the longer period's own
// harmonics. One object serves one pass of the F0 detector; everything it is handed stays the
// caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "DataSignal.h"
#include "DspPitchParams.h"

class cAMDFunction {
 public:
  // Lags run from rate / f0Max to rate / f0Min (truncated); results hold one record per frame.
  cAMDFunction(const short* samples, int rate, const PitchParams* params, const FrameGrid* grid,
               PitchPeriod* results, const short* voicing);

  int IsNotValid() const { return valid_ ? 0 : 1; }
  // 1 to 128; the function is summed over every grain-th sample of the window.
  void SetGrainSize(short grain);
  // The whole-band signal (its own rate and count, the same time origin) whose spectrum settles
  // runs read at several periods; without it the AMDF's own samples serve.
  void SetSpectrumSignal(const short* samples, int rate, int count);
  // Writes start, end and F0 of every frame record; returns the grid's frame count.
  int Compute();

 private:
  // Frames analysed together, their values held side by side.
  static constexpr int kBlockFrames = 32;
  void computeBlock(const int* frames, int count, int window);
  double preciseLag(int frame, int lag) const;
  void correctMultiplePeriods();
  void correctRun(int s, int e);
  bool lengthenRun(int s, int e, double median);
  template <typename Places>
  bool spectrumAround(int i, double period, Places place);
  bool missingHarmonics(int i, double period, int periods, double& strongest, double& mean);
  // What the harmonics between a longer period's own tell of an alternation, summed over frames.
  struct BetweenHarmonics {
    double lowest = 0, nearby = 0;  // betweenHarmonicsShare's two readings, summed
    int frames = 0;                 // the frames that gave them
    // Faint enough in the mean to be an alternation's (kAlternationNearbyDb, kAlternationLeastLowDb).
    bool Alternating() const;
  };
  bool betweenHarmonicsShare(int i, double period, int periods, BetweenHarmonics& into);
  double repetitionNear(int i, double lag) const;
  bool splitAlternatingRun(int s, int e, double median);
  int alternatingPeriods(int s, int e, double median);

  int valid_ = 0;
  const short* samples_ = nullptr;
  int rate_ = 0;
  const PitchParams* params_ = nullptr;
  const FrameGrid* grid_ = nullptr;
  PitchPeriod* results_ = nullptr;
  const short* voicing_ = nullptr;
  int minLag_ = 0;
  int maxLag_ = 0;
  short grain_ = 1;
  struct Spectrum {
    const short* samples = nullptr;
    int rate = 0;
    int count = 0;
  } spectrum_;
  std::vector<std::int32_t> amdf_;        // A(L) at index L - minLag
  std::vector<std::int32_t> candidates_;  // the 15 deepest valleys, 0 = empty slot
  std::vector<std::int32_t> chosenLags_;  // per frame, 0 = none
  std::vector<std::int32_t> periodsInLag_;  // per frame: the lag spans this many periods
  std::vector<double> longLags_;  // per frame: a lengthened lag between samples, 0 = none
  std::vector<std::int32_t> blockValues_; // A(L) of each frame of a block
  std::vector<double> frequencies_, powers_;  // the places a frame's spectrum is read at
  // What powers_ were last read over (samples, first, length, places): the same reading asked
  // again (a run's frames judged for two fractions) is not computed again.
  struct SpectrumRead {
    const short* samples = nullptr;
    int first = 0, length = 0;
    std::vector<double> frequencies;
    std::vector<double> window;  // the window of the last length read (most frames read the same)
  } lastSpectrum_;
};

// Number of candidate valleys the lag choice keeps.
constexpr int kAmdfCandidates = 15;
// How deep a valley whose multiple is the deepest must be to be taken for the period: at most this
// fraction of the way from the deepest valley's value up to the largest value.
constexpr double kSubmultipleDepth = 0.08;

// The run-wide choice among multiples of a period (see correctMultiplePeriods): the least voiced
// run it judges, how near (fraction) a frame's lag must be to a multiple of the base, how many
// frames of a run are read for it, after how many a clear answer ends the reading, the highest
// frequency read, and how far (dB) the missing harmonics may stand above the noise beside them.
constexpr int kFamilyLeastFrames = 5;
constexpr double kFamilySearch = 0.04;
constexpr std::size_t kFamilySampleFrames = 24;
constexpr int kFamilyEarlyFrames = 6;
constexpr double kSpectrumHighestHz = 4000;
constexpr double kMostMissingHarmonicDb = 12;
// How far (dB), in the mean, the harmonics of a longer period must stand above the noise beside
// them, between the harmonics of the fractions of it that a run's frames read (see lengthenRun).
constexpr double kLeastOwnHarmonicDb = 5;
// A run read at a lag whose fraction is the voice's alternating period (see splitAlternatingRun):
// how well its frames must repeat after the fraction (normalised correlation), how far (dB) below
// the weaker of its neighbours the faintest harmonic between F0's first and fourth must lie (in
// the mean over frames), and how far the lowest of them below F0's first.
constexpr double kAlternationLeastRepeat = 0.7;
constexpr double kAlternationNearbyDb = 8;
constexpr double kAlternationLeastLowDb = 20;
// Where the lowest lie this far below F0's first, the faintest harmonic between need lie only this
// far under its weaker neighbour (a 3 % alternation's sidebands near F0's third harmonic), and
// less where they lie deeper (BetweenHarmonics::Alternating).
constexpr double kAlternationDeepLowDb = 30;
constexpr double kAlternationDeepNearbyDb = 5;
// A voice whose second (or m-th) harmonic stands far above the others, lifted by a first formant
// that lies on it, leaves valleys at the fractions whole / m of its period nearly as deep, in
// range, as the period's own; but it repeats well only after the whole period: at every multiple of
// the fraction that is not a multiple of the whole the function stays clearly higher than at the
// whole's multiples. A voice that truly repeats after the fraction, in noise whose scatter made a
// multiple the deepest, shows no such pattern. True when the mean of the valleys at the fraction's
// other multiples stands at least kWholeOverFraction times, and kWholeMargin of the range (Amax
// less A(whole)) above, the mean of those at the whole's multiples.
// Only the fractions down to a quarter are judged so: a formant lifts the second, third or fourth
// harmonic, seldom a higher one.
constexpr double kWholeOverFraction = 1.5;
constexpr double kWholeMargin = 0.008;
constexpr int kWholeMostFraction = 4;
bool RepeatsOnlyAfterWhole(const std::int32_t* values, int minLag, int maxLag, std::int32_t amax, int whole, int m);

// Sum of |x[start + k] - x[start + k + lag]| over k = 0, grain, 2 grain ... below window.
std::int32_t AmdfValue(const short* x, int start, int lag, int window, int grain);
// AmdfValue at grain 1 over each segment [bounds[k], bounds[k + 1]) of a stretch, into sums[k]
// for k < count - 1: the segments' sums read in one pass.
void AmdfSegmentSums(const short* x, const int* bounds, int count, int lag, std::int64_t* sums);

// The lag chosen from the AMDF values A(L) = values[L - minLag], minLag <= L < maxLag, Amax being
// their largest: the deepest valley, or the valley among the deep ones whose multiple falls on it
// (largest multiple first) when it is nearly as deep; 0 when the function has no valley. candidates holds kAmdfCandidates
// slots and is left with the ranked valleys that passed the depth threshold.
int ChooseAmdfLag(const std::int32_t* values, int minLag, int maxLag, std::int32_t amax,
                  std::int32_t* candidates);

// The largest normalised correlation of count samples of x with themselves shifted by a lag in
// [shortest, longest], and that lag (*at); 0 when x is too short (available samples from x).
double RepeatsWithin(const short* x, int available, int count, int shortest, int longest, int* at);

// First sample of frame i, for frames of stepMs at rate: trimming and placing the frames must
// use this one formula, so that no window reaches past the samples.
int AmdfFrameStart(int frame, float stepMs, int rate);
// Samples in a window of windowMs at rate (truncated).
int AmdfWindowSamples(float windowMs, int rate);
