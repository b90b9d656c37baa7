// The prosody engine without its window: the channels a speech recording lacks (F0, intensity,
// pauses) derived and added to the document, the melody through its targets, against generated
// speech whose cycles and pauses are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DataCurve.h"
#include "DataF0Signal.h"
#include "DspPause.h"
#include "GraphCurve.h"
#include "GraphCurveItem.h"
#include "KalimoEngineProsody.h"
#include "LibRegistry.h"
#include "PulseTrainVoice.h"
#include "SyntheticSpeech.h"
#include "TestHome.h"

namespace fs = std::filesystem;
using namespace torvi::test;

namespace {

// Two voiced stretches, a rise then a fall between 110 and 200 Hz, a 400 ms pause between them
// and silence at both ends, over a faint background.
SyntheticSpeech RiseFallSpeech(int rate = 22050) {
  SpeechLayout layout;
  layout.sampleRate = rate;
  layout.backgroundDbfs = -70;
  layout.seed = 44;
  VoiceSettings rise = MaleVoice(Vowel::A);
  rise.contour = F0Contour::Glide;
  rise.f0Hz = 110;
  rise.f0EndHz = 200;
  rise.voicedMs = 1200;
  rise.rampMs = 20;
  rise.hnrDb = 30;
  rise.jitterPercent = 0.5;
  rise.seed = 1;
  // The fall starts as a copy, so contour, duration, ramp, noise level and jitter stay those of
  // the rise; a new voice setting meant for both must be set above this copy. Its own seed keeps
  // it from sharing the rise's seed.
  VoiceSettings fall = rise;
  fall.f0Hz = 200;
  fall.f0EndHz = 110;
  fall.vowel = Vowel::O;
  fall.seed = 2;
  layout.phonations = {rise, fall};
  // One more pause than there are phonations, since silence comes first and last: 300 + 1200 + 400
  // + 1200 + 300 gives nominally 3400 ms.
  layout.pausesMs = {300, 400, 300};
  return MakeSyntheticSpeech(layout);
}

// A sustained voice at one F0 with silence around it.
SyntheticSpeech SteadyVoice(double f0Hz, int rate = 22050) {
  SpeechLayout layout;
  layout.sampleRate = rate;
  layout.backgroundDbfs = -70;
  VoiceSettings v = FemaleVoice(Vowel::A);
  v.f0Hz = f0Hz;
  v.voicedMs = 800;
  v.rampMs = 20;
  v.hnrDb = 30;
  layout.phonations = {v};
  // 200 + 800 + 200 gives 1200 ms in all, with the voice nominally from 200 to 1000 ms.
  layout.pausesMs = {200, 200};
  return MakeSyntheticSpeech(layout);
}

// The realised F0 at t: the cycle holding t, 0 outside the phonations.
double TrueF0(const SyntheticSpeech& s, double t) {
  // Cycles are half-open, so a time on the border of two adjoining cycles belongs to the later
  // one.
  for (const GlottalCycle& c : s.cycles)
    if (t >= c.startMs && t < c.endMs) return c.f0Hz;
  return 0;
}

// The realised F0 over [from, to): cycles counted on their closures, as a frame's analysis sees
// them.
double MeanTrueF0(const SyntheticSpeech& s, double from, double to) {
  double sum = 0;
  int n = 0;
  for (const GlottalCycle& c : s.cycles) {
    // Overlap is strict on both sides: a cycle that merely touches the window is left out, one
    // that straddles an edge counts in full. With 5 ms cycles starting at 98 ms, the window 100 to
    // 130 ms takes the seven that start at 98, 103 and so on to 128.
    if (c.endMs > from && c.startMs < to) {
      sum += c.f0Hz;
      ++n;
    }
  }
  return n > 0 ? sum / n : 0;
}

// True when t lies in a phonation at least `margin` ms from both of its ends.
bool InsidePhonation(const SyntheticSpeech& s, double t, double margin) {
  // A phonation shorter than twice the margin has no inside at all.
  for (const PauseInterval& p : s.phonations)
    if (t >= p.startMs + margin && t <= p.endMs - margin) return true;
  return false;
}

// The [start, end) stretches where the channel holds 1, read every millisecond.
std::vector<PauseInterval> PauseStretches(const DataSignal& pauses) {
  std::vector<PauseInterval> out;
  bool in = false;
  const double duration = pauses.GetDuration();
  for (double t = 0; t < duration; t += 1) {
    const bool pause = pauses.GetValueAtTime(static_cast<float>(t)) > 0.5f;
    // A new stretch is given the recording's end at first; the falling edge below replaces it. A
    // pause that runs to the end therefore keeps the duration as its end, with no special case
    // after the loop.
    if (pause && !in) out.push_back({t, duration});
    if (!pause && in) out.back().endMs = t;
    in = pause;
  }
  return out;
}

// The median of the voiced values of an F0 channel, 0 when none is voiced.
double MedianVoicedF0(const DataSignal& f0) {
  std::vector<float> voiced;
  // One sample in ten is enough, as a pitch value spans many samples. Zeros mean unvoiced and
  // would pull the median down, so they are skipped.
  for (unsigned i = 0; i < f0.GetSampleCount(); i += 10)
    if (f0.GetValue(i) > 0) voiced.push_back(f0.GetValue(i));
  if (voiced.empty()) return 0;
  // This puts just the middle element in its sorted place, which is cheaper than a full sort. For
  // an even count it is the upper of the two middle values: of four, the third smallest.
  std::nth_element(voiced.begin(), voiced.begin() + voiced.size() / 2, voiced.end());
  return voiced[voiced.size() / 2];
}

// Counting by type shows whether a channel computed again took the place of the old one or was
// added beside it; looking one up by type would not tell the two apart.
int CountOfType(const KalimoEngine& engine, FOURCC type) {
  int n = 0;
  for (int i = 0; i < engine.GetSignalCount(); ++i)
    if (engine.GetSignalAt(i)->GetType() == type) ++n;
  return n;
}

// Runs the engine alone, with a folder of its own for each test. The range question is answered by
// a callback held at class level, not in the engine object, so it has to be installed and
// withdrawn around each test.
class ProsodyChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    // The answer is counted even when it changes nothing. With scriptedMin_ at 0 the settings keep
    // the range they hold, which is how a test runs on the default one.
    KalimoEngineProsody::SetF0RangeChooser([this](PitchParams* settings, int*, int*) {
      ++rangeAsked_;
      if (scriptedMin_ > 0) {
        settings->f0Min = scriptedMin_;
        settings->f0Max = scriptedMax_;
      }
    });
    engine_ = std::make_unique<KalimoEngineProsody>();
  }
  void TearDown() override {
    // The engine goes first, while the folder with its recording still exists. The chooser
    // captures this fixture and must not stay installed once the fixture is gone.
    engine_.reset();
    KalimoEngineProsody::SetF0RangeChooser(nullptr);
    RemoveTree(folder_);
  }
  std::string Path(const std::string& name) const { return (fs::path(folder_) / name).string(); }
  // Writes the speech as the recording "name.wa1" and opens it.
  void OpenSpeech(const SyntheticSpeech& speech, const std::string& name = "rec") {
    // The two calls report success differently: 0 from writing, 1 from opening. A failed ASSERT
    // here leaves this helper but not the calling test, which goes on to its next statement.
    ASSERT_EQ(SpeechSignal(speech)->WriteWSIGFile(Path(name + ".wa1").c_str()), 0);
    ASSERT_EQ(engine_->OpenDocument(Path(name + ".wa1").c_str(), 1), 1) << engine_->GetErrorText();
  }

  std::string folder_;
  std::unique_ptr<KalimoEngineProsody> engine_;
  int rangeAsked_ = 0;
  // 0 stands for "leave the range alone"; scriptedMax_ is read only when this is above 0.
  float scriptedMin_ = 0;
  float scriptedMax_ = 0;
};

}  // namespace

