// Analog output into the WAV sink on a virtual clock, digital output into its log, the boards of
// "daq.ini", exclusivity against a second real process, bad requests and injected faults.
#include <QProcess>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "DaqTestSupport.h"
#include "FileIo.h"
#include "Trace.h"

namespace torvi::daq::test {
namespace {

// The interleaved 16-bit frames of a PCM WAVE file (as the sink writes it: one fmt, one data).
std::vector<std::int16_t> ReadWave(const std::string& path, std::uint32_t* rate) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> frames;
  // A missing or truncated file gives no frames and leaves *rate as it was, so callers set it to 0
  // first.
  if (b.size() < 44) return frames;
  *rate = b[24] | (b[25] << 8) | (b[26] << 16) | (static_cast<std::uint32_t>(b[27]) << 24);
  // Samples start after the 44 header bytes, low byte first. The i + 1 bound drops an odd last
  // byte instead of reading past the end.
  for (std::size_t i = 44; i + 1 < b.size(); i += 2) frames.push_back(static_cast<std::int16_t>(b[i] | (b[i + 1] << 8)));
  return frames;
}

struct OutputCase {
  const char* name;
  const char* board;
  const char* driver;
  int type;
};

// Serves both TEST_P and TEST_F tests. StartOutput takes the board type as an argument because
// GetParam() may not be called from a TEST_F test.
class DaqOutputTest : public DaqTest, public ::testing::WithParamInterface<OutputCase> {
 protected:
  // Analog output as the playback server sets it up, with one buffer of the given frames.
  SubsystemHandle StartOutput(const std::vector<std::int16_t>& left, const std::vector<std::int16_t>& right, int type) {
    device_ = OpenFirstBoard();
    SubsystemHandle ao = 0;
    EXPECT_EQ(kStatusOk, RequestSubsystem(device_, kAnalogOutput, 0, &ao));
    // Recorded at once, so that TearDown releases the subsystem before it frees the buffers and
    // terminates the board.
    subsystems_.push_back(ao);
    EXPECT_EQ(kStatusOk, SetDataFlow(ao, kFlowContinuous));
    EXPECT_EQ(kStatusOk, SetWrapMode(ao, kWrapNone));
    // The rate counts frames, not single samples: 25000 frames of two channels last one second
    // here, while the input tests count every sample against their clock.
    EXPECT_EQ(kStatusOk, SetClockFrequency(ao, 25000));
    EXPECT_EQ(kStatusOk, SetChannelListEntry(ao, 0, 0));
    EXPECT_EQ(kStatusOk, SetChannelListEntry(ao, 1, 1));
    EXPECT_EQ(kStatusOk, SetChannelListSize(ao, 2));
    EXPECT_EQ(kStatusOk, Configure(ao));
    // Two samples per frame, left then right, in the order of the channel list. The right vector
    // must be at least as long as the left, whose size drives the loop.
    const BufferHandle b = NewBuffer(static_cast<long>(2 * left.size()));
    std::int16_t* data = nullptr;
    EXPECT_EQ(kStatusOk, GetBufferPointer(b, &data));
    for (std::size_t i = 0; i < left.size(); ++i) {
      data[2 * i] = DacForm(left[i], type);
      data[2 * i + 1] = DacForm(right[i], type);
    }
    EXPECT_EQ(kStatusOk, SetValidSamples(b, static_cast<long>(2 * left.size())));
    EXPECT_EQ(kStatusOk, PutBuffer(ao, b));
    EXPECT_EQ(kStatusOk, SetNotificationWindow(ao, Window(), 0));
    EXPECT_EQ(kStatusOk, Start(ao));
    return ao;
  }
  // The board driver's D/A conversion: v / 16 + 2048 (toward zero) on type 1, else v + 0x8000.
  static std::int16_t DacForm(std::int16_t v, int type) {
    // The extremes just fit 12 bits: -32768 gives 0 and 32767 gives 2047 + 2048 = 4095.
    if (type == 1) return static_cast<std::int16_t>(v / 16 + 2048);
    // The sum is cut back to 16 bits without sign: -32768 becomes 0x0000 and 0 becomes 0x8000.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint16_t>(v) + 0x8000u));
  }
  // Must match the Sink entry that BoardIni writes; a test that reads the sink has to write that
  // ini before it opens the board.
  std::string SinkPath() const { return sys::RuntimeFolder() + "/out.wav"; }
};

TEST_P(DaqOutputTest, OneSecondComesBackEqualInTheSinkThenQueueDone) {
  const OutputCase c = GetParam();
  WriteDaqIni(BoardIni(c.board, c.driver));
  std::vector<std::int16_t> left(25000), right(25000);
  for (std::size_t i = 0; i < left.size(); ++i) {
    left[i] = static_cast<std::int16_t>(std::lround(30000 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i) / 25000)));
    // A ramp in steps of 37 that wraps through almost the whole 16-bit range: frame 1771 is 32759
    // and frame 1772 is -32740. It differs from the sine on the left, so swapped channels would
    // show.
    right[i] = static_cast<std::int16_t>(static_cast<long>(i * 37 % 65536) - 32768);
  }
  // Both ends of the range go through the conversion and back, where a wrong offset or an overflow
  // would show first.
  left[0] = -32768;
  left[1] = 32767;
  StartOutput(left, right, c.type);
  // 25000 frames at 25000 Hz are due at exactly 1000 ms, so one millisecond earlier nothing may
  // have been posted. Drain makes sure that a message sent too early would have arrived by now.
  Advance(999);
  Drain();
  EXPECT_TRUE(messages_.empty());
  Advance(1);
  ASSERT_TRUE(WaitForMessages(2));
  EXPECT_EQ((std::vector<UINT>{kMessageBufferDone, kMessageQueueDone}), messages_);

  std::uint32_t rate = 0;
  const auto frames = ReadWave(SinkPath(), &rate);
  EXPECT_EQ(25000u, rate);
  ASSERT_EQ(50000u, frames.size());
  // On type 1, 32767 / 16 is 2047, which stands for 32752, so up to 15 is lost in the rounding
  // toward zero.
  const int tolerance = c.type == 1 ? 16 : 0;  // the 12-bit converter keeps the top 12 bits
  for (std::size_t i = 0; i < left.size(); ++i) {
    ASSERT_NEAR(left[i], frames[2 * i], tolerance) << i;
    ASSERT_NEAR(right[i], frames[2 * i + 1], tolerance) << i;
  }
}

