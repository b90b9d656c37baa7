/*
 * Checks PlaybackClient from the requesting side, with the tests standing in for the server by
 * calling PositionMs and Stopped themselves. Play cuts a time range out of a ramp signal and
 * writes it to a request file, which is read back as raw bytes or through PlaybackRequest. Because
 * the samples come from RampSample, their values reveal which part of the signal was cut. Timeouts
 * and restarts run on a virtual clock, so nothing there waits in real time, and Choose is tested
 * apart from playing, on candidate signals alone.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "ClientsTestSupport.h"
#include "Clock.h"
#include "FileIo.h"
#include "PlaybackClient.h"
#include "PlaybackRequest.h"
#include "RegisteredMessages.h"

namespace {

using torvi::test::MakeRampSignal;
using torvi::test::RampSample;

// Reads a little-endian 32-bit value byte by byte, whatever the host's byte order or alignment. It
// checks no bounds, so the caller must first make sure that four bytes exist at the offset.
std::uint32_t U32At(const std::string& text, std::size_t at) {
  const auto* b = reinterpret_cast<const unsigned char*>(text.data());
  // The top byte is widened to unsigned before its shift, since a value of 128 or more would
  // otherwise reach the sign bit of an int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(PlaybackClient, TheRequestOfOneSecondOutOfTwo) {
  torvi::test::ProgramWindow window;
  auto signal = MakeRampSignal(FourCC("wave"), 22050, 44100);
  PlaybackClient client;
  ASSERT_EQ(client.Play(*signal, 500, 1500, 31337, torvi::test::PlaybackRequestPath()), PlaybackClient::PlayResult::Started);
  EXPECT_TRUE(client.IsPlaying());
  std::string bytes;
  ASSERT_TRUE(torvi::io::ReadAll(torvi::test::PlaybackRequestPath(), bytes));
  // A 24-byte header and two bytes per sample make 44124 bytes; asserting this first keeps the
  // U32At reads below inside the buffer.
  ASSERT_EQ(bytes.size(), 24u + 2 * 22050);
  EXPECT_EQ(U32At(bytes, 0), 24u);
  EXPECT_EQ(U32At(bytes, 4), 31337u);
  EXPECT_EQ(U32At(bytes, 8), 22050u);
  EXPECT_EQ(U32At(bytes, 12), 0u);  // zero code 0, high half written 0
  EXPECT_EQ(U32At(bytes, 16), 22050u);
  EXPECT_EQ(U32At(bytes, 20), 0u);
  PlaybackRequest request;
  ASSERT_TRUE(request.Read(torvi::test::PlaybackRequestPath()));
  EXPECT_EQ(request.samples.front(), RampSample(11025));
  // At 22050 Hz, 500 ms is sample 11025 and 1500 ms is sample 33075. The end is exclusive, so the
  // last sample sent is 33074.
  EXPECT_EQ(request.samples.back(), RampSample(11025 + 22049));
  // The playback command while playing: refused until the server stops.
  EXPECT_EQ(client.Play(*signal, 0, 100, 31337, torvi::test::PlaybackRequestPath()), PlaybackClient::PlayResult::Busy);
  // Polls place the cursor: 11025 samples after 500 ms is 1000 ms.
  EXPECT_FLOAT_EQ(client.PositionMs(0), 500.0f);
  EXPECT_FLOAT_EQ(client.PositionMs(11025), 1000.0f);
  EXPECT_FLOAT_EQ(client.PositionMs(22050), 1500.0f);
  client.Stopped();
  EXPECT_FALSE(client.IsPlaying());
  // With playback already ended there is nothing to abort, and the call returns 0.
  EXPECT_EQ(client.Abort(), 0);
}

TEST(PlaybackClient, RangesAreClampedAndEmptyOnesSendNothing) {
  torvi::test::ProgramWindow window;
  auto signal = MakeRampSignal(FourCC("wave"), 10000, 10000);  // 1 s
  struct Case {
    const char* what;
    float from, to;
    PlaybackClient::PlayResult result;
    // Read only for Started cases; the empty ranges leave both at 0.
    std::uint32_t count, first;
  };
  // At 10000 Hz a millisecond is 10 samples: 900 to 5000 ms is cut at the signal's end, leaving
  // samples 9000 to 9999, which is 1000 samples.
  const Case cases[] = {
      {"unset window plays the whole signal", -FLT_MAX, FLT_MAX, PlaybackClient::PlayResult::Started, 10000, 0},
      {"end beyond the signal", 900, 5000, PlaybackClient::PlayResult::Started, 1000, 9000},
      {"start before the signal", -300, 100, PlaybackClient::PlayResult::Started, 1000, 0},
      {"wholly after the signal", 2000, 3000, PlaybackClient::PlayResult::EmptyRange, 0, 0},
      {"reversed", 600, 400, PlaybackClient::PlayResult::EmptyRange, 0, 0},
      {"empty", 500, 500, PlaybackClient::PlayResult::EmptyRange, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A request left by an earlier case would make the check that an empty range writes no file
    // fail.
    torvi::io::Remove(torvi::test::PlaybackRequestPath());
    PlaybackClient client;
    const std::size_t before = window.received.size();
    EXPECT_EQ(client.Play(*signal, c.from, c.to, 5, torvi::test::PlaybackRequestPath()), c.result);
    PlaybackRequest request;
    if (c.result == PlaybackClient::PlayResult::Started) {
      ASSERT_TRUE(request.Read(torvi::test::PlaybackRequestPath()));
      EXPECT_EQ(request.samples.size(), c.count);
      EXPECT_EQ(request.samples.front(), RampSample(c.first));
      EXPECT_TRUE(window.WaitFor(torvi::sys::RegisterWindowMessage("TORVIHEARSTART")));
    } else {
      EXPECT_FALSE(torvi::io::Exists(torvi::test::PlaybackRequestPath()));
      EXPECT_FALSE(client.IsPlaying());
      EXPECT_EQ(window.received.size(), before);
    }
    // Keeps this case's start message from satisfying the wait of the next one.
    window.received.clear();
  }
}

TEST(PlaybackClient, AnUncreatableRequestLeavesTheClientIdle) {
  auto signal = MakeRampSignal(FourCC("wave"), 10000, 10000);
  torvi::io::Faults faults;
  faults.failCreate = true;
  // The create failure applies while this object lives, so it must exist before Play is called.
  torvi::io::ScopedFaults scoped(faults);
  PlaybackClient client;
  EXPECT_EQ(client.Play(*signal, 0, 500, 5, torvi::test::PlaybackRequestPath()), PlaybackClient::PlayResult::FileFailed);
  EXPECT_FALSE(client.IsPlaying());
}

TEST(PlaybackClient, ASilentServerTimesOutAfterTheDurationAndFiveSeconds) {
  torvi::test::ProgramWindow window;
  auto signal = MakeRampSignal(FourCC("wave"), 10000, 20000);
  // The second start lies 4096 ms below the 32-bit limit, so 6000 ms later the clock reads 1904.
  // Only elapsed time taken modulo 2^32 gives the right answer there.
  for (std::uint32_t start : {1000u, 0xFFFFF000u}) {  // also across the clock's wrap
    SCOPED_TRACE(start);
    torvi::test::VirtualClock clock(1000);
    clock.now = start;
    PlaybackClient client;
    ASSERT_EQ(client.Play(*signal, 0, 1000, 5, torvi::test::PlaybackRequestPath()), PlaybackClient::PlayResult::Started);
    // The limit is the 1000 ms range played, not the 2 s signal, plus 5000 ms. Exactly 6000 ms is
    // still in time; 6001 is not.
    clock.now = start + 6000;
    EXPECT_FALSE(client.CheckTimeout());
    EXPECT_TRUE(client.IsPlaying());
    clock.now = start + 6001;
    EXPECT_TRUE(client.CheckTimeout());
    EXPECT_FALSE(client.IsPlaying());
    EXPECT_FALSE(client.CheckTimeout());  // reported once
  }
}

TEST(PlaybackClient, TheRestartWaitsFiveToEightHundredMilliseconds) {
  torvi::test::VirtualClock clock(1000);
  PlaybackClient client;
  EXPECT_FALSE(client.RestartDue());
  const unsigned delay = client.ScheduleRestart();
  EXPECT_GE(delay, 500u);
  EXPECT_LE(delay, 800u);
  // One millisecond short of the returned delay must not be due yet.
  clock.now += delay - 1;
  EXPECT_FALSE(client.RestartDue());
  clock.now += 1;
  EXPECT_TRUE(client.RestartDue());
  // Asking consumes the restart, so it is reported due once per schedule.
  EXPECT_FALSE(client.RestartDue());
}

TEST(PlaybackClient, TheChoiceOfSignal) {
  auto wave = MakeRampSignal(FourCC("wave"), 1000, 100);
  auto wav2 = MakeRampSignal(FourCC("wav2"), 1000, 100);
  auto egg = MakeRampSignal(FourCC("glo "), 1000, 100);
  auto f0 = MakeRampSignal(FourCC("f0  "), 100, 10);
  PlaybackClient::Candidates base;
  base.windowFromMs = 10;
  base.windowToMs = 90;
  // Listed in reverse order of preference, so taking the first speech signal found would give the
  // wrong answer.
  base.documentSignals = {f0.get(), egg.get(), wav2.get(), wave.get()};

  // A selection on a speech signal plays the selection.
  PlaybackClient::Candidates c = base;
  c.selectionSignal = wav2.get();
  c.selectionFromMs = 20;
  c.selectionToMs = 30;
  auto choice = PlaybackClient::Choose(c);
  EXPECT_EQ(choice.signal, wav2.get());
  EXPECT_EQ(choice.fromMs, 20);
  EXPECT_EQ(choice.toMs, 30);

  // A selection on an F0 graph does not choose: the selected row's speech signal, over the window.
  c.selectionSignal = f0.get();
  // The 20 to 30 ms selection is still set in c, so getting 10 to 90 back shows that its range is
  // ignored along with its signal.
  c.selectedRowSignal = egg.get();
  choice = PlaybackClient::Choose(c);
  EXPECT_EQ(choice.signal, egg.get());
  EXPECT_EQ(choice.fromMs, 10);
  EXPECT_EQ(choice.toMs, 90);

  // A selected F0 row: the document's first speech signal, "wave" before "wav2" and "glo ".
  c.selectedRowSignal = f0.get();
  EXPECT_EQ(PlaybackClient::Choose(c).signal, wave.get());
  // "glo " now stands before "wav2" in the list, yet "wav2" must still win.
  c.documentSignals = {f0.get(), egg.get(), wav2.get()};
  EXPECT_EQ(PlaybackClient::Choose(c).signal, wav2.get());
  c.documentSignals = {f0.get()};
  EXPECT_EQ(PlaybackClient::Choose(c).signal, nullptr);
}

}  // namespace
