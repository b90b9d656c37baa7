// The manager's dialogs on real widgets: the recording sessions, the session's patient and the
// system page, with scripted boxes, each test in a fresh home.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <filesystem>
#include <fstream>
#include <optional>

#include "AppsFolderTest.h"
#include "CDialog.h"
#include "DialogControlExtras.h"
#include "DialogLayoutCheck.h"
#include "DlgPatientInfo.h"
#include "DlgPropPageSystem.h"
#include "DlgPropSheetSystem.h"
#include "DlgSession.h"
#include "LibFilePath.h"
#include "LibPatientInfo.h"
#include "LibRegistry.h"
#include "Process.h"
#include "Registry.h"
#include "ScriptedMessages.h"
#include "SystemInfo.h"
#include "TestHome.h"
#include "UserMessage.h"

using centrova::CDlgPatientInfo;
using centrova::CDlgPropPageSystem;
using centrova::CDlgPropSheetSystem;
using centrova::CDlgSession;
namespace sys = torvi::sys;
namespace fs = std::filesystem;

namespace {

// Path of the settings key as a list of names from the outside in; SessionValue copies it and
// appends two more levels.
const sys::RegistryPath kSuite{"Software", "Torvi", "Kalimo"};

// Types text into a widget key by key, as a user would.
void Type(QWidget* w, const std::string& text) {
  // A failed ASSERT leaves only this helper; the calling test goes on, so later checks may fail as
  // well.
  ASSERT_NE(w, nullptr);
  for (const char c : text) {
    const QString key = QString(QChar::fromLatin1(c));
    // The key code is 0 and the character travels in the event's text, which is what a line edit
    // inserts. Going through key events rather than setText lets the edit's limits and filters act
    // on each character. sendEvent returns after delivery, so the result can be checked at once.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
    QApplication::sendEvent(w, &press);
  }
}

// Gives null when the control is missing, is not a combo box or is not editable, so callers can
// check one pointer.
QLineEdit* ComboEdit(const CDialog& d, int id) {
  auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(id));
  return combo != nullptr ? combo->lineEdit() : nullptr;
}

// The user's choice of a session in the drop-down list.
void ChooseSession(CDialog& d, const std::string& name) {
  auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(39928));
  ASSERT_NE(combo, nullptr);
  const int index = torvi::ui::FindStringExact(d, 39928, name);
  ASSERT_GE(index, 0) << name;
  combo->setCurrentIndex(index);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent by
  // hand after the index is in place.
  emit combo->activated(index);
}

// A fresh home with three programs installed, as an installer leaves it.
class ManagerDialogs : public torvi::test::AppsFolderTest {
 protected:
  // The base class has to set up first, since the entries are written into the home it prepares.
  // Each entry holds two bracketed parts, and the first is the name under which a session later
  // stores that program's folder. The three entries account for the three rows expected in list
  // 17101.
  void SetUp() override {
    AppsFolderTest::SetUp();
    Machine("Application0", sys::RegistryValue::String("[Timbrix.EXE][Voice profile]"));
    Machine("Application1", sys::RegistryValue::String("[Prosody.EXE][Intonation]"));
    Machine("Application2", sys::RegistryValue::String("[Respira.EXE][Breathing]"));
  }
  // The session's stored value, empty when missing.
  static std::string SessionValue(const std::string& session, const std::string& name) {
    // The user hive is loaded anew on each call, so the tests see what has been stored and not
    // what the dialog shows. A missing key, a missing value and an empty stored text all come back
    // as "".
    sys::RegistryKey root;
    sys::Registry::Load(sys::RegistryHive::User, root);
    sys::RegistryPath key = kSuite;
    key.push_back("Sessions");
    key.push_back(session);
    const sys::RegistryKey* found = root.FindPath(key);
    const sys::RegistryValue* value = found != nullptr ? found->Value(name) : nullptr;
    return value != nullptr ? value->text : "";
  }
};

// Runs the dialog with the steps in the modal hook; the answer of DoModal.
template <typename Dialog, typename Steps>
int RunModal(Dialog& dialog, Steps steps) {
  bool ran = false;
  // The hook stands in for the user while DoModal runs. It captures locals by reference, so the
  // previous hook must be put back before this function returns.
  const CDialog::ModalHook previous = CDialog::SetModalHook([&](CDialog& d) {
    ran = true;
    steps(d);
    // A result of 0 means the steps left the dialog open. OK then closes it, also when a failed
    // ASSERT ended the steps early. Steps that have already cancelled keep their own answer.
    if (d.GetResult() == 0) d.ClickDlgButton(IDOK);
  });
  const int answer = dialog.DoModal();
  CDialog::SetModalHook(previous);
  // Without this check, a DoModal that never reached the hook would skip all the expectations in
  // the steps and still pass.
  EXPECT_TRUE(ran);
  return answer;
}

}  // namespace

