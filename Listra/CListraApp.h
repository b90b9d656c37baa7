// The sound-card playback server's application: the playback servers' application on the sound
// card's document; the manager's install message ends it with 0 and goes on to the default
// filtering.
#pragma once

#include "PlaybackServerApp.h"

class CListraDoc;

class CListraApp : public PlaybackServerApp {
  DECLARE_RUNTIME_CLASS(CListraApp, PlaybackServerApp)

 public:
  CListraApp();

  CListraDoc* GetActiveDocument() const;

 protected:
  CSingleDocTemplate* MakeDocTemplate() override;
  BOOL OnManagerInstall() override;
};
