// The real-time feed of an analysis program: the record map's blocks in table order with the
// aerodynamic rows zeroed, linearised and scaled, the dropped block while another holder keeps
// the map's mutex, and the single values of the rows.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <cstring>
#include <functional>
#include <map>

#include "CapturoTestSupport.h"
#include "DTBoard.h"
#include "DTBoardBuffer.h"
#include "FileMapping.h"
#include "IpcTestSupport.h"
#include "NamedMutex.h"
#include "RecordChannel.h"
#include "RecordMap.h"
#include "RegisteredMessages.h"
#include "WindowEndpoint.h"

namespace torvi::test {
namespace {

// Plays the analysis program at the other end of the feed. StartFeed gives the recorder the handle
// of client_, Buffer makes the board input a test wants, the document writes it to the map or
// posts it, and MapBlocks and received_ show what arrived. Messages reach received_ only while the
// test pumps, hence the PumpUntil before each look at it.
class CapturoFeedTest : public CapturoTest {
 protected:
  void SetUp() override {
    CapturoTest::SetUp();
    client_ = sys::WindowEndpoint::Create(true, [this](const MSG& msg) {
      if (msg.message == poll_) received_.push_back(msg);
    });
    ASSERT_NE(client_, nullptr);
  }
  void TearDown() override {
    // The recorder is ended before the window it posts to is destroyed.
    app_.reset();
    client_.reset();
    CapturoTest::TearDown();
  }
  // The window must directly follow the real-time switch, so both are appended after the channel
  // codes.
  bool StartFeed(std::vector<std::string> arguments, const char* mode) {
    arguments.push_back(mode);
    arguments.push_back(std::to_string(client_->Handle()));
    return Start(arguments);
  }
  // A board buffer as the default board delivers it, each row's samples from `value`.
  DTBoardBuffer Buffer(const std::function<short(int row, long k)>& value) const {
    // Which list entry feeds which row: a buffer of entry numbers tells.
    const long n = DTBoard::GetDriverBufferSamples();
    // The samples of the probe are list positions, 0 to list - 1 over and over. After
    // demultiplexing, the values found in a row are therefore the entries that feed it, and a row
    // may have several.
    const int list = DTBoard::GetChannelListSize();
    std::vector<std::int16_t> raw(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) raw[i] = Raw(static_cast<short>(i % list));
    DTBoardBuffer probe(-1, n, raw.data());
    probe.Demultiplex();
    std::map<int, int> rowOf;
    for (int row = 0; row < RecordChannel::kRows; ++row) {
      long count = 0;
      const std::int16_t* samples = probe.GetRow(row, &count);
      for (long k = 0; k < count; ++k) rowOf[samples[k]] = row;
    }
    // A row's samples lie in acquisition order: k counts them row by row.
    std::map<int, long> next;
    // The second pass writes the real buffer. If a row had entries 0 and 4 of a list of eight, its
    // k would be 0 at i = 0, 1 at i = 4 and 2 at i = 8. The counters in next start at 0 on first
    // use, and entries that feed no row get a zero sample.
    for (long i = 0; i < n; ++i) {
      const auto it = rowOf.find(static_cast<int>(i % list));
      raw[i] = it == rowOf.end() ? Raw(0) : Raw(value(it->second, next[it->second]++));
    }
    DTBoardBuffer buffer(-1, n, raw.data());
    buffer.Demultiplex();
    return buffer;
  }
  // The default board takes offset binary.
  static std::int16_t Raw(short v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v) + 0x8000u); }

  // The blocks of the map: (code, samples), in order, up to the closing zero.
  std::vector<std::pair<std::string, std::vector<short>>> MapBlocks(std::uint32_t* timeStamp) const {
    // Without a map the result is empty and timeStamp is left as it was. The map's mutex is not
    // taken, because the tests call this only after WriteRecordMap has returned.
    auto map = sys::FileMapping::Open("KALIMORECORDMAP", false);
    std::vector<std::pair<std::string, std::vector<short>>> blocks;
    if (!map) return blocks;
    const unsigned char* p = map->Data();
    std::size_t at = 0;
    // Copies the bytes instead of casting the pointer, since a block with an odd number of samples
    // would leave the next number off a four-byte boundary.
    auto u32 = [&] {
      std::uint32_t v = 0;
      std::memcpy(&v, p + at, 4);
      at += 4;
      return v;
    };
    *timeStamp = u32();
    // After the time stamp each block is a code, a sample count and the samples: 2048 speech
    // samples take 4 + 4 + 4096 bytes. A zero code ends the list, and the size check stops the
    // walk when no count could follow.
    for (std::uint32_t code = u32(); code != 0 && at + 4 <= map->Size(); code = u32()) {
      const std::uint32_t n = u32();
      std::vector<short> samples(n);
      std::memcpy(samples.data(), p + at, n * 2u);
      at += n * 2u;
      blocks.emplace_back(std::string(reinterpret_cast<const char*>(&code), 4), std::move(samples));
    }
    return blocks;
  }
  // A block is announced by a message with both parameters zero. Single values use the same
  // message but carry their code in lParam, so they are not counted.
  std::size_t Blocks() const {
    std::size_t count = 0;
    for (const MSG& msg : received_) count += msg.wParam == 0 && msg.lParam == 0;
    return count;
  }

