// The editor's raw, text, tape track and old single-channel files: what each reader takes from
// the bytes, what each writer leaves on the disk, and the one box each failure shows.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "DataRichSignal.h"
#include "EditorBoxes.h"
#include "FileIo.h"
#include "LastError.h"
#include "ProgramName.h"
#include "TestHome.h"
#include "EditorFiles.h"
#include "WsigFixtures.h"

using chunkel::DataRichSignal;
using chunkel::DataSignalBase;
using chunkel::test::RecordedBoxes;
using chunkel::test::PathOf;
using chunkel::test::Samples16;
using chunkel::test::SamplesOf;
using chunkel::test::Written;
namespace io = torvi::io;
namespace t = torvi::test;

namespace {

// Looks the expected text up by its code instead of spelling it out, so the checks hold whatever
// wording the lookup gives.
std::string SystemText(DWORD code) { return torvi::SystemErrorText(code); }

TEST(RawFileTest, ReadsAndWritesEachEncoding) {
  RecordedBoxes boxes;
  DataSignalBase signal;
  ASSERT_EQ(signal.ReadRaw(Written("odd.raw", t::Bytes{1, 0, 2, 0, 3, 0, 9}).c_str(), DataSignalBase::kRawIntel, 1), 1);
  EXPECT_EQ(SamplesOf(signal), (std::vector<short>{1, 2, 3})) << "the odd last byte is ignored";
  // Signed bytes, each the high byte of a sample, as the 8-bit WAVE reader scales its bytes.
  ASSERT_EQ(signal.ReadRaw(Written("byte.raw", t::Bytes{0xFF, 0, 0x7F, 0x80}).c_str(), DataSignalBase::kRaw8, 1), 1);
  // Each byte is taken as signed and multiplied by 256: 0xFF is -1 and gives -256, 0x7F gives 127
  // * 256 = 32512, and 0x80 gives -128 * 256 = -32768.
  EXPECT_EQ(SamplesOf(signal), (std::vector<short>{-256, 0, 32512, -32768}));
  ASSERT_EQ(signal.ReadRaw(Written("moto.raw", t::Bytes{0x01, 0x02, 0xFF, 0xFE}).c_str(), DataSignalBase::kRawMotorola, 1), 1);
  // The high byte comes first here: 0xFF, 0xFE make 0xFFFE, which is -2 as a signed 16-bit value.
  EXPECT_EQ(SamplesOf(signal), (std::vector<short>{0x0102, -2}));
  // The recorder has been listening since the start of the test, so the three good reads must stay
  // silent for the empty file's box to be number 0.
  EXPECT_EQ(boxes.Count(), 0u);

  EXPECT_EQ(signal.ReadRaw(Written("empty.raw", t::Bytes{}).c_str(), DataSignalBase::kRawIntel, 1), 0);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Text(0), "Empty File");
  EXPECT_EQ(boxes.Shown()[0].caption, torvi::ProgramName()) << "captioned with the program's name";

  const short values[] = {300, -2, 0x0102};
  ASSERT_EQ(signal.SetSamples(8000, 3, values), 1);
  const std::string path = PathOf("out.raw");
  // 8 bits keep each sample's nearest high byte (a half up), held within the byte.
  const short wide[] = {300, -2, 0x0180, -32768, 32767, -129, 0x017F};
  ASSERT_EQ(signal.SetSamples(8000, 7, wide), 1);
  ASSERT_EQ(signal.WriteRaw(path.c_str(), DataSignalBase::kRaw8), 1);
  // The results fit adding 128, dividing by 256 rounding down, then clamping. 300 gives 428 / 256
  // = 1, 0x0180 (384) gives 512 / 256 = 2, while 0x017F (383) gives 511 / 256, still 1. -129 gives
  // -1 / 256, which rounds down to -1 (0xFF). 32767 would reach 128 and is held at 0x7F.
  EXPECT_EQ(t::ReadFile(path), (t::Bytes{0x01, 0x00, 0x02, 0x80, 0x7F, 0xFF, 0x01}));
  ASSERT_EQ(signal.SetSamples(8000, 3, values), 1);
  ASSERT_EQ(signal.WriteRaw(path.c_str(), DataSignalBase::kRawMotorola), 1);
  // 300 is 0x012C, so it leaves as 01 2C here and as 2C 01 in the Intel file below. The seven
  // bytes of the earlier 8-bit write are replaced as a whole: comparing the entire file would show
  // a leftover tail.
  EXPECT_EQ(t::ReadFile(path), (t::Bytes{0x01, 0x2C, 0xFF, 0xFE, 0x01, 0x02}));
  ASSERT_EQ(signal.WriteRaw(path.c_str(), DataSignalBase::kRawIntel), 1);
  EXPECT_EQ(t::ReadFile(path), (t::Bytes{0x2C, 0x01, 0xFE, 0xFF, 0x02, 0x01}));
  EXPECT_EQ(signal.GetRate(), 8000) << "the rate is not touched";
}

