// The sound-card recorder's application: its command line, the six recording messages it
// registers, the messages its filter consumes (end of a real-time session, bring to the front,
// front-end settings for the view), the show mode its command line asks for, and the idle pass.
// It holds no single-instance mutex: analysis programs start it once per recording.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CTapiroCommandLineInfo.h"
#include "LibClientWatch.h"
#include "CWinApp.h"

class CView;

class CTapiroApp : public CWinApp {
  DECLARE_RUNTIME_CLASS(CTapiroApp, CWinApp)

 public:
  static constexpr UINT kTemplateId = 128;

  CTapiroApp();
  ~CTapiroApp() override;

  // The arguments InitInstance reads (without the program's name); the program's own command
  // line when never set.
  void SetArguments(std::vector<std::string> arguments);

  BOOL InitInstance() override;
  BOOL OnIdle(LONG count) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // About and the application's own commands; TRUE when handled.
  BOOL OnCommand(UINT id);

  const CTapiroCommandLineInfo& GetCommandLineInfo() const { return commandLine_; }
  // Maximised; shown without activation in a real-time mode; minimised with "minimize".
  static int ShowModeFor(const CTapiroCommandLineInfo& info);

  // The view registers itself once ready and leaves when destroyed.
  CView* GetCurrentView() const { return view_; }
  void SetCurrentView(CView* view) { view_ = view; }
  // The view's operations the application calls: its idle pass and the front-end settings
  // ("TORVIRECORDHARDWARESETTING": option, channel code).
  // Its message hook sees what the application's filter leaves (input notifications, joystick).
  using ViewIdle = std::function<BOOL()>;
  using ViewHardwareSetting = std::function<void(FOURCC code, int option)>;
  using ViewMessage = std::function<BOOL(MSG* msg)>;
  void SetViewOperations(ViewIdle idle, ViewHardwareSetting hardwareSetting, ViewMessage message = {});

  UINT GetMessageId(int index) const { return messages_[index]; }
  enum MessageIndex { kEndOfAcquisition, kAbort, kPoll, kEndPoll, kBringToTop, kHardwareSetting, kMessageCount };

 private:
  // Whether the message comes from the program this recorder works for.
  bool FromClient(const MSG& msg) const;
  CTapiroCommandLineInfo commandLine_;
  LibClientWatch clientWatch_;
  std::vector<std::string> arguments_;
  bool argumentsSet_ = false;
  CView* view_ = nullptr;
  ViewIdle viewIdle_;
  ViewHardwareSetting viewHardwareSetting_;
  ViewMessage viewMessage_;
  UINT messages_[kMessageCount] = {};
};
