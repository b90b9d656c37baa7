// The recorder's application and frame in process: the show mode its command line asks for, the
// frame's bars, menu and keys, and the messages its filter consumes.
#include <gtest/gtest.h>

#include <unistd.h>

#include "CMainFrame.h"
#include "CTapiroApp.h"
#include "CSingleDocTemplate.h"
#include "CTapiroDoc.h"
#include "CView.h"
#include "IpcTestSupport.h"
#include "MessageBus.h"
#include "RegisteredMessages.h"
#include "ResourceStrings.h"
#include "TapiroTestSupport.h"
#include "WindowEndpoint.h"

namespace {

// One row of the table below: the arguments handed to Parse and the SW_ constant they must lead
// to.
struct ShowCase {
  std::vector<std::string> arguments;
  int show;
};

TEST(TapiroApp, ShowModeFollowsTheCommandLine) {
  // The last row fixes the precedence: /minimize wins even when a real-time switch is there too.
  // The number after /rtv or /rtb is the client window's handle.
  const ShowCase cases[] = {
      {{"wave"}, SW_SHOWMAXIMIZED},
      {{"wave", "/rtv", "12"}, SW_SHOWNOACTIVATE},
      {{"wave", "/rtb", "12"}, SW_SHOWNOACTIVATE},
      {{"wave", "/minimize"}, SW_SHOWMINIMIZED},
      {{"wave", "/rtb", "12", "/minimize"}, SW_SHOWMINIMIZED},
  };
  for (const ShowCase& c : cases) {
    CTapiroCommandLineInfo info;
    info.Parse(c.arguments);
    EXPECT_EQ(CTapiroApp::ShowModeFor(info), c.show) << c.arguments.size();
  }
}

TEST(TapiroApp, FrameCarriesItsBarsMenuAndKeys) {
  torvi::test::TapiroFixture fixture;
  torvi::test::DialogDriver dialogs;
  CTapiroApp app;
  app.SetArguments({"wave", "int"});
  // The main window, the bars and the document read below exist only once this has succeeded,
  // hence the assertion.
  ASSERT_TRUE(app.InitInstance());
  auto* frame = dynamic_cast<tapiro::CMainFrame*>(app.m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsZoomed());
  EXPECT_TRUE(frame->HasToolBar());
  // Position counts, including the empty entries at indexes 2 and 5, so a button added or moved
  // has to be entered here at the same place.
  const std::vector<std::string> buttons = {"Start", "Stop", "", "Recall", "Calibrate", "", "Soprano", "Very high", "High",
                                            "Medium", "Low"};
  EXPECT_EQ(frame->GetToolBarTexts(), buttons);
  ASSERT_TRUE(frame->HasStatusBar());
  EXPECT_EQ(frame->GetPaneCount(), 4);
  EXPECT_EQ(frame->GetPaneText(0), "Ready");
  ASSERT_NE(frame->GetMenu(), nullptr);
  std::string text;
  // MF_BYPOSITION makes the 0 an index; without it the menu would look for a command whose
  // identifier is 0.
  frame->GetMenu()->GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, "&?");
  CMenu* help = frame->GetMenu()->GetSubMenu(0);
  ASSERT_NE(help, nullptr);
  ASSERT_EQ(help->GetMenuItemCount(), 3);
  EXPECT_EQ(help->GetMenuItemID(0), static_cast<UINT>(tapiro::kCmdProperties));
  EXPECT_EQ(help->GetMenuItemID(2), static_cast<UINT>(tapiro::kCmdAbout));
  EXPECT_EQ(tapiro::CMainFrame::KeyTable().size(), 8u);
  EXPECT_EQ(frame->GetCommandString(tapiro::kCmdCalibrate), "Calibrate intensity\nCalibrate");
  std::string templateString;
  ASSERT_TRUE(torvi::ui::LoadResourceString(128, templateString));
  // The document template splits this string at its newlines into seven fields by position, so the
  // empty ones must stay to keep the later fields in place.
  EXPECT_EQ(templateString, "Tapiro\n\nTapiro\n\n\nTapiro.Document\nTapiro Document");

  auto* doc = dynamic_cast<CTapiroDoc*>(app.GetDocTemplate()->GetDocument());
  ASSERT_NE(doc, nullptr);
  // Of the two arguments only "wave" adds a channel; "int" switches on intensity for channel 1.
  EXPECT_EQ(doc->GetChannelCount(), 1);
  EXPECT_EQ(doc->GetIntensitySwitch(1), 1);
}

TEST(TapiroApp, TheFilterConsumesTheRecordingMessages) {
  torvi::test::TapiroFixture fixture;
  torvi::test::DialogDriver dialogs;
  auto client = torvi::sys::WindowEndpoint::Create(true, [](const MSG&) {});
  CTapiroApp app;
  app.SetArguments({"wave", "f0", "/rtv", std::to_string(client->Handle())});
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.GetCommandLineInfo().GetClientWindow(), client->Handle());
  std::vector<std::pair<FOURCC, int>> settings;
  CView view;
  // Starts from no registered view, so that the first setting below has nowhere to go.
  app.SetCurrentView(nullptr);
  app.SetViewOperations([] { return FALSE; }, [&](FOURCC code, int option) { settings.emplace_back(code, option); });

  // From the client: this process owns the client window.
  MSG setting{};
  setting.message = torvi::sys::RegisterWindowMessage("TORVIRECORDHARDWARESETTING");
  // The option travels in wParam and the code in lParam, the reverse of the order in which the
  // callback gets them. The code is padded with blanks to four characters.
  setting.wParam = 3;
  setting.lParam = static_cast<LPARAM>(FourCC("f0  "));
  setting.senderProcess = static_cast<DWORD>(::getpid());
  // TRUE means consumed, which says nothing about whether the setting was applied: the list stays
  // empty until a view is registered.
  EXPECT_TRUE(app.PreTranslateMessage(&setting));
  EXPECT_TRUE(settings.empty()) << "no view registered yet";
  app.SetCurrentView(&view);
  EXPECT_TRUE(app.PreTranslateMessage(&setting));
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(settings[0], std::make_pair(FourCC("f0  "), 3));
  // Another program's setting is for its own recorder.
  MSG foreign = setting;
  // Only the sender differs from the setting accepted above, so the unchanged list can be due to
  // nothing else.
  foreign.senderProcess = 1;
  EXPECT_TRUE(app.PreTranslateMessage(&foreign));
  EXPECT_EQ(settings.size(), 1u);

  MSG top{};
  top.message = torvi::sys::RegisterWindowMessage("TORVIRECORDBRINGTOTOP");
  EXPECT_TRUE(app.PreTranslateMessage(&top));
  MSG other{};
  other.message = torvi::sys::RegisterWindowMessage("UVOEOA");
  EXPECT_FALSE(app.PreTranslateMessage(&other));

  // A real-time session ends with the analysis program's broadcast: the loop quits with 0.
  torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, torvi::sys::RegisterWindowMessage("TORVIRECORDENDPOLL"), 0, 0);
  // The broadcast is posted before the loop starts and waits in the queue; without it Run would
  // have no reason to return.
  EXPECT_EQ(app.Run(), 0);
  // The view is declared after the application and is therefore destroyed first, so its pointer is
  // withdrawn while it still lives.
  app.SetCurrentView(nullptr);
}

}  // namespace
