// The editor's WAVE files: what the reader takes from each layout a user may hand it, what the
// writer leaves on the disk, and the format block's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataWave.h"
#include "DataWsig.h"
#include "EditorBoxes.h"
#include "FileIo.h"
#include "LastError.h"
#include "TestHome.h"
#include "EditorFiles.h"
#include "WsigFixtures.h"

using chunkel::DataChunk;
using chunkel::DataRichSignal;
using chunkel::DataSignalBase;
using chunkel::DataWave;
using chunkel::DataWsig;
using chunkel::test::RecordedBoxes;
using chunkel::test::PathOf;
using chunkel::test::SamplesOf;
using chunkel::test::Written;
namespace io = torvi::io;
namespace t = torvi::test;

namespace {


// A WAVE file whose 'fmt ' chunk is given whole.
t::Bytes WaveWithFormat(const t::Bytes& format, const t::Bytes& data) {
  // Takes the format block as raw bytes, so a test can pass one that is too short, extended or
  // contradictory.
  return t::Container("RIFF", "WAVE", {t::Chunk("fmt ", format), t::Chunk("data", data)});
}

// Builds the 16-byte block: 2 + 2 + 4 + 4 + 2 + 2 bytes. The byte rate is derived from rate and
// blockAlign, while blockAlign is not checked against channels and bits, which lets the refusal
// cases combine values that disagree.
t::Bytes Format(unsigned tag, unsigned channels, unsigned rate, unsigned blockAlign, unsigned bits) {
  t::Bytes f;
  t::PutU16(f, tag);
  t::PutU16(f, channels);
  t::PutU32(f, rate);
  t::PutU32(f, rate * blockAlign);
  t::PutU16(f, blockAlign);
  t::PutU16(f, bits);
  return f;
}

// Makes a predictable signal, indexed by frame and then channel. Values run from -30000 to 29999
// and so fit 16 bits. The channels lie 1000 apart before the wrap, so swapped channels show: frame
// 249 holds -28257 in channel 0 and -27257 in channel 1.
std::vector<std::vector<std::int32_t>> Frames(std::size_t count, std::size_t channels) {
  std::vector<std::vector<std::int32_t>> frames(count, std::vector<std::int32_t>(channels));
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t c = 0; c < channels; ++c) frames[i][c] = static_cast<std::int32_t>((i * 7 + c * 1000) % 60000) - 30000;
  }
  return frames;
}