  const UINT poll_ = sys::RegisterWindowMessage("TORVIRECORDPOLL");
  std::unique_ptr<sys::WindowEndpoint> client_;
  std::vector<MSG> received_;
};

// The codes are given as wave, f0, int but come back as wave, int, f0: the table decides the
// order, not the command line.
TEST_F(CapturoFeedTest, BlocksFollowTheTableOrderAtTheDefaultClocks) {
  ASSERT_TRUE(StartFeed({"wave", "f0", "int"}, "/rtb"));
  ASSERT_TRUE(Doc()->HasRecordMap());
  // The test's own clock, so the time stamp in the map can be compared exactly.
  now_ = 123456;
  // The thousands tell the row and the remainder the position: sample 9 of row 2 is 2002. A block
  // from the wrong row or with samples out of order shows at once.
  const DTBoardBuffer buffer = Buffer([](int row, long k) { return static_cast<short>(row * 1000 + k % 7); });
  ASSERT_TRUE(Doc()->WriteRecordMap(buffer));
  std::uint32_t stamp = 0;
  const auto blocks = MapBlocks(&stamp);
  EXPECT_EQ(stamp, 123456u);
  ASSERT_EQ(blocks.size(), 3u);
  const std::pair<const char*, std::size_t> expected[] = {{"wave", 2048}, {"int ", 1024}, {"f0  ", 512}};
  const int rows[] = {RecordChannel::kWave, RecordChannel::kIntensity, RecordChannel::kF0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(blocks[i].first, expected[i].first);
    ASSERT_EQ(blocks[i].second.size(), expected[i].second);
    for (std::size_t k = 0; k < blocks[i].second.size(); ++k) {
      ASSERT_EQ(blocks[i].second[k], rows[i] * 1000 + static_cast<long>(k) % 7) << expected[i].first << " " << k;
    }
  }
  ASSERT_TRUE(PumpUntil([&] { return Blocks() == 1; }));
}

