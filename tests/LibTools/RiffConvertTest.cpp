// The converter: every source the form offers into every target, the rate it gives raw and text
// sources, the one message of each failure and its Cancel, and a failed write that keeps the
// previous file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataWsig.h"
#include "EditorBoxes.h"
#include "FileIo.h"
#include "LibPath.h"
#include "RiffConvert.h"
#include "TestHome.h"
#include "UserMessage.h"
#include "EditorFiles.h"
#include "WsigFixtures.h"

using chunkel::DataSignalBase;
using chunkel::DataWsig;
using chunkel::RiffConvert;
using chunkel::test::RecordedBoxes;
using chunkel::test::PathOf;
using chunkel::test::SamplesOf;
using chunkel::test::Written;
namespace io = torvi::io;
namespace t = torvi::test;

namespace {

// Answers Cancel to every box.
class CancellingBoxes {
 public:
  CancellingBoxes() {
    previous_ = torvi::SetUserMessagePresenter([this](const torvi::UserMessage& m) {
      texts.push_back(m.text);
      return (m.style & torvi::MB_OKCANCEL) ? torvi::IDCANCEL : torvi::DefaultUserMessageAnswer(m.style);
    });
  }
  ~CancellingBoxes() { torvi::SetUserMessagePresenter(previous_); }
  std::vector<std::string> texts;

