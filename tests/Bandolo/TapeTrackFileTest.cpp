// Track files of the digital tape: the header laid out byte by byte, samples appended in blocks,
// sizes that do not hold a header or end on half a sample, the date taken from the header, a
// full disk, and the names beside the document and in the private temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Clock.h"
#include "FileIo.h"
#include "TapeTrackFile.h"
#include "TestHome.h"
#include "WsigFixtures.h"

namespace {

using torvi::test::Bytes;

// A Monday whose eight fields all have different values, so two fields swapped in the header
// cannot go unnoticed.
SYSTEMTIME FixedMoment() {
  SYSTEMTIME t;
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDayOfWeek = 1;
  t.wDay = 14;
  t.wHour = 21;
  t.wMinute = 7;
  t.wSecond = 42;
  t.wMilliseconds = 905;
  return t;
}

// The cast to unsigned keeps the bit pattern: -1 goes in as 0xFFFF.
Bytes SampleBytes(const std::vector<std::int16_t>& samples) {
  Bytes b;
  for (std::int16_t s : samples) torvi::test::PutU16(b, static_cast<std::uint16_t>(s));
  return b;
}

// Gives each test a home of its own with a docs folder, and a clock that stands still at
// FixedMoment. Both the clock and the injected file faults are global to the process, so TearDown
// has to clear them or they would reach the next test.
class TapeTrackFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    torvi::SetLocalTimeSource(FixedMoment);
    dir_ = home_.Path() + "/docs";
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    torvi::SetLocalTimeSource({});
    torvi::io::ClearFaults();
  }
  torvi::test::ScopedTorviHome home_;
  std::string dir_;
};

// Writes a track through the class and compares it with bytes put together independently.
// torvi::test::TapeTrackFile is the function that builds those expected bytes; the unqualified
// TapeTrackFile is the class under test.
TEST_F(TapeTrackFileTest, GoldenHeaderAndSamplesAppendedInBlocksRoundTrip) {
  const std::string path = dir_ + "/session.dt2";
  const auto samples = torvi::test::MakeVoiceSamples(1500 + 2048 + 700, 22050, 180, 20000, 7);
  SYSTEMTIME now;
  torvi::GetLocalTime(&now);
  TapeTrackFile track;
  ASSERT_TRUE(track.Create(path, 22050, now));
  EXPECT_TRUE(track.IsOpen());
  ASSERT_TRUE(track.Append(samples.data(), 1500));
  ASSERT_TRUE(track.Append(samples.data() + 1500, 2048));
  // 3548 is 1500 + 2048, the samples already appended. The three blocks of different length make
  // up all 4248 samples, so the file ends at 20 + 8496 = 8516 bytes.
  ASSERT_TRUE(track.Append(samples.data() + 3548, 700));
  ASSERT_TRUE(track.Close());
  EXPECT_FALSE(track.IsOpen());

  torvi::test::TapeHeaderFields fields;
  fields.rate = 22050;
  fields.year = 2026;
  fields.month = 12;
  fields.dayOfWeek = 1;
  fields.day = 14;
  fields.hour = 21;
  fields.minute = 7;
  fields.second = 42;
  fields.milliseconds = 905;
  // One comparison covers the header's layout, the order of the blocks and the absence of gaps
  // between them.
  EXPECT_EQ(torvi::test::ReadFile(path), torvi::test::TapeTrackFile(fields, SampleBytes(samples)));

  LONG rate = 0;
  std::vector<short> read;
  ASSERT_TRUE(TapeTrackFile::ReadSamples(path, &rate, &read));
  EXPECT_EQ(rate, 22050);
  EXPECT_EQ(read, std::vector<short>(samples.begin(), samples.end()));
  SYSTEMTIME start;
  ASSERT_TRUE(TapeTrackFile::ReadStartTime(path, &start));
  EXPECT_EQ(start.wYear, 2026);
  EXPECT_EQ(start.wMonth, 12);
  EXPECT_EQ(start.wDay, 14);
  EXPECT_EQ(start.wMilliseconds, 905);

  // Created again: the old track is replaced by a header alone.
  TapeTrackFile again;
  // Same path, other rate: a header left over from the first track would still say 22050.
  ASSERT_TRUE(again.Create(path, 25000, now));
  ASSERT_TRUE(again.Close());
  EXPECT_EQ(torvi::io::FileSize(path), 20);
  ASSERT_TRUE(TapeTrackFile::ReadSamples(path, &rate, &read));
  EXPECT_EQ(rate, 25000);
  // The vector still held the 4248 samples of the first read, so it is empty only if ReadSamples
  // clears it.
  EXPECT_TRUE(read.empty());
}