// Builds the signal the text tests write out. The caller owns the returned object and wraps it in
// a unique_ptr. The description carries a tab on purpose, because tabs separate the header's
// fields. The loop indexes the array by the enum, so the array needs at least kInfoCount entries,
// in the order of InfoIndex.
DataRichSignal* FilledSignal(const std::vector<short>& samples) {
  auto* signal = new DataRichSignal;
  signal->SetSamples(22050, static_cast<DWORD>(samples.size()), samples.data());
  signal->SetDescription("Voice\ttab");
  signal->SetUnit("Pa");
  const char* values[] = {"name", "14/12/2026", "copyright", "software", "", "location",
                          "keywords", "subject", "medium", "source", "form", "technician"};
  for (int i = 0; i < DataRichSignal::kInfoCount; ++i) signal->SetInfo(static_cast<DataRichSignal::InfoIndex>(i), values[i]);
  return signal;
}

TEST(TextFileTest, IntegerFileRoundTripsWithItsHeader) {
  RecordedBoxes boxes;
  const std::vector<short> samples = {0, 1, -1, 32767, -32768, 1234};
  // The first comment pushes the header line past 2000 characters, so a reader with a short line
  // buffer would lose what follows. The second has commas, which must survive although the float
  // reader takes a comma as a decimal point.
  for (const std::string& comment : {std::string(2000, 'c'), std::string("one, two, three")}) {
    std::unique_ptr<DataRichSignal> signal(FilledSignal(samples));
    signal->SetComment(comment);
    const std::string path = PathOf("int.txt");
    ASSERT_EQ(signal->Write(path.c_str(), DataSignalBase::kTextInt), 1);

    DataRichSignal read(path.c_str());
    // No format was passed to the constructor, so this one was worked out from the file itself.
    EXPECT_EQ(read.GetFileFormat(), DataSignalBase::kTextInt);
    EXPECT_EQ(SamplesOf(read), samples);
    EXPECT_EQ(read.GetRate(), 22050);
    EXPECT_EQ(read.GetCount(), samples.size());
    EXPECT_EQ(read.GetType(), FourCC("wave")) << "written in upper case, read as the table's code";
    EXPECT_EQ(read.GetDescription(), "Voice tab") << "a tab inside a field becomes a blank";
    EXPECT_EQ(read.GetUnit(), "Pa");
    for (int i = 0; i < DataRichSignal::kInfoCount; ++i) {
      const auto index = static_cast<DataRichSignal::InfoIndex>(i);
      EXPECT_EQ(read.GetInfo(index), signal->GetInfo(index)) << "INFO string " << i;
    }
    EXPECT_FALSE(read.HasSpeakerFields());
    const std::string text(reinterpret_cast<const char*>(t::ReadFile(path).data()), t::ReadFile(path).size());
    EXPECT_EQ(text.find("SPEAKER_GENDER"), std::string::npos);
    // 1234 is the last sample, so finding it between two line ends also shows that the last line
    // of the file is closed by CR LF.
    EXPECT_NE(text.find("\r\n1234\r\n"), std::string::npos) << "CR LF line ends";
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // "starts with" check.
    EXPECT_EQ(text.rfind("WAVE\tVoice tab\t", 0), 0u) << "the type field holds the code upper-cased";
  }
  // The streamed text is evaluated only when the check fails, so asking for box 0 does no harm
  // when there is none.
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
}

