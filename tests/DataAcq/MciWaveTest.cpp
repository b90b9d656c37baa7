// The sound-card wave wrappers on the in-memory device, on a virtual clock that the tests step:
// the recording ring, its overflow and faults, and playback's blocks and position.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Clock.h"
#include "FakeAudioBackend.h"
#include "IpcTestSupport.h"
#include "MciWaveIn.h"
#include "MciWaveOut.h"
#include "Mcimgr.h"
#include "Trace.h"
#include "WindowEndpoint.h"

using torvi::audio::FakeAudioBackend;

namespace {

constexpr unsigned kRate = 22050;
// One ring buffer is 1500 frames, about 68.03 ms at 22050 Hz.
constexpr long kPeriodFrames = 1500;

// Waits in real time for a condition that another thread brings about.
bool WaitFor(const std::function<bool()>& condition) {
  // Sleeps are real even though the clock is virtual, so this gives the other thread at least 30
  // s. It does not pump messages: whatever depends on the window needs PumpUntil instead.
  for (int i = 0; i < 30000; ++i) {
    if (condition()) return true;
    torvi::SleepMs(1);
  }
  return condition();
}

class WaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    torvi::SetClockSource([this] { return now_.load(); });
    torvi::audio::SetBackend(&fake_);
    // The application has to exist before the window endpoint, which relies on its event loop.
    torvi::test::EnsureApplication();
    window_ = torvi::sys::WindowEndpoint::Create(true, [this](const MSG& msg) {
      if (msg.message == kWaveInDataMessage) ++notifications_;
    });
  }
  void TearDown() override {
    // Backend and clock point into this fixture, so both are withdrawn before it is destroyed. The
    // wave objects are locals of the test bodies and are gone by then.
    torvi::audio::SetBackend(nullptr);
    torvi::SetClockSource(nullptr);
  }
  void Advance(unsigned ms) { now_ += ms; }
  // The clock at the end of period n (from 1) since the start.
  void AdvancePeriods(int periods) { Advance(static_cast<unsigned>((periods * kPeriodFrames * 1000 + kRate - 1) / kRate) + 1); }
  // A signal of consecutive sample values, so every buffer tells where it came from.
  static std::vector<std::int16_t> Ramp(std::size_t count) {
    std::vector<std::int16_t> samples(count);
    // Wrapping at 30000 keeps the values inside 16 bits. That is 20 mono buffers, so a lost or
    // swapped buffer still shows as a jump.
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(i % 30000);
    return samples;
  }
  HWND Window() const { return window_->Handle(); }

  FakeAudioBackend fake_;
  // Atomic because the device side reads the clock from another thread while a test steps it.
  std::atomic<std::uint32_t> now_{1000};
  std::unique_ptr<torvi::sys::WindowEndpoint> window_;
  int notifications_ = 0;
};

// Reads what is there: the buffers read, checking that their samples continue the ramp from
// `next` (updated).
int ReadInOrder(MciWaveIn& in, std::vector<std::int16_t>& scratch, std::size_t& next, int* position = nullptr) {
  DWORD bytes = 0;
  EXPECT_EQ(0, in.Read(&bytes, scratch.data(), position));
  const std::size_t samples = bytes / 2;
  for (std::size_t i = 0; i < samples; ++i) {
    if (scratch[i] != static_cast<std::int16_t>((next + i) % 30000)) {
      // One report is enough: after a jump, the remaining samples of the read would fail as well.
      ADD_FAILURE() << "sample " << next + i << " out of order";
      break;
    }
  }
  next += samples;
  // The count assumes mono, 3000 bytes a buffer. A stereo buffer would count as two, so the stereo
  // test checks `next` instead.
  return static_cast<int>(bytes / (kPeriodFrames * 2));
}

