// The application, document, frame and view of an analysis program, driven offscreen: start-up,
// opening a generated recording, saving and reopening it, the save prompt, printing from the
// command line, the menu bar, keys, toolbar and scroll bars, and the real file dialog.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPrinterInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QPageLayout>
#include <QRadioButton>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CFileDialog.h"
#include "CMainFrame.h"
#include "CMenu.h"
#include "CommonStrings.h"
#include "CSingleDocTemplate.h"
#include "DisplayManager.h"
#include "EngineTestSupport.h"
#include "EngineCommands.h"
#include "FileIo.h"
#include "MenuWidgets.h"
#include "UserMessage.h"
#include "PrinterJob.h"
#include "TestHome.h"
#include "UserMessage.h"
#include "WsigFixtures.h"

using torvi::test::TestEngine;
using torvi::test::WriteSignalFile;
namespace fs = std::filesystem;

namespace {

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = torvi::test::MakeTempFolder();
    previous_ = torvi::SetUserMessagePresenter([this](const torvi::UserMessage& message) {
      messages_.push_back(message.text);
      return answer_;
    });
    CKalimoMFCDoc::SetFileDialog([this](bool, LibPatientInfo* patient, LibFilePath* chosen, const char*) {
      ++dialogs_;
      if (patient && !dialogPatientName_.empty()) patient->SetName(dialogPatientName_.c_str());
      if (chosen) chosen->SetPath(dialogPath_.c_str());
      return dialogAnswer_;
    });
  }
  void TearDown() override {
    app_.reset();
    CKalimoMFCDoc::SetFileDialog(nullptr);
    torvi::SetUserMessagePresenter(previous_);
  }
  std::string Path(const std::string& name) const { return (fs::path(folder_) / name).string(); }
  void WriteRecording(const std::string& stem) {
    const char* patient = "[LEROY][Anna][2][52][sustained a][][]";
    ASSERT_TRUE(WriteSignalFile(FourCC("wave"), Path(stem + ".wa1"), patient));
    ASSERT_TRUE(WriteSignalFile(FourCC("f0  "), Path(stem + ".f0"), patient));
  }
  // Starts the program with that command line; InitInstance's answer.
  BOOL Start(std::vector<std::string> arguments) {
    app_ = std::make_unique<CKalimoMFCApp>("EngineTest");
    app_->SetArguments(std::move(arguments));
    return app_->InitInstance();
  }
  TestEngine* Engine() const { return dynamic_cast<TestEngine*>(KalimoEngine::Get()); }
  CKalimoMFCDoc* Document() const { return dynamic_cast<CKalimoMFCDoc*>(app_->GetDocTemplate()->GetDocument()); }
  CMainFrame* Frame() const { return dynamic_cast<CMainFrame*>(app_->GetDocTemplate()->GetFrame()); }
  CKalimoMFCView* View() const { return app_->GetView(); }

  std::string folder_;
  std::unique_ptr<CKalimoMFCApp> app_;
  torvi::UserMessagePresenter previous_;
  std::vector<std::string> messages_;
  int answer_ = torvi::IDCANCEL;
  int dialogs_ = 0;
  int dialogAnswer_ = torvi::IDCANCEL;
  std::string dialogPath_;
  std::string dialogPatientName_;
};

}  // namespace

TEST_F(FrameworkTest, StartsWithAnEmptyDocumentInAFrameWithItsPanesAndAView) {
  ASSERT_TRUE(Start({}));
  ASSERT_NE(Engine(), nullptr);
  EXPECT_EQ(Engine()->GetDocument(), Document());
  ASSERT_NE(Frame(), nullptr);
  EXPECT_EQ(app_->m_pMainWnd, Frame());
  EXPECT_EQ(Frame()->GetPaneCount(), 7);
  EXPECT_TRUE(Frame()->HasToolBar());
  ASSERT_NE(View(), nullptr);
  ASSERT_NE(View()->GetDisplayManager(), nullptr);
  EXPECT_EQ(Engine()->GetDisplayManager(), View()->GetDisplayManager());
  EXPECT_EQ(app_->m_nCmdShow, SW_SHOWMAXIMIZED);
  EXPECT_FALSE(Document()->IsModified());
  // Idle passes: the class library asks for a second pass, then stops.
  EXPECT_EQ(app_->RunIdlePasses(), 2);
  // The engine's modified state is the document's, shown in the last pane.
  Engine()->SetDocInt("COUNT", 1);
  EXPECT_TRUE(Document()->IsModified());
  EXPECT_EQ(Frame()->GetPaneText(6), "X");
}