// The cuts lie at 0.75 times the lowest and 1.25 times the highest F0, but not under 50 and 100
// Hz. For 80 to 400 that gives 60 and 500; for 40 to 60 it would give 30 and 75, so both floors
// apply.
TEST(ProsodyBandLimits, CutsFollowTheSpeakersRangeWithFloors) {
  struct Case {
    float lowest, highest, lowCut, highCut;
  } cases[] = {{80, 400, 60, 500}, {40, 60, 50, 100}, {75, 250, 56.25f, 312.5f}};
  for (const Case& c : cases) {
    PitchParams p;
    p.f0Min = c.lowest;
    p.f0Max = c.highest;
    float low = 0, high = 0;
    prosody::F0BandLimits(p, &low, &high);
    EXPECT_FLOAT_EQ(low, c.lowCut) << c.lowest << "-" << c.highest;
    EXPECT_FLOAT_EQ(high, c.highCut) << c.lowest << "-" << c.highest;
  }
}

TEST_F(ProsodyChannelsTest, SettingsStartAtTheirDefaultsAndPauseSettingsComeFromTheProfile) {
  EXPECT_EQ(engine_->GetSpeechRate(), 0) << "no recording";
  const PitchParams& f0 = engine_->GetF0Settings();
  EXPECT_EQ(f0.VxMode, 1);
  EXPECT_FLOAT_EQ(f0.zcrWeight, 0.5f);
  EXPECT_FLOAT_EQ(f0.energyWeight, 0.5f);
  EXPECT_FLOAT_EQ(f0.frameStep, 10);
  EXPECT_EQ(f0.detectionMode, 1);
  EXPECT_FLOAT_EQ(f0.f0Min, 75);
  EXPECT_FLOAT_EQ(f0.f0Max, 250);
  EXPECT_EQ(f0.framesPerWindow, 3);
  EXPECT_FLOAT_EQ(engine_->GetMomelSettings().windowMs, 300);
  EXPECT_FLOAT_EQ(engine_->GetMomelSettings().stepMs, 10);
  EXPECT_FLOAT_EQ(engine_->GetMomelSettings().reducedWindowMs, 200);

  // One table drives the default check, the writing, the reading back and the restoring. Each
  // stored value differs from its default, so a key that is not read shows up as a mismatch.
  struct Case {
    const char* key;
    float stored;
    float PauseSettings::*member;
    float defaultValue;
  } cases[] = {{"Pause MinPauseLength", 250, &PauseSettings::minPauseMs, 200},
               {"Pause MinSignalLength", 60, &PauseSettings::minSignalMs, 50},
               {"Pause IntegrationTime", 20, &PauseSettings::frameMs, 10},
               {"Pause PercentOverlap", 50, &PauseSettings::overlapPercent, 0},
               {"Pause GlobalThreshold", 0.3f, &PauseSettings::threshold, 0.4f}};
  PauseSettings& pause = engine_->GetPauseSettings();
  EXPECT_EQ(pause.mode, 1);
  for (const Case& c : cases) EXPECT_FLOAT_EQ(pause.*c.member, c.defaultValue) << c.key;
  LibRegistry* registry = engine_->GetRegistry();
  ASSERT_NE(registry, nullptr);
  for (const Case& c : cases) registry->WriteProfileFloat(c.key, c.stored);
  registry->WriteProfileInt("Pause PauseDetectionMode", 0);
  // Raised by hand so that the check for 0 further down proves that loading clears it.
  pause.changed = 1;
  engine_->LoadPauseSettings();
  // These are EXPECTs on purpose of the restore below: a mismatch is reported, yet the test still
  // goes on to write the defaults back.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(pause.*c.member, c.stored) << c.key;
  EXPECT_EQ(pause.mode, 0);
  EXPECT_EQ(pause.changed, 0);
  // The profile outlives the test: the other tests run on the defaults.
  for (const Case& c : cases) registry->WriteProfileFloat(c.key, c.defaultValue);
  registry->WriteProfileInt("Pause PauseDetectionMode", 1);
}

