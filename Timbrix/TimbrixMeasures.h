// The voice measures of the voice quality profile: the periods and their jitter set, the
// per-cycle harmonic-to-noise curve (once per recording), then every result over an analysis
// zone as plain tables of values, ready to be formatted into the results page. Plain C++ over the
// signal objects and the signal-processing classes, so it is tested without any window.
#pragma once

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "DataCurve.h"
#include "DataSignal.h"
#include "DspZoneStats.h"

class cPitchDetector;
class cPitchJitter;

// What the F0 derivation of a speech-only recording takes and gives.
struct F0Request {
  int result = 0;                 // 0 success, non-zero failure
  int method = 1;                 // 0 or -1 default, 2, other
  DataCurve* points = nullptr;    // out, borrowed: (start ms, F0 Hz) per record
  int sampleCount = 0;
  const short* samples = nullptr;
  int samplingRate = 0;
  int recordCount = 0;            // out
  std::vector<PitchPeriod> records;  // out
  float lowestF0 = 50;
  float highestF0 = 2000;
};

// The highest F0 for each register of the F0 register choice (Low ... Soprano; -1 none chosen).
float HighestF0OfRegister(int reg);
// The register F0 is derived in when no one can choose (printing) and none was ever chosen:
// High, up to 650 Hz, which holds men, women and children, where the widest search (2000 Hz)
// takes the ringing of a low first formant for F0.
constexpr int kDefaultF0Register = 2;

// Rows of the four statistics tables, in table order; DBL_MAX means undefined ("-").
enum { kF0Rows = 7, kIntensityRows = 6, kNoiseRows = 5, kAirflowRows = 4, kRadarIndices = 13 };

struct TimbrixResults {
  float zoneStart = 0;           // s
  float zoneEnd = 0;             // e' = min(s + w, duration)
  float zoneEndUnclamped = 0;    // s + w
  double f0[kF0Rows] = {};
  double intensity[kIntensityRows] = {};
  double noise[kNoiseRows] = {};
  double airflow[kAirflowRows] = {};
  bool hasAirflow = false;
  double radar[kRadarIndices] = {};   // DBL_MAX undefined
  // F0 distribution input: (start ms, F0 Hz) of the voiced records of the zone.
  std::vector<std::pair<float, float>> distribution;
  // First-return map of consecutive voiced periods and its scale bounds (0 to 2000 when empty).
  std::vector<std::pair<float, float>> scatter;
  float scatterMin = 0, scatterMax = 2000;
  double scatterMean = 0;  // mean F0 of the map's voiced records, first included
  // Mean spectrum (Hz, dB); empty when the zone holds no full frame (the previous one stays).
  std::vector<std::pair<float, float>> spectrum;
  float spectrumMaxHz = 6000;
};

// Texts of the tables, as the results page shows them.
struct TimbrixRowFormat {
  const char* title;
  const char* format;
  int radarIndex;  // -1 none
};
extern const TimbrixRowFormat kF0Table[kF0Rows];
extern const TimbrixRowFormat kIntensityTable[kIntensityRows];
extern const TimbrixRowFormat kNoiseTable[kNoiseRows];
extern const TimbrixRowFormat kAirflowTable[kAirflowRows];
extern const char* const kRadarNames[kRadarIndices];

class TimbrixMeasures {
 public:
  TimbrixMeasures();
  ~TimbrixMeasures();
  TimbrixMeasures(const TimbrixMeasures&) = delete;
  TimbrixMeasures& operator=(const TimbrixMeasures&) = delete;

  // F0 of a speech signal by cycle marking; the request says the register's limits.
  static void ComputeF0(F0Request& request);
  // An F0 signal ("f0  ") sampled from the derived points over the speech signal's duration, with
  // the records as its period table; null on failure.
  static DataSignal* DeriveF0Signal(const DataSignal& speech, float highestF0, int* result);
  // An intensity signal ("int ", dB, 10 ms frames) over the speech signal's duration.
  static DataSignal* DeriveIntensitySignal(DataSignal& speech);

  // The signals are borrowed; speech is required. Oral airflow and filtered speech may be null.
  void SetSignals(DataSignal* speech, DataSignal* f0, DataSignal* intensity, DataSignal* airflow,
                  DataSignal* filtered);
  // The jitter set from the F0 signal's periods, or from a detection; 0 or -1 (no jitter set).
  int AnalysePeriods();
  void ComputeCycleNoise();
  // Every result over [s, s + w]; meanFFTwinsize samples per spectrum frame.
  void ComputeResults(float s, float w, int meanFFTwinsize, TimbrixResults& out) const;

  double GetMeanIntensity(float t0, float t1) const;
  double GetStdDevIntensity(float t0, float t1) const;

  const PitchPeriod* GetPeriods(int* count) const;
  const DataCurve* GetCycleNoiseCurve() const { return cycleNoise_.get(); }
  bool HasJitterSet() const { return jitter_ != nullptr; }

 private:
  void ComputeNoiseStatistics(float s, float w, TimbrixResults& out) const;
  void ComputeAirflowStatistics(float s, float w, TimbrixResults& out) const;

  DataSignal* speech_ = nullptr;
  DataSignal* f0_ = nullptr;
  DataSignal* intensity_ = nullptr;
  DataSignal* airflow_ = nullptr;
  DataSignal* filtered_ = nullptr;
  std::unique_ptr<cPitchDetector> detector_;
  std::unique_ptr<cPitchJitter> jitter_;
  std::unique_ptr<DataCurve> cycleNoise_;
  // For each point of the cycle noise curve, whether it is a cycle's measured ratio (not the curve's
  // first point, a cycle of a run too short to be compared, or the record that closes a run).
  std::vector<bool> cycleNoiseMeasured_;
};
