/*
 * Plays requests that arrive as files and posts progress and the end back to the window that
 * asked. PlayRequest and PlayLegacyRequest read a file, delete it, convert its samples and start
 * the output; they then keep the request's header in current_ or legacy_ and start the poll timer.
 * PollPosition asks the output for its position and answers whichever requester is on record. Both
 * kinds share one output and one timer. A non-zero window marks a request as on record, so
 * clearing the record after its end message prevents a second one.
 */
#include "PlaybackServerProtocol.h"

#include "FileIo.h"
#include "MessageBus.h"
#include "RegisteredMessages.h"
#include "Trace.h"
#include "WindowHandles.h"

namespace {

// Ordinary window messages are numbered below the registered ones, so a legacy request that names
// one as its reply fails this test.
bool IsRegisteredMessage(UINT message) { return message >= torvi::sys::kFirstRegisteredMessage; }

}  // namespace

PlaybackServerProtocol::PlaybackServerProtocol(PlaybackOutput& output, PlaybackTimer& timer)
    : output_(output),
      timer_(timer),
      start_(torvi::sys::RegisterWindowMessage("TORVIHEARSTART")),
      stop_(torvi::sys::RegisterWindowMessage("TORVIHEARSTOP")),
      poll_(torvi::sys::RegisterWindowMessage("TORVIHEARPOLL")),
      abort_(torvi::sys::RegisterWindowMessage("TORVIHEARABORT")) {}

void PlaybackServerProtocol::Reply(HWND window, UINT message, LPARAM value) const {
  // Window 0 means nobody is waiting, so callers can reply to current_ without first checking that
  // a request is current.
  if (window != 0) torvi::sys::MessageBus::PostMessage(window, message, 0, value);
}

void PlaybackServerProtocol::StartTimer() {
  // A timer already running is kept. When Start fails, timerId_ stays 0 and the next request tries
  // again.
  if (timerId_ == 0) timerId_ = timer_.Start(kPollTimerId, kPollPeriodMs);
}

void PlaybackServerProtocol::KillTimer() {
  if (timerId_ == 0) return;
  timer_.Kill(timerId_);
  timerId_ = 0;
}

PlaybackServerProtocol::RequestResult PlaybackServerProtocol::PlayRequest(const std::string& path) {
  PlaybackRequest request;
  const bool complete = request.Read(path);
  // Removed whether or not it could be read, so the same request is not played twice.
  torvi::io::Remove(path);
  if (!complete && request.window == 0) {
    // Nothing tells who asked: the current request ends as refused, as an abort does.
    torvi::TraceFormat("PlayRequest : cannot read %s\n", path.c_str());
    AbortPlayback();
    return RequestResult::Refused;
  }
  // The output is never opened over a running playback: the request that was current ends now,
  // with its one STOP.
  Reply(current_.window, stop_, -1);
  current_ = request;
  // Only the header is needed for later replies; the samples to play are in `request`.
  current_.samples.clear();
  if (!complete) {
    // A file shorter than its count: nothing stale is played, and the requester hears at once.
    torvi::TraceFormat("PlayRequest : %s holds fewer samples than its header says\n", path.c_str());
    // current_ already holds the new request, so this STOP -1 goes to its window and not to the
    // previous one.
    AbortPlayback();
    return RequestResult::Refused;
  }
  ConvertTwelveBitSamples(request.samples.data(), request.samples.size(), request.zeroCode);
  switch (output_.Start(request.samplingRate, request.samples.data(), static_cast<std::uint32_t>(request.samples.size()))) {
    case PlaybackOutput::StartResult::Playing:
      StartTimer();
      return RequestResult::Playing;
    case PlaybackOutput::StartResult::OpenFailed:
      AbortPlayback();
      return RequestResult::OutputUnavailable;
    // Busy means an earlier playback still holds the output. The abort below stops that playback
    // too, and the new requester gets STOP -1.
    case PlaybackOutput::StartResult::Busy:
    case PlaybackOutput::StartResult::WriteFailed:
      break;
  }
  AbortPlayback();
  return RequestResult::Refused;
}

void PlaybackServerProtocol::PlayLegacyRequest(const std::string& path) {
  LegacyPlaybackRequest request;
  const bool complete = request.Read(path);
  if (!torvi::io::Exists(path)) return;  // no request: nothing to do
  // Deleted before the checks below, so a request that is ignored does not come back.
  torvi::io::Remove(path);
  if (request.window == 0 && !complete) {
    torvi::TraceFormat("PlayLegacyRequest : cannot read %s\n", path.c_str());
    return;
  }
  // Its numbers come from a file anyone could have written: only registered messages go back,
  // and never to every window at once.
  if (!IsRegisteredMessage(request.endMessage) || !IsRegisteredMessage(request.positionMessage) ||
      request.window == HWND_BROADCAST || request.window == 0) {
    torvi::TraceFormat("PlayLegacyRequest : request ignored (window %u, messages %u and %u)\n", request.window,
                       request.endMessage, request.positionMessage);
    return;
  }
  if (!complete) {
    torvi::TraceFormat("PlayLegacyRequest : %s holds fewer samples than its header says\n", path.c_str());
    Reply(request.window, request.endMessage, 0);
    return;
  }
  ConvertTwelveBitSamples(request.samples.data(), request.samples.size(), request.zeroCode);
  output_.Start(request.samplingRate, request.samples.data(), static_cast<std::uint32_t>(request.samples.size()));
  // PollPosition needs only the window and the two message numbers from legacy_.
  request.samples.clear();
  legacy_ = std::move(request);
  StartTimer();
}

void PlaybackServerProtocol::AbortPlayback() {
  output_.Abort();
  // Must come before current_ is cleared, which would lose the window to answer.
  Reply(current_.window, stop_, -1);
  current_ = PlaybackRequest();
  KillTimer();
}

void PlaybackServerProtocol::AbortPlaybackFor(unsigned sender) {
  if (current_.window != 0 && !torvi::sys::WindowOwnerOrClosed(current_.window, sender)) {
    torvi::TraceFormat("PlaybackServerProtocol : an abort from process %u left another program's playback\n", sender);
    return;
  }
  AbortPlayback();
}

void PlaybackServerProtocol::PollPosition() {
  if (legacy_.window != 0) {
    const long position = output_.Position();
    // kEnded (-1) and kFailed (-2) both land here; the legacy end message carries 0 for either.
    if (position < 0) {
      Reply(legacy_.window, legacy_.endMessage, 0);
      legacy_ = LegacyPlaybackRequest();
      KillTimer();
    } else {
      Reply(legacy_.window, legacy_.positionMessage, position);
    }
  }
  if (current_.window != 0) {
    const long position = output_.Position();
    if (position < 0) {
      Reply(current_.window, stop_, position == PlaybackOutput::kFailed ? -1 : 0);
      current_ = PlaybackRequest();
      KillTimer();
    } else {
      // With a divisor of 2, position 44100 is posted as 22050. SetPositionDivisor turns 0 into 1,
      // so the division is always defined.
      Reply(current_.window, poll_, static_cast<LPARAM>(static_cast<std::uint32_t>(position) / divisor_));
    }
  }
}
