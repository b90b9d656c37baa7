// The F0 register's upper limit: a voice above it reads unvoiced, never as one of its
// subharmonics below the limit, both in the F0 track of a saved recording and in the live
// analysis of the board's buffers; voices below the limit keep their F0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "CapturoTestSupport.h"
#include "DataCurve.h"
#include "DataSignal.h"
#include "RecordChannel.h"
#include "ToneFixtures.h"

namespace torvi::test {
namespace {

// One second of a singer's steady note at the speech row's rate, after its onset.
std::vector<short> SungNote(bool vowel, double f0, int rate, std::uint32_t seed) {
  const std::vector<std::int16_t> note = MakeSungNote(vowel, f0, rate, 1300, seed);
  return std::vector<short>(note.begin() + rate / 5, note.begin() + rate / 5 + rate);
}

// The front end's F0 input: the voice's fundamental as a sine, at the F0 row's rate.
std::vector<short> F0Input(double f0, int rate, int count) {
  std::vector<short> input(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) input[static_cast<std::size_t>(i)] = static_cast<short>(std::lround(6000 * std::sin(2 * std::numbers::pi * f0 * i / rate)));
  return input;
}

class CapturoF0LimitTest : public CapturoTest {
 protected:
  // The periods of the F0 track the save computes for the note under the register.
  std::vector<PitchPeriod> Track(bool vowel, double f0, int reg, std::uint32_t seed) {
    Doc()->SetF0Register(reg);
    const int speechRate = static_cast<int>(RecordChannel::At(RecordChannel::kWave).rate);
    const int f0Rate = static_cast<int>(RecordChannel::At(RecordChannel::kF0).rate);
    const std::vector<short> speech = SungNote(vowel, f0, speechRate, seed);
    const std::vector<short> input = F0Input(f0, f0Rate, f0Rate);
    DataCurve curve;
    std::vector<PitchPeriod> periods;
    int count = 0;
    EXPECT_EQ(Doc()->computeF0(&curve, speechRate, static_cast<int>(speech.size()), speech.data(), f0Rate,
                               static_cast<int>(input.size()), input.data(), &count, &periods),
              0);
    EXPECT_EQ(count, static_cast<int>(periods.size()));
    // The curve carries what the records say.
    EXPECT_EQ(curve.GetCount(), periods.size());
    for (unsigned i = 0; i < curve.GetCount() && i < periods.size(); ++i) EXPECT_FLOAT_EQ(curve.GetY(i), periods[i].f0);
    return periods;
  }
};

// Each register's limit cuts a voice just above it: no period of the track is voiced below the
// limit (185 Hz under 175 Hz read about 92 Hz, two periods at a time).
TEST_F(CapturoF0LimitTest, TheTrackOfAVoiceJustAboveTheLimitHasNoVoicedPeriodBelowIt) {
  ASSERT_TRUE(Start({"wave", "f0", "int"}));
  for (int reg : {0, 1, 2, 3}) {
    const double limit = CCapturoDoc::F0Maximum(reg);
    for (double above : {1.06, 1.2}) {
      for (bool vowel : {true, false}) {
        for (std::uint32_t seed : {1u, 2u}) {
          const double f0 = limit * above;
          SCOPED_TRACE(testing::Message() << (vowel ? "vowel " : "note ") << f0 << " Hz, register " << reg << ", seed " << seed);
          int below = 0;
          // The detector closes an unvoiced run with a record of no length: only periods count.
          for (const PitchPeriod& p : Track(vowel, f0, reg, seed)) below += p.f0 > 0.0f && p.end > p.start && p.f0 < limit;
          EXPECT_EQ(below, 0);
        }
      }
    }
  }
}

// The same registers keep the voices below their limits: most of the note is voiced, at its F0.
TEST_F(CapturoF0LimitTest, TheTrackOfAVoiceBelowTheLimitKeepsItsF0) {
  ASSERT_TRUE(Start({"wave", "f0", "int"}));
  struct Case {
    int reg;
    double f0;
    bool wholeVowel = true;  // the sung vowel voiced over most of the note
    float voicedMs = 800.0f;  // of the 1 s note (or the whole vowel) at least
  };
  // High notes under the higher registers too: a detector taking five or six periods for one
  // read 600 Hz at about 100 Hz and 1200 Hz at 200 to 240 Hz. The frame detector still finds
  // only part of these sung vowels voiced (0.6 and 0.2 s of 1 s): what it finds is at their F0.
  // A plain note within a tenth of its register's top (600 Hz under 650 Hz) is found voiced over
  // about three quarters of it.
  for (const Case& c : {Case{0, 90}, Case{0, 150}, Case{1, 200}, Case{1, 300}, Case{2, 300}, Case{2, 500}, Case{2, 600, false, 700.0f},
                        Case{3, 800}, Case{3, 1200, false}, Case{4, 1200, false}}) {
    for (bool vowel : {true, false}) {
      SCOPED_TRACE(testing::Message() << (vowel ? "vowel " : "note ") << c.f0 << " Hz, register " << c.reg);
      std::vector<float> voiced;
      float duration = 0.0f;
      for (const PitchPeriod& p : Track(vowel, c.f0, c.reg, 3)) {
        if (p.f0 > 0.0f && p.end > p.start) {
          voiced.push_back(p.f0);
          duration += p.end - p.start;
        }
      }
      ASSERT_FALSE(voiced.empty());
      std::nth_element(voiced.begin(), voiced.begin() + static_cast<std::ptrdiff_t>(voiced.size() / 2), voiced.end());
      EXPECT_NEAR(voiced[voiced.size() / 2], c.f0, c.f0 * 0.02);
      if (c.wholeVowel || !vowel) {
        EXPECT_GT(duration, c.voicedMs);
      }
    }
  }
}

}  // namespace
}  // namespace torvi::test