TEST_F(TapeTrackFileTest, SizesGiveTheirSampleCounts) {
  struct Case {
    std::size_t size;
    bool valid;
    std::size_t samples;
  };
  // Below 20 bytes there is no whole header and the file is invalid. From 20 on the count is (size
  // - 20) / 2 rounded down: 2021 bytes leave 2001, which is 1000 samples and one byte that is
  // ignored.
  const Case cases[] = {{0, false, 0}, {19, false, 0}, {20, true, 0}, {21, true, 0}, {2020, true, 1000}, {2021, true, 1000}};
  torvi::test::TapeHeaderFields fields;
  fields.rate = 25000;
  for (const Case& c : cases) {
    Bytes bytes = torvi::test::TapeTrackFile(fields, Bytes(c.size > 20 ? c.size - 20 : 0, 0x01));
    // The builder writes at least a whole header, so the sizes 0 and 19 come from cutting it short
    // here.
    bytes.resize(c.size);
    const std::string path = dir_ + "/size" + std::to_string(c.size) + ".dt0";
    ASSERT_TRUE(torvi::test::WriteFile(path, bytes));
    // Starting values that no case expects: on failure the rate must have been set to 0 and the
    // three samples removed by the call itself.
    LONG rate = -1;
    std::vector<short> samples(3, 9);
    EXPECT_EQ(TapeTrackFile::ReadSamples(path, &rate, &samples), c.valid) << c.size;
    EXPECT_EQ(samples.size(), c.samples) << c.size;
    EXPECT_EQ(rate, c.valid ? 25000 : 0) << c.size;
    if (c.samples > 0) {
      // Two fill bytes of 0x01 make 0x0101 in either byte order.
      EXPECT_EQ(samples[0], 0x0101);
    }
    SYSTEMTIME start;
    EXPECT_EQ(TapeTrackFile::ReadStartTime(path, &start), c.valid) << c.size;
  }
  LONG rate = -1;
  std::vector<short> samples;
  // A missing file behaves like one that is too short: false, and the rate set to 0.
  EXPECT_FALSE(TapeTrackFile::ReadSamples(dir_ + "/missing.dt0", &rate, &samples));
  EXPECT_EQ(rate, 0);
}

TEST_F(TapeTrackFileTest, DateComesFromTheHeaderNotFromTheFileTime) {
  torvi::test::TapeHeaderFields fields;
  fields.year = 2019;
  fields.month = 4;
  fields.day = 30;
  const std::string path = dir_ + "/old.dt1";
  // The 40 zero bytes are 20 samples; only the header carries the date 30 April 2019.
  ASSERT_TRUE(torvi::test::WriteFile(path, torvi::test::TapeTrackFile(fields, Bytes(40, 0))));
  // Touched today, and again far in the past.
  for (auto when : {std::filesystem::file_time_type::clock::now(),
                    std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 4000)}) {
    // Changes the file's time and nothing in its contents, once to now and once to 4000 days ago,
    // nearly eleven years. A date taken from the file system would differ between the passes.
    std::filesystem::last_write_time(path, when);
    SYSTEMTIME start;
    ASSERT_TRUE(TapeTrackFile::ReadStartTime(path, &start));
    EXPECT_EQ(start.wYear, 2019);
    EXPECT_EQ(start.wMonth, 4);
    EXPECT_EQ(start.wDay, 30);
  }
}

