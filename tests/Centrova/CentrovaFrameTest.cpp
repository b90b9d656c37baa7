// The manager's start-up, frame and splash in this process: the title from the current session,
// the panes, the answers to the suite's requests, and the splash's two ways to close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <vector>

#include "CCentrovaApp.h"
#include "CCentrovaDoc.h"
#include "CDialog.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "CWnd.h"
#include "MessageRecordingWindow.h"
#include "IpcTestSupport.h"
#include "MouseCapture.h"
#include "NamedMutex.h"
#include "RegisteredMessages.h"
#include "SplashKalimo.h"

using centrova::CCentrovaApp;
using centrova::CMainFrame;
using centrova::CSplashKalimo;
using torvi::test::PumpUntil;

namespace {

// A window that keeps what the message bus brings it.
using RecordingWindow = torvi::test::MessageRecordingWindow<CWnd>;

// The frame, counting what reaches the default processing.
class CountingFrame : public CMainFrame {
 public:
  void OnTimer(UINT id) override { timers.push_back(id); }
  std::vector<UINT> timers;
};

}  // namespace

// First: the start-up tests end the event loop (a second manager's quit, the install request),
// after which no modal dialog runs in this process.
TEST(CentrovaAbout, ShowsTheManagersIconTitleAndVersion) {
  bool shown = false;
  const CDialog::ModalHook previous = CDialog::SetModalHook([&](CDialog& d) {
    shown = true;
    EXPECT_EQ(d.GetWindowText(), "About");
    EXPECT_EQ(d.GetDlgItemText(1020), "Kalimo Manager 3. 3. 3. 0");
    EXPECT_EQ(d.GetDlgItemText(1023), "Copyright \xa9 Torvi");
    bool icon = false;
    for (const QLabel* label : d.Widget()->findChildren<QLabel*>()) {
      const QPixmap pixmap = label->pixmap();
      icon = icon || (!pixmap.isNull() && pixmap.size() == QSize(32, 32));
    }
    EXPECT_TRUE(icon) << "the About box shows the program's icon";
    d.ClickDlgButton(IDOK);
  });
  CCentrovaApp::OnAppAbout();
  CDialog::SetModalHook(previous);
  EXPECT_TRUE(shown);
}

TEST(CentrovaStartUp, OpensMaximisedWithTheSessionTitleAndTwoPanes) {
  CCentrovaApp app;
  app.SetArguments({});
  ASSERT_TRUE(app.InitInstance());
  EXPECT_TRUE(app.HoldsMutex());
  auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(app.GetDocTemplate()->GetDocument()->GetTitle(), "Session : default");
  EXPECT_EQ(frame->GetWindowText().rfind("Session : default", 0), 0u) << frame->GetWindowText();
  EXPECT_TRUE(frame->IsZoomed());
  EXPECT_TRUE(frame->HasToolBar());
  EXPECT_EQ(frame->GetToolBarTexts(), std::vector<std::string>{"About"});
  EXPECT_TRUE(frame->HasStatusBar());
  EXPECT_TRUE(frame->HasMenuBar());
  EXPECT_EQ(frame->Splitter().GetRowCount(), 2);
  EXPECT_EQ(frame->Splitter().GetColumnCount(), 1);
  EXPECT_EQ(frame->Splitter().GetPane(0, 0), frame->GetServicePane());
  EXPECT_EQ(frame->Splitter().GetPane(1, 0), app.GetDocTemplate()->GetView());
  EXPECT_EQ(frame->ProgramCount(), 0);
  for (const auto& entry : frame->Programs()) {
    EXPECT_TRUE(entry.largeIcon.IsNull());
    EXPECT_TRUE(entry.displayName.empty() && entry.executablePath.empty() && entry.documentExtension.empty());
  }
}

TEST(CentrovaStartUp, ASecondManagerLeavesWithMinusOneBeforeAnyWindow) {
  auto other = torvi::sys::NamedMutex::Create(CCentrovaApp::kMutexName, true);
  ASSERT_TRUE(other && other->IsOwned());
  CCentrovaApp app;
  app.SetArguments({});
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(app.GetDocTemplate(), nullptr);
  EXPECT_EQ(app.ExitInstance(), -1);
}

