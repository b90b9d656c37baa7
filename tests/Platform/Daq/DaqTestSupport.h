// Shared by the simulated-board tests: a "daq.ini" of the test's own, a virtual clock that the
// test steps, a window that records the board messages, and the board driver's set-up calls.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Clock.h"
#include "DaqLibrary.h"
#include "DaqSimulation.h"
#include "IpcTestSupport.h"
#include "MessageBus.h"
#include "SuiteFolders.h"
#include "WindowEndpoint.h"

namespace torvi::daq::test {

constexpr UINT kSentinel = 0x0400 + 77;

inline void WriteDaqIni(const std::string& text) {
  const std::string path = sys::ConfigFolder() + "/daq.ini";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}
inline void RemoveDaqIni() { std::remove((sys::ConfigFolder() + "/daq.ini").c_str()); }
// A "daq.ini" of one board of that name and driver, with the sink "out.wav", then `more`.
inline std::string BoardIni(const std::string& board, const std::string& driver, const std::string& more = "") {
  return "[Boards]\r\nCount=1\r\nBoard1=" + board + "," + driver + "\r\n[Output]\r\nSink=out.wav\r\n" + more;
}

inline int KeepFirst(const char* board, const char*, void* context) {
  *static_cast<std::string*>(context) = board;
  return 0;
}

// The first board of the configuration, initialised.
inline DeviceHandle OpenFirstBoard() {
  std::string board;
  EXPECT_EQ(kStatusOk, EnumerateBoards(KeepFirst, &board));
  DeviceHandle device = 0;
  EXPECT_EQ(kStatusOk, InitializeBoard(board.c_str(), &device));
  return device;
}

// Raw input value of a converter value on a board type.
inline std::int16_t Raw(long value, int boardType) {
  const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  return static_cast<std::int16_t>(TraitsOf(boardType).offsetBinary ? static_cast<std::uint16_t>(bits + 0x8000u) : bits);
}

// Starts the holder program on a subsystem type (element 0); its first line.
inline std::string StartHolder(QProcess& holder, const char* type) {
  const std::string helper = torvi::test::HelperPath();
  holder.start(QString::fromStdString(helper.substr(0, helper.rfind('/')) + "/torvi_daq_holder"), {type, "0"});
  if (!holder.waitForStarted(torvi::test::kPatienceMs) || !holder.waitForReadyRead(torvi::test::kPatienceMs)) return {};
  return holder.readLine().trimmed().toStdString();
}

class DaqTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetInjectedFaults(std::nullopt);
    RemoveDaqIni();
    SetClockSource([this] { return now_.load(); });
    torvi::test::EnsureApplication();
    window_ = sys::WindowEndpoint::Create(true, [this](const MSG& msg) {
      if (msg.message == kSentinel) {
        ++sentinels_;
      } else {
        messages_.push_back(msg.message);
      }
    });
    ASSERT_NE(nullptr, window_);
  }
  void TearDown() override {
    for (auto it = subsystems_.rbegin(); it != subsystems_.rend(); ++it) ReleaseSubsystem(*it);
    for (const BufferHandle b : buffers_) FreeBuffer(b);
    if (device_) TerminateBoard(device_);
    SetClockSource(nullptr);
    SetInjectedFaults(std::nullopt);
    RemoveDaqIni();
  }
  HWND Window() const { return window_->Handle(); }
  void Advance(unsigned ms) { now_ += ms; }
  // Waits until `count` board messages arrived.
  bool WaitForMessages(std::size_t count) {
    return torvi::test::PumpUntil([&] { return messages_.size() >= count; });
  }
  // Everything posted so far has arrived (a message of ours posted now comes after it).
  void Drain() {
    const int before = sentinels_;
    sys::MessageBus::PostMessage(Window(), kSentinel, 0, 0);
    EXPECT_TRUE(torvi::test::PumpUntil([&] { return sentinels_ > before; }));
  }

  // Analog input as the board driver sets it up: entry i reads channel i, gain 1, the given
  // clock, continuous flow, buffers reused, `count` buffers of `samples` queued.
  SubsystemHandle StartInput(int listSize, double clock, int count, long samples) {
    device_ = OpenFirstBoard();
    SubsystemHandle ai = 0;
    EXPECT_EQ(kStatusOk, RequestSubsystem(device_, kAnalogInput, 0, &ai));
    subsystems_.push_back(ai);
    EXPECT_EQ(kStatusOk, SetDataFlow(ai, kFlowContinuous));
    EXPECT_EQ(kStatusOk, SetWrapMode(ai, kWrapMultiple));
    EXPECT_EQ(kStatusOk, SetClockFrequency(ai, clock));
    EXPECT_EQ(kStatusOk, SetChannelType(ai, kChannelSingleEnded));
    EXPECT_EQ(kStatusOk, SetDmaUsage(ai, 100));
    for (int i = 0; i < listSize; ++i) {
      EXPECT_EQ(kStatusOk, SetChannelListEntry(ai, i, i));
      EXPECT_EQ(kStatusOk, SetChannelGain(ai, i, 1.0));
    }
    EXPECT_EQ(kStatusOk, SetChannelListSize(ai, listSize));
    EXPECT_EQ(kStatusOk, Configure(ai));
    for (int i = 0; i < count; ++i) EXPECT_EQ(kStatusOk, PutBuffer(ai, NewBuffer(samples)));
    EXPECT_EQ(kStatusOk, SetNotificationWindow(ai, Window(), 0));
    EXPECT_EQ(kStatusOk, Start(ai));
    return ai;
  }
  BufferHandle NewBuffer(long samples) {
    BufferHandle b = 0;
    EXPECT_EQ(kStatusOk, AllocateBuffer(0, 0, samples, 2, &b));
    buffers_.push_back(b);
    return b;
  }
  // The first buffer of a started input, 81.92 ms later.
  std::vector<std::int16_t> FirstBuffer(SubsystemHandle ai) {
    Advance(82);
    EXPECT_TRUE(WaitForMessages(1));
    BufferHandle b = 0;
    EXPECT_EQ(kStatusOk, GetBuffer(ai, &b));
    return Samples(b);
  }
  std::vector<std::int16_t> Samples(BufferHandle b) {
    std::int16_t* data = nullptr;
    long valid = 0;
    EXPECT_EQ(kStatusOk, GetBufferPointer(b, &data));
    EXPECT_EQ(kStatusOk, GetValidSamples(b, &valid));
    return data ? std::vector<std::int16_t>(data, data + valid) : std::vector<std::int16_t>{};
  }

  std::atomic<std::uint32_t> now_{5000};
  std::unique_ptr<sys::WindowEndpoint> window_;
  std::vector<UINT> messages_;
  int sentinels_ = 0;
  DeviceHandle device_ = 0;
  std::vector<SubsystemHandle> subsystems_;
  std::vector<BufferHandle> buffers_;
};

}  // namespace torvi::daq::test