TEST_F(ProsodyChannelsTest, SpeechOnlyRecordingGainsF0IntensityPausesAndMelody) {
  const SyntheticSpeech speech = RiseFallSpeech();
  OpenSpeech(speech);
  EXPECT_EQ(engine_->GetSpeechRate(), 22050);
  // Taken before anything is computed, so that any id at or above it belongs to a channel added
  // afterwards.
  const int firstNewId = engine_->GetNextSignalId();
  EXPECT_TRUE(engine_->IsF0ToCompute());
  EXPECT_TRUE(engine_->IsIntensityToCompute());
  EXPECT_TRUE(engine_->IsPausesToCompute());
  ASSERT_EQ(engine_->ComputeMissingChannels(), 0);
  EXPECT_EQ(rangeAsked_, 1);
  EXPECT_EQ(engine_->IsF0FromFile(), 0);

  // Three channels joined the document under new ids.
  ASSERT_NE(engine_->GetF0(), nullptr);
  ASSERT_NE(engine_->GetIntensity(), nullptr);
  ASSERT_NE(engine_->GetPauses(), nullptr);
  for (int id : {engine_->GetF0Id(), engine_->GetIntensityId(), engine_->GetPausesId()}) EXPECT_GE(id, firstNewId);
  EXPECT_EQ(engine_->GetSignal(FourCC("f0  ")), engine_->GetF0());
  EXPECT_EQ(engine_->GetSignal(FourCC("int ")), engine_->GetIntensity());
  EXPECT_EQ(engine_->GetSignal(FourCC("paus")), engine_->GetPauses());
  // The speech and the three derived channels. The melody exists by now as well but is not among
  // the document's signals.
  EXPECT_EQ(engine_->GetSignalCount(), 4);
  EXPECT_NE(engine_->GetPauseStatistics(), nullptr);
  const float duration = engine_->GetSpeech()->GetDuration();
  for (DataSignal* s : {engine_->GetF0(), engine_->GetIntensity(), engine_->GetPauses()}) {
    // Sharing the speech's rate and duration lets one time or sample index address the same
    // instant in all the channels.
    EXPECT_EQ(s->GetSamplingRate(), 22050u);
    EXPECT_FLOAT_EQ(s->GetDuration(), duration);
    EXPECT_STREQ(s->GetInfoName(), "");
  }
  int periods = 0;
  EXPECT_NE(engine_->GetF0()->GetPitchPeriods(&periods), nullptr);
  EXPECT_EQ(periods, static_cast<int>(engine_->GetPitchPeriodCopy().size()));

  // F0 on voiced frames away from the voicing edges.
  int checked = 0, within = 0, missed = 0;
  double worst = 0;
  // Points 30 ms clear of the edges number nominally 115 in each 1200 ms stretch, 230 in all.
  // Unvoiced readings are counted apart, so that they do not pass for F0 errors; the limits below
  // let about ten of them through.
  for (double t = 0; t < duration; t += 10) {
    if (!InsidePhonation(speech, t, 30)) continue;
    // The glide moves within a frame, so the reading is held against the mean over 30 ms, which
    // equals three frames of 10 ms, the default framesPerWindow and frameStep.
    const double truth = MeanTrueF0(speech, t - 10, t + 20);
    const double f0 = engine_->GetF0()->GetValueAtTime(static_cast<float>(t));
    if (f0 <= 0) {
      ++missed;
      continue;
    }
    ++checked;
    const double error = std::fabs(f0 - truth) / truth;
    worst = std::max(worst, error);
    if (error <= 0.02) ++within;
  }
  EXPECT_GT(checked, 200);
  EXPECT_LE(missed, checked / 20) << "voiced frames left unvoiced";
  // Each voiced reading has to be within 2 %, not just most of them; at 110 Hz that is 2.2 Hz.
  EXPECT_EQ(within, checked) << "worst " << worst * 100 << " %";

  // Pause boundaries.
  const std::vector<PauseInterval> found = PauseStretches(*engine_->GetPauses());
  // Fatal, because the loop below indexes both lists with the same i.
  ASSERT_EQ(found.size(), speech.pauses.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    // The first pause starts and the last one ends with the recording itself, so those two edges
    // are no detection result. The 1 ms in the end test allows for rounding between the generated
    // and the stored duration.
    if (speech.pauses[i].startMs > 0) {
      EXPECT_NEAR(found[i].startMs, speech.pauses[i].startMs, 20) << i;
    }
    if (speech.pauses[i].endMs < duration - 1) {
      EXPECT_NEAR(found[i].endMs, speech.pauses[i].endMs, 20) << i;
    }
  }

  // Intensity relative to its mean.
  const DataSignal& intensity = *engine_->GetIntensity();
  double sum = 0;
  for (unsigned i = 0; i < intensity.GetSampleCount(); ++i) sum += intensity.GetValue(i);
  EXPECT_NEAR(sum / intensity.GetSampleCount(), 0, 0.1);

  // Targets and the melody through them.
  const DataCurve* targets = engine_->GetTargets();
  ASSERT_NE(targets, nullptr);
  // Two glides with two ends each need at least four targets.
  ASSERT_GE(targets->GetCount(), 4u);
  for (unsigned i = 0; i < targets->GetCount(); ++i) {
    // Within a semitone of the contour's span, 110 to 200 Hz.
    EXPECT_GT(targets->GetY(i), 110 / 1.0595);
    // 1.0595 is the twelfth root of 2, one semitone, so the bounds are about 103.8 and 211.9 Hz.
    EXPECT_LT(targets->GetY(i), 200 * 1.0595);
    EXPECT_GT(targets->GetX(i), 0);
    EXPECT_LT(targets->GetX(i), duration);
    // Times must rise strictly, as the melody is drawn from each target to the next.
    if (i > 0) {
      EXPECT_GT(targets->GetX(i), targets->GetX(i - 1));
    }
  }
  ASSERT_NE(engine_->GetMelody(), nullptr);
  EXPECT_FALSE(engine_->IsMelodyToCompute());
  double worstSemitones = 0;
  for (double t = targets->GetX(0); t <= targets->GetX(targets->GetCount() - 1); t += 10) {
    // Besides skipping the edges, this keeps TrueF0 from returning 0 in a pause, which would be
    // the divisor below.
    if (!InsidePhonation(speech, t, 30)) continue;
    const double melody = engine_->GetMelody()->GetValueAtTime(static_cast<float>(t));
    ASSERT_GT(melody, 0) << t;
    // Twelve times log2 of the ratio is the distance in semitones: 155 Hz against a true 150 Hz
    // gives about 0.57. The fatal check just above keeps the logarithm's argument positive.
    worstSemitones = std::max(worstSemitones, std::fabs(12 * std::log2(melody / TrueF0(speech, t))));
  }
  // A straight glide has targets along the way, so that the half-parabolas between them stay
  // within a semitone of the line (they departed by up to 1.7 semitones between the glide's two
  // end targets alone); one semitone holds at the targets themselves.
  EXPECT_LE(worstSemitones, 1.0);
  // The 10 ms grid above can step over the targets' own times, so they are read separately.
  for (unsigned i = 0; i < targets->GetCount(); ++i) {
    const double t = targets->GetX(i);
    if (InsidePhonation(speech, t, 30)) {
      const double melody = engine_->GetMelody()->GetValueAtTime(static_cast<float>(t));
      EXPECT_LE(std::fabs(12 * std::log2(melody / TrueF0(speech, t))), 1.0) << t;
    }
  }
}

