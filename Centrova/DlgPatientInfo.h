// The current session's patient: name, first name, age, sex letter, comment and keys.
#pragma once

#include <string>

#include "CDialog.h"

class LibPatientInfo;

namespace centrova {

class CDlgPatientInfo : public CDialog {
 public:
  static constexpr UINT kTemplateId = 17015;

  explicit CDlgPatientInfo(LibPatientInfo* patient, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The stored sex from the typed letter: "m" male 1, "f" female 2, anything else 0.
  static int SexFromLetter(const std::string& letter);
  // The letter shown for a stored sex.
  static std::string LetterFromSex(int sex);

 private:
  LibPatientInfo* patient_;
  std::string name_, firstName_, sex_, comment_, keys_;
  int age_ = 0;
};

}  // namespace centrova
