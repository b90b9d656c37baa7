// The recorder's application and frame in process: the show mode its command line asks for, the
// frame's tool bar and six panes, and the order in which its filter handles the messages.
#include <gtest/gtest.h>

#include <unistd.h>

#include "CapturoTestSupport.h"
#include "CCmdUI.h"
#include "CSingleDocTemplate.h"
#include "IpcTestSupport.h"
#include "RecordChannel.h"
#include "RegisteredMessages.h"
#include "ResourceStrings.h"
#include "Process.h"
#include "WindowEndpoint.h"

namespace torvi::test {
namespace {

TEST(CapturoApp, ShowModeFollowsTheCommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    int show;
  } cases[] = {
      {{}, SW_SHOWMAXIMIZED},
      {{"wave"}, SW_SHOWMAXIMIZED},
      {{"wave", "/rtv", "12"}, SW_SHOWNOACTIVATE},
      {{"wave", "/rtb", "12"}, SW_SHOWNOACTIVATE},
      {{"/minimize"}, SW_SHOWMINIMIZED},
      {{"wave", "/rtb", "12", "/minimize"}, SW_SHOWMINIMIZED},
  };
  for (const Case& c : cases) {
    CCapturoCommandLineInfo info;
    info.Parse(c.arguments);
    EXPECT_EQ(CCapturoApp::ShowModeFor(info), c.show) << c.arguments.size();
  }
}

TEST_F(CapturoTest, TheFrameCarriesItsToolBarAndSixPanes) {
  ASSERT_TRUE(Start({}));
  capturo::CMainFrame* frame = Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsZoomed());
  EXPECT_TRUE(frame->HasToolBar());
  const std::vector<std::string> buttons = {"New",   "Save",           "",     "Start  [R]", "Stop  [Esc]",
                                            "",      "Settings  [S]",  "Calibration  [C]", "", "Soprano",
                                            "Very high", "High",       "Medium", "Low"};
  EXPECT_EQ(frame->GetToolBarTexts(), buttons);
  ASSERT_TRUE(frame->HasStatusBar());
  EXPECT_EQ(frame->GetPaneCount(), 6);
  EXPECT_EQ(frame->GetPaneText(1), Doc()->GetBoardName());
  EXPECT_FALSE(Doc()->GetBoardName().empty());
  for (int pane : {0, 2, 3, 4, 5}) EXPECT_EQ(frame->GetPaneText(pane), "") << pane;
  std::string templateString;
  ASSERT_TRUE(torvi::ui::LoadResourceString(128, templateString));
  EXPECT_EQ(templateString, "UVO Recorder\n\nCapturo\n\n\nCapturo.Document\nCapturo Document");
  EXPECT_EQ(Doc()->GetStandAlone(), 1);
  EXPECT_EQ(Doc()->GetAcousticCount() + Doc()->GetAerodynamicCount(), 0);
  for (const RecordChannel& row : RecordChannel::Table()) EXPECT_EQ(row.enabled, 0);
  EXPECT_EQ(app_->GetRecentFiles().size(), 0u);

  // The F0 registers are offered while the F0 channel is recorded, the current one marked.
  CCmdUI low(capturo::kCmdRegisterLow);
  ASSERT_TRUE(frame->OnUpdateCmdUI(&low));
  EXPECT_FALSE(low.IsEnabled());
  Doc()->SetChannel(FourCC("f0  "), 1);
  ASSERT_TRUE(frame->OnCmdMsg(capturo::kCmdRegisterHigh));
  EXPECT_EQ(Doc()->GetF0Register(), 2);
  for (UINT id = capturo::kCmdRegisterLow; id <= capturo::kCmdRegisterSoprano; ++id) {
    CCmdUI state(id);
    ASSERT_TRUE(frame->OnUpdateCmdUI(&state));
    EXPECT_TRUE(state.IsEnabled());
    EXPECT_EQ(state.GetCheck(), id == capturo::kCmdRegisterHigh ? 1 : 0) << id;
  }
}