// The names end up in the test names. Type 4 is spelled in lower case, so this run also depends on
// board names being matched in any case.
INSTANTIATE_TEST_SUITE_P(Types, DaqOutputTest,
                         ::testing::Values(OutputCase{"Type0", "DT9800", "DT9800", 0},
                                           OutputCase{"Type1", "DT3000", "DT3000", 1},
                                           OutputCase{"Type2", "DT3010", "DT3010", 2},
                                           OutputCase{"Type3", "DT9803", "DT9800", 3},
                                           OutputCase{"Type4", "dt9804", "dt9800", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DaqOutputTest, AnAbortStopsAtOnce) {
  WriteDaqIni(BoardIni("DT9804", "DT9800"));
  std::vector<std::int16_t> tone(25000, 1000);
  const SubsystemHandle ao = StartOutput(tone, tone, 4);
  // 200 ms is a fifth of the one-second buffer, so the abort comes while it is still playing.
  Advance(200);
  ASSERT_EQ(kStatusOk, Abort(ao));
  Advance(5000);
  Drain();
  // Unlike a buffer that plays to its end, an aborted one posts neither buffer done nor queue
  // done, even long after its time.
  EXPECT_TRUE(messages_.empty());
  std::uint32_t rate = 0;
  const auto frames = ReadWave(SinkPath(), &rate);
  // 200 ms at 25000 Hz is 5000 frames of two samples. The five seconds after the abort must add
  // nothing to them.
  EXPECT_LE(frames.size(), 2u * 5000u);
  // The unplayed buffer comes back through the flush.
  ASSERT_EQ(kStatusOk, FlushBuffers(ao));
  BufferHandle b = 0;
  ASSERT_EQ(kStatusOk, GetBuffer(ao, &b));
  EXPECT_EQ(buffers_[0], b);
}

TEST_F(DaqTest, DigitalOutputElementsAndTheLog) {
  struct Case {
    const char* board;
    const char* driver;
    int elements;
  };
  // The ini is rewritten and the board opened anew in each round, while the log keeps growing; it
  // is read once after the loop.
  for (const Case& c : {Case{"DT9800", "DT9800", 1}, Case{"DT3000", "DT3000", 2}, Case{"DT9804", "DT9800", 1}}) {
    SCOPED_TRACE(c.board);
    WriteDaqIni(std::string("[Boards]\r\nCount=1\r\nBoard1=") + c.board + "," + c.driver + "\r\n");
    const DeviceHandle device = OpenFirstBoard();
    for (int element = 0; element < 2; ++element) {
      SubsystemHandle dout = 0;
      const DaqStatus status = RequestSubsystem(device, kDigitalOutput, element, &dout);
      // Element 1 exists only on the DT3000 here; the other two boards must refuse it.
      if (element >= c.elements) {
        EXPECT_EQ(kStatusNoSuchSubsystem, status);
        continue;
      }
      ASSERT_EQ(kStatusOk, status);
      EXPECT_EQ(kStatusOk, SetDataFlow(dout, kFlowSingleValue));
      EXPECT_EQ(kStatusOk, Configure(dout));
      // Element 0 gets 0x5E, or 94, and element 1 gets 0x5E >> 4, or 5. These are the values
      // expected in the log below.
      EXPECT_EQ(kStatusOk, PutSingleValue(dout, 0x5E >> (4 * element), 0, 1.0));
      // 256 is one more than eight bits hold. It is refused and must leave no line in the log.
      EXPECT_EQ(kStatusOutOfRange, PutSingleValue(dout, 256, 0, 1.0));
      // These handles are local and unknown to TearDown, so the test has to release them and
      // terminate the board itself.
      EXPECT_EQ(kStatusOk, ReleaseSubsystem(dout));
    }
    EXPECT_EQ(kStatusOk, TerminateBoard(device));
  }
  std::ifstream log(DigitalOutputLogPath());
  std::vector<std::string> lines;
  // Cuts off everything up to the first space and compares only board, element and value. A line
  // without a space is kept whole, since npos + 1 wraps to 0.
  for (std::string line; std::getline(log, line);) lines.push_back(line.substr(line.find(' ') + 1));
  EXPECT_EQ((std::vector<std::string>{"DT9800 0 94", "DT3000 0 94", "DT3000 1 5", "DT9804 0 94"}), lines);
}


struct BoardCase {
  const char* board;
  const char* driver;
  int type;
};

// Writes one ini with all the boards, enumerates them, then opens each by name and compares its
// capabilities with its type. The table shows that the driver counts before the board name:
// "DT9804-B" under the DT3010 driver is type 2, not 4. An unknown driver gives -1.
TEST_F(DaqTest, EnumerationRecognisesEveryBoardTypeInAnyCase) {
  const BoardCase cases[] = {
      {"DT9804", "DT9800", 4},        {"dt9804-ec-i", "Dt9800 Series", 4}, {"DT9803", "DT9800", 3},
      {"DT9802", "dt9800", 0},        {"DT3010/32", "DT3010", 2},          {"DT3004", "dt3000", 1},
      {"DT9804-B", "DT3010", 2},       {"Other", "NI-DAQ", -1},
  };
  std::string ini = "[Boards]\r\nCount=" + std::to_string(std::size(cases)) + "\r\n";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The keys count from 1, the array from 0.
    ini += "Board" + std::to_string(i + 1) + "=" + cases[i].board + "," + cases[i].driver + "\r\n";
  }
  WriteDaqIni(ini);
  std::vector<std::pair<std::string, std::string>> seen;
  // It captures nothing, so it can be passed as a plain callback, and the vector travels through
  // the context pointer. Returning 1 asks for the next board, where KeepFirst returns 0 to stop.
  auto collect = [](const char* board, const char* driver, void* context) {
    static_cast<decltype(seen)*>(context)->emplace_back(board, driver);
    return 1;
  };
  ASSERT_EQ(kStatusOk, EnumerateBoards(collect, &seen));
  ASSERT_EQ(std::size(cases), seen.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].board);
    EXPECT_EQ(cases[i].board, seen[i].first);
    EXPECT_EQ(cases[i].type, BoardTypeOf(seen[i].first, seen[i].second));
    // Each board answers its type's list size and highest clock.
    DeviceHandle device = 0;
    ASSERT_EQ(kStatusOk, InitializeBoard(cases[i].board, &device));
    SubsystemHandle ai = 0;
    ASSERT_EQ(kStatusOk, RequestSubsystem(device, kAnalogInput, 0, &ai));
    int channels = 0;
    double clock = 0;
    EXPECT_EQ(kStatusOk, GetCapability(ai, kCapChannelCount, &channels));
    EXPECT_EQ(kStatusOk, GetCapabilityDouble(ai, kCapMaxClock, &clock));
    // Types 1, 3 and 4 have 16 channels and 100 kHz; types 0 and 2, and the unknown type -1, have
    // 32 and 200 kHz.
    const bool small = cases[i].type == 1 || cases[i].type == 3 || cases[i].type == 4;
    EXPECT_EQ(small ? 16 : 32, channels);
    EXPECT_EQ(small ? 100000.0 : 200000.0, clock);
    EXPECT_EQ(kStatusOk, ReleaseSubsystem(ai));
    EXPECT_EQ(kStatusOk, TerminateBoard(device));
  }

  // "No board": the callback is never called. Without the file: one type-4 board.
  WriteDaqIni("[Boards]\r\nCount=0\r\n");
  // The callback only appends, so the boards of the first enumeration must go before the next one
  // is checked.
  seen.clear();
  ASSERT_EQ(kStatusOk, EnumerateBoards(collect, &seen));
  EXPECT_TRUE(seen.empty());
  RemoveDaqIni();
  ASSERT_EQ(kStatusOk, EnumerateBoards(collect, &seen));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(4, BoardTypeOf(seen[0].first, seen[0].second));
}