TEST_F(WaveTest, RecordingRingHandsOutBuffersInOrderAndWraps) {
  fake_.SetCaptureSignal(Ramp(100 * kPeriodFrames));
  MciWaveIn in(Window(), 1, kRate);
  std::vector<std::int16_t> scratch(50 * kPeriodFrames);
  std::size_t next = 0;
  int position = -1;

  // Stopped: nothing read, the ring untouched.
  EXPECT_EQ(0, ReadInOrder(in, scratch, next, &position));
  EXPECT_EQ(0, position);
  ASSERT_EQ(0, in.Start());
  // A second start is refused while the recording runs.
  EXPECT_EQ(-1, in.Start());

  // Nothing before its time, whatever the device could give.
  torvi::SleepMs(20);
  EXPECT_EQ(0, in.PendingBuffers());

  AdvancePeriods(3);
  // Three periods end at 204.08 ms, and the helper steps 206 ms, so the third buffer is due and
  // the fourth, at 272.1 ms, is not.
  ASSERT_TRUE(WaitFor([&] { return in.PendingBuffers() == 3; }));
  EXPECT_EQ(3, ReadInOrder(in, scratch, next, &position));
  // The position is the index of the buffer to be read next: 3 after buffers 0 to 2.
  EXPECT_EQ(3, position);

  // On to buffer 49, then the ring wraps to 0 and reading goes on in order.
  AdvancePeriods(49 - 3);
  ASSERT_TRUE(WaitFor([&] { return in.PendingBuffers() == 46; }));
  EXPECT_EQ(46, ReadInOrder(in, scratch, next, &position));
  EXPECT_EQ(49, position);
  now_ -= 1;  // AdvancePeriods rounds each step up by a millisecond
  AdvancePeriods(3);
  ASSERT_TRUE(WaitFor([&] { return in.PendingBuffers() == 3; }));
  EXPECT_EQ(3, ReadInOrder(in, scratch, next, &position));
  // The three buffers were 49, 0 and 1, so reading goes on at 2.
  EXPECT_EQ(2, position);
  EXPECT_EQ(0u, in.LostFrames());

  // The owner heard of every buffer, on its own thread.
  EXPECT_TRUE(torvi::test::PumpUntil([&] { return notifications_ >= 52; }));
}

TEST_F(WaveTest, AFullRingDropsNewAudioAndCountsIt) {
  fake_.SetCaptureSignal(Ramp(100 * kPeriodFrames));
  torvi::TraceCapture trace;
  MciWaveIn in(Window(), 2, kRate);
  ASSERT_EQ(0, in.Start());
  AdvancePeriods(60);
  // Sixty periods against a ring of 50 leave ten over. The loss is counted in frames, not samples:
  // 15000, although each frame has two channels.
  ASSERT_TRUE(WaitFor([&] { return in.LostFrames() == 10u * kPeriodFrames; }));
  std::vector<std::int16_t> scratch(50 * 2 * kPeriodFrames);
  std::size_t next = 0;
  // In stereo the ramp runs through both channels in turn, and its 150000 values are just what the
  // 50 kept buffers hold.
  ReadInOrder(in, scratch, next);
  EXPECT_EQ(50u * 2 * kPeriodFrames, next);  // the first 50 buffers, whole and in order
  EXPECT_TRUE(trace.Contains("audio dropped"));
}

TEST_F(WaveTest, StopRequeuesTheRingSoStartBeginsAtBufferZero) {
  fake_.SetCaptureSignal(Ramp(100 * kPeriodFrames));
  MciWaveIn in(Window(), 1, kRate);
  // Stopping an input that was never started is an error and changes nothing for the start that
  // follows.
  ASSERT_EQ(-1, in.Stop());
  ASSERT_EQ(0, in.Start());
  AdvancePeriods(3);
  ASSERT_TRUE(WaitFor([&] { return in.PendingBuffers() == 3; }));
  ASSERT_EQ(0, in.Stop());
  std::vector<std::int16_t> scratch(50 * kPeriodFrames);
  // Starts at a value that cannot be right, so the 0 expected below must have been written by
  // Read.
  DWORD bytes = 1;
  int position = -1;
  // Reading while stopped succeeds with no data; the three buffers that were pending have gone
  // back to the ring.
  EXPECT_EQ(0, in.Read(&bytes, scratch.data(), &position));
  EXPECT_EQ(0u, bytes);
  ASSERT_EQ(0, in.Start());
  AdvancePeriods(1);
  ASSERT_TRUE(WaitFor([&] { return in.PendingBuffers() == 1; }));
  EXPECT_EQ(0, in.Read(&bytes, scratch.data(), &position));
  EXPECT_EQ(3000u, bytes);
  EXPECT_EQ(1, position);
  // The device's samples go on where they were: the three unread buffers were never handed out.
  EXPECT_EQ(3 * kPeriodFrames, scratch[0]);
}