TEST_F(ProsodyChannelsTest, PauseChannelOfOneSecondAt10kHzKeeps99FramesAndStoresTheThresholdUsed) {
  SpeechLayout layout;
  layout.sampleRate = 10000;
  layout.backgroundDbfs = -70;
  VoiceSettings v = MaleVoice(Vowel::A);
  v.voicedMs = 400;
  v.rampMs = 20;
  layout.phonations = {v};
  // 300 + 400 + 300 ms is one second, 10000 samples at this rate; the frame counts below depend on
  // that exact length.
  layout.pausesMs = {300, 300};
  const SyntheticSpeech speech = MakeSyntheticSpeech(layout);
  ASSERT_EQ(speech.speech.size(), 10000u);

  // Default settings: 100 frames of 10 ms; the one centred at 995 ms is left out.
  cPauseDetector detector(10000, 10000, speech.speech.data());
  ASSERT_EQ(detector.Run(), 0);
  EXPECT_EQ(detector.GetFrameCount(), 100);
  DataCurve curve;
  prosody::PauseFrameCurve(detector, 10000, 10000, &curve);
  // The centres run from 5 ms to 5 + 98 * 10 = 985 ms.
  ASSERT_EQ(curve.GetCount(), 99u);
  for (unsigned k = 0; k < curve.GetCount(); ++k) EXPECT_FLOAT_EQ(curve.GetX(k), 5.0f + 10.0f * k) << k;

  OpenSpeech(speech);
  PauseSettings& settings = engine_->GetPauseSettings();
  ASSERT_EQ(settings.mode, 1);
  ASSERT_EQ(engine_->DetectPauses(), 0);
  const DataSignal& pauses = *engine_->GetPauses();
  EXPECT_EQ(pauses.GetSampleCount(), 10000u);
  // Index 98 is the last point, at 985 ms. The comparison is exact because its value is held, not
  // interpolated, up to the end.
  EXPECT_EQ(pauses.GetValueAtTime(999.9f), curve.GetY(98)) << "last frame's value held to the end";
  EXPECT_EQ(pauses.GetValueAtTime(500.0f), 0.0f);
  // Automatic mode stores the threshold it found.
  EXPECT_FLOAT_EQ(settings.threshold, detector.GetThreshold());

  // In mode 0 the threshold is an input and must come back unchanged, whereas mode 1 overwrites it
  // with the one found.
  settings.mode = 0;
  settings.threshold = 0.2f;
  const int oldId = engine_->GetPausesId();
  ASSERT_EQ(engine_->DetectPauses(), 0);
  EXPECT_FLOAT_EQ(settings.threshold, 0.2f);
  // A second detection adds a channel under a new id and drops the former one, so an id kept from
  // before is stale.
  EXPECT_NE(engine_->GetPausesId(), oldId);
  EXPECT_EQ(CountOfType(*engine_, FourCC("paus")), 1);
}

