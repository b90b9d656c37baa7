// The notes a phonetogram graph asks to play, recorded instead of played.
#pragma once

#include <vector>

#include "GraphPhonetogram.h"

namespace torvi::test {

class NoteRecorder : public PhonetogramNotePlayer {
 public:
  void PlayNoteAtSemitone(int semitone) override { played.push_back(semitone); }
  std::vector<int> played;
};

}  // namespace torvi::test
