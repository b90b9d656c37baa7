// The manager's two panes on real widgets, each test in a fresh home with an applications folder
// of its own: the program list read from the registry and from each program's executable, the
// start of the chosen program, and the four services. The programs are stand-ins built beside
// the tests (they note how they were started) and, where it is built, the real Timbrix.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CCentrovaApp.h"
#include "CCentrovaView.h"
#include "CDialog.h"
#include "CDocument.h"
#include "CMainFrame.h"
#include "CPropertySheet.h"
#include "CServiceView.h"
#include "AppsFolderTest.h"
#include "CSingleDocTemplate.h"
#include "IpcTestSupport.h"
#include "LibFilePath.h"
#include "LibPatientInfo.h"
#include "LibRegistry.h"
#include "PrivateProfile.h"
#include "Process.h"
#include "Registry.h"
#include "SplashKalimo.h"
#include "TestHome.h"
#include "Trace.h"
#include "UserMessage.h"

using centrova::CCentrovaApp;
using centrova::CCentrovaView;
using centrova::CMainFrame;
using centrova::CServiceView;
using torvi::test::PumpUntil;
namespace sys = torvi::sys;
namespace fs = std::filesystem;

namespace {

// Built once and installed under other file names by the tests. What the manager reads from them
// is fixed: this one gives "EGG Assessment", the extension "KUL" and a drawn icon, the plain one
// "Plain helper", no extension and a blank icon.
constexpr const char* kEgg = "torvi-program-egg";
constexpr const char* kPlain = "torvi-program-plain";

using torvi::test::StandInStarts;
using Start = torvi::test::StandInStart;

// Asked at run time, so that a build without that program drops its one row from the table and
// still runs the others.
bool TimbrixBuilt() { return fs::exists(torvi::test::BuiltBeside("Timbrix")); }

std::vector<Start> StartsOf(const std::string& name) { return StandInStarts(name); }

// A fresh home whose machine hive names an applications folder of the test's own, where the
// test installs programs under the names it registers.
class ManagerPanes : public torvi::test::AppsFolderTest {
 protected:
  // The Qt application must stand before any widget is made, so it comes ahead of the rest.
  void SetUp() override {
    torvi::test::EnsureApplication();
    AppsFolderTest::SetUp();
  }
  // The manager goes first, while the home and the applications folder it was started on still
  // stand.
  void TearDown() override {
    app_.reset();
    AppsFolderTest::TearDown();
  }
  // As an installer: "[exe][name]" entries of the application list.
  static void Register(const std::vector<std::pair<std::string, std::string>>& programs) {
    // This registry object is gone when the call returns, so the manager sees what was stored, not
    // what an object in memory holds. Call it before StartManager: the program list is built
    // during start-up.
    LibRegistry registry("Kalimo");
    for (const auto& [exe, name] : programs) registry.AddApplication(exe.c_str(), name.c_str());
  }

  // Starts the manager in this process; its splash is closed at once, as a click would.
  void StartManager() {
    // An earlier manager must be gone by now. make_unique builds the new one before the old is
    // released, and a manager that finds the mutex held refuses to start.
    app_ = std::make_unique<CCentrovaApp>();
    app_->SetArguments({});
    ASSERT_TRUE(app_->InitInstance());
    frame_ = dynamic_cast<CMainFrame*>(app_->m_pMainWnd);
    ASSERT_NE(frame_, nullptr);
    view_ = dynamic_cast<CCentrovaView*>(app_->GetDocTemplate()->GetView());
    ASSERT_NE(view_, nullptr);
    services_ = frame_->GetServicePane();
    ASSERT_NE(services_, nullptr);
    ASSERT_NE(view_->GetSplash(), nullptr) << "the splash shows while the list is built";
    // The timer message is handed over directly, so no time is spent waiting. The splash holds the
    // mouse while it is open and would take the clicks the tests send to the lists.
    view_->GetSplash()->WindowProc(WM_TIMER, centrova::CSplashKalimo::kTimerId, 0);
    // A fixed size, with the pending events run after it, gives the lists their layout before
    // DoubleClick works out its point from the viewport's size.
    frame_->MoveWindow(CRect(0, 0, 800, 600));
    QCoreApplication::processEvents();
  }

  std::vector<std::string> EntryNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < frame_->ProgramCount(); ++i) names.push_back(frame_->Programs()[i].displayName);
    return names;
  }

  // Owns the manager. The three pointers below are set by StartManager, lead into the running
  // manager and must not be used once this is reset.
  std::unique_ptr<CCentrovaApp> app_;
  CMainFrame* frame_ = nullptr;
  CCentrovaView* view_ = nullptr;
  CServiceView* services_ = nullptr;
};

