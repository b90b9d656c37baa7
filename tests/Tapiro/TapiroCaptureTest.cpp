// The recorder's document on the in-memory sound device: the scaling and centring of every
// batch, the work files and their faults, the record map of block mode, and the end of the
// workers.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "Clock.h"
#include "FileIo.h"
#include "FileMapping.h"
#include "IpcTestSupport.h"
#include "LibRecorderClaim.h"
#include "MciWaveIn.h"
#include "NamedMutex.h"
#include "RecordMap.h"
#include "RegisteredMessages.h"
#include "SuiteFolders.h"
#include "TapiroTestSupport.h"
#include "Trace.h"

using torvi::test::kFrames;
using torvi::test::TapiroFixture;

namespace {

std::vector<std::int16_t> Constant(std::size_t count, std::int16_t value) { return std::vector<std::int16_t>(count, value); }

// Sample i is (from + i) % 30000 - 15000, which runs from -15000 to 14999 and repeats after 30000
// samples. Ramp(n) begins at -15000 and Ramp(n, 7000) at -8000, so different starts tell two
// channels apart, and a lost or shifted frame shows as a wrong value. A start below zero would
// leave that range.
std::vector<std::int16_t> Ramp(std::size_t count, int from = 0) {
  std::vector<std::int16_t> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::int16_t>((from + static_cast<int>(i)) % 30000 - 15000);
  return out;
}


// Reads four bytes, lowest first: 01 02 00 00 gives 513. The top byte is cast before its shift
// because as a plain int a value of 0x80 or more would run into the sign bit.
std::uint32_t U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }

// Counts channels from 0, whereas the document's GetSamples, GetOffset and GetPeak count from 1:
// WorkFile(0) holds what GetSamples(1) returns.
std::string WorkFile(int channel) { return torvi::sys::TemporaryFolder() + "/~uvorec" + std::to_string(channel) + ".raw"; }

struct GainCase {
  const char* name;
  double gainDb;
  std::int16_t input;
  std::int16_t expected;
};

TEST(TapiroSamples, GainTruncatesTowardZeroAndSaturates) {
  // The factor is 10^(dB/20). At +6 dB it is about 1.9953, so 1000 becomes 1995.26 and is cut to
  // 1995; -1000 becomes -1995, where rounding down would give -1996. At -20 dB 1005 becomes 100.5
  // and is cut to 100. At +60 dB 100 becomes 100000 and stops at the 16-bit limit.
  const GainCase cases[] = {
      {"0 dB leaves the sample", 0.0, 1234, 1234},
      {"+6 dB truncates", 6.0, 1000, 1995},
      {"+6 dB truncates toward zero", 6.0, -1000, -1995},
      {"-20 dB", -20.0, 1005, 100},
      {"+60 dB saturates up", 60.0, 100, 32767},
      {"+60 dB saturates down", 60.0, -100, -32768},
  };
  for (const GainCase& c : cases) {
    SCOPED_TRACE(c.name);
    TapiroFixture fixture;
    fixture.fake.SetCaptureSignal(Constant(2 * kFrames, c.input));
    auto doc = fixture.MakeDoc({"wave"});
    doc->SetInputGain(c.gainDb);
    ASSERT_TRUE(fixture.Start(*doc));
    fixture.Advance(*doc, 1);
    ASSERT_EQ(doc->GetSampleCount(1), kFrames);
    EXPECT_EQ(doc->GetSamples(1)[0], c.expected);
    // The last sample is checked as well as the first, so the gain has to reach the end of the
    // batch.
    EXPECT_EQ(doc->GetSamples(1)[kFrames - 1], c.expected);
    // The peak is taken after the gain and as an int: for -32768 it is 32768, which a 16-bit
    // sample could not hold.
    EXPECT_EQ(doc->GetPeak(1), std::abs(static_cast<int>(c.expected)));
  }
}

