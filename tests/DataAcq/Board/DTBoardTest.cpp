// The acquisition board's driver on the simulated board, in virtual time: which board it finds,
// how a raw buffer is spread over the signals, what the converter receives, and how the board's
// messages drive input and output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "DTBoard.h"
#include "DaqTestSupport.h"
#include "Trace.h"
#include "UserMessage.h"

namespace torvi::daq::test {
namespace {

// The boxes the driver shows, instead of showing them.
class DTBoardTest : public DaqTest {
 protected:
  void SetUp() override {
    DaqTest::SetUp();
    // Each box is recorded and answered at once with IDOK, so a test never stops at a box and can
    // compare the texts in the order they came.
    previous_ = SetUserMessagePresenter([this](const UserMessage& m) {
      boxes_.push_back(m.text);
      return IDOK;
    });
  }
  void TearDown() override {
    // The presenter installed in SetUp holds a pointer to this fixture, so the previous one goes
    // back before the fixture and its boxes_ are destroyed.
    SetUserMessagePresenter(previous_);
    // The routing is static and outlives the board objects. Left at 1, it would change the row
    // layout in the next test.
    DTBoard::SetExtRouting(0);
    DaqTest::TearDown();
  }
  std::vector<std::string> boxes_;
  UserMessagePresenter previous_;
};

// The driver name picks the family first: a DT9804 board under a DT3000 driver is type 1, and a
// DT3010 under DT2801 is -1. The board name only matters within the DT9800 family, where it
// separates 4, 3 and 0. Case is ignored, extra words are allowed, and a driver name holding both
// DT3010 and DT3000 gives 2.
TEST(DTBoardTypes, TheNamesGiveTheType) {
  struct Case {
    const char* board;
    const char* driver;
    int type;
  } cases[] = {
      {"DT9804-1", "DT9800", 4},  {"my dt9804 board", "dt9800 series", 4}, {"DT9803", "DT9800", 3},
      {"DT9802", "DT9800", 0},    {"DT3000 board", "Dt3000", 1},          {"x", "DT3010/DT3000", 2},
      {"DT9804", "DT3000", 1},    {"DT3010", "DT2801", -1},               {"", "", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.type, DTBoard::RecogniseBoardType(c.board, c.driver)) << c.board << "/" << c.driver;
}

TEST_F(DTBoardTest, DetectionFindsTheBoardOrSaysWhyNot) {
  {
    WriteDaqIni(BoardIni("DT9804-1", "DT9800"));
    DTBoard board;
    EXPECT_TRUE(board.IsPresent());
    EXPECT_EQ(board.GetBoardName(), "DT9804-1");
    // Type, list size and buffer size are static and describe the board just detected. Here 8192
    // samples over a 16-entry list make 512 turns.
    EXPECT_EQ(DTBoard::GetBoardType(), 4);
    EXPECT_EQ(DTBoard::GetChannelListSize(), 16);
    EXPECT_EQ(DTBoard::GetDriverBufferSamples(), 8192);
    EXPECT_TRUE(boxes_.empty());
  }
  {
    WriteDaqIni(BoardIni("DT2801", "DT2801"));
    DTBoard board;
    EXPECT_FALSE(board.IsPresent());
    EXPECT_EQ(boxes_, std::vector<std::string>{"Board not supported !!!"});
    // The enumeration's board was given back: a new driver can take its subsystems.
  }
  // The expectations compare the whole list of boxes, so the box of the unsupported board has to
  // go first.
  boxes_.clear();
  {
    WriteDaqIni("[Boards]\r\nCount=0\r\n");
    DTBoard board;
    EXPECT_FALSE(board.IsPresent());
    EXPECT_EQ(boxes_, std::vector<std::string>{" No Open Layer boards!!!"});
  }
}

// A raw buffer whose sample at i carries its entry (i % L) and its turn (i / L).
std::vector<std::int16_t> Interleaved(int listSize, long n, bool offsetBinary) {
  std::vector<std::int16_t> raw(n);
  for (long i = 0; i < n; ++i) {
    // With a 16-entry list, sample 35 is entry 3 on turn 2 and gets 3 * 100 + 2 = 302. The turn
    // wraps at 100 so that it can't run into the hundreds that carry the entry.
    const int value = static_cast<int>((i % listSize) * 100 + (i / listSize) % 100);
    // Offset binary stores the same value shifted up by 0x8000, so 302 becomes 33070 in the
    // unsigned 16 bits, and demultiplexing has to bring it back to 302.
    raw[i] = static_cast<std::int16_t>(offsetBinary ? static_cast<std::uint16_t>(value + 0x8000) : value);
  }
  return raw;
}

TEST_F(DTBoardTest, DemultiplexingSpreadsTheEntriesOverTheAreas) {
  struct Case {
    const char* board;
    const char* driver;
    int ext;
  } cases[] = {{"DT9804", "DT9800", 0}, {"DT9804", "DT9800", 1}, {"DT3010", "DT3010", 0},
               {"DT3010", "DT3010", 1}, {"DT3000", "DT3000", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + (c.ext ? " EXT" : ""));
    WriteDaqIni(BoardIni(c.board, c.driver));
    DTBoard board;
    // Each case sets the routing, 0 included, because the 1 of the case before would otherwise
    // carry over. It is set before the demultiplexing, which sizes the rows by it.
    DTBoard::SetExtRouting(c.ext);
    const int L = DTBoard::GetChannelListSize();
    const long n = DTBoard::GetDriverBufferSamples();
    const int stride = L / 16;  // a 32-entry list reads the 16 signals on its even entries
    // Types 2 and up deliver offset binary here, while the DT3000 (type 1) delivers signed values
    // that are kept as they are.
    const auto raw = Interleaved(L, n, DTBoard::GetBoardType() >= 2);
    DTBoardBuffer buffer(-1, n, raw.data());
    buffer.Demultiplex();
    EXPECT_TRUE(buffer.IsDemultiplexed());
    // Row -> the entries of the 16-entry list it takes, in order.
    const std::vector<std::vector<int>> rows = {
        {0, 4, 8, 12}, c.ext ? std::vector<int>{} : std::vector<int>{2, 6, 10, 14}, {13}, {1, 9}, {5}, {3}, {7}, {11}, {15},
        c.ext ? std::vector<int>{2} : std::vector<int>{}, c.ext ? std::vector<int>{6} : std::vector<int>{},
        c.ext ? std::vector<int>{10} : std::vector<int>{}, c.ext ? std::vector<int>{14} : std::vector<int>{}};
    for (int row = 0; row < DTBoardBuffer::kRowCount; ++row) {
      long count = 0;
      const std::int16_t* area = buffer.GetRow(row, &count);
      const auto& entries = rows[row];
      // A row gets one sample per turn for each of its entries: row 0 has four, so 8192 samples
      // over 16 entries give it 4 * 8192 / 16 = 2048.
      ASSERT_EQ(count, static_cast<long>(entries.size()) * n / L) << "row " << row;
      for (long k = 0; k < count; ++k) {
        // Sample 6 of row 0 is on turn 6 / 4 = 1 and takes entry 8 (position 6 % 4 = 2), so it
        // must be 801 with a 16-entry list and 1601 with a 32-entry one.
        const long turn = k / static_cast<long>(entries.size());
        const int entry = entries[k % entries.size()] * stride;
        ASSERT_EQ(area[k], entry * 100 + turn % 100) << "row " << row << " sample " << k;
      }
    }
    // Rows 0, 1 and 12 report their peak: the highest entry at the highest turn value, so 1299 for
    // row 0 with a 16-entry list. A row that the routing leaves empty reports 0.
    EXPECT_EQ(buffer.GetRowStatistic(0), 12 * stride * 100 + 99);
    EXPECT_EQ(buffer.GetRowStatistic(1), c.ext ? 0 : 14 * stride * 100 + 99);
    EXPECT_EQ(buffer.GetRowStatistic(12), c.ext ? 14 * stride * 100 + 99 : 0);
    // Oral airflow: entry 3's values, 512 turns of 300 + turn % 100, their mean truncated.
    long turns = n / L, sum = 0;
    // For 512 turns the sum is five full cycles of 4950 plus 0 to 11, which is 24816. Divided by
    // 512 that truncates to 48, so a 16-entry list gives a mean of 348.
    for (long t = 0; t < turns; ++t) sum += t % 100;
    EXPECT_EQ(buffer.GetRowStatistic(5), 3 * stride * 100 + sum / turns);
  }
}

TEST_F(DTBoardTest, RawZeroAndTheNegativePeak) {
  // The same raw zeros mean different things on the two boards, negative full scale in offset
  // binary and silence in signed samples, so a wrong choice of format shows at once.
  const std::int16_t zeros[16] = {};
  WriteDaqIni(BoardIni("DT3010", "DT3010"));
  {
    DTBoard board;
    DTBoardBuffer buffer(-1, 16, zeros);
    buffer.Demultiplex();
    long count = 0;
    EXPECT_EQ(buffer.GetRow(0, &count)[0], -32768) << "offset binary 0 is the most negative value";
    EXPECT_EQ(buffer.GetRowStatistic(0), 32767) << "a negative clip lights the lamp";
  }
  WriteDaqIni(BoardIni("DT3000", "DT3000"));
  {
    DTBoard board;
    DTBoardBuffer buffer(-1, 16, zeros);
    buffer.Demultiplex();
    long count = 0;
    EXPECT_EQ(buffer.GetRow(0, &count)[0], 0);
  }
  const std::int16_t negative[] = {-7, -8, -9};
  EXPECT_EQ(DaqMean(negative, 3), -8);
  // The sum is -7 and -7 / 2 is -3 in integer division; rounding down would give -4.
  const std::int16_t mixed[] = {-3, -4};
  EXPECT_EQ(DaqMean(mixed, 2), -3) << "truncated toward zero";
  // The magnitude 32768 does not fit in a signed 16-bit sample, so the peak is held at 32767.
  const std::int16_t clip[] = {100, -32768, 5};
  EXPECT_EQ(DaqPeak(clip, 3), 32767);
}

// Types 2 and 4 take 16-bit offset binary, the sample plus 0x8000. Type 1 takes 12 bits, the
// sample divided by 16 plus 2048. The division comes first: -17 / 16 is -1 and gives 2047, whereas
// adding the offset before dividing would give 2046.
TEST(DTBoardOutput, ConverterSamples) {
  EXPECT_EQ(DaqDacSample(-32768, 4), 0x0000);
  EXPECT_EQ(DaqDacSample(32767, 4), 0xFFFF);
  EXPECT_EQ(DaqDacSample(0, 2), 0x8000);
  EXPECT_EQ(DaqDacSample(-32768, 1), 0);
  EXPECT_EQ(DaqDacSample(32767, 1), 4095);
  EXPECT_EQ(DaqDacSample(-17, 1), 2047) << "divides toward zero";
}

TEST_F(DTBoardTest, InputMessagesFillThePoolAndARestartKeepsWhatWasAcquired) {
  WriteDaqIni(BoardIni("DT9804", "DT9800"));
  DTBoard board;
  ASSERT_EQ(board.ConfigureInput(Window(), 0), 1);
  ASSERT_EQ(board.StartInput(), 1);
  Advance(82);
  ASSERT_TRUE(WaitForMessages(1));
  EXPECT_EQ(messages_.front(), kMessageBufferDone);
  // The test hands the message to the driver itself, and the buffer joins the pending queue in
  // this call, already demultiplexed.
  EXPECT_EQ(board.OnInputMessage(kMessageBufferDone), 1);
  ASSERT_EQ(board.GetPendingCount(), 1);
  DTBoardBuffer* first = board.GetPendingBuffer(0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsDemultiplexed());
  EXPECT_EQ(first->GetRawCount(), 8192);
  EXPECT_EQ(board.GetPendingBuffer(1), nullptr);
  EXPECT_EQ(board.GetReceivedBufferCount(), 1);

  // A halted input starts again; the buffer not yet stored stays.
  EXPECT_EQ(board.OnInputMessage(kMessageOverrun), 1);
  EXPECT_EQ(board.GetPendingCount(), 1);
  EXPECT_EQ(board.GetPendingBuffer(0), first);
  Advance(82);
  ASSERT_TRUE(WaitForMessages(2));
  EXPECT_EQ(board.OnInputMessage(kMessageBufferDone), 1);
  EXPECT_EQ(board.GetPendingCount(), 2);

  EXPECT_EQ(board.OnInputMessage(kMessageBufferReused), 0) << "left to the caller";
  EXPECT_EQ(board.OnInputMessage(kMessageDriverError), 1);
  EXPECT_EQ(boxes_, std::vector<std::string>{"UNKNOWN ERROR"});

  EXPECT_EQ(board.DropPendingBuffer(), 1);
  // The queue and the buffer's use are separate: dropping shortens the queue, and releasing
  // through the pointer kept from earlier makes the buffer free for new data.
  board.ReleaseBuffer(first);
  EXPECT_FALSE(first->IsUsed());
  EXPECT_EQ(board.StopInput(), 1);
  // One buffer was still pending, and stopping the input empties the queue without waiting for it
  // to be stored.
  EXPECT_EQ(board.GetPendingCount(), 0);
  EXPECT_EQ(board.OpenInput(), 0) << "the input is free again";
}

TEST_F(DTBoardTest, AFullPoolLosesTheBufferAndCountsIt) {
  WriteDaqIni(BoardIni("DT9804", "DT9800"));
  DTBoard board;
  // The pool is allocated directly, without configuring an input, so no driver buffers compete for
  // its places. FreeBufferPool at the end is the counterpart.
  board.AllocateBufferPool();
  std::vector<std::string> traces;
  auto previous = SetTraceSink([&](const std::string& t) { traces.push_back(t); });
  const std::vector<std::int16_t> raw(20000, 3);
  for (int i = 0; i < DTBoard::kPoolSize; ++i) {
    DTBoardBuffer* b = board.StoreBuffer(static_cast<long>(raw.size()), raw.data());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetRawCount(), DTBoardBuffer::kMaxSamples) << "cut to what a buffer holds";
  }
  // Sixteen samples would fit in any buffer, so only the lack of a free one can make this fail.
  EXPECT_EQ(board.StoreBuffer(16, raw.data()), nullptr);
  // The sink writes to the local list of traces, so it is taken out before that list goes away.
  SetTraceSink(previous);
  EXPECT_EQ(board.GetLostBufferCount(), 1);
  EXPECT_NE(std::find(traces.begin(), traces.end(), "LOOSING BUFFER\n"), traces.end());
  board.FreeBufferPool();
}

TEST_F(DTBoardTest, OutputPlaysBothChannelsEndsAndAborts) {
  WriteDaqIni(BoardIni("DT9804", "DT9800"));
  DTBoard board;
  std::vector<std::int16_t> samples(2500);
  // The subtraction wraps in unsigned arithmetic, but the low 16 bits kept by the cast are right:
  // the ramp runs from -16000 to 16487. The first two samples are then replaced by the extremes of
  // the range.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 13 - 16000);
  samples[0] = -32768;
  samples[1] = 32767;
  ASSERT_EQ(board.ConfigureOutput(Window(), 25000, 2500, samples.data(), nullptr), 1);
  board.StartOutput();
  EXPECT_TRUE(board.IsOutputRunning());
  EXPECT_EQ(board.ConfigureOutput(Window(), 25000, 2500, samples.data(), nullptr), 0) << "one output at a time";
  Advance(40);
  // At 25000 Hz, 40 ms are 1000 samples. The whole output lasts 100 ms, so the next 60 ms bring it
  // to its end.
  EXPECT_EQ(board.GetOutputPosition(), 1000);
  Advance(60);
  ASSERT_TRUE(WaitForMessages(2));
  for (UINT m : messages_) EXPECT_EQ(board.OnOutputMessage(m), 1);
  EXPECT_EQ(board.GetOutputPosition(), -1);
  std::ifstream in(sys::RuntimeFolder() + "/out.wav", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The header takes 44 bytes and each sample two channels of 2 bytes, so 2500 samples make 10044
  // bytes. Without a second channel, the one given goes to both sides.
  ASSERT_EQ(bytes.size(), 44u + 2 * 2 * samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    std::int16_t left = 0, right = 0;
    std::memcpy(&left, bytes.data() + 44 + 4 * i, 2);
    std::memcpy(&right, bytes.data() + 46 + 4 * i, 2);
    ASSERT_EQ(left, samples[i]) << i;
    ASSERT_EQ(right, samples[i]) << i;
  }

  // An abort ends it at once.
  ASSERT_EQ(board.ConfigureOutput(Window(), 25000, 2500, samples.data(), nullptr), 1);
  board.StartOutput();
  board.AbortOutput();
  EXPECT_FALSE(board.IsOutputRunning());
  EXPECT_EQ(board.GetOutputPosition(), -1);
  EXPECT_EQ(board.OnOutputMessage(kMessageFirstOther), 0);
}

TEST_F(DTBoardTest, ProbesAnswerOneWhileAnotherProcessHoldsTheSubsystem) {
  WriteDaqIni(BoardIni("DT9804", "DT9800"));
  DTBoard board;
  // A probe answers 0 for a free subsystem and keeps no hold on it, so it can be repeated, as the
  // wait at the end does.
  EXPECT_EQ(board.OpenInput(), 0);
  EXPECT_EQ(board.OpenDigitalOutput(), 0);
  QProcess input, digital;
  ASSERT_EQ("status 0", StartHolder(input, "0"));
  ASSERT_EQ("status 0", StartHolder(digital, "3"));
  EXPECT_EQ(board.OpenInput(), 1);
  EXPECT_EQ(board.OpenDigitalOutput(), 1);
  input.kill();
  digital.kill();
  // kill() only asks for the end of the process, so the test waits for it, then polls until both
  // subsystems are seen as free.
  ASSERT_TRUE(input.waitForFinished(torvi::test::kPatienceMs));
  ASSERT_TRUE(digital.waitForFinished(torvi::test::kPatienceMs));
  EXPECT_TRUE(torvi::test::PumpUntil([&] { return board.OpenInput() == 0 && board.OpenDigitalOutput() == 0; }));
}

}  // namespace
}  // namespace torvi::daq::test
