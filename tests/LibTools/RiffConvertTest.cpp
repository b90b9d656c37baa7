// The converter: every source the form offers into every target, each written file read back
// with its samples and channel type, the rate it gives raw and text sources, the one message of
// each failure and its Cancel, and a failed write that keeps the previous file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DataSignal.h"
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
  // The lambda keeps this object's address, so a CancellingBoxes has to stay where it was built
  // for as long as it is installed. It records the text of each box, answers Cancel where the
  // style has the MB_OKCANCEL bit and otherwise gives the default answer for the style.
  CancellingBoxes() {
    previous_ = torvi::SetUserMessagePresenter([this](const torvi::UserMessage& m) {
      texts.push_back(m.text);
      return (m.style & torvi::MB_OKCANCEL) ? torvi::IDCANCEL : torvi::DefaultUserMessageAnswer(m.style);
    });
  }
  // Putting the saved presenter back ends the use of the captured pointer and lets these objects
  // nest, provided they are destroyed in the reverse order of their construction.
  ~CancellingBoxes() { torvi::SetUserMessagePresenter(previous_); }
  std::vector<std::string> texts;

 private:
  torvi::UserMessagePresenter previous_;
};

// Both signs, zero and the positive limit of 16 bits, in an odd number of samples. The list is
// shared by the 16-bit and integer text sources, so one expected vector serves them all.
const std::vector<int> kValues{120, -340, 5600, -7800, 9, 0, 32767};

std::vector<short> Voice(std::size_t count, unsigned seed) {
  const auto samples = t::MakeVoiceSamples(count, 16000, 130, 18000, seed);
  return std::vector<short>(samples.begin(), samples.end());
}