TEST_F(WaveTest, OpenFailuresLeaveNothingOpen) {
  struct Case {
    const char* name;
    int channels;
    FakeAudioBackend::Faults faults;
  };
  FakeAudioBackend::Faults refusedFormat;
  refusedFormat.refuseFormat = true;
  FakeAudioBackend::Faults busy;
  busy.refuseOpen = true;
  for (const Case& c : {Case{"three channels", 3, {}}, Case{"format refused", 1, refusedFormat}, Case{"device busy", 1, busy}}) {
    SCOPED_TRACE(c.name);
    fake_.SetFaults(c.faults);
    // A constructor returns no result, so Open is called separately to see its failure code.
    MciWaveIn in(Window(), 0, kRate);
    EXPECT_EQ(-1, in.Open(c.channels, kRate));
    // This also covers the refused format: a device opened before the refusal must have been
    // closed again.
    EXPECT_EQ(0, fake_.OpenDevices());
    EXPECT_EQ(-1, in.Start());
    MciWaveOut out(Window(), 0);
    // Three channels are refused for recording only, with no fault set in the device, so playback
    // still opens. The other two faults stop both directions.
    EXPECT_EQ(c.channels == 3 ? 0 : -1, out.Open(kRate));
  }
}

TEST_F(WaveTest, ALostInputDeviceGivesItsLastBuffersThenAnError) {
  fake_.SetCaptureSignal(Ramp(100 * kPeriodFrames));
  FakeAudioBackend::Faults faults;
  // Five periods pass, but the device delivers two buffers and then fails.
  faults.lostAtRead = 2;
  fake_.SetFaults(faults);
  MciWaveIn in(Window(), 1, kRate);
  ASSERT_EQ(0, in.Start());
  AdvancePeriods(5);
  // Both conditions are needed: the buffers can be there before the error has been noted.
  ASSERT_TRUE(WaitFor([&] { return in.PendingBuffers() == 2 && !in.DeviceError().empty(); }));
  std::vector<std::int16_t> scratch(50 * kPeriodFrames);
  std::size_t next = 0;
  EXPECT_EQ(2, ReadInOrder(in, scratch, next));
  DWORD bytes = 1;
  // The error comes out only once the ring is empty, so the audio recorded before the loss is not
  // thrown away.
  EXPECT_EQ(-1, in.Read(&bytes, scratch.data()));
  EXPECT_EQ(0u, bytes);
  EXPECT_EQ("device lost", in.DeviceError());
}

TEST_F(WaveTest, PlaybackPlaysBlocksInOrderAndEndsOnce) {
  constexpr unsigned rate = 25000;
  MciWaveOut out(Window(), rate);
  ASSERT_TRUE(out.IsOpen());
  long position = 0;
  // There is nothing to reset before the first block, and an idle output reports position -1
  // without an error.
  EXPECT_EQ(-1, out.Reset());
  EXPECT_EQ(0, out.GetPosition(&position));
  EXPECT_EQ(-1, position);

  std::vector<std::int16_t> first(2500), second(2500);
  for (int i = 0; i < 2500; ++i) {
    first[i] = static_cast<std::int16_t>(i);
    second[i] = static_cast<std::int16_t>(-i);
  }
  ASSERT_EQ(0, out.Write(2500, first.data()));                  // mono: (a, a)
  ASSERT_EQ(0, out.Write(2500, first.data(), second.data()));   // stereo: (a, b)

  // The position follows the clock, never ahead of it.
  int done = -1;
  Advance(60);
  ASSERT_EQ(0, out.GetPosition(&position, &done));
  // 60 ms at 25000 Hz are 1500 frames, which is an upper limit: the playing thread may lag behind
  // the clock. The first block needs 100 ms, so none is done yet.
  EXPECT_LE(position, 1500);
  EXPECT_EQ(0, done);
  Advance(60);
  ASSERT_TRUE(WaitFor([&] {
    // At 120 ms the clock allows 3000 frames, past the end of the first block at 2500, so one
    // block is done once the thread has caught up.
    out.GetPosition(&position, &done);
    return position >= 2500;
  }));
  EXPECT_EQ(1, done);
  EXPECT_LE(position, 3000);

  Advance(200);
  ASSERT_TRUE(WaitFor([&] { return (out.GetPosition(&position), position == -1); }));
  // Both blocks together last 200 ms. After that the output closes by itself, and later questions
  // still answer -1 with success.
  EXPECT_FALSE(out.IsOpen());
  EXPECT_EQ(0, out.GetPosition(&position));
  EXPECT_EQ(-1, position);
}

