// The playback servers' side of the protocol, in process on a scripted output: what is played,
// and that every request ends with exactly one STOP.
#include <gtest/gtest.h>

#include "FileIo.h"
#include "IpcTestSupport.h"
#include "LegacyPlaybackRequest.h"
#include "MessageBus.h"
#include "PlaybackServerProtocol.h"
#include "RegisteredMessages.h"
#include "SuiteFolders.h"
#include "WindowEndpoint.h"

namespace {

// Stands in for the sound device and moves only when a test moves it: a test sets next, lose or
// position, and the protocol sees the effect at its next Start or Position call.
class ScriptedOutput : public PlaybackOutput {
 public:
  // Stays as set until a test changes it, so a failure scripted in one block also meets the
  // requests of the blocks after it.
  StartResult next = StartResult::Playing;
  bool playing = false;
  bool lose = false;
  std::uint32_t rate = 0;
  std::vector<short> played;
  long position = 0;
  int aborts = 0;

  StartResult Start(std::uint32_t r, const short* samples, std::uint32_t count) override {
    // Tested before next, so a start during a playback gets Busy whatever result is scripted, and
    // the samples being played are left alone.
    if (playing) return StartResult::Busy;
    if (next != StartResult::Playing) return next;
    rate = r;
    played.assign(samples, samples + count);
    position = 0;
    playing = true;
    return StartResult::Playing;
  }
  long Position() override {
    if (!playing) return kEnded;
    // Losing the output comes before the test for its end. Both endings clear playing, so the
    // following Position call returns kEnded and a new Start is accepted.
    if (lose) {
      playing = false;
      return kFailed;
    }
    // The position counts samples. With 250 samples, 200 is still reported, while 300 ends the
    // playback.
    if (position >= static_cast<long>(played.size())) {
      playing = false;
      return kEnded;
    }
    return position;
  }
  void Abort() override {
    playing = false;
    ++aborts;
  }
};

class CountingTimer : public PlaybackTimer {
 public:
  int running = 0;
  std::uintptr_t Start(std::uintptr_t id, UINT periodMs) override {
    EXPECT_EQ(0xCAFEu, id);
    EXPECT_EQ(50u, periodMs);
    // A balance of starts and kills: 0 at the end of a test means that each Start was matched, and
    // a second Kill for the same Start would show as -1.
    ++running;
    return id;
  }
  void Kill(std::uintptr_t) override { --running; }
};

// A requesting program's window and what it heard.
struct Requester {
  std::vector<MSG> heard;
  std::unique_ptr<torvi::sys::WindowEndpoint> endpoint;
  // The handler keeps a pointer to this object, so a Requester has to stay where it was built.
  // Because heard is declared before endpoint, it is destroyed after it and outlives the handler
  // that fills it.
  Requester() {
    torvi::test::EnsureApplication();
    endpoint = torvi::sys::WindowEndpoint::Create(true, [this](const MSG& msg) { heard.push_back(msg); });
  }
  HWND Handle() const { return endpoint->Handle(); }
  // Pending messages are dispatched first, since only then do they reach heard. Nothing clears
  // heard, so each call returns the whole history of that message, which is how a second STOP
  // would be noticed.
  std::vector<LPARAM> Of(UINT message) {
    torvi::sys::MessageBus::DispatchPending();
    std::vector<LPARAM> values;
    for (const MSG& msg : heard) {
      if (msg.message == message) values.push_back(msg.lParam);
    }
    return values;
  }
};

class PlaybackServerProtocolTest : public ::testing::Test {
 protected:
  std::string RequestPath() const { return torvi::sys::TemporaryFolder() + "/" + PlaybackRequest::kFileName; }
  // Writes a request file with optional damage: cut drops that many bytes from the end while the
  // encoded sample count stays the same, and highHalf fills the two bytes after the low half of
  // the zero code.
  void WriteRequest(HWND window, short zeroCode, const std::vector<short>& samples, std::uint32_t rate = 22050,
                    std::size_t cut = 0, std::uint16_t highHalf = 0) {
    std::vector<unsigned char> bytes =
        PlaybackRequest::Encode(window, zeroCode, rate, samples.data(), static_cast<std::uint32_t>(samples.size()));
    // Patched after encoding, low byte first: 0xBEEF becomes EF at offset 14 and BE at offset 15.
    bytes[14] = static_cast<unsigned char>(highHalf);
    bytes[15] = static_cast<unsigned char>(highHalf >> 8);
    bytes.resize(bytes.size() - cut);
    WriteFile(RequestPath(), bytes);
  }
  static void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    auto file = torvi::io::File::Open(path, torvi::io::OpenMode::CreateAlways);
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // fails at its own checks.
    ASSERT_TRUE(file && file->WriteAll(bytes.data(), bytes.size()) && file->Close());
  }
  // Lets the output run to its end and polls until the requester's STOP.
  void PlayToTheEnd() {
    // Limited to ten polls, so a protocol that never finishes makes the test fail instead of hang.
    // The position moves before each poll: 250 samples starting from 0 give 100, 200 and then the
    // end at 300.
    for (int i = 0; i < 10 && protocol.CurrentWindow() != 0; ++i) {
      output.position += 100;
      protocol.PollPosition();
    }
  }

