// The sound-card playback server in process, on the in-memory sound device: the application's
// filter hands the protocol's messages to the document, the idle passes poll the player, and
// every request ends with one STOP; an output that cannot be opened gives the server's place up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>

#include "CListraApp.h"
#include "CListraDoc.h"
#include "CMainFrame.h"
#include "CMenu.h"
#include "CSingleDocTemplate.h"
#include "FakeAudioBackend.h"
#include "FileIo.h"
#include "IpcTestSupport.h"
#include "MciWaveOut.h"
#include "MessageBus.h"
#include "NamedMutex.h"
#include "PlaybackRequest.h"
#include "RegisteredMessages.h"
#include "SuiteFolders.h"
#include "WindowEndpoint.h"

namespace {

using torvi::audio::FakeAudioBackend;
using torvi::sys::MessageBus;
using torvi::sys::RegisterWindowMessage;

// A program that asks for playback: its window and what it heard, in order.
struct Requester {
  std::vector<MSG> heard;
  std::unique_ptr<torvi::sys::WindowEndpoint> endpoint =
      torvi::sys::WindowEndpoint::Create(true, [this](const MSG& msg) { heard.push_back(msg); });
  HWND Handle() const { return endpoint->Handle(); }
  // The messages of the protocol that reached it, in order.
  std::vector<UINT> Sequence(const std::vector<UINT>& of) const {
    std::vector<UINT> sequence;
    for (const MSG& msg : heard) {
      if (std::find(of.begin(), of.end(), msg.message) != of.end()) sequence.push_back(msg.message);
    }
    return sequence;
  }
  std::vector<LPARAM> Of(UINT message) const {
    std::vector<LPARAM> values;
    for (const MSG& msg : heard) {
      if (msg.message == message) values.push_back(msg.lParam);
    }
    return values;
  }
};

class ListraServer : public ::testing::Test {
 protected:
  void SetUp() override {
    torvi::test::EnsureApplication();
    torvi::audio::SetBackend(&fake_);
    app_ = std::make_unique<CListraApp>();
    ASSERT_TRUE(app_->OwnsServerMutex());
    ASSERT_TRUE(app_->InitInstance());
  }
  void TearDown() override {
    app_.reset();
    torvi::audio::SetBackend(nullptr);
  }
  CListraDoc* Document() const { return app_->GetActiveDocument(); }
  CFrameWnd* Frame() const { return app_->GetDocTemplate()->GetFrame(); }
  // Writes a request of `count` samples (a ramp) and broadcasts its start.
  std::vector<short> Ask(const Requester& requester, std::uint32_t count, short zeroCode = 0) {
    std::vector<short> samples(count);
    for (std::uint32_t i = 0; i < count; ++i) samples[i] = static_cast<short>(i * 7 - 3000);
    const std::string path = torvi::sys::TemporaryFolder() + "/" + PlaybackRequest::kFileName;
    EXPECT_TRUE(PlaybackRequest::Write(path, requester.Handle(), zeroCode, 22050, samples.data(), count));
    Tell(start_);
    return samples;
  }
  // The programs broadcast; here the test's own windows would each hand a broadcast to the
  // server's filter, so the message goes to the server's window alone.
  void Tell(UINT message) { MessageBus::PostMessage(Frame()->GetSafeHwnd(), message, 0, 0); }
  // Runs the loop and the idle passes until the requester has had its STOP.
  bool WaitForStop(const Requester& requester) {
    return torvi::test::PumpUntil([&] {
      app_->RunIdlePasses(2);
      return !requester.Of(stop_).empty();
    });
  }

  FakeAudioBackend fake_;
  std::unique_ptr<CListraApp> app_;
  const UINT start_ = RegisterWindowMessage("TORVIHEARSTART");
  const UINT stop_ = RegisterWindowMessage("TORVIHEARSTOP");
  const UINT poll_ = RegisterWindowMessage("TORVIHEARPOLL");
  const UINT abort_ = RegisterWindowMessage("TORVIHEARABORT");
  const UINT restart_ = RegisterWindowMessage("TORVIHEARRESTART");
};

TEST_F(ListraServer, StartsMinimisedWithoutTheFocusWithItsMenuAndNoBars) {
  ASSERT_NE(Frame(), nullptr);
  EXPECT_TRUE(Frame()->IsWindowVisible());
  EXPECT_TRUE(Frame()->Widget()->isMinimized());
  EXPECT_TRUE(Frame()->Widget()->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_FALSE(Frame()->HasToolBar());
  EXPECT_FALSE(Frame()->HasStatusBar());
  CMenu* menu = Frame()->GetMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->GetMenuItemCount(), 1);
  std::string text;
  menu->GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, "&?");
  ASSERT_NE(menu->GetSubMenu(0), nullptr);
  EXPECT_EQ(menu->GetSubMenu(0)->GetMenuItemID(0), CListraApp::kCmdAbout);
  EXPECT_EQ(Document()->GetTitle(), "");
  ASSERT_NE(Document()->GetPlayer(), nullptr);
  EXPECT_FALSE(Document()->GetPlayer()->IsOpen());
}

