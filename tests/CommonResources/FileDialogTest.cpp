/*
 * Checks how a patient panel fills its fields from a selected file and what accepting it writes
 * back, first on the panel alone and then inside a running file dialog. The fixture supplies a
 * temporary folder, and the small files written there are the input of the previews. Dialog tests
 * install a hook that receives the shown dialog during DoModal, works its controls and presses OK
 * or Cancel. Patient counters, the session patient and the filter index are reached through
 * LibRegistry::GetInstance and outlast a single panel, so a test's starting values can depend on
 * what ran before it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <string>
#include <vector>

#include "DataExperiment.h"
#include "DataSignal.h"
#include "KalimoFileDialog.h"
#include "KalimoFilePanel.h"
#include "FileIo.h"
#include "TestHome.h"

namespace {

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = torvi::test::MakeTempFolder();
    // A fatal failure here skips the test body, so no test writes to paths built from an empty
    // folder name. GoogleTest still calls TearDown afterwards.
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { torvi::test::RemoveTree(folder_); }

  std::string Path(const char* name) const { return folder_ + "/" + name; }
  // The 200 samples are all zero because the previews are judged by title and comment alone.
  // WriteWaveFile reports success as 0, while Save in WriteExperiment reports it as 1. A failed
  // write is recorded, yet the path is still returned.
  std::string WriteSignal(const char* name, const char* title, const char* comment) const {
    std::vector<short> samples(200, 0);
    DataSignal signal;
    signal.InitSamples(8000, static_cast<unsigned>(samples.size()), samples.data());
    signal.SetInfo(title, comment);
    const std::string path = Path(name);
    EXPECT_EQ(signal.WriteWaveFile(path.c_str(), 1), 0);
    return path;
  }
  // A null subject leaves SUBJECT unset, which is a different case from an empty one; VIEW1 is set
  // either way, so the document still has an entry.
  std::string WriteExperiment(const char* name, const char* subject) const {
    DataExperiment experiment;
    if (subject != nullptr) experiment.SetString("SUBJECT", subject);
    experiment.SetInt("VIEW1", 0);
    const std::string path = Path(name);
    EXPECT_EQ(experiment.Save(path.c_str()), 1);
    return path;
  }
  std::string folder_;
};

TEST_F(FileDialogTest, FieldsShowAgeAndSexAndReadThemBack) {
  struct Show { int sex, age; const char* sexText; const char* ageText; };
  // Sex 1 shows as M, both 2 and 3 as F, and 0 or a negative value as an empty field. Ages of zero
  // or below are empty too, so -4 never appears as text.
  for (const Show& c : {Show{1, 45, "M", "45"}, Show{2, 7, "F", "7"}, Show{3, 1, "F", "1"}, Show{0, 0, "", ""},
                        Show{-1, -4, "", ""}}) {
    LibPatientInfo p("SMITH", "JOHN", c.sex, c.age, "Vowel a", "", "VOICE;");
    const PatientFields f = KalimoFilePanel::FieldsOf(p);
    EXPECT_EQ(f.sex, c.sexText) << c.sex;
    EXPECT_EQ(f.age, c.ageText) << c.age;
    EXPECT_EQ(f.name, "SMITH");
    EXPECT_EQ(f.content, "Vowel a");
  }
  struct Read { const char* sexText; const char* ageText; int sex, age; };
  // Reading takes either case and whole words: "f" gives 2 and "male" gives 1, while an unknown
  // "Q" resets the sex to 0. Age has no such keep rule as the empty sex field: both "x" and ""
  // replace the record's 9 with 0.
  for (const Read& c : {Read{"M", "45", 1, 45}, Read{"f", "x", 2, 0}, Read{"male", "", 1, 0}, Read{"Q", "12", 0, 12},
                        Read{"", "3", 2, 3}}) {
    LibPatientInfo p("A", "B", 2, 9, "", "", "");  // an empty sex field leaves the record's sex
    PatientFields f;
    f.sex = c.sexText;
    f.age = c.ageText;
    KalimoFilePanel::ReadFields(f, &p);
    EXPECT_EQ(p.GetSex(), c.sex) << c.sexText;
    EXPECT_EQ(p.GetAge(), c.age) << c.ageText;
  }
}

TEST_F(FileDialogTest, PreviewReadsTheSelectedFilesPatient) {
  // The bracket form carries sex before age, as numbers, whereas PatientFields lists age before
  // sex, as text. So [1][45] is expected below as "45", "M".
  const std::string bracket = WriteSignal("a.wav", "title", "[SMITH][JOHN][1][45][Vowel a][][VOICE;]");
  // The comma form has no place for the content, which is taken from the signal's title instead:
  // "Reading" becomes the content and "tired" the comment.
  const std::string comma = WriteSignal("b.wav", "Reading", "DOE,JANE,2,30,tired");
  const std::string empty = WriteSignal("c.wav", "x", "");
  const std::string experiment = WriteExperiment("d.kta", "[BROWN][ANN][2][60][Text][hoarse][]");
  const std::string noSubject = WriteExperiment("e.kta", nullptr);
  const std::string other = Path("f.txt");
  {
    auto file = torvi::io::File::Open(other, torvi::io::OpenMode::CreateAlways);
    ASSERT_TRUE(file != nullptr);
    file->Write("hello", 5);
    file->Close();
  }
  // One panel serves all the previews, so their order matters: what a file leaves behind is
  // visible only if the file before it filled the fields.
  KalimoFilePanel panel(TRUE, nullptr, nullptr);
  panel.PreviewFile(bracket.c_str());
  EXPECT_EQ(panel.Fields(), (PatientFields{"SMITH", "JOHN", "45", "M", "Vowel a", "", "VOICE;"}));
  panel.PreviewFile(comma.c_str());
  EXPECT_EQ(panel.Fields(), (PatientFields{"DOE", "JANE", "30", "F", "Reading", "tired", ""}));
  panel.PreviewFile(experiment.c_str());
  EXPECT_EQ(panel.Fields(), (PatientFields{"BROWN", "ANN", "60", "F", "Text", "hoarse", ""}));
  panel.PreviewFile(noSubject.c_str());
  EXPECT_EQ(panel.Fields().name, "BROWN") << "a document without a subject leaves the fields";
  panel.PreviewFile(other.c_str());
  EXPECT_EQ(panel.Fields(), PatientFields{});
  // Fills the fields again; otherwise they would still be blank from the text file and the empty
  // comment could not be seen to clear them.
  panel.PreviewFile(bracket.c_str());
  panel.PreviewFile(empty.c_str());
  EXPECT_EQ(panel.Fields(), PatientFields{});
}

TEST_F(FileDialogTest, AcceptAdvancesTheCounterOnlyForAnUnchangedGeneratedPrefix) {
  // The loop below can only raise the counter, so the expected SHJM0007 relies on it standing at 7
  // or less when the test starts.
  LibRegistry* registry = LibRegistry::GetInstance();
  while (registry->GetPatientCounter("SHJM") < 7) registry->IncrementPatientCounter("SHJM");
  const int jsjm = registry->GetPatientCounter("JSJM");
  {
    LibPatientInfo caller;
    KalimoFilePanel panel(FALSE, nullptr, &caller);
    panel.Start();
    panel.SetField(1017, "SMITH");
    panel.SetField(1018, "JOHN");
    panel.SetField(1015, "M");
    // SMITH, JOHN, M gives S and H from the name, J from the first name and M for the sex, then
    // the counter in four digits: 7 becomes 0007. The counter moves to 8 when the panel is
    // accepted.
    EXPECT_EQ(panel.GenerateFileName(), "SHJM0007");
    panel.Accept(Path("SHJM0007").c_str(), 1);
    EXPECT_EQ(registry->GetPatientCounter("SHJM"), 8);
    EXPECT_STREQ(caller.GetName(), "SMITH");
  }
  {
    KalimoFilePanel panel(FALSE, nullptr, nullptr);
    panel.SetField(1017, "SMITH");
    panel.SetField(1018, "JOHN");
    panel.SetField(1015, "M");
    panel.GenerateFileName();
    // The prefix was generated for SMITH, and the fields would now give JSJM. Accept must advance
    // neither counter, which also shows that generating a name does not use up a number.
    panel.SetField(1017, "JONES");
    panel.Accept(Path("x").c_str(), 1);
    EXPECT_EQ(registry->GetPatientCounter("SHJM"), 8);
    EXPECT_EQ(registry->GetPatientCounter("JSJM"), jsjm);
  }
}

TEST_F(FileDialogTest, UntouchedPanelChangesNothingAndClearCountsAsAnEdit) {
  LibRegistry* registry = LibRegistry::GetInstance();
  // Session and caller carry different names, so the checks can tell which of the two records was
  // written.
  LibPatientInfo session("SESSION", "PAT", 1, 50, "", "", "");
  registry->SetSessionPatient(registry->GetCurrentSession(), &session);
  LibPatientInfo caller("DOC", "PAT", 2, 20, "", "", "");
  {
    KalimoFilePanel panel(FALSE, nullptr, &caller);
    panel.Start();
    panel.Accept(Path("a").c_str(), 1);
    LibPatientInfo now;
    registry->GetSessionPatient(registry->GetCurrentSession(), &now);
    EXPECT_STREQ(now.GetName(), "SESSION");
    EXPECT_STREQ(caller.GetName(), "DOC");
  }
  {
    KalimoFilePanel panel(FALSE, nullptr, &caller);
    panel.Start();
    // The cleared panel counts as edited, so Accept writes the empty patient over both the
    // session's record and the caller's.
    panel.ClearPatient();
    panel.Accept(Path("a").c_str(), 1);
    LibPatientInfo now;
    registry->GetSessionPatient(registry->GetCurrentSession(), &now);
    EXPECT_TRUE(now.IsEmpty());
    EXPECT_TRUE(caller.IsEmpty());
  }
}

TEST_F(FileDialogTest, FilterIndexIsRememberedOnlyAfterAFolderChange) {
  LibRegistry* registry = LibRegistry::GetInstance();
  {
    KalimoFilePanel panel(TRUE, nullptr, nullptr);
    EXPECT_EQ(panel.InitialFilterIndex(), 0) << "a first dialog opens with the first filter";
    // The fallback passed is 99, so reading -1 means that a value is stored under the key and no
    // index has been remembered yet.
    EXPECT_EQ(registry->GetProfileInt("FilterIndex", 99), -1);
    panel.Accept(Path("a").c_str(), 2);
    EXPECT_EQ(registry->GetProfileInt("FilterIndex", 99), -1);
  }
  KalimoFilePanel panel(TRUE, nullptr, nullptr);
  // Must come before Accept: the same call with index 2 left the profile at -1 in the block above.
  // A newly built panel then starts with 2.
  panel.FolderChanged();
  panel.Accept(Path("a").c_str(), 2);
  EXPECT_EQ(KalimoFilePanel(TRUE, nullptr, nullptr).InitialFilterIndex(), 2);
}

TEST_F(FileDialogTest, OpenDialogShowsTheSelectedFilesPatientBesideTheList) {
  const std::string bracket = WriteSignal("A.WAV", "title", "[SMITH][JOHN][1][45][Vowel a][][VOICE;]");
  LibFilePath result;
  CKalimoFileDialog dialog(TRUE, &result, nullptr, "Signals (*.wav)|*.wav|All files (*.*)|*.*||");
  dialog.SetInitialFolder(folder_.c_str());
  // The lambda works on the test's locals by reference while DoModal runs. A failed ASSERT inside
  // it leaves the lambda, not the test.
  CFileDialog::SetModalHook([&](CFileDialog& shown) {
    CDialog* panel = shown.GetPanel();
    ASSERT_NE(panel, nullptr);
    // 1018 is the edit of the first name, and its label is found seven ids higher, at 1025.
    EXPECT_EQ(panel->GetDlgItemText(1018 + 7), "First Name");
    EXPECT_FALSE(panel->HasControl(1012)) << "no buttons in open mode";
    shown.SelectFile(bracket.c_str());
    EXPECT_EQ(panel->GetDlgItemText(1017), "SMITH");
    EXPECT_EQ(panel->GetDlgItemText(1014), "45");
    EXPECT_EQ(panel->GetDlgItemText(1015), "M");
    EXPECT_EQ(panel->GetDlgItemText(1019), "VOICE;");
    shown.PressOk();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The hook is static and would outlive this test, holding references to locals that are gone.
  CFileDialog::SetModalHook(nullptr);
  EXPECT_EQ(QDir::cleanPath(QString::fromStdString(result.GetFullPath())), QString::fromStdString(bracket))
      << "the upper-case file passes the lower-case filter";
}

TEST_F(FileDialogTest, SaveDialogWithAGeneratedNameAndCancelChangingNothing) {
  LibRegistry* registry = LibRegistry::GetInstance();
  LibPatientInfo caller("WHITE", "ROSE", 2, 33, "", "", "");
  // Read rather than assumed, so the checks hold for whatever number the registry has reached.
  const int before = registry->GetPatientCounter("WERF");
  {
    LibFilePath result;
    CKalimoFileDialog dialog(FALSE, &result, &caller, "Documents (*.kta)|*.kta||");
    dialog.SetInitialFolder(folder_.c_str());
    CFileDialog::SetModalHook([&](CFileDialog& shown) {
      CDialog* panel = shown.GetPanel();
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(panel->GetDlgItemText(1017), "WHITE");
      panel->SetDlgItemText(1016, "after surgery");
      // Generates a name before cancelling, so the checks below show that neither the counter nor
      // the edited comment gets through without OK.
      panel->ClickDlgButton(1012);
      shown.PressCancel();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(registry->GetPatientCounter("WERF"), before);
    EXPECT_STREQ(caller.GetComment(), "");
  }
  LibFilePath result;
  CKalimoFileDialog dialog(FALSE, &result, &caller, "Documents (*.kta)|*.kta||");
  dialog.SetInitialFolder(folder_.c_str());
  std::string proposed;
  CFileDialog::SetModalHook([&](CFileDialog& shown) {
    shown.GetPanel()->SetDlgItemText(1016, "after surgery");
    shown.GetPanel()->ClickDlgButton(1012);
    proposed = shown.GetFileNameText();
    shown.PressOk();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  CFileDialog::SetModalHook(nullptr);
  char expected[16];
  // With a counter of 3 the name is WERF0003, and the counter must be 4 after OK. The result's
  // file name is compared without an extension.
  std::snprintf(expected, sizeof expected, "WERF%04d", before);
  EXPECT_EQ(proposed, expected);
  EXPECT_EQ(std::string(result.GetFileName()), expected);
  EXPECT_EQ(registry->GetPatientCounter("WERF"), before + 1);
  EXPECT_STREQ(caller.GetComment(), "after surgery");
}

}  // namespace
