/*
 * Joins the playback protocol to the sound card and to the main window's timer. The protocol is
 * built on output_ and on this document as its timer; OnNewDocument later gives output_ its
 * player, and until then every start is refused as an open failure.
 */
#include "CListraDoc.h"

#include "CListraApp.h"
#include "KalimoLib.h"
#include "LegacyPlaybackRequest.h"
#include "MciWaveOut.h"
#include "MessageBus.h"
#include "RegisteredMessages.h"

CListraDoc::CListraDoc()
    : protocol_(output_, *this), restart_(torvi::sys::RegisterWindowMessage("TORVIHEARRESTART")) {
  protocol_.SetPositionDivisor(1);
}

CListraDoc::~CListraDoc() {
  // The player stops before the protocol's output loses it.
  output_.SetPlayer(nullptr);
  player_.reset();
}

BOOL CListraDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  // Later new documents keep the same player, so output_ never points to a replaced one.
  if (!player_) {
    CWinApp* app = CWinApp::GetApp();
    const HWND window = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : 0;
    player_ = std::make_unique<MciWaveOut>(window, 0);
    output_.SetPlayer(player_.get());
  }
  SetTitle("");
  return TRUE;
}

LibRegistry* CListraDoc::Registry() {
  if (!registry_) registry_ = std::make_unique<LibRegistry>("Kalimo");
  return registry_.get();
}

void CListraDoc::PlayRequest() {
  LibFilePath path;
  Registry()->GetTemporaryPath(&path);
  path.SetFileName(PlaybackRequest::kFileName);
  // Only an output that cannot be opened ends the server; after any other result, such as a busy
  // player, it stays and keeps the mutex.
  if (protocol_.PlayRequest(path.GetFullPath()) != PlaybackServerProtocol::RequestResult::OutputUnavailable) return;
  // The sound output cannot be opened: another server may do better. The place is free before
  // the programs hear of it, so the first one they start can take it.
  if (auto* app = dynamic_cast<CListraApp*>(CWinApp::GetApp())) app->ReleaseServerMutex();
  torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, restart_, 0, 0);
  if (CWinApp* app = CWinApp::GetApp(); app && app->m_pMainWnd) app->m_pMainWnd->ShowWindow(SW_HIDE);
  PostQuitMessage(0);
}

void CListraDoc::PlayLegacyRequest() { protocol_.PlayLegacyRequest(LegacyPlaybackRequest::Path()); }

void CListraDoc::AbortPlayback() { protocol_.AbortPlayback(); }

void CListraDoc::PollPosition() { protocol_.PollPosition(); }

// Without a main window no timer can run, and the answer is 0.
std::uintptr_t CListraDoc::Start(std::uintptr_t id, UINT periodMs) {
  CWinApp* app = CWinApp::GetApp();
  if (!app || !app->m_pMainWnd) return 0;
  return app->m_pMainWnd->SetTimer(static_cast<UINT>(id), periodMs);
}

// Does nothing once the main window is gone.
void CListraDoc::Kill(std::uintptr_t id) {
  if (CWinApp* app = CWinApp::GetApp(); app && app->m_pMainWnd) app->m_pMainWnd->KillTimer(static_cast<UINT>(id));
}
