// The application of both playback servers (sound card and acquisition board): it holds
// "TORVIHEARMUTEX" (a second server ends at once with -1), shows its empty main window minimised
// without taking the focus, hands the playback messages to the document from its message filter
// and polls the position on every idle pass. A server adds its document template and what it
// does on the manager's install message and with its output's own messages.
#pragma once

#include <memory>

#include "CWinApp.h"

class CSingleDocTemplate;
class PlaybackServerDoc;

namespace torvi::sys {
class NamedMutex;
}

class PlaybackServerApp : public CWinApp {
  DECLARE_RUNTIME_CLASS(PlaybackServerApp, CWinApp)

 public:
  static constexpr UINT kCmdAbout = 57664;

  // Registers "TORVIHEAR32", "TORVIHEARSTART", "TORVIHEARABORT" and "TORVIMANAGERINSTALL", then
  // takes the mutex.
  explicit PlaybackServerApp(const char* name);
  ~PlaybackServerApp() override;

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

  PlaybackServerDoc* GetServerDocument() const;

 protected:
  // The single-document template of the server (resource 128, its document, frame and view).
  virtual CSingleDocTemplate* MakeDocTemplate() = 0;
  // "TORVIMANAGERINSTALL": TRUE when the message is consumed.
  virtual BOOL OnManagerInstall() = 0;

 private:
  UINT hear32_, start_, abort_, install_;
  std::unique_ptr<torvi::sys::NamedMutex> mutex_;
};