TEST_F(ManagerDialogs, SessionDialogFollowsTheUsersSteps) {
  LibRegistry registry("Kalimo");
  LibFilePath timbrixData;
  timbrixData.SetFolder("/tmp/");
  // Only Timbrix.EXE gets a folder in "x"; the other two programs start without one. With
  // "default" this makes the two sessions counted at opening.
  registry.SetSessionPath("x", "Timbrix.EXE", &timbrixData);
  registry.SetCurrentSession("x");
  const std::string data = home_.Path() + "/data/voice/";
  const std::string blocker = home_.Path() + "/plain";
  // The stream is a temporary, so the file is written and closed by the end of this statement.
  std::ofstream(blocker) << "a file";
  // Answers are used in order: OK for the failed folder, then Yes for the deletion. An extra box
  // in between would shift them.
  torvi::test::ScriptedMessages boxes({torvi::IDOK, torvi::IDYES});

  CDlgSession dialog;
  RunModal(dialog, [&](CDialog& d) {
    auto& s = dynamic_cast<CDlgSession&>(d);
    SCOPED_TRACE("session dialog");
    torvi::test::CheckDialogLayout(d, "session dialog");
    torvi::test::SavePageShot(d.Widget(), "CDlgSession");
    // At opening.
    EXPECT_EQ(d.GetWindowText(), "Recording Session Manager");
    EXPECT_EQ(d.GetDlgItemText(17104), "Add session");
    EXPECT_EQ(d.GetDlgItemText(17105), "Delete session");
    EXPECT_EQ(d.GetDlgItemText(17106), "Set path");
    EXPECT_EQ(d.GetDlgItemText(17103), "Browse");
    EXPECT_EQ(d.GetDlgItemText(IDCANCEL), "Cancel");
    EXPECT_EQ(d.GetCount(39928), 2);
    EXPECT_EQ(d.GetDlgItemText(39928), "x");
    EXPECT_EQ(d.GetCount(17101), 3);
    EXPECT_FALSE(d.IsDlgItemEnabled(17104));
    EXPECT_FALSE(d.IsDlgItemEnabled(17106));
    EXPECT_TRUE(d.IsDlgItemEnabled(17105));
    // "default" cannot be deleted.
    ChooseSession(d, "default");
    EXPECT_FALSE(d.IsDlgItemEnabled(17105));
    ChooseSession(d, "x");
    EXPECT_TRUE(d.IsDlgItemEnabled(17105));
    // A program's folder fills the path without counting as an edit.
    torvi::ui::SetListSel(d, 17101, 0, true);
    EXPECT_EQ(d.GetDlgItemText(17102), "/tmp/");
    EXPECT_FALSE(d.IsDlgItemEnabled(17106));
    EXPECT_EQ(s.GetUpdateCount(), 0);
    // Editing the path enables "Set path"; three programs get one folder, which is made.
    for (int i = 1; i < 3; ++i) torvi::ui::SetListSel(d, 17101, i, true);
    // Unlike the fill that follows a selection, text set from here counts as an edit and enables
    // the button.
    d.SetDlgItemText(17102, data.c_str());
    EXPECT_TRUE(d.IsDlgItemEnabled(17106));
    d.ClickDlgButton(17106);
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_FALSE(d.IsDlgItemEnabled(17106));
    for (const char* exe : {"Timbrix.EXE", "Prosody.EXE", "Respira.EXE"}) EXPECT_EQ(SessionValue("x", exe), data) << exe;
    // A folder beneath a regular file cannot be made: a stop box, nothing stored.
    d.SetDlgItemText(17102, (blocker + "/sub").c_str());
    d.ClickDlgButton(17106);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Unable to create " + blocker + "/sub directory");
    EXPECT_EQ(boxes.captions[0], "file error");
    EXPECT_EQ(boxes.styles[0], torvi::MB_OK | torvi::MB_ICONHAND);
    EXPECT_EQ(SessionValue("x", "Timbrix.EXE"), data);
    // Typing a name: Add enabled, the list disabled and cleared.
    QLineEdit* edit = ComboEdit(d, 39928);
    ASSERT_NE(edit, nullptr);
    edit->clear();
    Type(edit, "new");
    EXPECT_EQ(d.GetDlgItemText(39928), "new");
    EXPECT_TRUE(d.IsDlgItemEnabled(17104));
    EXPECT_FALSE(d.IsDlgItemEnabled(17101));
    EXPECT_TRUE(torvi::ui::GetListSelItems(d, 17101, 80).empty());
    // "Add session" copies the current session's folders.
    d.ClickDlgButton(17104);
    EXPECT_EQ(d.GetCount(39928), 3);
    EXPECT_FALSE(d.IsDlgItemEnabled(17104));
    for (const char* exe : {"Timbrix.EXE", "Prosody.EXE", "Respira.EXE"}) EXPECT_EQ(SessionValue("new", exe), data) << exe;
    // Deleting "x" with Yes: gone, "default" current.
    ChooseSession(d, "x");
    // Uses the second scripted answer, Yes. Three sessions, "default", "x" and "new", become two.
    d.ClickDlgButton(17105);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[1], "Do you really want to delete the x recording session");
    EXPECT_EQ(boxes.captions[1], "Delete session");
    EXPECT_EQ(boxes.styles[1], torvi::MB_YESNO | torvi::MB_ICONQUESTION);
    EXPECT_EQ(d.GetCount(39928), 2);
    EXPECT_EQ(d.GetDlgItemText(39928), "default");
    // The test's own registry object must see the change the dialog made through its side.
    EXPECT_STREQ(registry.GetCurrentSession(), "default");
    // An 80th character cannot be entered; OK makes the typed name current.
    edit->clear();
    // Of 85 typed characters, the first 79 stay and the last 6 are dropped.
    Type(edit, std::string(85, 'n'));
    EXPECT_EQ(d.GetDlgItemText(39928).size(), 79u);
    edit->clear();
    // "Add session" is not pressed for this name; RunModal's closing OK alone must make it
    // current.
    Type(edit, "typed");
  });
  EXPECT_STREQ(registry.GetCurrentSession(), "typed");
}