TEST_F(WaveTest, PlaybackWritesMonoOnBothSides) {
  MciWaveOut out(Window(), kRate);
  const std::vector<std::int16_t> a = {5, -7, 32767, -32768};
  const std::vector<std::int16_t> b = {1, 2, 3, 4};
  ASSERT_EQ(0, out.Write(4, a.data()));
  ASSERT_EQ(0, out.Write(4, a.data(), b.data()));
  std::vector<std::int16_t> played;
  // The device may take the sound in several pieces, so they are gathered until all 16 samples are
  // there, 8 from each block of 4 frames.
  ASSERT_TRUE(WaitFor([&] {
    auto more = fake_.TakePlayed();
    played.insert(played.end(), more.begin(), more.end());
    return played.size() >= 16;
  }));
  EXPECT_EQ((std::vector<std::int16_t>{5, 5, -7, -7, 32767, 32767, -32768, -32768, 5, 1, -7, 2, 32767, 3, -32768, 4}), played);
}

TEST_F(WaveTest, PlaybackRefusesA51stBlockAndReportsALostDevice) {
  MciWaveOut out(Window(), kRate);
  const std::int16_t sample = 1;
  // The clock stands still, so no block finishes and all 50 places stay taken. Reset frees them,
  // and the next write is accepted.
  for (int i = 0; i < 50; ++i) ASSERT_EQ(0, out.Write(1, &sample)) << i;
  EXPECT_EQ(-1, out.Write(1, &sample));
  ASSERT_EQ(0, out.Reset());
  EXPECT_EQ(0, out.Write(1, &sample));

  FakeAudioBackend::Faults faults;
  faults.refuseWrite = true;
  fake_.SetFaults(faults);
  MciWaveOut lost(Window(), kRate);
  // The write itself is accepted. The device's refusal shows later, through the position.
  ASSERT_EQ(0, lost.Write(1000, std::vector<std::int16_t>(1000).data()));
  long position = 0;
  ASSERT_TRUE(WaitFor([&] { return lost.GetPosition(&position) == -1; }));
  EXPECT_EQ(-1, position);
  // The failure is reported once; after it the output counts as ended, with position -1 and no
  // error.
  EXPECT_EQ(0, lost.GetPosition(&position));
  EXPECT_EQ(-1, position);
}

TEST_F(WaveTest, InventoryIsTracedAndVolumeControlsAnswerFailure) {
  torvi::audio::DeviceInventory inventory;
  inventory.mixers = {"Card A"};
  inventory.waveInputs = {"capture one"};
  inventory.waveOutputs = {"play one", "play two"};
  fake_.SetInventory(inventory);
  torvi::TraceCapture trace;
  // The constructor traces the devices, so the inventory and the trace capture have to be in place
  // before it.
  Mcimgr manager;
  for (const char* text : {"n=1\n", "Card A\n", "aux=0\n", "midiin=0\n", "midiout=0\n", "wavein=1\n", "waveout=2\n", "play two\n"}) {
    EXPECT_TRUE(trace.Contains(text)) << text;
  }
  // The inventory has no aux devices, so index 5 is out of range and gives -1.
  EXPECT_EQ(-1, manager.GetAuxDevice(5));
  DWORD volume = 0;
  BOOL mute = 0;
  EXPECT_EQ(0, manager.GetOutputVolume(&volume, &mute));
  EXPECT_EQ(0, manager.SetRecordSource(0, 1));
}

}  // namespace
