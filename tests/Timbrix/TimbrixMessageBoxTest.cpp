// The program on screen (real widgets, offscreen): the save prompt respects the answer, an open
// that fails says so once, and the event loop measures a new zone on time without input.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "LibRegistry.h"
#include "CWinApp.h"
#include "Clock.h"
#include "CSingleDocTemplate.h"
#include "CKalimoMFCApp.h"
#include "KalimoEngineTimbrix.h"
#include "MessageBoxPresenter.h"
#include "SharedTimeWindow.h"
#include "TestHome.h"
#include "UserMessage.h"
#include "VoiceSignals.h"
// Qt's headers after the program's: "signals" is a word of the toolkit's.
#include <QTimer>

#include "CView.h"
#include "MessageBoxAnswerer.h"

namespace fs = std::filesystem;

namespace {

class TimbrixMessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = torvi::test::MakeTempFolder();
    previous_ = torvi::SetUserMessagePresenter(torvi::ui::MakeInterfaceThreadPresenter());
    KalimoEngineTimbrix::SetRegisterChooser([] { return 4; });
    const auto voice = torvi::test::MakeSyntheticVoice(torvi::test::SampleVowel());
    ASSERT_EQ(torvi::test::SpeechSignal(voice)->WriteWSIGFile(Path("vowel.wsig").c_str()), 0);
    app_ = std::make_unique<CKalimoMFCApp>("Timbrix");
    app_->SetArguments({Path("vowel.wsig")});
    ASSERT_TRUE(app_->InitInstance());
  }
  void TearDown() override {
    app_.reset();
    KalimoEngineTimbrix::SetRegisterChooser(nullptr);
    torvi::SetUserMessagePresenter(previous_);
    fs::remove_all(folder_);
  }
  std::string Path(const std::string& name) const { return (fs::path(folder_) / name).string(); }
  CKalimoMFCDoc* Document() const { return dynamic_cast<CKalimoMFCDoc*>(app_->GetDocTemplate()->GetDocument()); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    return names;
  }

  std::string folder_;
  std::unique_ptr<CKalimoMFCApp> app_;
  torvi::UserMessagePresenter previous_;
};

}  // namespace

TEST_F(TimbrixMessageBoxTest, TheSavePromptRespectsNoAndCancel) {
  ASSERT_NE(Document(), nullptr);
  Document()->SetModifiedFlag(TRUE);
  const auto files = Files();
  const auto written = fs::last_write_time(Path("vowel.wsig"));

  torvi::test::MessageBoxAnswerer cancel("Cancel");
  cancel.Arm();
  app_->OnFileNew();
  EXPECT_EQ(cancel.boxes, 1);
  EXPECT_EQ(cancel.icon, QMessageBox::Warning);
  EXPECT_NE(cancel.text.toStdString().find("vowel"), std::string::npos);
  // Cancel keeps the document open, modified, with its signals.
  EXPECT_EQ(Document()->GetPathName(), Path("vowel.wsig"));
  EXPECT_TRUE(Document()->IsModified());
  EXPECT_NE(KalimoEngine::Get()->GetSignal(FourCC("wave")), nullptr);

  torvi::test::MessageBoxAnswerer no("No");
  no.Arm();
  app_->OnFileNew();
  EXPECT_EQ(no.boxes, 1);
  // No closes it without saving anything.
  EXPECT_TRUE(Document()->GetPathName().empty());
  EXPECT_EQ(Files(), files);
  EXPECT_EQ(fs::last_write_time(Path("vowel.wsig")), written);
}

TEST_F(TimbrixMessageBoxTest, AFailedOpenShowsOneStopBoxCaptionedFileOpen) {
  std::vector<torvi::UserMessage> shown;
  torvi::SetUserMessagePresenter([&](const torvi::UserMessage& message) {
    shown.push_back(message);
    return torvi::IDOK;
  });
  EXPECT_EQ(app_->OpenDocumentFile(Path("missing.wsig").c_str()), nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "File Open");
  EXPECT_EQ(shown[0].style & 0xF0, torvi::MB_ICONHAND);
  EXPECT_NE(shown[0].text.find("missing"), std::string::npos);
}

