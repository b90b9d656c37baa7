// The manager's lower pane: the installed analysis programs, each with the icon and the name its
// own executable carries, the external speech editor first when it is installed. A double click
// or Enter starts the selected program.
#pragma once

#include <array>
#include <memory>

#include "CImageList.h"
#include "CListView.h"
#include "ProgramEntry.h"

namespace centrova {

class CSplashKalimo;

class CCentrovaView : public CListView {
  DECLARE_RUNTIME_CLASS(CCentrovaView, CListView)

 public:
  static constexpr int kIconSize = 32;
  static constexpr int kSmallIconSize = 16;
  static constexpr const char* kEditorProgram = "kermadel.exe";

  CCentrovaView();
  ~CCentrovaView() override;

  // At the first update: the splash, the program table (in the main frame), the image lists and
  // the items.
  void OnInitialUpdate() override;

  // The selected item, -1 when none.
  int GetSelection() const { return selected_; }
  BOOL IsEditorInstalled() const { return editorInstalled_ ? TRUE : FALSE; }
  // The splash shown while the list was built; null once it has closed.
  CSplashKalimo* GetSplash() const;

  // Starts the program of a table entry by its full path, in its own folder; the system's
  // error code, 0 when it started.
  int StartEntry(int entry);

  void OnItemChanged(int item, UINT newState, UINT oldState) override;
  void OnDblClk() override;
  void OnReturn() override;

 private:
  void ShowSplash();
  void BuildProgramList();
  void StartSelected();

  ProgramEntry* programs_ = nullptr;
  int* count_ = nullptr;
  CImageList* largeImages_ = nullptr;
  CImageList* smallImages_ = nullptr;
  int selected_ = -1;
  bool editorInstalled_ = false;
  bool built_ = false;
  std::unique_ptr<CSplashKalimo> splash_;
};

}  // namespace centrova
