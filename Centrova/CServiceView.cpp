/*
 * Shows the four services as icons and opens the one selected. An item's index is its Service
 * value, so the selection passes to OpenService unchanged. The dialogs are modal and their results
 * are handled before OpenService returns, whereas the browser is a separate program of which only
 * a failed start is reported.
 */
#include "CServiceView.h"

#include "CDocument.h"
#include "CFrameWnd.h"
#include "CView.h"
#include "CentrovaText.h"
#include "DlgPatientInfo.h"
#include "DlgPropSheetSystem.h"
#include "DlgSession.h"
#include "LibPatientInfo.h"
#include "LibRegistry.h"
#include "Process.h"
#include "Trace.h"

namespace centrova {

namespace {

constexpr int kIconSize = 32;
// An icon's place here is the image number used in kItems: 17020 is 0, 17023 is 1, 17021 is 2 and
// 17022 is 3. The sessions item, with image 3, therefore shows 17022.
constexpr UINT kServiceIcons[] = {17020, 17023, 17021, 17022};

// The text is the label itself when the id is 0, otherwise the fallback for an id whose string is
// empty.
struct ServiceItem {
  UINT textId;  // 0: the text below
  const char* text;
  int image;
};

// The rows must keep the order of the Service enumeration; the image numbers need not follow it.
constexpr ServiceItem kItems[] = {
    {0, "Kalimo", 0},
    {17301, "Patient Information", 1},
    {17302, "Recording Session Manager", 3},
    {17303, "Files Manager", 2},
};

std::string ItemText(const ServiceItem& item) {
  if (item.textId == 0) return item.text;
  const std::string text = LoadText(item.textId);
  return text.empty() ? item.text : text;
}

}  // namespace

CServiceView::CServiceView() = default;
CServiceView::~CServiceView() = default;

void CServiceView::OnInitialUpdate() {
  // The image list doubles as the mark that the pane is filled, so a second update adds no items.
  if (!images_.IsCreated()) {
    images_.Create(kIconSize, kIconSize, RGB(255, 255, 255));
    for (const UINT icon : kServiceIcons) {
      torvi::ui::IconPicture picture = torvi::ui::IconPicture::FromOwnResource(icon, kIconSize);
      // A missing icon still takes its place as a blank, or the later image numbers would shift.
      images_.Add(picture.IsNull() ? torvi::ui::IconPicture::Blank(kIconSize) : picture);
    }
    SetImageList(&images_, LVSIL_NORMAL);
    for (int i = 0; i < static_cast<int>(std::size(kItems)); ++i) InsertItem(i, ItemText(kItems[i]).c_str(), kItems[i].image);
  }
  CListView::OnInitialUpdate();
}

// Only the recorded item's own deselection clears the selection, so the old item's notice may come
// before or after the new item's.
void CServiceView::OnItemChanged(int item, UINT newState, UINT oldState) {
  if (newState & LVIS_SELECTED) {
    selected_ = item;
  } else if ((oldState & LVIS_SELECTED) && item == selected_) {
    selected_ = -1;
  }
}

void CServiceView::OnDblClk() { OpenSelected(); }

void CServiceView::OnReturn() { OpenSelected(); }

void CServiceView::OpenSelected() {
  if (selected_ >= 0) OpenService(selected_);
}

void CServiceView::OpenService(int service) {
  CFrameWnd* frame = GetParentFrame();
  LibRegistry* registry = LibRegistry::GetInstance();
  switch (service) {
    case kSystem: {
      CDlgPropSheetSystem sheet("KALIMO");
      sheet.DoModal();
      break;
    }
    case kPatient: {
      LibPatientInfo patient;
      registry->GetSessionPatient(nullptr, &patient);
      CDlgPatientInfo dialog(&patient);
      // The dialog works on a local patient; the registry is written only on OK, so Cancel drops
      // the edits.
      if (dialog.DoModal() == IDOK) registry->SetSessionPatient(nullptr, &patient);
      break;
    }
    case kSessions: {
      CDlgSession dialog;
      dialog.DoModal();
      // Whatever the answer: a session may have been made current, or deleted.
      auto* view = frame != nullptr ? dynamic_cast<CView*>(frame->GetActiveView()) : nullptr;
      // Without an active view or a document there is no title to renew, and the step is skipped.
      if (view != nullptr && view->GetDocument() != nullptr) {
        const char* session = registry->GetCurrentSession();
        view->GetDocument()->SetTitle(LoadText(17304) + (session != nullptr ? session : ""));
      }
      break;
    }
    case kFilesManager:
      // A bare name: the browser is taken from the applications folder only.
      if (const int error = torvi::sys::StartProgram(kBrowserProgram, ""); error != 0) {
        ReportCannotStart(ItemText(kItems[kFilesManager]), kBrowserProgram, error);
      }
      break;
    default:
      break;
  }
}

}  // namespace centrova
