// The editor's player and recorder on the in-memory sound device with a virtual clock, and the
// player once through ALSA's file plugin.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "../LibTools/EditorBoxes.h"
#include "Clock.h"
#include "DataWave.h"
#include "FakeAudioBackend.h"
#include "IpcTestSupport.h"
#include "WaveErrorText.h"
#include "MMaudio.h"
#include "TestHome.h"
#include "WindowEndpoint.h"

using chunkel::DataWave;
using chunkel::MMaudio;
using chunkel::MMaudioIn;
using chunkel::test::RecordedBoxes;
using torvi::audio::FakeAudioBackend;

namespace {

// These tests play and record through MMaudio and MMaudioIn on a fake sound device and compare the
// samples on both sides. Time comes from a virtual clock that the tests step by hand, while the
// output's feeder thread runs in real time, so each step is followed by a real wait for the frames
// it makes due. A playing test fills a wave, opens the player, calls Begin, starts the play, runs
// PlayOut and takes the played samples. The last test does without the fixture and plays into a
// file through ALSA.
constexpr int kRate = 22050;

// Waits in real time for what the output's feeder thread brings about.
bool WaitFor(const std::function<bool()>& condition) {
  // Gives up after 20000 sleeps of 1 ms, at least 20 seconds, so a stuck feeder fails a test
  // instead of hanging it.
  for (int i = 0; i < 20000; ++i) {
    if (condition()) return true;
    torvi::SleepMs(1);
  }
  return condition();
}

// A sawtooth in steps of 7 from -15000 to under 15000: sample 4285 is 14995 and sample 4286 is
// -14998. No value comes twice within 30000 samples, so a shifted, lost or repeated frame shows in
// a comparison.
std::vector<short> Ramp(int count) {
  std::vector<short> samples(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) samples[static_cast<std::size_t>(i)] = static_cast<short>((i * 7) % 30000 - 15000);
  return samples;
}

// Puts the fake device and the virtual clock in place of the real ones for each test. The clock is
// atomic because it can be read from another thread while a test steps it.
class MMaudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    torvi::SetClockSource([this] { return now_.load(); });
    torvi::audio::SetBackend(&fake_);
  }
  // Both hooks refer to members of the fixture, so they are taken out before those members are
  // destroyed.
  void TearDown() override {
    torvi::audio::SetBackend(nullptr);
    torvi::SetClockSource(nullptr);
  }
  // A 16-bit mono signal of `count` samples at the rate.
  static void Fill(DataWave& wave, int count, int rate = kRate) {
    const std::vector<short> samples = Ramp(count);
    wave.SetSamples(rate, static_cast<DWORD>(count), samples.data());
  }
  // Steps the clock until every frame is due, checking each position on the way, then waits for
  // the end: the device may hold every frame before the feeder has counted the last ones, and
  // only then does the player end.
  std::vector<int> PlayOut(MMaudio& player, unsigned stepMs) {
    std::vector<int> positions;
    for (;;) {
      // GetPosition leaves the variable alone when it has nothing to report, so -2 in the list
      // would mean a look without an answer, as distinct from -1 for the end.
      int sample = -2;
      player.GetPosition(&sample, nullptr);
      positions.push_back(sample);
      if (sample == -1) break;
      // Frames due since Begin: 100 ms make 2205. Once all are due, stepping the clock further
      // brings nothing, and only the real wait is left.
      if (static_cast<long>(now_.load() - start_) * kRate / 1000 >= expected_) {
        WaitFor([&] {
          player.GetPosition(&sample, nullptr);
          return sample == -1;
        });
        positions.push_back(sample);
        break;
      }
      now_ += stepMs;
      // Let the feeder catch up with the clock before the next look.
      const long wanted = static_cast<long>(now_.load() - start_) * kRate / 1000;
      // Capped at the expected total, since the device never gets more frames than that and the
      // wait would otherwise run to its limit.
      WaitFor([&] { return fake_.PlayedFrames() - base_ >= std::min(wanted, expected_); });
    }
    return positions;
  }
  // Call it just before the play: it notes the clock and the device's frame count, so that PlayOut
  // counts only this play's time and frames.
  void Begin(long expectedFrames) {
    start_ = now_.load();
    expected_ = expectedFrames;
    base_ = fake_.PlayedFrames();
  }

  FakeAudioBackend fake_;
  std::atomic<std::uint32_t> now_{1000};
  std::uint32_t start_ = 0;
  long expected_ = 0;
  long base_ = 0;
};

