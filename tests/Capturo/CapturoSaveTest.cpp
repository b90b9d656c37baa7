// Saving a recording: synthetic work files turned into one signal file per enabled row, read back
// through the signal library: names and folders of the three modes, rates, counts, ranges and
// units, the F0 track of a generated voice, the aerodynamic processing, the first-generation
// 12-bit codes, and what happens to a row whose work file is empty or whose output cannot be
// written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <random>

#include "CapturoTestSupport.h"
#include "DataSignal.h"
#include "FileIo.h"
#include "LibPatientInfo.h"
#include "PrivateProfile.h"
#include "RecordChannel.h"
#include "TestHome.h"
#include "UserMessage.h"

namespace torvi::test {
namespace {

namespace fs = std::filesystem;

// A voice at f0 Hz: five harmonics falling off, with a little noise.
std::vector<short> Voice(double f0, unsigned rate, double seconds, double amplitude = 8000.0) {
  // The fixed seed gives the same noise on each run, so a failing F0 or level check can be
  // repeated.
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, amplitude * 0.01);
  std::vector<short> samples(static_cast<std::size_t>(rate * seconds));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = 0.0;
    for (int h = 1; h <= 5; ++h) v += amplitude / h * std::sin(2.0 * std::numbers::pi * f0 * h * t);
    // The clamp comes before the cast because converting a double outside the range of short is
    // undefined. At amplitude 12000 the harmonics can add up to at most 12000 * 2.283 * 0.6, about
    // 16440, so the voices used here are not clipped by their harmonics.
    samples[i] = static_cast<short>(std::clamp(v * 0.6 + noise(random), -32768.0, 32767.0));
  }
  return samples;
}

std::vector<short> Constant(short value, std::size_t n) { return std::vector<short>(n, value); }

// Fixture that stands in for a recording session: it fills the work files directly, without the
// board, and collects the message boxes that saving would show, so that a test can check their
// text and none waits for a user.
class CapturoSaveTest : public CapturoTest {
 protected:
  void SetUp() override {
    CapturoTest::SetUp();
    previous_ = SetUserMessagePresenter([this](const UserMessage& m) {
      boxes_.push_back(m.text);
      return IDOK;
    });
  }
  void TearDown() override {
    // The presenter holds a pointer to this fixture, so the previous one must be back before the
    // fixture is destroyed.
    SetUserMessagePresenter(previous_);
    CapturoTest::TearDown();
  }
  // Starts on the codes and fills each enabled row's work file.
  void Record(std::vector<std::string> arguments, const std::map<int, std::vector<short>>& rows) {
    // A failed ASSERT leaves only this helper; the calling test carries on after it.
    ASSERT_TRUE(Start(std::move(arguments)));
    ASSERT_EQ(Doc()->CreateWorkFiles(), 0);
    // An enabled row that is not in the map keeps an empty work file, which is how a test gets a
    // channel that recorded nothing.
    for (const auto& [row, samples] : rows) {
      ASSERT_TRUE(Doc()->AppendToWorkFile(row, samples.data(), static_cast<long>(samples.size()))) << row;
    }
  }
  // The temporary stream closes at the end of the statement, so the file is complete on disk on
  // return. Its text is no signal file, which makes an old file left in place show up when it is
  // read.
  static void Touch(const std::string& path) { std::ofstream(path) << "old"; }
  // Answers null both for a missing file and for one the signal library refuses, so one null check
  // in a test covers the two.
  static std::unique_ptr<DataSignal> Read(const std::string& path) {
    auto signal = std::make_unique<DataSignal>();
    if (!fs::exists(path) || signal->ReadWSIGFile(path.c_str()) != 0) return nullptr;
    return signal;
  }
  // Takes the median of the voiced periods only; unvoiced ones carry 0 and would pull it down.
  // With an even count it is the upper of the two middle values, and without voiced periods it
  // answers 0 before the empty vector is accessed.
  static float MedianF0(DataSignal& f0) {
    int count = 0;
    PitchPeriod* periods = f0.GetPitchPeriods(&count);
    std::vector<float> voiced;
    for (int i = 0; i < count; ++i) {
      if (periods[i].f0 > 0) voiced.push_back(periods[i].f0);
    }
    if (voiced.empty()) return 0.0f;
    std::nth_element(voiced.begin(), voiced.begin() + voiced.size() / 2, voiced.end());
    return voiced[voiced.size() / 2];
  }

