// The editor's signal base classes: the measures over a window, the speaker text kept in the
// comment, the channel-type table and the silent format probe.
#include "DataRichSignal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorBoxes.h"
#include "EditorFiles.h"
#include "LastError.h"
#include "TestHome.h"
#include "WsigFixtures.h"

using chunkel::DataRichSignal;
using chunkel::DataSignalBase;
using chunkel::test::PathOf;
using chunkel::test::RecordedBoxes;
using chunkel::test::Samples16;
using chunkel::test::Written;
namespace t = torvi::test;

namespace {

TEST(DataSignalBaseTest, WindowMeasuresAndConversions) {
  DataSignalBase signal;
  const short samples[] = {5, -3, 9, 9, -3, 0};
  // Refused input returns 0 and leaves the signal as it was, here still empty. A count of 0 is
  // refused in the same way.
  EXPECT_EQ(signal.SetSamples(0, 6, samples), 0) << "rate 0 changes nothing";
  EXPECT_EQ(signal.GetCount(), 0u);
  EXPECT_EQ(signal.SetSamples(22050, 0, samples), 0);
  ASSERT_EQ(signal.SetSamples(22050, 6, samples), 1);
  EXPECT_TRUE(signal.IsValid());

  short low = 0, high = 0;
  DWORD lowAt = 99, highAt = 99;
  // A window without samples gives the values the search starts from, the highest possible as low
  // and the lowest possible as high, with both positions at the window's start. A caller can tell
  // it by low being above high.
  signal.FindExtremes(3, 3, &low, &lowAt, &high, &highAt);
  EXPECT_EQ(low, 32767);
  EXPECT_EQ(high, -32768);
  EXPECT_EQ(lowAt, 3u);
  EXPECT_EQ(highAt, 3u);
  signal.FindExtremes(100, 0, &low, &lowAt, &high, &highAt);  // reversed, clipped to the count
  EXPECT_EQ(low, -3);
  EXPECT_EQ(lowAt, 1u) << "the first occurrence wins";
  EXPECT_EQ(high, 9);
  EXPECT_EQ(highAt, 2u);

  // 10 ms at 22050 Hz is 220.5 samples, which is rounded up to 221.
  EXPECT_EQ(signal.MsToSample(10.0f), 221u) << "22.05 samples a ms";
  // The last two arguments are the limits a sample must lie within to count. All six do here: 5 -
  // 3 + 9 + 9 - 3 + 0 = 17, divided by 6.
  EXPECT_FLOAT_EQ(signal.GetMean(0, 6, -100, 100), 17.0f / 6.0f);
  // The end of a window is not part of it: 2 to 4 covers the two 9s at 2 and 3. Taking in the -3
  // at 4 would make the deviation larger than 0.
  EXPECT_FLOAT_EQ(signal.GetStdDev(2, 4, -100, 100), 0.0f) << "a constant window";
  // When no sample lies within the limits the deviation is -1, which no real deviation can be, but
  // the mean below is 0 and looks like any other mean.
  EXPECT_FLOAT_EQ(signal.GetStdDev(0, 6, 100, 200), -1.0f) << "no sample qualifies";
  EXPECT_FLOAT_EQ(signal.GetMean(0, 6, 100, 200), 0.0f);

  // All samples sit at the very value the search for the highest starts from, so the result must
  // be right even though no sample ever exceeds it.
  const short floor[] = {-32768, -32768, -32768};
  ASSERT_EQ(signal.SetSamples(1000, 3, floor), 1);
  signal.GetExtremes(&low, &high);
  EXPECT_EQ(low, -32768);
  EXPECT_EQ(high, -32768);
  EXPECT_EQ(signal.ToSample(1.0f), 32767);
  EXPECT_EQ(signal.ToSample(-1e9f), -32768) << "held within 16 bits";
  EXPECT_STREQ(signal.GetRuntimeClassName(), "DataSignalBase");
  DataRichSignal rich;
  EXPECT_STREQ(rich.GetRuntimeClassName(), "DataRichSignal");
  EXPECT_TRUE(rich.IsKindOf("DataSignalBase"));
}

// An unknown type has an empty name and the unit "?", whereas "wave" is known and has an empty
// unit. So an empty unit doesn't mean that the type is missing from the table. A new signal starts
// out as "wave".
TEST(DataRichSignalTest, ChannelTypeTable) {
  EXPECT_STREQ(DataRichSignal::GetTypeName(FourCC("oaf ")), "Oral Airflow");
  EXPECT_STREQ(DataRichSignal::GetTypeUnit(FourCC("oaf ")), "dm3/s");
  EXPECT_STREQ(DataRichSignal::GetTypeName(FourCC("myo6")), "Electromyographic #6");
  EXPECT_STREQ(DataRichSignal::GetTypeUnit(FourCC("dstb")), "%");
  EXPECT_STREQ(DataRichSignal::GetTypeUnit(FourCC("wave")), "");
  EXPECT_STREQ(DataRichSignal::GetTypeName(FourCC("zzzz")), "");
  EXPECT_STREQ(DataRichSignal::GetTypeUnit(FourCC("zzzz")), "?");
  DataRichSignal signal;
  EXPECT_EQ(signal.GetType(), FourCC("wave"));
  EXPECT_EQ(signal.GetDescription(), "Sound Wave");
}

TEST(DataRichSignalTest, SpeakerTextForms) {
  // Filled beforehand so that a field left alone can be told from one that was set to empty.
  const std::vector<std::string> before = {"old", "fields", "", "", "", "", ""};
  struct Case {
    // The comma form has an order of its own: in "A, B, 40, 1" the third item goes to field 3 and
    // the fourth to field 2. The signal's name lands in field 5, and fields 4 and 6 are emptied. A
    // result of 1 doesn't promise a change, as "A, B, C" shows.
    const char* text;
    int result;
    std::vector<std::string> fields;  // empty: the fields stay as they were
  } cases[] = {
      {"[A][B][1][40][][][]", 1, {"A", "B", "1", "40", "", "", ""}},
      {"[ A ][B ][1][40][c][d][e]", 1, {"A", "B", "1", "40", "c", "d", "e"}},
      {"A, B, 40, 1", 1, {"A", "B", "1", "40", "", "the name", ""}},
      {"A, B", 0, {}},
      {"A, B, C", 1, {}},
      {"free text", 0, {}},
      // A bracket text that is not seven closed groups, without commas: accepted, unchanged.
      {"[A][B][1]", 1, {}},
      {"[A][B][1][40][][][", 1, {}},
      {"[[[[[[[", 1, {}},
      {"[A][B][1][40][][][]x", 1, {}},
      {"]]]][[[[", 0, {}},
  };
  for (const Case& c : cases) {
    DataRichSignal signal;
    // Set before parsing, because the comma form takes field 5 from it.
    signal.SetName("the name");
    for (int i = 0; i < 7; ++i) signal.SetSpeakerField(i, before[static_cast<std::size_t>(i)]);
    EXPECT_EQ(signal.ParseSpeakerText(c.text), c.result) << c.text;
    const std::vector<std::string>& expected = c.fields.empty() ? before : c.fields;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(signal.GetSpeakerField(i), expected[static_cast<std::size_t>(i)]) << c.text << " field " << i;
  }
  DataRichSignal signal;
  EXPECT_FALSE(signal.HasSpeakerFields());
  // With no field filled the text is empty, not seven empty pairs of brackets. A parsed bracket
  // text is built again exactly as it was, and a field number out of range reads as empty.
  EXPECT_EQ(signal.BuildSpeakerText(), "");
  ASSERT_EQ(signal.ParseSpeakerText("[A][B][1][40][][][]"), 1);
  EXPECT_EQ(signal.BuildSpeakerText(), "[A][B][1][40][][][]");
  EXPECT_EQ(signal.GetSpeakerField(12), "");
}

TEST(DataRichSignalTest, ProbeTellsEveryFormatWithoutABox) {
  RecordedBoxes boxes;
  t::Bytes text;
  // The fields are separated by tabs and the two samples follow on lines of their own, matching
  // NSAMPLES 2.
  const std::string header = "WAVE\tdesc\tUNIT\t\tSAMPLINGRATE\t8000\tNSAMPLES\t2\tDATAFORMAT\tinteger_data\r\n1\r\n2\r\n";
  text.assign(header.begin(), header.end());
  t::Bytes noise;
  for (int i = 0; i < 301; ++i) noise.push_back(static_cast<std::uint8_t>((i * 7919) >> 3));
  // The two tape files differ in nothing but the rate. The one at 22050 is recognized, the one at
  // 44100 gives 0, the same answer as for noise and for an empty file.
  t::TapeHeaderFields tape22;
  tape22.rate = 22050;
  t::TapeHeaderFields tape44;
  tape44.rate = 44100;
  const struct {
    const char* name;
    t::Bytes bytes;
    FOURCC expected;
  } cases[] = {
      {"wave.wav", t::WaveFile(16, 8000, {{1}, {2}, {3}}), FourCC("WAVE")},
      {"wsig.sig", t::Container("RIFF", "WSIG", {t::Container("LIST", "INFO", {t::StringChunk("INAM", "n")}), t::Chunk("data", t::Bytes(8, 0))}), FourCC("WSIG")},
      {"text.txt", text, FourCC("TXTI")},
      {"old.sig", t::OldFile({}, Samples16({1, 2, 3})), FourCC("VRTM")},
      {"tape22.dt0", t::TapeTrackFile(tape22, Samples16({1, 2, 3})), FourCC("BNDL")},
      {"tape44.dt0", t::TapeTrackFile(tape44, Samples16({1, 2, 3})), 0},
      {"noise.bin", noise, 0},
      {"empty.bin", {}, 0},
  };
  for (const auto& c : cases) {
    const std::string path = Written(c.name, c.bytes);
    DataRichSignal signal;
    EXPECT_EQ(signal.ProbeFileFormat(path.c_str()), c.expected) << c.name;
  }
  DataRichSignal signal;
  // Probing a missing file also gives 0 and stays silent, unlike ReadRiff, which reports one with
  // a box.
  EXPECT_EQ(signal.ProbeFileFormat(PathOf("missing.wav").c_str()), 0u);
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Text(0);
}

TEST(DataRichSignalTest, RiffInfoStringsAndUnterminatedText) {
  RecordedBoxes boxes;
  // Three characters without a closing zero: the reader has to end the text by the chunk's length,
  // or the comment would run on into whatever follows.
  const t::Bytes unterminated = t::Chunk("ICMT", t::Bytes{'a', 'b', 'c'});
  const std::string path = Written("info.wav", t::WaveFile(16, 8000, {{1}, {2}},
      {t::Container("LIST", "INFO", {t::StringChunk("INAM", "name"), unterminated})}));
  DataRichSignal signal(path.c_str());
  EXPECT_EQ(signal.GetFileFormat(), FourCC("WAVE"));
  EXPECT_EQ(signal.GetName(), "name");
  EXPECT_EQ(signal.GetComment(), "abc");
  EXPECT_EQ(signal.GetKeywords(), "");
  ASSERT_NE(signal.GetRiffChunk(), nullptr);

  // Written back through the INFO list: read again the same.
  auto* list = new chunkel::DataChunk(chunkel::DataChunk::kList, FourCC("INFO"), chunkel::DataChunk::kNoChildren);
  // Fills the list from the signal's own texts, so it must run before WriteRiff puts the list into
  // the file.
  signal.AddInfoChunks(list);
  const short data[] = {1, 2};
  // The null pointer marks the end of the children. The data chunk's 4 bytes are the two 16-bit
  // samples above.
  chunkel::DataChunk* children[] = {list, new chunkel::DataChunk(FourCC("data"), 4, data), nullptr};
  const std::string out = PathOf("out.sig");
  ASSERT_EQ(signal.WriteRiff(out.c_str(), FourCC("WSIG"), children), 1);
  DataRichSignal again(out.c_str());
  EXPECT_EQ(again.GetFileFormat(), FourCC("WSIG"));
  EXPECT_EQ(again.GetName(), "name");
  EXPECT_EQ(again.GetComment(), "abc");
  EXPECT_EQ(boxes.Count(), 0u);

  DataRichSignal missing;
  // The count was still 0 just before, so the single box expected next can only come from this
  // call.
  EXPECT_EQ(missing.ReadRiff(PathOf("absent.wav").c_str()), 0);
  ASSERT_EQ(boxes.Count(), 1u) << "a file that cannot be opened is reported";
}

}  // namespace