// The offset is the mean of the samples that arrived between 1 s and 2 s after the start; it
// centres every later batch, never an earlier one.
TEST(TapiroSamples, OffsetFromTheSecondSecondAppliesAfter) {
  TapiroFixture fixture;
  // Channel 1 sits 300 above zero, channel 2 200 below, each with a square wave around it.
  std::vector<std::int16_t> first(60 * kFrames), second(60 * kFrames);
  for (std::size_t i = 0; i < first.size(); ++i) {
    // Even samples are low and odd ones high: channel 1 alternates between -700 and 1300, channel
    // 2 between -250 and -150. Over an even number of samples the means are exactly 300 and -200.
    first[i] = static_cast<std::int16_t>(300 + (i % 2 ? 1000 : -1000));
    second[i] = static_cast<std::int16_t>(-200 + (i % 2 ? 50 : -50));
  }
  fixture.fake.SetCaptureSignal(torvi::test::Interleave(first, second));
  torvi::TraceCapture trace;
  auto doc = fixture.MakeDoc({"wave", "wav2"});
  ASSERT_TRUE(fixture.Start(*doc));
  // 5000 is the clock reading the elapsed milliseconds are counted from. The loop ends with the
  // first batch that takes the clock past 2 s.
  while (fixture.Now() - 5000 <= 2000) {
    fixture.Advance(*doc, 1);
    // Asked again because Advance has moved the clock; the batch that crosses the limit is left
    // out of the check.
    if (fixture.Now() - 5000 <= 2000) {
      // One fixed value serves for every batch because each starts on an even sample, so kFrames
      // has to stay even for this signal.
      EXPECT_EQ(doc->GetSamples(1)[0], first[0]) << "centred before the estimation ended";
    }
  }
  EXPECT_EQ(doc->GetOffset(1), 300);
  EXPECT_EQ(doc->GetOffset(2), -200);
  // The trace numbers channels from 0, so #0 is the channel that GetOffset calls 1.
  EXPECT_TRUE(trace.Contains("offset #0 = 300\n"));
  EXPECT_TRUE(trace.Contains("offset #1 = -200\n"));
  // The offsets are known now, but it takes a fresh batch to show them applied: -700 - 300 is
  // -1000, and -250 + 200 is -50.
  fixture.Advance(*doc, 1);
  EXPECT_EQ(doc->GetSamples(1)[0], -1000);
  EXPECT_EQ(doc->GetSamples(1)[1], 1000);
  EXPECT_EQ(doc->GetSamples(2)[0], -50);
}

TEST(TapiroSamples, AnInputThatCannotOpenAnswersMinusOne) {
  TapiroFixture fixture;
  // Start fails here with no fault set on the device, on account of the arguments alone. The
  // second document asks for a proper input and fails because the device refuses to open.
  auto none = fixture.MakeDoc({"oaf"});
  EXPECT_FALSE(fixture.Start(*none));
  torvi::audio::FakeAudioBackend::Faults faults;
  faults.refuseOpen = true;
  fixture.fake.SetFaults(faults);
  auto busy = fixture.MakeDoc({"wave"});
  EXPECT_FALSE(fixture.Start(*busy));
}

TEST(TapiroWorkFiles, RecordingAppendsEveryChannelToItsFile) {
  TapiroFixture fixture;
  const auto first = Ramp(10 * kFrames), second = Ramp(10 * kFrames, 7000);
  fixture.fake.SetCaptureSignal(torvi::test::Interleave(first, second));
  auto doc = fixture.MakeDoc({"wave", "wav2"});
  ASSERT_TRUE(fixture.Start(*doc));
  // These two batches come before the recording and must not be in the files, which therefore
  // begin at frame 2 * kFrames.
  fixture.Advance(*doc, 2);
  doc->StartRecording();
  fixture.Advance(*doc, 3);
  fixture.Advance(*doc, 1);
  doc->StopRecording();
  // A batch after the stop; the files must still end at frame 6 * kFrames.
  fixture.Advance(*doc, 1);
  // The bytes of one channel, not the sum of both: four batches of kFrames samples, two bytes
  // each.
  EXPECT_EQ(doc->GetRecordedBytes(), 4u * kFrames * 2);
  EXPECT_EQ(torvi::test::ReadRaw(WorkFile(0)), std::vector<std::int16_t>(first.begin() + 2 * kFrames, first.begin() + 6 * kFrames));
  EXPECT_EQ(torvi::test::ReadRaw(WorkFile(1)), std::vector<std::int16_t>(second.begin() + 2 * kFrames, second.begin() + 6 * kFrames));
  EXPECT_TRUE(doc->GetRecordingError().empty());
}

