// Cycle boundary refinement: the boundaries of a run of glottal cycles, as the marking placed
// them, moved to where each cycle's waveform best matches its neighbours', each with how far it
// may still be off.
#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "DataSignal.h"
#include "DspSampleBetween.h"
#include "DspScratchBuffer.h"

// x interpolated at start, start + 1, ... into out[0 .. count) (SampleBetween).
void RowBetween(const float* x, int n, double start, int count, float* out);

// The first t of [from, to) at which |value(t)| is largest, that magnitude in *largest (from, and
// 0, where none is above 0).
template <typename Value>
int StrongestAt(int from, int to, Value value, double* largest = nullptr) {
  double best = 0;
  int at = from;
  for (int t = from; t < to; ++t) {
    const double v = std::fabs(static_cast<double>(value(t)));
    if (v > best) {
      best = v;
      at = t;
    }
  }
  if (largest != nullptr) *largest = best;
  return at;
}

// Where the glottal closure lies after the boundaries b[lo .. hi] (samples) of cycles of x: the
// offset t in [-h, h) (whole samples) of the steepest slope of the waveform averaged at b[q] + t.
// The closure is the sharpest event of a cycle; the largest level may belong to the opening, which
// follows the period before.
int ExcitationOffset(const short* x, int n, const std::vector<double>& b, int lo, int hi, int h);

// Boundaries b (samples, ascending, of one run of successive cycles of x) in; the same
// boundaries refined to a fraction of a sample and the uncertainty of each (samples, one standard
// error) out. Each boundary first settles where a whole period around it best matches the whole
// periods around its neighbours, which holds in noise. It is then matched over the glottal
// closure, on the waveform and on the prediction residual, which time the boundary finer. Where
// each boundary ends, its uncertainty is read from the whole-period match (how far short of 1 it
// falls beside how sharply it peaks). A run of fewer than nine boundaries is left as it is, each a
// quarter period uncertain.
void RefineCycleBoundaries(const short* x, int n, int fs, std::vector<double>& b, std::vector<double>& uncertainty);

// How far each boundary of a cycle record may lie from the glottal closure it stands for: one
// standard error (ms) of the record's start and of its end. Kept beside the records, one for each
// (the records' own layout is stored and stays as it is).
struct BoundaryUncertainty {
  float start = 0;
  float end = 0;
};

// Calls run(i, j) for every run i .. j of voiced cycle records, each starting where the one before ends.
template <typename Run>
void ForEachVoicedRun(const PitchPeriod* records, int count, Run run) {
  for (int i = 0; i < count;) {
    if (!(records[i].f0 > 0)) {
      ++i;
      continue;
    }
    int j = i;
    while (j + 1 < count && records[j + 1].f0 > 0 && records[j + 1].start == records[j].end) ++j;
    run(i, j);
    i = j + 1;
  }
}

// The F0 (Hz) of a cycle record from its boundaries (ms); 0 outside [f0Min, f0Max].
inline float CycleRecordF0(const PitchPeriod& r, float f0Min, float f0Max) {
  const float f0 = 1000.0f / (r.end - r.start);
  return f0 > f0Max || f0 < f0Min ? 0.0f : f0;
}

// The boundaries (samples) of the run of records i .. j: each one's start, then the last one's end.
void RunBoundaries(const PitchPeriod* records, int i, int j, double perMs, std::vector<double>& b);

// Moves the boundaries of every run of voiced cycle records (F0 > 0, each starting where the
// previous one ends) as RefineCycleBoundaries does, then gives each record its F0 again (0
// outside [f0Min, f0Max]); the records next to a run keep sharing its outer boundaries.
// uncertainty, when given, receives one entry per record: the refinement's uncertainty of its
// boundaries where a run was refined, a quarter of its period where not, 0 for unvoiced records.
void AlignCycleBoundaries(const short* x, int n, int fs, float f0Min, float f0Max, PitchPeriod* records, int count,
                          std::vector<BoundaryUncertainty>* uncertainty = nullptr);

// The same uncertainty, read on x for records whose boundaries are already placed (records kept
// in a file, without it): as the refinement reads it where it leaves each boundary.
std::vector<BoundaryUncertainty> CycleBoundaryUncertainty(const short* x, int n, int fs, const PitchPeriod* records,
                                                          int count);

// The samples a voiced run's stretch reaches beyond its ends on each side (20 ms).
inline int RunMargin(int fs) { return fs / 50; }

// The speech is pre-emphasised (one zero at 0.97) before any all-pole model is fitted to it or
// its residual is read.
inline constexpr double kResidualPreEmphasis = 0.97;

// Working memory of the residuals of a run, kept from one residual to the next so that it is
// allocated once: every value in it is written before it is read.
struct ResidualScratch {
  torvi::dsp::ScratchBuffer<float> emphasised;  // the pre-emphasised stretch the inverse filter runs over
  std::vector<float> filtered;  // a residual filtered again, before it takes the residual's place
  torvi::dsp::ScratchBuffer<float> recent;  // the samples a moving average still has to take away
  torvi::dsp::ScratchBuffer<double> emphasisedDoubles;  // the pre-emphasised stretch a closed-phase model reads
};

// The prediction residual of x over [from, to) into e (e[0] belongs to sample from): the
// pre-emphasised signal through the inverse of one all-pole model of the whole stretch (the
// autocorrelations of its successive 40 ms frames summed). widenHz > 0 passes the residual through
// the model again with every pole's bandwidth widened by that much. model, when given, receives
// the inverse filter (a[0] = 1); mostFrames > 0 fits it on at most about that many frames spread
// over the stretch. smooth = false leaves out the smoothing of what lies above some 4 kHz.
// scratch, when given, is the working memory (a caller that makes several residuals keeps it).
// mostOrder > 0 bounds the model's order.
bool PredictionResidual(const short* x, int n, int fs, int from, int to, std::vector<float>& e, double widenHz,
                        std::vector<double>* model = nullptr, int mostFrames = 0, bool smooth = true,
                        ResidualScratch* scratch = nullptr, int mostOrder = 0);

// Gauss-Jordan elimination with partial pivoting of the first n rows and columns of s, each row
// operation carried into the same row of rhs (its first columns entries): s ends diagonal, and the
// solution's row i is rhs[i] / s[i][i]. False when a column's pivot is not above least(s), read as
// the column is reached: the data leave the system undetermined.
template <std::size_t N, std::size_t C, typename Least>
bool Eliminate(double (&s)[N][N], int n, double (&rhs)[N][C], int columns, Least least) {
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int row = col + 1; row < n; ++row)
      if (std::fabs(s[row][col]) > std::fabs(s[pivot][col])) pivot = row;
    if (!(std::fabs(s[pivot][col]) > least(s))) return false;
    std::swap(s[col], s[pivot]);
    std::swap(rhs[col], rhs[pivot]);
    for (int row = 0; row < n; ++row) {
      if (row == col) continue;
      const double f = s[row][col] / s[col][col];
      for (int c = 0; c < n; ++c) s[row][c] -= f * s[col][c];
      for (int c = 0; c < columns; ++c) rhs[row][c] -= f * rhs[col][c];
    }
  }
  return true;
}