TEST_F(MMaudioTest, PlaysTheWholeSignalAsOneStereoBlockThenEndsOnce) {
  DataWave wave;
  Fill(wave, 3 * kRate);
  MMaudio player(&wave);
  ASSERT_TRUE(player.Open());
  Begin(66150);
  // An end that is not above the start means the end of the signal, so -1 plays all 3 seconds.
  ASSERT_TRUE(player.Play(0.0f, -1.0f, 1));
  EXPECT_TRUE(player.IsPlaying());
  const std::vector<int> positions = PlayOut(player, 100);
  ASSERT_GE(positions.size(), 3u);
  EXPECT_EQ(positions.front(), 0);
  EXPECT_EQ(positions.back(), -1);
  int last = 0;
  // The last entry is the closing -1, which would break the rising order, so the loop stops short
  // of it.
  for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
    EXPECT_GE(positions[i], last);
    EXPECT_LT(positions[i], 66150);
    last = positions[i];
  }
  // With steps of 100 ms, the look at 2900 ms falls near frame 63945.
  EXPECT_GT(last, 60000) << "the position reached the end of the block";
  EXPECT_FALSE(player.IsPlaying());
  // The player closes its output by itself when a play runs out, unlike after Stop.
  EXPECT_FALSE(player.IsOpen());
  int again = 5;
  player.GetPosition(&again, nullptr);
  EXPECT_EQ(again, 5) << "-1 is answered once";

  const std::vector<std::int16_t> played = fake_.TakePlayed();
  ASSERT_EQ(played.size(), 2u * 66150u) << "264600 bytes";
  const std::vector<short> samples = Ramp(66150);
  // The mono signal goes out as stereo: each sample appears twice in a row, once for each channel.
  for (std::size_t i = 0; i < samples.size(); ++i) {
    ASSERT_EQ(played[2 * i], samples[i]) << i;
    ASSERT_EQ(played[2 * i + 1], samples[i]) << i;
  }
}

TEST_F(MMaudioTest, RangesPlayToTheEndSwapAndClip) {
  // Each case gives the frames expected and the value of the first one. The signal has 44100
  // samples: from 1000 ms, sample 22050, another 22050 remain; 5000 to 1000 becomes 1000 to 5000,
  // so 4000 frames; 40000 to 900000 is cut to 4100.
  struct Case {
    const char* name;
    std::function<BOOL(MMaudio&)> play;
    long frames;
    short first;
  } cases[] = {
      {"to not above from plays to the end", [](MMaudio& p) { return p.Play(1000.0f, 500.0f, 1); }, kRate, Ramp(kRate + 1)[kRate]},
      {"a reversed block is swapped", [](MMaudio& p) { return p.PlayBlock(5000, 1000, 1); }, 4000, Ramp(1001)[1000]},
      {"the end is clipped to the count", [](MMaudio& p) { return p.PlayBlock(40000, 900000, 1); }, 2 * kRate - 40000, Ramp(40001)[40000]},
  };
  for (const auto& c : cases) {
    // A new wave and player for each case, because a finished play has closed its output.
    DataWave wave;
    Fill(wave, 2 * kRate);
    MMaudio player(&wave);
    ASSERT_TRUE(player.Open()) << c.name;
    Begin(c.frames);
    ASSERT_TRUE(c.play(player)) << c.name;
    PlayOut(player, 200);
    const std::vector<std::int16_t> played = fake_.TakePlayed();
    EXPECT_EQ(static_cast<long>(played.size()), 2 * c.frames) << c.name;
    // The size check above does not end the test, so an empty result must not be indexed.
    if (!played.empty()) {
      EXPECT_EQ(played[0], c.first) << c.name;
    }
  }
}

TEST_F(MMaudioTest, ALoopedBlockPlaysItsFramesEachTimeAndThePositionWraps) {
  DataWave wave;
  Fill(wave, 4410);
  MMaudio player(&wave);
  ASSERT_TRUE(player.Open());
  // One pass is 4410 frames or 200 ms, so three take 600 ms; steps of 20 ms give about ten looks
  // in each pass.
  Begin(3 * 4410);
  ASSERT_TRUE(player.PlayBlock(0, 4410, 3));
  const std::vector<int> positions = PlayOut(player, 20);
  int wraps = 0;
  for (std::size_t i = 1; i + 1 < positions.size(); ++i) {
    EXPECT_LT(positions[i], 4410);
    // The position counts within the block and falls back at each repeat, so three passes give two
    // falls. The final -1 is left out of the loop, or it would count as a third.
    if (positions[i] < positions[i - 1]) ++wraps;
  }
  EXPECT_EQ(wraps, 2);
  EXPECT_EQ(positions.back(), -1);
  const std::vector<std::int16_t> played = fake_.TakePlayed();
  ASSERT_EQ(played.size(), 2u * 3u * 4410u);
  const std::vector<short> samples = Ramp(4410);
  for (std::size_t i = 0; i < 3u * 4410u; ++i) ASSERT_EQ(played[2 * i], samples[i % 4410]) << i;
}