// The work files' names are fixed: while another recorder writes them, a recording is refused,
// saying who records, and nothing of the other take is touched.
TEST(TapiroWorkFiles, WhileAnotherRecorderHoldsTheWorkFilesNoRecordingStarts) {
  TapiroFixture fixture;
  fixture.fake.SetCaptureSignal(Ramp(10 * kFrames));
  ASSERT_TRUE(torvi::io::WriteAllAtomic(WorkFile(0), "another take"));
  // The claim lasts as long as this object. Its strings come back in the refusal below, the second
  // as the one who records and the first as the program used.
  auto other = LibRecorderClaim::Take(torvi::sys::TemporaryFolder() + "/", LibRecorderClaim::kExchangeFiles,
                                      {"Tapiro", "Timbrix", LibRecorderClaim::Use::Recording});
  ASSERT_TRUE(other);
  auto doc = fixture.MakeDoc({"wave"});
  ASSERT_TRUE(fixture.Start(*doc));
  EXPECT_FALSE(doc->StartRecording());
  EXPECT_EQ(doc->GetStartRefusal(), "Timbrix is recording with Tapiro");
  EXPECT_FALSE(doc->IsRecording());
  // Input keeps arriving after the refusal, so a recorder that wrote regardless would change the
  // file.
  fixture.Advance(*doc, 2);
  std::string kept;
  ASSERT_TRUE(torvi::io::ReadAll(WorkFile(0), kept));
  EXPECT_EQ(kept, "another take");
  // That recording over, this one records.
  other.reset();
  EXPECT_TRUE(doc->StartRecording());
  fixture.Advance(*doc, 1);
  doc->StopRecording();
  // Exactly one batch: the text that stood in the file has been replaced, not appended to.
  EXPECT_EQ(torvi::test::ReadRaw(WorkFile(0)).size(), static_cast<std::size_t>(kFrames));
}

// A full disk stops the recording at once; every frame written before stays whole in both files.
TEST(TapiroWorkFiles, DiskFullStopsTheRecordingWithWholeFrames) {
  TapiroFixture fixture;
  const auto first = Ramp(10 * kFrames), second = Ramp(10 * kFrames, 11);
  fixture.fake.SetCaptureSignal(torvi::test::Interleave(first, second));
  auto doc = fixture.MakeDoc({"wave", "wav2"});
  ASSERT_TRUE(fixture.Start(*doc));
  torvi::io::Faults faults;
  faults.pathContains = "~uvorec";
  // Room for two batches of both channels and 1001 bytes of the third of channel 2's.
  faults.writeLimit = 4 * kFrames * 2 + kFrames * 2 + 1001;
  // The faults apply while this object lives, so the writes after the start of the recording all
  // fall under the limit.
  torvi::io::ScopedFaults full(faults);
  doc->StartRecording();
  fixture.Advance(*doc, 2);
  EXPECT_TRUE(doc->IsRecording());
  fixture.Advance(*doc, 1);
  EXPECT_FALSE(doc->IsRecording());
  EXPECT_NE(doc->GetRecordingError().find("~uvorec"), std::string::npos) << doc->GetRecordingError();
  EXPECT_NE(doc->GetRecordingError().find("disk"), std::string::npos) << doc->GetRecordingError();
  const auto one = torvi::test::ReadRaw(WorkFile(0)), two = torvi::test::ReadRaw(WorkFile(1));
  // Channel 1's third batch was written in full, yet both files must end at the last frame they
  // share: its file is cut back to these 500 samples and channel 2's loses the odd byte.
  const std::size_t frames = 2 * kFrames + 500;
  EXPECT_EQ(one, std::vector<std::int16_t>(first.begin(), first.begin() + frames));
  EXPECT_EQ(two, std::vector<std::int16_t>(second.begin(), second.begin() + frames));
  EXPECT_EQ(doc->GetRecordedBytes(), frames * 2);
  // The input goes on; nothing more is written.
  fixture.Advance(*doc, 1);
  EXPECT_EQ(torvi::test::ReadRaw(WorkFile(0)).size(), frames);
}