TEST_F(TimbrixMessageBoxTest, TheZoneIsMeasuredHalfASecondLaterWithoutInputAndThenTheProgramSleeps) {
  KalimoEngineTimbrix* engine = dynamic_cast<KalimoEngineTimbrix*>(KalimoEngine::Get());
  ASSERT_NE(engine, nullptr);
  SharedTimeWindow::Set(0, engine->GetSpeech()->GetDuration());
  std::uint32_t asked = 0, measured = 0;
  long passesWhenMeasured = 0;
  QTimer::singleShot(0, [&] {
    asked = torvi::TickCountMs();
    ASSERT_TRUE(Document()->GetViews().front()->OnCommand(5201, 0));
  });
  // Watches from outside the idle passes; the watch itself is no input.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (measured == 0 && engine->GetComputeCount() > 0) {
      measured = torvi::TickCountMs();
      passesWhenMeasured = app_->GetLoopIdlePasses();
      watch.stop();
      QTimer::singleShot(1000, [] { PostQuitMessage(0); });
    }
  });
  watch.start(5);
  // The bound ends with the test: a quit posted later would end the next tests' loops.
  QTimer::singleShot(20000, &watch, [] { PostQuitMessage(1); });
  EXPECT_EQ(app_->Run(), 0);
  ASSERT_NE(measured, 0u);
  // Not before its half second; after it, as soon as a loaded machine lets it (an action that
  // waited for input would never run here: nothing moves the mouse).
  EXPECT_GE(measured - asked, 500u);
  EXPECT_LT(measured - asked, 10000u);
  // Then a second with nothing to do: the program sleeps (the quitting timer's wake-up only).
  EXPECT_LT(app_->GetLoopIdlePasses() - passesWhenMeasured, 10);
}

TEST_F(TimbrixMessageBoxTest, RecordAndPlaybackWithoutTheirProgramsSayWhichIsMissingAndKeepTheDocument) {
  KalimoEngine* engine = KalimoEngine::Get();
  ASSERT_NE(engine, nullptr);
  LibRegistry* registry = engine->GetRegistry();
  ASSERT_NE(registry, nullptr);
  ASSERT_TRUE(registry->SetMachineString("AppRecorder", "NoSuchRecorder.exe"));
  ASSERT_TRUE(registry->SetMachineString("AppListener", "NoSuchServer.exe"));
  std::vector<torvi::UserMessage> shown;
  torvi::SetUserMessagePresenter([&](const torvi::UserMessage& message) {
    shown.push_back(message);
    return torvi::IDOK;
  });
  auto* view = dynamic_cast<CKalimoMFCView*>(Document()->GetViews().front());
  ASSERT_NE(view, nullptr);
  const DataSignal* speech = engine->GetSignal(FourCC("wave"));
  ASSERT_NE(speech, nullptr);

  view->OnRecord();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find("recorder"), std::string::npos) << shown[0].text;
  EXPECT_NE(shown[0].text.find("\"NoSuchRecorder\""), std::string::npos) << shown[0].text;
  // The document is still the recording, with its signals.
  EXPECT_EQ(Document()->GetPathName(), Path("vowel.wsig"));
  EXPECT_EQ(engine->GetSignal(FourCC("wave")), speech);
  EXPECT_EQ(engine->IsRecorderActive(), 0);

  engine->OnPlayback();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[1].text.find("playback server"), std::string::npos) << shown[1].text;
  EXPECT_NE(shown[1].text.find("\"NoSuchServer\""), std::string::npos) << shown[1].text;
  EXPECT_FALSE(engine->IsPlaying());
}

// A recording opened from the command line is read before its window exists: once the window is
// there, the status bar shows its patient and date, and its first graph is the current one.
TEST(TimbrixStatusPanes, ARecordingOpenedAtStartShowsItsPatientDateAndCurrentGraph) {
  const std::string folder = torvi::test::MakeTempFolder();
  KalimoEngineTimbrix::SetRegisterChooser([] { return 4; });
  auto speech = torvi::test::SpeechSignal(torvi::test::MakeSyntheticVoice(torvi::test::SampleVowel()));
  speech->SetInfo("Demo SAMPLE", "[SAMPLE][Demo][1][40][sustained /a/][][]");
  const std::string path = (fs::path(folder) / "patient.wsig").string();
  ASSERT_EQ(speech->WriteWSIGFile(path.c_str()), 0);
  {
    CKalimoMFCApp app("Timbrix");
    app.SetArguments({path});
    ASSERT_TRUE(app.InitInstance());
    CFrameWnd* frame = app.GetDocTemplate()->GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPaneText(2), "Demo SAMPLE");
    EXPECT_FALSE(frame->GetPaneText(3).empty()) << "the recording's date";
    // The first graph is current from the start, so Properties and the zooms act at once.
    DisplayManager* dm = KalimoEngine::Get()->GetDisplayManager();
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->GetSelectedRow(dm->GetCurrentPage() >= 0 ? dm->GetCurrentPage() : 0), 0);
  }
  KalimoEngineTimbrix::SetRegisterChooser(nullptr);
  fs::remove_all(folder);
}
