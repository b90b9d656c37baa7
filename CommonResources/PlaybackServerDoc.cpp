/*
 * Connects the server's messages to the playback protocol, which does the actual work on the
 * output. The document also serves as the protocol's timer: Start and Kill place the poll timer on
 * the main window. Most operations only forward to protocol_.
 */
#include "PlaybackServerDoc.h"

#include "CFrameWnd.h"
#include "CWinApp.h"
#include "KalimoLib.h"
#include "LegacyPlaybackRequest.h"

// protocol_ keeps working with the output and with this document as its timer. output_ is declared
// before protocol_, so it is built first and destroyed last; that order must stay.
PlaybackServerDoc::PlaybackServerDoc(std::unique_ptr<PlaybackOutput> output)
    : output_(std::move(output)), protocol_(*output_, *this) {
  protocol_.SetPositionDivisor(1);
}

PlaybackServerDoc::~PlaybackServerDoc() = default;

BOOL PlaybackServerDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  SetTitle("");
  return TRUE;
}

HWND PlaybackServerDoc::MainWindow() {
  CWinApp* app = CWinApp::GetApp();
  return app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : 0;
}

LibRegistry* PlaybackServerDoc::Registry() {
  if (!registry_) registry_ = std::make_unique<LibRegistry>("Kalimo");
  return registry_.get();
}

PlaybackServerProtocol::RequestResult PlaybackServerDoc::PlayRequestFile() {
  LibFilePath path;
  // The folder comes from the configuration and the name from PlaybackRequest, so requester and
  // server must agree on both.
  Registry()->GetTemporaryPath(&path);
  path.SetFileName(PlaybackRequest::kFileName);
  return protocol_.PlayRequest(path.GetFullPath());
}

void PlaybackServerDoc::PlayRequest() { PlayRequestFile(); }

void PlaybackServerDoc::PlayLegacyRequest() { protocol_.PlayLegacyRequest(LegacyPlaybackRequest::Path()); }

void PlaybackServerDoc::AbortPlayback() { protocol_.AbortPlayback(); }

void PlaybackServerDoc::AbortPlaybackFor(unsigned sender) { protocol_.AbortPlaybackFor(sender); }

void PlaybackServerDoc::PollPosition() { protocol_.PollPosition(); }

BOOL PlaybackServerDoc::OnOutputMessage(UINT) { return FALSE; }

std::uintptr_t PlaybackServerDoc::Start(std::uintptr_t id, UINT periodMs) {
  CWinApp* app = CWinApp::GetApp();
  // Without a main window no timer can be set, and 0 reports that.
  if (!app || !app->m_pMainWnd) return 0;
  return app->m_pMainWnd->SetTimer(static_cast<UINT>(id), periodMs);
}

void PlaybackServerDoc::Kill(std::uintptr_t id) {
  if (CWinApp* app = CWinApp::GetApp(); app && app->m_pMainWnd) app->m_pMainWnd->KillTimer(static_cast<UINT>(id));
}
