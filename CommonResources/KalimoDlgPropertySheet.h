// The property sheet of a graph (Properties) or of the program's settings (Options, page -1):
// Apply validates the active page, runs every page's OK handler and tells the engine.
#pragma once

#include "CPropertySheet.h"
#include "KalimoEngine.h"

class CDataExchange;

class CDlgKalimoPropertySheet : public CPropertySheet {
  DECLARE_RUNTIME_CLASS(CDlgKalimoPropertySheet, CPropertySheet)

 public:
  CDlgKalimoPropertySheet(const char* caption, KalimoEngine* engine, int page, int row, int column,
                          CWnd* parent = nullptr, int firstPage = 0);
  BOOL OnApplyNow() override;

 private:
  KalimoEngine* engine_;
  int page_, row_, column_;
};

// Float checks of the settings pages, run while saving: a refused pair shows the string messageId
// with the exclamation icon and fails the exchange.
void DDV_FloatLess(CDataExchange* pDX, float a, float b, int messageId);
void DDV_FloatLessEqual(CDataExchange* pDX, float a, float b, int messageId);

// Runs the engine's Properties and Options sheets on these dialogs and the common settings pages.
KalimoEngine::PropertySheetRunner* CommonPropertySheetRunner();