TEST(TapiroWorkFiles, AnUncreatableWorkFileIsTracedAndTheRecorderRunsOn) {
  TapiroFixture fixture;
  fixture.fake.SetCaptureSignal(Ramp(4 * kFrames));
  auto doc = fixture.MakeDoc({"wave"});
  ASSERT_TRUE(fixture.Start(*doc));
  torvi::TraceCapture trace;
  torvi::io::Faults faults;
  faults.pathContains = "~uvorec";
  faults.failCreate = true;
  // Needs a name: a temporary would be gone before StartRecording tried to create the file.
  torvi::io::ScopedFaults refused(faults);
  doc->StartRecording();
  EXPECT_FALSE(doc->IsRecording());
  EXPECT_FALSE(doc->GetRecordingError().empty());
  EXPECT_TRUE(trace.Contains("cannot be created"));
  fixture.Advance(*doc, 1);
  // The failure ends only the recording; the input still delivers its batch.
  EXPECT_TRUE(doc->HasData());
}

TEST(TapiroWorkFiles, FramesLostWhileRecordingAreCountedAndRecordingGoesOn) {
  TapiroFixture fixture;
  fixture.fake.SetCaptureSignal(Ramp(100 * kFrames));
  auto doc = fixture.MakeDoc({"wave"});
  ASSERT_TRUE(fixture.Start(*doc));
  doc->StartRecording();
  fixture.Advance(*doc, 1);
  // The user-interface thread stalls for 60 buffers: the ring of 50 overflows.
  fixture.Advance(*doc, 60, false);
  // The ring is filled independently of this thread, so the test waits for the count of lost
  // frames before it drains the ring.
  ASSERT_TRUE(torvi::test::WaitFor([&] { return doc->GetWaveIn()->LostFrames() >= 10u * kFrames; }));
  doc->OnInputData();
  EXPECT_EQ(doc->GetLostFrames(), 10u * kFrames);
  EXPECT_TRUE(doc->IsRecording());
  // One batch before the stall and the 50 that the ring kept; the lost frames leave no gap in the
  // file and are not counted as written.
  EXPECT_EQ(doc->GetRecordedBytes(), 51u * kFrames * 2);
}

TEST(TapiroWorkFiles, InputLostStopsTheRecordingWithTheDeviceText) {
  TapiroFixture fixture;
  fixture.fake.SetCaptureSignal(Ramp(10 * kFrames));
  torvi::audio::FakeAudioBackend::Faults faults;
  // Reads are counted from 0: three succeed and the fourth reports the loss.
  faults.lostAtRead = 3;
  fixture.fake.SetFaults(faults);
  auto doc = fixture.MakeDoc({"wave"});
  ASSERT_TRUE(fixture.Start(*doc));
  doc->StartRecording();
  fixture.Advance(*doc, 3);
  EXPECT_TRUE(doc->IsRecording());
  // No batch can follow from the failing read, so only the clock is moved on, and the device's
  // error text is what the test waits for.
  fixture.Step(1000);
  ASSERT_TRUE(torvi::test::WaitFor([&] { return !doc->GetWaveIn()->DeviceError().empty(); }));
  // The document learns of the loss here, when it looks for input; this call ends the recording
  // and takes over the device's text.
  doc->OnInputData();
  EXPECT_FALSE(doc->IsRecording());
  EXPECT_FALSE(doc->HasData());
  EXPECT_NE(doc->GetRecordingError().find("device lost"), std::string::npos) << doc->GetRecordingError();
  EXPECT_EQ(torvi::test::ReadRaw(WorkFile(0)).size(), 3u * kFrames);
}