TEST_F(TapeTrackFileTest, ShortWriteIsAFailureAndKeepsWhatWasWritten) {
  const std::string path = dir_ + "/full.dt0";
  const std::vector<short> block(1000, 123);
  {
    // The scope lifts the fault before the file is read back below.
    torvi::io::Faults faults;
    faults.pathContains = "full.dt0";
    // Room for the header and 300 samples, while the block needs 2000 bytes.
    faults.writeLimit = 20 + 600;
    torvi::io::ScopedFaults scoped(faults);
    TapeTrackFile track;
    ASSERT_TRUE(track.Create(path, 25000, FixedMoment()));
    EXPECT_FALSE(track.Append(block.data(), block.size()));
    // The failure sticks: Close reports it again, so a caller who looks only at Close still learns
    // that the track is incomplete.
    EXPECT_FALSE(track.Close());
  }
  const std::int64_t size = torvi::io::FileSize(path);
  // Only a range is asked for, since how much of the block gets to the file before the failure is
  // left open. The header at least must be there, which keeps the track readable.
  EXPECT_GE(size, 20);
  EXPECT_LE(size, 620);
  LONG rate = 0;
  std::vector<short> samples;
  ASSERT_TRUE(TapeTrackFile::ReadSamples(path, &rate, &samples));
  for (short s : samples) EXPECT_EQ(s, 123);

  // Not even the header fits: no track is open.
  torvi::io::Faults faults;
  faults.pathContains = "full.dt0";
  // Ten bytes cannot take the 20-byte header, so Create itself has to fail and leave the object
  // closed; Append then refuses even a single sample.
  faults.writeLimit = 10;
  torvi::io::ScopedFaults scoped(faults);
  TapeTrackFile track;
  EXPECT_FALSE(track.Create(path, 25000, FixedMoment()));
  EXPECT_FALSE(track.IsOpen());
  EXPECT_FALSE(track.Append(block.data(), 1));
}

TEST_F(TapeTrackFileTest, NamesBesideTheDocumentAndInThePrivateTemporaryFolder) {
  // The document's extension gives way to .dt and the track number. Tracks run from 0 to 4, and a
  // number outside that range gives an empty path instead of a name.
  EXPECT_EQ(TapeTrackFile::TrackPath("/data/anna/session.kip", 0), "/data/anna/session.dt0");
  EXPECT_EQ(TapeTrackFile::TrackPath("/data/anna/session.kip", 4), "/data/anna/session.dt4");
  EXPECT_EQ(TapeTrackFile::TrackPath("/data/anna/session.kip", 5), "");
  EXPECT_EQ(TapeTrackFile::TrackPath("/data/anna/session.kip", -1), "");

  const std::string temporary = TapeTrackFile::TemporaryTrackPath(3);
  EXPECT_EQ(std::filesystem::path(temporary).filename().string(), "~Bandotemp.dt3");
  EXPECT_TRUE(TapeTrackFile::IsTemporaryTrack(temporary));
  EXPECT_FALSE(TapeTrackFile::IsTemporaryTrack("/data/anna/session.dt3"));
  EXPECT_EQ(TapeTrackFile::TemporaryTrackPath(5), "");

  // The folder is made beforehand, so the test does not depend on CreateTemporary making it.
  std::filesystem::create_directories(std::filesystem::path(temporary).parent_path());
  TapeTrackFile track;
  ASSERT_TRUE(track.CreateTemporary(3, 25000, FixedMoment()));
  EXPECT_EQ(track.Path(), temporary);
  ASSERT_TRUE(track.Close());
  struct stat info {};
  ASSERT_EQ(stat(temporary.c_str(), &info), 0);
  // The mask leaves the permission bits alone; 0600 lets only the owner read and write.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A link planted at the temporary name is refused; what it points at stays as it was.
  const std::string victim = dir_ + "/victim.txt";
  ASSERT_TRUE(torvi::io::WriteAllAtomic(victim, "keep me"));
  // symlink fails when the name exists, so the track just written has to go first.
  ASSERT_TRUE(torvi::io::Remove(temporary));
  ASSERT_EQ(symlink(victim.c_str(), temporary.c_str()), 0);
  // Following the link would cut victim.txt down to a header, which the comparison of its contents
  // would show.
  EXPECT_FALSE(track.CreateTemporary(3, 25000, FixedMoment()));
  std::string contents;
  ASSERT_TRUE(torvi::io::ReadAll(victim, contents));
  EXPECT_EQ(contents, "keep me");
}

}  // namespace
