// The board playback server's document: the playback servers' document on the acquisition
// board's analog output. The board is found when the document is made and kept for its life.
#pragma once

#include <memory>

#include "PlaybackServerDoc.h"

class BoardPlaybackOutput;
class DTBoard;

class CAudivoDoc : public PlaybackServerDoc {
  DECLARE_RUNTIME_CLASS(CAudivoDoc, PlaybackServerDoc)

 public:
  CAudivoDoc();
  ~CAudivoDoc() override;

  // The board's messages 1124 to 1135 go to its driver.
  BOOL OnOutputMessage(UINT message) override;

  DTBoard* GetBoard() const { return board_.get(); }

 private:
  BoardPlaybackOutput& BoardOutput();

  std::unique_ptr<DTBoard> board_;
};
