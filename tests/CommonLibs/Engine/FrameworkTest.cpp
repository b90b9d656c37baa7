// The application, document, frame and view of an analysis program, driven offscreen: start-up,
// opening a generated recording, saving and reopening it, the save prompt, printing from the
// command line, and the worker thread's notices reaching the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "DisplayManager.h"
#include "EngineTestSupport.h"
#include "FileIo.h"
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