TEST_F(FrameworkTest, OpensSavesAndReopensARecordingWithItsSignalsAndPatient) {
  WriteRecording("take");
  ASSERT_TRUE(Start({Path("take.kta")}));
  ASSERT_EQ(Engine()->GetSignalCount(), 2);
  EXPECT_EQ(Document()->GetPathName(), Path("take.kta"));
  EXPECT_EQ(View()->GetDisplayManager()->GetRowCount(0), 2) << "a row per signal";
  EXPECT_EQ(Frame()->GetWindowText(), "take.kta - ");
  app_->RunIdlePasses();

  // Save As a new name with an edited patient, through the toolbar's command route.
  Engine()->SetDocInt("MARK", 7);
  dialogAnswer_ = torvi::IDOK;
  dialogPath_ = Path("saved.kta");
  dialogPatientName_ = "LEROY-MARTIN";
  EXPECT_TRUE(Frame()->OnCmdMsg(57604));
  EXPECT_EQ(Document()->GetPathName(), Path("saved.kta"));
  EXPECT_EQ(Frame()->GetWindowText(), "saved.kta - ") << "the frame names the file saved";
  EXPECT_FALSE(Document()->IsModified());
  EXPECT_EQ(Frame()->GetPaneText(6), " ");
  EXPECT_EQ(Frame()->GetPaneText(2), "Anna LEROY-MARTIN");
  for (const char* name : {"saved.wa1", "saved.f0", "saved.kta"}) EXPECT_TRUE(fs::exists(Path(name))) << name;
  EXPECT_EQ(app_->GetRecentFiles().front(), Path("saved.kta"));

  // Reopening gives the same signals and patient, and nothing of the document before.
  ASSERT_NE(app_->OpenDocumentFile(Path("saved.kta").c_str()), nullptr);
  ASSERT_EQ(Engine()->GetSignalCount(), 2);
  EXPECT_EQ(Engine()->GetSignal(FourCC("wave"))->GetSampleCount(), 400u);
  LibPatientInfo patient;
  Engine()->GetPatient(&patient);
  EXPECT_STREQ(patient.GetName(), "LEROY-MARTIN");
  EXPECT_EQ(patient.GetAge(), 52);
  int mark = 0;
  EXPECT_TRUE(Engine()->GetDocInt("MARK", &mark));
  EXPECT_EQ(mark, 7);
  EXPECT_FALSE(Document()->IsModified());
}

TEST_F(FrameworkTest, AFailedOpenLeavesAnEmptyNewDocument) {
  WriteRecording("take");
  ASSERT_TRUE(Start({Path("take.kta")}));
  ASSERT_EQ(app_->OpenDocumentFile(Path("nothing.kta").c_str()), nullptr);
  EXPECT_EQ(Engine()->GetSignalCount(), 0);
  LibPatientInfo patient;
  Engine()->GetPatient(&patient);
  EXPECT_TRUE(patient.IsEmpty());
  EXPECT_EQ(Document()->GetPathName(), "");
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back(), "File " + Path("nothing.kta") + " not found");
}

TEST(SaveDecision, RecordingsNotYetNamedAskForAName) {
  struct Case {
    const char* path;
    BOOL asks;
  } cases[] = {{"", TRUE},          {"Record", TRUE},          {"/data/RECORD.kta", TRUE},
               {"/a/b/record", TRUE}, {"/a/recording.kta", FALSE}, {"/a/take.kta", FALSE}};
  for (const auto& c : cases) EXPECT_EQ(CKalimoMFCDoc::NeedsName(c.path), c.asks) << c.path;
}

