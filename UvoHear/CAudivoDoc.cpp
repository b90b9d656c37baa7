/*
 * Owns the board and lends it to the base document's output as a raw pointer, so the two must be
 * parted before the document ends.
 */
#include "CAudivoDoc.h"

#include "BoardPlaybackOutput.h"
#include "DTBoard.h"

CAudivoDoc::CAudivoDoc() : PlaybackServerDoc(std::make_unique<BoardPlaybackOutput>()), board_(std::make_unique<DTBoard>()) {
  BoardOutput().SetBoard(board_.get());
  Registry();
}

CAudivoDoc::~CAudivoDoc() {
  // The board goes before the protocol's output loses it.
  BoardOutput().SetBoard(nullptr);
  board_.reset();
}

// The static cast relies on the constructor having given the base a BoardPlaybackOutput.
BoardPlaybackOutput& CAudivoDoc::BoardOutput() { return static_cast<BoardPlaybackOutput&>(Output()); }

BOOL CAudivoDoc::OnOutputMessage(UINT message) {
  if (message < torvi::daq::kMessageBoardError || message > torvi::daq::kMessageLast) return FALSE;
  return board_->OnOutputMessage(message) == 1;
}