TEST_F(ProsodyChannelsTest, RecordedF0IsKeptAndOnlyIntensityAndPausesAreComputed) {
  const SyntheticSpeech speech = RiseFallSpeech();
  // The recorder's F0: one period record every 8 ms from 0.
  std::vector<PitchPeriod> periods;
  // The loop stops before a period would reach past the recording. F0 is sampled at the period's
  // middle, t + 4, and is 0 in the pauses, which marks those periods as unvoiced.
  for (double t = 0; t + 8 <= speech.DurationMs(); t += 8) {
    const float f0 = static_cast<float>(TrueF0(speech, t + 4));
    periods.push_back({static_cast<float>(t), static_cast<float>(t + 8), f0, 0.3f, static_cast<float>(t + 2)});
  }
  ASSERT_EQ(F0SignalFromPeriods(periods.data(), static_cast<int>(periods.size()), 22050,
                                static_cast<float>(speech.DurationMs()))
                ->WriteWSIGFile(Path("rec.f0").c_str()),
            0);
  // The F0 file must already lie beside the recording under the same base name, since it is picked
  // up when the document is opened.
  OpenSpeech(speech);
  DataSignal* recorded = engine_->GetF0();
  ASSERT_NE(recorded, nullptr);
  const int recordedId = engine_->GetF0Id();
  EXPECT_GE(recordedId, 0);
  EXPECT_EQ(engine_->IsF0FromFile(), 1);
  EXPECT_FALSE(engine_->IsF0ToCompute());
  EXPECT_TRUE(engine_->IsIntensityToCompute());
  EXPECT_TRUE(engine_->IsPausesToCompute());
  EXPECT_TRUE(engine_->IsMelodyToCompute());
  // The step follows the 8 ms spacing of the recorded periods and the windows keep their length in
  // steps: 300 / 10 = 30 steps become 30 * 8 = 240 ms, and 200 / 10 = 20 steps become 160 ms.
  EXPECT_FLOAT_EQ(engine_->GetMomelSettings().stepMs, 8.0f);
  EXPECT_FLOAT_EQ(engine_->GetMomelSettings().windowMs, 240.0f);
  EXPECT_FLOAT_EQ(engine_->GetMomelSettings().reducedWindowMs, 160.0f);

  ASSERT_EQ(engine_->ComputeMissingChannels(), 0);
  EXPECT_EQ(rangeAsked_, 0);
  // The very same object under the same id: the recorded channel is neither recomputed nor
  // replaced, and so the speaker's range is not asked for.
  EXPECT_EQ(engine_->GetF0(), recorded);
  EXPECT_EQ(engine_->GetF0Id(), recordedId);
  EXPECT_NE(engine_->GetIntensity(), nullptr);
  EXPECT_NE(engine_->GetPauses(), nullptr);
  EXPECT_EQ(engine_->GetSignalCount(), 4);
  ASSERT_NE(engine_->GetTargets(), nullptr);
  EXPECT_GE(engine_->GetTargets()->GetCount(), 4u);
  EXPECT_NE(engine_->GetMelody(), nullptr);
}