  ScriptedOutput output;
  CountingTimer timer;
  // Declared after output and timer because it is built from them; it is also destroyed before
  // them.
  PlaybackServerProtocol protocol{output, timer};
};

TEST_F(PlaybackServerProtocolTest, ZeroCodesAboveTwoThousandMarkTwelveBitSamples) {
  struct Case {
    const char* name;
    short zeroCode;
    std::uint16_t highHalf;
    short in;
    short out;
  };
  // The converted values fit (in - zeroCode) * 16, held to the range of a short: (2101 - 2001) *
  // 16 = 1600, (4095 - 2047) * 16 = 32768 becomes 32767, and (0 - 4000) * 16 = -64000 becomes
  // -32768.
  const Case cases[] = {
      {"2000 plays as it is", 2000, 0, 1234, 1234},
      {"2001 is converted", 2001, 0, 2101, 1600},
      {"the slot's high half is not read", 2001, 0xBEEF, 2101, 1600},
      {"4095 over 2047 saturates", 2047, 0, 4095, 32767},
      {"0 over 4000 saturates", 4000, 0, 0, -32768},
  };
  // The cases share one protocol and one output, so each has to play to its end before the next
  // request, which would otherwise count as overlapping.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Requester requester;
    WriteRequest(requester.Handle(), c.zeroCode, {c.in, c.in}, 22050, 0, c.highHalf);
    ASSERT_EQ(PlaybackServerProtocol::RequestResult::Playing, protocol.PlayRequest(RequestPath()));
    EXPECT_EQ((std::vector<short>{c.out, c.out}), output.played);
    EXPECT_FALSE(torvi::io::Exists(RequestPath()));
    PlayToTheEnd();
    EXPECT_EQ(std::vector<LPARAM>{0}, requester.Of(protocol.StopMessage()));
  }
}

TEST_F(PlaybackServerProtocolTest, ARequestPollsItsPositionThenEndsOnceAndStopsTheTimer) {
  Requester requester;
  WriteRequest(requester.Handle(), 0, std::vector<short>(250, 7), 25000);
  ASSERT_EQ(PlaybackServerProtocol::RequestResult::Playing, protocol.PlayRequest(RequestPath()));
  EXPECT_EQ(25000u, output.rate);
  EXPECT_EQ(1, timer.running);
  // Polled before the position has moved, which gives the leading 0 in the list of positions
  // expected below.
  protocol.PollPosition();
  PlayToTheEnd();
  protocol.PollPosition();  // nothing current: nothing more is said
  EXPECT_EQ((std::vector<LPARAM>{0, 100, 200}), requester.Of(protocol.PollMessage()));
  EXPECT_EQ(std::vector<LPARAM>{0}, requester.Of(protocol.StopMessage()));
  EXPECT_EQ(0, timer.running);
}

