// The signal files written at the end of a recording, from work files made here and read back
// through DataSignal: which files each channel set gives, their records and chunks, the F0 of a
// generated voice, the intensity's calibration, and what a failed write leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "CTapiroDoc.h"
#include "DataCurve.h"
#include "DataRiff.h"
#include "DataSignal.h"
#include "DspPitch.h"
#include "FileIo.h"
#include "LibRegistry.h"
#include "SuiteFolders.h"
#include "SyntheticVoice.h"
#include "TapiroTestSupport.h"

namespace {

namespace fs = std::filesystem;
using torvi::test::TapiroFixture;

std::string Temp() { return torvi::sys::TemporaryFolder() + "/"; }

// The number in the name counts from 0, so the document's first channel reads ~uvorec0.raw. An
// empty vector still creates the file, with no bytes, which differs from having no file at all.
void WriteWork(int channel, const std::vector<std::int16_t>& samples) {
  std::ofstream out(Temp() + "~uvorec" + std::to_string(channel) + ".raw", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
}

// The "record.*" and "siguvo.*" files of the temporary folder, by extension.
std::vector<std::string> Written() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Temp())) {
    const std::string name = entry.path().filename().string();
    // A match at position 0 is a prefix test. The dot belongs to the prefix, so "recording.txt" is
    // not counted.
    if (name.rfind("record.", 0) == 0 || name.rfind("siguvo.", 0) == 0) names.push_back(name);
  }
  // A directory is listed in no fixed order; the expected lists in the tests are alphabetical.
  std::sort(names.begin(), names.end());
  return names;
}

void ClearRecords() {
  for (const std::string& name : Written()) fs::remove(Temp() + name);
}

// A sustained vowel at 22050 Hz with its EGG.
torvi::test::SyntheticVoice Voice(double f0 = 150.0, double ms = 1500) {
  // The length given is that of the voiced part alone. With 100 ms of silence on either side, 1500
  // ms make 1700 ms or 37485 samples, voiced from 100 to 1600 ms.
  torvi::test::VoiceSettings settings = torvi::test::MaleVoice();
  settings.sampleRate = 22050;
  settings.f0Hz = f0;
  settings.silenceBeforeMs = 100;
  settings.voicedMs = ms;
  settings.silenceAfterMs = 100;
  settings.jitterPercent = 0.3;
  settings.shimmerPercent = 2;
  settings.hnrDb = 30;
  return torvi::test::MakeSyntheticVoice(settings);
}

// Whether the file's top level holds a leaf chunk with that code, and its 32-bit words.
bool Chunk(const std::string& path, const char* code, std::vector<std::int32_t>* words = nullptr) {
  // False stands for a file that cannot be opened as well as for a missing chunk, so a test for
  // absence should also show that the file is there.
  auto file = torvi::io::File::Open(path, torvi::io::OpenMode::Read);
  if (!file) return false;
  DataRiff root(file.get(), nullptr);
  DataRiff* leaf = root.FindLeaf(MakeFourCC(code[0], code[1], code[2], code[3]));
  if (!leaf) return false;
  if (words) {
    words->clear();
    const BYTE* data = leaf->GetData();
    // Words are put together low byte first, whatever the host's order. One to three bytes left at
    // the end are ignored. The top byte is made unsigned before the shift, since 0x80 and above
    // would not fit a signed int.
    for (DWORD i = 0; i + 4 <= leaf->GetSize(); i += 4) {
      words->push_back(static_cast<std::int32_t>(data[i] | data[i + 1] << 8 | data[i + 2] << 16 |
                                                 static_cast<std::uint32_t>(data[i + 3]) << 24));
    }
  }
  return true;
}

class TapiroSignals : public ::testing::Test {
 protected:
  // Tests with several cases also call this between them: a file left by one case would otherwise
  // pass as the output of the next.
  void SetUp() override {
    ClearRecords();
    fs::remove(Temp() + "~uvorec0.raw");
    fs::remove(Temp() + "~uvorec1.raw");
  }
  std::unique_ptr<CTapiroDoc> Doc(std::vector<std::string> arguments) {
    auto doc = fixture_.MakeDoc(std::move(arguments));
    // An EXPECT, because the ASSERT macros return without a value and cannot stand in a function
    // that returns the document.
    EXPECT_TRUE(doc->OnNewDocument());
    doc->SetF0Register(1);  // medium, as the view selects at start
    return doc;
  }
  TapiroFixture fixture_;
};