TEST_F(DaqTest, UnreadableEntriesFallBackToTheDefaultsWithATrace) {
  // One bad entry per section: a board without a comma, a sine without numbers and a negative
  // speed.
  WriteDaqIni("[Boards]\r\nCount=1\r\nBoard1=no comma here\r\n[Inputs]\r\nChannel3=sine fast\r\n[Timing]\r\nSpeed=-2\r\n");
  // The capture must exist before the settings are loaded, or the traces would be missed.
  torvi::TraceCapture trace;
  const Settings s = LoadSettings();
  ASSERT_EQ(1u, s.boards.size());
  EXPECT_EQ(4, BoardTypeOf(s.boards[0].first, s.boards[0].second));
  EXPECT_TRUE(s.inputs.empty());
  EXPECT_EQ(1.0, s.speed);
  EXPECT_TRUE(trace.Contains("Board1"));
  EXPECT_TRUE(trace.Contains("sine fast"));
  EXPECT_TRUE(trace.Contains("Speed"));
}

TEST_F(DaqTest, ASubsystemHeldByAnotherProcessAnswers20UntilItsHolderDies) {
  device_ = OpenFirstBoard();
  QProcess holder;
  // The holder prints its status once its request is answered, so after this line the subsystem is
  // known to be held.
  EXPECT_EQ("status 0", StartHolder(holder, "0"));

  SubsystemHandle ai = 0;
  EXPECT_EQ(kStatusSubsystemInUse, RequestSubsystem(device_, kAnalogInput, 0, &ai));
  // A refused request leaves no handle behind.
  EXPECT_EQ(0u, ai);
  // The other subsystems stay free.
  SubsystemHandle ao = 0;
  ASSERT_EQ(kStatusOk, RequestSubsystem(device_, kAnalogOutput, 0, &ao));
  subsystems_.push_back(ao);

  // A killed process cannot release anything itself, so the subsystem has to come free through its
  // death. Waiting for the end comes first, or the next request could still find it held.
  holder.kill();
  ASSERT_TRUE(holder.waitForFinished(torvi::test::kPatienceMs));
  ASSERT_EQ(kStatusOk, RequestSubsystem(device_, kAnalogInput, 0, &ai));
  subsystems_.push_back(ai);
  // Now this process holds it: a second request, here or there, answers 20.
  SubsystemHandle again = 0;
  EXPECT_EQ(kStatusSubsystemInUse, RequestSubsystem(device_, kAnalogInput, 0, &again));
}

