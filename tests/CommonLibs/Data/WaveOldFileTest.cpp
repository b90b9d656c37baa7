/*
 * Builds WAVE files and files of an older kind, a header followed by 16-bit codes, and checks what
 * DataSignal accepts and how it fills its records from them. Most tables follow one path: an entry
 * becomes bytes, WriteFile stores them in the test home, and FindSignalType or a DataSignal
 * constructor reads them back. Other tests start from a DataSignal filled in memory and save it
 * with WriteWaveFile, whose second argument decides whether the signal's own records go along as
 * extra chunks. The kind is reported as 2 for WAVE and 3 for the older files. Entries of a table
 * overwrite the same path, so each must write before it reads.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "DataRiff.h"
#include "DataSignal.h"
#include "FileIo.h"
#include "SignalRecordIo.h"
#include "TestHome.h"
#include "UserMessage.h"
#include "WsigFixtures.h"

namespace io = torvi::io;
using namespace torvi::test;

namespace {

// The outer index is the frame and the inner one the channel. The value callback is a plain
// function pointer, so the lambdas passed in cannot capture anything and must compute a sample
// from i and c alone.
std::vector<std::vector<std::int32_t>> Frames(int count, int channels, std::int32_t (*value)(int i, int c)) {
  std::vector<std::vector<std::int32_t>> frames(count, std::vector<std::int32_t>(channels));
  for (int i = 0; i < count; ++i) {
    for (int c = 0; c < channels; ++c) frames[i][c] = value(i, c);
  }
  return frames;
}

// The second channel of the stereo cases holds a constant, -7 or 5, so a reader that took the
// wrong channel or mixed the two would miss the expected codes at once.
TEST(WaveFileTest, GeneratedWavesOfEveryWidthGiveTheFirstChannel) {
  struct Case {
    const char* name;
    int bits;
    int channels;
    std::int32_t (*value)(int, int);
    short expected[3];  // codes of samples 0, 1 and 999
    // 8-bit codes stay unsigned, with 127 as zero and 255 as full scale; the wider widths are read
    // as signed 16-bit codes around 0.
    short zero, fullScale;
    // 24- and 32-bit samples keep their upper 16 bits and report 16. The low bits in the table
    // test the direction of the cut: (0 - 500) * 256 + 0x7F is -127873, which shifts down to -500,
    // while a division truncating toward zero would give -499.
    short bitsStored;
  } cases[] = {
      {"8-bit mono", 8, 1, [](int i, int) { return i % 256; }, {0, 1, 999 % 256}, 127, 255, 8},
      {"16-bit stereo", 16, 2, [](int i, int c) { return c ? -7 : i - 500; }, {-500, -499, 499}, 0, 32767, 16},
      {"24-bit mono", 24, 1, [](int i, int) { return (i - 500) * 256 + 0x7F; }, {-500, -499, 499}, 0, 32767, 16},
      {"32-bit stereo", 32, 2, [](int i, int c) { return c ? 5 : (i - 500) * 65536 + 0x1234; }, {-500, -499, 499}, 0, 32767,
       16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathInHome("gen.wav");
    ASSERT_TRUE(WriteFile(path, WaveFile(c.bits, 11025, Frames(1000, c.channels, c.value))));
    FOURCC type = 0;
    EXPECT_EQ(DataSignal::FindSignalType(path.c_str(), &type), 2);
    EXPECT_EQ(type, FourCC("wave"));
    DataSignal signal(path.c_str());
    ASSERT_TRUE(signal.IsValid());
    EXPECT_EQ(signal.GetFileType(), 2);
    // The count is in frames, so stereo files also give 1000.
    EXPECT_EQ(signal.GetSampleCount(), 1000u);
    EXPECT_EQ(signal.GetSamplingRate(), 11025u);
    EXPECT_EQ(signal.GetSample(0), c.expected[0]);
    EXPECT_EQ(signal.GetSample(1), c.expected[1]);
    EXPECT_EQ(signal.GetSample(999), c.expected[2]);
    EXPECT_EQ(signal.GetZero(), c.zero);
    EXPECT_EQ(signal.GetDescriptor().fullScaleCode, c.fullScale);
    EXPECT_STREQ(signal.GetDescriptor().name, "SOUND");
    AcqDescriptor acq;
    ASSERT_EQ(signal.GetAcqDescriptor(&acq), 1);
    EXPECT_EQ(acq.channels, c.channels);
    // The acquisition record counts over the channels together: a stereo file gives 2000 samples
    // at 22050, while the signal itself keeps 1000 at 11025.
    EXPECT_EQ(acq.sampleCount, 1000 * c.channels);
    EXPECT_EQ(acq.samplingRate, 11025 * c.channels);
    EXPECT_EQ(acq.bitsPerSample, c.bitsStored);
    EXPECT_EQ(acq.recorderWord1, 0);
  }
}

TEST(WaveFileTest, SixteenBitExtrasReplaceTheDescriptorsAndSilenceGetsFullRange) {
  const std::string path = PathInHome("silence.wav");
  ASSERT_TRUE(WriteFile(path, WaveFile(16, 8000, Frames(10, 1, [](int, int) { return 0; }))));
  DataSignal silence(path.c_str());
  ASSERT_TRUE(silence.IsValid());
  // Ten samples of 0 would give a range of 0 to 0, with no extent at all; for silence the whole
  // 16-bit range is expected instead.
  short lo = 0, hi = 0;
  silence.GetCodeRange(&lo, &hi);
  EXPECT_EQ(lo, -32768);
  EXPECT_EQ(hi, 32767);

  // A signal written with the extras reads back with its own descriptor, acquisition and texts.
  DataSignal original;
  const short samples[] = {100, -200, 300, -400, 500};
  original.InitSamples(16000, 5, samples);
  original.SetDescriptor(FourCC("wav2"), 2.0, "Pa", "mic 2", 0, 32767);
  // 20 and 64000 are four times the signal's 5 samples and its rate of 16000. A record derived
  // from the one-channel file, as the test above sees it, would hold 5 and 16000, so a match
  // proves that the stored record was used.
  original.SetAcqDescriptor(9, 8, 4, 20, 64000, 16);
  original.SetInfo("title", "[A][B][2][33][c][][]");
  // The same path is written three times in this test; each save replaces the file before, and 0
  // is the result of a successful one.
  ASSERT_EQ(original.WriteWaveFile(path.c_str(), 1), 0);
  DataSignal read(path.c_str());
  ASSERT_TRUE(read.IsValid());
  // The records are compared whole, so bytes of a text field behind its end must survive as well.
  EXPECT_EQ(std::memcmp(&read.GetDescriptor(), &original.GetDescriptor(), sizeof(SignalDescriptor)), 0);
  EXPECT_EQ(std::memcmp(&read.GetAcq(), &original.GetAcq(), sizeof(AcqDescriptor)), 0);
  EXPECT_STREQ(read.GetInfoComment(), "[A][B][2][33][c][][]");
  EXPECT_EQ(read.GetSampleCount(), 5u);
  EXPECT_EQ(read.GetSample(4), 500);

  // Without extras: odd count, data of exactly 2 x count bytes, the layout's fixed header.
  ASSERT_EQ(original.WriteWaveFile(path.c_str(), 0), 0);
  // The 60 bytes before the samples are 12 for the RIFF head, 8 + 20 for "fmt ", 8 + 4 for "fact"
  // and 8 for the head of "data". The five samples add 10.
  const Bytes bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 60u + 10);
  EXPECT_EQ(std::memcmp(&bytes[0], "RIFF", 4), 0);
  // The RIFF size leaves out its own 8-byte head: 70 - 8 = 62.
  EXPECT_EQ(bytes[4], 62);
  EXPECT_EQ(std::memcmp(&bytes[8], "WAVEfmt ", 8), 0);
  EXPECT_EQ(bytes[16], 20);
  // The rate is a four-byte little-endian field, but 16000 and the 32000 bytes per second below
  // both fit in the two low bytes.
  EXPECT_EQ(bytes[24] | bytes[25] << 8, 16000);
  EXPECT_EQ(bytes[28] | bytes[29] << 8, 32000);
  EXPECT_EQ(bytes[34], 16);
  EXPECT_EQ(std::memcmp(&bytes[40], "fact", 4), 0);
  // "fact" holds the number of samples, 5, while the size of "data" below is in bytes, 10.
  EXPECT_EQ(bytes[48], 5);
  EXPECT_EQ(std::memcmp(&bytes[52], "data", 4), 0);
  EXPECT_EQ(bytes[56], 10);
  DataSignal plain(path.c_str());
  ASSERT_TRUE(plain.IsValid());
  EXPECT_EQ(plain.GetSampleCount(), 5u);
  // The type is "wave" and no longer the "wav2" set above, because without the extras the
  // descriptor is not stored and the reader makes its own.
  EXPECT_EQ(plain.GetType(), FourCC("wave"));
}

// The distance from the zero code is multiplied up to 16 bits: by 16 for 12-bit codes, so 0 gives
// (0 - 2047) * 16 = -32752, and by 256 for 8-bit codes, so 0 gives -127 * 256 = -32512. The upper
// side is one code longer: (4095 - 2047) * 16 = 32768 does not fit a short and must become 32767.
// Codes already around 0 at full scale 32767 pass unchanged.
TEST(WaveFileTest, NarrowCodesAreScaledToSixteenBits) {
  struct Case {
    short zero, fullScale;
    short code;
    short written;
  } cases[] = {
      {2047, 4095, 2047, 0},  {2047, 4095, 0, -32752}, {2047, 4095, 4095, 32767},  // clamped, not wrapped
      {127, 255, 255, 32767}, {127, 255, 0, -32512},   {0, 32767, -32768, -32768},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    DataSignal signal;
    const short samples[] = {c.code, c.code};
    signal.InitSamples(10000, 2, samples);
    signal.SetDescriptor(FourCC("wave"), 1.0, nullptr, nullptr, c.zero, c.fullScale);
    const std::string path = PathInHome("narrow.wav");
    // Saved without extras, so the value read back is the plain 16-bit sample in the data chunk.
    ASSERT_EQ(signal.WriteWaveFile(path.c_str(), 0), 0);
    DataSignal read(path.c_str());
    ASSERT_TRUE(read.IsValid());
    EXPECT_EQ(read.GetSample(0), c.written);
  }
}

TEST(WaveFileTest, UnusableWavesAreRefused) {
  Bytes zeroChannels = WaveFile(16, 8000, Frames(4, 1, [](int i, int) { return i; }));
  zeroChannels[22] = 0;  // fmt channel count
  Bytes notPcm = WaveFile(16, 8000, Frames(4, 1, [](int i, int) { return i; }));
  // Byte 20 is the low byte of the format tag, where 1 means PCM; 3 is the tag of floating-point
  // samples.
  notPcm[20] = 3;
  Bytes countTooLarge = WaveFile(16, 8000, Frames(4, 1, [](int i, int) { return i; }),
                                 {Chunk("sdsc", [] {
                                   Bytes d;
                                   // The descriptor starts with its size and type; the zeros up to
                                   // byte 104 cover its name of 80 bytes and unit of 16, which
                                   // puts the sample count at offset 104.
                                   PutU32(d, 128);
                                   PutText(d, "wave", 4);
                                   d.resize(104, 0);
                                   PutU32(d, 5);  // more than the 4 samples held
                                   PutU32(d, 8000);
                                   d.resize(128, 0);
                                   return d;
                                 }())});
  const Bytes noData = Container("RIFF", "WAVE", {Chunk("fmt ", Bytes(16, 1))});
  for (const Bytes* bytes : std::initializer_list<const Bytes*>{&zeroChannels, &notPcm, &countTooLarge, &noData}) {
    const std::string path = PathInHome("bad.wav");
    ASSERT_TRUE(WriteFile(path, *bytes));
    DataSignal signal(path.c_str());
    EXPECT_FALSE(signal.IsValid());
    // A refused file must leave no samples behind, so a caller that tests only the data pointer
    // also sees the failure.
    EXPECT_EQ(signal.GetData(), nullptr);
  }
  // A file that cannot be opened shows the system's text, titled "Error".
  std::vector<torvi::UserMessage> shown;
  // The presenter is shared by the program, and this one refers to the local list of messages. It
  // must be put back before the list goes out of scope.
  auto previous = torvi::SetUserMessagePresenter([&](const torvi::UserMessage& m) {
    shown.push_back(m);
    return torvi::IDOK;
  });
  DataSignal signal;
  // Called on an empty signal, so the result itself can be checked; a constructor could only show
  // an invalid signal.
  EXPECT_EQ(signal.ReadWaveFile(PathInHome("absent.wav").c_str()), -1);
  // Restored before the ASSERT below, which leaves the test on failure and would otherwise skip
  // this line.
  torvi::SetUserMessagePresenter(previous);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Error");
  EXPECT_EQ(shown[0].text, std::strerror(ENOENT));
  EXPECT_EQ(shown[0].style, torvi::MB_OK | torvi::MB_ICONINFORMATION);
}

// Files from other programs pad every chunk of odd size; the suite's earlier files did not. Both
// open with their samples and, for 16-bit files, their name; a cut file is refused.
TEST(WaveFileTest, OddChunksAreReadWithOrWithoutTheirPad) {
  for (const OddChunkWave& wave : OddChunkWaves()) {
    SCOPED_TRACE(wave.name);
    const std::string path = PathInHome("odd.wav");
    ASSERT_TRUE(WriteFile(path, wave.file));
    FOURCC type = 0;
    EXPECT_EQ(DataSignal::FindSignalType(path.c_str(), &type), 2);
    DataSignal signal(path.c_str());
    ASSERT_TRUE(signal.IsValid());
    ASSERT_EQ(signal.GetSampleCount(), wave.samples.size());
    for (std::size_t i = 0; i < wave.samples.size(); ++i) EXPECT_EQ(signal.GetSample(static_cast<DWORD>(i)), wave.samples[i]);
    EXPECT_STREQ(signal.GetInfoName(), wave.bits == 16 && wave.named ? "abcd" : "");

    // A pad is at most one byte, so dropping three takes real content with it, whether the file
    // ends in a pad or not.
    Bytes cut = wave.file;
    cut.resize(cut.size() - 3);
    ASSERT_TRUE(WriteFile(path, cut));
    // The type pointer may be null when only the kind matters; 0 means that no kind was
    // recognised.
    EXPECT_EQ(DataSignal::FindSignalType(path.c_str(), nullptr), 0);
    EXPECT_FALSE(DataSignal(path.c_str()).IsValid());
  }
}

// Gives consecutive 16-bit codes, so a sample's value tells its position: with first = 2000,
// sample 1 must be 2001.
Bytes Codes(int count, int first) {
  Bytes b;
  for (int i = 0; i < count; ++i) PutU16(b, static_cast<std::uint16_t>(first + i));
  return b;
}

// An older file is recognised by the plausibility of its date: day 0 to 31, month 0 to 12, year
// from 1970. The cases sit on both sides of these limits. An index without a known type does not
// stop recognition; the kind is still 3 and the type comes back as 0.
TEST(OldFileTest, DetectionTable) {
  struct Case {
    const char* name;
    unsigned year, day, month;
    int typeIndex;
    std::size_t dataBytes;
    int expected;
    FOURCC type;
  } cases[] = {
      {"plain", 1995, 12, 5, 2, 20, 3, FourCC("wave")},
      {"day 31 month 12 year 1970", 1970, 31, 12, 1, 20, 3, FourCC("oaf ")},
      {"day and month 0", 2001, 0, 0, 6, 20, 3, FourCC("int ")},
      {"day 32", 1995, 32, 5, 2, 20, 0, 0},
      {"month 13", 1995, 12, 13, 2, 20, 0, 0},
      {"year 1969", 1969, 12, 5, 2, 20, 0, 0},
      {"unknown index", 1995, 12, 5, 9, 20, 3, 0},
      {"header alone", 1995, 12, 5, 2, 0, 3, FourCC("wave")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OldHeaderFields h;
    h.year = c.year;
    h.day = c.day;
    h.month = c.month;
    h.typeIndex = c.typeIndex;
    const std::string path = PathInHome("old.dat");
    ASSERT_TRUE(WriteFile(path, OldFile(h, Codes(static_cast<int>(c.dataBytes / 2), 2000))));
    // A marker that no entry expects: when the file is not recognised the caller's variable must
    // keep it, which differs from the type 0 of an unknown index.
    FOURCC type = 0x12345678;
    EXPECT_EQ(DataSignal::FindSignalType(path.c_str(), &type), c.expected);
    EXPECT_EQ(type, c.expected ? c.type : 0x12345678u);
  }
  const std::string shortPath = PathInHome("short.dat");
  Bytes header = OldFile(OldHeaderFields{}, {});
  // One byte short of the header. The "header alone" case above is still recognised, so the limit
  // lies exactly at the full header length.
  header.pop_back();
  ASSERT_TRUE(WriteFile(shortPath, header));
  EXPECT_EQ(DataSignal::FindSignalType(shortPath.c_str(), nullptr), 0);
  DataSignal signal;
  EXPECT_EQ(signal.ReadOldFile(shortPath.c_str()), -1);
}

// Small rates are read as kHz, so 20 becomes 20000 and 10 becomes 10000, while 10000 is taken as
// it stands. Bytes become samples two at a time, so 21 bytes give 10. For type index 8, the 400
// codes in 800 bytes give a count of 100, a quarter, and sample 1 is still the second code.
TEST(OldFileTest, TranslatesTheHeaderIntoTheRecords) {
  struct Case {
    int typeIndex;
    unsigned rate;
    std::size_t dataBytes;
    unsigned expectedRate;
    unsigned expectedCount;
  } cases[] = {{2, 20, 21, 20000, 10}, {2, 10000, 20, 10000, 10}, {8, 10, 800, 10000, 100}};
  for (const auto& c : cases) {
    // Joins index and rate into one number for the failure message, such as 200020 for the first
    // case, since two cases share index 2.
    SCOPED_TRACE(c.typeIndex * 100000 + c.rate);
    OldHeaderFields h;
    h.typeIndex = c.typeIndex;
    h.rate = c.rate;
    h.title = std::string(100, 'T');  // fills the field without a NUL
    h.unit = "volts";                 // five characters, no NUL
    Bytes data = Codes(static_cast<int>(c.dataBytes / 2), 2000);
    if (c.dataBytes % 2) data.push_back(0x55);  // trailing odd byte ignored
    const std::string path = PathInHome("old.dat");
    ASSERT_TRUE(WriteFile(path, OldFile(h, data)));
    DataSignal signal(path.c_str());
    ASSERT_TRUE(signal.IsValid());
    EXPECT_EQ(signal.GetFileType(), 3);
    EXPECT_EQ(signal.GetSamplingRate(), c.expectedRate);
    EXPECT_EQ(signal.GetSampleCount(), c.expectedCount);
    EXPECT_EQ(signal.GetSample(1), 2001);
    const SignalDescriptor& d = signal.GetDescriptor();
    EXPECT_EQ(d.rangeInteger, 2);
    // The range is held as a whole part and millionths: 2 and 500000 stand for 2.5.
    EXPECT_EQ(d.rangeMicros, 500000u);
    EXPECT_EQ(d.zeroCode, 2047);
    EXPECT_EQ(d.fullScaleCode, 4095);
    EXPECT_STREQ(d.name, "Voice");
    EXPECT_STREQ(d.unit, "volts");
    // The title of 100 characters is cut to 79, which leaves room for the closing NUL in its
    // field.
    EXPECT_EQ(std::strlen(signal.GetInfoName()), 79u);
    EXPECT_STREQ(signal.GetInfoComment(), "translated file");
    EXPECT_STREQ(signal.GetInfoSoftware(), "VORTEMALIUM");
    EXPECT_STREQ(signal.GetInfo().creationDate, "1995-05-12");
    AcqDescriptor acq;
    ASSERT_EQ(signal.GetAcqDescriptor(&acq), 1);
    EXPECT_EQ(acq.bitsPerSample, 12);
    EXPECT_EQ(acq.zeroCode, 2047);
    EXPECT_EQ(acq.recorderWord1, 1);
    EXPECT_EQ(acq.sampleCount, static_cast<LONG>(c.expectedCount));
  }
  // No data after the header: no samples, an invalid signal.
  const std::string path = PathInHome("empty.dat");
  // FindSignalType still reports kind 3 for a header alone, so a recognised kind does not promise
  // a signal with samples.
  ASSERT_TRUE(WriteFile(path, OldFile(OldHeaderFields{}, {})));
  DataSignal empty(path.c_str());
  EXPECT_FALSE(empty.IsValid());
}

}  // namespace

TEST(WaveFileTest, SignalsOfEveryWidthWrittenWithExtrasKeepTheirPhysicalValues) {
  // Each signal goes through its own WSIG file first, as the converter reads it, then through a
  // WAVE file with extras: the codes become 16-bit and the descriptor must follow them.
  struct Case {
    const char* name;
    FOURCC type;
    double range;
    short zero, fullScale;
    // The narrow cases stop one below full scale, at 4094 and 254. The top codes 4095 and 255
    // would scale to 32768 and be clamped to 32767, which shifts their value.
    std::vector<short> codes;
  } cases[] = {
      {"12-bit F0 of 112.1 Hz", FourCC("f0  "), 1000.0, 2047, 4095, {2047, 2277, 2276, 2500, 0, 4094}},
      {"8-bit pressure at 0 Pa", FourCC("pres"), 5.0, 127, 255, {127, 0, 128, 200, 254}},
      {"16-bit sound", FourCC("wave"), 2.5, 0, 32767, {0, -32768, 12345, 32767, -7}},
      {"12-bit odd range", FourCC("int "), 123.456789, 2047, 4095, {2047, 3000, 1000, 4000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataSignal original;
    original.InitSamples(10000, static_cast<unsigned>(c.codes.size()), c.codes.data());
    original.SetDescriptor(c.type, c.range, "u", "channel", c.zero, c.fullScale);
    const std::string wsig = PathInHome("width.wsg");
    ASSERT_EQ(original.WriteWSIGFile(wsig.c_str()), 0);
    // The values are compared with this stored signal and not with the one in memory, so what the
    // WSIG file does to the range is not counted against the WAVE file.
    DataSignal stored(wsig.c_str());
    ASSERT_TRUE(stored.IsValid());
    const std::string wave = PathInHome("width.wav");
    ASSERT_EQ(stored.WriteWaveFile(wave.c_str(), 1), 0);
    DataSignal read(wave.c_str());
    ASSERT_TRUE(read.IsValid());
    ASSERT_EQ(read.GetSampleCount(), c.codes.size());
    // The written codes lie around 0, so the descriptor's zero must move there too, from 2047 or
    // 127 in the narrow cases.
    EXPECT_EQ(read.GetZero(), 0);
    for (unsigned i = 0; i < c.codes.size(); ++i) {
      // The tolerance follows the range: 0.01 for a range of 1000, where one step of a 12-bit code
      // is about 1000 / 2048 = 0.49.
      EXPECT_NEAR(read.GetValue(i), stored.GetValue(i), 1e-5 * c.range) << "code " << c.codes[i];
    }
    float low = 0, high = 0, readLow = 0, readHigh = 0;
    stored.GetValueRange(&low, &high);
    read.GetValueRange(&readLow, &readHigh);
    EXPECT_NEAR(readLow, low, 1e-5 * c.range);
    EXPECT_NEAR(readHigh, high, 1e-5 * c.range);
  }
}

TEST(WaveFileTest, AContainerNamedLikeAChunkIsNeverReadAsData) {
  // "data" and "fmt " as list types of LIST containers: no chunk to read samples from.
  const Bytes format = [] {
    Bytes f;
    PutU16(f, 1);
    PutU16(f, 1);
    PutU32(f, 8000);
    PutU32(f, 16000);
    PutU16(f, 2);
    PutU16(f, 16);
    return f;
  }();
  // 16 bytes make the 8 samples that the descriptor below announces and the valid cases expect.
  const Bytes samples(16, 1);
  SignalDescriptor d;
  d.size = SignalDescriptor::kSize;
  d.type = FourCC("wave");
  d.sampleCount = 8;
  d.samplingRate = 8000;
  d.fullScaleCode = 32767;
  d.rangeInteger = 1;
  Bytes descriptor;
  EncodeRecord(d, descriptor);
  // Both lists carry usable bytes in an inner "abcd" chunk, so a reader that matched the list type
  // by mistake would find something to read and open the file.
  const Bytes listData = Container("LIST", "data", {Chunk("abcd", samples)});
  const Bytes listFormat = Container("LIST", "fmt ", {Chunk("abcd", format)});
  struct Case {
    const char* name;
    Bytes file;
    bool valid;
  } cases[] = {
      {"data as a LIST", Container("RIFF", "WAVE", {Chunk("fmt ", format), listData}), false},
      {"fmt as a LIST", Container("RIFF", "WAVE", {listFormat, Chunk("data", samples)}), false},
      {"the real chunks after the lists", Container("RIFF", "WAVE", {listFormat, listData, Chunk("fmt ", format), Chunk("data", samples)}), true},
      {"WSIG data as a LIST", Container("RIFF", "WSIG", {Chunk("sdsc", descriptor), listData}), false},
      {"WSIG data after the list", Container("RIFF", "WSIG", {Chunk("sdsc", descriptor), listData, Chunk("data", samples)}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The WSIG cases use the .wav name too; the content decides how a file is read, not its
    // extension.
    const std::string path = PathInHome("lists.wav");
    ASSERT_TRUE(WriteFile(path, c.file));
    DataSignal read(path.c_str());
    EXPECT_EQ(read.IsValid(), c.valid);
    if (c.valid) {
      EXPECT_EQ(read.GetSampleCount(), 8u);
    }
  }
}