// As the client (this process, which owns the client window) posts it, or another program.
MSG Message(UINT message, WPARAM wParam, LPARAM lParam, DWORD sender = static_cast<DWORD>(::getpid())) {
  MSG msg{};
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.senderProcess = sender;
  return msg;
}

TEST_F(CapturoTest, TheFilterHandlesTheMessagesInItsOrder) {
  auto client = torvi::sys::WindowEndpoint::Create(true, [](const MSG&) {});
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(Start({"wave", "f0", "/rtv", std::to_string(client->Handle())}));
  capturo::CMainFrame* frame = Frame();
  ASSERT_NE(frame, nullptr);
  using torvi::sys::RegisterWindowMessage;
  const UINT setting = RegisterWindowMessage("TORVIRECORDHARDWARESETTING");

  // Another copy's probe is the handshake's: consumed before anything else sees it.
  MSG probe = Message(RegisterWindowMessage("TORVIMSG" + torvi::sys::ApplicationName()),
                      static_cast<WPARAM>(::getpid() + 1), 0);
  EXPECT_TRUE(app_->PreTranslateMessage(&probe));

  struct Case {
    const char* name;
    MSG msg;
    bool consumed;
    int register_;
    std::vector<std::string> panes;  // panes 2, 3 and 5 afterwards
  } cases[] = {
      {"another program's hardware setting", Message(setting, 2, static_cast<LPARAM>(FourCC("f0  ")), 1), true, 4,
       {"", "", ""}},
      {"hardware setting", Message(setting, 3, static_cast<LPARAM>(FourCC("f0  "))), true, 3, {"", "", ""}},
      {"bring to top goes on", Message(RegisterWindowMessage("TORVIRECORDBRINGTOTOP"), 0, 0), false, 3, {"", "", ""}},
      {"board message without the marker", Message(1127, 41, 0), false, 3, {"", "", ""}},
      {"buffers counted", Message(1127, 42, static_cast<LPARAM>(0xCAFECAFEu)), false, 3, {"Polling", "42", ""}},
      {"overrun", Message(1126, 0, 0), false, 3, {"OVER RUN", "42", "!!!"}},
      {"count past 2^31", Message(1127, 3000000000u, static_cast<LPARAM>(0xCAFECAFEu)), false, 3,
       {"Polling", "3000000000", "!!!"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app_->PreTranslateMessage(&c.msg) != FALSE, c.consumed);
    EXPECT_EQ(Doc()->GetF0Register(), c.register_);
    EXPECT_EQ(frame->GetPaneText(2), c.panes[0]);
    EXPECT_EQ(frame->GetPaneText(3), c.panes[1]);
    EXPECT_EQ(frame->GetPaneText(5), c.panes[2]);
  }

  // Without a view the setting goes on to the class library.
  CCapturoView* view = app_->GetCurrentView();
  app_->SetCurrentView(nullptr);
  MSG late = Message(setting, 0, static_cast<LPARAM>(FourCC("f0  ")));
  EXPECT_FALSE(app_->PreTranslateMessage(&late));
  EXPECT_EQ(Doc()->GetF0Register(), 3);
  app_->SetCurrentView(view);

  // Another program's end of its own session is consumed and ends nothing here.
  MSG end = Message(RegisterWindowMessage("TORVIRECORDENDPOLL"), 0, 0);
  end.senderProcess = 1;
  EXPECT_TRUE(app_->PreTranslateMessage(&end));
  EXPECT_TRUE(frame->HasWindow());
  // The client's end of the real-time session closes the window, and with it the program.
  end.senderProcess = static_cast<DWORD>(::getpid());
  EXPECT_TRUE(app_->PreTranslateMessage(&end));
  EXPECT_FALSE(frame->HasWindow());
}

}  // namespace
}  // namespace torvi::test
