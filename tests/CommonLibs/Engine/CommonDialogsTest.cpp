// The recording information dialog and the About box, driven offscreen through their controls.
#include <gtest/gtest.h>

#include "CAboutDlg.h"
#include "CKalimoInfoDialog.h"
#include "CKalimoMFCDoc.h"
#include "CommonStrings.h"
#include "EngineTestSupport.h"
#include "LibPatientInfo.h"
#include "Process.h"

using torvi::test::MakeSignal;
using torvi::test::TestEngine;

namespace {

// Runs the dialog modally with `drive` acting as the user; the dialog's result.
int RunModal(CDialog& dialog, const std::function<void(CDialog&)>& drive) {
  // The hook is global to the dialog class, so the one it replaces is put back once DoModal
  // returns. Otherwise a later dialog would be driven by this test's lambda.
  auto previous = CDialog::SetModalHook(drive);
  const int result = dialog.DoModal();
  CDialog::SetModalHook(previous);
  return result;
}

// Starts each test from one known recording: a patient with age 0 and sex 0, one speech signal and
// a date. Tests read the patient back from the engine with Patient(), not from the dialog.
class InfoDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<TestEngine>();
    torvi::res::InstallCommonDialogs();
    LibPatientInfo patient("DUPONT", "Marc", 0, 0, "reading", "", "");
    engine_->SetPatient(&patient);
    engine_->AddSignal("speech", MakeSignal(FourCC("wave")));
    engine_->SetDocText("DATE", "%s", "12/03/2026");
    // Cleared last, after the patient, signal and date are set, so a flag found set later comes
    // from the test's own steps.
    engine_->SetModified(0);
  }
  void TearDown() override {
    // Both hooks are static and would outlive this test's engine, so they are cleared for the
    // tests that follow.
    KalimoEngine::SetInformationDialogRunner(nullptr);
    CKalimoMFCDoc::SetFileDialog(nullptr);
  }
  LibPatientInfo Patient() const {
    LibPatientInfo patient;
    engine_->GetPatient(&patient);
    return patient;
  }
  std::unique_ptr<TestEngine> engine_;
};

}  // namespace

TEST_F(InfoDialogTest, ShowsTheRecordingAndOkWithoutTypingChangesNothing) {
  RecordingInfo info;
  engine_->GetRecordingInfo(&info);
  CKalimoInfoDialog dialog(&info);
  const int result = RunModal(dialog, [](CDialog& d) {
    EXPECT_EQ(d.GetWindowText(), "Information on recording");
    EXPECT_EQ(d.GetDlgItemText(1017), "DUPONT");
    // The first name was given as "Marc" and is shown in capitals.
    EXPECT_EQ(d.GetDlgItemText(1018), "MARC");
    EXPECT_EQ(d.GetDlgItemText(1014), "") << "age 0 shows empty";
    EXPECT_EQ(d.GetDlgItemText(1015), "") << "sex 0 shows empty";
    EXPECT_EQ(d.GetDlgItemText(1024), "Patient");
    EXPECT_EQ(d.GetDlgItemText(1040), "12/03/2026");
    // 1 is IDOK, which the result below confirms.
    d.ClickDlgButton(1);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(info.changed, 0u);
  EXPECT_STREQ(Patient().GetName(), "DUPONT");
}

TEST_F(InfoDialogTest, TypingAndOkMarksTheDocumentModifiedAndCancelChangesNothing) {
  // Trace: "41" and "f" store 41 and 2. Empty fields then give age 0 but leave sex at 2, while
  // "abc" and "x" both read as 0. In the Cancel row the expected age and sex are not compared; the
  // check after the loop shows that 77 was not stored.
  struct Case {
    const char* age;
    const char* sex;
    int button;
    int expectedAge;
    int expectedSex;
    int modified;
  } cases[] = {{"41", "f", IDOK, 41, 2, 1}, {"", "", IDOK, 0, 2, 1}, {"abc", "x", IDOK, 0, 0, 1},
               {"77", "M", IDCANCEL, 0, 0, 0}};
  // Each case continues from the last: an empty sex field keeps the sex the first one set.
  for (const auto& c : cases) {
    // The OK rows leave the flag at 1, so without this the Cancel row could not expect 0.
    engine_->SetModified(0);
    // OnInformation creates its dialog itself, so there is no object to hand to RunModal and the
    // hook is set directly.
    auto previous = CDialog::SetModalHook([&](CDialog& d) {
      d.SetDlgItemText(1014, c.age);
      d.SetDlgItemText(1015, c.sex);
      d.ClickDlgButton(c.button);
    });
    engine_->OnInformation();
    CDialog::SetModalHook(previous);
    EXPECT_EQ(engine_->IsModified(), c.modified) << c.age;
    if (c.button == IDOK) {
      EXPECT_EQ(Patient().GetAge(), c.expectedAge) << c.age;
      EXPECT_EQ(Patient().GetSex(), c.expectedSex) << c.sex;
    }
  }
  EXPECT_EQ(Patient().GetAge(), 0) << "Cancel kept the record";
  // A document without a patient opens no dialog.
  engine_->CloseDocument();
  bool shown = false;
  auto previous = CDialog::SetModalHook([&](CDialog& d) {
    shown = true;
    // If a dialog did open, cancelling it lets the test fail on `shown` instead of waiting in a
    // modal loop.
    d.ClickDlgButton(IDCANCEL);
  });
  engine_->OnInformation();
  CDialog::SetModalHook(previous);
  EXPECT_FALSE(shown);
}

TEST(AboutBox, ShowsTheProgramsVersionBlock) {
  CAboutDlg dialog;
  EXPECT_EQ(dialog.GetVersionText(), " 3. 3. 3. 0") << "no string 128 in the test program";
  // The space after \xa9 also ends the hex escape, which would otherwise take in hex digits that
  // follow it.
  EXPECT_EQ(dialog.GetCopyrightText(), "Copyright \xa9 Torvi");
  const int result = RunModal(dialog, [](CDialog& d) {
    EXPECT_EQ(d.GetWindowText(), "About");
    EXPECT_EQ(d.GetDlgItemText(1020), " 3. 3. 3. 0");
    d.ClickDlgButton(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  // The same when the applications folder holds no such program (another checkout's, or none).
  torvi::sys::SetApplicationsFolder("/nonexistent-applications");
  // Built while the folder setting points nowhere. The setting is process-wide, so it is put back
  // before the texts are checked.
  CAboutDlg elsewhere;
  torvi::sys::SetApplicationsFolder("");
  EXPECT_EQ(elsewhere.GetVersionText(), " 3. 3. 3. 0");
  EXPECT_EQ(elsewhere.GetCopyrightText(), "Copyright \xa9 Torvi");
}
