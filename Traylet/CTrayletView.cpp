#include "CTrayletView.h"

#include "IconPicture.h"
#include "LibFilePath.h"
#include "LibRegistry.h"
#include "MessageBus.h"
#include "NamedMutex.h"
#include "NotifyIcon.h"
#include "PrivateProfile.h"
#include "Process.h"
#include "RegisteredMessages.h"

namespace traylet {

namespace {

constexpr int kIconSize = 32;

}  // namespace

CTrayletView::CTrayletView()
    : taskbarMessage_(torvi::sys::RegisterWindowMessage("TORVITASKBAR")),
      popupMessage_(torvi::sys::RegisterWindowMessage("TORVIMANAGERPOPUP")),
      registry_(std::make_unique<LibRegistry>("Kalimo")) {
  WriteServerNames();
}

CTrayletView::~CTrayletView() {
  if (iconAdded_) torvi::ui::DeleteNotifyIcon(GetSafeHwnd(), kIconId);
}

void CTrayletView::WriteServerNames() {
  // Bare file names in their Windows form ("Listra.exe"): the editor finds the servers itself.
  LibFilePath listener;
  registry_->GetListenerPath(&listener);
  const std::string hear = listener.GetFileName();
  torvi::sys::WritePrivateProfileString("Editor", "HearServer", hear.c_str(), "kermadel.ini");
  LibFilePath recorder;
  registry_->GetRecorderPath(&recorder);
  const std::string record = recorder.GetFileName();
  torvi::sys::WritePrivateProfileString("Editor", "RecordServer", record.c_str(), "kermadel.ini");
}

void CTrayletView::OnInitialUpdate() {
  if (!updated_) {
    updated_ = true;
    torvi::ui::NotifyIconData icon;
    icon.window = GetSafeHwnd();
    icon.id = kIconId;
    icon.callbackMessage = taskbarMessage_;
    icon.icon = torvi::ui::IconPicture::FromOwnResource(kIconResource, kIconSize);
    icon.tip = kTip;
    // Without a notification area the program runs on, hidden: it still obeys an installer.
    iconAdded_ = torvi::ui::AddNotifyIcon(icon) != FALSE;
  }
  CView::OnInitialUpdate();
}

LRESULT CTrayletView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == taskbarMessage_ && taskbarMessage_ != 0 && wParam == kIconId &&
      static_cast<UINT>(lParam) == torvi::ui::kNotifyLeftButtonDown) {
    OnIconClick();
    return 0;
  }
  return CView::WindowProc(message, wParam, lParam);
}

void CTrayletView::OnIconClick() {
  if (torvi::sys::NamedMutex::Open(kManagerMutex) != nullptr) {
    // The handle closed at once: this test must never keep the manager's mutex alive. Should
    // the manager hold it before its window exists, this request is lost; the next click works.
    torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, popupMessage_, GetSafeHwnd(), 0);
    return;
  }
  LibFilePath manager;
  registry_->GetApplicationsPath(&manager);
  registry_->GetManagerPath(&manager);
  torvi::sys::StartProgram(manager.GetFullPath(), "");
}

void CTrayletView::OnDraw(CDC*) {}

}  // namespace traylet