TEST_F(FrameworkTest, TheSavePromptCancelsWhenTheSaveIsCancelledOrFails) {
  WriteRecording("take");
  ASSERT_TRUE(Start({Path("take.kta")}));
  Engine()->SetDocInt("MARK", 1);
  // Cancel in the prompt.
  answer_ = torvi::IDCANCEL;
  EXPECT_FALSE(Document()->SaveModified());
  EXPECT_EQ(messages_.back(), "Save changes to take.kta ?");
  // No: changes dropped.
  answer_ = torvi::IDNO;
  EXPECT_TRUE(Document()->SaveModified());
  EXPECT_FALSE(fs::exists(Path("take.kta")));
  // Yes on a recording not yet named: the file dialog; its Cancel cancels.
  Document()->SetPathName("Record", FALSE);
  answer_ = torvi::IDYES;
  dialogAnswer_ = torvi::IDCANCEL;
  EXPECT_FALSE(Document()->SaveModified());
  EXPECT_EQ(dialogs_, 1);
  EXPECT_TRUE(Document()->IsModified());
  // Yes, a name, and a save that fails: reported, still modified, and the caller is cancelled.
  dialogAnswer_ = torvi::IDOK;
  dialogPath_ = Path("full.kta");
  {
    torvi::io::Faults faults;
    faults.pathContains = "full.";
    faults.writeLimit = 10;
    torvi::io::ScopedFaults scoped(faults);
    EXPECT_FALSE(Document()->SaveModified());
  }
  EXPECT_EQ(messages_.back(), "unable to create " + Path("full.f0")) << "the first file of the take";
  EXPECT_TRUE(Document()->IsModified());
  EXPECT_EQ(Frame()->GetPaneText(6), "X");
  // The record command asks the same, and Cancel records nothing.
  answer_ = torvi::IDCANCEL;
  View()->OnRecord();
  EXPECT_EQ(Engine()->GetSignalCount(), 2);
  // A new document asked for on a modified one is refused when the save fails.
  answer_ = torvi::IDYES;
  {
    torvi::io::Faults faults;
    faults.pathContains = "full.";
    faults.failCreate = true;
    torvi::io::ScopedFaults scoped(faults);
    app_->OnFileNew();
  }
  EXPECT_EQ(Engine()->GetSignalCount(), 2) << "the recording is still there";
  // Yes with a save that works: the recording is kept on disk, then the new document comes.
  app_->OnFileNew();
  EXPECT_TRUE(fs::exists(Path("full.wa1")));
  EXPECT_EQ(Engine()->GetSignalCount(), 0);
}