// Negative values wrap to their two's complement before they are split into bytes: -340 becomes
// 0xFEAC, stored as AC FE by default and as FE AC with bigEndian.
t::Bytes OrderedSamples16(const std::vector<int>& values, bool bigEndian = false) {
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

// There is no header line, so a file made from this text says nothing of its rate and takes the
// one set on the converter.
std::string ValueLines(const std::vector<int>& values) {
  std::string text;
  for (int v : values) text += std::to_string(v) + "\r\n";
  return text;
}

// One file of each source format, and the samples it reads as.
struct Source {
  // The source number as Convert and Read take it. Sources() returns the entries in the order 1 to
  // 9, and the rate and form test relies on that when it indexes with number - 1.
  int number;
  std::string path;
  // The 16-bit samples expected after reading, which for the 8-bit and float sources are not the
  // values stored in the file.
  std::vector<short> samples;
};

// Writes the nine files anew on each call and returns their paths with the expected samples. A new
// entry belongs at the position of its number.
std::vector<Source> Sources() {
  std::vector<short> values(kValues.begin(), kValues.end());
  std::vector<int> frames;
  std::vector<std::vector<std::int32_t>> waveFrames;
  for (int v : kValues) waveFrames.push_back({v});
  t::TapeHeaderFields tape;
  tape.rate = 22050;
  t::OldHeaderFields old;
  // With a zero code of 0 the stored codes are the samples themselves, so the old file can share
  // the expected values of the other 16-bit sources.
  old.zeroCode = 0;
  // Raw bytes are signed and become the high byte of a sample: 1 gives 256, 200 is -56 and gives
  // -14336, 255 is -1 and gives -256.
  const std::vector<int> bytes{0, 1, 200, 255};
  t::Bytes raw8(bytes.begin(), bytes.end());
  // The float source is scaled so that its largest magnitude, 1.0, becomes 32767, and fractions
  // are cut off: 0.5 gives 16383.5 and so 16383, 0.25 gives 8191.75 and so 8191.
  return {
      {1, Written("s.wav", t::WaveFile(16, 16000, waveFrames)), values},
      {2, Written("s.sig", t::GoldenWsig()), {1, -2, 3}},
      {3, Written("s.dat", t::OldFile(old, OrderedSamples16(kValues))), values},
      {4, Written("s.trk", t::TapeTrackFile(tape, OrderedSamples16(kValues))), values},
      {5, Written("s.r8", raw8), {0, 256, -14336, -256}},
      {6, Written("s.rawi", OrderedSamples16(kValues)), values},
      {7, Written("s.rawm", OrderedSamples16(kValues, true)), values},
      {8, Written("s.txt", ValueLines(kValues)), values},
      {9, Written("s.flt", std::string("0.5\r\n-1.0\r\n0.25\r\n")), {16383, -32767, 8191}},
  };
}

// Nine sources by six targets, read back directly through DataWsig and not through the converter's
// own Read, so that an error shared by its two directions would still show. Target 5 is left to
// the next test, since 8 bits cannot give these samples back exactly.
TEST(RiffConvertTest, EverySourceConvertsToEveryTarget) {
  RecordedBoxes boxes;
  const struct Target {
    int number;
    const char* extension;
  } targets[] = {{1, "wav"}, {2, "sig"}, {6, "rawi"}, {7, "rawm"}, {8, "txt"}, {9, "flt"}};
  // Indexed by target number. The zeros stand at 0, 3, 4 and 5, which the target list above does
  // not use; a target added there needs its format code here as well.
  const FOURCC readBack[] = {0, DataSignalBase::kWave, DataSignalBase::kWsig, 0, 0, 0, DataSignalBase::kRawIntel,
                             DataSignalBase::kRawMotorola, DataSignalBase::kTextInt, DataSignalBase::kTextFloat};
  for (const Source& source : Sources()) {
    for (const Target& target : targets) {
      SCOPED_TRACE("source " + std::to_string(source.number) + " target " + std::to_string(target.number));
      RiffConvert converter;
      // Has to be set before Convert: the raw and text sources have no rate of their own that
      // would be used, and a rate that is not positive makes their reading fail.
      converter.SetSamplingRate(11025);
      const std::string out = PathOf("out." + std::string(target.extension));
      ASSERT_EQ(converter.Convert(source.path.c_str(), source.number, out.c_str(), target.number), 1) << boxes.Text(0);
      DataWsig back;
      const FOURCC code = readBack[target.number];
      // A raw file has no header to open it by, so its byte order is passed to ReadRaw. It cannot
      // give its rate back either, which is why the rate is compared only in the other branch.
      if (code == DataSignalBase::kRawIntel || code == DataSignalBase::kRawMotorola) {
        ASSERT_EQ(back.ReadRaw(out.c_str(), code, 1), 1);
      } else {
        back.SetFileFormat(code);
        ASSERT_EQ(back.Open(out.c_str(), 1), 1);
        EXPECT_EQ(back.GetRate(), converter.GetSignal()->GetRate());
      }
      if (target.number == 9) {
        // Float text keeps the physical values, rescaled to full scale on reading. The converter
        // left the samples in the file: the source is read whole to compare.
        RiffConvert whole;
        whole.SetSamplingRate(11025);
        ASSERT_EQ(whole.Read(source.path.c_str(), source.number), 1);
        ASSERT_EQ(back.GetCount(), source.samples.size());
        for (std::size_t i = 0; i < source.samples.size(); ++i) {
          // The tolerance follows the scale of the file but does not go below 0.001. At a scale of
          // 1 one 16-bit step is about 0.00003, so the rounding to text and the rescaling both fit
          // within it.
          EXPECT_NEAR(back.GetValue(static_cast<DWORD>(i)), whole.GetSignal()->GetValue(static_cast<DWORD>(i)),
                      1e-3 * std::max(1.0f, back.GetScale()));
        }
      } else {
        EXPECT_EQ(SamplesOf(back), source.samples);
      }
    }
  }
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
}

// Signals of every kind a source gives (16- and 8-bit and stereo WAVE, a 12-bit WSIG with its
// physical scale, an old file of a type outside the table, 8-bit raw, headed integer text), each
// converted to every target and read back as the editor and the suite read it: the samples come
// back (8-bit raw to its resolution, float text as its physical values), and so does the channel
// type wherever the target carries one.
TEST(RiffConvertTest, EveryTargetReadsBackWithTheSamplesAndTheChannelType) {
  RecordedBoxes boxes;
  const std::vector<short> voice = Voice(1001, 11);
  std::vector<std::vector<std::int32_t>> mono, eight, stereo;
  for (std::size_t i = 0; i < voice.size(); ++i) {
    mono.push_back({voice[i]});
    // 8-bit WAVE samples are unsigned with their zero at 128: a voice sample of 1000 has the high
    // byte 3 and is stored as 131.
    eight.push_back({(voice[i] >> 8) + 128});
    // The second channel is the voice backwards at a third of its size, so swapped channels or one
    // channel written twice would not pass.
    stereo.push_back({voice[i], voice[voice.size() - 1 - i] / 3});
  }
  DataSignal suite;
  std::vector<short> codes;
  // Dividing by 16 brings the 16-bit range down to -2048..2047, and adding 2048 makes it 0..4095,
  // the 12-bit codes that the descriptor below declares with 2048 and 4095.
  for (short v : voice) codes.push_back(static_cast<short>(2048 + v / 16));
  ASSERT_EQ(suite.InitSamples(16000, static_cast<unsigned>(codes.size()), codes.data()), 1);
  // A scale other than 1 matters for the float text target: there the physical values are
  // compared, and a scale lost on the way would show.
  suite.SetDescriptor(FourCC("oaf "), 1.5, "dm3/s", "Oral flow", 2048, 4095);
  const std::string wsig = PathOf("rt-src.sig");
  // WriteWSIGFile reports success with 0, while Convert, Read and Save in these tests report it
  // with 1.
  ASSERT_EQ(suite.WriteWSIGFile(wsig.c_str()), 0);
  t::OldHeaderFields spectrum;
  spectrum.typeIndex = 7;  // 'spec', a type the table does not hold
  t::Bytes raw8, oldCodes;
  for (short v : voice) {
    raw8.push_back(static_cast<std::uint8_t>(v >> 8));
    t::PutU16(oldCodes, static_cast<std::uint32_t>(2047 + v / 16));
  }
  // NSAMPLES has to agree with the 1001 value lines added below. The 200 given as SAMPLINGRATE is
  // not the rate the signal ends with, because the converter's own rate replaces it.
  std::string headed = "F0  \tmelody\tUNIT\tHz\tSAMPLINGRATE\t200\tNSAMPLES\t1001\tDATAFORMAT\tinteger_data\r\n";
  for (short v : voice) headed += std::to_string(v / 100 + 200) + "\r\n";
  const struct Source {
    const char* name;
    int number;
    std::string path;
    // Marks sources whose samples have nothing below the high byte, so that writing them to 8-bit
    // raw must lose nothing.
    bool eightBit;
  } sources[] = {
      {"16-bit WAVE", 1, Written("rt-16.wav", t::WaveFile(16, 16000, mono)), false},
      {"8-bit WAVE", 1, Written("rt-8.wav", t::WaveFile(8, 16000, eight)), true},
      {"stereo WAVE", 1, Written("rt-st.wav", t::WaveFile(16, 16000, stereo)), false},
      {"12-bit WSIG", 2, wsig, false},
      {"old file", 3, Written("rt-old.p01", t::OldFile(spectrum, oldCodes)), false},
      {"8-bit raw", 5, Written("rt-8.raw", raw8), true},
      {"integer text", 8, Written("rt-int.txt", headed), false},
  };
  const struct Target {
    int number;
    const char* extension;
    // True where the target has a place for the channel type: the WSIG descriptor and the header
    // line of the two text forms. WAVE and raw files have none.
    bool carriesType;
  } targets[] = {{1, "wav", false}, {2, "sig", true}, {5, "r8", false}, {6, "rawi", false},
                 {7, "rawm", false}, {8, "txt", true}, {9, "flt", true}};
  for (const Source& source : sources) {
    // The expected samples come from the source read whole by another converter, since the one
    // that converts leaves its samples in the file. Both get the same rate, or the raw and text
    // sources would differ in it.
    RiffConvert reference;
    reference.SetSamplingRate(11025);
    ASSERT_EQ(reference.Read(source.path.c_str(), source.number), 1) << source.name;
    const DataWsig& signal = *reference.GetSignal();
    const bool twoChannels = signal.GetSecondChannel() != nullptr;
    for (const Target& target : targets) {
      SCOPED_TRACE(std::string(source.name) + " to target " + std::to_string(target.number));
      RiffConvert converter;
      converter.SetSamplingRate(11025);
      const std::string out = PathOf("rt-out." + std::string(target.extension));
      ASSERT_EQ(converter.Convert(source.path.c_str(), source.number, out.c_str(), target.number), 1) << boxes.Text(0);
      for (int channel = 1; channel <= (twoChannels ? 2 : 1); ++channel) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        // A signal of two channels is written as one file for each channel, with the channel
        // number put before the extension: rt-out.wav becomes rt-out1.wav and rt-out2.wav.
        const std::string written = twoChannels ? PathOf("rt-out" + std::to_string(channel) + "." + target.extension) : out;
        const short* expected = channel == 2 ? signal.GetSecondChannel() : signal.GetSamples();
        RiffConvert back;
        // Raw and text files take their rate from the converter that reads them, so the rate
        // comparison below holds for them only if this one is given the signal's rate.
        back.SetSamplingRate(signal.GetRate());
        ASSERT_EQ(back.Read(written.c_str(), target.number), 1) << boxes.Text(0);
        const DataWsig& read = *back.GetSignal();
        ASSERT_EQ(read.GetCount(), signal.GetCount());
        EXPECT_EQ(read.GetRate(), signal.GetRate());
        if (target.carriesType) {
          EXPECT_EQ(read.GetType(), signal.GetType());
          EXPECT_STREQ(DataWsig::GetTypeName(read.GetType()), DataWsig::GetTypeName(signal.GetType()));
        }
        // For float text this counts the values outside the tolerance; for the other targets it is
        // the largest difference between samples. In both cases 0 means that all came back.
        int worst = 0;
        for (DWORD i = 0; i < signal.GetCount(); ++i) {
          if (target.number == 9) {
            // Float text holds physical values to 6 decimals: back within that and one step of
            // the file's own scale.
            const double step = read.GetScale() / read.GetRange();
            // GetValue(i) serves the first channel here; for the second the same conversion is
            // done by hand from its sample, the scale and the range.
            const double physical = channel == 2 ? expected[i] * signal.GetScale() / signal.GetRange() : signal.GetValue(i);
            // The factor 1.001 leaves room for the floating-point arithmetic, and 6e-7 is a little
            // over half of the last of the six decimals, the most that rounding to text can move a
            // value.
            if (std::abs(read.GetValue(i) - physical) > 1.001 * step + 6e-7) ++worst;
          } else {
            worst = std::max(worst, std::abs(read.GetSample(i) - expected[i]));
          }
        }
        // 8 bits keep each sample's nearest high byte, and an 8-bit source whole.
        const int allowed = target.number == 5 && !source.eightBit ? 128 : 0;
        EXPECT_LE(worst, allowed);
        if (target.number == 1) {
          // The suite reads the same samples.
          DataSignal bySuite(written.c_str());
          ASSERT_TRUE(bySuite.IsValid());
          EXPECT_EQ(SamplesOf(bySuite.GetData(), bySuite.GetSampleCount()), SamplesOf(expected, signal.GetCount()));
        }
      }
    }
  }
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
}

