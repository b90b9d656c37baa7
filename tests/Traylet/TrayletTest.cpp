// The task-bar icon, each test in a fresh home with an applications folder of its own: the names
// it writes for the external editor, its icon's clicks on the view, the manager asked to come
// to the front or started, and the program's end for an installer. The manager is the real
// Centrova where it is built, or a stand-in that notes when it was started.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppsFolderTest.h"
#include "CDialog.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "CTrayletApp.h"
#include "CTrayletView.h"
#include "CFrameWnd.h"
#include "IpcTestSupport.h"
#include "MessageBus.h"
#include "MessageRecordingWindow.h"
#include "NamedMutex.h"
#include "NotifyIcon.h"
#include "PrivateProfile.h"
#include "Process.h"
#include "RegisteredMessages.h"
#include "Registry.h"
#include "TestHome.h"

using torvi::test::kPatienceMs;
using torvi::test::PumpUntil;
using traylet::CTrayletApp;
using traylet::CTrayletView;
namespace sys = torvi::sys;
namespace fs = std::filesystem;

namespace {

constexpr UINT kLeftDown = 513;

std::string Bin(const std::string& program) { return torvi::test::BuiltBeside(program); }

bool Built(const std::string& program) { return fs::exists(Bin(program)); }

// The stand-in's notes of its starts under that name.
int StartsOf(const std::string& name) { return static_cast<int>(torvi::test::StandInStarts(name).size()); }

bool ManagerRuns() { return sys::NamedMutex::Open(CTrayletView::kManagerMutex) != nullptr; }

// A top-level window (broadcasts reach it) that keeps what the message bus brings it.
class RecordingWindow : public torvi::test::MessageRecordingWindow<CFrameWnd> {
 public:
  RecordingWindow() { LoadFrame("listener"); }
  std::vector<MSG> messages(UINT message) const {
    std::vector<MSG> found;
    for (const MSG& m : received)
      if (m.message == message) found.push_back(m);
    return found;
  }
};

// The icon's view, noting what reaches it.
class RecordingView : public CTrayletView {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    received.push_back({0, message, wParam, lParam, 0});
    return CTrayletView::WindowProc(message, wParam, lParam);
  }
  std::vector<MSG> received;
};

std::unique_ptr<QProcess> StartProgramProcess(const std::string& program) {
  torvi::test::EnsureApplication();
  auto process = std::make_unique<QProcess>();
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->start(QString::fromStdString(Bin(program)), {});
  process->waitForStarted(kPatienceMs);
  return process;
}

bool HasEnded(QProcess& process) { return process.state() == QProcess::NotRunning; }

class TrayIcon : public torvi::test::AppsFolderTest {
 protected:
  void SetUp() override {
    torvi::test::EnsureApplication();
    AppsFolderTest::SetUp();
  }
  void TearDown() override {
    app_.reset();
    torvi::ui::SetNotifyAreaProbe(nullptr);
    AppsFolderTest::TearDown();
  }

  // The icon program in this process, its view noting what it receives.
  void StartTray() {
    app_ = std::make_unique<CTrayletApp>([] { return new RecordingView(); });
    app_->SetArguments({});
    ASSERT_TRUE(app_->InitInstance());
    view_ = dynamic_cast<RecordingView*>(app_->GetDocTemplate()->GetView());
    ASSERT_NE(view_, nullptr);
  }
  LRESULT Click(UINT id = CTrayletView::kIconId, UINT mouse = kLeftDown) {
    return view_->WindowProc(view_->GetTaskbarMessage(), id, mouse);
  }

  std::unique_ptr<CTrayletApp> app_;
  RecordingView* view_ = nullptr;
};

}  // namespace

TEST(TrayletAbout, ShowsTheIconNameVersionAndCopyright) {
  bool shown = false;
  const CDialog::ModalHook previous = CDialog::SetModalHook([&](CDialog& d) {
    shown = true;
    EXPECT_EQ(d.GetWindowText(), "About Traylet");
    EXPECT_EQ(d.GetDlgItemText(1020), "Traylet Version 3. 3. 3. 0");
    EXPECT_EQ(d.GetDlgItemText(1023), "Copyright \xa9 Torvi");
    bool icon = false;
    for (const QLabel* label : d.Widget()->findChildren<QLabel*>()) {
      const QPixmap pixmap = label->pixmap();
      icon = icon || (!pixmap.isNull() && pixmap.size() == QSize(32, 32));
    }
    EXPECT_TRUE(icon) << "the program's icon";
    d.ClickDlgButton(IDOK);
  });
  // The About command reaches the hidden frame as any command does.
  traylet::CMainFrame frame;
  ASSERT_TRUE(frame.LoadFrame("Traylet"));
  EXPECT_TRUE(frame.OnCmdMsg(57664));
  CDialog::SetModalHook(previous);
  EXPECT_TRUE(shown);
}

