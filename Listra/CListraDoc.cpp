#include "CListraDoc.h"

#include "CFrameWnd.h"
#include "CListraApp.h"
#include "MciPlaybackOutput.h"
#include "MciWaveOut.h"
#include "MessageBus.h"
#include "RegisteredMessages.h"

CListraDoc::CListraDoc()
    : PlaybackServerDoc(std::make_unique<MciPlaybackOutput>()),
      restart_(torvi::sys::RegisterWindowMessage("TORVIHEARRESTART")) {}

CListraDoc::~CListraDoc() {
  // The player stops before the protocol's output loses it.
  SoundOutput().SetPlayer(nullptr);
  player_.reset();
}

MciPlaybackOutput& CListraDoc::SoundOutput() { return static_cast<MciPlaybackOutput&>(Output()); }

BOOL CListraDoc::OnNewDocument() {
  if (!PlaybackServerDoc::OnNewDocument()) return FALSE;
  if (!player_) {
    player_ = std::make_unique<MciWaveOut>(MainWindow(), 0);
    SoundOutput().SetPlayer(player_.get());
  }
  return TRUE;
}

void CListraDoc::PlayRequest() {
  if (PlayRequestFile() != PlaybackServerProtocol::RequestResult::OutputUnavailable) return;
  // The sound output cannot be opened: another server may do better. The place is free before
  // the programs hear of it, so the first one they start can take it.
  if (auto* app = dynamic_cast<CListraApp*>(CWinApp::GetApp())) app->ReleaseServerMutex();
  torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, restart_, 0, 0);
  if (CWinApp* app = CWinApp::GetApp(); app && app->m_pMainWnd) app->m_pMainWnd->ShowWindow(SW_HIDE);
  PostQuitMessage(0);
}