  std::vector<std::string> boxes_;
  UserMessagePresenter previous_;
};

TEST_F(CapturoSaveTest, AClientRecordingBecomesRecordFilesInTheResultFolder) {
  Record({"wave", "f0", "int"}, {{RecordChannel::kWave, Voice(150.0, 25000, 1.0)},
                                 {RecordChannel::kF0, Voice(150.0, 6250, 1.0, 12000.0)},
                                 {RecordChannel::kIntensity, Voice(150.0, 12500, 1.0)}});
  const std::string folder = Doc()->GetResultFolder();
  // Old results are cleared by base name whatever the extension or letter case, so both record
  // files must go. "recording.txt" only begins with the same letters and must stay.
  Touch(folder + "record.xyz");
  Touch(folder + "RECORD.OAF");
  Touch(folder + "recording.txt");
  ASSERT_EQ(Doc()->SaveRecording(nullptr, nullptr), 0);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_FALSE(fs::exists(folder + "record.xyz"));
  EXPECT_FALSE(fs::exists(folder + "RECORD.OAF"));
  EXPECT_TRUE(fs::exists(folder + "recording.txt"));

  auto wave = Read(folder + "record.wa1");
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(wave->GetType(), FourCC("wave"));
  EXPECT_EQ(wave->GetSamplingRate(), 25000u);
  EXPECT_EQ(wave->GetSampleCount(), 25000u);
  EXPECT_EQ(std::string(wave->GetDescriptor().name), "Wave Channel 1");
  AcqDescriptor acq{};
  wave->GetAcqDescriptor(&acq);
  // The recorder's version is stored with the signal as a number, 3330 for "3. 3. 3. 0".
  EXPECT_EQ(acq.recorderWord2, 3330);

  // The F0 row yields two files: the filtered signal as recorded, at 6250 Hz, and the track
  // computed from it, at 25000 Hz. One second is thus 6250 samples in the first and 25000 in the
  // second.
  auto raw = Read(folder + "record.WFL");
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->GetType(), FourCC("wf0 "));
  EXPECT_EQ(raw->GetSamplingRate(), 6250u);
  EXPECT_EQ(std::string(raw->GetDescriptor().name), "Filtered signal");

  auto f0 = Read(folder + "record.f0");
  ASSERT_NE(f0, nullptr);
  EXPECT_EQ(f0->GetType(), FourCC("f0  "));
  EXPECT_EQ(f0->GetSamplingRate(), 25000u);
  EXPECT_EQ(f0->GetSampleCount(), 25000u);
  EXPECT_NEAR(MedianF0(*f0), 150.0f, 1.5f);
  EXPECT_EQ(f0->GetPitchSource(), 0);

  auto intensity = Read(folder + "record.int");
  ASSERT_NE(intensity, nullptr);
  EXPECT_EQ(intensity->GetType(), FourCC("int "));
  EXPECT_EQ(intensity->GetSamplingRate(), 12500u);
  // Durations are in milliseconds: 12500 samples at 12500 Hz are 1000.
  EXPECT_NEAR(intensity->GetDuration(), 1000.0f, 1.0f);
}

TEST_F(CapturoSaveTest, F0FromTheEggCarriesItsSource) {
  Record({"glo", "f0", "/f0egg"}, {{RecordChannel::kSecond, Voice(220.0, 25000, 1.0)},
                                   {RecordChannel::kF0, Voice(220.0, 6250, 1.0, 12000.0)}});
  EXPECT_EQ(Doc()->F0DetectionMode(), 3);
  ASSERT_EQ(Doc()->SaveRecording(nullptr, nullptr), 0);
  const std::string folder = Doc()->GetResultFolder();
  ASSERT_NE(Read(folder + "record.egg"), nullptr);
  auto f0 = Read(folder + "record.f0");
  ASSERT_NE(f0, nullptr);
  // The file names the signal the track came from: 3 for the EGG, where the speech recording of
  // the previous test gives 0.
  EXPECT_EQ(f0->GetPitchSource(), 3);
}