// The map's bytes after one batch: the clock, "wave" (and "wav2") with the batch, the end code.
TEST(TapiroRecordMap, BlocksOfOneAndTwoChannelsThenPoll) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    TapiroFixture fixture;
    const auto first = Ramp(4 * kFrames, 100), second = Ramp(4 * kFrames, 9000);
    fixture.fake.SetCaptureSignal(channels == 1 ? first : torvi::test::Interleave(first, second));
    std::vector<std::string> arguments = {"wave"};
    if (channels == 2) arguments.push_back("wav2");
    arguments.push_back("/rtb");
    auto doc = fixture.MakeDoc(arguments);
    const UINT poll = torvi::sys::RegisterWindowMessage("TORVIRECORDPOLL");
    bool releasedBeforePoll = false;
    // Runs when the client receives the poll. The wait of 0 does not block, so it succeeds only if
    // the writer has already let go of the mutex; a reader told too early would find the map still
    // held. The mutex is released again for the next batch.
    fixture.SetOnReceive([&](const MSG& msg) {
      if (msg.message != poll) return;
      auto mutex = torvi::sys::NamedMutex::Open("KALIMORECORDREALTIME");
      releasedBeforePoll = mutex && mutex->Wait(0) == torvi::sys::WaitResult::Acquired;
      if (releasedBeforePoll) mutex->Release();
    });
    ASSERT_TRUE(fixture.Start(*doc));
    fixture.Advance(*doc, 1);

    // The expected bytes are put together by hand instead of through RecordMap, so a change of
    // layout on the writing side cannot hide. For n channels they come to 4 + n * (8 + 2 *
    // kFrames) + 4.
    std::vector<unsigned char> golden;
    auto put32 = [&](std::uint32_t v) {
      for (int b = 0; b < 4; ++b) golden.push_back(static_cast<unsigned char>(v >> (8 * b)));
    };
    auto putSamples = [&](const std::vector<std::int16_t>& s) {
      for (int i = 0; i < kFrames; ++i) {
        golden.push_back(static_cast<unsigned char>(s[i] & 0xFF));
        golden.push_back(static_cast<unsigned char>((s[i] >> 8) & 0xFF));
      }
    };
    // The stamp is the clock after the advance, the time at which the batch was handled.
    put32(fixture.Now());
    put32(FourCC("wave"));
    put32(kFrames);
    putSamples(first);
    if (channels == 2) {
      put32(FourCC("wav2"));
      put32(kFrames);
      putSamples(second);
    }
    // A zero where the next channel's code would stand tells the reader that no more blocks
    // follow.
    put32(0);
    auto map = torvi::sys::FileMapping::Open("KALIMORECORDMAP", false);
    ASSERT_TRUE(map);
    ASSERT_GE(map->Size(), golden.size());
    // Only the front of the map is compared; what lies behind the end code has no meaning for the
    // reader.
    EXPECT_EQ(std::vector<unsigned char>(map->Data(), map->Data() + golden.size()), golden);

    ASSERT_TRUE(torvi::test::PumpUntil([&] { return fixture.Count(poll) >= 1; }));
    EXPECT_EQ(fixture.Received().back().wParam, 0u);
    EXPECT_EQ(fixture.Received().back().lParam, 0);
    EXPECT_TRUE(releasedBeforePoll);
  }
}

TEST(TapiroRecordMap, OnlyBlockModeMakesTheMap) {
  TapiroFixture fixture;
  // Neither document is started: the map and its mutex belong to the making of the document. The
  // order matters too, since the block document would leave both names in place for the first
  // check.
  auto values = fixture.MakeDoc({"wave", "/rtv"});
  EXPECT_EQ(torvi::sys::FileMapping::Open("KALIMORECORDMAP", false), nullptr);
  EXPECT_EQ(torvi::sys::NamedMutex::Open("KALIMORECORDREALTIME"), nullptr);
  auto blocks = fixture.MakeDoc({"wave", "/rtb"});
  EXPECT_NE(torvi::sys::FileMapping::Open("KALIMORECORDMAP", false), nullptr);
  EXPECT_NE(torvi::sys::NamedMutex::Open("KALIMORECORDREALTIME"), nullptr);
}