TEST_F(TrayIcon, WritesTheServersBareFileNamesForTheEditor) {
  const struct {
    const char* what;
    const char* appListener;  // null: not in the registry
    std::vector<const char*> installed;
    const char* hear;
    const char* record;
  } cases[] = {
      {"sound card servers installed", "", {"Listra", "Tapiro"}, "Listra.exe", "Tapiro.exe"},
      {"only the sound-card playback server", nullptr, {"Listra"}, "Listra.exe", "Capturo.exe"},
      {"board servers", nullptr, {}, "Audivo.exe", "Capturo.exe"},
      {"the registry names the server", "Audivo.exe", {"Listra", "Tapiro"}, "Audivo.exe", "Tapiro.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    torvi::test::ScopedTorviHome home;
    const std::string apps = MakeAppsFolder(home);
    if (c.appListener != nullptr) Machine("AppListener", sys::RegistryValue::String(c.appListener));
    for (const char* file : c.installed) fs::create_symlink(Bin("torvi-program-plain"), apps + file);
    {
      CTrayletView view;
      EXPECT_EQ(sys::GetPrivateProfileString("Editor", "HearServer", "?", "kermadel.ini"), c.hear);
      EXPECT_EQ(sys::GetPrivateProfileString("Editor", "RecordServer", "?", "kermadel.ini"), c.record);
    }
    sys::SetApplicationsFolder("");
  }
}

TEST_F(TrayIcon, OnlyTheIconsLeftButtonActs) {
  Install("Centrova", "torvi-program-plain");
  StartTray();
  const struct {
    UINT id, mouse;
  } idle[] = {{100, 516}, {100, 512}, {100, 515}, {101, kLeftDown}, {0, 0}};
  for (const auto& c : idle) EXPECT_EQ(Click(c.id, c.mouse), 0) << c.id << " " << c.mouse;
  EXPECT_EQ(view_->WindowProc(WM_TIMER, 100, kLeftDown), 0);
  // No manager runs: the left button starts it, by its full path in the applications folder.
  EXPECT_EQ(Click(), 0);
  ASSERT_TRUE(PumpUntil([] { return StartsOf("Centrova") > 0; }));
  EXPECT_EQ(StartsOf("Centrova"), 1) << "nothing but the left button started it";
}

TEST_F(TrayIcon, WithTheManagersMutexAClickAsksForTheManagerAndLetsTheMutexGo) {
  Install("Centrova", "torvi-program-plain");
  StartTray();
  RecordingWindow listener;
  const HWND listenerHandle = listener.GetSafeHwnd();
  ASSERT_NE(listenerHandle, 0u);
  const UINT popup = sys::RegisterWindowMessage("TORVIMANAGERPOPUP");
  {
    auto manager = sys::NamedMutex::Create(CTrayletView::kManagerMutex, true);
    ASSERT_TRUE(manager && manager->IsOwned());
    EXPECT_EQ(Click(), 0);
    ASSERT_TRUE(PumpUntil([&] { return !listener.messages(popup).empty(); }));
  }
  const MSG request = listener.messages(popup)[0];
  EXPECT_EQ(request.wParam, view_->GetSafeHwnd()) << "the view's window, for the answer";
  EXPECT_EQ(request.lParam, 0);
  // The click's open-test closed its handle: with the manager's gone, so is the mutex.
  EXPECT_FALSE(ManagerRuns());
  EXPECT_EQ(StartsOf("Centrova"), 0);
}

TEST_F(TrayIcon, WithoutATrayHostTheProgramRunsOnHidden) {
  StartTray();
  EXPECT_FALSE(view_->HasIcon());
  EXPECT_FALSE(torvi::ui::HasNotifyIcon(view_->GetSafeHwnd(), CTrayletView::kIconId));
  ASSERT_NE(app_->m_pMainWnd, nullptr);
  EXPECT_FALSE(app_->m_pMainWnd->IsWindowVisible());
  EXPECT_EQ(app_->GetQuitCode(), 0);

  // It still obeys an installer: the frame's filter takes the message and ends the program.
  auto* frame = dynamic_cast<traylet::CMainFrame*>(app_->m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetInstallMessage(), sys::RegisterWindowMessage("TORVIMANAGERINSTALL"));
  EXPECT_NE(frame->GetPopedMessage(), 0u);
  MSG poped{frame->GetSafeHwnd(), frame->GetPopedMessage(), 0, 0, 0};
  EXPECT_FALSE(app_->PreTranslateMessage(&poped));
  MSG install{frame->GetSafeHwnd(), frame->GetInstallMessage(), 0, 0, 0};
  EXPECT_TRUE(app_->PreTranslateMessage(&install));
  EXPECT_EQ(app_->GetQuitCode(), 0);
}

TEST_F(TrayIcon, WithATrayHostTheIconShowsTheTipAndItsClickStartsTheManager) {
  torvi::ui::SetNotifyAreaProbe([] { return true; });
  Install("Centrova", "torvi-program-plain");
  StartTray();
  const HWND window = view_->GetSafeHwnd();
  EXPECT_TRUE(view_->HasIcon());
  EXPECT_TRUE(torvi::ui::HasNotifyIcon(window, 100));
  EXPECT_EQ(torvi::ui::GetNotifyIconTip(window, 100), "KALIMO");
  ASSERT_TRUE(torvi::ui::ActivateNotifyIcon(window, 100, torvi::ui::NotifyActivation::Context));
  ASSERT_TRUE(torvi::ui::ActivateNotifyIcon(window, 100, torvi::ui::NotifyActivation::Trigger));
  ASSERT_TRUE(PumpUntil([] { return StartsOf("Centrova") > 0; }));
  EXPECT_EQ(StartsOf("Centrova"), 1);
  app_.reset();
  EXPECT_FALSE(torvi::ui::HasNotifyIcon(window, 100)) << "the icon goes with its view";
}

TEST_F(TrayIcon, ARunningManagerIsAskedToComeToTheFrontAndNoSecondOneStarts) {
  if (!Built("Centrova")) GTEST_SKIP() << "the manager is not built here";
  // A second manager, if one were started, would be the stand-in and leave a note.
  Install("Centrova", "torvi-program-plain");
  auto manager = StartProgramProcess("Centrova");
  ASSERT_TRUE(PumpUntil(ManagerRuns));
  StartTray();
  RecordingWindow listener;
  ASSERT_NE(listener.GetSafeHwnd(), 0u);
  const UINT popup = sys::RegisterWindowMessage("TORVIMANAGERPOPUP");
  const UINT poped = sys::RegisterWindowMessage("TORVIMANAGERPOPED");
  const auto answered = [&] {
    for (const MSG& m : view_->received)
      if (m.message == poped) return true;
    return false;
  };
  // The manager may hold its mutex before its window exists: that request is lost, the next
  // click works.
  bool answer = false;
  for (int attempt = 0; attempt < kPatienceMs / 500 && !answer; ++attempt) {
    EXPECT_EQ(Click(), 0);
    answer = PumpUntil(answered, 500);
  }
  ASSERT_TRUE(answer);
  ASSERT_FALSE(listener.messages(popup).empty());
  EXPECT_EQ(listener.messages(popup)[0].wParam, view_->GetSafeHwnd());
  EXPECT_EQ(StartsOf("Centrova"), 0);
  EXPECT_FALSE(HasEnded(*manager));

  app_.reset();
  sys::MessageBus::PostMessage(HWND_BROADCAST, sys::RegisterWindowMessage("TORVIMANAGERINSTALL"), 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return HasEnded(*manager); }));
  EXPECT_EQ(manager->exitCode(), 255);
}

