// The sound card as the playback servers' output: a request opens the player at its rate and
// writes its samples in one block (played on both sides); the position comes from the player,
// which resets and closes itself once every sample has been heard.
#pragma once

#include "PlaybackServerProtocol.h"

class MciWaveOut;

class MciPlaybackOutput : public PlaybackOutput {
 public:
  // The player belongs to the document; none (null) refuses every request as an open failure.
  void SetPlayer(MciWaveOut* player) { player_ = player; }

  StartResult Start(std::uint32_t rate, const short* samples, std::uint32_t count) override;
  long Position() override;
  void Abort() override;

 private:
  MciWaveOut* player_ = nullptr;
};