// The type has to pass through the header line of the text file, the only link between the two
// conversions. It is checked both through GetType and in the descriptor, so that the two cannot
// drift apart.
TEST(RiffConvertTest, AWaveThroughTextIntoWsigKeepsItsChannelCode) {
  RecordedBoxes boxes;
  std::vector<std::vector<std::int32_t>> frames;
  for (short v : Voice(300, 4)) frames.push_back({v});
  const std::string wave = Written("code.wav", t::WaveFile(16, 16000, frames));
  const std::string text = PathOf("code.txt");
  const std::string wsig = PathOf("code.sig");
  RiffConvert converter;
  converter.SetSamplingRate(16000);
  ASSERT_EQ(converter.Convert(wave.c_str(), 1, text.c_str(), 8), 1);
  ASSERT_EQ(converter.Convert(text.c_str(), 8, wsig.c_str(), 2), 1);
  DataWsig read(wsig.c_str(), 1);
  ASSERT_TRUE(read.IsValid());
  EXPECT_EQ(read.GetType(), FourCC("wave"));
  EXPECT_EQ(read.GetSignalDescriptor().type, FourCC("wave"));
  EXPECT_STREQ(DataWsig::GetTypeName(read.GetType()), "Sound Wave");
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
}

// Each target's bytes laid out by hand from the stored layouts: a voice of an odd count of
// samples from a WAVE file without INFO strings, so the only INFO string is the form the
// converter sets. The samples are written straight from the signal, without a copy: these are
// the bytes a whole-file copy wrote before.
TEST(RiffConvertTest, EachTargetHoldsExactlyItsStoredLayout) {
  RecordedBoxes boxes;
  const std::vector<short> voice = Voice(1001, 23);
  std::vector<std::vector<std::int32_t>> frames;
  for (short v : voice) frames.push_back({v});
  const std::string wave = Written("exact.wav", t::WaveFile(16, 16000, frames));
  t::Bytes little, big, high;
  for (short v : voice) {
    t::PutU16(little, static_cast<std::uint16_t>(v));
    big.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    big.push_back(static_cast<std::uint8_t>(v));
    // Adding 128 rounds to the nearest high byte. The limit of 127 is needed at the top: 32767 +
    // 128 shifts down to 128, which as a signed byte would read as -128 and turn the loudest
    // positive sample negative.
    high.push_back(static_cast<std::uint8_t>(std::min((v + 128) >> 8, 127)));
  }
  // The format chunk of mono 16-bit PCM: tag 1, one channel, the rate, 16000 * 2 = 32000 bytes a
  // second, 2 bytes a frame and 16 bits a sample.
  t::Bytes format;
  for (std::uint32_t v : {1u, 1u}) t::PutU16(format, v);
  t::PutU32(format, 16000);
  t::PutU32(format, 32000);
  t::PutU16(format, 2);
  t::PutU16(format, 16);
  const t::Bytes info = t::Container("LIST", "INFO", {t::StringChunk("ISRF", "Wave File")});
  t::Bytes sdsc, adsc;
  // The chunk opens with its own length. The fields add up to it: 4 + 4 + 80 + 16 + 4 + 4 + 4 * 2
  // + 4 + 4 = 128, so a field added or widened here changes this number too.
  t::PutU32(sdsc, 128);
  sdsc.insert(sdsc.end(), {'w', 'a', 'v', 'e'});
  t::PutText(sdsc, "SOUND", 80);
  t::PutText(sdsc, "", 16);
  t::PutU32(sdsc, 1001);
  t::PutU32(sdsc, 16000);
  for (int v : {32767, -32768, 32767, 0}) t::PutU16(sdsc, static_cast<std::uint16_t>(v));
  t::PutU32(sdsc, 1);
  t::PutU32(sdsc, 0);
  // The same rule as for sdsc: 4 + 2 + 2 + 4 + 4 + 2 + 2 + 3 * 4 + 4 = 36.
  t::PutU32(adsc, 36);
  t::PutU16(adsc, 1);
  t::PutU16(adsc, 0);
  t::PutU32(adsc, 1001);
  t::PutU32(adsc, 16000);
  t::PutU16(adsc, 16);
  t::PutU16(adsc, 0);
  for (int v : {32767, -32768, 0}) t::PutU32(adsc, static_cast<std::uint32_t>(v));
  t::PutU32(adsc, 0);
  t::Bytes padded = little;
  // 1001 samples take 2002 bytes, and the WSIG data chunk is filled with zeros to the next
  // multiple of four, 2004. The count of 1001 in both descriptors tells where the samples end. The
  // WAVE data chunk stays at 2002.
  padded.resize(2004, 0);
  // The INFO list follows the data in a WAVE file and is written there only when extra information
  // is asked for. In a WSIG file it stands before the data and is written even with extraInfo 0.
  const struct Case {
    int target;
    int extraInfo;
    t::Bytes bytes;
  } cases[] = {
      {1, 0, t::Container("RIFF", "WAVE", {t::Chunk("fmt ", format), t::Chunk("data", little)})},
      {1, 1, t::Container("RIFF", "WAVE", {t::Chunk("fmt ", format), t::Chunk("data", little), info})},
      {2, 0, t::Container("RIFF", "WSIG", {t::Chunk("sdsc", sdsc), t::Chunk("adsc", adsc), info, t::Chunk("data", padded)})},
      {5, 0, high},
      {6, 0, little},
      {7, 0, big},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("target " + std::to_string(c.target) + " extra " + std::to_string(c.extraInfo));
    RiffConvert converter;
    converter.SetSaveExtraInfo(c.extraInfo);
    // All cases write to one path, so each conversion replaces the file of the one before. The
    // layout follows from the target number and not from the extension.
    const std::string out = PathOf("exact.out");
    ASSERT_EQ(converter.Convert(wave.c_str(), 1, out.c_str(), c.target), 1);
    EXPECT_EQ(t::ReadFile(out), c.bytes);
  }
  // Text: after its header line, one value a line.
  for (int target : {8, 9}) {
    RiffConvert converter;
    const std::string out = PathOf("exact.txt");
    ASSERT_EQ(converter.Convert(wave.c_str(), 1, out.c_str(), target), 1);
    const t::Bytes bytes = t::ReadFile(out);
    const std::string text(bytes.begin(), bytes.end());
    std::string lines;
    for (short v : voice) {
      char value[32];
      if (target == 8) {
        std::snprintf(value, sizeof value, "%d\r\n", v);
      } else {
        // The division is done in float and only its result is widened for printing, because a
        // division in double could differ in the sixth decimal. With a scale of 1 and a range of
        // 32767, the sample 16383 prints as 0.499985.
        std::snprintf(value, sizeof value, "%f\r\n", static_cast<double>(static_cast<float>(v) * 1.0f / 32767.0f));
      }
      lines += value;
    }
    // Without a line end find gives npos, and npos + 2 wraps round to 1, so the comparison below
    // would start inside the text. The header line itself is not compared.
    ASSERT_NE(text.find("\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.find("\r\n") + 2), lines) << target;
  }
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
}

// A recording long enough for the large sample blocks (over a minute at 22050 Hz): WAVE to WAVE
// gives the same bytes, and to 16-bit raw its samples alone.
TEST(RiffConvertTest, ALongRecordingConvertsByteForByte) {
  RecordedBoxes boxes;
  std::vector<short> samples(1100001);
  std::uint32_t state = 31;
  for (short& v : samples) {
    // Unsigned arithmetic wraps, so the fixed start value gives the same samples on every run. The
    // upper half of the state is used as the sample.
    state = state * 1664525u + 1013904223u;
    v = static_cast<short>(state >> 16);
  }
  t::Bytes little;
  for (short v : samples) t::PutU16(little, static_cast<std::uint16_t>(v));
  t::Bytes format;
  for (std::uint32_t v : {1u, 1u}) t::PutU16(format, v);
  t::PutU32(format, 22050);
  t::PutU32(format, 44100);
  t::PutU16(format, 2);
  t::PutU16(format, 16);
  const t::Bytes file = t::Container("RIFF", "WAVE", {t::Chunk("fmt ", format), t::Chunk("data", little)});
  const std::string wave = Written("long.wav", file);
  RiffConvert converter;
  ASSERT_EQ(converter.Convert(wave.c_str(), 1, PathOf("long-out.wav").c_str(), 1), 1);
  // The output can equal the input only because no INFO list is added when extra information is
  // not asked for. Comparing inside EXPECT_TRUE reports that the files differ without printing
  // their bytes.
  EXPECT_TRUE(t::ReadFile(PathOf("long-out.wav")) == file);
  ASSERT_EQ(converter.Convert(wave.c_str(), 1, PathOf("long-out.raw").c_str(), 6), 1);
  EXPECT_TRUE(t::ReadFile(PathOf("long-out.raw")) == little);
  // The conversion left the samples in the file; a read takes them all.
  EXPECT_EQ(converter.GetSignal()->GetSamples(), nullptr);
  // The same converter is used again after two conversions: Read must load the samples even though
  // the signal has just been left without any.
  ASSERT_EQ(converter.Read(wave.c_str(), 1), 1);
  EXPECT_TRUE(SamplesOf(*converter.GetSignal()) == samples);
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
}

// WAVE files with chunks of odd size, padded as other programs write them or not as the suite
// once did, open in the editor with their samples and name; a file cut short is refused with
// the one message naming it.
TEST(RiffConvertTest, WavesWithOddChunksOpenWithOrWithoutTheirPad) {
  for (const t::OddChunkWave& wave : t::OddChunkWaves()) {
    SCOPED_TRACE(wave.name);
    // Made anew for each wave, so the counts below start from zero and a box from the previous
    // wave cannot be taken for one of this wave.
    RecordedBoxes boxes;
    const std::string path = Written("odd.wav", wave.file);
    RiffConvert converter;
    ASSERT_EQ(converter.Read(path.c_str(), 1), 1) << boxes.Text(0);
    std::vector<short> expected;
    // 8-bit samples have their zero at 128 and become the high byte: 131 gives 3 * 256 = 768. The
    // 16-bit ones are taken as they are.
    for (std::int32_t v : wave.samples) expected.push_back(static_cast<short>(wave.bits == 8 ? (v - 128) * 256 : v));
    EXPECT_TRUE(SamplesOf(*converter.GetSignal()) == expected);
    EXPECT_EQ(converter.GetSignal()->GetName(), wave.named ? "abcd" : "");
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);

    t::Bytes cut = wave.file;
    // A pad is a single byte, so cutting three bytes reaches beyond it into what the chunks
    // declare, also in the files that end with a pad.
    cut.resize(cut.size() - 3);
    const std::string cutPath = Written("cut.wav", cut);
    EXPECT_EQ(converter.Read(cutPath.c_str(), 1), 0);
    ASSERT_GE(boxes.Count(), 1u);
    // Only the last box is compared, as others may come before it. The path in the text shows that
    // it speaks of the cut file and not of the one read just before with the same converter.
    EXPECT_EQ(boxes.Text(boxes.Count() - 1), cutPath + " non valid");
  }
}

// A conversion takes its source's samples block by block from the file. Over sources of many
// blocks whose length is no multiple of a block (8-bit stereo, 24-bit, a WSIG centred on another
// zero, raw files), every target holds the same bytes as the same signal read whole and saved.
TEST(RiffConvertTest, AConversionBlockByBlockWritesWhatTheWholeSignalWrites) {
  RecordedBoxes boxes;
  // Three full blocks and a last one of 7 samples, so the passage from block to block and the
  // short end are both covered.
  const std::size_t count = 3 * DataSignalBase::kBlockSamples + 7;
  std::vector<std::vector<std::int32_t>> bytes, wide, stereo16;
  std::uint32_t state = 5;
  // Gives non-negative 24-bit numbers from a fixed start value. Calls inside braces run from left
  // to right, so the channels of a frame are filled in the same order on every run.
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<std::int32_t>(state >> 8);
  };
  for (std::size_t i = 0; i < count; ++i) {
    bytes.push_back({next() & 0xFF, next() & 0xFF});
    // Moves 0..0xFFFFFF to the signed 24-bit range, -8388608 to 8388607.
    wide.push_back({(next() & 0xFFFFFF) - 0x800000});
    stereo16.push_back({static_cast<std::int16_t>(next()), static_cast<std::int16_t>(next())});
  }
  // A WSIG of 12-bit codes around 2047, as the old recorders stored them.
  DataWsig centred;
  std::vector<short> codes(count);
  for (short& c : codes) c = static_cast<short>(next() & 0xFFF);
  ASSERT_EQ(centred.SetSamples(20000, static_cast<DWORD>(count), codes.data()), 1);
  // The descriptor is copied, changed and set back as a whole. A zero code of 2047 makes the
  // stored code 2047 read as 0, so both ways of converting have to shift the samples and not just
  // copy them.
  chunkel::SignalDescriptor d = centred.GetSignalDescriptor();
  d.sampleCount = static_cast<DWORD>(count);
  d.samplingRate = 20000;
  d.zeroCode = 2047;
  d.fullScaleCode = 4095;
  d.maximumCode = 4095;
  d.rangeInteger = 5;
  centred.SetSignalDescriptor(d);
  ASSERT_EQ(centred.Save(PathOf("centred.sig").c_str(), DataSignalBase::kWsig, 0), 1);
  t::Bytes raw;
  // An odd number of bytes: read as 16-bit samples it leaves half a sample at the end, which the
  // block by block way has to treat just as the whole read does.
  for (std::size_t i = 0; i < 2 * count + 1; ++i) raw.push_back(static_cast<std::uint8_t>(next()));
  // The stereo WAVE goes in under source number 2, the number of the WSIG source, and has to be
  // read all the same. The WSIG file is the one saved above, so that save has to come before the
  // loop.
  const struct {
    const char* name;
    int source;
    std::string path;
  } sources[] = {
      {"8-bit stereo WAVE", 1, Written("bytes.wav", t::WaveFile(8, 11025, bytes))},
      {"24-bit WAVE", 1, Written("wide.wav", t::WaveFile(24, 48000, wide))},
      {"16-bit stereo WAVE", 2, Written("stereo.wav", t::WaveFile(16, 22050, stereo16))},
      {"WSIG around 2047", 2, PathOf("centred.sig")},
      {"raw 8-bit", 5, Written("r.r8", raw)},
      {"raw Intel", 6, Written("r.rawi", raw)},
      {"raw Motorola", 7, Written("r.rawm", raw)},
  };
  for (const auto& source : sources) {
    for (int target : {1, 2, 5, 6, 7, 8, 9}) {
      SCOPED_TRACE(std::string(source.name) + " to " + std::to_string(target));
      // Save takes a format code where Convert takes a target number. This table keeps the two
      // ways on the same format and has to grow with the list of targets.
      const FOURCC code = target == 1   ? DataSignalBase::kWave
                          : target == 2 ? DataSignalBase::kWsig
                          : target == 5 ? DataSignalBase::kRaw8
                          : target == 6 ? DataSignalBase::kRawIntel
                          : target == 7 ? DataSignalBase::kRawMotorola
                          : target == 8 ? DataSignalBase::kTextInt
                                        : DataSignalBase::kTextFloat;
      // The reference way: the same rate and extra information setting as below, but with all
      // samples in memory before Save writes them. A setting given to only one side would make the
      // files differ for a reason other than the blocks.
      RiffConvert whole;
      whole.SetSamplingRate(16000);
      whole.SetSaveExtraInfo(1);
      ASSERT_EQ(whole.Read(source.path.c_str(), source.source), 1);
      ASSERT_EQ(whole.GetSignal()->Save(PathOf("whole.out").c_str(), code, 1), 1);
      RiffConvert streamed;
      streamed.SetSamplingRate(16000);
      streamed.SetSaveExtraInfo(1);
      ASSERT_EQ(streamed.Convert(source.path.c_str(), source.source, PathOf("streamed.out").c_str(), target), 1);
      EXPECT_EQ(streamed.GetSignal()->GetSamples(), nullptr) << "the samples stayed in the file";
      const std::vector<std::string> written = streamed.GetWrittenPaths();
      // A stereo source gives more than one file. The paths reported must be those that the whole
      // signal would have used for the same name.
      ASSERT_EQ(written, whole.GetSignal()->TargetPaths(PathOf("streamed.out").c_str(), code));
      for (const std::string& file : written) {
        std::string expected = file;
        // Replaces the first "streamed" in the path, 8 characters long, to find the matching file
        // of the reference. The test folder's own path must therefore not contain that word.
        expected.replace(expected.find("streamed"), 8, "whole");
        EXPECT_TRUE(t::ReadFile(file) == t::ReadFile(expected)) << file;
        // Removed so that a later target which wrote nothing would not be compared with a file
        // left over from this one.
        io::Remove(file);
      }
    }
  }
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
}