TEST(TextFileTest, SpeakerItemsTravelInTheHeader) {
  std::unique_ptr<DataRichSignal> signal(FilledSignal({1, 2}));
  signal->SetComment("[Doe][John][1][40][vowel a][note][k1]");
  const std::string path = PathOf("speaker.txt");
  ASSERT_EQ(signal->Write(path.c_str(), DataSignalBase::kTextInt), 1);
  DataRichSignal read(path.c_str());
  // The third item, the speaker's gender, was written as the code 1 and comes back as the letter
  // M; the other six items return unchanged.
  EXPECT_EQ(read.GetComment(), "[Doe][John][M][40][vowel a][note][k1]");
  // FilledSignal filled the INFO strings, yet the keywords are empty after a round trip with
  // speaker items. Without such items, as in the test above, the INFO strings all come back.
  EXPECT_EQ(read.GetKeywords(), "");
  EXPECT_EQ(read.GetSpeakerField(DataRichSignal::kSpeakerGender), "M");
}

TEST(TextFileTest, FloatFileIsScaledToItsLargestValue) {
  RecordedBoxes boxes;
  const std::string file = "0.5\n-1.0\n";
  DataSignalBase signal;
  ASSERT_EQ(signal.Read(Written("float.txt", file).c_str(), DataSignalBase::kTextFloat, 1), 1);
  EXPECT_FLOAT_EQ(signal.GetScale(), 1.0f);
  // The scale is the largest magnitude, here 1.0 from the negative value. 0.5 / 1.0 * 32767 =
  // 16383.5 is cut to 16383, not rounded up. The comma file below gives the same samples, since
  // 0.25 / 0.5 is the same ratio.
  EXPECT_EQ(SamplesOf(signal), (std::vector<short>{16383, -32767}));
  ASSERT_EQ(signal.Read(Written("comma.txt", "0,25\r\n-0,5\r\n").c_str(), DataSignalBase::kTextFloat, 1), 1);
  EXPECT_FLOAT_EQ(signal.GetScale(), 0.5f);
  EXPECT_EQ(SamplesOf(signal), (std::vector<short>{16383, -32767}));
  ASSERT_EQ(signal.Read(Written("zeros.txt", "0\n0.0\n").c_str(), DataSignalBase::kTextFloat, 1), 1);
  EXPECT_FLOAT_EQ(signal.GetScale(), 1.0f) << "all zeros keep the unit scale";
  EXPECT_EQ(SamplesOf(signal), (std::vector<short>{0, 0}));

  // Written and read in the C locale whatever the process locale.
  const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR", "nl_NL.UTF-8"};
  // Kept as a copy, because a later setlocale call may overwrite the string this pointer refers
  // to.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* found = nullptr;
  for (const char* l : locales) {
    // A null result means the locale is not installed and leaves the current one in force; the
    // first success stays set for the read and write below.
    if (std::setlocale(LC_ALL, l)) {
      found = l;
      break;
    }
  }
  // Nothing needs restoring on this way out, as no setlocale call has changed the locale.
  if (!found) GTEST_SKIP() << "no comma-decimal locale on this machine";
  DataSignalBase local;
  // The results are held in variables and asserted only after the locale is restored. An ASSERT
  // placed here would return from the test on failure and leave the comma locale set for the tests
  // that follow.
  const bool read = local.Read(Written("float2.txt", file).c_str(), DataSignalBase::kTextFloat, 1) == 1;
  const bool written = local.WriteText(PathOf("float3.txt").c_str(), DataSignalBase::kTextFloat) == 1;
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(read && written);
  EXPECT_EQ(SamplesOf(local), (std::vector<short>{16383, -32767}));
  const t::Bytes out = t::ReadFile(PathOf("float3.txt"));
  // 16383 / 32767 is 0.499985 to six places, so the half lost when reading shows in the output. A
  // comma here would mean that the process locale had leaked into the writer.
  EXPECT_EQ(std::string(out.begin(), out.end()), "0.499985\r\n-1.000000\r\n");
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST(TextFileTest, CountsOverflowsAndShortFiles) {
  RecordedBoxes boxes;
  DataSignalBase signal;
  ASSERT_EQ(signal.Read(Written("over.txt", "40000\n1\n").c_str(), DataSignalBase::kTextInt, 1), 1);
  // The value wraps to 16 bits, 40000 - 65536 = -25536. The read still succeeds, and the box is
  // only a warning.
  EXPECT_EQ(SamplesOf(signal), (std::vector<short>{-25536, 1}));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Text(0), "Data Overflow (exceed signed 16 bits resolution)");
  boxes.Clear();

  ASSERT_EQ(signal.Read(Written("five.txt", "1\n2\n3\n4\n5\n").c_str(), DataSignalBase::kTextInt, 1), 1);
  EXPECT_EQ(signal.GetCount(), 5u);
  // The last line has no line end and must still count as the fifth sample.
  ASSERT_EQ(signal.Read(Written("crlf.txt", "1\r\n2\r\n3\r\n4\r\n5").c_str(), DataSignalBase::kTextInt, 1), 1);
  EXPECT_EQ(SamplesOf(signal), (std::vector<short>{1, 2, 3, 4, 5})) << "CR LF and LF read alike";
  EXPECT_EQ(signal.Read(Written("words.txt", "no\nnumbers\n").c_str(), DataSignalBase::kTextInt, 1), 0);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Text(0), "No numeric data available.");
  boxes.Clear();

  // Names and values alternate between tabs. The two tabs after UNIT enclose an empty value, which
  // has to count as a field or the later names would shift. The line stops after NSAMPLES so that
  // each case can add its own count.
  const std::string header = "WAVE\td\tUNIT\t\tSAMPLINGRATE\t100\tNSAMPLES\t";
  DataRichSignal rich;
  ASSERT_EQ(rich.ReadTextFile(Written("short.txt", header + "10\tDATAFORMAT\tinteger_data\n7\n8\n9\n").c_str(),
                              DataSignalBase::kTextInt, 1), 1);
  // The header promises ten samples and the file holds three: the read succeeds, and the remaining
  // seven are zero.
  EXPECT_EQ(SamplesOf(rich), (std::vector<short>{7, 8, 9, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(boxes.Count(), 1u) << "the shortfall is reported once";
  EXPECT_EQ(boxes.Text(0), SystemText(torvi::ERROR_HANDLE_EOF));
  boxes.Clear();

  std::string huge = header + "1000000000\tDATAFORMAT\tinteger_data\n1\n";
  // Pads the file with line feeds to 100 bytes, far too few for the billion samples its header
  // claims.
  huge.resize(100, '\n');
  EXPECT_EQ(rich.ReadTextFile(Written("huge.txt", huge).c_str(), DataSignalBase::kTextInt, 1), 0);
  // The ten samples from the read before are gone too: a refused file leaves the signal empty.
  EXPECT_EQ(rich.GetCount(), 0u);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Text(0), SystemText(torvi::ERROR_INVALID_DATA)) << "refused before any allocation";

  std::string longLine = std::string("WAVE\t") + std::string(3000, 'd') + "\tUNIT\tV\tSAMPLINGRATE\t1\tNSAMPLES\t1\tDATAFORMAT\tfloat_data";
  // DATAFORMAT is the last field of a line over 3000 characters long, so the format is found only
  // if the whole line is read.
  EXPECT_EQ(rich.GetTextFormat(Written("long.txt", longLine + "\n0.5\n").c_str()), DataSignalBase::kTextFloat);
}

TEST(TapeFileTest, TracksOfTheTwoRates) {
  RecordedBoxes boxes;
  std::vector<int> values(1000);
  // The values run from -1000 to 999 and none repeats within the 1000 samples, so a read that
  // starts at the wrong offset cannot match by chance.
  for (int i = 0; i < 1000; ++i) values[static_cast<std::size_t>(i)] = (i * 37) % 2000 - 1000;
  t::TapeHeaderFields fields;
  fields.rate = 22050;
  const std::string path = Written("track.dt0", t::TapeTrackFile(fields, Samples16(values)));
  // 20 bytes of header and 1000 samples of 2 bytes each.
  EXPECT_EQ(t::ReadFile(path).size(), 2020u);
  DataRichSignal signal;
  ASSERT_EQ(signal.ReadTapeFile(path.c_str(), 1), 1);
  EXPECT_EQ(signal.GetFileFormat(), DataSignalBase::kTape);
  EXPECT_EQ(signal.GetRate(), 22050);
  ASSERT_EQ(signal.GetCount(), 1000u);
  EXPECT_EQ(signal.GetSample(999), values[999]);
  EXPECT_EQ(signal.GetCreationDate(), "17/3/2020");
  EXPECT_EQ(signal.GetSoftware(), "Bandolo Kalimo");
  EXPECT_EQ(signal.GetCopyright(), "Torvi");
  EXPECT_EQ(boxes.Count(), 0u);

  fields.rate = 44100;
  EXPECT_EQ(signal.ReadTapeFile(Written("foreign.dt0", t::TapeTrackFile(fields, Samples16({1, 2}))).c_str(), 1), 0);
  EXPECT_EQ(boxes.Count(), 0u) << "a foreign rate is refused without a box";

  fields.rate = 25000;
  t::Bytes odd = t::TapeTrackFile(fields, Samples16(values));
  odd.push_back(0);
  EXPECT_EQ(signal.ReadTapeFile(Written("odd.dt0", odd).c_str(), 1), 0);
  // The extra byte leaves half a sample at the end. The box also shows that 25000 is not treated
  // as a foreign rate, since those are refused silently.
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Text(0), SystemText(torvi::ERROR_INVALID_DATA));
  EXPECT_FALSE(signal.IsValid());
}