// The mask drops the alpha byte, so 0xFFFFFFFF and 0x00FFFFFF both count as white. An image
// without pixels is white as well, since nothing in it says otherwise.
bool AllWhite(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return false;
  return true;
}

// sendEvent delivers at once, so the key has been handled when this returns. A program started by
// it still needs time to write its note, hence the PumpUntil calls in the tests.
void Press(QWidget* list, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(list, &press);
}

// The event goes to the viewport, where a Qt item view receives its mouse events. The point lies 3
// pixels inside the bottom right corner and is not aimed at an item: what starts is the item
// chosen before with SelectItem.
void DoubleClick(QWidget* list) {
  QWidget* viewport = static_cast<QListWidget*>(list)->viewport();
  const QPointF at(viewport->width() - 3, viewport->height() - 3);
  QMouseEvent click(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(viewport, &click);
}

}  // namespace

// Each row is a small machine: files in the applications folder, registry entries, perhaps the
// editor. The manager starts on it, and its table, its list, both image lists and the names
// written back to the registry are compared. "Glottra.EXE" registered as "EGG" leads to the file
// "Glottra", shows as "EGG Assessment" and is stored under that name.
TEST_F(ManagerPanes, ProgramTableFromTheRegistryAndTheExecutables) {
  enum Icon { kNone, kBlank, kDrawn };
  struct Expected {
    std::string name, extension;
    Icon icon;
    std::string file;  // in the applications folder; empty for the editor
  };
  // Files and registry entries are listed apart, so that a row can register a program that has no
  // file.
  struct Case {
    const char* what;
    bool editor;
    std::vector<std::pair<std::string, std::string>> installed;  // file name, built program
    std::vector<std::pair<std::string, std::string>> registered;  // exe, registered name
    std::vector<Expected> entries;
    std::vector<std::string> namesAfter;  // the registered names once the manager ran
    bool notFoundTrace;
  };
  // In the first row three programs are registered and two are found, so "Plain helper" moves up
  // to entry 1. The registry still holds three names, and "Gone" stays as it was because there was
  // no executable to read a name from.
  std::vector<Case> cases = {
      {"a missing file leaves no gap",
       false,
       {{"Glottra", kEgg}, {"Plain", kPlain}},
       {{"Glottra.EXE", "EGG"}, {"Missing.EXE", "Gone"}, {"Plain.exe", "Plain"}},
       {{"EGG Assessment", "KUL", kDrawn, "Glottra"}, {"Plain helper", "", kBlank, "Plain"}},
       {"EGG Assessment", "Gone", "Plain helper"},
       true},
      {"the editor first when installed",
       true,
       {{"Glottra", kEgg}},
       {{"Glottra.EXE", "Old name"}},
       {{"Kermadel Editor", "", kDrawn, ""}, {"EGG Assessment", "KUL", kDrawn, "Glottra"}},
       {"EGG Assessment"},
       false},
      {"no editor, no result folder file", false, {{"Glottra", kEgg}}, {{"GLOTTRA.exe", "x"}},
       {{"EGG Assessment", "KUL", kDrawn, "Glottra"}}, {"EGG Assessment"}, false},
  };
  if (TimbrixBuilt()) {
    cases.push_back({"the real Timbrix", false, {{"Timbrix", "Timbrix"}}, {{"Timbrix.EXE", "Voice"}},
                     {{"Timbrix", "KTA", kDrawn, "Timbrix"}}, {"Timbrix"}, false});
  }
  // The table stops at 30 entries. P0 to P29 are read and renamed "Plain helper" in the registry;
  // P30 is not listed and keeps its registered name. Its file exists, so no "not found" trace is
  // expected.
  Case full{"31 programs give 30 entries", false, {}, {}, {}, {}, false};
  for (int i = 0; i < 31; ++i) {
    const std::string name = "P" + std::to_string(i);
    full.installed.push_back({name, kPlain});
    full.registered.push_back({name + ".EXE", name});
    if (i < 30) full.entries.push_back({"Plain helper", "", kBlank, name});
    full.namesAfter.push_back(i < 30 ? "Plain helper" : name);
  }
  cases.push_back(full);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // Each case in a fresh home of its own.
      torvi::test::ScopedTorviHome home;
      const std::string apps = MakeAppsFolder(home);
      // The flag alone brings the editor into the list: no row installs a file for it.
      if (c.editor) Machine("KermadelInstalled", sys::RegistryValue::Dword(1));
      // A link keeps the installed name on the path, which is the one the entry must report, while
      // the contents read are those of the built program.
      for (const auto& [file, built] : c.installed) fs::create_symlink(torvi::test::BuiltBeside(built), apps + file);
      Register(c.registered);

      // Capturing has to begin before the start, as the missing program is traced while the list
      // is built.
      torvi::TraceCapture trace;
      StartManager();
      EXPECT_EQ(trace.Contains("registered app not found, erreur = 2\n"), c.notFoundTrace);
      // Fatal, because the loop below indexes the table by the expected entries.
      ASSERT_EQ(frame_->ProgramCount(), static_cast<int>(c.entries.size()));
      ASSERT_EQ(view_->GetItemCount(), frame_->ProgramCount());
      EXPECT_EQ(frame_->LargeImages().GetImageCount(), frame_->ProgramCount());
      EXPECT_EQ(frame_->SmallImages().GetImageCount(), frame_->ProgramCount());
      EXPECT_EQ(frame_->LargeImages().GetImageSize(), CSize(32, 32));
      // The cells of the small list are 12 wide, though the programs' own small icons are 16 by
      // 16, as checked below.
      EXPECT_EQ(frame_->SmallImages().GetImageSize(), CSize(12, 16));
      for (std::size_t i = 0; i < c.entries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const centrova::ProgramEntry& entry = frame_->Programs()[i];
        const auto& expected = c.entries[i];
        EXPECT_EQ(entry.displayName, expected.name);
        EXPECT_EQ(entry.documentExtension, expected.extension);
        EXPECT_EQ(view_->GetItemText(static_cast<int>(i)), expected.name);
        // Entry, list item and image share one index, so an entry without a small icon must still
        // add an image or the later ones would shift.
        EXPECT_EQ(view_->GetItemImage(static_cast<int>(i)), static_cast<int>(i));
        ASSERT_FALSE(entry.largeIcon.IsNull());
        EXPECT_EQ(entry.largeIcon.GetSize(), CSize(32, 32));
        EXPECT_EQ(entry.largeIcon.IsBlank(), expected.icon == kBlank);
        // An empty file name marks the editor. Its path is a bare file name without a folder, and
        // it has a large icon only.
        if (expected.file.empty()) {
          EXPECT_EQ(entry.executablePath, "kermadel.exe");
          EXPECT_TRUE(entry.smallIcon.IsNull());
        } else {
          EXPECT_EQ(entry.executablePath, apps + expected.file) << "the full path of the program's file";
          EXPECT_EQ(entry.smallIcon.GetSize(), CSize(16, 16));
          EXPECT_EQ(entry.smallIcon.IsBlank(), expected.icon == kBlank);
        }
        // On the list the icon lies on white: a blank one is white all over.
        EXPECT_EQ(AllWhite(frame_->LargeImages().GetImage(static_cast<int>(i))), expected.icon == kBlank);
        // The small image is white for a blank icon and also for the editor, which has none: in
        // the second row "Kermadel Editor" is drawn at the large size but white here, while "EGG
        // Assessment" is drawn in both.
        EXPECT_EQ(AllWhite(frame_->SmallImages().GetImage(static_cast<int>(i))), expected.icon != kDrawn || expected.file.empty());
      }
      LibRegistry* registry = LibRegistry::GetInstance();
      // Counts what is registered, not what is listed: 3 against 2 in the first row, 31 against 30
      // in the last.
      ASSERT_EQ(registry->GetApplicationCount(), static_cast<int>(c.namesAfter.size()));
      for (std::size_t j = 0; j < c.namesAfter.size(); ++j)
        EXPECT_EQ(std::string(registry->GetApplicationName(static_cast<int>(j))), c.namesAfter[j]);

      const std::string wuvo = sys::PrivateProfilePath("wuvo.ini");
      if (c.editor) {
        LibFilePath temporary;
        registry->GetTemporaryPath(&temporary);
        // The default "?" tells a missing key from an empty value: the key must be there and hold
        // nothing.
        EXPECT_EQ(sys::GetPrivateProfileString("Use", "ResultDisk", "?", "wuvo.ini"), "");
        EXPECT_EQ(sys::GetPrivateProfileString("Use", "ResultPath", "?", "wuvo.ini"), temporary.GetDir());
        EXPECT_FALSE(std::string(temporary.GetDir()).empty());
      } else {
        EXPECT_FALSE(fs::exists(wuvo)) << wuvo;
      }
      // The manager must end inside this block, before the case's home goes and before the next
      // case starts a manager that needs the mutex.
      app_.reset();
    }
    sys::SetApplicationsFolder("");
  }
}

