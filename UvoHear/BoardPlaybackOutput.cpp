/*
 * Plays a request through the acquisition board: Start configures and starts one output, and
 * Position is then polled until it gives kEnded. Without a board, Start fails, Position reports
 * the end and Abort does nothing.
 */
#include "BoardPlaybackOutput.h"

#include "CFrameWnd.h"
#include "CWinApp.h"
#include "DTBoard.h"

PlaybackOutput::StartResult BoardPlaybackOutput::Start(std::uint32_t rate, const short* samples, std::uint32_t count) {
  if (board_ == nullptr || !board_->IsPresent()) return StartResult::OpenFailed;
  CWinApp* app = CWinApp::GetApp();
  // Without a main window the driver gets handle 0.
  const HWND window = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : 0;
  // The driver copies the samples into its own buffer; it refuses while an output runs.
  if (board_->ConfigureOutput(window, static_cast<double>(rate), static_cast<long>(count), samples, nullptr) == 0) {
    return StartResult::Busy;
  }
  board_->StartOutput();
  return StartResult::Playing;
}

long BoardPlaybackOutput::Position() {
  if (board_ == nullptr) return kEnded;
  const int position = board_->GetOutputPosition();
  // Every negative position becomes kEnded.
  return position < 0 ? kEnded : position;
}

void BoardPlaybackOutput::Abort() {
  if (board_ != nullptr) board_->AbortOutput();
}
