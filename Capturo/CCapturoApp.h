// The board recorder's application: one copy at a time (the mutex "KALIMORECORDERMUTEX", which
// the analysis programs also test before starting any recorder), its profile and registry, the
// single-instance handshake, its command line, the show mode it asks for, and the messages its
// filter handles: the end of a real-time session, bring to the front, the front-end settings
// for the view, and the board's poll and overrun notices shown in the status panes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CCapturoCommandLineInfo.h"
#include "LibClientWatch.h"
#include "CWinApp.h"

class CCapturoView;
class LibMessageParser;
class LibRegistry;
namespace torvi::sys {
class NamedMutex;
}

class CCapturoApp : public CWinApp {
  DECLARE_RUNTIME_CLASS(CCapturoApp, CWinApp)

 public:
  static constexpr UINT kTemplateId = 128;
  static constexpr const char* kMutexName = "KALIMORECORDERMUTEX";
  // The board messages the filter shows: a buffer counted (re-posted by the driver with its
  // marker) and an overrun.
  static constexpr UINT kBoardPoll = 1127;
  static constexpr UINT kBoardOverrun = 1126;

  // Ends the process with -1 when another copy runs.
  CCapturoApp();
  ~CCapturoApp() override;

  // The arguments InitInstance reads (without the program's name); the program's own command
  // line when never set.
  void SetArguments(std::vector<std::string> arguments);

  BOOL InitInstance() override;
  BOOL OnIdle(LONG count) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // About and the application's own commands; TRUE when handled.
  BOOL OnCommand(UINT id);

  const CCapturoCommandLineInfo& GetCommandLineInfo() const { return *commandLine_; }
  // Maximised; shown without activation in a real-time mode; minimised with "minimize".
  static int ShowModeFor(const CCapturoCommandLineInfo& info);

  // The view registers itself at construction and leaves at destruction.
  CCapturoView* GetCurrentView() const { return view_; }
  void SetCurrentView(CCapturoView* view) { view_ = view; }

  enum MessageIndex { kEndPoll, kBringToTop, kHardwareSetting, kMessageCount };
  UINT GetMessageId(int index) const { return messages_[index]; }

 private:
  UINT messages_[kMessageCount] = {};
  CCapturoView* view_ = nullptr;
  std::unique_ptr<LibRegistry> registry_;
  std::unique_ptr<LibMessageParser> parser_;
  std::unique_ptr<CCapturoCommandLineInfo> commandLine_;
  LibClientWatch clientWatch_;
  // Held until the process ends.
  std::unique_ptr<torvi::sys::NamedMutex> mutex_;
  std::vector<std::string> arguments_;
  bool argumentsSet_ = false;
};

// Formats at most 126 characters into a status pane of the frame (panes 0 to 5) once its status
// bar exists.
void SetStatusPaneText(CFrameWnd* frame, int pane, const char* format, ...) __attribute__((format(printf, 3, 4)));