TEST_F(ListraServer, ARequestPlaysOnBothSidesPollsAndEndsWithOneStop) {
  Requester requester;
  const std::vector<short> samples = Ask(requester, 4410);
  ASSERT_TRUE(WaitForStop(requester));
  // A few more passes: nothing is said after the STOP.
  for (int i = 0; i < 5; ++i) {
    torvi::test::PumpUntil([] { return true; });
    app_->RunIdlePasses(2);
  }
  EXPECT_EQ(requester.Of(stop_), std::vector<LPARAM>{0});
  const std::vector<LPARAM> polls = requester.Of(poll_);
  EXPECT_TRUE(std::is_sorted(polls.begin(), polls.end()));
  for (LPARAM p : polls) EXPECT_LE(p, 4410);
  EXPECT_EQ(requester.Sequence({poll_, stop_}).back(), stop_);
  EXPECT_FALSE(torvi::io::Exists(torvi::sys::TemporaryFolder() + "/" + PlaybackRequest::kFileName));
  EXPECT_FALSE(Document()->GetProtocol().IsTimerRunning());
  EXPECT_FALSE(Document()->GetPlayer()->IsOpen());

  const std::vector<std::int16_t> played = fake_.TakePlayed();
  ASSERT_EQ(played.size(), samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    ASSERT_EQ(played[2 * i], samples[i]) << i;
    ASSERT_EQ(played[2 * i + 1], samples[i]) << i;
  }
}

TEST_F(ListraServer, AnAbortARefusedWriteAndAnOverlapEachAnswerStopMinusOne) {
  {
    SCOPED_TRACE("an abort");
    Requester requester;
    Ask(requester, 220500);  // ten seconds
    ASSERT_TRUE(torvi::test::PumpUntil([&] {
      app_->RunIdlePasses(2);
      return !requester.Of(poll_).empty();
    }));
    Tell(abort_);
    ASSERT_TRUE(WaitForStop(requester));
    EXPECT_EQ(requester.Of(stop_), std::vector<LPARAM>{-1});
    EXPECT_EQ(requester.Sequence({poll_, stop_}).back(), stop_) << "no POLL after the STOP";
    EXPECT_FALSE(Document()->GetPlayer()->IsOpen());
  }
  {
    SCOPED_TRACE("a request while another plays");
    Requester first, second;
    Ask(first, 220500);
    ASSERT_TRUE(torvi::test::PumpUntil([&] {
      app_->RunIdlePasses(2);
      return !first.Of(poll_).empty();
    }));
    Ask(second, 100);
    ASSERT_TRUE(WaitForStop(second));
    ASSERT_TRUE(WaitForStop(first));
    EXPECT_EQ(first.Of(stop_), std::vector<LPARAM>{-1});
    EXPECT_EQ(second.Of(stop_), std::vector<LPARAM>{-1});
    EXPECT_FALSE(Document()->GetPlayer()->IsPlaying());
  }
  {
    SCOPED_TRACE("a write the device refuses");
    FakeAudioBackend::Faults faults;
    faults.refuseWrite = true;
    fake_.SetFaults(faults);
    Requester requester;
    Ask(requester, 2205);
    ASSERT_TRUE(WaitForStop(requester));
    EXPECT_EQ(requester.Of(stop_), std::vector<LPARAM>{-1});
    fake_.SetFaults({});
  }
  EXPECT_TRUE(app_->OwnsServerMutex());
}

TEST_F(ListraServer, AnOutputThatCannotOpenAnswersTheRequesterThenGivesThePlaceUp) {
  FakeAudioBackend::Faults faults;
  faults.refuseOpen = true;
  faults.refuseFormat = true;
  fake_.SetFaults(faults);
  Requester requester;
  PostQuitMessage(5);  // so that the end's own code shows
  Ask(requester, 2205);
  ASSERT_TRUE(torvi::test::PumpUntil([&] { return !requester.Of(restart_).empty(); }));
  EXPECT_EQ(requester.Sequence({poll_, stop_, restart_}), (std::vector<UINT>{stop_, restart_}));
  EXPECT_EQ(requester.Of(stop_), std::vector<LPARAM>{-1});
  // The place is free for the next server, and the program ends with 0.
  EXPECT_FALSE(app_->OwnsServerMutex());
  EXPECT_EQ(torvi::sys::NamedMutex::Open("TORVIHEARMUTEX"), nullptr);
  EXPECT_EQ(app_->GetQuitCode(), 0);
  EXPECT_FALSE(Frame()->IsWindowVisible());
}

TEST_F(ListraServer, OneServerAtATimeAndTheInstallMessageEndsItWithZero) {
  {
    CListraApp second;
    EXPECT_FALSE(second.OwnsServerMutex());
    EXPECT_EQ(second.RunProgram(), -1);
  }
  // The second's end gave nothing of the first's away.
  EXPECT_TRUE(app_->OwnsServerMutex());

  PostQuitMessage(5);  // so that the install's own code shows
  MSG install{};
  install.message = RegisterWindowMessage("TORVIMANAGERINSTALL");
  EXPECT_FALSE(app_->PreTranslateMessage(&install)) << "the message goes on to the default filtering";
  EXPECT_EQ(app_->GetQuitCode(), 0);
  // Numbers below the registered range are never the protocol's.
  MSG low{};
  low.message = 0x0400;
  EXPECT_FALSE(app_->PreTranslateMessage(&low));
}

}  // namespace
