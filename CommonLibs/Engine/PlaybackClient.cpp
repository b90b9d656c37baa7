/*
 * Has a separate server process play a stretch of a signal, by writing a request file and then
 * broadcasting registered messages. Play records the start, duration, rate and time that
 * PositionMs and CheckTimeout later work from. LaunchServer leaves the process id that
 * WaitForServer reads, and ScheduleRestart sets the deadline that RestartDue polls.
 */
#include "PlaybackClient.h"

#include <algorithm>
#include <random>

#include "Clock.h"
#include "DataSignal.h"
#include "MessageBus.h"
#include "NamedMutex.h"
#include "PlaybackRequest.h"
#include "Process.h"
#include "RegisteredMessages.h"
#include "WindowHandles.h"

using torvi::sys::RegisterWindowMessage;

PlaybackClient::PlayResult PlaybackClient::Play(const DataSignal& signal, float fromMs, float toMs, HWND window,
                                                const std::string& requestPath) {
  if (playing_) return PlayResult::Busy;
  const unsigned count = signal.GetSampleCount();
  const short* samples = signal.GetData();
  const float from = std::max(fromMs, 0.0f);
  const float to = std::min(toMs, signal.GetDuration());
  // Written as a negation so that a NaN bound is refused too.
  if (!samples || count == 0 || !(to > from)) return PlayResult::EmptyRange;
  const unsigned first = std::min(signal.MsToIndex(from), count);
  const unsigned last = std::min(signal.MsToIndex(to), count);
  // Two different times can still fall on the same sample index.
  if (last <= first) return PlayResult::EmptyRange;
  if (!PlaybackRequest::Write(requestPath, window, signal.GetZero(), signal.GetSamplingRate(), samples + first,
                              last - first)) {
    return PlayResult::FileFailed;
  }
  startMs_ = from;
  durationMs_ = to - from;
  rate_ = signal.GetSamplingRate();
  // The message carries no data, so the request file must be complete before it goes out.
  torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, RegisterWindowMessage("TORVIHEARSTART"), 0, 0);
  playing_ = true;
  abortAsked_ = false;
  heard_ = false;
  startTime_ = torvi::TickCountMs();
  return PlayResult::Started;
}

int PlaybackClient::Abort() {
  if (!playing_) return 0;
  torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, RegisterWindowMessage("TORVIHEARABORT"), 0, 0);
  // Lets Refused tell a stop this client asked for from one it did not.
  abortAsked_ = true;
  return 1;
}

float PlaybackClient::PositionMs(std::int32_t samplesPlayed) const {
  if (rate_ == 0) return startMs_;
  // 22050 samples at a rate of 44100 are 500 ms; with a start of 250 the cursor stands at 750.
  return static_cast<float>(static_cast<double>(samplesPlayed) * 1000.0 / rate_) + startMs_;
}

bool PlaybackClient::CheckTimeout() {
  if (!playing_) return false;
  // Unsigned subtraction stays right when the tick counter wraps. A 2000 ms stretch times out once
  // more than 7000 ms have passed.
  const std::uint32_t elapsed = torvi::TickCountMs() - startTime_;
  if (static_cast<double>(elapsed) <= static_cast<double>(durationMs_) + kTimeoutMarginMs) return false;
  playing_ = false;
  return true;
}

bool PlaybackClient::ServerRuns() { return torvi::sys::NamedMutex::Open("TORVIHEARMUTEX") != nullptr; }

int PlaybackClient::LaunchServer(const std::string& path) {
  serverLaunched_ = true;
  serverPid_ = 0;
  // The process id stays 0 here, which tells WaitForServer that the server was started elsewhere.
  if (ServerRuns()) return 0;
  // The path is quoted below, so a quote inside it would end the argument early.
  if (path.empty() || path.find('"') != std::string::npos) return 2;
  return torvi::sys::StartProgram(path, "\"" + path + "\"", {}, &serverPid_);
}

bool PlaybackClient::WaitForServer(unsigned timeoutMs) {
  // Started by someone else: that server has been up for a while.
  if (serverPid_ <= 0) return ServerRuns();
  // A second server gives way to the first at once.
  return torvi::sys::WaitForProcessWindow(serverPid_, timeoutMs);
}

unsigned PlaybackClient::ScheduleRestart() {
  static std::minstd_rand random(std::random_device{}());
  // The remainder runs from 0 to 300, giving a delay of 500 to 800 ms.
  const unsigned delay = 500 + static_cast<unsigned>(random() % 301);
  restartPending_ = true;
  restartAt_ = torvi::TickCountMs() + delay;
  return delay;
}

bool PlaybackClient::RestartDue() {
  // The signed difference keeps the order right across a counter wrap: a deadline of 0x10 seen at
  // 0xFFFFFFF0 gives -32, not yet due.
  if (!restartPending_ || static_cast<std::int32_t>(torvi::TickCountMs() - restartAt_) < 0) return false;
  restartPending_ = false;
  return true;
}

bool PlaybackClient::IsPlayable(const DataSignal* signal) {
  if (!signal) return false;
  const FOURCC type = signal->GetType();
  return type == FourCC("wave") || type == FourCC("wav2") || type == FourCC("glo ");
}

PlaybackClient::Choice PlaybackClient::Choose(const Candidates& candidates) {
  if (IsPlayable(candidates.selectionSignal)) {
    return {candidates.selectionSignal, candidates.selectionFromMs, candidates.selectionToMs};
  }
  // An unplayable selected row does not end the choice; the document's signals are tried next.
  if (candidates.selectedRowSignal) {
    if (IsPlayable(candidates.selectedRowSignal)) {
      return {candidates.selectedRowSignal, candidates.windowFromMs, candidates.windowToMs};
    }
  }
  // Type is the outer loop, so a "wave" late in the list wins over an earlier "wav2".
  for (FOURCC type : {FourCC("wave"), FourCC("wav2"), FourCC("glo ")}) {
    for (const DataSignal* signal : candidates.documentSignals) {
      if (signal && signal->GetType() == type) return {signal, candidates.windowFromMs, candidates.windowToMs};
    }
  }
  return {};
}
