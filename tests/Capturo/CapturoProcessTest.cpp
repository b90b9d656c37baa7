// The board recorder as a real process on the simulated board: one copy at a time (a second one
// ends with -1 before it touches the front end, and a new one starts once the first is gone),
// and the end of a real-time session ends it. Skipped where the program is not built.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "CapturoTestSupport.h"
#include "FileIo.h"
#include "JoystickFifo.h"
#include "LibFilePath.h"
#include "LibRegistry.h"
#include "IpcTestSupport.h"
#include "MessageBus.h"
#include "NamedMutex.h"
#include "RecordMap.h"
#include "RegisteredMessages.h"
#include "FileMapping.h"
#include "WindowEndpoint.h"

namespace torvi::test {
namespace {

std::string CapturoPath() {
  const std::string helper = HelperPath();
  return helper.substr(0, helper.rfind('/')) + "/Capturo";
}

bool RecorderRuns() { return sys::NamedMutex::Open("KALIMORECORDERMUTEX") != nullptr; }

// Reads the record map as the analysis program does (under its mutex) and checks its speech
// block: a whole buffer of a voice. Answers the blocks read, -1 when the map is out of reach.
int ExpectSpeechBlockInTheMap() {
  auto mutex = sys::NamedMutex::Open("KALIMORECORDREALTIME");
  auto map = sys::FileMapping::Open("KALIMORECORDMAP", false);
  if (!mutex || !map || mutex->Wait(kPatienceMs) != sys::WaitResult::Acquired) {
    ADD_FAILURE() << "the record map is out of reach";
    return -1;
  }
  RealtimeSlots realtime;
  std::uint32_t stamp = 0;
  const int read = RecordMap::Read(map->Data(), map->Size(), &realtime, &stamp);
  mutex->Release();
  const int wave = RecordMap::GetRealtimeSlot(FourCC("wave"));
  EXPECT_EQ(realtime.counts[wave - 1], 2048);
  const auto [low, high] = std::minmax_element(realtime.buffers[wave - 1].begin(), realtime.buffers[wave - 1].begin() + 2048);
  EXPECT_GT(*high - *low, 1000);
  return read;
}

class CapturoProcess {
 public:
  explicit CapturoProcess(const QStringList& arguments) {
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(QString::fromStdString(CapturoPath()), arguments);
    process_.waitForStarted(kPatienceMs);
  }
  ~CapturoProcess() {
    if (Running()) {
      process_.kill();
      process_.waitForFinished(kPatienceMs);
    }
  }
  bool Running() const { return process_.state() != QProcess::NotRunning; }
  bool WaitForExit() { return PumpUntil([&] { return !Running(); }); }
  int ExitCode() const { return process_.exitCode(); }
  // As the analysis program ends a real-time session (again until heard): true once it quits.
  bool EndLiveSession() {
    return PumpUntil([&] {
      sys::MessageBus::PostMessage(HWND_BROADCAST, sys::RegisterWindowMessage("TORVIRECORDENDPOLL"), 0, 0);
      return !Running();
    }, kPatienceMs);
  }
  void Kill() {
    process_.kill();
    process_.waitForFinished(kPatienceMs);
  }

 private:
  QProcess process_;
};

class CapturoProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!io::Exists(CapturoPath())) GTEST_SKIP() << "Capturo is not built here";
    EnsureApplication();
    ClearDigitalLog();
  }
};

TEST_F(CapturoProcessTest, OneCopyAtATime) {
  auto first = std::make_unique<CapturoProcess>(QStringList{"wave", "oaf"});
  ASSERT_TRUE(PumpUntil([&] { return RecorderRuns() && ElementValues(ReadDigitalLog()).size() >= 3; }));
  const std::size_t writes = ReadDigitalLog().size();
  EXPECT_EQ(ElementValues(ReadDigitalLog()).back(), 0x4E);

  {
    CapturoProcess second(QStringList{"wave"});
    ASSERT_TRUE(second.WaitForExit());
    EXPECT_EQ(second.ExitCode(), 255);
  }
  // The second copy never reached its document: the front end heard nothing from it.
  EXPECT_EQ(ReadDigitalLog().size(), writes);
  EXPECT_TRUE(first->Running());

  // Killed, the first copy leaves no mutex behind: the next one starts.
  first->Kill();
  ASSERT_TRUE(PumpUntil([] { return !RecorderRuns(); }));
  auto client = sys::WindowEndpoint::Create(true, [](const MSG&) {});
  ASSERT_NE(client, nullptr);
  CapturoProcess third(QStringList{"wave", "/rtv", QString::number(client->Handle())});
  ASSERT_TRUE(PumpUntil([&] { return RecorderRuns() && ReadDigitalLog().size() >= writes + 3; }));
  EXPECT_TRUE(third.Running());
  // The analysis program ends the real-time session: the window closes and the program ends.
  ASSERT_TRUE(third.EndLiveSession());
  EXPECT_EQ(third.ExitCode(), 0);
  EXPECT_FALSE(RecorderRuns());
}

TEST_F(CapturoProcessTest, AFrontEndHeldByAnotherProgramEndsTheStart) {
  QProcess holder;
  holder.start(QString::fromStdString(CapturoPath().substr(0, CapturoPath().rfind('/')) + "/torvi_daq_holder"),
               {"3", "0"});
  ASSERT_TRUE(holder.waitForStarted(kPatienceMs) && holder.waitForReadyRead(kPatienceMs));
  ASSERT_EQ(holder.readLine().trimmed().toStdString(), "status 0");
  CapturoProcess recorder(QStringList{"wave"});
  ASSERT_TRUE(recorder.WaitForExit());
  EXPECT_TRUE(ReadDigitalLog().empty());
  EXPECT_FALSE(RecorderRuns());
  holder.closeWriteChannel();
  EXPECT_TRUE(holder.waitForFinished(kPatienceMs));
}