TEST_F(ManagerPanes, TheEditorsIconIsTheProjectsOwn) {
  Machine("KermadelInstalled", sys::RegistryValue::Dword(1));
  StartManager();
  // Nothing is registered and no editor file is installed, so the one entry comes from the flag
  // alone.
  ASSERT_EQ(frame_->ProgramCount(), 1);
  EXPECT_FALSE(frame_->Programs()[0].largeIcon.IsBlank());
  EXPECT_TRUE(view_->IsEditorInstalled());
  // Each service has a picture of its own.
  ASSERT_EQ(services_->GetImages().GetImageCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(AllWhite(services_->GetImages().GetImage(i))) << "service image " << i;
    // Each image is compared with those before it, which covers all six pairs of the four.
    for (int j = 0; j < i; ++j) EXPECT_NE(services_->GetImages().GetImage(i), services_->GetImages().GetImage(j));
  }
}

TEST_F(ManagerPanes, ADoubleClickOrEnterStartsTheSelectedProgramInItsOwnFolder) {
  Install("Glottra", kEgg);
  Install("Plain", kPlain);
  Register({{"Glottra.EXE", "EGG"}, {"Plain.EXE", "Plain"}});
  StartManager();
  ASSERT_EQ(frame_->ProgramCount(), 2);
  QWidget* list = view_->OuterWidget();
  list->setFocus();

  // Nothing selected: neither starts anything.
  EXPECT_EQ(view_->GetSelection(), -1);
  // Nothing is checked on the spot. A start made here would leave a note of its own and break the
  // count of one per program below.
  DoubleClick(list);
  Press(list, Qt::Key_Return);

  view_->SelectItem(0);
  EXPECT_EQ(view_->GetSelection(), 0);
  DoubleClick(list);
  // The start is a separate process. Its note is written aside and then renamed, so once found it
  // is complete.
  ASSERT_TRUE(PumpUntil([] { return !StartsOf("Glottra").empty(); }));
  view_->SelectItem(1);
  // Key_Enter is the key of the numeric pad, Key_Return the main one; both are meant to start the
  // selection.
  Press(list, Qt::Key_Enter);
  ASSERT_TRUE(PumpUntil([] { return !StartsOf("Plain").empty(); }));

  for (const char* name : {"Glottra", "Plain"}) {
    SCOPED_TRACE(name);
    const std::vector<Start> starts = StartsOf(name);
    ASSERT_EQ(starts.size(), 1u) << "one start each, none without a selection";
    // apps_ ends with a slash, so parent_path only takes that off: "/x/apps/" gives "/x/apps", the
    // applications folder itself and not the one above.
    EXPECT_EQ(fs::path(starts[0].folder), fs::path(apps_).parent_path());
    EXPECT_EQ(starts[0].arguments, std::vector<std::string>{apps_ + name}) << "its full path, no arguments";
  }

  // A selection that goes leaves none.
  view_->SelectItem(-1);
  EXPECT_EQ(view_->GetSelection(), -1);
}