TEST_F(ProsodyChannelsTest, RecordedF0OfOnePeriodGivesNoMelody) {
  const SyntheticSpeech speech = SteadyVoice(200);
  // A single 5 ms cycle, 1000 / 200, inside the voiced stretch. One period has no neighbour to
  // take a spacing from, so the melody step stays at 10 ms.
  const PitchPeriod one{250, 255, 200, 0.3f, 251};
  ASSERT_EQ(F0SignalFromPeriods(&one, 1, 22050, static_cast<float>(speech.DurationMs()))
                ->WriteWSIGFile(Path("rec.f0").c_str()),
            0);
  OpenSpeech(speech);
  ASSERT_NE(engine_->GetF0(), nullptr);
  EXPECT_EQ(engine_->GetPitchPeriodCopy().size(), 1u);
  EXPECT_FALSE(engine_->IsMelodyToCompute());
  EXPECT_FLOAT_EQ(engine_->GetMomelSettings().stepMs, 10.0f) << "the step keeps its value";
  // Having no melody is not a failure: the call still returns 0 and the other channels are
  // computed.
  ASSERT_EQ(engine_->ComputeMissingChannels(), 0);
  EXPECT_EQ(engine_->GetTargets(), nullptr);
  EXPECT_EQ(engine_->GetMelody(), nullptr);
  EXPECT_NE(engine_->GetIntensity(), nullptr);
}

TEST_F(ProsodyChannelsTest, SpeakersRangeReachesTheDetector) {
  const SyntheticSpeech speech = SteadyVoice(300);
  // Left at 75 to 250 Hz the detector cannot follow a 300 Hz voice.
  OpenSpeech(speech);
  ASSERT_EQ(engine_->ComputeMissingChannels(), 0);
  // A missing F0 channel counts as 0 Hz, an error of 100 %, so finding nothing meets the check as
  // well as a wrong value does.
  const double outOfRange = engine_->GetF0() ? MedianVoicedF0(*engine_->GetF0()) : 0;
  EXPECT_GT(std::fabs(outOfRange - 300) / 300, 0.02) << outOfRange;

  // Closed first, because OpenSpeech writes the same file again. The reopened document asks for
  // the range anew and so takes up the scripted 200 to 400 Hz.
  engine_->CloseDocument();
  scriptedMin_ = 200;
  scriptedMax_ = 400;
  OpenSpeech(speech);
  ASSERT_EQ(engine_->ComputeMissingChannels(), 0);
  EXPECT_FLOAT_EQ(engine_->GetF0Settings().f0Min, 200);
  EXPECT_FLOAT_EQ(engine_->GetF0Settings().f0Max, 400);
  ASSERT_NE(engine_->GetF0(), nullptr);
  // 6 Hz is 2 % of 300, the same limit the out-of-range reading above had to exceed.
  EXPECT_NEAR(MedianVoicedF0(*engine_->GetF0()), 300, 6);
}

