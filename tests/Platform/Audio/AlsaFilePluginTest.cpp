// The real ALSA code without a sound card: capture from a file PCM over ALSA's null device,
// defined in the test home's asoundrc, and playback into a raw file through ALSA's "file" PCM.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

#include "Clock.h"
#include "IpcTestSupport.h"
#include "MciWaveIn.h"
#include "MciWaveOut.h"
#include "TestHome.h"
#include "Trace.h"
#include "WindowEndpoint.h"

namespace {

// Frames in one capture buffer: 1500 at 22050 Hz last 68.03 ms and take 6000 bytes as 16-bit
// stereo.
constexpr long kFrames = 1500;

// In the process's home, which outlives each test's own: ALSA keeps the name it read first.
const std::string& CaptureFile() {
  static const std::string file = torvi::test::Home() + "/capture.raw";
  return file;
}

// ALSA reads its configuration once per process, so the test PCM names a fixed input file in
// the test home that each test fills before it opens the device.
class AlsaTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // ALSA looks for alsa/asoundrc under XDG_CONFIG_HOME, so both folders are made, parent first.
    const std::string config = torvi::test::Home() + "/xdg";
    std::string alsa = config + "/alsa";
    ::mkdir(config.c_str(), 0700);
    ::mkdir(alsa.c_str(), 0700);
    std::ofstream rc(alsa + "/asoundrc");
    // Captured samples come from the infile, read as raw data without a header. The null slave
    // sets no pace, so the timing checked later comes from the capture code.
    rc << "pcm.torvi_test_capture {\n  type file\n  slave.pcm \"null\"\n  file \"/dev/null\"\n  infile \""
       << CaptureFile() << "\"\n  format \"raw\"\n}\n";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  }
};
// Registered while globals are initialised, so SetUp runs before the first test opens a device;
// GoogleTest owns and deletes the object.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new AlsaTestEnvironment);

void WriteSamples(const std::string& path, const std::vector<std::int16_t>& samples) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
}

std::vector<std::int16_t> ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST(AlsaFilePlugin, CaptureArrivesInterleavedInOrderAndInRealTime) {
  constexpr int buffers = 4;
  std::vector<std::int16_t> signal(buffers * kFrames * 2);
  // Even indexes (left) rise 0, 2, 4 and odd ones (right) fall -1, -3, -5, so a lost, repeated or
  // swapped sample shows. The last index, 11999, still fits 16 bits.
  for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = static_cast<std::int16_t>(i % 2 ? -static_cast<int>(i) : static_cast<int>(i));
  WriteSamples(CaptureFile(), signal);
  ::setenv("TORVI_AUDIO_INPUT", "torvi_test_capture", 1);

  torvi::test::EnsureApplication();
  std::vector<std::int16_t> received;
  std::vector<std::uint32_t> arrivals;
  std::uint32_t start = 0;
  bool offThread = false;
  const auto uiThread = std::this_thread::get_id();
  // Declared before the window, whose handler refers to it, and filled after it, because the
  // constructor needs the window's handle.
  std::unique_ptr<MciWaveIn> in;
  auto window = torvi::sys::WindowEndpoint::Create(true, [&](const MSG& msg) {
    if (msg.message != kWaveInDataMessage) return;
    offThread |= std::this_thread::get_id() != uiThread;
    std::vector<std::int16_t> scratch(50 * 2 * kFrames);
    DWORD bytes = 0;
    in->Read(&bytes, scratch.data());
    // One Read may return several buffers: 12000 bytes log two arrivals at about the same moment.
    for (DWORD b = 0; b < bytes / (kFrames * 4); ++b) arrivals.push_back(torvi::TickCountMs() - start);
    received.insert(received.end(), scratch.begin(), scratch.begin() + bytes / 2);
  });
  in = std::make_unique<MciWaveIn>(window->Handle(), 2, 22050);
  // Taken before Start, so time spent opening can only make arrivals look later, never early.
  start = torvi::TickCountMs();
  ASSERT_EQ(0, in->Start());
  ASSERT_TRUE(torvi::test::PumpUntil([&] { return received.size() >= signal.size(); }));
  in->StopAndClose();

  // The last Read may bring more than the signal's 12000 samples; the surplus is cut before
  // comparing.
  received.resize(signal.size());
  EXPECT_EQ(signal, received);
  EXPECT_FALSE(offThread);
  for (std::size_t n = 0; n < arrivals.size(); ++n) {
    // Buffer n cannot be full before n + 1 buffer times: the fourth (n = 3) is due at 272 ms, and
    // 271 still passes because the clock counts whole milliseconds.
    EXPECT_GE(arrivals[n] + 1, (n + 1) * 68) << "buffer " << n << " came before its time";
  }
}