TEST_F(ManagerPanes, AProgramThatCannotStartTellsTheUserWhy) {
  Install("Glottra", kEgg);
  Install("Plain", kPlain);
  Register({{"Glottra.EXE", "EGG"}, {"Plain.EXE", "Plain"}});
  StartManager();
  ASSERT_EQ(frame_->ProgramCount(), 2);
  std::vector<torvi::UserMessage> shown;
  // Takes the place of the message box, so nothing waits for a user. It refers to the local
  // vector: keep checks that leave the test early out of the lines before it is taken away again.
  torvi::SetUserMessagePresenter([&](const torvi::UserMessage& message) {
    shown.push_back(message);
    return torvi::IDOK;
  });
  // Gone since the list was built; a file that may not be run; the browser not installed.
  fs::remove(apps_ + "Glottra");
  fs::remove(apps_ + "Plain");
  fs::copy_file(torvi::test::BuiltBeside(kPlain), apps_ + "Plain");
  fs::permissions(apps_ + "Plain", fs::perms::owner_read | fs::perms::owner_write);
  torvi::TraceCapture trace;
  // StartEntry gives 0 for a start and otherwise an error number: 2 when the file is missing, 5
  // when it may not be run.
  EXPECT_EQ(view_->StartEntry(0), 2);
  EXPECT_TRUE(trace.Contains("can't create process, error 2\n"));
  EXPECT_EQ(view_->StartEntry(1), 5);
  services_->SelectItem(CServiceView::kFilesManager);
  // A service hands back no number here, so its failure is seen through the message alone.
  DoubleClick(services_->OuterWidget());
  torvi::SetUserMessagePresenter(nullptr);

  const std::string folder = fs::path(apps_).parent_path().string();
  const std::vector<std::string> expected = {
      "EGG Assessment cannot be started: \"Glottra\" is not installed in " + folder + ".",
      "Plain helper cannot be started: " + apps_ + "Plain may not be run (Permission denied).",
      "Files Manager cannot be started: \"Roamix\" is not installed in " + folder + "."};
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(shown[i].text, expected[i]);
    EXPECT_EQ(shown[i].caption, "Kalimo Manager");
    EXPECT_TRUE(trace.Contains(expected[i] + "\n"));
  }
  EXPECT_TRUE(StartsOf("Glottra").empty());
  EXPECT_TRUE(StartsOf("Plain").empty());
}

