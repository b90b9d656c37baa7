// Analog input of the simulated board on a virtual clock: buffers filled in list order at the
// clock rate in each board type's raw form, one message per buffer, the overrun, a quiet stop,
// and inputs read several times per scan coming out as one signal at the higher rate.
#include <cmath>
#include <numbers>

#include "DaqTestSupport.h"
#include "Trace.h"
#include "FileIo.h"

namespace torvi::daq::test {
namespace {

struct InputCase {
  const char* name;
  const char* board;
  const char* driver;
  int type;
};

class DaqInputTest : public DaqTest, public ::testing::WithParamInterface<InputCase> {};

// Every channel a distinct constant but channel 3 a sine: the interleaving shows in each sample.
std::string InputIni(const InputCase& c, int listSize) {
  std::string ini = std::string("[Boards]\r\nCount=1\r\nBoard1=") + c.board + "," + c.driver + "\r\n[Inputs]\r\n";
  for (int ch = 0; ch < listSize; ++ch) {
    ini += "Channel" + std::to_string(ch) + "=" + (ch == 3 ? std::string("sine 1000 10000") : "constant " + std::to_string(ch * 100 - 1500)) + "\r\n";
  }
  return ini;
}

TEST_P(DaqInputTest, FillsQueuedBuffersInListOrderInTheRawFormAndPostsOncePerBuffer) {
  const InputCase c = GetParam();
  const BoardTraits traits = TraitsOf(c.type);
  const int listSize = traits.listSize;
  const long samples = listSize == 16 ? 8192 : 16384;
  WriteDaqIni(InputIni(c, listSize));
  const SubsystemHandle ai = StartInput(listSize, traits.maxClock, 3, samples);
  ASSERT_NE(0u, ai);
  // 81.92 ms per buffer at the board's default clock.
  const unsigned periodMs = static_cast<unsigned>(std::ceil(samples * 1000.0 / traits.maxClock));
  ASSERT_EQ(82u, periodMs);

  // Nothing before its time.
  Drain();
  EXPECT_TRUE(messages_.empty());
  BufferHandle none = 1;
  EXPECT_EQ(kStatusOk, GetBuffer(ai, &none));
  EXPECT_EQ(0u, none);

  for (std::size_t n = 1; n <= 3; ++n) {
    Advance(periodMs);
    ASSERT_TRUE(WaitForMessages(n)) << "buffer " << n;
  }
  EXPECT_EQ((std::vector<UINT>{kMessageBufferDone, kMessageBufferDone, kMessageBufferDone}), messages_);

  // The buffers come back in queue order, their samples continuing from one to the next.
  for (std::size_t n = 0; n < 3; ++n) {
    BufferHandle b = 0;
    ASSERT_EQ(kStatusOk, GetBuffer(ai, &b));
    ASSERT_EQ(buffers_[n], b);
    const auto raw = Samples(b);
    ASSERT_EQ(static_cast<std::size_t>(samples), raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
      const std::size_t k = n * static_cast<std::size_t>(samples) + i;
      const int entry = static_cast<int>(k % static_cast<std::size_t>(listSize));
      const long value = entry == 3 ? std::lround(10000 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(k) / traits.maxClock))
                                    : entry * 100 - 1500;
      ASSERT_EQ(Raw(value, c.type), raw[i]) << "sample " << k << " entry " << entry;
    }
  }

  // No buffer queued when the next one is due: the overrun message, and the board halts.
  Advance(periodMs);
  ASSERT_TRUE(WaitForMessages(4));
  EXPECT_EQ(kMessageOverrun, messages_[3]);
  Advance(5 * periodMs);
  Drain();
  EXPECT_EQ(4u, messages_.size());
}

INSTANTIATE_TEST_SUITE_P(Types, DaqInputTest,
                         ::testing::Values(InputCase{"Type4", "DT9804", "DT9800", 4},
                                           InputCase{"Type2", "DT3010-PGL", "DT3010", 2},
                                           InputCase{"Type1", "DT3000", "dt3000", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DaqTest, OnTheRealClockAMultipleOfRealTimePacesTheBuffers) {
  SetClockSource(nullptr);
  WriteDaqIni("[Timing]\r\nSpeed=20\r\n");
  const std::uint32_t start = TickCountMs();
  StartInput(16, 100000, 3, 8192);
  ASSERT_TRUE(WaitForMessages(4));
  EXPECT_EQ((std::vector<UINT>{kMessageBufferDone, kMessageBufferDone, kMessageBufferDone, kMessageOverrun}), messages_);
  // Four buffer times at twenty times real time: 16.4 ms at least.
  EXPECT_GE(TickCountMs() - start, 16u);
}

TEST_F(DaqTest, RawEncodingOfTheExtremes) {
  // 0x0000 on an offset-binary board is -32768; on a two's complement board it stays 0.
  EXPECT_EQ(static_cast<std::int16_t>(0x0000), Raw(-32768, 2));
  EXPECT_EQ(static_cast<std::int16_t>(0xFFFF), Raw(32767, 4));
  EXPECT_EQ(static_cast<std::int16_t>(0x0000), Raw(0, 1));
  EXPECT_EQ(static_cast<std::int16_t>(0x8000), Raw(0, 3));
}

TEST_F(DaqTest, AStopPostsNeitherQueueDoneNorQueueStoppedAndTheBufferBeingFilledStaysQueued) {
  const SubsystemHandle ai = StartInput(16, 100000, 4, 8192);
  Advance(82);
  ASSERT_TRUE(WaitForMessages(1));
  Advance(40);  // halfway through the second buffer
  ASSERT_EQ(kStatusOk, Stop(ai));
  Advance(1000);
  Drain();
  EXPECT_EQ(std::vector<UINT>{kMessageBufferDone}, messages_);
  // One completed, three still queued: flushing hands them all back.
  ASSERT_EQ(kStatusOk, FlushBuffers(ai));
  int back = 0;
  for (BufferHandle b = 1; b != 0; ++back) ASSERT_EQ(kStatusOk, GetBuffer(ai, &b));
  EXPECT_EQ(5, back);  // four buffers and the final none
}

TEST_F(DaqTest, SpeechReadFourTimesPerScanIsOneSignalAtTheHigherRateWithContinuousPhase) {
  WriteDaqIni("[Inputs]\r\nChannel0=sine 1000 12000\r\nChannel4=sine 1000 12000\r\n"
              "Channel8=sine 1000 12000\r\nChannel12=sine 1000 12000\r\n");
  const SubsystemHandle ai = StartInput(16, 100000, 2, 8192);
  Advance(164);
  ASSERT_TRUE(WaitForMessages(2));
  std::vector<std::int16_t> speech;
  for (int n = 0; n < 2; ++n) {
    BufferHandle b = 0;
    ASSERT_EQ(kStatusOk, GetBuffer(ai, &b));
    const auto raw = Samples(b);
    for (std::size_t i = 0; i < raw.size(); i += 4) {
      speech.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(raw[i]) - 0x8000u));
    }
  }
  ASSERT_EQ(4096u, speech.size());  // 2048 per buffer: 25000 Hz over 81.92 ms
  for (std::size_t j = 0; j < speech.size(); ++j) {
    ASSERT_NEAR(12000 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(j) / 25000), speech[j], 0.5) << j;
  }
}