TEST_F(CapturoProcessTest, ABlockClientGetsTheMapAndAnEndWithNothingRecordedIsAnAbort) {
  const UINT poll = sys::RegisterWindowMessage("TORVIRECORDPOLL");
  const UINT abort = sys::RegisterWindowMessage("UVOABORTACQ");
  const UINT eoa = sys::RegisterWindowMessage("UVOEOA");
  int blocks = 0, aborts = 0, ends = 0;
  auto client = sys::WindowEndpoint::Create(true, [&](const MSG& msg) {
    if (msg.message == poll && msg.wParam == 0 && msg.lParam == 0) ++blocks;
    if (msg.message == abort) ++aborts;
    if (msg.message == eoa) ++ends;
  });
  ASSERT_NE(client, nullptr);
  CapturoProcess recorder(QStringList{"wave", "f0", "int", "/rtb", QString::number(client->Handle())});
  // The simulated board runs in real time: a block a buffer.
  ASSERT_TRUE(PumpUntil([&] { return blocks >= 3; }));
  // Only "wave" has a slot among the three channels; its block is a whole buffer of speech.
  EXPECT_EQ(ExpectSpeechBlockInTheMap(), 1);

  // The analysis program ends the session with nothing recorded: it hears that none comes.
  ASSERT_TRUE(recorder.EndLiveSession());
  EXPECT_EQ(recorder.ExitCode(), 0);
  ASSERT_TRUE(PumpUntil([&] { return aborts >= 1; }));
  EXPECT_EQ(aborts, 1);
  EXPECT_EQ(ends, 0);
}

// Both real-time switches ask for both feeds: single values and blocks in the map, to one client.
TEST_F(CapturoProcessTest, BothRealTimeSwitchesFillBothFeeds) {
  const UINT poll = sys::RegisterWindowMessage("TORVIRECORDPOLL");
  int blocks = 0;
  std::vector<FOURCC> values;
  auto client = sys::WindowEndpoint::Create(true, [&](const MSG& msg) {
    if (msg.message != poll) return;
    if (msg.wParam == 0 && msg.lParam == 0) {
      ++blocks;
    } else {
      values.push_back(static_cast<FOURCC>(msg.lParam));
    }
  });
  ASSERT_NE(client, nullptr);
  const QString handle = QString::number(client->Handle());
  CapturoProcess recorder(QStringList{"wave", "f0", "int", "/rtv", handle, "/rtb", handle});
  ASSERT_TRUE(PumpUntil([&] { return blocks >= 3 && values.size() >= 9; }));
  for (const char* code : {"wave", "f0  ", "int "}) {
    EXPECT_NE(std::find(values.begin(), values.end(), MakeFourCC(code[0], code[1], code[2], code[3])), values.end())
        << code;
  }
  EXPECT_EQ(ExpectSpeechBlockInTheMap(), 1);
  ASSERT_TRUE(recorder.EndLiveSession());
  EXPECT_EQ(recorder.ExitCode(), 0);
}

TEST_F(CapturoProcessTest, TheJoystickRecordsAndStopDeliversTheFilesOnce) {
  JoystickFifo joystick;
  if (!joystick.IsMade()) GTEST_SKIP() << "no FIFO for the joystick here";
  LibRegistry registry("Kalimo");
  LibFilePath temporary;
  registry.GetTemporaryPath(&temporary);
  std::string folder = temporary.GetFolder();
  if (folder.empty() || folder.back() != '/') folder += '/';
  for (const char* extension : {"wa1", "f0", "int"}) std::remove((folder + "record." + extension).c_str());

  const UINT poll = sys::RegisterWindowMessage("TORVIRECORDPOLL");
  const UINT abort = sys::RegisterWindowMessage("UVOABORTACQ");
  const UINT eoa = sys::RegisterWindowMessage("UVOEOA");
  int waveValues = 0, aborts = 0, ends = 0;
  auto client = sys::WindowEndpoint::Create(true, [&](const MSG& msg) {
    if (msg.message == poll && static_cast<FOURCC>(msg.lParam) == FourCC("wave")) ++waveValues;
    if (msg.message == abort) ++aborts;
    if (msg.message == eoa) ++ends;
  });
  ASSERT_NE(client, nullptr);
  CapturoProcess recorder(QStringList{"wave", "f0", "int", "/rtv", QString::number(client->Handle())});
  // The recorder has the device once a write gets through: button 1 starts.
  ASSERT_TRUE(PumpUntil([&] { return waveValues > 0 && joystick.Press(1); }));
  joystick.Release(1);
  const int start = waveValues;
  // Some two seconds of values, a value a buffer: the recorder reads the press a few buffers
  // after it was written (more on a loaded machine), and the file must still hold ten.
  ASSERT_TRUE(PumpUntil([&] { return waveValues >= start + 24; }));
  ASSERT_TRUE(joystick.Press(2));
  joystick.Release(2);
  ASSERT_TRUE(recorder.WaitForExit());
  EXPECT_EQ(recorder.ExitCode(), 0);
  // It has ended: all it posted lies in this program's sockets, taken in and handed out now.
  sys::MessageBus::DispatchPending();
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(aborts, 0);
  for (const char* extension : {"wa1", "f0", "int"}) EXPECT_TRUE(io::Exists(folder + "record." + extension)) << extension;
  std::error_code error;
  EXPECT_GT(std::filesystem::file_size(folder + "record.wa1", error), 10u * 2048u * 2u);
}

}  // namespace
}  // namespace torvi::test