// The table holds "kermadel.exe" without a folder, yet what runs is the file "kermadel" in the
// applications folder, given its full path and started in that folder.
TEST_F(ManagerPanes, TheEditorStartsFromTheApplicationsFolder) {
  Machine("KermadelInstalled", sys::RegistryValue::Dword(1));
  Install("kermadel", kPlain);
  StartManager();
  ASSERT_EQ(view_->StartEntry(0), 0);
  ASSERT_TRUE(PumpUntil([] { return !StartsOf("kermadel").empty(); }));
  const Start start = StartsOf("kermadel")[0];
  EXPECT_EQ(fs::path(start.folder), fs::path(apps_).parent_path());
  EXPECT_EQ(start.arguments, std::vector<std::string>{apps_ + "kermadel"});
}

TEST_F(ManagerPanes, ServicesShowInTheirOrderWithTheirImages) {
  StartManager();
  ASSERT_EQ(services_->GetItemCount(), 4);
  // The image number is not the row: the third and fourth services use images 3 and 2.
  const std::vector<std::pair<std::string, int>> items = {
      {"Kalimo", 0}, {"Patient Information", 1}, {"Recording Session Manager", 3}, {"Files Manager", 2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(services_->GetItemText(i), items[static_cast<std::size_t>(i)].first);
    EXPECT_EQ(services_->GetItemImage(i), items[static_cast<std::size_t>(i)].second);
  }
  EXPECT_EQ(services_->GetImages().GetImageSize(), CSize(32, 32));
  EXPECT_EQ(services_->GetImages().GetBkColor(), RGB(255, 255, 255));

  // The system sheet opens from Enter on its item.
  std::string caption;
  // Set before the first key press, so that a sheet opened without a selection would be noted too.
  // Pressing OK inside the hook ends the sheet, and the old hook must come back because this one
  // refers to a local string.
  const auto previous = CPropertySheet::SetModalHook([&](CPropertySheet& sheet) {
    caption = sheet.GetCaption();
    sheet.PressButton(IDOK);
  });
  QWidget* list = services_->OuterWidget();
  Press(list, Qt::Key_Return);
  EXPECT_TRUE(caption.empty()) << "no selection, no service";
  services_->SelectItem(CServiceView::kSystem);
  Press(list, Qt::Key_Return);
  CPropertySheet::SetModalHook(previous);
  EXPECT_EQ(caption, "KALIMO");
}

TEST_F(ManagerPanes, PatientServiceStoresThePatientOnOkOnly) {
  {
    // Stored before the manager starts, as left by an earlier session. The surname given here as
    // "Durand" is read back as "DURAND", while one typed in the dialog is stored as typed.
    LibRegistry registry("Kalimo");
    LibPatientInfo before("Durand", "Anne", 2, 40, "", "first visit", "");
    registry.SetSessionPatient(nullptr, &before);
  }
  StartManager();
  // Cancel comes first on purpose of the check: the OK round opens the dialog again and still
  // expects "DURAND", which holds only if the cancelled edits were dropped.
  for (const int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
    bool shown = false;
    const auto previous = CDialog::SetModalHook([&](CDialog& d) {
      shown = true;
      EXPECT_EQ(d.GetDlgItemText(1017), "DURAND");
      EXPECT_EQ(d.GetDlgItemText(1016), "first visit");
      d.SetDlgItemText(1017, "Bernard");
      d.SetDlgItemText(1018, "Paul");
      d.SetDlgItemText(1014, "61");
      d.SetDlgItemText(1015, "m");
      d.SetDlgItemText(1016, "second visit");
      d.ClickDlgButton(answer);
    });
    services_->SelectItem(CServiceView::kPatient);
    DoubleClick(services_->OuterWidget());
    CDialog::SetModalHook(previous);
    EXPECT_TRUE(shown);
    if (answer == IDCANCEL) {
      LibPatientInfo kept;
      LibRegistry::GetInstance()->GetSessionPatient(nullptr, &kept);
      EXPECT_STREQ(kept.GetName(), "DURAND");
      // rfind with position 0 matches at the start only, so this asks whether the line begins with
      // "DURAND,".
      EXPECT_EQ(sys::GetPrivateProfileString("Editor", "CurrentSubject", "", "kermadel.ini").rfind("DURAND,", 0), 0u);
    }
  }
  LibPatientInfo stored;
  LibRegistry::GetInstance()->GetSessionPatient(nullptr, &stored);
  EXPECT_STREQ(stored.GetName(), "Bernard");
  EXPECT_STREQ(stored.GetFirstName(), "Paul");
  EXPECT_EQ(stored.GetAge(), 61);
  // The "m" typed in the dialog is stored as 1, and goes back to "m" in the editor's file.
  EXPECT_EQ(stored.GetSex(), 1);
  EXPECT_STREQ(stored.GetComment(), "second visit");
  // The fields are joined by commas, and the space in the comment becomes an underscore: "second
  // visit" is written as "second_visit".
  EXPECT_EQ(sys::GetPrivateProfileString("Editor", "CurrentSubject", "", "kermadel.ini"), "Bernard,Paul,61,m,second_visit");
}

TEST_F(ManagerPanes, SessionServiceRetitlesTheWindowWhateverTheAnswer) {
  {
    LibRegistry registry("Kalimo");
    LibFilePath folder;
    registry.GetSessionPath("Monday", nullptr, &folder);
    registry.GetSessionPath("Tuesday", nullptr, &folder);
  }
  StartManager();
  EXPECT_EQ(frame_->GetWindowText().rfind("Session : default", 0), 0u) << frame_->GetWindowText();
  const struct {
    const char* session;
    int answer;
    const char* title;
  } rounds[] = {{"Monday", IDOK, "Session : Monday"}, {"Tuesday", IDCANCEL, "Session : Monday"}};
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.session);
    // The OK round picks Monday in the dialog. The Cancel round leaves the dialog alone and
    // changes the current session behind it, so a title that follows shows that it is read again
    // after either answer.
    const auto previous = CDialog::SetModalHook([&](CDialog& d) {
      EXPECT_EQ(d.GetWindowText(), "Recording Session Manager");
      // The session made current by another program meanwhile shows on the title too.
      if (round.answer == IDCANCEL) LibRegistry::GetInstance()->SetCurrentSession("Tuesday");
      else d.SetDlgItemText(39928, round.session);
      d.ClickDlgButton(round.answer);
    });
    services_->SelectItem(CServiceView::kSessions);
    Press(services_->OuterWidget(), Qt::Key_Return);
    CDialog::SetModalHook(previous);
    const std::string expected = round.answer == IDOK ? round.title : "Session : Tuesday";
    // The window's title goes on after the document's. Comparing up to " - " makes sure the
    // session's name ends there, and the document's title is then compared whole.
    EXPECT_EQ(frame_->GetWindowText().rfind(expected + " - ", 0), 0u) << frame_->GetWindowText();
    EXPECT_EQ(app_->GetDocTemplate()->GetDocument()->GetTitle(), expected);
  }
}

TEST_F(ManagerPanes, FilesManagerStartsTheBrowserFromTheApplicationsFolder) {
  Install("Roamix", kPlain);
  StartManager();
  services_->SelectItem(CServiceView::kFilesManager);
  DoubleClick(services_->OuterWidget());
  ASSERT_TRUE(PumpUntil([] { return !StartsOf("Roamix").empty(); }));
  const Start start = StartsOf("Roamix")[0];
  EXPECT_EQ(start.arguments, std::vector<std::string>{apps_ + "Roamix"});
  std::error_code error;
  // Programs of the list start in the applications folder, but the browser takes over the folder
  // of the manager, which here is this test process.
  EXPECT_EQ(fs::path(start.folder), fs::current_path(error)) << "the manager's own current folder";
}