TEST(OldFileTest, HeaderRulesAndSamples) {
  RecordedBoxes boxes;
  // The year is accepted from 1985 to 2010, both ends included; 1984 and 2011 are refused. A small
  // rate field counts thousands (10 gives 10000), while 250 is taken as it stands. The data must
  // be whole 16-bit samples: 8 bytes give 4, and 7 bytes are refused. A refused file leaves rate
  // and count at 0.
  struct Case {
    unsigned year;
    unsigned rateField;
    int typeIndex;
    int zeroCode;
    std::size_t dataBytes;
    int result;
    int rate;
    DWORD count;
  } cases[] = {
      {1995, 10, 2, 0, 8, 1, 10000, 4},
      {1985, 250, 2, 0, 8, 1, 250, 4},
      {2010, 20, 8, 0, 800, 1, 20000, 100},
      {1984, 20, 2, 0, 8, 0, 0, 0},
      {2011, 20, 2, 0, 8, 0, 0, 0},
      {1995, 20, 2, 0, 7, 0, 0, 0},
  };
  for (const Case& c : cases) {
    t::OldHeaderFields fields;
    fields.year = c.year;
    fields.rate = c.rateField;
    fields.typeIndex = c.typeIndex;
    fields.zeroCode = c.zeroCode;
    boxes.Clear();
    // The parentheses matter: they make dataBytes bytes of value 1, where braces would make a list
    // of just two bytes.
    const std::string path = Written("old.sig", t::OldFile(fields, t::Bytes(c.dataBytes, 1)));
    DataRichSignal signal;
    EXPECT_EQ(signal.ReadOldFile(path.c_str(), 1), c.result) << c.year << " " << c.rateField;
    EXPECT_EQ(signal.GetRate(), c.rate);
    EXPECT_EQ(signal.GetCount(), c.count);
    EXPECT_EQ(boxes.Count(), c.result ? 0u : 1u);
    if (!c.result) {
      EXPECT_EQ(boxes.Text(0), SystemText(torvi::ERROR_INVALID_DATA));
    }
  }

  t::OldHeaderFields fields;
  fields.zeroCode = 2048;
  fields.fullScaleCode = 4095;
  fields.range = 2.5f;
  fields.title = std::string(90, 't');  // cut at its field
  const std::string path = Written("centred.sig", t::OldFile(fields, Samples16({2048, 4095, 1})));
  DataRichSignal signal;
  ASSERT_EQ(signal.ReadOldFile(path.c_str(), 1), 1);
  // The zero code is subtracted from every sample: 2048 gives 0, 4095 gives 2047 and 1 gives
  // -2047. The signal's own zero is therefore 0 afterwards.
  EXPECT_EQ(SamplesOf(signal), (std::vector<short>{0, 2047, -2047}));
  EXPECT_EQ(signal.GetZero(), 0);
  // Full scale lies 4095 - 2048 = 2047 steps above zero and stands for the range, so this sample
  // is worth 2.5.
  EXPECT_FLOAT_EQ(signal.GetValue(1), 2.5f * 2047.0f / 2047.0f);
  EXPECT_EQ(signal.GetName(), std::string(80, 't'));
  EXPECT_EQ(signal.GetSoftware(), "Vortemalium");
  EXPECT_EQ(signal.GetCreationDate(), "12/5/1995");
  EXPECT_EQ(signal.GetType(), FourCC("wave"));
  EXPECT_EQ(signal.GetDescription(), "Voice");
  EXPECT_EQ(signal.GetUnit(), "V");
}