TEST_F(CapturoSaveTest, DetectionModeAndCutOffFollowTheSettings) {
  struct Mode {
    std::vector<std::string> arguments;
    int mode;
    int median;
  } modes[] = {{{"wave"}, 4, 3}, {{"glo", "/f0egg"}, 3, 3}, {{"wave", "/amdf"}, 1, 5}};
  // The mode is settled by the arguments of the start, so each mode needs a program of its own.
  // "/amdf" also widens the median from 3 to 5.
  for (const Mode& m : modes) {
    ASSERT_TRUE(Start(m.arguments));
    EXPECT_EQ(Doc()->F0DetectionMode(), m.mode);
    EXPECT_EQ(Doc()->F0MedianLength(), m.median);
    app_.reset();
  }
  ASSERT_TRUE(Start({"oaf"}));
  struct CutOff {
    int f0Enabled;
    int reg;
    double hz;
  } cutOffs[] = {{1, 0, 125.0}, {1, 1, 250.0}, {1, 2, 500.0}, {1, 4, 500.0}, {0, 0, 500.0}};
  // The cut-off follows the full scale of the F0 register but stops at 500 Hz: register 4 reaches
  // 2000 and still gives 500. With the F0 channel off the register is ignored, so register 0 gives
  // 500 and not 125.
  for (const CutOff& c : cutOffs) {
    Doc()->SetChannel(FourCC("f0  "), c.f0Enabled);
    Doc()->SetF0Register(c.reg);
    EXPECT_EQ(Doc()->LowPassCutOff(), c.hz) << c.f0Enabled << " " << c.reg;
  }
  // The filter passes the slow flow and takes out what lies well above its cut-off.
  Doc()->SetF0Register(0);
  Doc()->SetChannel(FourCC("f0  "), 1);
  std::vector<short> flow(6250);
  for (std::size_t i = 0; i < flow.size(); ++i) {
    flow[i] = static_cast<short>(8000.0 * std::sin(2.0 * std::numbers::pi * 5.0 * i / 6250.0) + 4000.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 6250.0));
  }
  const std::vector<short> out = Doc()->LowPassFilter(6250, static_cast<long>(flow.size()), flow.data());
  ASSERT_EQ(out.size(), flow.size());
  double fast = 0.0;
  // The first 1000 samples, 160 ms, are skipped while the filter settles from its start.
  for (std::size_t i = 1000; i < out.size(); ++i) {
    // Bessel delay at 5 Hz stays within a couple of milliseconds.
    const double slow = 8000.0 * std::sin(2.0 * std::numbers::pi * 5.0 * (static_cast<double>(i) / 6250.0 - 0.0025));
    fast = std::max(fast, std::fabs(out[i] - slow));
  }
  // The limit is a tenth of the 4000 put in at 1000 Hz, and it also has to cover the error of the
  // assumed delay.
  EXPECT_LT(fast, 400.0);
}

// The expected values follow the order of the steps. Oral flow is 9000 - 1000 = 8000, filtered and
// then linearised on range 2.0; low pressure is -2000 + 3000 = 1000, filtered but not linearised.
// Linearising before the offset is gone would give another value, because the curve is not
// straight.
TEST_F(CapturoSaveTest, AerodynamicRowsLoseTheirOffsetAreFilteredAndLinearised) {
  Record({"oaf", "naf", "iop"}, {{RecordChannel::kOralFlow, Constant(9000, 3000)},
                                 {RecordChannel::kNasalFlow, Constant(1000, 3000)},
                                 {RecordChannel::kLowPressure, Constant(-2000, 3000)}});
  Doc()->SetOffsets(1000, 1000, -3000, 0);
  // The second flag switches the filter off for nasal flow, which is why its very first sample can
  // be checked exactly while the filtered rows are checked at their last.
  Doc()->SetLowPassFlags(1, 0, 1, 1);
  ASSERT_EQ(Doc()->SaveRecording(nullptr, nullptr), 0);
  const std::string folder = Doc()->GetResultFolder();
  auto oral = Read(folder + "record.oaf");
  auto nasal = Read(folder + "record.naf");
  auto low = Read(folder + "record.pr1");
  ASSERT_TRUE(oral && nasal && low);
  EXPECT_EQ(oral->GetUnit(), std::string("dm3/s"));
  EXPECT_EQ(low->GetUnit(), std::string("hPa"));
  EXPECT_NEAR(oral->GetRange(), 2.0f, 1e-6);
  // The filter settles on the constant: the end is the linearised flow less its offset.
  EXPECT_NEAR(oral->GetSample(2999), CCapturoDoc::LinearizeFlowValue(2.0, 8000), 2);
  // Unfiltered and on the linear 0.5 range: exactly the offset removed.
  EXPECT_EQ(nasal->GetSample(0), 0);
  EXPECT_NEAR(low->GetSample(2999), 1000, 2);
}

