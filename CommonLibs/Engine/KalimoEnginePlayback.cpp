// The engine's side of a playback server: the playback command and its choice of signal and
// range, the request, the playback cursor that follows the server's polls, the time-out when the
// server stays silent, and the start (and restart) of a server.
#include <cfloat>

#include "Clock.h"
#include "DataSignal.h"
#include "DisplayManager.h"
#include "Graph2D.h"
#include "GraphCursor.h"
#include "KalimoEngine.h"
#include "LibFilePath.h"
#include "PlaybackClient.h"
#include "PlaybackRequest.h"
#include "Process.h"
#include "SharedTimeWindow.h"
#include "Trace.h"
#include "UserMessage.h"

PlaybackClient& KalimoEngine::Playback() {
  if (!playback_) playback_ = std::make_unique<PlaybackClient>();
  return *playback_;
}

int KalimoEngine::IsPlaying() const { return playback_ && playback_->IsPlaying() ? 1 : 0; }

GraphCursor* KalimoEngine::GetPlaybackCursor() const {
  // Markers die with the last two-dimensional graph: the pointer is only trusted while the
  // registry still knows it under its serial.
  if (!playCursor_ || !Graph2D::IsMarkerAlive(playCursor_, playCursorSerial_)) return nullptr;
  return playCursor_;
}

void KalimoEngine::DropPlaybackCursor() {
  if (GraphCursor* cursor = GetPlaybackCursor()) {
    cursor->SetShown(FALSE);
    delete cursor;
  }
  playCursor_ = nullptr;
  playCursorSerial_ = 0;
}

// ---- the playback command ----

void KalimoEngine::OnPlayback() {
  if (!view_) return;
  if (IsPlaying()) {
    AbortPlayback();
    return;
  }
  if (!CanStartHearServer()) return;
  PlaybackClient::Candidates candidates;
  float start = 0;
  float end = 0;
  if (Graph2D* selection = Graph2D::GetSelection(start, end)) {
    candidates.selectionSignal = GetGraphSignal(selection);
    candidates.selectionFromMs = start;
    candidates.selectionToMs = end;
  }
  if (DisplayManager* dm = GetDisplayManager()) {
    const int page = dm->GetCurrentPage();
    const int row = dm->GetSelectedRow(page);
    const int column = dm->GetSelectedColumn(page);
    if (row >= 0 && column >= 0) candidates.selectedRowSignal = GetGraphSignal(dm->GetGraph(page, row, column));
  }
  for (int i = 0; i < GetSignalCount(); ++i) candidates.documentSignals.push_back(GetSignalAt(i));
  candidates.windowFromMs = -FLT_MAX;
  candidates.windowToMs = FLT_MAX;
  if (const SharedTimeWindow* window = SharedTimeWindow::Find()) {
    candidates.windowFromMs = window->start;
    candidates.windowToMs = window->end;
  }
  const PlaybackClient::Choice choice = PlaybackClient::Choose(candidates);
  if (!choice.signal) {
    torvi::TraceText("Cannot launch hearing\n");
    return;
  }
  // The engine owns its signals; the choice only points at one of them.
  PlaySignal(const_cast<DataSignal*>(choice.signal), choice.fromMs, choice.toMs);
}

int KalimoEngine::PlaySignal(DataSignal* signal, float fromMs, float toMs) {
  if (IsPlaying()) {
    SetError(7, "hearing system still in use");
    return 0;
  }
  if (!signal) return 0;
  LibFilePath request;
  registry_->GetTemporaryPath(&request);
  request.SetFileName(PlaybackRequest::kFileName);
  switch (Playback().Play(*signal, fromMs, toMs, GetMainWindowHandle(), request.GetFullPath())) {
    case PlaybackClient::PlayResult::Started:
      return OnHearStart();
    case PlaybackClient::PlayResult::Busy:
      SetError(7, "hearing system still in use");
      return 0;
    case PlaybackClient::PlayResult::FileFailed:
      SetError(7, "could not create hearing temporary file");
      return 0;
    case PlaybackClient::PlayResult::EmptyRange:
      break;
  }
  torvi::TraceFormat("PlaySignal : nothing to play between %g and %g ms\n", static_cast<double>(fromMs),
                     static_cast<double>(toMs));
  return 0;
}

int KalimoEngine::AbortPlayback() { return playback_ ? playback_->Abort() : 0; }

// ---- the server's answers ----

int KalimoEngine::OnHearStart() {
  if (!GetPlaybackCursor()) {
    playCursor_ = new GraphCursor(Playback().StartMs(), "ms");
    playCursorSerial_ = playCursor_->GetSerial();
  }
  return 1;
}

int KalimoEngine::OnHearPoll(float ms) {
  if (GraphCursor* cursor = GetPlaybackCursor()) cursor->SetX(ms);
  return 1;
}

int KalimoEngine::OnHearStop(int) {
  if (!hearTimedOut_) DropPlaybackCursor();
  Playback().Stopped();
  return 1;
}

void KalimoEngine::CheckPlaybackIdle() {
  if (!playback_) return;
  if (playback_->CheckTimeout()) {
    SetError(7, "hear server is down");
    // The program learns that nothing plays, as from the server's own refusal, so that its
    // playing state (a pushed Play button) is released; the user learns why.
    // The cursor stays where the last poll put it; the next playback goes on using it.
    hearTimedOut_ = true;
    OnHearStop(-1);
    hearTimedOut_ = false;
    const std::string text = "The playback server stopped answering: the playback has ended.";
    torvi::TraceFormat("%s\n", text.c_str());
    torvi::ShowUserMessage(text, GetProgramTitle(), torvi::MB_OK | torvi::MB_ICONEXCLAMATION);
  }
  if (playback_->RestartDue()) LaunchHearServer();
}

void KalimoEngine::ReportPlaybackRefused() {
  LibFilePath path;
  registry_->GetListenerPath(&path);
  const std::string text = "Nothing was played: the playback server \"" + torvi::sys::ExecutableName(path.GetFullPath()) +
                           "\" could not play it (its output cannot be opened, or another program's playback took "
                           "its place).";
  torvi::TraceFormat("%s\n", text.c_str());
  torvi::ShowUserMessage(text, GetProgramTitle(), torvi::MB_OK | torvi::MB_ICONEXCLAMATION);
}

// ---- the playback server ----

int KalimoEngine::LaunchHearServer() {
  if (IsUnattended()) return 0;
  // The server answers this program's requests and broadcasts: the program must be addressable.
  GetMainWindowHandle();
  LibFilePath path;
  registry_->GetListenerPath(&path);
  const std::string full = path.GetFullPath();
  const int error = Playback().LaunchServer(full);
  if (error != 0) {
    SetError(5, "unable to lauch hear server (%s), %d", full.c_str(), error);
    return 0;
  }
  return 1;
}

void KalimoEngine::RestartHearServer() {
  // Every program hears the request: a random wait spreads their starts, and the first server
  // to start holds the mutex so that the others start nothing.
  const unsigned delay = Playback().ScheduleRestart();
  torvi::SleepMs(delay);
  if (Playback().RestartDue()) LaunchHearServer();
}
