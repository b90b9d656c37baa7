// The board playback server's application: the playback servers' application on the board's
// document, which also answers the single-instance probe. The manager's install message ends it with -1 and is consumed; the board's messages
// go to its driver.
#pragma once

#include <memory>

#include "PlaybackServerApp.h"

class CAudivoDoc;
class LibMessageParser;

class CAudivoApp : public PlaybackServerApp {
  DECLARE_RUNTIME_CLASS(CAudivoApp, PlaybackServerApp)

 public:
  CAudivoApp();
  ~CAudivoApp() override;

  // The servers' start-up, then the single-instance probe.
  BOOL InitInstance() override;
  // The single-instance handshake before anything else.
  BOOL PreTranslateMessage(MSG* msg) override;

  CAudivoDoc* GetActiveDocument() const;

 protected:
  CSingleDocTemplate* MakeDocTemplate() override;
  BOOL OnManagerInstall() override;

 private:
  std::unique_ptr<LibMessageParser> parser_;
};
