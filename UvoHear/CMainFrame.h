// The board playback server's main frame: the playback servers' frame, where the board's
// messages and the poll timer arrive.
#pragma once

#include "PlaybackServerFrame.h"

class CMainFrame : public PlaybackServerFrame {
  DECLARE_RUNTIME_CLASS(CMainFrame, PlaybackServerFrame)
};
