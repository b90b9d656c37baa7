// Cycle-to-cycle perturbation of a voice (jitter, shimmer, RAP, APQ) and its F0 statistics, read
// from the period records of an F0 track over a time span [t1, t2] in ms.
#pragma once

#include <cfloat>
#include <vector>

#include "DataSignal.h"
#include "DspCycleRefine.h"
#include "WinTypes.h"

class cPitchDetector;

// The records with the part of their cycle-to-cycle changes that the placing of their boundaries
// adds taken out; empty where there is none to take out.
// Every period a marking reads is the time between two boundaries, each placed with some error:
// an error that moves one boundary lengthens one period and shortens the next. With independent
// boundary errors of variance b and cycles whose own periods change independently (variance v),
// the periods' covariances are v + 2b at lag 0 and -b at lag 1; the slow course of F0 (drift,
// vibrato, tremor) would add to both, so each period is first taken less the mean of the nine
// records of its run around it, and v and b are solved from the two covariances that remain, the
// model passed through the same taking out. They are read over every run of the recording: the
// errors belong to the recording and its noise, and a zone of a second holds too few cycles to
// tell them (a hundred periods read the errors' share within some 0.4). The marking's errors are
// not quite independent (boundaries matched against the same neighbours err together, each
// partly opposing the next), and a voice whose periods alternate (a subharmonic) shows a like
// signature (a voice whose closures are displaced at random shows exactly the same), so the
// share taken out is never more than mostShare, what the uncertainty of the boundaries can make
// of it, nor more than the periods' own reading of that share with an alternation of the voice's
// own apart, and its spread (four over the square root of the periods); quick changes that
// correlate nearer -1 than independent errors' at one record, or more than the most opposed
// errors' at two (an alternation's correlation there is as large as at none), are the voice's own
// and keep their records.
// Each voiced record's period is then drawn toward the mean of its run's nine records around it
// by the square root of what is left, so that the slow course of F0 stays and its quick changes
// keep the voice's own variance. share, when given, receives the share taken out (0 when none);
// shown, the share the periods show before mostShare bounds it (0 where none is taken);
// alternates, whether the quick changes alternate (long, short, long ...) as errors cannot.
std::vector<PitchPeriod> WithoutBoundaryNoise(int count, const PitchPeriod* records, double mostShare = 1,
                                              double* share = nullptr, double* shown = nullptr,
                                              bool* alternates = nullptr);

// The jitter factor (percent, as cPitchJitter reads it) that the errors of the boundaries alone
// would read over the voiced records that start in [t1, t2] ms, each boundary as uncertain as
// uncertainty (one entry per record) says: two successive periods that share a boundary differ by
// its error twice and by those of their outer boundaries once; DBL_MAX without such a pair.
double BoundaryErrorJitter(int count, const PitchPeriod* records, const BoundaryUncertainty* uncertainty, float t1,
                           float t2);

// The voice's cycle-to-cycle perturbation over [t1, t2] ms, read once for every program that
// prints it from marked cycle records and the uncertainty of their boundaries.
struct VoicePerturbation {
  // The records with the share of their quick changes that the marking's errors make taken out
  // (WithoutBoundaryNoise, never more than those errors can make): empty where nothing is taken.
  std::vector<PitchPeriod> records;
  double boundaryJitter = DBL_MAX;  // percent, BoundaryErrorJitter
  double share = 0;                 // the share of the jitter's variance taken out
  double shown = 0;                 // the share the periods show (WithoutBoundaryNoise)
  bool alternates = false;          // the periods alternate (WithoutBoundaryNoise)
  double measured = DBL_MAX;        // percent, the jitter of the records as marked
  // Whether the jitter read from the records is near enough the voice's: false where the
  // marking's own errors leave it uncertain by more than a figure may be.
  bool readable = true;
};
VoicePerturbation PerturbationOfVoice(int count, const PitchPeriod* records, const BoundaryUncertainty* uncertainty,
                                      float t1, float t2);

// Every measure is a double; DBL_MAX stands for "undefined" (empty span, no voiced pair, ...).
class cPitchJitter {
 public:
  // The detector's current results, borrowed like the array below.
  cPitchJitter(cPitchDetector* detector, DWORD sampleCount, DWORD samplingRate, const short* samples);
  // The records are borrowed (F0 and times are read from them while the object lives); the
  // amplitudes are copied. The three trailing values are part of the callers' calling convention
  // and are not used.
  cPitchJitter(int count, const PitchPeriod* records, DWORD sampleCount, DWORD samplingRate,
               const short* samples);
  ~cPitchJitter();

  // Index of the record holding t (the one before a gap when t falls in a gap); the last record
  // for a time after the last end, the first for a time before the first start; -1 without records.
  int TimeToIndex(float t) const;

  double GetJitterAbsolute(float t1, float t2) const;  // Hz
  double GetJitterFactor(float t1, float t2) const;    // %
  double GetJitterRatio(float t1, float t2) const;     // per thousand
  double GetRAP(float t1, float t2) const;             // ratio
  double GetShimmerAbsolute(float t1, float t2) const; // dB
  double GetShimmerFactor(float t1, float t2) const;   // %
  double GetAPQ(float t1, float t2) const;             // ratio
  double GetMeanF0(float t1, float t2) const;          // Hz
  double GetStdDevF0(float t1, float t2) const;        // Hz
  double GetMeanPeriod(float t1, float t2) const;      // s

  // The same measures over the records a ... b (both included).
  double GetJitterAbsoluteOfRecords(int a, int b) const;
  double GetJitterFactorOfRecords(int a, int b) const;
  double GetJitterRatioOfRecords(int a, int b) const;
  double GetRAPOfRecords(int a, int b) const;
  double GetShimmerAbsoluteOfRecords(int a, int b) const;
  double GetShimmerFactorOfRecords(int a, int b) const;
  double GetAPQOfRecords(int a, int b) const;
  double GetMeanF0OfRecords(int a, int b) const;
  double GetStdDevF0OfRecords(int a, int b) const;
  double GetMeanPeriodOfRecords(int a, int b) const;

  // 1 when every record a ... b has a non-zero F0, else 0.
  int IsAllVoiced(int a, int b) const;

 private:
  void Init(int count, const PitchPeriod* records);
  bool IsUsableRange(int a, int b) const;

  const PitchPeriod* records_ = nullptr;  // borrowed
  int count_ = 0;
  std::vector<float> amplitudes_;         // copied at construction
  double firstStart_ = 0;                 // ms
  double lastEnd_ = 0;                    // ms
};
