/*
 * Runs the Properties and Options sheets and carries their changes to the engine. The engine
 * reaches the dialogs through the runner at the end: it creates a sheet, adds pages bound to a
 * graph or to a settings record, shows the sheet and deletes it. On Apply the pages store their
 * values first, and only then is the engine notified.
 */
#include "KalimoDlgPropertySheet.h"

#include "CPropertyPage.h"
#include "DataExchange.h"
#include "KalimoDialog.h"
#include "KalimoDlgSettingsDistrib.h"
#include "KalimoDlgSettingsScale.h"

// A negative firstPage becomes 0 before the cast, which would otherwise turn it into a huge page
// number.
CDlgKalimoPropertySheet::CDlgKalimoPropertySheet(const char* caption, KalimoEngine* engine, int page, int row,
                                                 int column, CWnd* parent, int firstPage)
    : CPropertySheet(caption, parent, static_cast<UINT>(firstPage > 0 ? firstPage : 0)),
      engine_(engine),
      page_(page),
      row_(row),
      column_(column) {}

BOOL CDlgKalimoPropertySheet::OnApplyNow() {
  // A refused value stops here, so it never reaches the graphs or the engine.
  if (!ValidateActivePage()) return FALSE;
  // Runs for all pages, not just the active one, because the engine call below expects every
  // page's values to be stored.
  for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->OnOK();
  if (engine_ != nullptr) {
    if (page_ == -1) engine_->OnOptionsApply();
    else engine_->OnPropertiesApply(page_, row_, column_);
  }
  return TRUE;
}

namespace {
// Tests only while saving and only if no earlier check has failed, so one faulty entry brings up
// one message.
void FloatCheck(CDataExchange* pDX, bool holds, int messageId) {
  if (pDX->Failed() || !pDX->m_bSaveAndValidate || holds) return;
  torvi::ui::ShowValidationMessage(CommonString(static_cast<UINT>(messageId)));
  pDX->Fail();
}
}  // namespace

// Equal values are refused: 5 and 5 fail here but pass DDV_FloatLessEqual.
void DDV_FloatLess(CDataExchange* pDX, float a, float b, int messageId) { FloatCheck(pDX, a < b, messageId); }

void DDV_FloatLessEqual(CDataExchange* pDX, float a, float b, int messageId) { FloatCheck(pDX, a <= b, messageId); }

namespace {

class CommonSheetRunner : public KalimoEngine::PropertySheetRunner {
 public:
  // The sheet is allocated here and released by DeleteSheet, so it survives ShowSheet and can
  // still be read after closing.
  CDlgKalimoPropertySheet* CreateSheet(const char* caption, KalimoEngine* engine, int page, int row, int column,
                                       CWnd* parent) override {
    return new CDlgKalimoPropertySheet(caption, engine, page, row, column, parent);
  }
  CPropertyPage* AddScalePage(CDlgKalimoPropertySheet* sheet, Graph2D* graph, int captionId) override {
    auto* page = new CKalimoDlgSettingsScale(graph, captionId);
    sheet->AddPage(page);
    return page;
  }
  CPropertyPage* AddScalePage(CDlgKalimoPropertySheet* sheet, ChannelScale* record, int captionId) override {
    auto* page = new CKalimoDlgSettingsScale(record, captionId);
    sheet->AddPage(page);
    return page;
  }
  CPropertyPage* AddDistribPage(CDlgKalimoPropertySheet* sheet, Graph2D* graph, int captionId) override {
    auto* page = new CKalimoDlgSettingsDistrib(graph, captionId);
    sheet->AddPage(page);
    return page;
  }
  CPropertyPage* AddDistribPage(CDlgKalimoPropertySheet* sheet, DistribSettings* record, int captionId) override {
    auto* page = new CKalimoDlgSettingsDistrib(record, captionId);
    sheet->AddPage(page);
    return page;
  }
  int ShowSheet(CDlgKalimoPropertySheet* sheet) override { return sheet->DoModal(); }
  void DeleteSheet(CDlgKalimoPropertySheet* sheet) override { delete sheet; }
};

}  // namespace

// The runner has no state and lives until the program ends; the engine may keep the pointer but
// must not delete it.
KalimoEngine::PropertySheetRunner* CommonPropertySheetRunner() {
  static CommonSheetRunner runner;
  return &runner;
}