// Whatever the width in the file, the samples come out as 16-bit. Rows with an empty first list
// are checked against Frames, the others against the listed values.
TEST(DataWaveTest, ReadsEachLayoutAsDecided) {
  // Eight-bit codes are unsigned around 128 and become (code - 128) * 256: 129 gives 256, 0 gives
  // -32768 and 255 gives 32512, the highest value this width reaches.
  const t::Bytes silence8{128, 129, 127, 0, 255};
  t::Bytes format40 = Format(1, 1, 8000, 2, 16);
  // 16 bytes of plain format, 2 for this size field and the 22 it announces make the 40 set by the
  // resize; the filler must not affect what is read.
  t::PutU16(format40, 22);  // extra size, then 22 bytes of an extended block
  format40.resize(40, 0xAB);
  t::Bytes samples16;
  // The cast keeps the two's complement bits, so the low 16 of -100 are what the file needs.
  for (int v : {100, -100, 32767}) t::PutU16(samples16, static_cast<std::uint32_t>(v));
  // 24-bit: -2 (0xFFFFFE) and 0x123456; the most significant 16 bits stay.
  const t::Bytes samples24{0xFE, 0xFF, 0xFF, 0x56, 0x34, 0x12};
  struct Case {
    const char* name;
    t::Bytes file;
    int channels;
    int rate;
    // Left empty when the file comes from Frames, which would be too long to list; the loop then
    // checks the count and the last frame instead.
    std::vector<short> first;
    std::vector<short> second;
  } cases[] = {
      {"mono 1000 bytes", t::WaveFile(16, 22050, Frames(500, 1)), 1, 22050, {}, {}},
      {"stereo 1000 bytes", t::WaveFile(16, 44100, Frames(250, 2)), 2, 44100, {}, {}},
      {"16-byte fmt", WaveWithFormat(Format(1, 1, 8000, 2, 16), samples16), 1, 8000, {100, -100, 32767}, {}},
      {"40-byte fmt", WaveWithFormat(format40, samples16), 1, 8000, {100, -100, 32767}, {}},
      {"8-bit centred", WaveWithFormat(Format(1, 1, 8000, 1, 8), silence8), 1, 8000, {0, 256, -256, -32768, 32512}, {}},
      {"24-bit high words", WaveWithFormat(Format(1, 1, 8000, 3, 24), samples24), 1, 8000, {-1, 0x1234}, {}},
      {"4 channels: the first at the frame stride", t::WaveFile(16, 8000, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}), 1, 8000, {1, 5, 9}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedBoxes boxes;
    // The second argument asks for the samples to be loaded; with 0 the file is just described and
    // IsValid stays false.
    DataWave wave(Written("case.wav", c.file).c_str(), 1);
    ASSERT_TRUE(wave.IsValid());
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
    EXPECT_EQ(wave.GetRate(), c.rate);
    EXPECT_EQ(wave.GetChannelCount(), c.channels);
    EXPECT_EQ(wave.GetWaveFormat().bitsPerSample, 16) << "read samples are 16-bit";
    if (c.first.empty()) {
      // Both generated files hold 1000 bytes of samples: 500 mono frames of 2 bytes or 250 stereo
      // frames of 4. The count is in frames, not in single samples.
      EXPECT_EQ(wave.GetCount(), c.channels == 2 ? 250u : 500u);
      const auto frames = Frames(wave.GetCount(), static_cast<std::size_t>(c.channels));
      // The last frame is the one a short read or a wrong stride would get wrong first.
      EXPECT_EQ(wave.GetSample(wave.GetCount() - 1), frames.back()[0]);
      if (c.channels == 2) {
        EXPECT_EQ(wave.GetSecondChannel()[249], frames.back()[1]);
      }
    } else {
      EXPECT_EQ(SamplesOf(wave), c.first);
      // Holds for the four-channel file too: it is reduced to its first channel and reports a
      // channel count of 1.
      EXPECT_EQ(wave.GetSecondChannel(), nullptr);
    }
  }
}