TEST_F(DaqTest, FileReplayAtItsRateLoopsThroughTheFile) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 1000; ++i) {
    const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(i * 7 - 3000));
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  {
    auto f = io::File::Open(sys::ConfigFolder() + "/ramp.raw", io::OpenMode::CreateAlways);
    ASSERT_TRUE(f && f->WriteAll(bytes.data(), bytes.size()) && f->Close());
  }
  WriteDaqIni("[Inputs]\r\nChannel0=file ramp.raw 25000\r\nChannel4=file ramp.raw 25000\r\n"
              "Channel8=file ramp.raw 25000\r\nChannel12=file ramp.raw 25000\r\nChannel1=file missing.raw\r\n");
  const SubsystemHandle ai = StartInput(16, 100000, 1, 8192);
  const auto raw = FirstBuffer(ai);
  ASSERT_EQ(8192u, raw.size());
  for (std::size_t i = 0; i < raw.size(); i += 4) {
    const std::size_t j = i / 4;
    ASSERT_EQ(Raw(static_cast<long>(j % 1000) * 7 - 3000, 4), raw[i]) << j;
  }
  // An unreadable source file leaves its input silent.
  EXPECT_EQ(Raw(0, 4), raw[1]);
}

TEST_F(DaqTest, TheBuiltInWorkstationGivesEveryInputItsOwnSignal) {
  const SubsystemHandle ai = StartInput(16, 100000, 1, 8192);
  const auto raw = FirstBuffer(ai);
  ASSERT_EQ(8192u, raw.size());
  // Per entry: the mean and the spread over the buffer.
  for (int entry = 0; entry < 16; ++entry) {
    double sum = 0, sum2 = 0;
    int n = 0;
    for (std::size_t i = static_cast<std::size_t>(entry); i < raw.size(); i += 16, ++n) {
      const double v = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw[i]) - 0x8000u);
      sum += v;
      sum2 += v * v;
    }
    const double mean = sum / n, spread = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
    const bool voice = entry % 4 == 0 || entry == 1 || entry == 9 || entry % 4 == 2 || entry == 5;
    if (voice) {
      EXPECT_GT(spread, 2000) << entry;  // cycles of the tone
    } else if (entry != 13) {
      EXPECT_GT(std::abs(mean), 300) << entry;  // airflows and pressures: a level
    }
  }
}

}  // namespace
}  // namespace torvi::daq::test

namespace torvi::daq::test {
namespace {

// Numbers that the simulation turns into integers must fit them: such a source is refused with
// the reason, and the input keeps its built-in signal.
TEST(DaqSources, ValuesBeyondTheirIntegerRangeAreRefusedWithTheReason) {
  const struct {
    const char* spec;
    const char* reason;  // empty: accepted
  } cases[] = {
      {"noise 100 0 7", ""},
      {"noise 100 0 -1", "the noise seed must be a whole number"},
      {"noise 100 0 1e30", "the noise seed must be a whole number"},
      {"noise 100 0 2.5", "the noise seed must be a whole number"},
      {"file ramp.raw 1e300", "the replay rate must be above 0"},
      {"file ramp.raw 25000 inf", "unreadable source"},
      {"sine nan 100", "unreadable source"},
      {"file ramp.raw 25000", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    torvi::TraceCapture trace;
    const std::unique_ptr<Source> source = MakeSource(c.spec);
    if (*c.reason == '\0') {
      ASSERT_NE(source, nullptr);
      // Far into a session the value is still a number.
      EXPECT_TRUE(std::isfinite(source->At(86400.0)));
    } else {
      EXPECT_EQ(source, nullptr);
      EXPECT_TRUE(trace.Contains(c.reason));
    }
  }
}

}  // namespace
}  // namespace torvi::daq::test