TEST_F(ManagerDialogs, SessionDialogKeepsTheSessionOnNoAndOnAnEmptyName) {
  LibRegistry registry("Kalimo");
  LibFilePath folder;
  folder.SetFolder("/tmp/");
  registry.SetSessionPath("kept", "Timbrix.EXE", &folder);
  registry.SetCurrentSession("kept");
  torvi::test::ScriptedMessages boxes({torvi::IDNO});
  CDlgSession dialog;
  RunModal(dialog, [&](CDialog& d) {
    d.ClickDlgButton(17105);
    EXPECT_EQ(d.GetCount(39928), 2) << "No keeps the session";
    QLineEdit* edit = ComboEdit(d, 39928);
    ASSERT_NE(edit, nullptr);
    edit->clear();
    Type(edit, "a");
    edit->backspace();
    // Reports the now empty text as a user's edit before the button is checked.
    emit edit->textEdited(edit->text());
    EXPECT_FALSE(d.IsDlgItemEnabled(17104)) << "an empty name cannot be added";
  });
  // The one box is the delete question. OK with an empty name must ask nothing and leave "kept"
  // current.
  EXPECT_EQ(boxes.texts.size(), 1u);
  EXPECT_STREQ(registry.GetCurrentSession(), "kept");
}

TEST_F(ManagerDialogs, SessionDialogBrowsesForAFolder) {
  LibRegistry registry("Kalimo");
  std::string title;
  // The hook replaces the folder picker: it notes the title, fills in the folder and returns true,
  // as for a confirmed choice. A picked folder counts as an edit, so "Set path" becomes enabled.
  const auto previous = torvi::ui::SetFolderPickerHook([&](const std::string& t, std::string& folder) {
    title = t;
    folder = "/chosen/folder";
    return true;
  });
  CDlgSession dialog;
  RunModal(dialog, [&](CDialog& d) {
    d.ClickDlgButton(17103);
    EXPECT_EQ(d.GetDlgItemText(17102), "/chosen/folder");
    EXPECT_TRUE(d.IsDlgItemEnabled(17106));
  });
  // False stands for a cancelled picker, and the path must then stay as it was. The return value
  // is ignored here because it would be the first hook, not the one to restore at the end.
  torvi::ui::SetFolderPickerHook([](const std::string&, std::string&) { return false; });
  CDlgSession cancelled;
  RunModal(cancelled, [&](CDialog& d) {
    d.SetDlgItemText(17102, "/kept");
    d.ClickDlgButton(17103);
    EXPECT_EQ(d.GetDlgItemText(17102), "/kept");
  });
  torvi::ui::SetFolderPickerHook(previous);
  EXPECT_EQ(title, "Select a directory");
}

