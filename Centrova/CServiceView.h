// The manager's upper pane: its four services as large icons. A double click or Enter opens the
// selected one: the system information sheet, the current session's patient, the recording
// sessions, or the session browser program.
#pragma once

#include "CImageList.h"
#include "CListView.h"

namespace centrova {

class CServiceView : public CListView {
  DECLARE_RUNTIME_CLASS(CServiceView, CListView)

 public:
  // The items, in their order (an item's index is its service).
  enum Service { kSystem = 0, kPatient = 1, kSessions = 2, kFilesManager = 3 };
  static constexpr const char* kBrowserProgram = "Roamix.exe";

  CServiceView();
  ~CServiceView() override;

  // The image list of icons 17020, 17023, 17021, 17022 and the four items.
  void OnInitialUpdate() override;
  // The selected item, -1 when none.
  int GetSelection() const { return selected_; }
  const CImageList& GetImages() const { return images_; }

  // Opens a service (modal dialogs, or the browser started as a program of its own).
  void OpenService(int service);

  void OnItemChanged(int item, UINT newState, UINT oldState) override;
  void OnDblClk() override;
  void OnReturn() override;

 private:
  void OpenSelected();

  CImageList images_;
  int selected_ = -1;
};

}  // namespace centrova
