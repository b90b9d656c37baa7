// The document of both playback servers: the output it plays on, the protocol's requests and
// the poll timer on the main frame. Its four operations carry out the servers' shared protocol;
// a server adds what its output needs.
#pragma once

#include <memory>

#include "CDocument.h"
#include "PlaybackServerProtocol.h"

class LibRegistry;

class PlaybackServerDoc : public CDocument, private PlaybackTimer {
  DECLARE_RUNTIME_CLASS(PlaybackServerDoc, CDocument)

 public:
  // Registers "TORVIHEARSTART", "TORVIHEARSTOP", "TORVIHEARPOLL" and "TORVIHEARABORT"; the
  // position divisor is 1.
  explicit PlaybackServerDoc(std::unique_ptr<PlaybackOutput> output);
  ~PlaybackServerDoc() override;

  // A new document has an empty title.
  BOOL OnNewDocument() override;

  // "TORVIHEARSTART": plays "~tvmap.tmp" of the temporary folder.
  virtual void PlayRequest();
  // "TORVIHEAR32": plays the legacy request file.
  void PlayLegacyRequest();
  // "TORVIHEARABORT".
  void AbortPlayback();
  // The abort message from the process `sender`: only its own playback is cut.
  void AbortPlaybackFor(unsigned sender);
  // Every idle pass: the position or the end to the requesters.
  void PollPosition();
  // A window message below the registered range that the output's driver posts; TRUE when it
  // was the output's.
  virtual BOOL OnOutputMessage(UINT message);

  const PlaybackServerProtocol& GetProtocol() const { return protocol_; }

 protected:
  // The main frame's window, where the poll timer and the output's notices go (0 before it).
  static HWND MainWindow();
  PlaybackOutput& Output() { return *output_; }
  PlaybackServerProtocol::RequestResult PlayRequestFile();
  // The process's configuration, made at its first use and deleted with the document.
  LibRegistry* Registry();

 private:
  std::uintptr_t Start(std::uintptr_t id, UINT periodMs) override;
  void Kill(std::uintptr_t id) override;

  std::unique_ptr<PlaybackOutput> output_;
  PlaybackServerProtocol protocol_;
  std::unique_ptr<LibRegistry> registry_;
};
