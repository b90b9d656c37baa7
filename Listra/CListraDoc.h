// The sound-card playback server's document: the playback servers' document on the sound-card
// player. When the sound output cannot be opened the server gives up its place.
#pragma once

#include <memory>

#include "PlaybackServerDoc.h"

class MciPlaybackOutput;
class MciWaveOut;

class CListraDoc : public PlaybackServerDoc {
  DECLARE_RUNTIME_CLASS(CListraDoc, PlaybackServerDoc)

 public:
  // Also registers "TORVIHEARRESTART"; no player yet.
  CListraDoc();
  ~CListraDoc() override;

  // A new document creates its player (not open) and has an empty title.
  BOOL OnNewDocument() override;

  // When the sound output cannot be opened the requester has its STOP -1, every program hears
  // "TORVIHEARRESTART" and the server ends.
  void PlayRequest() override;

  UINT GetRestartMessage() const { return restart_; }
  MciWaveOut* GetPlayer() const { return player_.get(); }

 private:
  MciPlaybackOutput& SoundOutput();

  std::unique_ptr<MciWaveOut> player_;
  UINT restart_;
};
