/*
 * Checks the WSIG format in both directions: what DataSignal writes, chunk by chunk, and what it
 * makes of complete, odd, damaged and cut files. The round-trip tests build a signal in memory,
 * save it with WriteWSIGFile and open it again; in between, some load the same file as a DataRiff
 * tree to see the chunks themselves, since the reader passes over those that do not belong to the
 * signal's type. The reader tests assemble files from raw chunks instead, so they can hold
 * contents that the writer would not produce. The last test makes single steps of saving fail and
 * expects the previous file to be unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "DataRiff.h"
#include "DataSignal.h"
#include "FileIo.h"
#include "TestHome.h"
#include "Trace.h"
#include "WsigFixtures.h"

namespace io = torvi::io;
using namespace torvi::test;

namespace {

// Reads exactly four characters, so shorter types must be padded with spaces, as in "f0  " and
// "int ".
FOURCC Code(const char* s) { return MakeFourCC(s[0], s[1], s[2], s[3]); }

TEST(WsigFileTest, GoldenFileReadsFieldByFieldAndWritesBackByteForByte) {
  const Bytes golden = GoldenWsig();
  // Offsets of the stored layout: INFO list size L = 76 at 192, data at 196 + L.
  ASSERT_EQ(golden.size(), 288u);
  // With the list size at 192 and its content from 196, "data" starts at 196 + 76 = 272. Its
  // 8-byte head and three samples, 6 bytes padded to 8, end the file at 288.
  EXPECT_EQ(golden[192], 76);
  EXPECT_EQ(std::memcmp(&golden[196 + 76], "data", 4), 0);
  const std::string path = PathInHome("golden.sig");
  ASSERT_TRUE(WriteFile(path, golden));
  FOURCC type = 0;
  EXPECT_EQ(DataSignal::FindSignalType(path.c_str(), &type), 1);
  EXPECT_EQ(type, FourCC("wave"));

  DataSignal signal(path.c_str());
  ASSERT_TRUE(signal.IsValid());
  EXPECT_EQ(signal.GetFileType(), 1);
  const SignalDescriptor& d = signal.GetDescriptor();
  EXPECT_STREQ(d.name, "Speech");
  EXPECT_STREQ(d.unit, "Pa");
  EXPECT_EQ(d.sampleCount, 3u);
  EXPECT_EQ(d.samplingRate, 10000u);
  EXPECT_EQ(d.largestCode, 3);
  EXPECT_EQ(d.smallestCode, -2);
  EXPECT_FLOAT_EQ(signal.GetRange(), 1.25f);
  EXPECT_FLOAT_EQ(signal.GetSpan(), 32767.0f);
  AcqDescriptor acq;
  ASSERT_EQ(signal.GetAcqDescriptor(&acq), 1);
  EXPECT_EQ(acq.sampleCount, 3);
  EXPECT_EQ(acq.samplingRate, 10000);
  EXPECT_EQ(acq.smallestCode, -32768);
  EXPECT_EQ(acq.recorderWord1, 7);
  EXPECT_EQ(acq.recorderWord2, -1);
  EXPECT_EQ(signal.GetSample(1), -2);
  EXPECT_STREQ(signal.GetInfoName(), "Rec");
  EXPECT_STREQ(signal.GetInfoComment(), "[P]");
  EXPECT_STREQ(signal.GetInfoSoftware(), "Tool");
  int y = 0, m = 0, day = 0;
  EXPECT_EQ(signal.GetCreationDate(&y, &m, &day), 1);
  // Packs the date into one number, 2008 * 10000 + 5 * 100 + 12, so a single comparison covers its
  // three parts.
  EXPECT_EQ(y * 10000 + m * 100 + day, 20080512);

  const std::string copy = PathInHome("copy.sig");
  // Writing the signal just read must give the same bytes, so the reader may not lose or normalise
  // anything that the file holds, pads and unused bytes included.
  ASSERT_EQ(signal.WriteWSIGFile(copy.c_str()), 0);
  EXPECT_EQ(ReadFile(copy), golden);
}

// A signal of the given type with every optional record set.
std::unique_ptr<DataSignal> MakeSignal(const char* type, unsigned count) {
  auto owned = std::make_unique<DataSignal>();
  DataSignal& signal = *owned;
  const auto samples = MakeVoiceSamples(count, 22050, 120, 20000, count);
  signal.InitSamples(22050, count, samples.data());
  signal.SetDescriptor(Code(type), 3.5, nullptr, nullptr, 0, 32767);
  signal.SetAcqDescriptor(3, 4, 2, static_cast<LONG>(count), 22050, 16);
  signal.SetInfo("content", "[NAME][FIRST][1][40][content][][]");
  // The f0 values fit the lengths of the periods: 1000 / 10 = 100 and 1000 / 8 = 125. The middle
  // period has an f0 of 0, and must be kept as a record all the same.
  const PitchPeriod periods[] = {{0, 10, 100, 0.5f, 3}, {10, 20, 0, 0, 0}, {20, 28, 125, 0.25f, 22}};
  signal.SetPitchPeriods(periods, 3);
  const EggCycle cycles[] = {{0, 10, 100, 1, 5, 10, 0.444f}, {10, 20, 0, 0, 0, 0, 0}};
  signal.SetEggCycles(cycles, 2);
  signal.SetPitchSource(1, 1);
  signal.SetIntensityCalibration(5, -6);
  return owned;
}

// The writer stores the optional chunks that are set, whatever the type, but the reader takes up
// just those that fit it: pitch periods and pitch source for "f0  ", cycles for "eggw",
// calibration for "int ". A "wave" signal drops them all, so reading and saving such a file again
// would not keep them.
TEST(WsigFileTest, OptionalRecordsRoundTripForTheirChannelTypeOnly) {
  struct Case {
    const char* type;
    bool pitch, egg, calibration;
  } cases[] = {
      {"f0  ", true, false, false},
      {"eggw", false, true, false},
      {"int ", false, false, true},
      {"wave", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto owner = MakeSignal(c.type, 1001);
    DataSignal& original = *owner;
    const std::string path = PathInHome("roundtrip.sig");
    ASSERT_EQ(original.WriteWSIGFile(path.c_str()), 0);
    // Every optional chunk is written, whatever the type: ptch, eggd, fsrc, ical after data.
    std::unique_ptr<DataRiff> tree;
    {
      // The file handle ends with this block, so the checks on the tree below work on what the
      // constructor loaded, and the path is free to be opened again.
      auto file = io::File::Open(path, io::OpenMode::Read);
      tree = std::make_unique<DataRiff>(file.get(), nullptr);
    }
    ASSERT_TRUE(tree->IsValid());
    ASSERT_EQ(tree->GetChildCount(), 8);
    const char* order[] = {"sdsc", "adsc", "LIST", "data", "ptch", "eggd", "fsrc", "ical"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(tree->GetChild(i)->GetId(), Code(order[i]));
    // A count of 4 bytes and three records of 20 bytes each.
    EXPECT_EQ(tree->Find(FourCC("ptch"))->GetSize(), 64u);
    // 1001 samples take 2002 bytes; the chunk is filled up to a multiple of four, and its size
    // includes the fill.
    EXPECT_EQ(tree->Find(FourCC("data"))->GetSize(), 2004u);

    DataSignal read(path.c_str());
    ASSERT_TRUE(read.IsValid());
    EXPECT_EQ(read.GetType(), Code(c.type));
    EXPECT_EQ(std::memcmp(&read.GetDescriptor(), &original.GetDescriptor(), sizeof(SignalDescriptor)), 0);
    EXPECT_EQ(std::memcmp(&read.GetAcq(), &original.GetAcq(), sizeof(AcqDescriptor)), 0);
    EXPECT_EQ(std::memcmp(&read.GetInfo(), &original.GetInfo(), sizeof(SignalInfo)), 0);
    // Compares the 2002 bytes of real samples and leaves out the fill behind them.
    EXPECT_EQ(std::memcmp(read.GetData(), original.GetData(), 1001 * 2), 0);
    int n = 0;
    const PitchPeriod* periods = read.GetPitchPeriods(&n);
    // For other types the count must be set to 0, not left at its earlier value.
    EXPECT_EQ(n, c.pitch ? 3 : 0);
    if (c.pitch) {
      EXPECT_FLOAT_EQ(periods[2].f0, 125);
      EXPECT_FLOAT_EQ(periods[2].peakTime, 22);
    }
    // The two flags set by SetPitchSource(1, 1) come back as one value, 3.
    EXPECT_EQ(read.GetPitchSource(), c.pitch ? 3 : 0);
    const EggCycle* cycles = read.GetEggCycles(&n);
    EXPECT_EQ(n, c.egg ? 2 : 0);
    if (c.egg) {
      EXPECT_FLOAT_EQ(cycles[0].closedQuotient, 0.444f);
    }
    LONG v1 = 0, v2 = 0;
    read.GetIntensityCalibration(&v1, &v2);
    EXPECT_EQ(v1, c.calibration ? 5 : 0);
    EXPECT_EQ(v2, c.calibration ? -6 : 0);
  }
}

// The recorder's mark of an intensity measured without calibration ("ical" with the values 0)
// is read as such, and written back, so a channel saved again still says it is relative.
TEST(WsigFileTest, AnUncalibratedIntensityKeepsItsMark) {
  // The mark counts only while the first calibration value is 0. With 5 the chunk is written as a
  // real calibration, and the signal reads as calibrated even if it was marked. Without mark and
  // value no chunk is written.
  struct Case {
    bool marked;
    LONG first;
    bool uncalibratedRead;
    bool icalWritten;
  } cases[] = {{true, 0, true, true}, {false, 0, false, false}, {false, 5, false, true}, {true, 5, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.marked << " " << c.first);
    auto owner = MakeSignal("int ", 400);
    // Replaces the 5 and -6 that MakeSignal has set, which would otherwise make each case a
    // calibrated one.
    owner->SetIntensityCalibration(c.first, 0);
    owner->SetIntensityUncalibrated(c.marked);
    const std::string path = PathInHome("level.sig"), again = PathInHome("again.sig");
    ASSERT_EQ(owner->WriteWSIGFile(path.c_str()), 0);
    DataSignal read(path.c_str());
    ASSERT_TRUE(read.IsValid());
    EXPECT_EQ(read.IsIntensityUncalibrated(), c.uncalibratedRead);
    // Saves the signal that was read, not the one built in memory, so the mark must have passed
    // through the reader to reach the second file.
    ASSERT_EQ(read.WriteWSIGFile(again.c_str()), 0);
    std::unique_ptr<DataRiff> tree;
    {
      auto file = io::File::Open(again, io::OpenMode::Read);
      tree = std::make_unique<DataRiff>(file.get(), nullptr);
    }
    EXPECT_EQ(tree->Find(FourCC("ical")) != nullptr, c.icalWritten);
    DataSignal copy(again.c_str());
    EXPECT_EQ(copy.IsIntensityUncalibrated(), c.uncalibratedRead);
  }
}

TEST(WsigFileTest, OddCountsPadTheDataAndEmptyTextsStillWriteTheirChunk) {
  DataSignal signal;
  const short samples[] = {1, 2, 3, 4, 5};
  signal.InitSamples(1000, 5, samples);
  signal.SetIntensityCalibration(0, 9);  // first value 0: no "ical"
  DataRiff* root = signal.BuildWSIGTree();
  ASSERT_TRUE(root && root->IsValid());
  const DataRiff* data = root->Find(FourCC("data"));
  // Five samples take 10 bytes, filled up to 12 with the two zero bytes checked below.
  EXPECT_EQ(data->GetSize(), 12u);
  EXPECT_EQ(data->GetData()[10], 0);
  EXPECT_EQ(data->GetData()[11], 0);
  // An empty name still takes four bytes. The chunk lies inside the INFO list, so Find searches
  // below the root's own children.
  EXPECT_EQ(root->Find(FourCC("INAM"))->GetSize(), 4u);
  EXPECT_EQ(root->Find(FourCC("ical")), nullptr);
  // The four are "sdsc", "adsc", "LIST" and "data"; no optional record is set that would add
  // another.
  EXPECT_EQ(root->GetChildCount(), 4);

  const std::string path = PathInHome("odd.sig");
  ASSERT_EQ(signal.WriteWSIGFile(path.c_str()), 0);
  DataSignal read(path.c_str());
  ASSERT_TRUE(read.IsValid());
  // The count comes from the descriptor; the padded chunk of 12 bytes would give 6.
  EXPECT_EQ(read.GetSampleCount(), 5u);
  EXPECT_EQ(read.GetSample(4), 5);
}

TEST(WsigFileTest, LongRecordingsReadStraightIntoTheSamples) {
  // Over a megabyte of samples: the data chunk is read from the file into the samples directly.
  const unsigned count = 700001;
  const auto samples = MakeVoiceSamples(count, 22050, 180, 30000, 7);
  DataSignal signal;
  signal.InitSamples(22050, count, samples.data());
  const std::string path = PathInHome("long.sig");
  ASSERT_EQ(signal.WriteWSIGFile(path.c_str()), 0);
  FOURCC type = 0;
  EXPECT_EQ(DataSignal::FindSignalType(path.c_str(), &type), 1);
  EXPECT_EQ(type, FourCC("wave"));
  DataSignal read(path.c_str());
  ASSERT_TRUE(read.IsValid());
  ASSERT_EQ(read.GetSampleCount(), count);
  EXPECT_EQ(std::memcmp(read.GetData(), samples.data(), count * 2), 0);
  // Truncated by one byte inside the data: refused.
  Bytes bytes = ReadFile(path);
  // Two of the three bytes are fill, as 700001 samples take 1400002 bytes and are padded to
  // 1400004. The third belongs to the last sample.
  bytes.resize(bytes.size() - 3);
  ASSERT_TRUE(WriteFile(path, bytes));
  DataSignal truncated(path.c_str());
  EXPECT_FALSE(truncated.IsValid());
}

// Builds the 128 bytes of a descriptor field by field: size 4, type 4, name 80, unit 16, count 4,
// rate 4, four 16-bit codes, and 4 + 4 for the range. The order and widths must stay as they are,
// since the reader finds the fields by position.
Bytes Descriptor(const char* type, unsigned count) {
  Bytes sdsc;
  PutU32(sdsc, 128);
  PutText(sdsc, type, 4);
  PutText(sdsc, std::string(100, 'N'), 80);  // no NUL within the field
  PutText(sdsc, std::string(30, 'U'), 16);
  PutU32(sdsc, count);
  PutU32(sdsc, 8000);
  for (int v : {10, -10, 32767, 0}) PutU16(sdsc, static_cast<std::uint16_t>(v));
  PutU32(sdsc, 1);
  PutU32(sdsc, 0);
  return sdsc;
}

TEST(WsigFileTest, ReaderTakesWhatTheFileHoldsWithinEveryField) {
  const Bytes data = {1, 0, 2, 0, 3, 0, 4, 0};
  Bytes adsc36;
  PutU32(adsc36, 32);
  PutU16(adsc36, 2);
  // The record states a size of 32 but its chunk holds 36 bytes; the reader must take its fields
  // and ignore the rest.
  adsc36.resize(36, 0x11);
  const std::string longComment(600, 'c');
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"no INFO list", Container("RIFF", "WSIG", {Chunk("sdsc", Descriptor("wave", 4)), Chunk("data", data)})},
      {"36-byte adsc and a 600-character comment",
       Container("RIFF", "WSIG",
                 {Chunk("sdsc", Descriptor("wave", 4)), Chunk("adsc", adsc36),
                  Container("LIST", "INFO", {StringChunk("ICMT", longComment), Chunk("INAM", {'a', 'b'})}),
                  Chunk("data", data)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathInHome("reader.sig");
    ASSERT_TRUE(WriteFile(path, c.file));
    DataSignal signal(path.c_str());
    ASSERT_TRUE(signal.IsValid());
    // Texts that fill their field are cut to leave room for a NUL: 79 of 80 characters here and 15
    // of 16 for the unit.
    EXPECT_EQ(std::strlen(signal.GetDescriptor().name), 79u);
    EXPECT_EQ(std::strlen(signal.GetUnit()), 15u);
    EXPECT_EQ(signal.GetSample(3), 4);
    AcqDescriptor acq;
    ASSERT_EQ(signal.GetAcqDescriptor(&acq), 1);
    // Tells the two cases apart by size: the file without the list has 164 bytes, and the
    // 600-character comment alone takes the other above 300.
    if (c.file.size() > 300) {
      EXPECT_EQ(acq.channels, 2);
      // Comments are cut to 511 characters plus the NUL.
      EXPECT_EQ(std::string(signal.GetInfoComment()), longComment.substr(0, 511));
      EXPECT_STREQ(signal.GetInfoName(), "ab");  // ends with its chunk, no NUL needed
    } else {
      // Without an "adsc" chunk the call still succeeds and gives a record with 0 channels, so
      // success does not mean that the file had one.
      EXPECT_EQ(acq.channels, 0);
      EXPECT_STREQ(signal.GetInfoComment(), "");
      EXPECT_STREQ(signal.GetInfoName(), "");
      EXPECT_EQ(signal.GetInfo().size, 776u);
    }
  }
}

TEST(WsigFileTest, MalformedFilesLeaveAnInvalidSignal) {
  const Bytes data = {1, 0, 2, 0, 3, 0, 4, 0};
  Bytes shortSdsc = Descriptor("wave", 4);
  // The chunk is cut to 100 bytes while the record inside still claims 128, so the claim cannot be
  // relied on for reading.
  shortSdsc.resize(100);
  Bytes bogusTable;
  PutU32(bogusTable, 0x7FFFFFFF);  // count far beyond the records held
  bogusTable.resize(24, 0);
  // The count 0x80000000 tests the size check: at two bytes per sample it makes 2 to the power of
  // 32, which wraps to 0 in 32 bits and would then seem to fit in any chunk. In the nest, the
  // chunks at the bottom are well formed, and the depth of 100000 lists would exhaust the stack of
  // a reader that recursed without a limit.
  struct Case {
    const char* name;
    Bytes file;
    bool valid;
  } cases[] = {
      {"no sdsc", Container("RIFF", "WSIG", {Chunk("data", data)}), false},
      {"short sdsc", Container("RIFF", "WSIG", {Chunk("sdsc", shortSdsc), Chunk("data", data)}), false},
      {"zero count", Container("RIFF", "WSIG", {Chunk("sdsc", Descriptor("wave", 0)), Chunk("data", data)}), false},
      {"bogus count", Container("RIFF", "WSIG", {Chunk("sdsc", Descriptor("wave", 0x80000000u)), Chunk("data", data)}),
       false},
      {"data shorter than the count",
       Container("RIFF", "WSIG", {Chunk("sdsc", Descriptor("wave", 5)), Chunk("data", data)}), false},
      {"no data", Container("RIFF", "WSIG", {Chunk("sdsc", Descriptor("wave", 4))}), false},
      {"overshooting chunk",
       Container("RIFF", "WSIG", {Chunk("sdsc", Descriptor("wave", 4)), ChunkWithSize("data", 4000, data)}), false},
      {"pitch table count beyond its records",
       Container("RIFF", "WSIG", {Chunk("sdsc", Descriptor("f0  ", 4)), Chunk("data", data), Chunk("ptch", bogusTable)}),
       true},
      {"100 000 nested lists (1.2 MB)",
       NestedContainers("WSIG", 100000, "nest", Container("LIST", "x   ", {Chunk("sdsc", Descriptor("wave", 4)), Chunk("data", data)})),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathInHome("bad.sig");
    ASSERT_TRUE(WriteFile(path, c.file));
    DataSignal signal(path.c_str());
    EXPECT_EQ(signal.IsValid(), c.valid);
    if (!c.valid) {
      EXPECT_EQ(signal.GetData(), nullptr);
    }
    // Starts at -1, so the check shows that the count is set even for an invalid signal.
    int n = -1;
    signal.GetPitchPeriods(&n);
    // The one valid case has a table of 24 bytes: 4 for the count and 20 for a single record. The
    // stated count is cut to that one record, and a damaged table does not make the signal
    // unusable.
    EXPECT_EQ(n, c.valid ? 1 : 0);
  }
  DataSignal missing(PathInHome("missing.sig").c_str());
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(missing.GetFileType(), 0);
  // The nest is no signal file of the suite's own kinds.
  FOURCC type = 1;
  // Relies on the nest being the last entry of the table, since "bad.sig" holds whatever the loop
  // wrote last.
  EXPECT_NE(DataSignal::FindSignalType(PathInHome("bad.sig").c_str(), &type), DataSignal::kWsigFile);
}

TEST(WsigFileTest, FailedSavesKeepThePreviousFileWhole) {
  auto firstOwner = MakeSignal("f0  ", 500);
  // Differs from the first signal in type and length, so a save that reached the old file would
  // show. Its 900 samples take 1800 bytes, more than both write limits below, so those writes are
  // sure to fail.
  auto secondOwner = MakeSignal("wave", 900);
  DataSignal& first = *firstOwner;
  DataSignal& second = *secondOwner;
  struct Case {
    const char* name;
    // The write cases stop after 100 and 1000 bytes, when part of the new file has already been
    // written; the others use -1 and fail at creating, closing or renaming.
    io::Faults faults;
  } cases[] = {
      {"failed create", {"", true, -1, 28, false, false}},
      {"short write", {"", false, 100, 5, false, false}},
      {"disk full", {"", false, 1000, 28, false, false}},
      {"failed close", {"", false, -1, 28, true, false}},
      {"failed rename", {"", false, -1, 28, false, true}},
  };
  for (bool wave : {false, true}) {
    const std::string path = PathInHome(wave ? "kept.wav" : "kept.sig");
    // The first save runs before any fault is set and must succeed, since its bytes are the
    // reference for the cases that follow.
    ASSERT_EQ(wave ? first.WriteWaveFile(path.c_str(), 1) : first.WriteWSIGFile(path.c_str()), 0);
    const Bytes before = ReadFile(path);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (wave ? " (WAVE)" : " (WSIG)"));
      {
        // The faults last until the end of this block, so the file is read back below under normal
        // conditions.
        io::ScopedFaults faults(c.faults);
        EXPECT_EQ(wave ? second.WriteWaveFile(path.c_str(), 1) : second.WriteWSIGFile(path.c_str()), -1);
      }
      EXPECT_EQ(ReadFile(path), before);
    }
  }
  DataSignal empty;
  EXPECT_EQ(empty.WriteWSIGFile(PathInHome("empty.sig").c_str()), -1);
  // A signal without samples is refused before anything appears on disk under that name.
  EXPECT_FALSE(io::Exists(PathInHome("empty.sig")));
}

}  // namespace