TEST_F(CapturoSaveTest, FirstGenerationFilesGoWhereWuvoIniSays) {
  const std::string results = Home() + "/results";
  fs::create_directories(results);
  // The target folder is read from this entry, so it must be in place before the save.
  ASSERT_TRUE(sys::WritePrivateProfileString("Use", "ResultPath", results.c_str(), "wuvo.ini"));
  Record({"100000", "wave", "int", "f0", "oaf"},
         {{RecordChannel::kWave, Voice(120.0, 25000, 0.5)},
          {RecordChannel::kIntensity, Voice(120.0, 12500, 0.5)},
          {RecordChannel::kF0, Voice(120.0, 6250, 0.5, 12000.0)},
          {RecordChannel::kOralFlow, Constant(3000, 3125)}});
  // A row without a first-generation name is not written.
  Doc()->SetChannel(FourCC("ext1"), 1);
  Touch(results + "/siguvo.xyz");
  ASSERT_EQ(Doc()->SaveRecording(nullptr, nullptr), 0);
  // A null value deletes the entry, so that later tests do not save into this folder.
  sys::WritePrivateProfileString("Use", "ResultPath", nullptr, "wuvo.ini");
  const std::string base = results + "/siguvo.";
  EXPECT_FALSE(fs::exists(base + "xyz"));
  EXPECT_FALSE(fs::exists(base));
  // These files hold 12-bit codes from 0 to 4095 with the zero line at 2047, not signed 16-bit
  // samples. Speech is found under "par" and oral flow under "dab".
  for (const char* extension : {"par", "int", "f0", "dab"}) {
    SCOPED_TRACE(extension);
    auto signal = Read(base + extension);
    ASSERT_NE(signal, nullptr);
    short smallest = 0, largest = 0;
    signal->GetCodeRange(&smallest, &largest);
    EXPECT_EQ(signal->GetZero(), 2047);
    EXPECT_GE(smallest, 0);
    EXPECT_LE(largest, 4095);
  }
  // Rates drop too: intensity recorded at 12500 Hz is saved at 6250, and the F0 track is made at
  // 6250 instead of 25000, so half a second gives 3125 values.
  EXPECT_EQ(Read(base + "int")->GetSamplingRate(), 6250u);
  auto f0 = Read(base + "f0");
  EXPECT_EQ(f0->GetSamplingRate(), 6250u);
  EXPECT_EQ(f0->GetSampleCount(), 3125u);
  auto raw = Read(base + "WFL");
  ASSERT_NE(raw, nullptr);
  short smallest = 0, largest = 0;
  raw->GetCodeRange(&smallest, &largest);
  EXPECT_EQ(raw->GetZero(), 0);
  EXPECT_GT(largest, 4095) << "the raw F0 channel keeps its 16-bit codes";
}

