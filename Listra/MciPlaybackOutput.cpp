#include "MciPlaybackOutput.h"

#include <new>

#include "MciWaveOut.h"
#include "Trace.h"

PlaybackOutput::StartResult MciPlaybackOutput::Start(std::uint32_t rate, const short* samples, std::uint32_t count) {
  if (player_ == nullptr) return StartResult::OpenFailed;
  // The player holds one device and is never opened over a playback that runs.
  if (player_->IsPlaying()) return StartResult::Busy;
  if (player_->Open(rate) != 0) return StartResult::OpenFailed;
  int written = -1;
  try {
    written = player_->Write(static_cast<long>(count), samples);
  } catch (const std::bad_alloc&) {
    torvi::TraceText("MciPlaybackOutput::Start, N.E.M\n");  // the stereo copy does not fit
  }
  if (written != 0) {
    // A refused write leaves nothing playing: the request ends as an abort, not as a success.
    player_->Reset();
    player_->Close();
    return StartResult::WriteFailed;
  }
  return StartResult::Playing;
}

long MciPlaybackOutput::Position() {
  if (player_ == nullptr) return kEnded;
  long position = -1;
  if (player_->GetPosition(&position) != 0) return kFailed;  // the device was lost
  return position < 0 ? kEnded : position;
}

void MciPlaybackOutput::Abort() {
  if (player_ == nullptr) return;
  player_->Reset();
  player_->Close();
}
