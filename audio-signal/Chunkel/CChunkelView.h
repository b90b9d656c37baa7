// The editor's only view: the form on which the user picks the source and target formats, the
// extensions and a name suffix, and follows the playback and batch bars. It owns the commands
// Select folder, Convert, Cancel, Play and Information and decides their availability; the
// document does the work.
#pragma once

#include <memory>
#include <string>

#include "CFormView.h"

class CCmdUI;

namespace chunkel {

class CChunkelDoc;
class DlgSplash;

class CChunkelView : public CFormView {
  DECLARE_RUNTIME_CLASS(CChunkelView, CFormView)

 public:
  CChunkelView();
  ~CChunkelView() override;

  CChunkelDoc* GetDocument() const;

  void OnInitialUpdate() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnControlNotice(UINT id, UINT code) override;
  // The view's commands; TRUE when handled.
  BOOL OnViewCommand(UINT id);
  // Availability of 32772, 32773, 32774, 32778, 32779 and 57601; TRUE when decided here.
  BOOL OnUpdateCommand(CCmdUI* state);

  void OnSelectFolder();
  void OnConvert();
  void OnCancel();
  void OnPlay();
  void OnInformation();

  void RefreshSource(const char* path);
  std::string GetOpenFilter();
  void SetStatus(const char* text);
  void SetBatchRange(int count);
  void SetBatchPos(int position);
  // Follows the document's playback duration and position, in milliseconds.
  void UpdatePlayProgress();

  int GetSourceFormat() const { return sourceFormat_; }
  int GetTargetFormat() const { return targetFormat_; }
  const std::string& GetSourceExtension() const { return sourceExtension_; }
  const std::string& GetTargetExtension() const { return targetExtension_; }
  const std::string& GetSuffix() const { return suffix_; }
  const std::string& GetStatus() const { return status_; }
  BOOL IsBatchFlagSet() const { return batch_; }
  DlgSplash* GetSplash() const { return splash_.get(); }

 private:
  BOOL IsBatchRunning() const;
  void ToMainStatus(const std::string& text);

  std::string targetExtension_;
  std::string sourceExtension_;
  std::string suffix_;
  std::string status_;
  int sourceFormat_ = -1;
  int targetFormat_ = -1;
  std::unique_ptr<DlgSplash> splash_;
  BOOL firstUpdate_ = TRUE;
  BOOL batch_ = FALSE;
};

// Registers form 101 (again, harmlessly, when already done).
void RegisterChunkelForm();

}  // namespace chunkel