// A reader that keeps the map past the writer's wait costs that batch, announced by nothing.
TEST(TapiroRecordMap, AReaderHoldingTheMutexPastTheWaitSkipsTheBatch) {
  TapiroFixture fixture;
  fixture.fake.SetCaptureSignal(Ramp(4 * kFrames));
  auto doc = fixture.MakeDoc({"wave", "/rtb"});
  const UINT poll = torvi::sys::RegisterWindowMessage("TORVIRECORDPOLL");
  ASSERT_TRUE(fixture.Start(*doc));
  auto reader = torvi::sys::NamedMutex::Open("KALIMORECORDREALTIME");
  ASSERT_TRUE(reader);
  // The test plays the reader and keeps the mutex through the whole next batch.
  ASSERT_EQ(reader->Wait(0), torvi::sys::WaitResult::Acquired);
  fixture.Advance(*doc, 1);
  EXPECT_EQ(doc->GetSkippedMapWrites(), 1);
  reader->Release();
  fixture.Advance(*doc, 1);
  EXPECT_EQ(doc->GetSkippedMapWrites(), 1);
  // Waits until everything sent has arrived, so that a poll for the skipped batch would be counted
  // as well. Two batches and one poll are the proof.
  ASSERT_TRUE(fixture.AllDelivered());
  EXPECT_EQ(fixture.Count(poll), 1);
}

// After a stall of 60 buffers the reader gets the newest 32768 samples of each channel.
TEST(TapiroRecordMap, ALongBatchIsCappedToTheNewestSamplesTheReaderTakes) {
  TapiroFixture fixture;
  const auto first = Ramp(70 * kFrames), second = Ramp(70 * kFrames, 333);
  fixture.fake.SetCaptureSignal(torvi::test::Interleave(first, second));
  auto doc = fixture.MakeDoc({"wave", "wav2", "/rtb"});
  ASSERT_TRUE(fixture.Start(*doc));
  fixture.Advance(*doc, 60, false);
  ASSERT_TRUE(torvi::test::WaitFor([&] { return doc->GetWaveIn()->LostFrames() >= 10u * kFrames; }));
  doc->OnInputData();
  // The whole ring arrives as a single batch, far longer than the map takes.
  ASSERT_EQ(doc->GetSampleCount(1), 50 * kFrames);
  auto map = torvi::sys::FileMapping::Open("KALIMORECORDMAP", false);
  ASSERT_TRUE(map);
  RealtimeSlots blocks;
  std::uint32_t stamp = 0;
  EXPECT_EQ(RecordMap::Read(map->Data(), map->Size(), &blocks, &stamp), 2);
  const int cap = static_cast<int>(CTapiroDoc::kMapChannelSamples);
  ASSERT_EQ(blocks.counts[0], cap);
  // The second channel's samples are in slot 4, not slot 1; the slots go by the kind of value.
  ASSERT_EQ(blocks.counts[4], cap);
  // The ring kept the first 50 buffers and lost the ones that came later, so the newest sample
  // available is number 50 * kFrames - 1, and the block starts cap samples before that end.
  const std::size_t from = 50 * kFrames - cap;
  EXPECT_TRUE(std::equal(blocks.buffers[0].begin(), blocks.buffers[0].begin() + cap, first.begin() + from));
  EXPECT_TRUE(std::equal(blocks.buffers[4].begin(), blocks.buffers[4].begin() + cap, second.begin() + from));
  // The end code follows the clock's 4 bytes and two blocks of 8 bytes of heading plus the
  // samples. With 32768 samples a block takes 65544 bytes, which puts it at 131092.
  EXPECT_EQ(U32(map->Data() + 4 + 2 * (8 + 2 * cap)), 0u);
}

TEST(TapiroShutdown, ADocumentDestroyedBeforeAnyBlockEndsAtOnce) {
  TapiroFixture fixture;
  auto doc = fixture.MakeDoc({"wave", "wav2", "int", "f0"});
  ASSERT_TRUE(fixture.Start(*doc));
  // No buffer was ever delivered, so the workers have had nothing to work on. The test passes when
  // this returns; a worker left waiting would hang it here.
  doc.reset();
  SUCCEED();
}

TEST(TapiroShutdown, AWorkerInTheMiddleOfABlockIsWaitedFor) {
  TapiroFixture fixture;
  // The device takes the samples interleaved, so two channels need twice the count: 8 * kFrames
  // values make four batches.
  fixture.fake.SetCaptureSignal(Ramp(4 * kFrames * 2));
  auto doc = fixture.MakeDoc({"wave", "wav2", "int", "f0"});
  ASSERT_TRUE(fixture.Start(*doc));
  fixture.Advance(*doc, 1);
  // The workers have their blocks (or are about to): destruction must wait for them.
  doc.reset();
  SUCCEED();
}

}  // namespace
