// The sound-card playback server's main frame: the playback servers' frame.
#pragma once

#include "PlaybackServerFrame.h"

class CMainFrame : public PlaybackServerFrame {
  DECLARE_RUNTIME_CLASS(CMainFrame, PlaybackServerFrame)
};