// Vowels of another make (LF-like pulses from their closures, a narrow first formant on the
// second harmonic under a pulse rich in it): read at their F0, voiced throughout, in the default
// range (75 to 250 Hz, up to 242 Hz here) and in a wider one.
TEST_F(ProsodyChannelsTest, VowelsWithTheSecondHarmonicOnTheFirstFormantAreReadAtTheirF0) {
  struct Case {
    double f0, f1;
    Vowel vowel;
  };
  const Case cases[] = {{155, 300, Vowel::U}, {166, 300, Vowel::U}, {225, 450, Vowel::O}, {242, 450, Vowel::O}};
  std::uint32_t seed = 60;
  // The default pass must come first, since a scripted 0 leaves the settings as they stand. The
  // wide pass opens the way to octave errors: twice 155 is 310 Hz, above the default 250 but well
  // within 600.
  for (const bool wide : {false, true}) {
    for (const Case& c : cases) {
      PulseTrainSettings s;
      s.sampleRate = 22050;
      s.f0Hz = c.f0;
      s.firstFormantHz = c.f1;
      s.firstBandwidthHz = 40;
      s.vowel = c.vowel;
      s.talker = c.f0 > 200 ? Talker::Woman : Talker::Man;
      s.peakFlowAt = 0.30;
      s.closureAt = 0.45;
      s.jitterPercent = 0.4;
      s.snrDb = 40;
      s.seed = ++seed;
      const SyntheticVoice voice = MakePulseTrainVoice(s);
      SCOPED_TRACE(testing::Message() << c.f0 << " Hz, " << (wide ? "60 to 600 Hz" : "the default range"));
      scriptedMin_ = wide ? 60 : 0;
      scriptedMax_ = wide ? 600 : 0;
      // The seed differs for each run, so it also gives each a file name of its own, vowel61 to
      // vowel68.
      const std::string name = "vowel" + std::to_string(seed);
      ASSERT_EQ(SpeechSignal(voice)->WriteWSIGFile(Path(name + ".wa1").c_str()), 0);
      ASSERT_EQ(engine_->OpenDocument(Path(name + ".wa1").c_str(), 1), 1) << engine_->GetErrorText();
      ASSERT_EQ(engine_->ComputeMissingChannels(), 0);
      ASSERT_NE(engine_->GetF0(), nullptr);
      const DataSignal& f0 = *engine_->GetF0();
      int inside = 0, voiced = 0;
      // The first and last 50 ms are left out, where the voice sets in and ends.
      for (double t = voice.cycles.front().startMs + 50; t < voice.cycles.back().endMs - 50; t += 10) {
        ++inside;
        voiced += f0.GetValueAtTime(static_cast<float>(t)) > 0 ? 1 : 0;
      }
      EXPECT_GE(voiced, 0.95 * inside);
      // Jitter moves the realised F0 off the nominal one, so the truth is cycles over elapsed
      // time: 155 cycles in 1000 ms are 155 Hz.
      const double truth = 1000.0 * static_cast<double>(voice.cycles.size()) /
                           (voice.cycles.back().endMs - voice.cycles.front().startMs);
      EXPECT_NEAR(MedianVoicedF0(f0), truth, 0.01 * truth);
      engine_->CloseDocument();
    }
  }
}

TEST_F(ProsodyChannelsTest, RecomputedF0ReplacesTheOldChannel) {
  OpenSpeech(RiseFallSpeech());
  ASSERT_EQ(engine_->ComputeMissingChannels(), 0);
  const int first = engine_->GetF0Id();
  ASSERT_GE(first, 0);
  ASSERT_EQ(engine_->ComputeF0AndMelody(0), 0);
  EXPECT_NE(engine_->GetF0Id(), first);
  EXPECT_EQ(CountOfType(*engine_, FourCC("f0  ")), 1);
  EXPECT_EQ(engine_->GetSignal(FourCC("f0  ")), engine_->GetF0());
  // RemoveSignal returns 0 when no signal has the id given.
  EXPECT_EQ(engine_->RemoveSignal(first), 0) << "the old channel is gone";
  EXPECT_NE(engine_->GetMelody(), nullptr);
}

TEST_F(ProsodyChannelsTest, SavedDerivedChannelsAreNotComputedAgain) {
  OpenSpeech(RiseFallSpeech());
  ASSERT_EQ(engine_->ComputeMissingChannels(), 0);
  // Each channel goes to a file beside the recording, with its own extension, where the next
  // OpenDocument finds it.
  ASSERT_EQ(engine_->SaveSignals(Path("rec.kod").c_str(), 0), 1) << engine_->GetErrorText();
  for (const char* ext : {"rec.f0", "rec.int", "rec.pau"}) EXPECT_TRUE(fs::exists(Path(ext))) << ext;

  engine_->CloseDocument();
  ASSERT_EQ(engine_->OpenDocument(Path("rec.wa1").c_str(), 1), 1) << engine_->GetErrorText();
  EXPECT_FALSE(engine_->IsF0ToCompute());
  EXPECT_FALSE(engine_->IsIntensityToCompute());
  EXPECT_FALSE(engine_->IsPausesToCompute());
  // The melody has no file of its own among those saved, so it is derived again from the loaded F0
  // without asking for the range; the count stays at the 1 from the first computation.
  EXPECT_TRUE(engine_->IsMelodyToCompute());
  ASSERT_EQ(engine_->ComputeMissingChannels(), 0);
  EXPECT_EQ(rangeAsked_, 1);
  EXPECT_EQ(engine_->GetSignalCount(), 4);
  // For intensity the id is set when the engine adds the channel; one loaded from a file leaves it
  // at -1. A recorded F0 differs, as its id is set on opening.
  EXPECT_EQ(engine_->GetIntensityId(), -1) << "nothing added";
  EXPECT_NE(engine_->GetMelody(), nullptr);
}

