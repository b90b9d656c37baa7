#include "CommonStrings.h"

#include "CAboutDlg.h"
#include "CKalimoInfoDialog.h"
#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CWnd.h"
#include "KalimoDlgPropertySheet.h"
#include "KalimoFileDialog.h"
#include "KalimoEngine.h"

namespace torvi::res {

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string AfterFirstLine(const std::string& text) {
  const std::size_t end = text.find('\n');
  return end == std::string::npos ? std::string() : text.substr(end + 1);
}

void InstallCommonDialogs() {
  KalimoEngine::SetInformationDialogRunner([](RecordingInfo* info, CWnd* parent) {
    CKalimoInfoDialog dialog(info, parent);
    return dialog.DoModal();
  });
  KalimoEngine::SetPropertySheetRunner(CommonPropertySheetRunner());
  CKalimoMFCApp::SetAboutBox([](CWnd* parent) {
    CAboutDlg dialog(parent);
    dialog.DoModal();
  });
  CKalimoMFCDoc::SetFileDialog([](bool openMode, LibPatientInfo* patient, LibFilePath* chosen, const char* filter) {
    LibPatientInfo none;
    CKalimoFileDialog dialog(openMode ? TRUE : FALSE, chosen, patient != nullptr ? patient : &none, filter,
                             GetMainFrameActiveView());
    return dialog.DoModal();
  });
}

}  // namespace torvi::res
