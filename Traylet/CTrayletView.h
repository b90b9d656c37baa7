// The task-bar icon's view: it owns the icon in the notification area and receives its clicks
// ("TORVITASKBAR"). A left click asks the running manager to come to the front, or starts it.
// At its construction it names the playback server and the recorder for the external speech
// editor, in "kermadel.ini".
#pragma once

#include <memory>

#include "CView.h"

class LibRegistry;

namespace traylet {

class CTrayletView : public CView {
  DECLARE_RUNTIME_CLASS(CTrayletView, CView)

 public:
  static constexpr UINT kIconId = 100;
  static constexpr UINT kIconResource = 131;
  static constexpr const char* kTip = "KALIMO";
  static constexpr const char* kManagerMutex = "TORVICENTROVAMUTEX";

  // Registers "TORVITASKBAR" and "TORVIMANAGERPOPUP", makes the registry object and writes the
  // servers' names.
  CTrayletView();
  // Takes the icon away.
  ~CTrayletView() override;

  UINT GetTaskbarMessage() const { return taskbarMessage_; }
  UINT GetPopupMessage() const { return popupMessage_; }
  // Whether the icon was added (no tray host: it was not, and the program runs on without it).
  BOOL HasIcon() const { return iconAdded_ ? TRUE : FALSE; }

  // At the first update: the icon.
  void OnInitialUpdate() override;
  // The icon's left click (identifier 100, left button down) acts and answers 0; everything
  // else goes to the default processing.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDraw(CDC* pDC) override;

 private:
  void WriteServerNames();
  void OnIconClick();

  UINT taskbarMessage_ = 0;
  UINT popupMessage_ = 0;
  std::unique_ptr<LibRegistry> registry_;
  bool iconAdded_ = false;
  bool updated_ = false;
};

}  // namespace traylet
