// The sound-card playback server's application: it holds "TORVIHEARMUTEX" (a second server ends
// at once), shows its empty main window minimised without taking the focus, hands the playback
// messages to the document from its message filter and polls the position on every idle pass.
#pragma once

#include <memory>

#include "CWinApp.h"

class CListraDoc;

namespace torvi::sys {
class NamedMutex;
}

class CListraApp : public CWinApp {
  DECLARE_RUNTIME_CLASS(CListraApp, CWinApp)

 public:
  static constexpr UINT kCmdAbout = 57664;

  // Registers "TORVIHEAR32", "TORVIHEARSTART", "TORVIHEARABORT" and "TORVIMANAGERINSTALL", then
  // takes the mutex.
  CListraApp();
  ~CListraApp() override;

  // False when another server holds the mutex: the program then ends with -1 before any window.
  bool OwnsServerMutex() const;
  // Gives up the server's place before the program ends (it cannot play).
  void ReleaseServerMutex();
  // Start-up, then the message loop; answers the exit code.
  int RunProgram();

  BOOL InitInstance() override;
  BOOL OnIdle(LONG count) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // The application's commands (About); TRUE when handled.
  BOOL OnCommand(UINT id);

  CListraDoc* GetActiveDocument() const;

 private:
  UINT hear32_, start_, abort_, install_;
  std::unique_ptr<torvi::sys::NamedMutex> mutex_;
};