TEST_F(TrayIcon, WithoutAManagerAClickStartsTheRealOneFromTheApplicationsFolder) {
  if (!Built("Centrova")) GTEST_SKIP() << "the manager is not built here";
  Install("Centrova", "Centrova");
  StartTray();
  ASSERT_FALSE(ManagerRuns());
  EXPECT_EQ(Click(), 0);
  ASSERT_TRUE(PumpUntil(ManagerRuns)) << "the manager started and holds its mutex";
  app_.reset();
  // It answers the installer as any manager does; its mutex goes with it.
  const UINT install = sys::RegisterWindowMessage("TORVIMANAGERINSTALL");
  ASSERT_TRUE(PumpUntil([&] {
    sys::MessageBus::PostMessage(HWND_BROADCAST, install, 0, 0);
    return PumpUntil([] { return !ManagerRuns(); }, 500);
  }));
}

TEST_F(TrayIcon, TheProgramEndsForAnInstallerAndSoDoesTheManager) {
  if (!Built("Traylet") || !Built("Centrova")) GTEST_SKIP() << "the programs are not built here";
  const std::string ini = sys::PrivateProfilePath("kermadel.ini");
  const UINT install = sys::RegisterWindowMessage("TORVIMANAGERINSTALL");
  for (const bool withManager : {false, true}) {
    SCOPED_TRACE(withManager ? "with the manager" : "alone");
    fs::remove(ini);
    std::unique_ptr<QProcess> manager;
    if (withManager) {
      manager = StartProgramProcess("Centrova");
      // Its window is there once it answers the request to come to the front.
      RecordingWindow listener;
      const UINT popup = sys::RegisterWindowMessage("TORVIMANAGERPOPUP");
      const UINT poped = sys::RegisterWindowMessage("TORVIMANAGERPOPED");
      ASSERT_TRUE(PumpUntil([&] {
        sys::MessageBus::PostMessage(HWND_BROADCAST, popup, listener.GetSafeHwnd(), 0);
        return PumpUntil([&] { return !listener.messages(poped).empty(); }, 500);
      }));
    }
    auto tray = StartProgramProcess("Traylet");
    // Its view wrote the servers' names once its frame existed.
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(ini); }));
    EXPECT_FALSE(HasEnded(*tray)) << "no tray host here: it runs on hidden";
    // One request ends both.
    sys::MessageBus::PostMessage(HWND_BROADCAST, install, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return HasEnded(*tray) && (!manager || HasEnded(*manager)); }));
    EXPECT_EQ(tray->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tray->exitCode(), 0);
    if (manager) {
      EXPECT_EQ(manager->exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(manager->exitCode(), 255);
    }
  }
}
