/*
 * Checks how a signal is cut into speech and pause frames, and how pauses are then measured in a
 * channel of such marks. The detector tests build samples in memory, from exact square-wave blocks
 * or a synthetic voice, run cPauseDetector on them and compare its frame states with states
 * expected by construction. Settings go in before Run, and a test that changes one runs the
 * detector again before reading results. The statistics tests leave the detector out: they write
 * the 0 and 1 marks by hand into a DataSignal and ask cPauseStatistics about one time span at a
 * time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DataCurve.h"
#include "DataSignal.h"
#include "DspPause.h"
#include "SyntheticSpeech.h"
#include "Trace.h"

namespace {

constexpr int kPauseRate = 10000;  // 10 ms frames of 100 samples

// A stretch of constant-amplitude square wave (0: silence): every frame inside it has the
// intensity 20 log10(amplitude) exactly.
struct Block {
  double ms;
  // Peak value of the wave. Both signs are written as 16-bit samples, so it may go up to 32767.
  int amplitude;
};

// Joins the blocks into one signal. At the default rate 300 ms is 3000 samples, or 30 frames; a
// block whose length is a multiple of 10 ms keeps its neighbours aligned too, so no frame mixes
// two levels.
std::vector<short> Blocks(const std::vector<Block>& blocks, int rate = kPauseRate) {
  std::vector<short> samples;
  for (const Block& b : blocks) {
    const auto n = static_cast<size_t>(std::lround(b.ms * rate / 1000.0));
    // The sign flips at each sample while the square stays the same, so the mean square of a frame
    // is amplitude squared wherever the frame starts.
    for (size_t i = 0; i < n; ++i) samples.push_back(static_cast<short>(i % 2 ? -b.amplitude : b.amplitude));
  }
  return samples;
}

// Frame states expected from runs of (ms, state) at 10 ms per frame.
std::vector<int> Runs(const std::vector<std::pair<double, int>>& runs) {
  std::vector<int> states;
  // 640 ms becomes 64 equal states. The run lengths have to add up to the length of the signal, or
  // the comparison fails on the vector size alone.
  for (const auto& [ms, state] : runs) states.insert(states.end(), static_cast<size_t>(std::lround(ms / 10)), state);
  return states;
}

// Copies the states out, so a list taken before another Run stays as it was. A null pointer
// becomes an empty list, which fails a comparison instead of being read.
std::vector<int> States(const cPauseDetector& d) {
  const int* s = d.GetFrameStates();
  return s ? std::vector<int>(s, s + d.GetFrameCount()) : std::vector<int>{};
}

constexpr int S = 10000;  // speech block amplitude (80 dB)
constexpr int P = 0;      // pause block (the -40 dB floor)
// The channels given to cPauseStatistics further down use the same coding: 0 for sound, 1 for
// pause.
constexpr int kSpeech = 0;
constexpr int kPause = 1;

// Blocks of a voice that is voiced where `voiced` holds (ms ranges), told to the detector.
struct VoicingCase {
  std::string name;
  std::vector<Block> blocks;
  // Ranges in ms that include their start and leave out their end; an empty list means the voice
  // is never voiced.
  std::vector<std::pair<double, double>> voiced;
  std::vector<std::pair<double, int>> expected;
};

// GoogleTest finds this overload through the namespace of the argument and prints the name when a
// case fails, instead of the bytes of the struct.
void PrintTo(const VoicingCase& c, std::ostream* os) { *os << c.name; }

class PauseVoicing : public ::testing::TestWithParam<VoicingCase> {};

// The first two table cases share the same samples, 60 dB then 80 dB, so voicing alone decides
// whether the softer half is pause. In the last case the voiced 30 reads 29.5 dB, only 9.5 dB
// above the 20 dB floor, and voicing does not rescue it.
TEST_P(PauseVoicing, AVoicedFrameWellAboveTheFloorIsNoPause) {
  const VoicingCase& c = GetParam();
  const std::vector<short> samples = Blocks(c.blocks);
  cPauseDetector detector(kPauseRate, static_cast<int>(samples.size()), samples.data());
  const std::vector<std::pair<double, double>> voiced = c.voiced;
  // Has to be set before Run. The callback holds its own copy of the ranges and answers for a time
  // in ms: with 300 to 1100, 300 is voiced and 1100 is not.
  detector.SetVoicing([voiced](double ms) {
    for (const auto& [from, to] : voiced)
      if (ms >= from && ms < to) return true;
    return false;
  });
  ASSERT_EQ(detector.Run(), 0);
  EXPECT_EQ(States(detector), Runs(c.expected));
}

// Levels: 10 is 20 dB, 1000 60 dB, 10000 80 dB; silence reads -40 dB.
INSTANTIATE_TEST_SUITE_P(
    Table, PauseVoicing,
    ::testing::Values(
        VoicingCase{"a voice soft then 20 dB louder, voiced throughout",
                    {{500, 1000}, {500, S}}, {{0, 1000}}, {{1000, kSpeech}}},
        VoicingCase{"the same voice unvoiced splits as before", {{500, 1000}, {500, S}}, {}, {{500, kPause}, {500, kSpeech}}},
        VoicingCase{"silence, a soft voiced part and a loud one: only the silence is pause",
                    {{300, P}, {400, 1000}, {400, S}}, {{300, 1100}}, {{300, kPause}, {800, kSpeech}}},
        VoicingCase{"voicing read in a noise 10 dB above the room's hiss stays pause",
                    {{300, 10}, {300, 30}, {400, S}}, {{300, 1000}}, {{600, kPause}, {400, kSpeech}}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Blocks and the states expected from them once short runs have been absorbed.
struct SmoothingCase {
  std::string name;
  std::vector<Block> blocks;
  std::vector<std::pair<double, int>> expected;
};

void PrintTo(const SmoothingCase& c, std::ostream* os) { *os << c.name; }

class PauseSmoothing : public ::testing::TestWithParam<SmoothingCase> {};

// No length is set here, so the table pins the defaults: a 150 ms pause is absorbed and one of 250
// ms stays. The ends differ from each other: a short first run of speech joins the pause after it,
// while a short last run keeps its state, be it pause or speech.
TEST_P(PauseSmoothing, DefaultLengthsAbsorbShortRuns) {
  const SmoothingCase& c = GetParam();
  const std::vector<short> samples = Blocks(c.blocks);
  cPauseDetector detector(kPauseRate, static_cast<int>(samples.size()), samples.data());
  ASSERT_FALSE(detector.IsNotValid());
  ASSERT_EQ(detector.Run(), 0);
  EXPECT_EQ(States(detector), Runs(c.expected));
}

// The tests are named by index because GoogleTest accepts only letters, digits and underscores in
// a name. A case inserted in the middle therefore renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, PauseSmoothing,
    ::testing::Values(
        SmoothingCase{"speech of 40 ms between pauses becomes pause",
                      {{300, S}, {300, P}, {40, S}, {300, P}, {300, S}},
                      {{300, kSpeech}, {640, kPause}, {300, kSpeech}}},
        SmoothingCase{"pause of 150 ms inside speech becomes speech",
                      {{300, S}, {150, P}, {300, S}},
                      {{750, kSpeech}}},
        SmoothingCase{"pause of 250 ms stays",
                      {{300, S}, {250, P}, {300, S}},
                      {{300, kSpeech}, {250, kPause}, {300, kSpeech}}},
        SmoothingCase{"trailing pause of 30 ms survives",
                      {{300, S}, {300, P}, {300, S}, {30, P}},
                      {{300, kSpeech}, {300, kPause}, {300, kSpeech}, {30, kPause}}},
        SmoothingCase{"speech of 30 ms at the start before a pause becomes pause",
                      {{30, S}, {300, P}, {300, S}},
                      {{330, kPause}, {300, kSpeech}}},
        SmoothingCase{"short speech at the very end stays",
                      {{300, S}, {300, P}, {20, S}},
                      {{300, kSpeech}, {300, kPause}, {20, kSpeech}}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// With a single level the quietest and the loudest frame are equal, and there is no range to place
// a threshold in. The detector then reports threshold 0 and calls the whole signal speech, not
// pause.
TEST(PauseDecision, ConstantIntensityIsAllSpeechWithThresholdZero) {
  const std::vector<short> samples = Blocks({{1000, 1000}});
  cPauseDetector detector(kPauseRate, static_cast<int>(samples.size()), samples.data());
  ASSERT_EQ(detector.Run(), 0);
  EXPECT_EQ(States(detector), Runs({{1000, kSpeech}}));
  EXPECT_EQ(detector.GetThreshold(), 0.0f);
}

// The fixed threshold is a fraction of the range between the quietest and the loudest frame, in
// dB. Here the levels are 80, 40 and 60 dB, so 60 dB sits at 0.5 and only the 40 dB blocks lie at
// 0.
TEST(PauseDecision, FixedThresholdZeroKeepsOnlyTheQuietestFramesAsPauses) {
  const std::vector<short> samples = Blocks({{300, 10000}, {300, 100}, {300, 1000}, {300, 100}, {300, 10000}});
  cPauseDetector detector(kPauseRate, static_cast<int>(samples.size()), samples.data());
  ASSERT_EQ(detector.SetDetectionMode(0), 0);
  ASSERT_EQ(detector.SetThreshold(0.0f), 0);
  ASSERT_EQ(detector.Run(), 0);
  EXPECT_EQ(States(detector), Runs({{300, kSpeech}, {300, kPause}, {300, kSpeech}, {300, kPause}, {300, kSpeech}}));

  // At 1 the limit is the loudest level itself. Frames equal to the limit count as pause, so even
  // the 80 dB blocks turn, and the second Run replaces the earlier states.
  ASSERT_EQ(detector.SetThreshold(1.0f), 0);
  ASSERT_EQ(detector.Run(), 0);
  EXPECT_EQ(States(detector), Runs({{1500, kPause}}));
}

TEST(PauseDecision, TwoLevelsSplitExactlyAtTheBlocks) {
  // -40 dBFS and -10 dBFS square waves, aligned to frames.
  const int quiet = static_cast<int>(std::lround(32767 * std::pow(10.0, -40 / 20.0)));
  // The rounded amplitudes are 328 and 10362, which read about 50.3 and 80.3 dB.
  const int loud = static_cast<int>(std::lround(32767 * std::pow(10.0, -10 / 20.0)));
  const std::vector<short> samples = Blocks({{300, quiet}, {500, loud}, {300, quiet}, {400, loud}});
  cPauseDetector detector(kPauseRate, static_cast<int>(samples.size()), samples.data());
  ASSERT_EQ(detector.Run(), 0);
  EXPECT_EQ(States(detector), Runs({{300, kPause}, {500, kSpeech}, {300, kPause}, {400, kSpeech}}));
  // For two clear levels the threshold found by the detector is the middle of the range, whatever
  // the distance between them.
  EXPECT_NEAR(detector.GetThreshold(), 0.5f, 1e-6f);
}

TEST(PauseDecision, ParametersOutsideTheirRangesAreRefused) {
  const std::vector<short> samples = Blocks({{100, S}});
  cPauseDetector detector(kPauseRate, static_cast<int>(samples.size()), samples.data());
  // Opened after the detector is built, so only messages from the setters below are searched.
  torvi::TraceCapture trace;
  EXPECT_EQ(detector.SetDetectionMode(2), -1);
  EXPECT_TRUE(trace.Contains("SetDetectionMode : bad parameter"));
  // 0x10001 masked to 16 bits is 1, an accepted mode.
  EXPECT_EQ(detector.SetDetectionMode(0x10001), 0);  // only the low 16 bits count
  EXPECT_EQ(detector.SetThreshold(-0.01f), -1);
  EXPECT_EQ(detector.SetThreshold(1.01f), -1);
  // Comparisons with NaN are false, so a check written as "below 0 or above 1" would let it
  // through.
  EXPECT_EQ(detector.SetThreshold(NAN), -1);
  EXPECT_EQ(detector.SetMinSignalLength(0.0f), -1);
  EXPECT_EQ(detector.SetMinPauseLength(-5.0f), -1);
  EXPECT_EQ(detector.SetMinPauseLength(INFINITY), -1);
  // 1e30 ms turned into frames is far beyond an int, so the conversion must not overflow. The Run
  // below shows that the detector still works with it.
  EXPECT_EQ(detector.SetMinPauseLength(1e30f), 0);  // longer than the signal: nothing absorbed
  EXPECT_EQ(detector.Run(), 0);
}

TEST(PauseFrames, LayoutFollowsRateAndOverlap) {
  const std::vector<short> samples = Blocks({{105, 1000}});  // 1050 samples, the last frame short
  cPauseDetector detector(kPauseRate, static_cast<int>(samples.size()), samples.data());
  ASSERT_FALSE(detector.IsNotValid());
  // Without any setting the frame is 10 ms with no overlap, hence a hop equal to the frame.
  EXPECT_EQ(detector.GetFrameSamples(), 100);
  EXPECT_EQ(detector.GetHopSamples(), 100);
  ASSERT_EQ(detector.Run(), 0);
  // Frames start at 0, 100, up to 1000, and the last one has only 50 samples left: ten full frames
  // and a short one.
  EXPECT_EQ(detector.GetFrameCount(), 11);
  // The short last frame is averaged over its own 50 samples: the same level as the others.
  EXPECT_EQ(States(detector), std::vector<int>(11, kSpeech));
  EXPECT_EQ(detector.GetThreshold(), 0.0f);

  // With half the frame shared the hop is 50 samples, and starts from 0 to 1000 in steps of 50
  // give 21 frames.
  ASSERT_EQ(detector.SetAnalysisFrame(10.0f, 50.0f), 0);
  EXPECT_EQ(detector.GetFrameSamples(), 100);
  EXPECT_EQ(detector.GetHopSamples(), 50);
  ASSERT_EQ(detector.Run(), 0);
  EXPECT_EQ(detector.GetFrameCount(), 21);
}

TEST(PauseFrames, ImpossibleFramesAreRefused) {
  const std::vector<short> samples(500, 1000);
  {
    torvi::TraceCapture trace;
    // At 99 Hz the default 10 ms frame holds 0.99 of a sample. The constructor goes through the
    // same check as the setter and leaves the detector invalid.
    cPauseDetector detector(99, static_cast<int>(samples.size()), samples.data());
    EXPECT_TRUE(detector.IsNotValid());
    EXPECT_TRUE(trace.Contains("SetAnalysisFrame : bad parameters"));
  }
  cPauseDetector detector(kPauseRate, static_cast<int>(samples.size()), samples.data());
  // An overlap of 100 % would give a hop of zero and a negative one would leave gaps between
  // frames. The first pair names its type so that the others can be plain braces.
  for (auto [ms, overlap] : {std::pair{10.0f, 100.0f}, {0.0f, 0.0f}, {10.0f, -1.0f}, {NAN, 0.0f}}) {
    // A fresh capture for each setting, so a message from an earlier round cannot satisfy the
    // check.
    torvi::TraceCapture trace;
    EXPECT_EQ(detector.SetAnalysisFrame(ms, overlap), -1) << ms << " ms, " << overlap << " %";
    EXPECT_TRUE(trace.Contains("SetAnalysisFrame : bad parameters"));
  }
  EXPECT_EQ(detector.GetHopSamples(), 100);  // the refused settings left the frame alone
}

TEST(PauseFrames, TheShortestFrameIsTheFirstThatTheDetectorTakes) {
  struct Case { int rate; float overlap; float shortest; };
  for (const Case& c : {Case{10000, 0, 0.1f}, Case{10000, 50, 0.2f}, Case{44100, 0, 0.0227f}, Case{22050, 75, 0.182f},
                        Case{8000, 99, 12.5f}, Case{1, 0, 1000}}) {
    const float shortest = ShortestPauseFrameMs(c.overlap, c.rate);
    EXPECT_FLOAT_EQ(shortest, c.shortest) << c.rate << " Hz, " << c.overlap << " %";
    int frame = 0, hop = 0;
    EXPECT_TRUE(PauseFrameSamples(shortest, c.overlap, c.rate, &frame, &hop)) << c.rate << " Hz";
    EXPECT_GE(hop, 1);
    // The exact bound less a thousandth is too short.
    const double exact = 1000.0 / (c.rate * (1.0 - c.overlap / 100.0));
    // The two output pointers may be null when only the answer is wanted.
    EXPECT_FALSE(PauseFrameSamples(static_cast<float>(exact * 0.999), c.overlap, c.rate, nullptr, nullptr));
  }
  EXPECT_FALSE(PauseFrameSamples(0.05f, 0, 10000, nullptr, nullptr)) << "half a sample";
  // No frame length can work with full overlap or without a sampling rate. Zero says so, and the
  // bound's division by zero is not reached as a result.
  EXPECT_EQ(ShortestPauseFrameMs(100, 10000), 0.0f);
  EXPECT_EQ(ShortestPauseFrameMs(0, 0), 0.0f);
}

// Rate, count and pointer are spoiled one at a time. An invalid detector must return -1 from Run,
// for with a null pointer or a negative count there is nothing to read.
TEST(PauseFrames, BadSignalsLeaveTheDetectorInvalid) {
  const short one = 1;
  for (auto [rate, count, samples] : {std::tuple{0, 1, &one}, {kPauseRate, 0, &one}, {kPauseRate, -5, &one},
                                      {kPauseRate, 1, static_cast<const short*>(nullptr)}}) {
    torvi::TraceCapture trace;
    cPauseDetector detector(rate, count, samples);
    EXPECT_TRUE(detector.IsNotValid());
    EXPECT_TRUE(trace.Contains("SetSignal : bad parameters"));
    EXPECT_EQ(detector.Run(), -1);
  }
}

TEST(PauseFrames, FullScaleFramesReadNinetyDecibels) {
  // Full scale 90.31 dB, a middle block of 3277 at 70.31 dB, silence at the -40 dB floor: the
  // middle block sits at (70.31 + 40) / (90.31 + 40) of the range; a threshold just below keeps
  // it speech, just above makes it pause. A 32-bit accumulator wraps on the full-scale frames.
  const double full = 20 * std::log10(32767.0);
  const double middle = 20 * std::log10(3277.0);
  // About 110.31 / 130.31 = 0.8465.
  const double fraction = (middle + 40) / (full + 40);
  const std::vector<short> samples = Blocks({{300, 32767}, {300, 3277}, {300, 0}, {300, 32767}});
  cPauseDetector detector(kPauseRate, static_cast<int>(samples.size()), samples.data());
  ASSERT_EQ(detector.SetDetectionMode(0), 0);
  // The step of 0.002 to either side is about 0.26 dB of the 130.31 dB range, so a small error in
  // the computed level of the full-scale or middle block would flip one of the two results.
  ASSERT_EQ(detector.SetThreshold(static_cast<float>(fraction - 0.002)), 0);
  ASSERT_EQ(detector.Run(), 0);
  EXPECT_EQ(States(detector), Runs({{600, kSpeech}, {300, kPause}, {300, kSpeech}}));
  ASSERT_EQ(detector.SetThreshold(static_cast<float>(fraction + 0.002)), 0);
  ASSERT_EQ(detector.Run(), 0);
  EXPECT_EQ(States(detector), Runs({{300, kSpeech}, {600, kPause}, {300, kSpeech}}));
}

TEST(PauseFrames, GainAndOffsetScaleTheCopyWithinSixteenBits) {
  // 100 gives 1 x (100 - 100) = 0 (silence); 1100 gives 1000. With a gain of 40 both blocks
  // saturate at full scale and the two cannot be told apart.
  const std::vector<short> samples = Blocks({{300, 0}, {300, 1000}, {300, 0}});
  std::vector<short> shifted(samples);
  for (short& s : shifted) s = static_cast<short>(s + 100);
  // The last two arguments are the offset, subtracted first, and the gain. Once the offset is gone
  // the outer blocks are digital silence and the middle one swings evenly between -1000 and 1000
  // again.
  cPauseDetector offset(kPauseRate, static_cast<int>(shifted.size()), shifted.data(), 100, 1);
  ASSERT_EQ(offset.Run(), 0);
  EXPECT_EQ(States(offset), Runs({{300, kPause}, {300, kSpeech}, {300, kPause}}));

  std::vector<short> loud = Blocks({{300, 1000}, {300, 2000}});
  // 40 x 1000 and 40 x 2000 both pass 32767 and are held at the limit, so the 6 dB between the
  // blocks disappear. Values that wrapped round instead would give two different levels.
  cPauseDetector saturated(kPauseRate, static_cast<int>(loud.size()), loud.data(), 0, 40);
  ASSERT_EQ(saturated.Run(), 0);
  EXPECT_EQ(States(saturated), Runs({{600, kSpeech}}));
  EXPECT_EQ(saturated.GetThreshold(), 0.0f);
}

TEST(PauseFrames, SignalBoundsAreTheFirstAndLastSpeechFrames) {
  const std::vector<short> samples = Blocks({{300, P}, {500, S}, {400, P}});
  cPauseDetector detector(kPauseRate, static_cast<int>(samples.size()), samples.data());
  float first = -1, last = -1;
  detector.GetSignalBounds(&first, &last);
  EXPECT_EQ(first, -1.0f);  // nothing before Run
  ASSERT_EQ(detector.Run(), 0);
  detector.GetSignalBounds(&first, &last);
  // Bounds are the centres of frames: the first speech frame covers 300 to 310 ms and the last 790
  // to 800 ms.
  EXPECT_FLOAT_EQ(first, 305.0f);
  EXPECT_FLOAT_EQ(last, 795.0f);
}

// Connected speech: pauses of 400 ms and 120 ms between three phonations, silence at both ends.
class GeneratedSpeech : public ::testing::TestWithParam<double> {};

// Finds the times at which the states change and compares them with the pause times the
// synthesiser reports. The parameter is the level of the background noise in dB below full scale.
TEST_P(GeneratedSpeech, FrameStatesFollowTheTruePauses) {
  using namespace torvi::test;
  SpeechLayout layout;
  layout.sampleRate = 22050;
  layout.backgroundDbfs = GetParam();
  layout.seed = 28;
  VoiceSettings up = MaleVoice(Vowel::A);
  up.contour = F0Contour::Glide;
  up.f0Hz = 100;
  up.f0EndHz = 170;
  up.voicedMs = 700;
  up.rampMs = 20;
  up.hnrDb = 25;
  up.jitterPercent = 0.5;
  VoiceSettings down = FemaleVoice(Vowel::O);
  down.contour = F0Contour::Glide;
  down.f0Hz = 260;
  down.f0EndHz = 180;
  down.voicedMs = 600;
  down.rampMs = 20;
  down.hnrDb = 25;
  VoiceSettings flat = MaleVoice(Vowel::I);
  flat.voicedMs = 500;
  flat.rampMs = 20;
  flat.seed = 3;
  layout.phonations = {up, down, flat};
  // One pause more than there are phonations: before the first, between each two, and after the
  // last.
  layout.pausesMs = {350, 400, 120, 300};
  const SyntheticSpeech speech = MakeSyntheticSpeech(layout);
  // The indices 0 to 3 used below depend on this count.
  ASSERT_EQ(speech.pauses.size(), 4u);

  cPauseDetector detector(speech.sampleRate, static_cast<int>(speech.speech.size()), speech.speech.data());
  ASSERT_EQ(detector.Run(), 0);
  // 10 ms at 22050 Hz is 220.5 samples, not a whole number, so times are worked out from the real
  // hop and not from 10 ms.
  const double hopMs = detector.GetHopSamples() * 1000.0 / speech.sampleRate;
  std::vector<double> changes;
  const std::vector<int> states = States(detector);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), kPause);
  for (size_t k = 1; k < states.size(); ++k) {
    // Frame k is the first in the new state, so its start is taken as the boundary.
    if (states[k] != states[k - 1]) changes.push_back(k * hopMs);
  }
  // The 120 ms pause is gone: speech starts after the leading silence, stops for the 400 ms
  // pause and stops again at the trailing silence.
  const std::vector<double> truth = {speech.pauses[0].endMs, speech.pauses[1].startMs, speech.pauses[1].endMs,
                                     speech.pauses[3].startMs};
  // Stops here when a boundary is missing or extra, before the loop indexes both lists together.
  ASSERT_EQ(changes.size(), truth.size());
  // 20 ms is about two frames, and also the length of the ramps at the edges of each voice.
  for (size_t i = 0; i < truth.size(); ++i) EXPECT_NEAR(changes[i], truth[i], 20.0) << "boundary " << i;
  EXPECT_EQ(states.back(), kPause);
}

INSTANTIATE_TEST_SUITE_P(Silences, GeneratedSpeech, ::testing::Values(-300.0, -60.0, -35.0),
                         [](const auto& info) {
                           // Each background needs a different name, as GoogleTest refuses
                           // duplicates. Noise at -300 dB is far below one 16-bit step, hence
                           // zeros.
                           return info.param < -150 ? "Zeros" : info.param < -50 ? "NoiseFloor" : "LoudBackground";
                         });

// Two levels in turn, 300 ms each: a quieter stretch counts as pause only when its level lies far
// enough under the louder one; closer levels are one sound (a sustained vowel's swell) and every
// frame is speech.
struct ContrastCase {
  // How far the quiet blocks lie under the loud ones.
  double db;
  bool split;
};

class PauseContrast : public ::testing::TestWithParam<ContrastCase> {};

// The table brackets the least contrast between 9.5 dB, still one sound, and 10.5 dB, already
// split. With 20 dB the quiet amplitude is 1000, with 10.5 dB it is 2985.
TEST_P(PauseContrast, CloseLevelsAreAllSpeech) {
  const int loud = 10000;
  const int quiet = static_cast<int>(std::lround(loud * std::pow(10.0, -GetParam().db / 20.0)));
  const std::vector<short> samples = Blocks({{300, loud}, {300, quiet}, {300, loud}, {300, quiet}, {300, loud}});
  cPauseDetector detector(kPauseRate, static_cast<int>(samples.size()), samples.data());
  ASSERT_EQ(detector.Run(), 0);
  if (GetParam().split) {
    EXPECT_EQ(States(detector), Runs({{300, kSpeech}, {300, kPause}, {300, kSpeech}, {300, kPause}, {300, kSpeech}}));
    EXPECT_NEAR(detector.GetThreshold(), 0.5f, 1e-5f);
  } else {
    EXPECT_EQ(States(detector), Runs({{1500, kSpeech}}));
    EXPECT_EQ(detector.GetThreshold(), 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PauseContrast,
                         ::testing::Values(ContrastCase{1, false}, ContrastCase{6, false}, ContrastCase{9.5, false},
                                           ContrastCase{10.5, true}, ContrastCase{20, true}),
                         [](const auto& info) { return "Db" + std::to_string(static_cast<int>(info.param.db * 10)); });

// Sustained vowels from the first sample to the last, with shimmer and breath noise: no pause.
class SustainedVowel : public ::testing::TestWithParam<int> {};

// Odd parameters give a female voice and even ones a male voice; 0 and 1 are clean, 2 and 3 rough,
// with more breath noise and shimmer. The four cases cover each pairing, each with its own seeds.
TEST_P(SustainedVowel, HasNoPause) {
  using namespace torvi::test;
  SpeechLayout layout;
  layout.sampleRate = 22050;
  layout.backgroundDbfs = -70;
  layout.seed = 40 + GetParam();
  VoiceSettings v = GetParam() % 2 ? FemaleVoice(Vowel::E) : MaleVoice(Vowel::O);
  v.voicedMs = 3000;
  // A fade shorter than one frame, so no whole frame falls inside it and reads as quiet.
  v.rampMs = 5;
  v.hnrDb = GetParam() < 2 ? 30 : 12;
  v.jitterPercent = 1;
  v.shimmerPercent = GetParam() < 2 ? 3 : 10;
  v.seed = 7 + GetParam();
  layout.phonations = {v};
  layout.pausesMs = {0, 0};
  const SyntheticSpeech speech = MakeSyntheticSpeech(layout);
  cPauseDetector detector(speech.sampleRate, static_cast<int>(speech.speech.size()), speech.speech.data());
  ASSERT_EQ(detector.Run(), 0);
  for (int state : States(detector)) ASSERT_EQ(state, kSpeech);
}

INSTANTIATE_TEST_SUITE_P(Voices, SustainedVowel, ::testing::Range(0, 4));

// ---------------------------------------------------------------------------------------------
// cPauseStatistics

// At 1 kHz one sample is one ms: speech 0-100, pause 100-250, speech 250-400, pause 400-500,
// speech 500-700.
std::unique_ptr<DataSignal> PauseChannel(const std::vector<std::pair<int, short>>& runs, unsigned rate = 1000) {
  std::vector<short> samples;
  // Lengths are in samples, which are also ms only at the default 1000 Hz.
  for (const auto& [n, value] : runs) samples.insert(samples.end(), static_cast<size_t>(n), value);
  auto channel = std::make_unique<DataSignal>();
  channel->InitSamples(rate, static_cast<unsigned>(samples.size()), samples.data());
  return channel;
}

std::unique_ptr<DataSignal> StandardPauses() {
  return PauseChannel({{100, 0}, {150, 1}, {150, 0}, {100, 1}, {200, 0}});
}

// One call of Compute on the standard channel and the answers expected. The bounds asked for may
// be reversed or lie outside the channel; start and end are those left after ordering and
// clipping.
struct SpanCase {
  std::string name;
  float t0, t1;
  int result;
  float start, end;
  int pauses, signals;
  std::vector<std::pair<float, float>> durations;  // (start, length) of each pause
};

void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }

class PauseSpan : public ::testing::TestWithParam<SpanCase> {};

// Starting at 150 and ending at 450 cuts both pauses: 100 ms remain of the first and 50 of the
// second, so 150 of 300 ms, or 50 %. Totals and percentages are derived from the listed pauses, so
// a new case needs only its durations and counts.
TEST_P(PauseSpan, MeasuresThePausesInside) {
  const SpanCase& c = GetParam();
  auto channel = StandardPauses();
  cPauseStatistics stats(channel.get());
  ASSERT_FALSE(stats.IsNotValid());
  ASSERT_EQ(stats.Compute(c.t0, c.t1), c.result);
  // Starting from -1 shows that a refused span is really reported as 0 to 0.
  float start = -1, end = -1;
  stats.GetSpan(&start, &end);
  EXPECT_FLOAT_EQ(start, c.start);
  EXPECT_FLOAT_EQ(end, c.end);
  EXPECT_EQ(stats.GetPauseCount(), c.pauses);
  EXPECT_EQ(stats.GetSignalCount(), c.signals);
  float total = 0;
  // Checked before the loop, which reads as many entries as the table lists.
  ASSERT_EQ(stats.GetPauseDurations()->GetCount(), c.durations.size());
  for (unsigned i = 0; i < c.durations.size(); ++i) {
    EXPECT_FLOAT_EQ(stats.GetPauseDurations()->GetX(i), c.durations[i].first) << i;
    EXPECT_FLOAT_EQ(stats.GetPauseDurations()->GetY(i), c.durations[i].second) << i;
    total += c.durations[i].second;
  }
  const float span = c.end - c.start;
  EXPECT_FLOAT_EQ(stats.GetSpanLength(), span);
  EXPECT_FLOAT_EQ(stats.GetPauseDuration(), total);
  EXPECT_FLOAT_EQ(stats.GetSignalDuration(), span - total);
  if (c.result == 0) {
    EXPECT_FLOAT_EQ(stats.GetPausePercent(), total * 100 / span);
    EXPECT_FLOAT_EQ(stats.GetSignalPercent(), (span - total) * 100 / span);
  } else {
    // The span is empty here and a percentage would divide by zero; -1 stands for no value.
    EXPECT_EQ(stats.GetPausePercent(), -1.0f);
    EXPECT_EQ(stats.GetSignalPercent(), -1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PauseSpan,
    ::testing::Values(
        SpanCase{"whole channel", 0, 700, 0, 0, 700, 2, 3, {{100, 150}, {400, 100}}},
        SpanCase{"bounds in order", 100, 300, 0, 100, 300, 1, 1, {{100, 150}}},
        SpanCase{"bounds reversed", 300, 100, 0, 100, 300, 1, 1, {{100, 150}}},
        SpanCase{"start inside a pause", 150, 450, 0, 150, 450, 2, 1, {{150, 100}, {400, 50}}},
        SpanCase{"end beyond the duration", 450, 1000, 0, 450, 700, 1, 1, {{450, 50}}},
        SpanCase{"start before zero", -50, 120, 0, 0, 120, 1, 1, {{100, 20}}},
        SpanCase{"no pause inside", 500, 650, 0, 500, 650, 0, 1, {}},
        SpanCase{"empty span", 200, 200, -1, 0, 0, 0, 0, {}},
        SpanCase{"span beyond the channel", 800, 900, -1, 0, 0, 0, 0, {}},
        SpanCase{"span before the channel", -90, -10, -1, 0, 0, 0, 0, {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The first 100 ms are -1 and count as pause because the channel starts there. The same value at
// 200 ms, coming after zeros, starts none, so 100 to 300 ms is a single signal. The 1 at 300 ms
// opens the second pause, which makes 200 ms in all.
TEST(PauseStatistics, FirstSampleNonZeroIsAPauseLaterOnlyPositiveSamplesStartOne) {
  auto channel = PauseChannel({{100, -1}, {100, 0}, {100, -1}, {100, 1}});
  cPauseStatistics stats(channel.get());
  ASSERT_EQ(stats.Compute(0, 400), 0);
  EXPECT_EQ(stats.GetPauseCount(), 2);
  EXPECT_FLOAT_EQ(stats.GetPauseDuration(), 200);
  EXPECT_EQ(stats.GetSignalCount(), 1);
}

// A null channel and one that was never given samples are both refused at construction, and
// Compute then returns -1.
TEST(PauseStatistics, ChannelsWithoutSamplesAreInvalid) {
  EXPECT_TRUE(cPauseStatistics(nullptr).IsNotValid());
  DataSignal empty;
  cPauseStatistics stats(&empty);
  EXPECT_TRUE(stats.IsNotValid());
  EXPECT_EQ(stats.Compute(0, 100), -1);
}

// The first span holds two pauses and the second none, so a list or count that was not emptied
// between the calls would show up here.
TEST(PauseStatistics, ARecomputationStartsAfresh) {
  auto channel = StandardPauses();
  cPauseStatistics stats(channel.get());
  ASSERT_EQ(stats.Compute(0, 700), 0);
  ASSERT_EQ(stats.Compute(500, 650), 0);
  EXPECT_EQ(stats.GetPauseCount(), 0);
  EXPECT_EQ(stats.GetPauseDurations()->GetCount(), 0u);
}

}  // namespace