TEST(CentrovaSplash, ShowsItsBitmapAndClosesOnItsTimer) {
  CSplashKalimo splash;
  ASSERT_TRUE(splash.Create());
  splash.ShowWindow(SW_SHOW);
  // The picture is the splash bitmap, 360 x 200, and the window is the picture.
  EXPECT_EQ(splash.GetClientSize(), CSize(360, 200));
  EXPECT_EQ(torvi::ui::GetCapture(), splash.Widget());
  splash.WindowProc(WM_TIMER, 12, 0);
  EXPECT_TRUE(splash.HasWindow());
  splash.WindowProc(WM_TIMER, CSplashKalimo::kTimerId, 0);
  EXPECT_FALSE(splash.HasWindow());
  EXPECT_EQ(torvi::ui::GetCapture(), nullptr);
}

TEST(CentrovaSplash, ClosesOnAClickAnywhereAndReleasesTheMouse) {
  CSplashKalimo splash;
  ASSERT_TRUE(splash.Create());
  splash.ShowWindow(SW_SHOW);
  // A press on another window of the program goes to the splash, which holds the mouse.
  QWidget elsewhere;
  elsewhere.resize(50, 50);
  elsewhere.show();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), elsewhere.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&elsewhere, &press);
  EXPECT_TRUE(PumpUntil([&] { return !splash.HasWindow(); }));
  EXPECT_EQ(torvi::ui::GetCapture(), nullptr);
}

TEST(CentrovaFrame, WindowProcAnswersTheManagersMessages) {
  // Runs last of the in-process tests: the install request ends the event loop for good.
  CCentrovaApp app;  // the quit code's keeper
  RecordingWindow requester;
  const HWND requesterHandle = requester.GetSafeHwnd();
  ASSERT_NE(requesterHandle, 0u);
  CountingFrame frame;
  ASSERT_TRUE(frame.LoadFrame("Centrova"));
  EXPECT_EQ(frame.GetPopupMessage(), torvi::sys::RegisterWindowMessage("TORVIMANAGERPOPUP"));
  EXPECT_EQ(frame.GetPopedMessage(), torvi::sys::RegisterWindowMessage("TORVIMANAGERPOPED"));
  EXPECT_EQ(frame.GetInstallMessage(), torvi::sys::RegisterWindowMessage("TORVIMANAGERINSTALL"));
  EXPECT_NE(frame.GetPopupMessage(), 0u);

  const struct {
    const char* what;
    int showBefore;
    UINT message;
    WPARAM wParam;
    LRESULT result;
    bool answered;    // the requester receives "TORVIMANAGERPOPED" (0, 0)
    bool zoomed;      // maximised afterwards
    bool quits;       // quit code -1
    bool reachesDefault;
  } cases[] = {
      {"popup while normal", SW_SHOWNORMAL, frame.GetPopupMessage(), requesterHandle, 0, true, true, false, false},
      {"popup while minimised", SW_MINIMIZE, frame.GetPopupMessage(), requesterHandle, 0, true, true, false, false},
      {"other message", SW_SHOWNORMAL, WM_TIMER, 77, 0, false, false, false, true},
      {"install", SW_SHOWNORMAL, frame.GetInstallMessage(), 0, 1, false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frame.ShowWindow(c.showBefore);
    requester.received.clear();
    frame.timers.clear();
    EXPECT_EQ(frame.WindowProc(c.message, c.wParam, 0), c.result);
    EXPECT_EQ(frame.IsZoomed() != FALSE, c.zoomed);
    EXPECT_EQ(frame.timers.size(), c.reachesDefault ? 1u : 0u);
    EXPECT_EQ(app.GetQuitCode(), c.quits ? -1 : 0);
    if (c.answered) {
      ASSERT_TRUE(PumpUntil([&] { return !requester.received.empty(); }));
      EXPECT_EQ(requester.received[0].message, frame.GetPopedMessage());
      EXPECT_EQ(requester.received[0].wParam, 0u);
      EXPECT_EQ(requester.received[0].lParam, 0);
    } else {
      EXPECT_TRUE(requester.received.empty());
    }
  }
}
