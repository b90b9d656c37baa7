// What the user-interface thread and one channel's analysis worker share: the newest block of
// 1500 samples handed over for analysis, the switches and limits of the analysis, and its last
// results. Every field is read and written under `lock` only; `wake` is signalled by each
// hand-off and by the stop request, so an idle worker sleeps instead of polling.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

struct ChannelAnalysisBlock {
  static constexpr int kBlockLength = 1500;  // 68 ms at 22050 Hz
  // dB added to every intensity value of an uncalibrated channel.
  static constexpr double kReferenceLevel = 110.0;
  enum State { kRunning = 0, kStopRequested = 1, kStopped = 2 };

  std::mutex lock;
  std::condition_variable wake;
  int state = kRunning;
  bool busy = false;      // the worker is analysing a block
  bool newBlock = false;  // a block waits for the worker
  int f0Switch = 0;       // 0 off, 1 computed and shown, 2 computed only
  int intensitySwitch = 0;
  bool calibrating = false;
  double maxStableLevel = 0.0;  // dB, the loudest level of a stable buzzer tone
  int blockLength = kBlockLength;
  double f0UpperLimit = 0.0;  // Hz; 0: the detector's own limit
  short block[kBlockLength] = {};
  double lastLevel = 0.0;  // dB
  double lastF0 = 0.0;     // Hz
  int buzzerFreq = 0;      // Hz; channel 1 only

  std::thread worker;
};

// The buzzer stability test of a calibration, fed one block's F0 and level at a time: a tone
// counts as stable once its F0 has stayed above buzzer - 300 Hz and within 300 Hz of where it
// began for more than 10 blocks; every stable block raises the maximum stable level.
struct BuzzerTracking {
  static constexpr double kWindowHz = 300.0;
  static constexpr int kStableBlocks = 10;
  bool tracking = false;
  double reference = 0.0;
  int counter = 0;
};

// One block of the test; answers the new maximum stable level.
double TrackBuzzer(BuzzerTracking& tracking, double f0, double level, int buzzerFreq, double maxStableLevel);

// The samples of a block that the F0 detector's voiced frames cover: [first, end), empty when it
// found none.
struct VoicedStretch {
  int first = 0;
  int end = 0;
};

class MathIntensity;
// The level of a block in dB (reference 110); silence reads the intensity frames' floor, never
// minus infinity, since the level feeds integer gauges and messages.
double BlockLevel(MathIntensity& intensity, const short* samples, int count);
// The level that goes with a block's F0: that of the voice the F0 was found in. A block that
// straddles a note's start or end would otherwise pair the note's F0 with a level lowered by the
// silence beside it. Without an F0 (or a stretch) the whole block's level.
double BlockVoiceLevel(MathIntensity& intensity, const short* samples, int count, double f0, const VoicedStretch& voiced);
// The median F0 of a block (0 when unvoiced): within 500 Hz of the buzzer while calibrating,
// else from 50 Hz to the upper limit (0: the detector's own), read on the block's own repetition
// (F0WithinLimit); a block found unvoiced is heard again on a band up to three times the limit.
// `voiced`, when given, receives the samples the voiced frames of the reading cover (left empty
// while calibrating, whose buzzer fills the block, and for a note read from its repetition alone).
double BlockF0(int rate, const short* samples, int count, bool calibrating, int buzzerFreq, double upperLimit,
               VoicedStretch* voiced = nullptr);