// Each row breaks one thing in a file that is otherwise a proper RIFF tree. "No sample" has 2 data
// bytes against a block of 4, so not one whole frame. The LIST row carries "data" as its list
// type, which must not be taken for a chunk of that name.
TEST(DataWaveTest, RefusesWhatIsNoUsableWaveWithOneMessage) {
  const std::string invalid = torvi::SystemErrorText(torvi::ERROR_INVALID_DATA);
  struct Case {
    const char* name;
    t::Bytes file;
  } cases[] = {
      {"no channel", WaveWithFormat(Format(1, 0, 8000, 2, 16), t::Bytes(8, 0))},
      {"block alignment 0", WaveWithFormat(Format(1, 1, 8000, 0, 16), t::Bytes(8, 0))},
      {"block alignment below the channels", WaveWithFormat(Format(1, 2, 8000, 1, 8), t::Bytes(8, 0))},
      {"rate 0", WaveWithFormat(Format(1, 1, 0, 2, 16), t::Bytes(8, 0))},
      {"no sample", WaveWithFormat(Format(1, 1, 8000, 4, 16), t::Bytes(2, 0))},
      {"a LIST named data", t::Container("RIFF", "WAVE", {t::Chunk("fmt ", Format(1, 1, 8000, 2, 16)),
                                                          t::Container("LIST", "data", {t::Chunk("abcd", t::Bytes(4, 1))})})},
      {"a short fmt", WaveWithFormat(t::Bytes{1, 0, 1}, t::Bytes(8, 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One recorder per row, so the count of 1 below belongs to this file alone and a second
    // message for the same fault would fail the test.
    RecordedBoxes boxes;
    DataWave wave;
    wave.SetFileFormat(DataSignalBase::kWave);
    EXPECT_EQ(wave.Open(Written("bad.wav", c.file).c_str(), 1), 0);
    EXPECT_FALSE(wave.IsValid());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Text(0), invalid);
  }
  RecordedBoxes boxes;
  DataWave notRiff;
  notRiff.SetFileFormat(DataSignalBase::kWave);
  // Checks the return value alone; unlike the rows above, it says nothing about how many messages
  // were shown.
  EXPECT_EQ(notRiff.Open(Written("text.wav", t::Bytes{'1', '\n'}).c_str(), 1), 0) << "no RIFF tree: nothing to read";
}

// A compressed format can still be described, since that needs no decoding. Asking for its samples
// is what fails, and it does so with a message.
TEST(DataWaveTest, AnAdpcmFileIsDescribedButGivesNoSamples) {
  const std::string path = Written("adpcm.wav", WaveWithFormat(Format(2, 1, 8000, 2, 4), t::Bytes(64, 0x11)));
  RecordedBoxes boxes;
  DataWave described(path.c_str(), 0);
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_STREQ(described.GetFormatTagName(), "Ms Windows ADPCM");
  // The count is data bytes over block alignment, 64 / 2 = 32. For this format it is a number of
  // blocks.
  EXPECT_EQ(described.GetCount(), 32u);
  EXPECT_EQ(described.GetRate(), 8000);
  EXPECT_FALSE(described.IsValid()) << "no samples were asked for";

  // Same file, now with loading asked for: the object stays invalid and exactly one box appears.
  DataWave loaded(path.c_str(), 1);
  EXPECT_FALSE(loaded.IsValid());
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Text(0), torvi::SystemErrorText(torvi::ERROR_INVALID_DATA));
}

// First the tag lookup, then the format block, whose derived fields must follow each change of
// rate or channel count.
TEST(DataWaveTest, FormatTagNamesAndFormatBlock) {
  struct Case {
    WORD tag;
    const char* name;
  } cases[] = {{0, "Unknown format"}, {1, "Ms Windows PCM"}, {3, "IEEE float"}, {7, "Mu-law"}, {85, "ISO/MPEG Layer3"},
               {512, "Creative ADPCM"}, {4, ""}, {0xFFFE, ""}};
  // "Unknown format" is the name of tag 0. A tag missing from the lookup, such as 4 or 0xFFFE,
  // gives an empty string, so a caller can't rely on getting a text to show.
  for (const Case& c : cases) EXPECT_STREQ(DataWave::GetFormatTagName(c.tag), c.name) << c.tag;

  // Two channels of 2 bytes give a block of 4, and 44100 * 4 = 176400 bytes a second. After
  // SetRate(8000) it is 8000 * 4 = 32000.
  DataWave wave(44100, 2);
  const chunkel::WaveFormat& f = wave.GetWaveFormat();
  EXPECT_EQ(f.samplesPerSec, 44100u);
  EXPECT_EQ(f.blockAlign, 4);
  EXPECT_EQ(f.avgBytesPerSec, 176400u);
  wave.SetRate(8000);
  EXPECT_EQ(wave.GetWaveFormat().avgBytesPerSec, 32000u) << "the format follows the rate";
  EXPECT_EQ(wave.GetChannelCount(), 2);
  wave.SetRate(-5);
  EXPECT_EQ(wave.GetRate(), 0) << "a negative rate counts as 0";
  wave.SetStereo(0);
  EXPECT_EQ(wave.GetChannelCount(), 1);
  const short s[] = {1, 2, 3};
  // A rate of 0 is refused here, although SetRate lets the rate become 0.
  EXPECT_EQ(wave.SetSamples(0, 3, s), 0);
  ASSERT_EQ(wave.SetSamples(11025, 3, s), 1);
  EXPECT_EQ(wave.GetWaveFormat().samplesPerSec, 11025u);
  EXPECT_TRUE(wave.IsValid());
}

// The odd count of 5 samples makes 10 data bytes, so a writer that rounds up or adds trailing
// bytes is caught by the exact file size. The values include both ends of the 16-bit range.
TEST(DataWaveTest, WritesExactlyTwoBytesASampleAndReadsBackOddCounts) {
  RecordedBoxes boxes;
  const std::vector<short> values{5, -6, 32767, -32768, 0};
  DataWave wave;
  ASSERT_EQ(wave.SetSamples(16000, 5, values.data()), 1);
  wave.SetName("vowel");
  const std::string path = PathOf("odd.wav");
  ASSERT_EQ(wave.Save(path.c_str(), DataSignalBase::kWave, 0), 1);
  const t::Bytes bytes = t::ReadFile(path);
  // RIFF header, 'fmt ' of 16 bytes, 'data' of 10: nothing else.
  ASSERT_EQ(bytes.size(), 12u + 8 + 16 + 8 + 10);
  // The data chunk starts after 12 bytes of RIFF header and 8 + 16 of 'fmt ', at 36. Its size
  // field follows at 40, low byte first, so a size of 10 sits wholly in that byte.
  EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
  EXPECT_EQ(bytes[40], 10);
  DataWave back(path.c_str(), 1);
  ASSERT_TRUE(back.IsValid());
  EXPECT_EQ(SamplesOf(back), values);
  EXPECT_EQ(back.GetRate(), 16000);
  EXPECT_EQ(back.GetName(), "") << "no INFO list without extra information";

  // The last argument asks for the extra information. It alone brings the name into the file; the
  // samples must read back the same with it.
  ASSERT_EQ(wave.Save(path.c_str(), DataSignalBase::kWave, 1), 1);
  DataWave withInfo(path.c_str(), 1);
  EXPECT_EQ(withInfo.GetName(), "vowel");
  EXPECT_EQ(SamplesOf(withInfo), values);

  DataWave bare;
  ASSERT_EQ(bare.SetSamples(16000, 5, values.data()), 1);
  // Overwrites the file with a signal that has no name, where asking for the extra information
  // must not turn the save into a failure.
  ASSERT_EQ(bare.Save(path.c_str(), DataSignalBase::kWave, 1), 1) << "no string: the list is left out";
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST(DataWaveTest, AStereoSignalSavesOneMonoFilePerChannel) {
  RecordedBoxes boxes;
  const auto frames = Frames(300, 2);
  DataWave stereo(Written("voice.wav", t::WaveFile(16, 22050, frames)).c_str(), 1);
  ASSERT_TRUE(stereo.IsValid());
  // A failed save comes first on purpose: the save that follows on the same object must still
  // write both channels.
  ASSERT_EQ(stereo.Save(PathOf("out/voice.wav").c_str(), DataSignalBase::kWave, 0), 0) << "no such folder";
  // Drops what the failed save may have shown, so that the count of 0 at the end covers the
  // successful save and the reading back.
  boxes.Clear();
  ASSERT_EQ(stereo.Save(PathOf("voice.wav").c_str(), DataSignalBase::kWave, 0), 1);
  EXPECT_EQ(stereo.GetChannelCount(), 2) << "the channel count is restored";
  for (int channel = 0; channel < 2; ++channel) {
    DataWave mono(PathOf("voice" + std::to_string(channel + 1) + ".wav").c_str(), 1);
    ASSERT_TRUE(mono.IsValid());
    EXPECT_EQ(mono.GetChannelCount(), 1);
    ASSERT_EQ(mono.GetCount(), 300u);
    // Spot checks every 37th frame, nine in all from 0 to 296, against the channel this file
    // should hold.
    for (std::size_t i = 0; i < 300; i += 37) EXPECT_EQ(mono.GetSample(static_cast<DWORD>(i)), frames[i][channel]);
  }
  EXPECT_EQ(boxes.Count(), 0u);
}

// The file is opened through DataWsig, which also reads WAVE files. Without loading, count, rate
// and descriptor are filled from the file while the sample pointer stays null, so a count above 0
// does not mean that samples can be read.
TEST(DataWaveTest, WithoutLoadTheSamplesStayInTheFile) {
  RecordedBoxes boxes;
  const std::string path = Written("long.wav", t::WaveFile(16, 22050, Frames(200000, 1)));
  DataWsig described(path.c_str(), 0);
  EXPECT_EQ(described.GetCount(), 200000u);
  EXPECT_EQ(described.GetRate(), 22050);
  EXPECT_EQ(described.GetSamples(), nullptr);
  EXPECT_EQ(described.GetSignalDescriptor().sampleCount, 200000u);
  DataWsig loaded(path.c_str(), 1);
  ASSERT_TRUE(loaded.IsValid());
  // The last of 200000 samples proves that the load reached the end: 199999 * 7 modulo 60000 is
  // 19993, less 30000 gives -10007.
  EXPECT_EQ(loaded.GetSample(199999), Frames(200000, 1)[199999][0]);
  EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
