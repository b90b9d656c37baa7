/*
 * Connects the engine, application and document classes to the concrete dialogs by handing them
 * callbacks. Each dialog lives on the stack of its callback for one modal run.
 */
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
    // Stands in when the caller has no patient, so the dialog gets a valid object; what is entered
    // there is dropped on return.
    LibPatientInfo none;
    CKalimoFileDialog dialog(openMode ? TRUE : FALSE, chosen, patient != nullptr ? patient : &none, filter,
                             GetMainFrameActiveView());
    return dialog.DoModal();
  });
}

}  // namespace torvi::res