TEST_F(PlaybackServerProtocolTest, EveryFailedOrOverlappingRequestEndsWithOneStopMinusOne) {
  const std::vector<short> samples(100, 1);
  {
    SCOPED_TRACE("a file shorter than its count");
    Requester requester;
    // Two bytes are one sample, so the file holds 99 samples where its count says 100.
    WriteRequest(requester.Handle(), 0, samples, 22050, 2);
    EXPECT_EQ(PlaybackServerProtocol::RequestResult::Refused, protocol.PlayRequest(RequestPath()));
    EXPECT_EQ(std::vector<LPARAM>{-1}, requester.Of(protocol.StopMessage()));
    EXPECT_FALSE(torvi::io::Exists(RequestPath()));
    EXPECT_FALSE(output.playing);
  }
  {
    SCOPED_TRACE("a refused write");
    Requester requester;
    output.next = PlaybackOutput::StartResult::WriteFailed;
    WriteRequest(requester.Handle(), 0, samples);
    EXPECT_EQ(PlaybackServerProtocol::RequestResult::Refused, protocol.PlayRequest(RequestPath()));
    EXPECT_EQ(std::vector<LPARAM>{-1}, requester.Of(protocol.StopMessage()));
    EXPECT_EQ(0, timer.running);
  }
  {
    SCOPED_TRACE("an output that cannot be opened");
    Requester requester;
    output.next = PlaybackOutput::StartResult::OpenFailed;
    WriteRequest(requester.Handle(), 0, samples);
    // The caller can tell this from Refused, but the requester hears the same -1.
    EXPECT_EQ(PlaybackServerProtocol::RequestResult::OutputUnavailable, protocol.PlayRequest(RequestPath()));
    EXPECT_EQ(std::vector<LPARAM>{-1}, requester.Of(protocol.StopMessage()));
  }
  {
    SCOPED_TRACE("a request during a playback");
    output.next = PlaybackOutput::StartResult::Playing;
    Requester first, second;
    WriteRequest(first.Handle(), 0, samples);
    ASSERT_EQ(PlaybackServerProtocol::RequestResult::Playing, protocol.PlayRequest(RequestPath()));
    WriteRequest(second.Handle(), 0, samples);
    // The overlapping request is refused and also ends the playback it ran into, so both windows
    // get -1. The polls that follow must add nothing to either list.
    EXPECT_EQ(PlaybackServerProtocol::RequestResult::Refused, protocol.PlayRequest(RequestPath()));
    EXPECT_FALSE(output.playing);
    PlayToTheEnd();
    protocol.PollPosition();
    EXPECT_EQ(std::vector<LPARAM>{-1}, first.Of(protocol.StopMessage()));
    EXPECT_EQ(std::vector<LPARAM>{-1}, second.Of(protocol.StopMessage()));
    EXPECT_EQ(0, timer.running);
  }
  {
    SCOPED_TRACE("an output lost while playing");
    Requester requester;
    WriteRequest(requester.Handle(), 0, samples);
    ASSERT_EQ(PlaybackServerProtocol::RequestResult::Playing, protocol.PlayRequest(RequestPath()));
    output.lose = true;
    protocol.PollPosition();
    // The output is shared by the whole test, so the loss is taken back once the poll has seen it.
    output.lose = false;
    EXPECT_EQ(std::vector<LPARAM>{-1}, requester.Of(protocol.StopMessage()));
  }
  {
    SCOPED_TRACE("an abort with no request current answers no window");
    protocol.AbortPlayback();
    // A Kill without a running timer would leave -1 here.
    EXPECT_EQ(0, timer.running);
  }
}

TEST_F(PlaybackServerProtocolTest, LegacyRequestsAnswerOnlyWithRegisteredMessagesToOneWindow) {
  // Numbers from RegisterWindowMessage lie between 0xC000 and 0xFFFF, so 0xBFFF in the cases below
  // is the highest number that must be turned down.
  const UINT end = torvi::sys::RegisterWindowMessage("TVTESTLEGACYEND");
  const UINT position = torvi::sys::RegisterWindowMessage("TVTESTLEGACYPOS");
  const std::vector<short> samples = {2101, 2101, 2101};
  const std::string path = LegacyPlaybackRequest::Path();
  struct Case {
    const char* name;
    bool own;  // the requester's own window, else the broadcast handle
    UINT end;
    UINT position;
    bool played;
  };
  for (const Case& c : {Case{"registered numbers", true, end, position, true},
                        Case{"an end number below the registered range", true, 0x0400, position, false},
                        Case{"a position number below it", true, end, 0xBFFF, false},
                        Case{"the broadcast handle", false, end, position, false}}) {
    SCOPED_TRACE(c.name);
    Requester requester;
    // The output replaces its samples only on a successful start, so those of the previous case
    // would otherwise pass for a playback of this one.
    output.played.clear();
    // A message posted to HWND_BROADCAST goes to every top-level window, so the handle cannot
    // stand for a single requester.
    const HWND window = c.own ? requester.Handle() : HWND_BROADCAST;
    WriteFile(path, LegacyPlaybackRequest::Encode(window, c.end, c.position, 2001, 8000, samples.data(), 3));
    protocol.PlayLegacyRequest(path);
    EXPECT_FALSE(torvi::io::Exists(path));
    EXPECT_EQ(c.played, !output.played.empty());
    if (!c.played) continue;
    EXPECT_EQ((std::vector<short>{1600, 1600, 1600}), output.played);
    EXPECT_EQ(8000u, output.rate);
    protocol.PollPosition();
    // Equal to the sample count, which already is the end: this poll sends the end message and no
    // second position.
    output.position = 3;
    protocol.PollPosition();
    EXPECT_EQ(std::vector<LPARAM>{0}, requester.Of(position));
    EXPECT_EQ(std::vector<LPARAM>{0}, requester.Of(end));
    EXPECT_EQ(0, timer.running);
  }
}

}  // namespace
