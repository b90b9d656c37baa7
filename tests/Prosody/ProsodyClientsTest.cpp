// The prosody program against the stand-in recorder and playback server, both started by the
// engine as real processes: Playback plays exactly the zone the user selected, else the base
// playback; Record starts the recorder with the program's channels, and the files it delivers
// open as the new document.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "ClientsTestSupport.h"
#include "CommonStrings.h"
#include "GraphZone.h"
#include "IpcTestSupport.h"
#include "KalimoEngineProsody.h"
#include "PeerProtocol.h"
#include "ProsodySpeech.h"
#include "SharedTimeWindow.h"
#include "TestHome.h"
#include "UserMessage.h"

namespace fs = std::filesystem;
using namespace torvi::test;

namespace {

// Runs the prosody program with its peer processes and checks what they log. SetUp installs the
// peers and answers in advance the questions that would stop an unattended run; Start chooses how
// the peers behave, then opens the application and waits for the playback server. A test sends
// menu commands through the frame and compares the peers' log lines with text worked out from the
// engine's own speech. The peers are separate processes, so each log check waits for its line
// first.
class ProsodyClients : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    InstallPeers();
    folder_ = MakeTempFolder();
    // Every question gets the answer No, so no message box can hold up the test; the former
    // presenter is kept for TearDown.
    previous_ = torvi::SetUserMessagePresenter([](const torvi::UserMessage&) { return torvi::IDNO; });
    // A chooser that touches none of its arguments leaves the F0 range as it was and keeps the
    // modal sheet away.
    KalimoEngineProsody::SetF0RangeChooser([](PitchParams*, int*, int*) {});
  }
  void TearDown() override {
    // The application goes first, while its presenter, its servers and the folder with its files
    // still exist.
    app_.reset();
    KalimoEngineProsody::SetF0RangeChooser(nullptr);
    torvi::SetUserMessagePresenter(previous_);
    StopServers();
    fs::remove_all(folder_);
  }
  void Start(std::vector<std::string> arguments, const std::string& mode) {
    // The mode must be set before InitInstance, which is what starts the playback server.
    SetPeerMode(mode);
    torvi::res::InstallCommonDialogs();
    app_ = std::make_unique<CKalimoMFCApp>("Prosody");
    app_->SetArguments(std::move(arguments));
    ASSERT_TRUE(app_->InitInstance());
    ASSERT_TRUE(WaitForLogLine("serving")) << "a program with speech starts the playback server";
  }
  KalimoEngineProsody* Engine() const { return dynamic_cast<KalimoEngineProsody*>(KalimoEngine::Get()); }
  CKalimoMFCDoc* Document() const { return dynamic_cast<CKalimoMFCDoc*>(app_->GetDocTemplate()->GetDocument()); }
  CMainFrame* Frame() const { return dynamic_cast<CMainFrame*>(app_->GetDocTemplate()->GetFrame()); }
  std::string Request(const DataSignal& speech, float fromMs, float toMs) const {
    // The count is the difference of two sample indices, as 1000 to 2000 ms gives MsToIndex(2000)
    // - MsToIndex(1000). The value of the first sample, added below, shows that the right place
    // was played and not just the right length.
    const unsigned first = speech.MsToIndex(fromMs), count = speech.MsToIndex(toMs) - first;
    return "request " + std::to_string(Engine()->GetMainWindowHandle()) + " " + std::to_string(count) + " " +
           std::to_string(speech.GetSamplingRate()) + " " +
           std::to_string(speech.GetSample(first));
  }
  std::vector<std::string> Requests() const {
    std::vector<std::string> requests;
    for (const std::string& line : PeerLog())
      if (line.rfind("request", 0) == 0) requests.push_back(line);
    return requests;
  }

  std::string folder_;
  std::unique_ptr<CKalimoMFCApp> app_;
  torvi::UserMessagePresenter previous_;
};

}  // namespace

TEST_F(ProsodyClients, PlaybackPlaysTheSelectedZoneElseTheBasePlayback) {
  const std::string path = folder_ + "/speech.wa1";
  ASSERT_EQ(SpeechSignal(ProsodySpeech())->WriteWSIGFile(path.c_str()), 0);
  Start({path}, "hold");  // the server plays until it is told to stop
  KalimoEngineProsody* engine = Engine();
  GraphZone* zone = engine->GetZone();
  ASSERT_NE(zone, nullptr);
  const DataSignal& speech = *engine->GetSpeech();
  const float from = zone->GetX(), to = zone->GetX() + zone->GetWidth();

  zone->SetSelected(TRUE);
  EXPECT_TRUE(Frame()->OnCmdMsg(5002));
  ASSERT_TRUE(PumpUntil([&] { return Requests().size() == 1; }));
  EXPECT_EQ(Requests()[0], Request(speech, from, to));
  EXPECT_TRUE(Frame()->OnCmdMsg(5002));  // again while playing, the zone still selected: the abort
  ASSERT_TRUE(WaitForLogLine("aborted"));
  ASSERT_TRUE(PumpUntil([&] { return engine->IsPlaying() == 0; }));
  // Still one request: the second command stopped the playback and asked for nothing new.
  EXPECT_EQ(Requests().size(), 1u);

  // The zone not selected: the shown window, as every program plays it.
  zone->SetSelected(FALSE);
  SharedTimeWindow::Set(1000, 2000);
  EXPECT_TRUE(Frame()->OnCmdMsg(5002));
  ASSERT_TRUE(PumpUntil([&] { return Requests().size() == 2; }));
  EXPECT_EQ(Requests()[1], Request(speech, 1000, 2000));
  // In hold mode the playback doesn't end by itself, so the command is sent again to stop it.
  EXPECT_TRUE(Frame()->OnCmdMsg(5002));
  ASSERT_TRUE(PumpUntil([&] { return engine->IsPlaying() == 0; }));
}

TEST_F(ProsodyClients, RecordStartsTheRecorderWithTheProgramsChannelsAndOpensWhatItDelivers) {
  Start({}, "deliver");
  EXPECT_TRUE(Frame()->OnCmdMsg(5001));
  ASSERT_TRUE(WaitForLogLine("start")) << PeerLogText();
  EXPECT_EQ(LogLine("start"), "start wave f0 int /amdf");
  // The recorder's end and the opened document are awaited together, as the speech checked below
  // exists only after both.
  ASSERT_TRUE(PumpUntil([&] { return Engine()->IsRecorderActive() == 0 && Engine()->GetSpeech() != nullptr; }))
      << PeerLogText();
  EXPECT_EQ(Engine()->GetSpeech()->GetSampleCount(), peer::kRecordSamples);
  EXPECT_EQ(Document()->GetPathName(), "Record");
}
