/*
 * Fills a tree with one root for each session of the registry and one child for each of its
 * patients, and passes what the user picks to the document. BuildTree makes a CSession for a name,
 * copies its patient keys into the tree and keeps it in sessions_. OnSelChanged finds that index
 * again by the root's text, so the text of a root and its key in the map must stay the same
 * string.
 */
#include "CKalimoTreeView.h"

#include "CFrameWnd.h"
#include "CRoamixDoc.h"
#include "CSession.h"
#include "LibRegistry.h"

namespace roamix {

CKalimoTreeView::CKalimoTreeView() {
  SetTreeStyle(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
}

CKalimoTreeView::~CKalimoTreeView() {
  // The list may still point at a session's records: it lets go first.
  if (document_ != nullptr && document_->GetSession() != nullptr) document_->SetSelection(nullptr, "");
}

void CKalimoTreeView::OnInitialUpdate() {
  if (!built_) {
    // A second BuildTree would append every root again, so the flag lets it run once.
    built_ = true;
    BuildTree();
  }
  CTreeView::OnInitialUpdate();
}

void CKalimoTreeView::OnUpdate(CView*, LPARAM, CObject*) {}

void CKalimoTreeView::BuildTree() {
  // Magenta is the bitmap's transparent colour.
  if (images_.Create(kImagesBitmap, kImageWidth, 1, RGB(255, 0, 255))) SetImageList(&images_, TVSIL_NORMAL);
  LibRegistry* registry = LibRegistry::GetInstance();
  const int count = registry->GetSessionCount();
  for (int i = 0; i < count; ++i) {
    const char* text = registry->GetSessionName(i);
    const std::string name = text != nullptr ? text : "";
    auto session = std::make_unique<CSession>(name.c_str());
    const HTREEITEM root = InsertItem(name.c_str(), kSessionImage, kSessionImage, TVI_ROOT, TVI_LAST);
    std::string key;
    for (int more = session->GetFirstPatient(key); more; more = session->GetNextPatient(key))
      InsertItem(key.c_str(), kPatientImage, kPatientImage, root, TVI_LAST);
    SortChildren(root);
    // If the registry gives a name twice, two roots appear but both lead to the later index.
    sessions_[name] = std::move(session);
  }
}

CSession* CKalimoTreeView::GetSession(const std::string& name) const {
  const auto it = sessions_.find(name);
  return it == sessions_.end() ? nullptr : it->second.get();
}

void CKalimoTreeView::OnSelChanged(HTREEITEM newItem, HTREEITEM) {
  // Selections made before SetRoamixDoc are dropped.
  if (document_ == nullptr || newItem == nullptr) return;
  const HTREEITEM parent = GetParentItem(newItem);
  if (parent != nullptr) {
    document_->SetSelection(GetSession(GetItemText(parent)), GetItemText(newItem));
  } else {
    document_->SetSelection(GetSession(GetItemText(newItem)), "");
  }
}

}  // namespace roamix
