// The analysis program's side of a playback server: the request (the request file, then
// "TORVIHEARSTART"), the abort, the position of the playback cursor from the server's polls, the
// time-out when the server stays silent, the start of a server and its restart on request.
//
// States: idle until Play wrote a request; playing until "TORVIHEARSTOP" (Stopped) or the
// time-out (the signal's duration plus 5000 ms after the request).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "WindowMessage.h"

class DataSignal;

class PlaybackClient {
 public:
  static constexpr unsigned kTimeoutMarginMs = 5000;

  enum class PlayResult { Started, Busy, EmptyRange, FileFailed };

  // Writes the request for the stretch of the signal between fromMs and toMs, clamped to the
  // signal (an unset end, +-FLT_MAX, means the signal's end), into `requestPath`, broadcasts
  // "TORVIHEARSTART" and starts playing. An empty stretch writes no file and broadcasts nothing.
  PlayResult Play(const DataSignal& signal, float fromMs, float toMs, HWND window, const std::string& requestPath);
  // Broadcasts "TORVIHEARABORT" while playing (answers 1); the state is left to the server's stop.
  int Abort();
  // The cursor position of a poll: samples played x 1000 / rate + start.
  float PositionMs(std::int32_t samplesPlayed) const;
  // "TORVIHEARSTOP" arrived.
  void Stopped() { playing_ = false; }
  // A poll of the server arrived: something is being played.
  void Heard() { heard_ = true; }
  // Whether a stop with that status ends a request the server refused: an abort (-1) this
  // client did not ask for, before the server reported playing anything (its output could not
  // be opened, or another program's request took the server first).
  bool Refused(int status) const { return playing_ && status == -1 && !abortAsked_ && !heard_; }
  // Run from the idle pass while playing: true once, when the server stayed silent too long
  // (the client is then idle).
  bool CheckTimeout();

  bool IsPlaying() const { return playing_; }
  float StartMs() const { return startMs_; }
  float DurationMs() const { return durationMs_; }
  std::uint32_t SamplingRate() const { return rate_; }

  // Whether a playback server runs ("TORVIHEARMUTEX" exists); the test handle is closed at once.
  static bool ServerRuns();
  // Starts the server at `path` without arguments unless one runs; answers 0 or the system error
  // number. Marks the server launched in every case.
  int LaunchServer(const std::string& path);
  bool IsServerLaunched() const { return serverLaunched_; }
  // Waits up to `timeoutMs` until the server this client started has a window, so that a request
  // broadcast now reaches it. True at once when the start found another server in place; false
  // when the server ended or stayed without a window.
  bool WaitForServer(unsigned timeoutMs);
  // "TORVIHEARRESTART" arrived: the restart is due after 500 ms plus up to 300 ms at random (so
  // that the programs do not all start a server at once). Answers the delay.
  unsigned ScheduleRestart();
  // True once, when a scheduled restart is due.
  bool RestartDue();

  // The stretch the playback command plays: the selection's signal over the selection, else the
  // selected row's signal over the visible window, else the first speech or EGG signal (in the
  // order "wave", "wav2", "glo ") of the document over the visible window. Only speech and EGG
  // signals are played; null signal when none applies.
  struct Choice {
    const DataSignal* signal = nullptr;
    float fromMs = 0;
    float toMs = 0;
  };
  struct Candidates {
    const DataSignal* selectionSignal = nullptr;  // the signal of the graph holding the selection
    float selectionFromMs = 0, selectionToMs = 0;
    const DataSignal* selectedRowSignal = nullptr;
    std::vector<const DataSignal*> documentSignals;  // the last take
    float windowFromMs = 0, windowToMs = 0;
  };
  static Choice Choose(const Candidates& candidates);
  static bool IsPlayable(const DataSignal* signal);

 private:
  bool playing_ = false;
  bool abortAsked_ = false;
  bool heard_ = false;
  bool serverLaunched_ = false;
  int serverPid_ = 0;
  float startMs_ = 0;
  float durationMs_ = 0;
  std::uint32_t rate_ = 0;
  std::uint32_t startTime_ = 0;
  bool restartPending_ = false;
  std::uint32_t restartAt_ = 0;
};