TEST_F(DaqTest, FaultsFromDaqIniReachAStartedProgram) {
  // Injected faults live in this process only; the holder learns of its fault from the ini, which
  // must therefore be written before it starts.
  WriteDaqIni("[Faults]\r\nSubsystemBusy=1\r\n");
  QProcess holder;
  EXPECT_EQ("status 20", StartHolder(holder, "3"));
  // Closing its input lets the holder finish; it is waited for so that no process outlives the
  // test.
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(torvi::test::kPatienceMs));
}

TEST_F(DaqTest, BadRequestsAnswerAStatusWithItsText) {
  device_ = OpenFirstBoard();
  SubsystemHandle ai = 0;
  ASSERT_EQ(kStatusOk, RequestSubsystem(device_, kAnalogInput, 0, &ai));
  subsystems_.push_back(ai);
  int value = 0;
  double clock = 0;
  std::uint32_t other = 0;
  // Queued before the table is built, because the "queued twice" and "freeing a queued buffer"
  // rows need a buffer that is already in the queue.
  const BufferHandle queued = NewBuffer(16);
  ASSERT_EQ(kStatusOk, PutBuffer(ai, queued));
  struct Case {
    const char* what;
    DaqStatus status;
    DaqStatus expected;
  };
  // The calls run here, in row order, while the table is built; the loop below only compares their
  // results. They share one subsystem, which no row may configure, or "start before configure"
  // would no longer hold.
  const Case cases[] = {
      {"list entry past the size", SetChannelListEntry(ai, 16, 0), kStatusOutOfRange},
      {"channel past the board's", SetChannelListEntry(ai, 0, 16), kStatusOutOfRange},
      {"list size past the board's", SetChannelListSize(ai, 17), kStatusOutOfRange},
      {"clock above capability 61", SetClockFrequency(ai, 100001), kStatusOutOfRange},
      {"unknown capability", GetCapability(ai, 7, &value), kStatusBadCapability},
      {"unknown double capability", GetCapabilityDouble(ai, 60, &clock), kStatusBadCapability},
      {"null out-pointer", GetCapability(ai, kCapGainList, nullptr), kStatusNullArgument},
      {"null buffer", GetBufferPointer(0, nullptr), kStatusNullArgument},
      {"no such buffer", PutBuffer(ai, 999999), kStatusBadHandle},
      {"no such subsystem handle", Start(999999), kStatusBadHandle},
      {"queued twice", PutBuffer(ai, queued), kStatusBufferInUse},
      {"freeing a queued buffer", FreeBuffer(queued), kStatusBufferInUse},
      {"start before configure", Start(ai), kStatusWrongState},
      {"single value on analog input", PutSingleValue(ai, 1, 0, 1.0), kStatusWrongState},
      {"null buffer out-pointer", AllocateBuffer(0, 0, 100, 2, nullptr), kStatusNullArgument},
      {"four-byte samples", AllocateBuffer(0, 0, 100, 4, &other), kStatusOutOfRange},
      {"second analog output element", RequestSubsystem(device_, kAnalogOutput, 1, &other), kStatusNoSuchSubsystem},
      {"unknown device", RequestSubsystem(12345, kAnalogInput, 0, &ai), kStatusBadHandle},
      {"no board by that name", InitializeBoard("DT1234", &ai), kStatusNoSuchBoard},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, c.status) << c.what;
    char text[80] = {};
    EXPECT_EQ(kStatusOk, GetErrorText(c.status, text, sizeof text));
    EXPECT_NE(0u, std::strlen(text)) << c.what;
  }
  // Five bytes hold four characters and the terminator: a long text is cut to fit and still counts
  // as a success.
  char shortText[5] = {};
  EXPECT_EQ(kStatusOk, GetErrorText(kStatusSubsystemInUse, shortText, sizeof shortText));
  EXPECT_EQ("Subs", std::string(shortText));
}

