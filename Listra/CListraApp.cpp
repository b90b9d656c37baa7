#include "CListraApp.h"

#include "CListraDoc.h"
#include "CListraView.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"

CListraApp::CListraApp() : PlaybackServerApp("Listra") {}

CSingleDocTemplate* CListraApp::MakeDocTemplate() {
  return new CSingleDocTemplate(
      128, [] { return new CListraDoc(); }, [] { return new CMainFrame(); }, [] { return new CListraView(); });
}

CListraDoc* CListraApp::GetActiveDocument() const { return dynamic_cast<CListraDoc*>(GetServerDocument()); }

BOOL CListraApp::OnManagerInstall() {
  PostQuitMessage(0);
  return FALSE;
}