TEST_F(MMaudioTest, StopResetsAndLeavesTheOutputOpenForTheNextPlay) {
  DataWave wave;
  Fill(wave, kRate);
  MMaudio player(&wave);
  ASSERT_TRUE(player.Open());
  ASSERT_TRUE(player.Play(0.0f, -1.0f, 1));
  now_ += 100;
  player.Stop();
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_TRUE(player.IsOpen());
  EXPECT_EQ(fake_.OpenDevices(), 1);
  // Opening again closes the earlier handle first.
  ASSERT_TRUE(player.Open());
  EXPECT_EQ(fake_.OpenDevices(), 1);
  // Drops what the stopped play had already delivered, so that the count below is that of the next
  // play alone.
  fake_.TakePlayed();
  Begin(2205);
  // 100 ms at 22050 Hz are 2205 frames, the number given to Begin.
  ASSERT_TRUE(player.Play(0.0f, 100.0f, 1));
  PlayOut(player, 50);
  EXPECT_EQ(fake_.TakePlayed().size(), 2u * 2205u);
  // This play ran to its end, so the device is closed, whereas the stopped one left it open.
  EXPECT_EQ(fake_.OpenDevices(), 0);
}

TEST_F(MMaudioTest, RefusesA51stBlockAndAnEmptyRangeWithoutABox) {
  RecordedBoxes boxes;
  DataWave wave;
  Fill(wave, kRate);
  MMaudio player(&wave);
  ASSERT_TRUE(player.Open());
  // Start and end are equal: the range holds no frames and is refused before anything is queued.
  EXPECT_FALSE(player.PlayBlock(300, 300, 1));
  EXPECT_FALSE(player.IsPlaying()) << "nothing waits on an empty block";
  int sample = 7;
  player.GetPosition(&sample, nullptr);
  EXPECT_EQ(sample, 7);
  // Fifty blocks of 10 frames are queued while the clock stands still, which uses up the slots for
  // the next call.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(player.PlayBlock(i * 10, i * 10 + 10, 1)) << i;
  EXPECT_FALSE(player.PlayBlock(0, 10, 1));
  EXPECT_EQ(boxes.Count(), 0u);
  player.Stop();
  EXPECT_TRUE(player.PlayBlock(0, 10, 1)) << "a stop frees the slots";
}

TEST_F(MMaudioTest, ARefusedFormatOrAClosedOutputShowsTheWaveErrorText) {
  RecordedBoxes boxes;
  DataWave wave;
  Fill(wave, kRate);
  MMaudio player(&wave);
  FakeAudioBackend::Faults faults;
  faults.refuseFormat = true;
  fake_.SetFaults(faults);
  EXPECT_FALSE(player.Open());
  ASSERT_EQ(boxes.Count(), 1u);
  // The first argument selects the wording: false for the output, true for the input as in the
  // recorder's test.
  EXPECT_EQ(boxes.Text(0), torvi::WaveErrorText(false, chunkel::WAVERR_BADFORMAT));
  EXPECT_FALSE(boxes.Text(0).empty());
  // The failed Open left no device, so this play reports an invalid handle in a second box.
  EXPECT_FALSE(player.PlayBlock(0, 100, 1));
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Text(1), torvi::WaveErrorText(false, chunkel::MMSYSERR_INVALHANDLE));
  // A player without a wave refuses quietly: both calls return false and the box count stays at 2.
  MMaudio empty;
  EXPECT_FALSE(empty.Open());
  EXPECT_FALSE(empty.Play(0.0f, -1.0f, 1));
  EXPECT_EQ(empty.GetDurationMs(), 0.0f);
  EXPECT_EQ(boxes.Count(), 2u);
}

// Adds a window that counts the messages for filled buffers. The base set-up runs first so that
// the clock and the fake device are in place before a recorder opens.
class MMaudioInTest : public MMaudioTest {
 protected:
  void SetUp() override {
    MMaudioTest::SetUp();
    torvi::test::EnsureApplication();
    window_ = torvi::sys::WindowEndpoint::Create(true, [this](const MSG& msg) {
      if (msg.message == chunkel::MM_WIM_DATA) ++notifications_;
    });
  }
  // The clock at the end of the nth 1500-frame buffer from now.
  void AdvanceBuffers(int buffers) { now_ += static_cast<unsigned>((buffers * 1500L * 1000 + kRate - 1) / kRate) + 1; }

  std::unique_ptr<torvi::sys::WindowEndpoint> window_;
  int notifications_ = 0;
};

TEST_F(MMaudioInTest, ThreeChannelsAreRefusedWithWaveError11) {
  RecordedBoxes boxes;
  chunkel::WaveFormat format;
  format.channels = 3;
  format.samplesPerSec = kRate;
  MMaudioIn in;
  in.Open(&format, window_->Handle());
  EXPECT_FALSE(in.IsOpen());
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Text(0), torvi::WaveErrorText(true, chunkel::MMSYSERR_INVALPARAM));
  // The refusal must not leave a device open behind it.
  EXPECT_EQ(fake_.OpenDevices(), 0);
}

