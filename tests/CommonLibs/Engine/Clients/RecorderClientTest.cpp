// The recorder client against the peer recorder, started as a real process by the client itself.
#include <gtest/gtest.h>

#include "ClientsTestSupport.h"
#include "IpcTestSupport.h"
#include "MessageBus.h"
#include "NamedMutex.h"
#include "PeerProtocol.h"
#include "RecorderClient.h"
#include "RegisteredMessages.h"
#include "FileIo.h"

namespace {

using namespace torvi::test;
using torvi::sys::RegisterWindowMessage;
namespace peer = torvi::test::peer;

// The channel marked -1 is left off the command line, so the recorder is asked for wave and f0
// only.
RecorderCommandLine ProsodyLine(HWND window, int mode = RecorderCommandLine::kOrdinary) {
  RecorderCommandLine line;
  line.recorderPath = PeerPath("torvi_peer_recorder");
  line.channels = {{FourCC("wave"), 1}, {FourCC("f0  "), 0}, {FourCC("paus"), -1}};
  line.mode = mode;
  line.window = window;
  return line;
}

// Runs the window's messages through the client, as the engine's message filter does.
RecorderClient::Event NextEvent(RecorderClient& client, ProgramWindow& window, std::size_t& seen) {
  RecorderClient::Event event = RecorderClient::Event::None;
  // The result of the wait is dropped on purpose: if the time runs out, event is still None and
  // the caller's comparison fails.
  PumpUntil([&] {
    while (seen < window.received.size()) {
      // seen moves on before the event is tested, so after a return received[seen - 1] is the
      // message that caused it, and the messages behind it wait for the next call.
      event = client.Classify(window.received[seen++]);
      if (event != RecorderClient::Event::None) return true;
    }
    return false;
  });
  return event;
}

std::string Extension(FOURCC code) { return peer::RecordExtension(code); }

TEST(RecorderClient, MessagesWhileIdleAreNotOurs) {
  RecorderClient client;
  for (const char* name : {"UVOEOA", "UVOABORTACQ", "TORVIRECORDPOLL"}) {
    MSG msg;
    msg.message = RegisterWindowMessage(name);
    EXPECT_EQ(client.Classify(msg), RecorderClient::Event::None) << name;
  }
  // Starts at -1 so that the 0 expected below proves that the call wrote it, even though it
  // returned no buffer.
  int count = -1;
  EXPECT_EQ(client.GetRealtimeBuffer(FourCC("wave"), &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(client.EndSession(), 0);
  MSG calibration;
  calibration.message = RegisterWindowMessage("TORVIRECORDINTENSITYCALIBRATEENDED");
  // Unlike the three messages above, the end of a calibration is recognised without a session.
  EXPECT_EQ(client.Classify(calibration), RecorderClient::Event::CalibrationEnded);
}

TEST(RecorderClient, ForbiddenRecordingOnlyBeeps) {
  ProgramWindow window;
  SetPeerMode("deliver");
  RecorderClient client;
  EXPECT_EQ(client.Record(true, ProsodyLine(window.Handle()), nullptr), RecorderClient::RecordAction::Beep);
  EXPECT_FALSE(client.IsActive());
  // The forbidden flag is honoured before anything is launched, so the peer has left no start
  // line.
  EXPECT_EQ(CountLogLines("start"), 0);
}

TEST(RecorderClient, ARecordingArrivesWithTheRequestedChannelsOnly) {
  ProgramWindow window;
  SetPeerMode("deliver");
  // A stale file of a channel this recording does not ask for, left by an earlier recording.
  ASSERT_TRUE(torvi::io::WriteAllAtomic(TemporaryFolderSlash() + "record.wa2", "stale"));
  RecorderClient client;
  int error = -1;
  ASSERT_EQ(client.Record(false, ProsodyLine(window.Handle()), &error), RecorderClient::RecordAction::Launched);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(client.IsActive());
  std::size_t seen = 0;
  ASSERT_EQ(NextEvent(client, window, seen), RecorderClient::Event::EndOfAcquisition);
  EXPECT_EQ(LogLine("start"), "start wave f0");
  const auto files = client.RecordedFiles(TemporaryFolderSlash(), Extension);
  // One file for each channel on the command line. The stale record.wa2 in the same folder is not
  // among them, because the list follows the channels asked for and not the folder's content.
  ASSERT_EQ(files.size(), 2u);
  std::vector<FOURCC> types;
  for (const auto& path : files) {
    DataSignal signal;
    ASSERT_EQ(signal.ReadWSIGFile(path.c_str()), 0) << path;
    EXPECT_EQ(signal.GetSampleCount(), peer::kRecordSamples);
    EXPECT_EQ(signal.GetSamplingRate(), peer::kRecordRate);
    types.push_back(signal.GetType());
  }
  // The files come in the order of the channels on the command line.
  EXPECT_EQ(types, (std::vector<FOURCC>{FourCC("wave"), FourCC("f0  ")}));
  client.SetInactive();
}

TEST(RecorderClient, OneRecorderAtATime) {
  ProgramWindow window;
  SetPeerMode("hold");
  RecorderClient client;
  ASSERT_EQ(client.Record(false, ProsodyLine(window.Handle()), nullptr), RecorderClient::RecordAction::Launched);
  // The second Record has to find the recorder already running, so the test waits for its first
  // log line.
  ASSERT_TRUE(WaitForLogLine("start"));
  // Record again while it runs: it comes to the front, nothing else starts.
  EXPECT_EQ(client.Record(false, ProsodyLine(window.Handle()), nullptr), RecorderClient::RecordAction::BroughtToTop);
  ASSERT_TRUE(WaitForLogLine("bringtotop"));
  EXPECT_EQ(RecorderClient::SendHardwareSetting(FourCC("f0  "), 2), 1);
  ASSERT_TRUE(WaitForLogLine("setting"));
  EXPECT_EQ(LogLine("setting"), "setting 2 f0");
  // The held peer delivers its recording only after this message, which keeps it running through
  // the checks above.
  torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, RegisterWindowMessage(peer::kGoMessage), 0, 0);
  std::size_t seen = 0;
  ASSERT_EQ(NextEvent(client, window, seen), RecorderClient::Event::EndOfAcquisition);
  EXPECT_EQ(CountLogLines("start"), 1);
  // The end of the acquisition has been classified; the test closes the session itself, so that
  // the checks below start without one.
  client.SetInactive();

  // The board recorder runs (its mutex exists): nothing is started, by this client or another.
  auto board = torvi::sys::NamedMutex::Create("KALIMORECORDERMUTEX", true);
  ASSERT_TRUE(board);
  EXPECT_TRUE(RecorderClient::BoardRecorderRuns());
  RecorderClient other;
  EXPECT_EQ(other.Launch(ProsodyLine(window.Handle()), nullptr), RecorderClient::LaunchResult::RecorderRunning);
  // This client has no recorder of its own to bring to the front, so Record reports NotLaunched
  // where the first client got BroughtToTop.
  EXPECT_EQ(other.Record(false, ProsodyLine(window.Handle()), nullptr), RecorderClient::RecordAction::NotLaunched);
  EXPECT_FALSE(other.IsActive());
  board.reset();
  // The test handle is closed at once: once the recorder has gone, the mutex has gone too.
  EXPECT_FALSE(RecorderClient::BoardRecorderRuns());
}

TEST(RecorderClient, AnAbortOrADeadRecorderLeavesTheProgramAbleToRecord) {
  ProgramWindow window;
  SetPeerMode("abort");
  RecorderClient client;
  ASSERT_EQ(client.Record(false, ProsodyLine(window.Handle()), nullptr), RecorderClient::RecordAction::Launched);
  std::size_t seen = 0;
  ASSERT_EQ(NextEvent(client, window, seen), RecorderClient::Event::Aborted);
  // No SetInactive is needed: once the abort has been classified, the client is idle and can
  // record again.
  EXPECT_FALSE(client.IsActive());

  SetPeerMode("die");
  ASSERT_EQ(client.Record(false, ProsodyLine(window.Handle()), nullptr), RecorderClient::RecordAction::Launched);
  // A recorder that dies sends no closing message, so the client learns of it by asking, and is
  // idle once RecorderVanished has answered true.
  ASSERT_TRUE(PumpUntil([&] { return client.RecorderVanished(); }));
  EXPECT_FALSE(client.IsActive());

  SetPeerMode("deliver");
  ASSERT_EQ(client.Record(false, ProsodyLine(window.Handle()), nullptr), RecorderClient::RecordAction::Launched);
  // seen is carried through all three recordings, so the abort message of the first one is not
  // classified again here.
  ASSERT_EQ(NextEvent(client, window, seen), RecorderClient::Event::EndOfAcquisition);
  EXPECT_EQ(CountLogLines("start"), 3);
}

TEST(RecorderClient, AStartFailureLeavesTheClientIdle) {
  ProgramWindow window;
  RecorderClient client;
  RecorderCommandLine line = ProsodyLine(window.Handle());
  line.recorderPath = TemporaryFolderSlash() + "NoSuchRecorder";
  // Starts at 0, the value of a successful launch, so a failure that left no error code would be
  // noticed.
  int error = 0;
  EXPECT_EQ(client.Launch(line, &error), RecorderClient::LaunchResult::StartFailed);
  EXPECT_NE(error, 0);
  EXPECT_FALSE(client.IsActive());
}

TEST(RecorderClient, RealtimeValuesArriveInOrder) {
  ProgramWindow window;
  SetPeerMode("");
  RecorderClient client;
  ASSERT_EQ(client.Launch(ProsodyLine(window.Handle(), RecorderCommandLine::kRealtimeValues), nullptr),
            RecorderClient::LaunchResult::Started);
  std::vector<int> values;
  std::size_t seen = 0;
  while (static_cast<int>(values.size()) < peer::kValueCount) {
    const RecorderClient::Event event = NextEvent(client, window, seen);
    // Ends the loop at the first event of another kind, and also when none arrives in time, so the
    // loop cannot run forever.
    ASSERT_EQ(event, RecorderClient::Event::Value);
    const MSG& msg = window.received[seen - 1];
    EXPECT_EQ(static_cast<FOURCC>(msg.lParam), FourCC("f0  "));
    // The value is a signed 16-bit number inside wParam; the cast to short brings back its sign.
    // The first one is 1 * 1000 - 5000 = -4000.
    values.push_back(static_cast<short>(msg.wParam));
  }
  for (int i = 0; i < peer::kValueCount; ++i) EXPECT_EQ(values[i], (i + 1) * 1000 - 5000);
  // Returns 1 because a session was open; the idle client above got 0. The recorder is told as
  // well, which its endpoll line confirms.
  EXPECT_EQ(client.EndSession(), 1);
  EXPECT_FALSE(client.IsActive());
  EXPECT_TRUE(WaitForLogLine("endpoll"));
}

TEST(RecorderClient, RealtimeBlocksArriveInOrder) {
  ProgramWindow window;
  SetPeerMode("");
  RecorderClient client;
  ASSERT_EQ(client.Launch(ProsodyLine(window.Handle(), RecorderCommandLine::kRealtimeBlocks), nullptr),
            RecorderClient::LaunchResult::Started);
  std::size_t seen = 0;
  for (int block = 1; block <= peer::kBlockCount; ++block) {
    SCOPED_TRACE(block);
    ASSERT_EQ(NextEvent(client, window, seen), RecorderClient::Event::Block);
    // The 1 means that the map was read, not how many blocks it held: both wave and wav2 are
    // checked below.
    ASSERT_EQ(client.ReadRecordMap(), 1);
    EXPECT_EQ(client.GetMapTimeStamp(), static_cast<std::uint32_t>(block));
    int count = 0;
    const short* wave = client.GetRealtimeBuffer(FourCC("wave"), &count);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(count, peer::kBlockSamples);
    // The second argument is the channel's slot: 1 for wave, 5 for wav2.
    EXPECT_EQ(wave[0], peer::BlockSample(block, 1, 0));
    EXPECT_EQ(wave[count - 1], peer::BlockSample(block, 1, count - 1));
    const short* wav2 = client.GetRealtimeBuffer(FourCC("wav2"), &count);
    ASSERT_EQ(count, peer::kBlockSamples);
    EXPECT_EQ(wav2[7], peer::BlockSample(block, 5, 7));
    // naf has a slot but no samples in this map, so its buffer comes back with a count of 0, and
    // the count pointer may be null. oaf has no slot and gets no buffer at all.
    EXPECT_EQ(client.GetRealtimeBuffer(FourCC("naf "), &count), client.GetRealtimeBuffer(FourCC("naf "), nullptr));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(client.GetRealtimeBuffer(FourCC("oaf "), &count), nullptr);
    // Sent only after the checks, so the block is compared before the peer is asked for the next
    // one.
    torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, RegisterWindowMessage(peer::kNextMessage), 0, 0);
  }
  EXPECT_EQ(client.EndSession(), 1);
  EXPECT_TRUE(WaitForLogLine("endpoll"));
  int count = -1;
  // The buffers can be had only during a session; after EndSession the client answers as it did
  // before the launch.
  EXPECT_EQ(client.GetRealtimeBuffer(FourCC("wave"), &count), nullptr);
}

TEST(RecorderClient, AMissingMapReadsNothing) {
  ProgramWindow window;
  SetPeerMode("hold");
  RecorderClient client;
  ASSERT_EQ(client.Launch(ProsodyLine(window.Handle()), nullptr), RecorderClient::LaunchResult::Started);
  ASSERT_TRUE(WaitForLogLine("start"));
  EXPECT_EQ(client.ReadRecordMap(), 0);
  int count = -1;
  // The session is active, so the slot's buffer exists although no map filled it; callers have to
  // go by the count, not by the pointer.
  EXPECT_NE(client.GetRealtimeBuffer(FourCC("wave"), &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(client.EndSession(), 1);
  EXPECT_TRUE(WaitForLogLine("endpoll"));
}

}  // namespace