TEST_F(FrameworkTest, PrintSwitchPrintsTheDocumentIntoAPdfAndEnds) {
  WriteRecording("print");
  EXPECT_FALSE(Start({"/p", Path("print.kta")})) << "printing ends the program";
  const auto bytes = torvi::test::ReadFile(Path("print.pdf"));
  ASSERT_GT(bytes.size(), 1000u);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.rfind("%PDF", 0), 0u);
  std::size_t pages = 0;
  for (std::size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1)) {
    if (text.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  EXPECT_EQ(pages, 1u) << "one sheet per display page";
  EXPECT_FALSE(Frame()->IsWindowVisible());
}

// The recent-file list names each document once, by its absolute name without "." or ".." or
// links, however it was opened; a document printed from the command line is not entered.
TEST_F(FrameworkTest, RecentFilesHoldEachDocumentOnceByItsCanonicalName) {
  WriteRecording("take");
  fs::create_directory(Path("sub"));
  fs::create_directory_symlink(folder_, Path("link"));
  const std::string canonical = fs::weakly_canonical(Path("take.kta")).string();
  ASSERT_TRUE(Start({}));
  const fs::path previous = fs::current_path();
  fs::current_path(folder_);
  for (const std::string& name : {Path("take.kta"), std::string("take.kta"), std::string("./sub/../take.kta"),
                                  Path("link/take.kta"), Path("sub//../take.kta")}) {
    ASSERT_NE(app_->OpenDocumentFile(name.c_str()), nullptr) << name;
    ASSERT_FALSE(app_->GetRecentFiles().empty()) << name;
    EXPECT_EQ(app_->GetRecentFiles().front(), canonical) << name;
    EXPECT_EQ(std::count(app_->GetRecentFiles().begin(), app_->GetRecentFiles().end(), canonical), 1) << name;
  }
  fs::current_path(previous);
  EXPECT_EQ(app_->GetRecentFiles().size(), 1u);
  app_.reset();

  // Printing from the command line leaves the list as it was, and the list read back is the same.
  WriteRecording("other");
  EXPECT_FALSE(Start({"/p", Path("other.kta")}));
  ASSERT_TRUE(fs::exists(Path("other.pdf")));
  EXPECT_EQ(app_->GetRecentFiles(), std::vector<std::string>{canonical});
}

// Every pane of the status bar shows its whole text, however narrow it was set.
TEST_F(FrameworkTest, StatusPanesAreWideEnoughForTheirTexts) {
  ASSERT_TRUE(Start({}));
  const char* texts[] = {"Ready", "", "Anna LEROY-MARTIN de la Fontaine", "14/12/2026", "sustained a", "dysphonia", "*"};
  ASSERT_EQ(Frame()->GetPaneCount(), 7);
  for (int i = 0; i < 7; ++i) Frame()->SetPaneText(i, texts[i]);
  QStatusBar* bar = Frame()->Widget()->findChild<QStatusBar*>();
  ASSERT_NE(bar, nullptr);
  int checked = 0;
  for (QLabel* pane : bar->findChildren<QLabel*>()) {
    if (pane->text().isEmpty()) continue;
    ++checked;
    // Fixed panes have that width; the stretching one at least that.
    EXPECT_GE(pane->minimumWidth(), pane->fontMetrics().horizontalAdvance(pane->text()))
        << pane->text().toStdString();
  }
  EXPECT_EQ(checked, 6);
}

TEST_F(FrameworkTest, PrintSwitchWritesTheNamedPdfAndSaysWhetherItPrinted) {
  WriteRecording("named");
  struct Case {
    std::vector<std::string> arguments;
    std::string printed;  // empty: the print failed
  };
  const Case cases[] = {
      {{"/p", Path("named.kta"), Path("out.pdf")}, Path("out.pdf")},
      {{"-P", Path("named.kta")}, Path("named.pdf")},
      {{"/p", Path("missing.kta"), Path("none.pdf")}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Start(c.arguments)) << c.arguments[1];
    EXPECT_EQ(app_->GetPrintedPdf(), c.printed) << c.arguments[1];
    EXPECT_EQ(app_->PrintFailed(), c.printed.empty()) << c.arguments[1];
    if (!c.printed.empty()) {
      EXPECT_GT(fs::file_size(c.printed), 1000u) << c.printed;
    }
    app_.reset();
  }
  EXPECT_FALSE(fs::exists(Path("none.pdf")));
  EXPECT_FALSE(KalimoEngine::IsUnattended()) << "a user is there again after the print";
}

namespace {

int gInformations = 0;

void Type(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QString text = key >= Qt::Key_A && key <= Qt::Key_Z && modifiers == Qt::NoModifier
                           ? QString(QChar('a' + (key - Qt::Key_A)))
                           : QString();
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(target, &release);
}

void Activate(QWidget* window) {
  window->show();
  window->activateWindow();
  for (int i = 0; i < 50 && !window->isActiveWindow(); ++i) QApplication::processEvents();
}

}  // namespace

TEST_F(FrameworkTest, TheEngineMenusAreTheFrameMenuBarWithStatesFromTheCommandRules) {
  WriteRecording("take");
  ASSERT_TRUE(Start({Path("take.kta")}));
  ASSERT_TRUE(Frame()->HasMenuBar());
  ASSERT_EQ(Frame()->GetMenu(), Engine()->GetMenuBar());
  gInformations = 0;
  KalimoEngine::SetInformationDialogRunner([](RecordingInfo*, CWnd*) { return ++gInformations, 2; });
  // A menu item runs its command through the view's table.
  EXPECT_TRUE(Frame()->ChooseMenuCommand(torvi::engine::kCmdInformation));
  EXPECT_EQ(gInformations, 1);
  // Opening the View menu asks the rules: page 1 is shown, so its switch is checked.
  CMenu* bar = Frame()->GetMenu();
  Frame()->UpdateMenuStates(2);
  Frame()->UpdateMenuStates(0);
  EXPECT_TRUE(bar->GetMenuState(ID_VIEW_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED);
  // The framework's own commands: the toolbar switch hides it, and its item is unchecked then.
  EXPECT_TRUE(Frame()->ChooseMenuCommand(ID_VIEW_TOOLBAR));
  EXPECT_FALSE(Frame()->IsControlBarVisible(ID_VIEW_TOOLBAR));
  Frame()->UpdateMenuStates(2);
  EXPECT_FALSE(bar->GetMenuState(ID_VIEW_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED);
  // The recent files replace their greyed placeholder, and choosing one opens it.
  ASSERT_FALSE(app_->GetRecentFiles().empty());
  app_->OpenDocumentFile(nullptr);
  EXPECT_EQ(Engine()->GetSignalCount(), 0);
  EXPECT_TRUE(Frame()->ChooseMenuCommand(ID_FILE_MRU_FIRST));
  EXPECT_EQ(Engine()->GetSignalCount(), 2);
  KalimoEngine::SetInformationDialogRunner(nullptr);
}

TEST_F(FrameworkTest, ToolbarButtonsShowTheCommandsShortNames) {
  ASSERT_TRUE(Start({}));
  const std::vector<std::string> texts = Frame()->GetToolBarTexts();
  ASSERT_GE(texts.size(), 10u);
  for (const std::string& text : texts) {
    if (text.empty()) continue;
    EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(text[0]))) << "a bare command number: " << text;
  }
  // The test program has one page and no manual zone: their buttons are left out.
  for (const char* name : {"New", "Record", "Playback", "Open", "Save", "Infos", "Zoom out", "Zoom in", "Measures",
                           "Print", "About"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end()) << name;
  }
}

TEST_F(FrameworkTest, KeysRunCommandsInTheMainWindowButNeverInADialogField) {
  WriteRecording("take");
  ASSERT_TRUE(Start({Path("take.kta")}));
  QWidget* main = Frame()->Widget();
  Activate(main);
  if (!main->isActiveWindow()) GTEST_SKIP() << "this platform plugin does not activate windows";
  gInformations = 0;
  KalimoEngine::SetInformationDialogRunner([](RecordingInfo*, CWnd*) { return ++gInformations, 2; });
  // No recorder is installed here: the record command says so.
  std::vector<std::string> told;
  const torvi::UserMessagePresenter previous = torvi::SetUserMessagePresenter([&](const torvi::UserMessage& m) {
    told.push_back(m.text);
    return static_cast<int>(torvi::IDOK);
  });

  // A letter typed into a dialog's edit field stays there: no recorder starts.
  QDialog dialog;
  auto* field = new QLineEdit(&dialog);
  (new QVBoxLayout(&dialog))->addWidget(field);
  Activate(&dialog);
  field->setFocus();
  Type(field, Qt::Key_R);
  Type(field, Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(field->text(), "r");
  EXPECT_EQ(Document()->GetPathName(), Path("take.kta"));
  EXPECT_TRUE(told.empty()) << "the record command did not run";
  EXPECT_EQ(gInformations, 0);
  dialog.hide();

  // In the main window's view, the frame's Ctrl+I and the engine's bare R are commands.
  Activate(main);
  QWidget* view = View()->Widget();
  view->setFocus();
  Type(view, Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(gInformations, 1);
  Type(view, Qt::Key_R);
  ASSERT_EQ(told.size(), 1u) << "the record command ran";
  EXPECT_NE(told[0].find("recorder"), std::string::npos) << told[0];
  // The document is kept for a recorder that cannot start.
  EXPECT_EQ(Document()->GetPathName(), Path("take.kta"));
  torvi::SetUserMessagePresenter(previous);
  KalimoEngine::SetInformationDialogRunner(nullptr);
}

TEST_F(FrameworkTest, AFixedPageLargerThanTheViewScrollsAndFittingRemovesTheBars) {
  WriteRecording("take");
  ASSERT_TRUE(Start({Path("take.kta")}));
  // The program starts maximized; restored to a smaller window, it keeps its pages at the
  // maximized size and scrolls them.
  Frame()->ShowWindow(SW_SHOWNORMAL);
  Frame()->MoveWindow(CRect(0, 0, 400, 300));
  QApplication::processEvents();
  BOOL horizontal = FALSE, vertical = FALSE;
  EXPECT_TRUE(View()->HasScrollBars(&horizontal, &vertical));
  // Bit 31, 1200 in bits 16 to 30, 1600 in bits 0 to 15: a page of 1600 x 1200.
  View()->OnUpdate(nullptr, static_cast<LPARAM>(static_cast<std::int32_t>(0x80000000u | (1200u << 16) | 1600u)),
                   nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(View()->HasScrollBars(&horizontal, &vertical));
  EXPECT_TRUE(horizontal);
  EXPECT_TRUE(vertical);
  View()->ScrollToPosition(CPoint(300, 200));
  EXPECT_EQ(View()->GetScrollPosition(), CPoint(300, 200));
  // The scrolled image: what the view shows at its top-left is the page at the scroll position.
  app_->RunIdlePasses();
  View()->ScrollToPosition(CPoint(100000, 100000));
  const CPoint end = View()->GetScrollPosition();
  CRect client;
  View()->GetClientRect(&client);
  EXPECT_EQ(end.x + client.Width(), 1600) << "the last column of the page reaches the right edge";
  EXPECT_EQ(end.y + client.Height(), 1200);
  View()->OnUpdate(nullptr, CKalimoMFCView::kFitPagesHint, nullptr);
  EXPECT_FALSE(View()->HasScrollBars(nullptr, nullptr));
  EXPECT_EQ(View()->GetScrollPosition(), CPoint(0, 0));
}

TEST_F(FrameworkTest, TheRightButtonMenuShowsAtTheMouseAndReturnsTheChosenCommand) {
  WriteRecording("take");
  ASSERT_TRUE(Start({Path("take.kta")}));
  Frame()->ShowWindow(SW_SHOWNORMAL);
  CMenu popup;
  popup.CreatePopupMenu();
  popup.AppendMenu(MF_STRING, torvi::engine::kCmdPlayback, "&Playback\tP");
  popup.AppendMenu(MF_STRING, torvi::engine::kCmdCopy, "&Copy\tCtrl+C");
  popup.AppendMenu(MF_SEPARATOR);
  popup.AppendMenu(MF_STRING, torvi::engine::kCmdProperties, "Properties...");
  QString shown;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* action : menu->actions()) {
      shown += action->isSeparator() ? "|" : action->text().section('\t', 0, 0) + ";";
      if (torvi::ui::CommandOf(action) == torvi::engine::kCmdCopy) menu->setActiveAction(action);
    }
    Type(menu, Qt::Key_Return);
  });
  EXPECT_EQ(torvi::ui::RunPopupMenu(&popup, 40, 30, View()), static_cast<UINT>(torvi::engine::kCmdCopy));
  EXPECT_EQ(shown, "&Playback;&Copy;|Properties...;");
}

TEST_F(FrameworkTest, OpenAndSaveAsGoThroughTheFileDialogWithItsPatientPanel) {
  WriteRecording("take");
  ASSERT_TRUE(Start({}));
  torvi::res::InstallCommonDialogs();
  std::string patientShown;
  CFileDialog::ModalHook previous = CFileDialog::SetModalHook([&](CFileDialog& dialog) {
    if (dialog.IsOpenMode()) {
      dialog.SelectFile(Path("take.wa1").c_str());
      patientShown = dialog.GetPanel() ? dialog.GetPanel()->GetDlgItemText(1017) : "";
    } else {
      dialog.SetFileNameText(Path("named.kta").c_str());
    }
    dialog.PressOk();
  });
  EXPECT_TRUE(Frame()->OnCmdMsg(57601));
  EXPECT_EQ(patientShown, "LEROY") << "the panel previews the selected file's patient";
  EXPECT_EQ(Engine()->GetSignalCount(), 2);
  EXPECT_EQ(Document()->GetPathName(), Path("take.wa1"));
  EXPECT_TRUE(Frame()->OnCmdMsg(57604));
  EXPECT_EQ(Document()->GetPathName(), Path("named.kta"));
  EXPECT_TRUE(fs::exists(Path("named.wa1")));
  CFileDialog::SetModalHook(previous);
  CKalimoMFCDoc::SetFileDialog(nullptr);
  KalimoEngine::SetInformationDialogRunner(nullptr);
  CKalimoMFCApp::SetAboutBox(nullptr);
}

TEST_F(FrameworkTest, ClosingAModifiedDocumentAsksAndCancelKeepsTheWindow) {
  ASSERT_TRUE(Start({}));
  Frame()->ShowWindow(SW_SHOWNORMAL);
  Engine()->SetDocInt("MARK", 1);
  answer_ = torvi::IDCANCEL;
  EXPECT_TRUE(Frame()->OnCmdMsg(ID_APP_EXIT));
  EXPECT_TRUE(Frame()->IsWindowVisible());
  EXPECT_EQ(messages_.back(), "Save changes to Untitled ?");
  answer_ = torvi::IDNO;
  EXPECT_TRUE(Frame()->OnCmdMsg(ID_APP_EXIT));
  EXPECT_FALSE(Frame()->IsWindowVisible());
}

TEST_F(FrameworkTest, PrintWithoutAPrinterAsksForAPdfBesideTheDocument) {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer exists: the print dialog shows";
  WriteRecording("take");
  ASSERT_TRUE(Start({Path("take.kta")}));
  QString proposed;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    proposed = dialog->selectedFiles().value(0);
    QMetaObject::invokeMethod(dialog, "accept");
  });
  EXPECT_TRUE(Frame()->ChooseMenuCommand(57607));
  EXPECT_EQ(proposed.toStdString(), Path("take.pdf"));
  EXPECT_GT(torvi::test::ReadFile(Path("take.pdf")).size(), 1000u);
}

