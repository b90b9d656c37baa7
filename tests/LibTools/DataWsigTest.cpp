// The editor's WSIG files and descriptors: the records read from short and foreign chunks, the
// comment that never refuses a file, the zero-code shift, and what each source is described as.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DataWsig.h"
#include "EditorBoxes.h"
#include "FileIo.h"
#include "LastError.h"
#include "TestHome.h"
#include "EditorFiles.h"
#include "WsigFixtures.h"

using chunkel::DataSignalBase;
using chunkel::DataWsig;
using chunkel::test::RecordedBoxes;
using chunkel::test::PathOf;
using chunkel::test::Samples16;
using chunkel::test::SamplesOf;
using chunkel::test::Written;
namespace t = torvi::test;

namespace {

// The library's own descriptor types, not the signal data's of the same names.
using chunkel::AcqDescriptor;
using chunkel::SignalDescriptor;

// The defaults describe a valid signal of three samples, so a test changes just what it needs.
// Rows also fill it by position, Sdsc({3, 0}) being count 3 and rate 0, so the order of the
// members must stay.
struct SdscFields {
  unsigned count = 3;
  unsigned rate = 8000;
  int maximum = 300;
  int minimum = -200;
  int fullScale = 32767;
  int zero = 0;
};

// Lays out the 128-byte record: 4 + 4 + 80 + 16 bytes up to the unit, then count and rate, four
// 16-bit codes and the range in two parts. The tests cut this record by offset, so a change in the
// order moves their meaning.
t::Bytes Sdsc(const SdscFields& f) {
  t::Bytes b;
  t::PutU32(b, 128);
  t::PutText(b, "f0  ", 4);
  t::PutText(b, "Pitch", 80);
  t::PutText(b, "Hz", 16);
  t::PutU32(b, f.count);
  t::PutU32(b, f.rate);
  for (int v : {f.maximum, f.minimum, f.fullScale, f.zero}) t::PutU16(b, static_cast<std::uint32_t>(v));
  // The range is split into a whole part and millionths: 2 and 500000 make the 2.5 that GetScale
  // returns.
  t::PutU32(b, 2);
  t::PutU32(b, 500000);
  return b;
}

// The fixed INAM text comes back as speaker field 5 when a comma comment is recognised.
t::Bytes Info(const std::string& comment) {
  return t::Container("LIST", "INFO", {t::StringChunk("INAM", "Take 1"), t::StringChunk("ICMT", comment)});
}

// Keeps the children in the order given and adds none, so a test leaves a chunk out simply by not
// listing it.
t::Bytes Wsig(std::initializer_list<t::Bytes> children) { return t::Container("RIFF", "WSIG", children); }

// A record is read from whatever length its chunk has: a missing 'adsc' leaves the default
// descriptor, one longer than the record is read up to the record's end, and what a short chunk
// lacks counts as 0.
TEST(DataWsigTest, ReadsTheRecordsWithinTheirChunks) {
  RecordedBoxes boxes;
  // Encodes the record through the library and then copies it into the fixtures' byte type. The
  // values are set apart from the defaults, so a chunk that was ignored would show.
  const t::Bytes adsc36 = [] {
    AcqDescriptor a;
    a.channels = 2;
    a.sampleCount = 6;
    a.samplingRate = 16000;
    a.bitsPerSample = 16;
    a.maximumCode = 32767;
    a.minimumCode = -32768;
    a.word1 = 3;
    std::vector<BYTE> b;
    chunkel::EncodeRecord(a, b);
    return t::Bytes(b.begin(), b.end());
  }();
  // Pins the record's length, on which the longer row depends: that one is padded to 60 bytes and
  // must decode just like the first 36.
  ASSERT_EQ(adsc36.size(), 36u);
  struct Case {
    const char* name;
    t::Bytes file;
    AcqDescriptor acq;
  } cases[] = {
      {"no adsc", Wsig({t::Chunk("sdsc", Sdsc({})), Info("x"), t::Chunk("data", Samples16({1, 2, 3}))}), AcqDescriptor{}},
      {"36-byte adsc", Wsig({t::Chunk("sdsc", Sdsc({})), t::Chunk("adsc", adsc36), Info("x"), t::Chunk("data", Samples16({1, 2, 3}))}),
       chunkel::DecodeAcqDescriptor(adsc36.data(), adsc36.size())},
      {"a longer adsc is cut", Wsig({t::Chunk("sdsc", Sdsc({})), t::Chunk("adsc", [&] { t::Bytes b = adsc36; b.resize(60, 9); return b; }()),
                                     Info("x"), t::Chunk("data", Samples16({1, 2, 3}))}),
       chunkel::DecodeAcqDescriptor(adsc36.data(), adsc36.size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataWsig wsig(Written("case.sig", c.file).c_str(), 1);
    ASSERT_TRUE(wsig.IsValid());
    const AcqDescriptor& a = wsig.GetAcqDescriptor();
    EXPECT_EQ(a.size, c.acq.size);
    EXPECT_EQ(a.channels, c.acq.channels);
    EXPECT_EQ(a.sampleCount, c.acq.sampleCount);
    EXPECT_EQ(a.samplingRate, c.acq.samplingRate);
    EXPECT_EQ(a.word1, c.acq.word1);
    EXPECT_EQ(a.maximumCode, c.acq.maximumCode);
    EXPECT_EQ(SamplesOf(wsig), (std::vector<short>{1, 2, 3}));
    EXPECT_EQ(wsig.GetType(), FourCC("f0  "));
    EXPECT_EQ(wsig.GetDescription(), "Pitch");
    EXPECT_EQ(wsig.GetUnit(), "Hz");
    EXPECT_FLOAT_EQ(wsig.GetScale(), 2.5f);
    EXPECT_FLOAT_EQ(wsig.GetRange(), 32767.0f);
  }
  // A short 'sdsc' leaves the rest 0: no rate, invalid data. A short 'data' leaves samples 0.
  const t::Bytes sdsc = Sdsc({});
  // 108 bytes end right after the sample count, at 104 + 4. The rate that would follow is
  // therefore 0, and that is what makes the signal invalid.
  DataWsig shortSdsc(Written("short.sig", Wsig({t::Chunk("sdsc", t::Bytes(sdsc.begin(), sdsc.begin() + 108)), Info("x"),
                                                t::Chunk("data", Samples16({1, 2, 3}))})).c_str(), 1);
  EXPECT_FALSE(shortSdsc.IsValid());
  EXPECT_EQ(boxes.Count(), 1u);
  // The message for the cut 'sdsc' was expected; clearing it lets the last check show that a short
  // 'data' gives none.
  boxes.Clear();
  DataWsig shortData(Written("short.sig", Wsig({t::Chunk("sdsc", Sdsc({})), Info("x"), t::Chunk("data", Samples16({7}))})).c_str(), 1);
  ASSERT_TRUE(shortData.IsValid());
  // The count of 3 comes from 'sdsc', not from the size of 'data', so the two samples the file
  // lacks are filled with 0.
  EXPECT_EQ(SamplesOf(shortData), (std::vector<short>{7, 0, 0}));
  EXPECT_EQ(boxes.Count(), 0u);
}

// Each row lacks one chunk or has one impossible value. Even the INFO list is required, though the
// text of its comment can be anything.
TEST(DataWsigTest, RefusesFilesWithoutTheirRequiredChunks) {
  SdscFields huge;
  // At 2 bytes each, this many samples would need nearly 4 GB, while the file holds a single one.
  // A small shortage is filled with zeros, but a count like this must be refused.
  huge.count = 0x7FFFFFFF;
  const struct Case {
    const char* name;
    t::Bytes file;
  } cases[] = {
      {"no sdsc", Wsig({Info("x"), t::Chunk("data", Samples16({1, 2, 3}))})},
      {"no data", Wsig({t::Chunk("sdsc", Sdsc({})), Info("x")})},
      {"no INFO", Wsig({t::Chunk("sdsc", Sdsc({})), t::Chunk("data", Samples16({1, 2, 3}))})},
      {"count 0", Wsig({t::Chunk("sdsc", Sdsc({0})), Info("x"), t::Chunk("data", Samples16({1}))})},
      {"rate 0", Wsig({t::Chunk("sdsc", Sdsc({3, 0})), Info("x"), t::Chunk("data", Samples16({1, 2, 3}))})},
      {"a count no file of this size holds", Wsig({t::Chunk("sdsc", Sdsc(huge)), Info("x"), t::Chunk("data", Samples16({1}))})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedBoxes boxes;
    DataWsig wsig;
    EXPECT_EQ(wsig.Open(Written("bad.sig", c.file).c_str(), 1), 0);
    EXPECT_FALSE(wsig.IsValid());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Text(0), torvi::SystemErrorText(torvi::ERROR_INVALID_DATA));
  }
}

// The comment is free text that may happen to hold speaker fields. If it fits neither known form,
// the file still loads without a message, the text is kept as it is and HasSpeakerFields is false.
TEST(DataWsigTest, TheCommentNeverRefusesAFile) {
  struct Case {
    const char* comment;
    // Given in the order of GetSpeakerField. Seven bracketed items map straight across. The form
    // with four comma items crosses over: in "DOE, John, 40, 1" the fourth item becomes field 2
    // and the third field 3. Five or six comma items, or three, are not taken as fields.
    std::vector<std::string> fields;  // empty: no speaker fields
  } cases[] = {
      {"DOE, John, 40, 1", {"DOE", "John", "1", "40", "", "Take 1", ""}},
      {"[DOE][John][2][33][vowel a][note][k]", {"DOE", "John", "2", "33", "vowel a", "note", "k"}},
      {"sustained vowel, loud", {}},
      {"DOE,JOHN,M,45,seed", {}},
      {"a, b, c, d, e, f", {}},
      {"[a bracket] that is free text", {}},
      {"two, commas, here", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    RecordedBoxes boxes;
    DataWsig wsig(Written("c.sig", Wsig({t::Chunk("sdsc", Sdsc({})), Info(c.comment), t::Chunk("data", Samples16({1, 2, 3}))})).c_str(), 1);
    ASSERT_TRUE(wsig.IsValid());
    // The raw comment must survive even when fields were taken from it.
    EXPECT_EQ(wsig.GetComment(), c.comment);
    EXPECT_EQ(wsig.HasSpeakerFields(), !c.fields.empty());
    // Does nothing for the free-text rows, whose list is empty; for them the check above is the
    // whole test.
    for (std::size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(wsig.GetSpeakerField(static_cast<int>(i)), c.fields[i]) << i;
    EXPECT_EQ(boxes.Count(), 0u);
  }
}

// Loading subtracts the zero code from the samples and from the descriptor's codes alike, so later
// code can take 0 as the centre. Shifting one without the other would change the physical values.
TEST(DataWsigTest, ANonZeroZeroCodeCentresTheSamplesAndSaturates) {
  SdscFields f;
  f.count = 4;
  f.zero = 2048;
  f.fullScale = 4095;
  f.maximum = 4095;
  f.minimum = 0;
  DataWsig wsig(Written("z.sig", Wsig({t::Chunk("sdsc", Sdsc(f)), Info("x"), t::Chunk("data", Samples16({2048, 4095, 0, -32000}))})).c_str(), 1);
  ASSERT_TRUE(wsig.IsValid());
  // With a zero code of 2048, 4095 becomes 2047 and 0 becomes -2048. The last sample would be
  // -32000 - 2048 = -34048, below the 16-bit range, and stops at -32768 instead of wrapping to a
  // positive value.
  EXPECT_EQ(SamplesOf(wsig), (std::vector<short>{0, 2047, -2048, -32768}));
  EXPECT_EQ(wsig.GetZero(), 0);
  const SignalDescriptor& d = wsig.GetSignalDescriptor();
  EXPECT_EQ(d.zeroCode, 0);
  EXPECT_EQ(d.fullScaleCode, 2047);
  EXPECT_EQ(d.maximumCode, 2047);
  EXPECT_EQ(d.minimumCode, -2048);
  // Sample 1 now equals the shifted full scale of 2047, so it stands for the whole range of 2.5.
  EXPECT_FLOAT_EQ(wsig.GetValue(1), 2.5f) << "full scale keeps its physical value";
  EXPECT_EQ(wsig.GetBits(), 12);
}

// The width comes from the distance between full scale and zero code, plus a bit for the sign:
// 4095 - 2047 = 2048, or 2 to the 11th, gives 12, and 255 - 127 = 128 gives 8. A distance of 0 or
// below says nothing about the width, and the answer is then 16.
TEST(DataWsigTest, BitsFollowTheFullScaleAboveTheZeroCode) {
  struct Case {
    short fullScale, zero;
    int bits;
  } cases[] = {{32767, 0, 16}, {4095, 2047, 12}, {255, 127, 8}, {0, 0, 16}, {100, 200, 16}};
  for (const Case& c : cases) {
    DataWsig wsig;
    SignalDescriptor d;
    d.fullScaleCode = c.fullScale;
    d.zeroCode = c.zero;
    wsig.SetSignalDescriptor(d);
    EXPECT_EQ(wsig.GetBits(), c.bits) << c.fullScale << "/" << c.zero;
  }
}

// Goes through text, WAVE and old files in turn. One recorder spans them all, so a message from
// any source fails the last check.
TEST(DataWsigTest, DescribesEachSource) {
  RecordedBoxes boxes;
  // A text file: its description becomes the 'sdsc' name, its unit does not follow.
  const std::string text = "OAF \tMouth flow\tUNIT\tdm3/s\tSAMPLINGRATE\t2000\tNSAMPLES\t3\tDATAFORMAT\tinteger_data\r\n1\r\n2\r\n3\r\n";
  DataWsig fromText;
  // The format is named before Open, so the file is read as integer text.
  fromText.SetFileFormat(DataSignalBase::kTextInt);
  ASSERT_EQ(fromText.Open(Written("flow.txt", text).c_str(), 1), 1);
  EXPECT_EQ(fromText.GetUnit(), "dm3/s");
  const SignalDescriptor& d = fromText.GetSignalDescriptor();
  EXPECT_STREQ(d.name, "Mouth flow");
  EXPECT_STREQ(d.unit, "");
  EXPECT_EQ(d.sampleCount, 3u);
  EXPECT_EQ(d.samplingRate, 2000u);
  EXPECT_EQ(d.fullScaleCode, 32767);
  EXPECT_EQ(fromText.GetAcqDescriptor().bitsPerSample, 16);
  // A negative header rate is no rate.
  std::string negative = text;
  negative.replace(negative.find("2000"), 4, "-2000");
  DataWsig withoutRate;
  withoutRate.SetFileFormat(DataSignalBase::kTextInt);
  // Opening succeeds although the rate is unusable: the return value alone does not tell whether
  // the signal can be used, IsValid does.
  ASSERT_EQ(withoutRate.Open(Written("negative.txt", negative).c_str(), 1), 1);
  EXPECT_FALSE(withoutRate.IsValid());
  EXPECT_EQ(withoutRate.GetSignalDescriptor().samplingRate, 0u);

  // An 8-bit WAVE: described by its byte codes without samples, as 16-bit with them.
  const std::string wave8 = Written("eight.wav", t::WaveFile(8, 8000, {{128}, {200}, {10}}));
  // Without samples the descriptor speaks of the codes in the file, 0 to 255 around 127. Loading
  // converts the samples, so the same file is then described with 16 bits and a full scale of
  // 32767.
  DataWsig header(wave8.c_str(), 0);
  EXPECT_EQ(header.GetAcqDescriptor().bitsPerSample, 8);
  EXPECT_EQ(header.GetSignalDescriptor().fullScaleCode, 255);
  EXPECT_EQ(header.GetSignalDescriptor().zeroCode, 127);
  EXPECT_STREQ(header.GetSignalDescriptor().name, "SOUND");
  DataWsig loaded(wave8.c_str(), 1);
  ASSERT_TRUE(loaded.IsValid());
  EXPECT_EQ(loaded.GetAcqDescriptor().bitsPerSample, 16);
  EXPECT_EQ(loaded.GetSignalDescriptor().fullScaleCode, 32767);
  // Taken from the file's codes: (200 - 128) * 256 = 18432 and (10 - 128) * 256 = -30208.
  EXPECT_EQ(SamplesOf(loaded), (std::vector<short>{0, 72 * 256, -118 * 256}));

  // An old single-channel file: its header's codes, shifted to zero, and its range split.
  t::OldHeaderFields old;
  old.range = 2.5f;
  DataWsig fromOld(Written("old.dat", t::OldFile(old, Samples16({2047, 4095}))).c_str(), 1);
  ASSERT_TRUE(fromOld.IsValid());
  const SignalDescriptor& o = fromOld.GetSignalDescriptor();
  // No format was set and the name ends in .dat, yet the old layout is recognised on opening.
  EXPECT_EQ(fromOld.GetFileFormat(), DataSignalBase::kOldFile);
  EXPECT_STREQ(o.unit, "V");
  EXPECT_EQ(o.zeroCode, 0);
  EXPECT_EQ(o.fullScaleCode, 2048);
  // The single float of the old header, 2.5, is split into the two integers that the descriptor
  // stores.
  EXPECT_EQ(o.rangeInteger, 2);
  EXPECT_EQ(o.rangeMillionths, 500000u);
  EXPECT_EQ(fromOld.GetAcqDescriptor().word1, 1);
  EXPECT_EQ(fromOld.GetBits(), 12);
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
}

// Saving has two sides: a signal nobody has described gets its descriptors on the way out, while
// one that was read keeps those it came with.
TEST(DataWsigTest, WritesTheStoredDescriptorsAndDescribesAnUndescribedSignal) {
  RecordedBoxes boxes;
  const short values[] = {10, -20, 30, -40, 50};
  DataWsig raw;
  ASSERT_EQ(raw.SetSamples(4000, 5, values), 1);
  raw.SetDescription("Raw take");
  // SetSamples leaves the descriptor empty, so its count can't be trusted before a save; GetCount
  // is a different value.
  EXPECT_EQ(raw.GetSignalDescriptor().sampleCount, 0u) << "a new signal is not described";
  const std::string path = PathOf("raw.sig");
  ASSERT_EQ(raw.Save(path.c_str(), DataSignalBase::kWsig, 0), 1);
  DataWsig back(path.c_str(), 1);
  ASSERT_TRUE(back.IsValid());
  EXPECT_EQ(SamplesOf(back), std::vector<short>(values, values + 5));
  EXPECT_EQ(back.GetRate(), 4000);
  EXPECT_EQ(back.GetDescription(), "Raw take");
  EXPECT_EQ(back.GetSoftware(), raw.GetSoftware());
  EXPECT_EQ(back.GetCreationDate().size(), 10u) << "dd/mm/yyyy";
  // The file written from an undescribed signal carries an 'adsc' record of the full 36 bytes.
  EXPECT_EQ(back.GetAcqDescriptor().size, 36u);

  // What is read is written as it is: the golden file's 32-byte 'adsc' goes back byte for byte.
  DataWsig golden(Written("golden.sig", t::GoldenWsig()).c_str(), 1);
  ASSERT_TRUE(golden.IsValid());
  const std::string copy = PathOf("copy.sig");
  ASSERT_EQ(golden.WriteWsig(copy.c_str()), 1);
  const t::Bytes written = t::ReadFile(copy);
  const t::Bytes original = t::GoldenWsig();
  // 'sdsc' at 12, then the 'adsc' header at 148 and its bytes at 156: 36 now, the last 4 zero.
  ASSERT_GE(written.size(), 192u);
  // The comparison starts after the 12-byte RIFF header, whose size field may differ because the
  // 'adsc' chunk has grown. The 8-byte header and 128-byte record of 'sdsc' end at 12 + 136 = 148.
  EXPECT_TRUE(std::equal(original.begin() + 12, original.begin() + 148, written.begin() + 12));
  EXPECT_EQ(std::string(written.begin() + 148, written.begin() + 152), "adsc");
  EXPECT_EQ(written[152], 36);
  // Stops at 188 because the original record has 32 bytes; past that point the two files no longer
  // line up.
  EXPECT_TRUE(std::equal(original.begin() + 156, original.begin() + 188, written.begin() + 156));
  EXPECT_EQ(t::Bytes(written.begin() + 188, written.begin() + 192), t::Bytes(4, 0));
  EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