// Takes a buffer all the way from the simulated board to two readers of the map, one in this
// process and one in another.
TEST_F(CapturoFeedTest, TheEnginesReaderGetsTheBoardsBuffer) {
  // Speech at 1000 on every speech input, nasal airflow at 500.
  WriteDaqIni(BoardIni("DT9804", "DT9800") +
              "[Inputs]\r\nChannel0=constant 1000\r\nChannel4=constant 1000\r\nChannel8=constant 1000\r\n"
              "Channel12=constant 1000\r\nChannel7=constant 500\r\n");
  ASSERT_TRUE(StartFeed({"wave", "naf"}, "/rtb"));
  // The nasal offset equals the constant 500 on that input, so every nasal sample in the map has
  // to be 0.
  Doc()->SetOffsets(0, 500, 0, 0);
  std::vector<UINT> boardMessages;
  auto window = sys::WindowEndpoint::Create(true, [&](const MSG& msg) { boardMessages.push_back(msg.message); });
  // The test drives the board itself: the view's own acquisition gives the input up first.
  View()->StopAcquisition();
  DTBoard* board = Doc()->GetBoard();
  ASSERT_EQ(board->OpenInput(), 0);
  ASSERT_EQ(board->ConfigureInput(window->Handle(), 0), 1);
  ASSERT_EQ(board->StartInput(), 1);
  now_ += 82;
  ASSERT_TRUE(PumpUntil([&] { return !boardMessages.empty(); }));
  ASSERT_EQ(board->OnInputMessage(boardMessages.front()), 1);
  DTBoardBuffer* buffer = board->GetPendingBuffer(0);
  ASSERT_NE(buffer, nullptr);
  // The buffer is reached through a pointer got from the board, so it is written out before the
  // input is stopped.
  ASSERT_TRUE(Doc()->WriteRecordMap(*buffer));
  board->StopInput();

  auto map = sys::FileMapping::Open("KALIMORECORDMAP", false);
  ASSERT_NE(map, nullptr);
  RealtimeSlots realtime;
  std::uint32_t stamp = 0;
  // The result is the number of blocks read, here speech and nasal airflow.
  EXPECT_EQ(RecordMap::Read(map->Data(), map->Size(), &realtime, &stamp), 2);
  EXPECT_EQ(stamp, now_.load());
  const int wave = RecordMap::GetRealtimeSlot(FourCC("wave"));
  const int nasal = RecordMap::GetRealtimeSlot(FourCC("naf "));
  // Slots count from 1 and the arrays from 0, hence the - 1 here and below.
  ASSERT_EQ(realtime.counts[wave - 1], 2048);
  ASSERT_EQ(realtime.counts[nasal - 1], 512);
  EXPECT_EQ(realtime.buffers[wave - 1][0], 1000);
  EXPECT_EQ(realtime.buffers[wave - 1][2047], 1000);
  EXPECT_EQ(realtime.buffers[nasal - 1][0], 0);
  EXPECT_EQ(realtime.buffers[nasal - 1][511], 0);

  // An analysis program in a process of its own reads the same blocks through the engine's reader.
  QProcess reader;
  const std::string helper = HelperPath();
  // The reader program is looked for in the folder of the helper, whose path is cut at its last
  // slash.
  reader.start(QString::fromStdString(helper.substr(0, helper.rfind('/')) + "/CapturoMapReader"), {});
  ASSERT_TRUE(reader.waitForFinished(kPatienceMs));
  EXPECT_EQ(reader.exitCode(), 0);
  const QStringList lines = QString::fromLocal8Bit(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  const QStringList expected = {QString("read 2 %1").arg(now_.load()), QString("slot %1 2048 1000 1000").arg(wave),
                                QString("slot %1 512 0 0").arg(nasal)};
  // The whole output is compared, so an extra slot or a missing one fails as well as a wrong
  // sample.
  EXPECT_EQ(lines, expected);
}

TEST_F(CapturoFeedTest, AerodynamicBlocksAreZeroedLinearisedAndScaled) {
  struct Case {
    const char* name;
    bool raw;
    double nasalScale;  // full scale of the nasal range
  } cases[] = {{"scaled, nasal 0.5", false, 0.5}, {"scaled, nasal 3.0", false, 3.0}, {"raw, nasal 3.0", true, 3.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = {"naf", "iop", "sgp"};
    if (c.raw) arguments.push_back("/rawaero");
    ASSERT_TRUE(StartFeed(arguments, "/rtb"));
    Doc()->SetOffsets(0, 500, -300, 0);
    // Setting 1 switches the nasal row to the 3.0 range; without it the row stays at 0.5.
    if (c.nasalScale == 3.0) View()->OnHardwareSetting(FourCC("naf "), 1);
    // Sample 0 at the offset, sample 1 far above it (clamped), the rest in between.
    const DTBoardBuffer buffer = Buffer([](int row, long k) -> short {
      const short offset = row == RecordChannel::kNasalFlow ? 500 : row == RecordChannel::kLowPressure ? -300 : 0;
      if (k == 0) return offset;
      // The largest input tells subtraction from clamping. Nasal gives 32767 - 500 = 32267, which
      // fits; low pressure gives 32767 + 300 = 33067, which does not and must stop at 32767.
      if (k == 1) return 32767;
      return static_cast<short>(offset + 4000);
    });
    ASSERT_TRUE(Doc()->WriteRecordMap(buffer));
    std::uint32_t stamp = 0;
    const auto blocks = MapBlocks(&stamp);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].first, "naf ");
    EXPECT_EQ(blocks[1].first, "iop ");
    EXPECT_EQ(blocks[2].first, "sgp ");
    const std::vector<short>& nasal = blocks[0].second;
    const std::vector<short>& low = blocks[1].second;
    EXPECT_EQ(nasal[0], 0);
    EXPECT_EQ(low[0], 0);
    // Linearising comes after the offset is taken off, so the expected value starts from 4000 and
    // not from 4500.
    const short nasalLinear = CCapturoDoc::LinearizeFlowValue(c.nasalScale, 4000);
    if (c.raw) {
      EXPECT_EQ(nasal[1], CCapturoDoc::LinearizeFlowValue(c.nasalScale, 32267));
      EXPECT_EQ(nasal[2], nasalLinear);
      EXPECT_EQ(low[2], 4000);
      EXPECT_EQ(low[1], 32767) << "clamped";
    } else {
      // Thousandths of dm3/s and hundredths of hPa.
      EXPECT_NEAR(nasal[1], CCapturoDoc::LinearizeFlowValue(c.nasalScale, 32267) * 1000.0 / 32768 * c.nasalScale, 1.0);
      // In the 0.5 range 4000 is linear and gives 4000 * 1000 / 32768 * 0.5, about 61. The
      // tolerance of 1 leaves the way of rounding open.
      EXPECT_NEAR(nasal[2], nasalLinear * 1000.0 / 32768 * c.nasalScale, 1.0);
      EXPECT_NEAR(low[1], 100.0 * 20.0, 1.0) << "a clamped sample is the full scale";
      // About 244 for the full scale of 20; the sgp row below has 40 and so gives about 488 for
      // the same sample.
      EXPECT_NEAR(low[2], 4000 * 100.0 / 32768 * 20.0, 1.0);
      EXPECT_NEAR(blocks[2].second[2], 4000 * 100.0 / 32768 * 40.0, 1.0);
    }
    // The 0.5 range is linear: its value is the offset-corrected sample itself.
    if (c.nasalScale == 0.5) {
      EXPECT_EQ(nasalLinear, 4000);
    }
    // Ends the recorder so that the next case starts a new one with its own arguments and the
    // default range.
    app_.reset();
  }
}