 private:
  torvi::UserMessagePresenter previous_;
};

const std::vector<int> kValues{120, -340, 5600, -7800, 9, 0, 32767};

t::Bytes Samples16(const std::vector<int>& values, bool bigEndian = false) {
  t::Bytes b;
  for (int v : values) {
    const auto u = static_cast<std::uint16_t>(v);
    if (bigEndian) {
      b.push_back(static_cast<std::uint8_t>(u >> 8));
      b.push_back(static_cast<std::uint8_t>(u));
    } else {
      t::PutU16(b, u);
    }
  }
  return b;
}

std::string Lines(const std::vector<int>& values) {
  std::string text;
  for (int v : values) text += std::to_string(v) + "\r\n";
  return text;
}

// One file of each source format, and the samples it reads as.
struct Source {
  int number;
  std::string path;
  std::vector<short> samples;
};

std::vector<Source> Sources() {
  std::vector<short> values(kValues.begin(), kValues.end());
  std::vector<int> frames;
  std::vector<std::vector<std::int32_t>> waveFrames;
  for (int v : kValues) waveFrames.push_back({v});
  t::TapeHeaderFields tape;
  tape.rate = 22050;
  t::OldHeaderFields old;
  old.zeroCode = 0;
  const std::vector<int> bytes{0, 1, 200, 255};
  t::Bytes raw8(bytes.begin(), bytes.end());
  return {
      {1, Written("s.wav", t::WaveFile(16, 16000, waveFrames)), values},
      {2, Written("s.sig", t::GoldenWsig()), {1, -2, 3}},
      {3, Written("s.dat", t::OldFile(old, Samples16(kValues))), values},
      {4, Written("s.trk", t::TapeTrackFile(tape, Samples16(kValues))), values},
      {5, Written("s.r8", raw8), {0, 256, -14336, -256}},
      {6, Written("s.rawi", Samples16(kValues)), values},
      {7, Written("s.rawm", Samples16(kValues, true)), values},
      {8, Written("s.txt", Lines(kValues)), values},
      {9, Written("s.flt", std::string("0.5\r\n-1.0\r\n0.25\r\n")), {16383, -32767, 8191}},
  };
}

TEST(RiffConvertTest, EverySourceConvertsToEveryTarget) {
  RecordedBoxes boxes;
  const struct Target {
    int number;
    const char* extension;
  } targets[] = {{1, "wav"}, {2, "sig"}, {6, "rawi"}, {7, "rawm"}, {8, "txt"}, {9, "flt"}};
  const FOURCC readBack[] = {0, DataSignalBase::kWave, DataSignalBase::kWsig, 0, 0, 0, DataSignalBase::kRawIntel,
                             DataSignalBase::kRawMotorola, DataSignalBase::kTextInt, DataSignalBase::kTextFloat};
  for (const Source& source : Sources()) {
    for (const Target& target : targets) {
      SCOPED_TRACE("source " + std::to_string(source.number) + " target " + std::to_string(target.number));
      RiffConvert converter;
      converter.SetSamplingRate(11025);
      const std::string out = PathOf("out." + std::string(target.extension));
      ASSERT_EQ(converter.Convert(source.path.c_str(), source.number, out.c_str(), target.number), 1) << boxes.Text(0);
      DataWsig back;
      const FOURCC code = readBack[target.number];
      if (code == DataSignalBase::kRawIntel || code == DataSignalBase::kRawMotorola) {
        ASSERT_EQ(back.ReadRaw(out.c_str(), code, 1), 1);
      } else {
        back.SetFileFormat(code);
        ASSERT_EQ(back.Open(out.c_str(), 1), 1);
        EXPECT_EQ(back.GetRate(), converter.GetSignal()->GetRate());
      }
      if (target.number == 9) {
        // Float text keeps the physical values, rescaled to full scale on reading.
        ASSERT_EQ(back.GetCount(), source.samples.size());
        for (std::size_t i = 0; i < source.samples.size(); ++i) {
          EXPECT_NEAR(back.GetValue(static_cast<DWORD>(i)), converter.GetSignal()->GetValue(static_cast<DWORD>(i)),
                      1e-3 * std::max(1.0f, back.GetScale()));
        }
      } else {
        EXPECT_EQ(SamplesOf(back), source.samples);
      }
    }
  }
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
}

TEST(RiffConvertTest, ReadsEachSourceWithItsRateAndForm) {
  RecordedBoxes boxes;
  const std::vector<Source> sources = Sources();
  const struct Case {
    int number;
    FOURCC format;
    int rate;
    const char* form;
  } cases[] = {
      {1, DataSignalBase::kWave, 16000, "Wave File"},
      {2, DataSignalBase::kWsig, 10000, "Riff WSig File"},
      {3, DataSignalBase::kOldFile, 20000, "Vortem"},
      {4, DataSignalBase::kTape, 22050, "Kalimo Bandolo"},
      {5, DataSignalBase::kRaw8, 8000, "Raw data 8 bits"},
      {6, DataSignalBase::kRawIntel, 8000, "Raw data 16 bits Intel"},
      {7, DataSignalBase::kRawMotorola, 8000, "Raw data 16 bits Motorola"},
      {8, DataSignalBase::kTextInt, 8000, "Raw text int16 data"},
      {9, DataSignalBase::kTextFloat, 8000, "Raw text float data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    RiffConvert converter;
    converter.SetSamplingRate(8000);
    const std::string& path = sources[static_cast<std::size_t>(c.number - 1)].path;
    ASSERT_EQ(converter.Read(path.c_str(), c.number), 1);
    DataWsig* signal = converter.GetSignal();
    EXPECT_EQ(signal->GetFileFormat(), c.format);
    EXPECT_EQ(signal->GetRate(), c.rate);
    EXPECT_EQ(signal->GetForm(), c.form);
    EXPECT_EQ(signal->GetSource(), c.number <= 2 ? std::string() : chunkel::LibPath(path.c_str()).GetFileName())
        << "a RIFF source's own INFO strings replace the file name";
  }
  // Source 3 follows the probe: a WSIG file reads as WSIG, a track as a track.
  for (int i : {2, 4}) {
    RiffConvert converter;
    ASSERT_EQ(converter.Read(sources[static_cast<std::size_t>(i - 1)].path.c_str(), 3), 1);
    EXPECT_EQ(converter.GetSignal()->GetFileFormat(), i == 2 ? DataSignalBase::kWsig : DataSignalBase::kTape);
    EXPECT_EQ(converter.GetSignal()->GetForm(), "Vortem");
  }
  // A header line's rate gives way to the converter's, in the descriptors too.
  const std::string headed = Written("headed.txt", "WAVE\tvoice\tUNIT\t\tSAMPLINGRATE\t44100\tNSAMPLES\t3\tDATAFORMAT\tinteger_data\r\n1\r\n2\r\n3\r\n");
  RiffConvert converter;
  converter.SetSamplingRate(12000);
  ASSERT_EQ(converter.Read(headed.c_str(), 8), 1);
  EXPECT_EQ(converter.GetSignal()->GetRate(), 12000);
  EXPECT_EQ(converter.GetSignal()->GetSignalDescriptor().samplingRate, 12000u);
  EXPECT_EQ(SamplesOf(*converter.GetSignal()), (std::vector<short>{1, 2, 3}));
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
}

TEST(RiffConvertTest, EachFailureShowsOneMessageAndCancelStops) {
  const std::string raw = Written("r.raw", Samples16(kValues));
  const std::string out = PathOf("o.wav");
  {
    RecordedBoxes boxes;
    RiffConvert converter;
    for (int source : {0, 10}) {
      boxes.Clear();
      EXPECT_EQ(converter.Convert(raw.c_str(), source, out.c_str(), 1), 0);
      ASSERT_EQ(boxes.Count(), 1u);
      EXPECT_EQ(boxes.Text(0), "Unkwon source format");
      EXPECT_TRUE(boxes.Shown()[0].style & torvi::MB_ICONHAND);
    }
    converter.SetSamplingRate(8000);
    for (int target : {3, 4, 0}) {
      boxes.Clear();
      EXPECT_EQ(converter.Convert(raw.c_str(), 6, out.c_str(), target), 0);
      ASSERT_EQ(boxes.Count(), 1u);
      EXPECT_EQ(boxes.Text(0), out + " non written");
    }
    EXPECT_FALSE(io::Exists(out));
    for (int rate : {0, -44100}) {
      boxes.Clear();
      converter.SetSamplingRate(rate);
      EXPECT_EQ(converter.Read(raw.c_str(), 6), 0);
      ASSERT_EQ(boxes.Count(), 1u);
      EXPECT_EQ(boxes.Text(0), raw + " non valid");
      EXPECT_EQ(converter.GetSignal()->GetCount(), kValues.size()) << "the samples were read";
    }
  }
  CancellingBoxes cancel;
  RiffConvert converter;
  EXPECT_EQ(converter.Convert(raw.c_str(), 6, out.c_str(), 1), 2);
  converter.SetSamplingRate(8000);
  EXPECT_EQ(converter.Convert(raw.c_str(), 6, out.c_str(), 3), 2);
  EXPECT_EQ(converter.Convert(PathOf("missing.wav").c_str(), 1, out.c_str(), 1), 2);
  EXPECT_EQ(cancel.texts.back(), PathOf("missing.wav") + " non valid");
}

TEST(RiffConvertTest, SamplesSurviveEachRoundTrip) {
  RecordedBoxes boxes;
  const std::vector<short> values(kValues.begin(), kValues.end());
  RiffConvert converter;
  converter.SetSamplingRate(8000);
  const std::string raw = Written("in.rawi", Samples16(kValues));
  const std::string wave = PathOf("mid.wav");
  const std::string back = PathOf("back.rawi");
  ASSERT_EQ(converter.Convert(raw.c_str(), 6, wave.c_str(), 1), 1);
  ASSERT_EQ(converter.Convert(wave.c_str(), 1, back.c_str(), 6), 1);
  EXPECT_EQ(t::ReadFile(back), t::ReadFile(raw));

  const std::string text = Written("in.txt", Lines(kValues));
  ASSERT_EQ(converter.Convert(text.c_str(), 8, wave.c_str(), 1), 1);
  DataWsig fromText(wave.c_str(), 1);
  EXPECT_EQ(SamplesOf(fromText), values);
  EXPECT_EQ(fromText.GetRate(), 8000);

  const std::string wsig = PathOf("raw.sig");
  ASSERT_EQ(converter.Convert(raw.c_str(), 6, wsig.c_str(), 2), 1);
  DataWsig fromRaw(wsig.c_str(), 1);
  ASSERT_TRUE(fromRaw.IsValid());
  EXPECT_EQ(SamplesOf(fromRaw), values);
  EXPECT_EQ(fromRaw.GetRate(), 8000);
  EXPECT_EQ(fromRaw.GetSource(), "in.rawi");
  EXPECT_EQ(fromRaw.GetForm(), "Raw data 16 bits Intel");
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
}

TEST(RiffConvertTest, AFailedWriteKeepsThePreviousFile) {
  const struct Case {
    int format;
    const char* name;
  } cases[] = {{1, "self.wav"}, {2, "self.sig"}, {6, "self.rawi"}, {8, "self.txt"}};
  std::vector<std::vector<std::int32_t>> frames;
  for (int i = 0; i < 5000; ++i) frames.push_back({(i * 37) % 20000 - 10000});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf(c.name);
    {
      RecordedBoxes quiet;
      const std::string wave = Written("seed.wav", t::WaveFile(16, 8000, frames));
      RiffConvert seed;
      seed.SetSamplingRate(8000);
      ASSERT_EQ(seed.Convert(wave.c_str(), 1, path.c_str(), c.format), 1);
    }
    const t::Bytes before = t::ReadFile(path);
    RecordedBoxes boxes;
    RiffConvert converter;
    converter.SetSamplingRate(8000);
    io::Faults full;
    full.pathContains = c.name;
    full.writeLimit = 100;
    {
      io::ScopedFaults faults(full);
      EXPECT_EQ(converter.Convert(path.c_str(), c.format, path.c_str(), c.format), 0);
    }
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Text(boxes.Count() - 1), path + " non written");
    EXPECT_EQ(t::ReadFile(path), before);
  }
}

}  // namespace
