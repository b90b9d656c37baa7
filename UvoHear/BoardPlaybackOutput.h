// The acquisition board's analog output as the playback servers' output: a request is one
// output buffer at its rate, played on both channels; the position runs from the start until
// the board reports the end of its buffers.
#pragma once

#include "PlaybackServerProtocol.h"

class DTBoard;

class BoardPlaybackOutput : public PlaybackOutput {
 public:
  // The board belongs to the document; none (null) refuses every request as an open failure.
  void SetBoard(DTBoard* board) { board_ = board; }

  StartResult Start(std::uint32_t rate, const short* samples, std::uint32_t count) override;
  long Position() override;
  void Abort() override;

 private:
  DTBoard* board_ = nullptr;
};