// The types may cover only some of the files, or none; the others are checked for their names
// alone.
struct TableCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> files;
  std::map<std::string, std::pair<FOURCC, const char*>> types;  // file: type and descriptor name
};

TEST_F(TapiroSignals, EachChannelSetGivesItsFiles) {
  const torvi::test::SyntheticVoice voice = Voice(150.0, 600);
  const TableCase cases[] = {
      {"speech, EGG, F0 of the EGG and intensity",
       {"wave", "f0", "int", "glo", "/f0egg"},
       {"record.egg", "record.f0", "record.int", "record.wa1"},
       {{"record.wa1", {FourCC("wave"), "speech signal"}}, {"record.egg", {FourCC("glo "), "e.g.g"}}}},
      {"two speech channels with F0",
       {"wave", "wav2", "f0"},
       {"record.f0", "record.wa1", "record.wa2"},
       {{"record.wa1", {FourCC("wave"), "speech signal"}}, {"record.wa2", {FourCC("wav2"), "speech signal"}}}},
      {"one channel with intensity and no F0", {"wave", "int"}, {"record.int", "record.wa1"}, {}},
      {"the EGG alone", {"glo"}, {"record.egg"}, {{"record.egg", {FourCC("glo "), "e.g.g"}}}},
      {"first generation", {"100000", "wave", "f0", "int"}, {"siguvo.f0", "siguvo.int", "siguvo.par"}, {}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    WriteWork(0, voice.speech);
    // Written for the one-channel rows as well, where the second work file must give no output.
    WriteWork(1, voice.egg);
    auto doc = Doc(c.arguments);
    EXPECT_EQ(doc->SaveSignals(), 0);
    EXPECT_TRUE(doc->GetFailedFiles().empty());
    EXPECT_EQ(Written(), c.files);
    for (const auto& [file, type] : c.types) {
      DataSignal signal((Temp() + file).c_str());
      ASSERT_TRUE(signal.IsValid()) << file;
      EXPECT_EQ(signal.GetType(), type.first) << file;
      EXPECT_STREQ(signal.GetDescriptor().name, type.second) << file;
      EXPECT_EQ(signal.GetDescriptor().fullScaleCode, 0x7fff);
      EXPECT_EQ(signal.GetSampleCount(), voice.speech.size());
      EXPECT_STREQ(signal.GetInfoName(), "");
      EXPECT_STREQ(signal.GetInfoComment(), "");
    }
    // The first generation differs in more than its names: its speech has a full scale of 4095
    // instead of 32767, and its intensity is stored at 11025 Hz, half the rate of the samples.
    if (c.arguments.front() == "100000") {
      DataSignal par((Temp() + "siguvo.par").c_str());
      EXPECT_EQ(par.GetDescriptor().fullScaleCode, 4095) << "12-bit codes";
      DataSignal level((Temp() + "siguvo.int").c_str());
      EXPECT_EQ(level.GetSamplingRate(), 11025u);
    }
  }
  // The acquisition records of the first and the second channel.
  SetUp();
  WriteWork(0, voice.speech);
  // Both channels get the same samples, so any difference between the two acquisition records
  // comes from the channel's place and not from its signal.
  WriteWork(1, voice.speech);
  auto doc = Doc({"wave", "wav2"});
  ASSERT_EQ(doc->SaveSignals(), 0);
  DataSignal first((Temp() + "record.wa1").c_str()), second((Temp() + "record.wa2").c_str());
  EXPECT_EQ(first.GetAcq().samplingRate, 100000);
  EXPECT_EQ(first.GetAcq().bitsPerSample, 16);
  EXPECT_EQ(second.GetAcq().samplingRate, 22050);
  EXPECT_EQ(second.GetAcq().bitsPerSample, 2);
}

TEST_F(TapiroSignals, TheF0OfAVoiceAndItsPeriods) {
  const torvi::test::SyntheticVoice voice = Voice(150.0, 1500);
  WriteWork(0, voice.speech);
  auto doc = Doc({"wave", "f0"});
  ASSERT_EQ(doc->SaveSignals(), 0);
  DataSignal f0((Temp() + "record.f0").c_str());
  ASSERT_TRUE(f0.IsValid());
  EXPECT_EQ(f0.GetType(), FourCC("f0  "));
  EXPECT_NEAR(f0.GetDuration(), voice.speech.size() * 1000.0 / 22050, 1.0);
  // The times 400, 650, 900, 1150 and 1400 ms all lie inside the voiced part from 100 to 1600 ms.
  // The tolerance is 1 % of 150 Hz, or 1.5 Hz.
  for (double t = 400; t <= 1400; t += 250) {
    EXPECT_NEAR(f0.GetValueAtTime(static_cast<float>(t)), voice.F0At(t), 0.01 * 150) << t << " ms";
  }
  // The file carries the detector's periods as they came.
  DataCurve curve;
  int count = 0;
  std::vector<PitchPeriod> periods;
  // Repeats on the same samples, with the same document and register, the detection whose result
  // SaveSignals stored, so the periods can be compared one to one.
  ASSERT_EQ(doc->computeF0(&curve, 22050, static_cast<int>(voice.speech.size()), voice.speech.data(), &count, &periods), 0);
  int stored = 0;
  const PitchPeriod* records = f0.GetPitchPeriods(&stored);
  // Guards the loop below, which would prove nothing with no periods to compare.
  ASSERT_GT(count, 50);
  ASSERT_EQ(stored, count);
  EXPECT_EQ(curve.GetCount(), static_cast<unsigned>(count));
  for (int i = 0; i < count; i += 17) {
    EXPECT_FLOAT_EQ(records[i].f0, periods[static_cast<std::size_t>(i)].f0);
    EXPECT_FLOAT_EQ(records[i].amplitude, periods[static_cast<std::size_t>(i)].amplitude);
  }
  EXPECT_FALSE(Chunk(Temp() + "record.f0", "fsrc")) << "F0 of the speech";
}

// The two voices differ by 70 Hz and the tolerance is 2.2 Hz, so an F0 taken from the first
// channel or from a mix of both cannot pass.
TEST_F(TapiroSignals, WithTwoSpeechChannelsTheF0IsTheSecondOnes) {
  const torvi::test::SyntheticVoice low = Voice(150.0, 800), high = Voice(220.0, 800);
  WriteWork(0, low.speech);
  WriteWork(1, high.speech);
  auto doc = Doc({"wave", "wav2", "f0"});
  ASSERT_EQ(doc->SaveSignals(), 0);
  DataSignal f0((Temp() + "record.f0").c_str());
  ASSERT_TRUE(f0.IsValid());
  EXPECT_NEAR(f0.GetValueAtTime(500), 220.0f, 2.2f);
}

struct ModeCase {
  const char* name;
  std::vector<std::string> arguments;
  int mode;
  int median;
};

// Each row compares the document's detection with a detector set up by hand. The speech samples
// serve for the EGG row too, since the mode and median follow from the switches and not from the
// signal handed in.
TEST_F(TapiroSignals, TheDetectionModeFollowsTheSwitches) {
  const torvi::test::SyntheticVoice voice = Voice(150.0, 500);
  const ModeCase cases[] = {
      {"amdf frames", {"wave", "f0", "/amdf"}, 1, 5},
      {"cycles of the EGG", {"wave", "glo", "/f0egg"}, 3, 3},
      {"cycles of the speech", {"wave", "f0"}, 4, 3},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = Doc(c.arguments);
    // Replaces the medium register that Doc selected. It has to come before computeF0, because the
    // register sets the pitch limits.
    doc->SetF0Register(2);
    std::vector<PitchPeriod> periods;
    int count = 0;
    // The curve may be left out; the count and periods are filled all the same.
    ASSERT_EQ(doc->computeF0(nullptr, 22050, static_cast<int>(voice.speech.size()), voice.speech.data(), &count, &periods), 0);
    // The same detection, set up by hand for the register "high" (650 Hz for the files).
    cPitchDetector detector(22050, static_cast<int>(voice.speech.size()), voice.speech.data(), 0, 1, 30.0f, 650.0f, 1);
    detector.SetDetectionMode(c.mode);
    detector.SetMedianSize(c.median);
    detector.SetGrainSize(1);
    detector.SetPitchLimits(50.0f, 650.0f);
    ASSERT_EQ(detector.Run(), 0);
    // The counts must agree before the loop, which indexes both lists by the same number.
    ASSERT_EQ(count, detector.GetResultCount());
    for (int i = 0; i < count; ++i) ASSERT_FLOAT_EQ(periods[static_cast<std::size_t>(i)].f0, detector.GetResults()[i].f0) << i;
  }
}

TEST_F(TapiroSignals, TheEggMarksItsF0AndIsInvertedOnRequest) {
  torvi::test::SyntheticVoice voice = Voice(150.0, 500);
  // The two ends of the inversion. It maps x to -1 - x, so 0 becomes -1 and 32767 becomes -32768.
  // Every 16-bit value has a partner this way, while a plain negation of -32768 would not fit.
  voice.egg[10] = 0;
  voice.egg[11] = 32767;
  WriteWork(0, voice.speech);
  WriteWork(1, voice.egg);
  auto doc = Doc({"wave", "glo", "/f0egg", "/revegg"});
  ASSERT_EQ(doc->SaveSignals(), 0);
  DataSignal egg((Temp() + "record.egg").c_str());
  ASSERT_TRUE(egg.IsValid());
  EXPECT_EQ(egg.GetSample(10), -1);
  EXPECT_EQ(egg.GetSample(11), -32768);
  EXPECT_EQ(egg.GetSample(500), static_cast<short>(-1 - voice.egg[500]));
  DataSignal speech((Temp() + "record.wa1").c_str());
  EXPECT_EQ(speech.GetSample(500), voice.speech[500]) << "only the EGG is inverted";
  std::vector<std::int32_t> words;
  // This chunk marks an F0 taken from the EGG; the F0 of speech is stored without it.
  ASSERT_TRUE(Chunk(Temp() + "record.f0", "fsrc", &words));
  EXPECT_EQ(words, (std::vector<std::int32_t>{8, 3}));
  EXPECT_TRUE(Chunk(Temp() + "record.f0", "ptch"));
  // The EGG alone is the first channel and is inverted there.
  SetUp();
  // With a single channel the EGG comes from work file 0, so the inversion must follow the kind of
  // signal and not the channel number.
  WriteWork(0, voice.egg);
  doc = Doc({"glo", "/revegg"});
  ASSERT_EQ(doc->SaveSignals(), 0);
  DataSignal only((Temp() + "record.egg").c_str());
  EXPECT_EQ(only.GetSample(11), -32768);
}

// An intensity without calibration carries the "ical" chunk and a calibrated one does not. The
// shift is the buzzer's level less the stored value: 85 - 90 = -5 dB.
TEST_F(TapiroSignals, AnUncalibratedIntensityIsMarkedAndACalibratedOneShifted) {
  const torvi::test::SyntheticVoice voice = Voice(150.0, 800);
  WriteWork(0, voice.speech);
  auto doc = Doc({"wave", "int"});
  ASSERT_EQ(doc->SaveSignals(), 0);
  std::vector<std::int32_t> words;
  ASSERT_TRUE(Chunk(Temp() + "record.int", "ical", &words));
  EXPECT_EQ(words, (std::vector<std::int32_t>{12, 0, 0}));
  DataSignal plain((Temp() + "record.int").c_str());
  // Taken now, because the second SaveSignals writes a new file of the same name.
  const float before = plain.GetValueAtTime(500);
  EXPECT_GT(before, 40.0f);

  // Calibrated at 90 dB with a buzzer of 85 dB: every level reads 5 dB lower.
  doc->GetRegistry()->WriteProfileFloat("LastCalibrationValue", 90.0f);
  doc = Doc({"wave", "int"});
  // The buzzer's level is set before the recall, which works out the shift from it and the stored
  // value.
  doc->SetBuzzerdB(85);
  doc->RecallCalibration();
  ASSERT_EQ(doc->SaveSignals(), 0);
  EXPECT_FALSE(Chunk(Temp() + "record.int", "ical"));
  DataSignal calibrated((Temp() + "record.int").c_str());
  EXPECT_NEAR(calibrated.GetValueAtTime(500), before - 5.0f, 0.05);
  // The entry outlives the document that wrote it, as the second document above shows, so it is
  // put back to zero for the tests that follow.
  doc->GetRegistry()->WriteProfileFloat("LastCalibrationValue", 0.0f);
}

TEST_F(TapiroSignals, ADetectorThatCannotRunLeavesAnF0OfZeros) {
  // Too short for the detector's frames.
  const std::vector<std::int16_t> blip = {100, -100, 200, -200, 300, -300, 0, 0};
  WriteWork(0, blip);
  auto doc = Doc({"wave", "f0"});
  DataCurve curve;
  // Starts at -1 so that the 0 expected below shows that the failing call did set it.
  int count = -1;
  std::vector<PitchPeriod> periods;
  EXPECT_EQ(doc->computeF0(&curve, 22050, static_cast<int>(blip.size()), blip.data(), &count, &periods), -1);
  EXPECT_EQ(count, 0);
  // A failed detection is no failed save: the file is written with one zero for each of the eight
  // input samples, and without the "ptch" chunk of periods.
  ASSERT_EQ(doc->SaveSignals(), 0);
  DataSignal f0((Temp() + "record.f0").c_str());
  ASSERT_TRUE(f0.IsValid());
  EXPECT_EQ(f0.GetSampleCount(), blip.size());
  for (unsigned i = 0; i < f0.GetSampleCount(); ++i) EXPECT_EQ(f0.GetSample(i), 0);
  EXPECT_FALSE(Chunk(Temp() + "record.f0", "ptch"));
}

TEST_F(TapiroSignals, AMissingOrEmptyWorkFileGivesNoFileOfItsOwn) {
  const torvi::test::SyntheticVoice voice = Voice(150.0, 400);
  // Channel 2's work file is empty: no EGG and no F0 from it; channel 1's files are there.
  WriteWork(0, voice.speech);
  // An empty second channel takes its EGG and the F0 asked from it away, while the speech and
  // intensity of channel 1 are still written. This counts as success.
  WriteWork(1, {});
  auto doc = Doc({"wave", "int", "glo", "/f0egg"});
  EXPECT_EQ(doc->SaveSignals(), 0);
  EXPECT_EQ(Written(), (std::vector<std::string>{"record.int", "record.wa1"}));
  // No work file at all: nothing.
  SetUp();
  doc = Doc({"wave", "f0", "int"});
  EXPECT_EQ(doc->SaveSignals(), 0);
  EXPECT_TRUE(Written().empty());
}

TEST_F(TapiroSignals, StaleRecordFilesGoAndOthersStay) {
  const torvi::test::SyntheticVoice voice = Voice(150.0, 400);
  WriteWork(0, voice.speech);
  // On a file system that tells case apart, this name would stay beside the new record.wa1 unless
  // stale files are matched in any case.
  ASSERT_TRUE(torvi::io::WriteAllAtomic(Temp() + "RECORD.WA1", "stale"));
  // An extension this recording does not write, so it can only go by removal and not by being
  // overwritten.
  ASSERT_TRUE(torvi::io::WriteAllAtomic(Temp() + "record.oaf", "stale"));
  ASSERT_TRUE(torvi::io::WriteAllAtomic(Temp() + "recording.txt", "mine"));
  auto doc = Doc({"wave"});
  ASSERT_EQ(doc->SaveSignals(), 0);
  EXPECT_FALSE(fs::exists(Temp() + "RECORD.WA1"));
  EXPECT_FALSE(fs::exists(Temp() + "record.oaf"));
  EXPECT_TRUE(fs::exists(Temp() + "record.wa1"));
  EXPECT_TRUE(fs::exists(Temp() + "recording.txt"));
  // The fixture's cleaning passes over this name, so the test removes it itself.
  fs::remove(Temp() + "recording.txt");
}

TEST_F(TapiroSignals, AFullDiskFailsTheFilesAndLeavesTheWorkFiles) {
  const torvi::test::SyntheticVoice voice = Voice(150.0, 400);
  WriteWork(0, voice.speech);
  WriteWork(1, voice.egg);
  auto doc = Doc({"wave", "f0", "int", "glo"});
  {
    // The fault holds for this block only and for one path, so the other three files are written
    // normally and the checks below read the disk undisturbed.
    torvi::io::Faults faults;
    faults.pathContains = "record.f0";
    faults.writeLimit = 0;
    torvi::io::ScopedFaults scoped(faults);
    EXPECT_EQ(doc->SaveSignals(), -1);
  }
  EXPECT_EQ(doc->GetFailedFiles(), std::vector<std::string>{"record.f0"});
  // The others are written all the same.
  EXPECT_EQ(Written(), (std::vector<std::string>{"record.egg", "record.int", "record.wa1"}));
  // The work files must survive unchanged, since they are all that is left of a signal that could
  // not be saved.
  EXPECT_EQ(torvi::test::ReadRaw(Temp() + "~uvorec0.raw"), voice.speech);
  EXPECT_EQ(torvi::test::ReadRaw(Temp() + "~uvorec1.raw"), voice.egg);
}

}  // namespace