TEST(PatientDialog, SexLetters) {
  const struct {
    const char* letter;
    int sex;
  } cases[] = {{"M", 1}, {"m", 1}, {"f", 2}, {"F", 2}, {"x", 0}, {"", 0}, {"q", 0}};
  for (const auto& c : cases) EXPECT_EQ(CDlgPatientInfo::SexFromLetter(c.letter), c.sex) << c.letter;
  EXPECT_EQ(CDlgPatientInfo::LetterFromSex(1), "m");
  EXPECT_EQ(CDlgPatientInfo::LetterFromSex(2), "f");
  // Letters do not map back one to one: 3 gives "f", and "f" reads back as 2.
  EXPECT_EQ(CDlgPatientInfo::LetterFromSex(3), "f");
  EXPECT_EQ(CDlgPatientInfo::LetterFromSex(0), "");
}

TEST_F(ManagerDialogs, PatientAtItsLimitsSurvivesTheSession) {
  LibRegistry registry("Kalimo");
  LibPatientInfo patient("Old", "Name", 2, 40, "content", "", "");
  CDlgPatientInfo dialog(&patient);
  // The longest texts the dialog takes: 79 characters for the names and keys, 119 for the comment.
  const std::string name(79, 'N'), first(79, 'P'), comment(119, 'c'), keys(79, 'K');
  RunModal(dialog, [&](CDialog& d) {
    torvi::test::CheckDialogLayout(d, "patient dialog");
    torvi::test::SavePageShot(d.Widget(), "CDlgPatientInfo");
    EXPECT_EQ(d.GetWindowText(), "Patient Information");
    EXPECT_EQ(d.GetDlgItemText(1025), "First Name");
    EXPECT_EQ(d.GetDlgItemText(1016), "");
    EXPECT_EQ(d.GetDlgItemText(1015), "f");
    // Brackets are refused; keys are upper-cased.
    auto* nameEdit = qobject_cast<QLineEdit*>(d.GetDlgItem(1017));
    nameEdit->clear();
    // Each bracket is dropped on its own and typing goes on, so five keys leave "abc".
    Type(nameEdit, "a[b]c");
    EXPECT_EQ(d.GetDlgItemText(1017), "abc");
    auto* keysEdit = qobject_cast<QLineEdit*>(d.GetDlgItem(1019));
    keysEdit->clear();
    Type(keysEdit, "ab");
    EXPECT_EQ(d.GetDlgItemText(1019), "AB");
    d.SetDlgItemText(1017, name.c_str());
    d.SetDlgItemText(1018, first.c_str());
    d.SetDlgItemText(1014, "150");
    d.SetDlgItemText(1015, "M");
    d.SetDlgItemText(1016, comment.c_str());
    d.SetDlgItemText(1019, keys.c_str());
  });
  // The closing OK has copied the fields into the caller's object; the capital "M" arrives as 1.
  EXPECT_EQ(patient.GetSex(), 1);
  registry.SetSessionPatient("default", &patient);
  // Reading into a fresh object proves that the values come from the stored session and not from
  // the dialog.
  LibPatientInfo back;
  registry.GetSessionPatient("default", &back);
  EXPECT_EQ(back.GetName(), name);
  EXPECT_EQ(back.GetFirstName(), first);
  EXPECT_EQ(back.GetComment(), comment);
  EXPECT_EQ(back.GetKeys(), keys);
  EXPECT_EQ(back.GetAge(), 150);
  EXPECT_EQ(back.GetSex(), 1);
}

TEST_F(ManagerDialogs, PatientTooLongIsRefusedWithTheExchangeMessage) {
  LibPatientInfo patient;
  CDlgPatientInfo dialog(&patient);
  torvi::test::ScriptedMessages boxes;
  RunModal(dialog, [&](CDialog& d) {
    EXPECT_EQ(d.GetDlgItemText(1015), "");
    d.SetDlgItemText(1014, "0");
    // 80 characters is one more than the exchange accepts.
    d.SetDlgItemText(1017, std::string(80, 'n').c_str());
    d.ClickDlgButton(IDOK);
    EXPECT_EQ(d.GetResult(), 0) << "the dialog stays open";
    // Cancelling here keeps RunModal from pressing OK again, which would bring up a second box and
    // break the count below.
    d.ClickDlgButton(IDCANCEL);
  });
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Please enter no more than 79 characters.");
  EXPECT_STREQ(patient.GetName(), "");
}

