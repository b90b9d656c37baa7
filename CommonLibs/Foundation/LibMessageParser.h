// The messages with which a recorder tells the analysis programs that an acquisition ended or
// was aborted, and the handshake through broadcasts by which a second copy of a program finds
// that one already runs and closes. The board recorder and the board playback server create one
// at start and pass every message of their loop to OnMessage first.
#pragma once

#include <vector>

#include "WinTypes.h"
#include "WindowMessage.h"

class LibMessageParser {
 public:
  // Becomes the process's one parser and registers "UVOEOA", "UVOABORTACQ", the probe
  // "TORVIMSG" + application name and the answer (the probe's name + "INUSE").
  explicit LibMessageParser(int unused = 0);
  virtual ~LibMessageParser();
  LibMessageParser(const LibMessageParser&) = delete;
  LibMessageParser& operator=(const LibMessageParser&) = delete;

  // The instance; made (with a warning in the trace) when there is none.
  static LibMessageParser* GetInstance();

  // Broadcast to every top-level window with both parameters 0.
  static void BroadcastEndOfAcquisition();
  static void BroadcastAbortAcquisition();

  // Asks whether another copy of this program runs: broadcasts the probe. Call once the main
  // window is up.
  void ProbeInstance();
  // One step of the handshake: 1 when the message was consumed, 0 when the caller goes on
  // handling it. A copy that finds another one running closes its main window.
  int OnMessage(const MSG* msg);

  // Set while this process waits for the echo of its own broadcast.
  BOOL IsPending() const { return pending_; }

  virtual void Hook1(DWORD value);
  virtual void Hook2(DWORD value);
  virtual void Hook3(DWORD value);

 private:
  BOOL pending_ = FALSE;
  // The probe carries the sender's process id and the answer carries the answering and the
  // probing process ids, so a copy never takes another's probe for its own echo, and two copies
  // started at the same moment, which answer each other, settle who stays: the lower id.
  bool probeInFlight_ = false;
  bool closing_ = false;
  std::vector<DWORD> answered_;
};