TEST(SignalWriteTest, AFailedWriteKeepsThePreviousFile) {
  const short values[] = {1, 2, 3, 4, 5, 6, 7, 8};
  DataRichSignal signal;
  ASSERT_EQ(signal.SetSamples(8000, 8, values), 1);
  const std::string path = PathOf("keep.out");
  const t::Bytes previous = {9, 9, 9, 9, 9};
  struct Case {
    const char* name;
    io::Faults faults;
  } cases[] = {
      {"failed create", {.pathContains = "keep.out", .failCreate = true}},
      {"short write", {.pathContains = "keep.out", .writeLimit = 3, .writeError = 5}},
      {"full disk", {.pathContains = "keep.out", .writeLimit = 0}},
  };
  for (FOURCC format : {DataSignalBase::kRawIntel, DataSignalBase::kRaw8, DataSignalBase::kTextInt, DataSignalBase::kTextFloat}) {
    for (const Case& c : cases) {
      // Every case starts from the same five bytes, whatever the case before it did to the file.
      ASSERT_TRUE(t::WriteFile(path, previous));
      RecordedBoxes boxes;
      {
        // The faults end with this block, before the file is read back, so the comparison below
        // sees what is really on the disk.
        io::ScopedFaults faults(c.faults);
        EXPECT_EQ(signal.Write(path.c_str(), format), 0) << c.name;
      }
      EXPECT_EQ(boxes.Count(), 1u) << c.name;
      EXPECT_EQ(t::ReadFile(path), previous) << c.name;
      EXPECT_TRUE(signal.IsValid()) << "the signal in memory stays";
    }
  }
  // Written onto its own source.
  DataSignalBase self;
  ASSERT_EQ(self.ReadRaw(path.c_str(), DataSignalBase::kRaw8, 1), 1);
  // The temporary vector is gone once this call ends, so the write below relies on the signal
  // holding its own samples.
  self.SetSamples(8000, 5, std::vector<short>{256, 512, 768, 1024, 1280}.data());
  ASSERT_EQ(self.WriteRaw(path.c_str(), DataSignalBase::kRaw8), 1);
  EXPECT_EQ(t::ReadFile(path), (t::Bytes{1, 2, 3, 4, 5}));
}

}  // namespace