struct FaultCase {
  const char* name;
  Faults faults;
  std::vector<UINT> messages;  // after two periods with three buffers queued
};

class DaqFaultTest : public DaqTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DaqFaultTest, InjectedFaultsShowAsTheDriverSeesThem) {
  // The faults must be in place before the input starts, and TearDown takes them away again.
  SetInjectedFaults(GetParam().faults);
  StartInput(16, 100000, 3, 8192);
  Advance(82);
  // Two buffers of 81.92 ms are due after 163.84 ms, and the clock now stands at 164.
  Advance(82);
  ASSERT_TRUE(WaitForMessages(GetParam().messages.size()));
  // The wait ends as soon as enough messages are there; Drain brings in any surplus one, so that
  // the comparison would catch it.
  Drain();
  EXPECT_EQ(GetParam().messages, messages_);
}

// With a count of 1 the first buffer still completes, and the fault takes the place of the second.
Faults Overrun() { Faults f; f.overrunAfterBuffers = 1; return f; }
Faults Lost() { Faults f; f.lostAfterBuffers = 1; return f; }
// This one only adds a message after the first buffer. The board runs on, so the second buffer
// done still follows.
Faults Unknown() { Faults f; f.postMessage = kMessageDriverError; f.postAfterBuffers = 1; return f; }

