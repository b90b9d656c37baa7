// The editor's WAVE and WSIG files against the suite's: each side opens what the other writes,
// and both read the same golden bytes to the same record fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataSignal.h"
#include "DataWsig.h"
#include "EditorBoxes.h"
#include "TestHome.h"
#include "EditorFiles.h"
#include "WsigFixtures.h"

using chunkel::DataSignalBase;
using chunkel::DataWsig;
using chunkel::test::RecordedBoxes;
using chunkel::test::PathOf;
namespace t = torvi::test;

namespace {

// Gathers the generated samples as `short`, the type that both InitSamples and SetSamples are
// given here. The seed differs between the tests.
std::vector<short> Voice(std::size_t count, unsigned seed) {
  std::vector<short> v;
  for (auto s : t::MakeVoiceSamples(count, 16000, 130, 18000, seed)) v.push_back(s);
  return v;
}

// The samples of a signal of the suite, beside those of a signal of the editor.
using chunkel::test::SamplesOf;
// Passes the suite's pointer and count on to another overload, so the tests can write SamplesOf
// for either side and compare the resulting vectors directly.
std::vector<short> SamplesOf(const DataSignal& signal) { return SamplesOf(signal.GetData(), signal.GetSampleCount()); }

TEST(CrossFormatTest, ASuiteWsigOpensInTheEditor) {
  RecordedBoxes boxes;
  // 12-bit codes around a zero code of 2048: the editor centres them.
  std::vector<short> codes;
  // Dividing by 16 brings 16-bit samples into 12 bits: 32767 gives 2047 and so code 4095, -32768
  // gives -2048 and so code 0.
  for (short s : Voice(1001, 3)) codes.push_back(static_cast<short>(2048 + s / 16));
  DataSignal suite;
  ASSERT_EQ(suite.InitSamples(16000, static_cast<unsigned>(codes.size()), codes.data()), 1);
  // Without this zero code and full scale in the file the editor would have nothing to centre by.
  // They must be set before the file is written.
  suite.SetDescriptor(FourCC("oaf "), 1.5, "dm3/s", "Oral flow", 2048, 4095);
  suite.SetInfo("vowel a", "[DOE][John][2][33][sustained a][calm][k1]");
  const std::string path = PathOf("suite.sig");
  // The two sides report success differently: the suite's writers return 0, whereas InitSamples
  // and the editor's Save return 1.
  ASSERT_EQ(suite.WriteWSIGFile(path.c_str()), 0);

  DataWsig editor(path.c_str(), 1);
  ASSERT_TRUE(editor.IsValid());
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
  EXPECT_EQ(editor.GetFileFormat(), DataSignalBase::kWsig);
  int empty = 0;
  for (int i = 0; i < chunkel::DataRichSignal::kInfoCount; ++i) {
    empty += editor.GetInfo(static_cast<chunkel::DataRichSignal::InfoIndex>(i)).empty() ? 1 : 0;
  }
  EXPECT_EQ(empty, 7) << "the suite writes five of the twelve strings";
  EXPECT_EQ(editor.GetName(), "vowel a");
  EXPECT_EQ(editor.GetSoftware(), suite.GetInfoSoftware());
  const std::vector<std::string> speaker{"DOE", "John", "2", "33", "sustained a", "calm", "k1"};
  // The comment's seven bracket groups come back as seven separate fields, in the same order.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(editor.GetSpeakerField(i), speaker[static_cast<std::size_t>(i)]);
  EXPECT_EQ(editor.GetType(), FourCC("oaf "));
  EXPECT_EQ(editor.GetUnit(), "dm3/s");
  EXPECT_EQ(editor.GetDescription(), "Oral flow");
  ASSERT_EQ(editor.GetCount(), codes.size());
  EXPECT_EQ(editor.GetZero(), 0);
  EXPECT_EQ(editor.GetSignalDescriptor().zeroCode, 0);
  // Centring moves the full scale along with the samples: 4095 - 2048 = 2047, with the zero now at
  // 0.
  EXPECT_EQ(editor.GetSignalDescriptor().fullScaleCode, 4095 - 2048);
  for (std::size_t i = 0; i < codes.size(); i += 97) {
    // The stored numbers differ by 2048 between the two sides, but the physical values must agree.
    // The step of 97 checks 11 of the 1001 samples, from 0 to 970.
    EXPECT_EQ(editor.GetSample(static_cast<DWORD>(i)), codes[i] - 2048);
    EXPECT_NEAR(editor.GetValue(static_cast<DWORD>(i)), suite.GetValue(static_cast<unsigned>(i)), 1e-4);
  }
}

TEST(CrossFormatTest, AnEditorWsigOpensInTheSuite) {
  RecordedBoxes boxes;
  const std::vector<short> samples = Voice(777, 5);
  DataWsig editor;
  ASSERT_EQ(editor.SetSamples(16000, static_cast<DWORD>(samples.size()), samples.data()), 1);
  editor.SetDescription("Voice");
  editor.SetName("take 2");
  editor.SetComment("[DOE][John][1][40][a][][]");
  editor.SetTechnician("JM");
  // Called once the samples and texts are in place and before Save.
  editor.DescribeFromSignal();
  const std::string path = PathOf("editor.sig");
  ASSERT_EQ(editor.Save(path.c_str(), DataSignalBase::kWsig, 0), 1);

  DataSignal suite(path.c_str());
  ASSERT_TRUE(suite.IsValid());
  EXPECT_EQ(SamplesOf(suite), samples);
  EXPECT_EQ(suite.GetSamplingRate(), 16000u);
  EXPECT_STREQ(suite.GetDescriptor().name, "Voice");
  EXPECT_STREQ(suite.GetInfoName(), "take 2");
  // The empty groups at the end must survive as "[][]", since a field is known only by its
  // position.
  EXPECT_STREQ(suite.GetInfoComment(), "[DOE][John][1][40][a][][]");
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
}

TEST(CrossFormatTest, SixteenBitWavesOpenOnBothSides) {
  RecordedBoxes boxes;
  // A single sample, a short even count, and an odd one whose 2002 data bytes don't divide by
  // four.
  for (std::size_t count : {std::size_t{1}, std::size_t{4}, std::size_t{1001}}) {
    SCOPED_TRACE(count);
    const std::vector<short> samples = Voice(count, static_cast<unsigned>(count));
    // The suite's file, with and without its extra chunks, into the editor.
    for (int extras : {0, 1}) {
      DataSignal suite;
      ASSERT_EQ(suite.InitSamples(16000, static_cast<unsigned>(count), samples.data()), 1);
      suite.SetInfo("suite", "plain");
      // The same file name serves every pass, so each write has to replace what the last one left.
      // Going from one sample to 1001 and comparing all of them would show a stale file.
      const std::string path = PathOf("suite.wav");
      ASSERT_EQ(suite.WriteWaveFile(path.c_str(), extras), 0);
      DataWsig editor(path.c_str(), 1);
      ASSERT_TRUE(editor.IsValid());
      EXPECT_EQ(SamplesOf(editor), samples);
      EXPECT_EQ(editor.GetRate(), 16000);
    }
    // The editor's file into the suite.
    DataWsig editor;
    ASSERT_EQ(editor.SetSamples(16000, static_cast<DWORD>(count), samples.data()), 1);
    editor.SetName("editor");
    const std::string path = PathOf("editor.wav");
    ASSERT_EQ(editor.Save(path.c_str(), DataSignalBase::kWave, 1), 1);
    DataSignal suite(path.c_str());
    ASSERT_TRUE(suite.IsValid());
    EXPECT_EQ(SamplesOf(suite), samples);
    EXPECT_EQ(suite.GetSamplingRate(), 16000u);
  }
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
}

TEST(CrossFormatTest, BothSidesReadTheGoldenFileToTheSameFields) {
  RecordedBoxes boxes;
  const std::string path = PathOf("golden.sig");
  // The bytes come from the fixture and not from either side's writer, so an error shared by a
  // writer and its own reader can't hide here.
  ASSERT_TRUE(t::WriteFile(path, t::GoldenWsig()));
  DataSignal suite(path.c_str());
  DataWsig editor(path.c_str(), 1);
  ASSERT_TRUE(suite.IsValid());
  ASSERT_TRUE(editor.IsValid());
  // The leading `::` picks the suite's descriptor over the editor's type of the same name. The
  // fields are paired by meaning below, as some names differ: maximumCode goes with largestCode
  // and rangeMillionths with rangeMicros.
  const ::SignalDescriptor& s = suite.GetDescriptor();
  const chunkel::SignalDescriptor& e = editor.GetSignalDescriptor();
  EXPECT_EQ(e.size, s.size);
  EXPECT_EQ(e.type, s.type);
  EXPECT_STREQ(e.name, s.name);
  EXPECT_STREQ(e.unit, s.unit);
  EXPECT_EQ(e.sampleCount, s.sampleCount);
  EXPECT_EQ(e.samplingRate, s.samplingRate);
  EXPECT_EQ(e.maximumCode, s.largestCode);
  EXPECT_EQ(e.minimumCode, s.smallestCode);
  EXPECT_EQ(e.fullScaleCode, s.fullScaleCode);
  EXPECT_EQ(e.zeroCode, s.zeroCode);
  EXPECT_EQ(e.rangeInteger, s.rangeInteger);
  EXPECT_EQ(e.rangeMillionths, s.rangeMicros);
  EXPECT_EQ(SamplesOf(editor), SamplesOf(suite));
  // The range is kept as a whole part and millionths in both records; this checks that each side
  // puts the two together to the same number.
  EXPECT_FLOAT_EQ(editor.GetScale(), suite.GetRange());
  EXPECT_EQ(editor.GetAcqDescriptor().size, 32u) << "the suite's packed 'adsc' is copied in order";
  EXPECT_EQ(editor.GetName(), "Rec");
  EXPECT_EQ(editor.GetComment(), "[P]");
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
}

}  // namespace