TEST_F(CapturoSaveTest, AStandAloneSaveReplacesOnlyItsOwnFiles) {
  // Started without codes, the program has no client to save for. The channels are switched on
  // afterwards, so the work files are created again before anything is appended.
  Record({}, {});
  Doc()->SetChannel(FourCC("wave"), 1);
  Doc()->SetChannel(FourCC("oaf "), 1);
  ASSERT_EQ(Doc()->CreateWorkFiles(), 0);
  const std::vector<short> wave = Voice(100.0, 25000, 0.2);
  ASSERT_TRUE(Doc()->AppendToWorkFile(RecordChannel::kWave, wave.data(), static_cast<long>(wave.size())));
  const std::vector<short> flow = Constant(100, 1250);
  ASSERT_TRUE(Doc()->AppendToWorkFile(RecordChannel::kOralFlow, flow.data(), static_cast<long>(flow.size())));
  const std::string folder = Home() + "/data";
  fs::create_directories(folder);
  Touch(folder + "/record.txt");
  Touch(folder + "/anna.wa1");
  LibPatientInfo patient;
  patient.SetName("SMITH");
  patient.SetFirstName("Anna");
  patient.SetAge(42);
  patient.SetSex(2);
  patient.SetContent("SMITH Anna");
  patient.SetComment("check-up");
  // With a path given, the rows are saved under that base name and only files about to be written
  // are replaced. The clearing of "record.*" belongs to the client's result folder, so
  // "record.txt" must survive here.
  ASSERT_EQ(Doc()->SaveRecording((folder + "/anna").c_str(), &patient), 0);
  EXPECT_TRUE(fs::exists(folder + "/record.txt"));
  for (const char* file : {"/anna.wa1", "/anna.oaf"}) {
    SCOPED_TRACE(file);
    auto saved = Read(folder + file);
    ASSERT_NE(saved, nullptr);
    // The patient record as every writer of the suite stores it: the content as the name, the
    // bracket form as the comment, which a reader parses back into the whole record.
    EXPECT_EQ(std::string(saved->GetInfoName()), "SMITH Anna");
    LibPatientInfo back;
    back.FromString(saved->GetInfoComment());
    EXPECT_STREQ(back.GetName(), "SMITH");
    EXPECT_STREQ(back.GetFirstName(), "Anna");
    EXPECT_EQ(back.GetAge(), 42);
    EXPECT_EQ(back.GetSex(), 2);
    EXPECT_STREQ(back.GetComment(), "check-up");
  }
  EXPECT_EQ(Read(folder + "/anna.wa1")->GetSampleCount(), 5000u);
}

TEST_F(CapturoSaveTest, SilenceEmptyRowsAndAFullDiskAreHandledRowByRow) {
  Record({"wave", "f0", "aux", "naf"}, {{RecordChannel::kWave, Constant(0, 25000)},
                                        {RecordChannel::kF0, Constant(0, 6250)},
                                        {RecordChannel::kNasalFlow, Constant(10, 6250)}});
  const std::string folder = Doc()->GetResultFolder();
  {
    // A write limit of 0 on this one path acts like a full disk for the nasal row only. The save
    // answers 1, shows one message and leaves no partial file, and the other rows are still
    // written.
    io::Faults faults;
    faults.pathContains = "record.naf";
    faults.writeLimit = 0;
    io::ScopedFaults scoped(faults);
    EXPECT_EQ(Doc()->SaveRecording(nullptr, nullptr), 1);
  }
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "Cannot create file " + folder + "record.naf");
  EXPECT_FALSE(fs::exists(folder + "record.naf"));
  // The auxiliary row recorded nothing: no file.
  EXPECT_FALSE(fs::exists(folder + "record.aux"));
  // Nothing voiced: zeros over the whole duration and no table.
  auto f0 = Read(folder + "record.f0");
  ASSERT_NE(f0, nullptr);
  EXPECT_EQ(f0->GetSampleCount(), 25000u);
  // Both start at 1, so a call that left them untouched could not pass for a silent track.
  short smallest = 1, largest = 1;
  f0->GetCodeRange(&smallest, &largest);
  EXPECT_EQ(smallest, 0);
  EXPECT_EQ(largest, 0);
  int count = 0;
  const PitchPeriod* periods = f0->GetPitchPeriods(&count);
  for (int i = 0; i < count; ++i) EXPECT_EQ(periods[i].f0, 0.0f) << i;
  // The work files stay for another try.
  EXPECT_EQ(fs::file_size(Doc()->WorkFilePath(RecordChannel::kNasalFlow)), 12500u);
  EXPECT_EQ(Doc()->SaveRecording(nullptr, nullptr), 0);
  EXPECT_NE(Read(folder + "record.naf"), nullptr);
}

// The four parts of the version become the four digits of the number, with or without blanks after
// the dots, and an empty string gives 0.
TEST(CapturoVersion, TheProductVersionBecomesANumber) {
  EXPECT_EQ(CCapturoDoc::ProductVersionNumber("3. 3. 3. 0"), 3330);
  EXPECT_EQ(CCapturoDoc::ProductVersionNumber("2.1.0.3"), 2103);
  EXPECT_EQ(CCapturoDoc::ProductVersionNumber(""), 0);
}

}  // namespace
}  // namespace torvi::test
