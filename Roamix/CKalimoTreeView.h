// The browser's left pane: the recording sessions of the registry, each with the patients of its
// documents. It owns the index of every session, built once when the tree is made; choosing a
// session or a patient shows its documents in the document's list.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "CImageList.h"
#include "CTreeView.h"

namespace roamix {

class CRoamixDoc;
class CSession;

class CKalimoTreeView : public CTreeView {
  DECLARE_RUNTIME_CLASS(CKalimoTreeView, CTreeView)

 public:
  static constexpr UINT kImagesBitmap = 132;
  static constexpr int kImageWidth = 16;
  enum Image { kSessionImage = 0, kPatientImage = 1 };

  CKalimoTreeView();
  ~CKalimoTreeView() override;

  // The image list, then every session in registry order with its patients sorted; once.
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  // A patient: its session and key; a session: the session and an empty key.
  void OnSelChanged(HTREEITEM newItem, HTREEITEM oldItem) override;

  // The index of a session, null when the tree has none of that name.
  CSession* GetSession(const std::string& name) const;
  // The document the selection goes to (the frame's list view's); null before it has one.
  void SetRoamixDoc(CRoamixDoc* document) { document_ = document; }
  const CImageList& GetImages() const { return images_; }

 private:
  void BuildTree();

  CRoamixDoc* document_ = nullptr;
  CImageList images_;
  bool built_ = false;
  std::map<std::string, std::unique_ptr<CSession>> sessions_;
};

}  // namespace roamix