TEST(RiffConvertTest, ReadsEachSourceWithItsRateAndForm) {
  RecordedBoxes boxes;
  const std::vector<Source> sources = Sources();
  // The 8000 in the last five rows is the converter's rate, taken by the raw and text sources. The
  // first four rows show the rate in the file winning over it.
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
    // The form follows the source number asked for, here 3, while the file format follows what was
    // found in the file.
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
  const std::string raw = Written("r.raw", OrderedSamples16(kValues));
  const std::string out = PathOf("o.wav");
  {
    RecordedBoxes boxes;
    RiffConvert converter;
    // The numbers just outside the valid 1 to 9. The source number is refused whatever the file
    // holds, and no second box about the target follows.
    for (int source : {0, 10}) {
      boxes.Clear();
      EXPECT_EQ(converter.Convert(raw.c_str(), source, out.c_str(), 1), 0);
      ASSERT_EQ(boxes.Count(), 1u);
      EXPECT_EQ(boxes.Text(0), "Unkwon source format");
      EXPECT_TRUE(boxes.Shown()[0].style & torvi::MB_ICONHAND);
    }
    // A valid rate is needed from here on, or the raw source would already fail in reading and the
    // box would name it instead of the target.
    converter.SetSamplingRate(8000);
    // 3 and 4 are valid as sources only, so the source is read and the failure comes when the
    // target is to be written.
    for (int target : {3, 4, 0}) {
      boxes.Clear();
      EXPECT_EQ(converter.Convert(raw.c_str(), 6, out.c_str(), target), 0);
      ASSERT_EQ(boxes.Count(), 1u);
      EXPECT_EQ(boxes.Text(0), out + " non written");
    }
    EXPECT_FALSE(io::Exists(out));
    // The samples arrive before the rate is refused, so after this failure the signal still holds
    // all of them although Read returns 0.
    for (int rate : {0, -44100}) {
      boxes.Clear();
      converter.SetSamplingRate(rate);
      EXPECT_EQ(converter.Read(raw.c_str(), 6), 0);
      ASSERT_EQ(boxes.Count(), 1u);
      EXPECT_EQ(boxes.Text(0), raw + " non valid");
      EXPECT_EQ(converter.GetSignal()->GetCount(), kValues.size()) << "the samples were read";
    }
  }
  // The recording presenter of the block above is gone by now. The same kinds of failure that gave
  // 0 there give 2 here, because the box is answered with Cancel.
  CancellingBoxes cancel;
  RiffConvert converter;
  // No rate has been set on this converter, so the raw source fails. The next two calls fail at
  // the target and at a source file that does not exist.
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
  const std::string raw = Written("in.rawi", OrderedSamples16(kValues));
  const std::string wave = PathOf("mid.wav");
  const std::string back = PathOf("back.rawi");
  // One converter serves the whole test. The WAVE file stores the rate of 8000, and the way back
  // to raw must give the very bytes it started from.
  ASSERT_EQ(converter.Convert(raw.c_str(), 6, wave.c_str(), 1), 1);
  ASSERT_EQ(converter.Convert(wave.c_str(), 1, back.c_str(), 6), 1);
  EXPECT_EQ(t::ReadFile(back), t::ReadFile(raw));

  const std::string text = Written("in.txt", ValueLines(kValues));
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
  // The name of the raw file and its form are stored in the WSIG file, so they are still known
  // after the raw source itself is out of use.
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
  // A ramp that starts at -10000, rises by 37 a sample and drops by 20000 when it would pass 9999.
  // At 5000 samples it is far longer than the write limit below in each of the formats.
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
    // Writes fail after the limit of 100 for paths that contain this case's name, so the fault
    // strikes once output has begun and not at the opening.
    io::Faults full;
    full.pathContains = c.name;
    full.writeLimit = 100;
    {
      io::ScopedFaults faults(full);
      // Source and target are the same file, the hardest case: the samples are still being read
      // from it while the new content is written, and a failure must leave it whole.
      EXPECT_EQ(converter.Convert(path.c_str(), c.format, path.c_str(), c.format), 0);
    }
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Text(boxes.Count() - 1), path + " non written");
    // Read after the faults have been lifted, so the comparison sees the real file. Equal bytes
    // mean that the partial output did not take its place.
    EXPECT_EQ(t::ReadFile(path), before);
  }
}

}  // namespace
