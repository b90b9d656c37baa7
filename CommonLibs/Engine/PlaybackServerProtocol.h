// What both playback servers (sound card and acquisition board) do with the analysis programs'
// requests: read "~tvmap.tmp" or the legacy request, play it on the server's output, poll the
// position from the idle handler (kept alive by the 50 ms timer 0xCAFE) and answer each request
// with "TORVIHEARPOLL" and exactly one "TORVIHEARSTOP" (0 finished, -1 aborted or refused).
#pragma once

#include <cstdint>
#include <string>

#include "LegacyPlaybackRequest.h"
#include "PlaybackRequest.h"
#include "WindowMessage.h"

// The output a server plays on. Never opened twice: a start while it plays is refused.
class PlaybackOutput {
 public:
  enum class StartResult { Playing, Busy, OpenFailed, WriteFailed };
  virtual ~PlaybackOutput() = default;
  // Opens at the rate and queues the samples, played on both sides.
  virtual StartResult Start(std::uint32_t rate, const short* samples, std::uint32_t count) = 0;
  // Samples played so far; kEnded once everything has played (the output is then closed);
  // kFailed when the output was lost (also closed).
  static constexpr long kEnded = -1;
  static constexpr long kFailed = -2;
  virtual long Position() = 0;
  // Stops at once and closes.
  virtual void Abort() = 0;
};

// The poll timer on the server's main window.
class PlaybackTimer {
 public:
  virtual ~PlaybackTimer() = default;
  // The identifier the system gives, 0 on failure.
  virtual std::uintptr_t Start(std::uintptr_t id, UINT periodMs) = 0;
  virtual void Kill(std::uintptr_t id) = 0;
};

class PlaybackServerProtocol {
 public:
  static constexpr std::uintptr_t kPollTimerId = 0xCAFE;
  static constexpr UINT kPollPeriodMs = 50;

  // Registers "TORVIHEARSTART", "TORVIHEARSTOP", "TORVIHEARPOLL" and "TORVIHEARABORT".
  PlaybackServerProtocol(PlaybackOutput& output, PlaybackTimer& timer);

  enum class RequestResult { Playing, Refused, OutputUnavailable };
  // Plays the request file at `path` (then deletes it). OutputUnavailable when the output could
  // not be opened: the requester has had its STOP -1 and the server should give up its place.
  RequestResult PlayRequest(const std::string& path);
  // Plays the legacy request file at `path` (then deletes it); an unreadable or unsafe one is
  // ignored with a trace.
  void PlayLegacyRequest(const std::string& path);
  // Stops the output; STOP -1 to the current request's window (none when no request is current).
  void AbortPlayback();
  // "TORVIHEARABORT" from the process `sender`: every program broadcasts it, so it aborts the
  // current request only when that request is the sender's own (or its window is gone); a
  // program aborting its playback as it ends never cuts another program's.
  void AbortPlaybackFor(unsigned sender);
  // One idle pass: position or end to the legacy requester, then POLL or STOP to the requester.
  void PollPosition();

  UINT StartMessage() const { return start_; }
  UINT StopMessage() const { return stop_; }
  UINT PollMessage() const { return poll_; }
  UINT AbortMessage() const { return abort_; }
  HWND CurrentWindow() const { return current_.window; }
  HWND LegacyWindow() const { return legacy_.window; }
  bool IsTimerRunning() const { return timerId_ != 0; }
  void SetPositionDivisor(std::uint32_t divisor) { divisor_ = divisor ? divisor : 1; }

 private:
  void StartTimer();
  void KillTimer();
  void Reply(HWND window, UINT message, LPARAM value) const;

  PlaybackOutput& output_;
  PlaybackTimer& timer_;
  UINT start_, stop_, poll_, abort_;
  PlaybackRequest current_;
  LegacyPlaybackRequest legacy_;
  std::uint32_t divisor_ = 1;
  std::uintptr_t timerId_ = 0;
};
