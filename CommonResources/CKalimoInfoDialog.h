// The recording information dialog (template 206): the patient of the document, editable, and
// where the loaded recording came from (date, recording program, signal files). Typing into a
// patient field sets the block's changed flag; OK writes the fields back into the patient.
#pragma once

#include <string>

#include "CDialog.h"
#include "RecordingInfo.h"

class CKalimoInfoDialog : public CDialog {
  DECLARE_RUNTIME_CLASS(CKalimoInfoDialog, CDialog)

 public:
  static constexpr UINT kTemplateId = 206;

  CKalimoInfoDialog(RecordingInfo* info, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(UINT id, UINT code) override;
  void GetPatientFields();

 private:
  std::string age_, comment_, content_, firstName_, keys_, name_, sex_;
  std::string ageLabel_, commentLabel_, contentLabel_, firstNameLabel_, keysLabel_, nameLabel_, sexLabel_;
  std::string path_, date_, software_;
  RecordingInfo* info_;
};
