/*
 * Adds a single-instance message parser and the board's document, frame and view to the common
 * playback server application.
 */
#include "CAudivoApp.h"

#include "CAudivoDoc.h"
#include "CAudivoView.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "KalimoLib.h"

CAudivoApp::CAudivoApp() : PlaybackServerApp("Audivo") {}

CAudivoApp::~CAudivoApp() = default;

BOOL CAudivoApp::InitInstance() {
  if (!PlaybackServerApp::InitInstance()) return FALSE;
  parser_ = std::make_unique<LibMessageParser>();
  parser_->ProbeInstance();
  return TRUE;
}

BOOL CAudivoApp::PreTranslateMessage(MSG* msg) {
  // The parser is made after the base start-up, so a message that arrives earlier goes straight to
  // the base class.
  if (parser_ && parser_->OnMessage(msg)) return TRUE;
  return PlaybackServerApp::PreTranslateMessage(msg);
}

CSingleDocTemplate* CAudivoApp::MakeDocTemplate() {
  return new CSingleDocTemplate(
      128, [] { return new CAudivoDoc(); }, [] { return new CMainFrame(); }, [] { return new CAudivoView(); });
}

// Null when the server document is absent or of another class.
CAudivoDoc* CAudivoApp::GetActiveDocument() const { return dynamic_cast<CAudivoDoc*>(GetServerDocument()); }

BOOL CAudivoApp::OnManagerInstall() {
  PostQuitMessage(-1);
  return TRUE;
}