TEST(AlsaFilePlugin, PlaybackDuplicatesMonoAndFollowsTheClock) {
  const std::string path = torvi::test::Home() + "/played.raw";
  ::setenv("TORVI_AUDIO_OUTPUT", ("file:FILE=" + path + ",FORMAT=raw").c_str(), 1);
  constexpr long count = 5000;  // 200 ms at 25000 Hz
  std::vector<std::int16_t> samples(count);
  // Runs from -7000 to 7997 in steps of 3, so no two samples are equal.
  for (long i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(i * 3 - 7000);

  torvi::test::EnsureApplication();
  auto window = torvi::sys::WindowEndpoint::Create(true, [](const MSG&) {});
  MciWaveOut out(window->Handle(), 25000);
  ASSERT_TRUE(out.IsOpen());
  const std::uint32_t start = torvi::TickCountMs();
  ASSERT_EQ(0, out.Write(count, samples.data()));
  long position = 0;
  long last = 0;
  bool monotonic = true;
  bool aheadOfClock = false;
  ASSERT_TRUE(torvi::test::PumpUntil([&] {
    const std::uint32_t elapsed = torvi::TickCountMs() - start;
    out.GetPosition(&position);
    // Position -1 marks the end of playback and stops the pump before it could count as a step
    // backwards.
    if (position == -1) return true;
    monotonic &= position >= last;
    // 25000 Hz is 25 frames per millisecond: at 100 ms elapsed at most 2525 frames may be
    // reported, the extra millisecond covering the clock's rounding.
    aheadOfClock |= position > static_cast<long>(elapsed + 1) * 25;
    last = position;
    return false;
  }));
  EXPECT_GE(torvi::TickCountMs() - start, 195u);
  EXPECT_TRUE(monotonic);
  EXPECT_FALSE(aheadOfClock);
  EXPECT_FALSE(out.IsOpen());

  const std::vector<std::int16_t> played = ReadSamples(path);
  // Each mono sample is written to both channels, so 5000 become 10000.
  ASSERT_EQ(static_cast<std::size_t>(2 * count), played.size());
  for (long i = 0; i < count; ++i) {
    ASSERT_EQ(samples[i], played[2 * i]) << i;
    ASSERT_EQ(samples[i], played[2 * i + 1]) << i;
  }
}

TEST(AlsaFilePlugin, AMissingDeviceAnswersFailureWithItsReasonInTheTraceOnly) {
  ::setenv("TORVI_AUDIO_INPUT", "torvi_no_such_device", 1);
  ::setenv("TORVI_AUDIO_OUTPUT", "torvi_no_such_device", 1);
  torvi::test::EnsureApplication();
  auto window = torvi::sys::WindowEndpoint::Create(true, [](const MSG&) {});

  // Standard error into a file for the time of the opens.
  const std::string errPath = torvi::test::Home() + "/stderr.txt";
  std::fflush(stderr);
  const int saved = ::dup(2);
  const int file = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(file, 2);
  torvi::TraceCapture trace;
  // The constructor returns no result, so Open is called as well to get one.
  MciWaveIn in(window->Handle(), 0, 22050);
  const int inResult = in.Open(1, 22050);
  MciWaveOut out(window->Handle(), 0);
  const int outResult = out.Open(22050);
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(file);

  EXPECT_EQ(-1, inResult);
  EXPECT_EQ(-1, outResult);
  EXPECT_TRUE(trace.Contains("torvi_no_such_device"));
  EXPECT_TRUE(ReadSamples(errPath).empty()) << "ALSA wrote to standard error";
}

}  // namespace