INSTANTIATE_TEST_SUITE_P(
    Input, DaqFaultTest,
    ::testing::Values(FaultCase{"None", Faults{}, {kMessageBufferDone, kMessageBufferDone}},
                      FaultCase{"Overrun", Overrun(), {kMessageBufferDone, kMessageOverrun}},
                      FaultCase{"BoardLost", Lost(), {kMessageBufferDone, kMessageBoardError}},
                      FaultCase{"UnknownError", Unknown(), {kMessageBufferDone, kMessageDriverError, kMessageBufferDone}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DaqTest, CallFaults) {
  // Each SetInjectedFaults replaces the faults before it, so the steps below do not add up.
  Faults init;
  init.initFailure = true;
  SetInjectedFaults(init);
  DeviceHandle device = 0;
  EXPECT_EQ(kStatusInitFailed, InitializeBoard("DT9804", &device));

  Faults busy;
  busy.subsystemBusy = true;
  SetInjectedFaults(busy);
  // A busy subsystem does not stop the board from opening; only the request for the subsystem is
  // refused.
  device_ = OpenFirstBoard();
  SubsystemHandle ai = 0;
  EXPECT_EQ(kStatusSubsystemInUse, RequestSubsystem(device_, kAnalogInput, 0, &ai));

  Faults call;
  // Picks the call to fail by its name. The given status comes back unchanged, even one like 42
  // that the tests use nowhere else.
  call.failCall = "Configure";
  call.failStatus = 42;
  SetInjectedFaults(call);
  ASSERT_EQ(kStatusOk, RequestSubsystem(device_, kAnalogInput, 0, &ai));
  subsystems_.push_back(ai);
  EXPECT_EQ(42, Configure(ai));
  SetInjectedFaults(std::nullopt);

  // A lost board answers every later call on it with its own status.
  Faults lost;
  // With 0 the board is lost when the first buffer falls due. The set-up calls until then still
  // succeed, and the first message is the board error instead of a buffer done.
  lost.lostAfterBuffers = 0;
  SetInjectedFaults(lost);
  for (int i = 0; i < 16; ++i) ASSERT_EQ(kStatusOk, SetChannelListEntry(ai, i, i));
  ASSERT_EQ(kStatusOk, SetChannelListSize(ai, 16));
  ASSERT_EQ(kStatusOk, SetClockFrequency(ai, 100000));
  ASSERT_EQ(kStatusOk, Configure(ai));
  ASSERT_EQ(kStatusOk, PutBuffer(ai, NewBuffer(8192)));
  ASSERT_EQ(kStatusOk, SetNotificationWindow(ai, Window(), 0));
  ASSERT_EQ(kStatusOk, Start(ai));
  Advance(82);
  ASSERT_TRUE(WaitForMessages(1));
  EXPECT_EQ(kMessageBoardError, messages_[0]);
  SubsystemHandle ao = 0;
  // The loss belongs to the board, so it also hits a subsystem that was never requested before.
  EXPECT_EQ(kStatusBoardLost, RequestSubsystem(device_, kAnalogOutput, 0, &ao));
  BufferHandle b = 0;
  EXPECT_EQ(kStatusBoardLost, GetBuffer(ai, &b));
}

}  // namespace
}  // namespace torvi::daq::test