TEST_F(CapturoFeedTest, ABlockWaitsAtMostAHundredMillisecondsForTheMap) {
  ASSERT_TRUE(StartFeed({"wave"}, "/rtb"));
  const DTBoardBuffer buffer = Buffer([](int, long) { return short{100}; });
  auto reader = sys::NamedMutex::Open("KALIMORECORDREALTIME");
  ASSERT_NE(reader, nullptr);
  // A second handle to the mutex plays a reader that is busy with the map. Wait(0) does not block,
  // so the test fails at once if the mutex is already taken.
  ASSERT_EQ(reader->Wait(0), sys::WaitResult::Acquired);
  // The block is given up and reported as false; it is not kept for later, as the count of one
  // after the next write shows.
  EXPECT_FALSE(Doc()->WriteRecordMap(buffer));
  ASSERT_TRUE(reader->Release());
  EXPECT_TRUE(Doc()->WriteRecordMap(buffer));
  ASSERT_TRUE(PumpUntil([&] { return Blocks() == 1; }));
  // Nothing more is on its way: a single value posted now arrives after everything before it.
  received_.clear();
  // Serves as an end mark. Messages arrive in the order they were posted, so a late announcement
  // of the dropped block would have to come in before this value and be counted below.
  Doc()->PostPollValues(buffer, 0.0, 0.0);
  ASSERT_TRUE(PumpUntil([&] { return !received_.empty(); }));
  EXPECT_EQ(Blocks(), 0u);
}

// In the single-value mode there is no map: each recorded row sends one message per buffer, with
// the value in wParam and the row's code in lParam.
TEST_F(CapturoFeedTest, SingleValuesCarryEachRowInItsUnit) {
  ASSERT_TRUE(StartFeed({"wave", "int", "f0", "oaf", "iop"}, "/rtv"));
  EXPECT_FALSE(Doc()->HasRecordMap());
  Doc()->SetOffsets(200, 0, -100, 0);
  // Speech reports its largest magnitude, so one sample of -12000 among 300s gives 12000. The flow
  // and pressure samples are offset plus a fraction of full scale: 16384 / 32768 is a half, and
  // 8192 / 32768 a quarter, which of 20 hPa is 5 hPa or 500 hundredths.
  const DTBoardBuffer buffer = Buffer([](int row, long k) -> short {
    if (row == RecordChannel::kWave) return static_cast<short>(k == 5 ? -12000 : 300);
    if (row == RecordChannel::kOralFlow) return static_cast<short>(200 + 16384);
    if (row == RecordChannel::kLowPressure) return static_cast<short>(-100 + 8192);
    return 0;
  });
  // Intensity and F0 are handed in, not taken from the buffer: 72.5 is sent in hundredths as 7250
  // and 123.4 in tenths as 1234.
  Doc()->PostPollValues(buffer, 72.5, 123.4);
  ASSERT_TRUE(PumpUntil([&] { return received_.size() == 5; }));
  std::vector<std::pair<std::string, short>> values;
  for (const MSG& msg : received_) {
    const auto code = static_cast<FOURCC>(msg.lParam);
    // The value sits in the low 16 bits of wParam; the cast to short gives it back its sign.
    values.emplace_back(std::string(reinterpret_cast<const char*>(&code), 4), static_cast<short>(msg.wParam & 0xFFFF));
  }
  const std::vector<std::pair<std::string, short>> expected = {
      {"wave", 12000}, {"int ", 7250}, {"f0  ", 1234}, {"oaf ", 1000}, {"iop ", 500}};
  EXPECT_EQ(values, expected);
}

}  // namespace
}  // namespace torvi::test