TEST_F(FrameworkTest, PrintPreviewShowsTheSheetsAndPrintSetupTurnsTheFollowingJobs) {
  WriteRecording("take");
  ASSERT_TRUE(Start({Path("take.kta")}));
  int previewed = -1;
  const auto previous = CScrollView::SetPrintWindowHook([&](QDialog& window) {
    if (auto* preview = window.findChild<QPrintPreviewWidget*>()) {
      preview->updatePreview();
      previewed = preview->pageCount();
    }
    if (auto* landscape = window.findChild<QRadioButton*>("landscape")) {
      landscape->setChecked(true);
      window.setResult(QDialog::Accepted);
    }
  });
  const QPageLayout before = PrinterJob::GetPageLayout();
  EXPECT_TRUE(Frame()->ChooseMenuCommand(57609));
  EXPECT_EQ(previewed, 1);  // the test program's one page

  if (QPrinterInfo::availablePrinterNames().isEmpty()) {  // with a printer the system's setup shows
    EXPECT_TRUE(Frame()->ChooseMenuCommand(57606));
    PrinterJob job;
    EXPECT_TRUE(job.StartPdf(Path("landscape.pdf")));
    EXPECT_GT(job.GetPageRect().Width(), job.GetPageRect().Height());
    job.End();
  }
  PrinterJob::SetPageLayout(before);
  CScrollView::SetPrintWindowHook(previous);
}