TEST_F(MMaudioInTest, ReadTakesTheFilledBuffersInOrderAndTheRingWraps) {
  // Sixty buffers of 1500 stereo frames, more than the 50 that the test records, so the signal
  // does not run out.
  std::vector<std::int16_t> signal(60 * 1500 * 2);
  for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = static_cast<std::int16_t>(i % 30000);
  fake_.SetCaptureSignal(signal);
  chunkel::WaveFormat format;
  format.channels = 2;
  format.samplesPerSec = kRate;
  MMaudioIn in;
  in.Open(&format, window_->Handle());
  ASSERT_TRUE(in.IsOpen());
  in.Start();
  ASSERT_TRUE(in.IsRecording());
  std::vector<std::int16_t> ring(50 * 1500 * 2);
  AdvanceBuffers(3);
  int bytes = 0, position = -1;
  ASSERT_TRUE(WaitFor([&] {
    // A read may return fewer buffers than are due, so the bytes are summed until all have come.
    // One buffer is 1500 frames of 2 channels and 2 bytes, 6000 bytes.
    int got = 0;
    // Each read copies from the start of the destination it is given: the caller moves it on.
    in.Read(&got, ring.data() + bytes / 2, &position);
    bytes += got;
    return bytes >= 3 * 6000;
  }));
  EXPECT_EQ(bytes, 3 * 6000);
  // The position is the number of the buffer to be read next: 3 after buffers 0 to 2.
  EXPECT_EQ(position, 3);
  for (std::size_t i = 0; i < 3 * 1500 * 2; ++i) ASSERT_EQ(ring[i], static_cast<std::int16_t>(i % 30000)) << i;
  // 47 more bring the ring round to buffer 0.
  now_ -= 1;
  // Both advances round up and add 1 ms: 206 less the one taken back, then 3199, so 3404 ms in
  // all. That is past the end of the 50th buffer at about 3401.4 ms and before that of the 51st at
  // about 3469.4 ms.
  AdvanceBuffers(47);
  bytes = 0;
  ASSERT_TRUE(WaitFor([&] {
    int got = 0;
    // Each read copies from the start of the destination it is given: the caller moves it on.
    in.Read(&got, ring.data() + bytes / 2, &position);
    bytes += got;
    return bytes >= 47 * 6000;
  }));
  EXPECT_EQ(position, 0);
  // The notifications come as window messages, so they are counted only once the queue is pumped.
  EXPECT_TRUE(torvi::test::PumpUntil([&] { return notifications_ >= 50; }));
  in.Stop();
  EXPECT_FALSE(in.IsRecording());
  in.Close();
  EXPECT_EQ(fake_.OpenDevices(), 0);
}

// Takes the bytes as 16-bit samples in the machine's own order and drops an odd last byte. A file
// that cannot be opened gives an empty list, which the caller's size check catches.
std::vector<std::int16_t> ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST(MMaudioAlsa, ASecondOfSignalPlaysIntoTheFilePluginInOrder) {
  const std::string path = torvi::test::Home() + "/editor-played.raw";
  const char* previous = std::getenv("TORVI_AUDIO_OUTPUT");
  // Copied, because the pointer from getenv may no longer hold the old value once the variable is
  // set.
  const std::string kept = previous ? previous : "";
  ::setenv("TORVI_AUDIO_OUTPUT", ("file:FILE=" + path + ",FORMAT=raw").c_str(), 1);
  DataWave wave;
  const std::vector<short> samples = Ramp(kRate);
  wave.SetSamples(kRate, kRate, samples.data());
  {
    // The inner block destroys the player before the file is read back.
    MMaudio player(&wave);
    ASSERT_TRUE(player.Open());
    ASSERT_TRUE(player.Play(0.0f, -1.0f, 1));
    int sample = 0;
    // The comma expression asks for the position first and then tests it; asking again is what
    // lets the -1 arrive.
    ASSERT_TRUE(torvi::test::PumpUntil([&] { return (player.GetPosition(&sample, nullptr), sample == -1); }));
  }
  if (previous) ::setenv("TORVI_AUDIO_OUTPUT", kept.c_str(), 1); else ::unsetenv("TORVI_AUDIO_OUTPUT");
  const std::vector<std::int16_t> played = ReadRaw(path);
  ASSERT_EQ(played.size(), 2u * static_cast<std::size_t>(kRate));
  for (int i = 0; i < kRate; ++i) {
    ASSERT_EQ(played[2 * static_cast<std::size_t>(i)], samples[static_cast<std::size_t>(i)]) << i;
    ASSERT_EQ(played[2 * static_cast<std::size_t>(i) + 1], samples[static_cast<std::size_t>(i)]) << i;
  }
}

}  // namespace