// The melody graph's curves from a few points: the F0 (held per period) runs through the very
// values a point per sample gives, the melody through its values at the step and at the targets;
// both graphs get the same extent, units and limits as from a point per sample.
TEST(ProsodyMelodyCurves, FewPointsDrawTheSameCurves) {
  constexpr unsigned kRate = 22050;
  std::vector<PitchPeriod> periods;
  for (int k = 0; k < 300; ++k) {
    // Unvoiced at the start, in the middle (1410 to 1600 ms) and at the end. Between these F0
    // climbs by 0.4 Hz a period and drops from 167.6 back to 120 Hz at k = 120 and 240, so small
    // steps, large jumps and gaps are all drawn.
    const float f0 = k < 20 || (k > 140 && k < 160) || k > 280 ? 0.0f : 120.0f + 0.4f * static_cast<float>(k % 120);
    periods.push_back({10.0f * k, 10.0f * k + 10, f0, 0.5f, 10.0f * k});
  }
  std::unique_ptr<DataSignal> f0 = F0SignalFromPeriods(periods.data(), static_cast<int>(periods.size()), kRate, 3000);
  ASSERT_TRUE(f0 && f0->IsValid());
  DataCurve targets;
  for (auto [t, hz] : {std::pair{250.0f, 125.0f}, {900.0f, 170.0f}, {1700.0f, 118.0f}, {2600.0f, 160.0f}})
    targets.AddPoint(t, hz, 1);
  DataSignal melody(FourCC("f0  "), kRate, 3000, &targets, 2);
  ASSERT_TRUE(melody.IsValid());

  for (DataSignal* channel : {f0.get(), &melody}) {
    SCOPED_TRACE(channel == f0.get() ? "F0" : "melody");
    GraphCurve perSample, few;
    perSample.AddSignal(channel, 1, 1, 1);
    std::unique_ptr<GraphCurveItem> points =
        channel == f0.get() ? prosody::HeldValuePoints(*channel) : prosody::StepPoints(*channel, 10, &targets);
    // Noted before the move; the pointer stays usable only as long as few, which owns the item
    // afterwards.
    const GraphCurveItem* kept = points.get();
    few.AddSignalPoints(channel, std::move(points), 1, 1);
    EXPECT_EQ(few.GetCurve(0), kept) << "taken over, not copied";
    // A point per sample would be 3 s * 22050 = 66150. The held F0 needs about two for each of 300
    // periods, the melody one per 10 ms and its four targets.
    EXPECT_LT(kept->GetCount(), 1000u);
    float a[4], b[4];
    perSample.GetDataExtent(a[0], a[1], a[2], a[3]);
    few.GetDataExtent(b[0], b[1], b[2], b[3]);
    // Compared exactly, as the axes follow from these extents and the two graphs must not differ
    // in scale.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(a[k], b[k]) << k;
    int unit = 0;
    float v0 = 0, v1 = 0, w0 = 0, w1 = 0;
    perSample.GetVerticalLimits(v0, v1);
    few.GetVerticalLimits(w0, w1);
    EXPECT_EQ(v0, w0);
    EXPECT_EQ(v1, w1);
    perSample.GetHorizontalScale(unit, v0, v1);
    few.GetHorizontalScale(unit, w0, w1);
    EXPECT_EQ(v0, w0);
    EXPECT_EQ(v1, w1);
    EXPECT_EQ(perSample.GetCurve(0)->color, kept->color);
    // Every point lies on the per-sample curve; for the held F0 the lines between them do too.
    const GraphCurveItem& all = *perSample.GetCurve(0);
    for (unsigned i = 0; i < kept->GetCount(); ++i)
      ASSERT_EQ(kept->GetY(i), all.GetY(channel->MsToIndex(kept->GetX(i)))) << kept->GetX(i);
    // The melody bends between its points, where straight lines only approximate it, so the check
    // between points is for the held F0 alone.
    if (channel != f0.get()) continue;
    unsigned j = 0;
    // Both lists are in time order, so j moves forward only and stays on the last kept point at or
    // before sample i.
    for (unsigned i = 0; i < all.GetCount(); ++i) {
      while (j + 1 < kept->GetCount() && kept->GetX(j + 1) <= all.GetX(i)) ++j;
      if (kept->GetX(j) == all.GetX(i)) continue;
      // The line from point j to j + 1 has to be level, and the sample must have that level. A
      // change of F0 therefore has to fall between neighbouring samples, with a kept point on each
      // side.
      ASSERT_EQ(kept->GetY(j), kept->GetY(j + 1)) << all.GetX(i);
      ASSERT_EQ(all.GetY(i), kept->GetY(j)) << all.GetX(i);
    }
  }
}
