// The playback server's document: the sound-card player, the request that is current and the
// legacy one, and the poll timer. Its four operations carry out the servers' shared protocol on
// the sound card; when the sound output cannot be opened the server gives up its place.
#pragma once

#include <memory>

#include "CDocument.h"
#include "MciPlaybackOutput.h"
#include "PlaybackServerProtocol.h"

class LibRegistry;
class MciWaveOut;

class CListraDoc : public CDocument, private PlaybackTimer {
  DECLARE_RUNTIME_CLASS(CListraDoc, CDocument)

 public:
  // Registers "TORVIHEARSTART", "TORVIHEARSTOP", "TORVIHEARPOLL", "TORVIHEARABORT" and
  // "TORVIHEARRESTART"; no player yet.
  CListraDoc();
  ~CListraDoc() override;

  // A new document creates its player (not open) and has an empty title.
  BOOL OnNewDocument() override;

  // "TORVIHEARSTART": plays "~tvmap.tmp" of the temporary folder. When the sound output cannot
  // be opened the requester has its STOP -1, every program hears "TORVIHEARRESTART" and the
  // server ends.
  void PlayRequest();
  // "TORVIHEAR32": plays the legacy request file.
  void PlayLegacyRequest();
  // "TORVIHEARABORT".
  void AbortPlayback();
  // Every idle pass: the position or the end to the requesters.
  void PollPosition();

  UINT GetRestartMessage() const { return restart_; }
  const PlaybackServerProtocol& GetProtocol() const { return protocol_; }
  MciWaveOut* GetPlayer() const { return player_.get(); }

 private:
  std::uintptr_t Start(std::uintptr_t id, UINT periodMs) override;
  void Kill(std::uintptr_t id) override;
  // The process's configuration, made at its first use and deleted with the document.
  LibRegistry* Registry();

  std::unique_ptr<MciWaveOut> player_;
  MciPlaybackOutput output_;
  PlaybackServerProtocol protocol_;
  UINT restart_;
  std::unique_ptr<LibRegistry> registry_;
};