TEST_F(ManagerDialogs, SystemPageListsVersionedProgramsAndTheSystem) {
  // Three programs are copied into the folder, but only the first may appear in the list.
  for (const char* helper : {"torvi-version-suite", "torvi-version-a", "torvi-version-b"})
    fs::copy_file(torvi::test::BuiltBeside(helper), apps_ + helper);
  LibRegistry registry("Kalimo");
  // An empty answer makes the free space unknown whatever the machine's disk, so the page must
  // show "Unavailable".
  const auto previous = sys::SetFreeDiskQuery([](const std::string&) { return std::optional<std::uint64_t>(); });
  CDlgPropSheetSystem sheet("KALIMO");
  const std::string list = sheet.GetSystemPage()->GetProgramList();
  // The name has 23 characters and is padded to 28, the longest name plus five, before the tab.
  EXPECT_EQ(list, "torvi-version-suite.exe" + std::string(5, ' ') + "\t3, 3, 3, 0\r\n");
  bool shown = false;
  const CPropertySheet::ModalHook before = CPropertySheet::SetModalHook([&](CPropertySheet& s) {
    shown = true;
    EXPECT_EQ(s.GetCaption(), "KALIMO");
    CPropertyPage* page = s.GetActivePage();
    ASSERT_NE(page, nullptr);
    torvi::test::CheckDialogLayout(*page, "system page");
    torvi::test::SavePageShot(s.Widget(), "CDlgPropSheetSystem");
    EXPECT_EQ(page->GetCaption(), "System");
    EXPECT_EQ(page->GetDlgItemText(1902), "Operating software");
    // The control gives the line break back as a plain "\n", while GetProgramList uses "\r\n".
    EXPECT_EQ(page->GetDlgItemText(1903), "torvi-version-suite.exe     \t3, 3, 3, 0\n");
    EXPECT_EQ(page->GetDlgItemText(17224), sys::SystemVersionText());
    EXPECT_EQ(page->GetDlgItemText(17222), std::to_string(sys::PhysicalMemoryBytes() >> 20) + " MB");
    EXPECT_EQ(page->GetDlgItemText(17223), "Unavailable");
    s.PressButton(IDOK);
  });
  sheet.DoModal();
  CPropertySheet::SetModalHook(before);
  // The query is shared by the whole process, so later tests that ask for real disk space depend
  // on this.
  sys::SetFreeDiskQuery(previous);
  EXPECT_TRUE(shown);
}

TEST(SystemPageTexts, FiguresInWholeMegabytes) {
  // 8 << 30 bytes is 8 * 1024 = 8192 MB. The next case, 5 * 1048576 = 5242880 MB, needs more than
  // 32 bits in bytes, and one byte less than a megabyte rounds down to 0.
  EXPECT_EQ(CDlgPropPageSystem::MemoryText(std::uint64_t{8} << 30), "8192 MB");
  EXPECT_EQ(CDlgPropPageSystem::FreeSpaceText(std::uint64_t{5} << 40), "5242880 MB Free");
  EXPECT_EQ(CDlgPropPageSystem::FreeSpaceText((std::uint64_t{1} << 20) - 1), "0 MB Free");
  EXPECT_EQ(CDlgPropPageSystem::FreeSpaceText(std::nullopt), "Unavailable");
  // The longest name has 8 characters, so the column is 13 wide: "a.exe" gets 8 spaces and
  // "long.exe" gets 5.
  EXPECT_EQ(CDlgPropPageSystem::FormatProgramList({{"a.exe", "1"}, {"long.exe", "2"}}),
            "a.exe" + std::string(8, ' ') + "\t1\r\nlong.exe" + std::string(5, ' ') + "\t2\r\n");
  EXPECT_GT(sys::PhysicalMemoryBytes(), 0u);
  EXPECT_TRUE(sys::FreeDiskBytes("/").has_value());
  // A folder that does not exist gives no value, which stays distinct from a full disk with 0
  // bytes free.
  EXPECT_FALSE(sys::FreeDiskBytes("/no/such/folder").has_value());
}
