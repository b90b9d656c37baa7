// The digital tape program with the stand-ins of the suite's recorder and playback server as real
// processes: the live feed moves the level meter and records a track whose rate is the posed
// recorder's; Play hands the track to the playback server and its stop releases Play; quitting
// ends the recorder's session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "CButton.h"
#include "CKalimoMFCApp.h"
#include "CKalimoMFCView.h"
#include "ClientsTestSupport.h"
#include "CommonStrings.h"
#include "IpcTestSupport.h"
#include "KalimoEngineBandolo.h"
#include "LibRegistry.h"
#include "PeerProtocol.h"
#include "Registry.h"
#include "TestHome.h"
#include "UserMessage.h"

namespace fs = std::filesystem;
using namespace torvi::test;

namespace {

class BandoloLive : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    EnsureApplication();
    InstallPeers();
    // Each message is answered at once with the default answer of its style, so no message box can
    // hold up a run that has nobody to press a button.
    previous_ = torvi::SetUserMessagePresenter([](const torvi::UserMessage& m) { return torvi::DefaultUserMessageAnswer(m.style); });
  }
  void TearDown() override {
    // The program goes first, while its servers still run and its variables are still set. When a
    // test has already quit the program, the pointer is empty and reset does nothing.
    app_.reset();
    StopServers();
    for (const std::string& name : variables_) ::unsetenv(name.c_str());
    torvi::SetUserMessagePresenter(previous_);
  }
  // The name is remembered so that TearDown unsets the variable even when an ASSERT leaves the
  // test early.
  void SetVariable(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
    variables_.push_back(name);
  }
  // Null when the current engine is of another class, so the tests assert on it once after
  // InitInstance before they use it freely.
  KalimoEngineBandolo* E() const { return dynamic_cast<KalimoEngineBandolo*>(KalimoEngine::Get()); }
  // Messages and idle passes, as the program's loop runs them.
  bool Run(const std::function<bool()>& until) {
    // The condition is looked at after two idle passes, so it sees what idle work has changed. The
    // passes go through app_, so Run may be called only while the program exists.
    return PumpUntil([&] {
      app_->RunIdlePasses(2);
      return until();
    });
  }

  std::unique_ptr<CKalimoMFCApp> app_;
  std::vector<std::string> variables_;
  torvi::UserMessagePresenter previous_;
};

TEST_P(BandoloLive, RecordsFromTheFeedPlaysBackAndEndsTheSessionOnQuit) {
  const std::string pose = GetParam();
  const bool soundCard = pose == "soundcard";
  // Both variables are set before InitInstance, because a child process gets its copy of the
  // environment when it starts.
  SetVariable(peer::kPoseVariable, pose);
  SetVariable(peer::kPaceVariable, "timer");
  // The sound-card recorder is known by its file name.
  const std::string applications = Home() + "/apps";
  // create_symlink throws if the name is taken, so links left by an earlier run are cleared first.
  fs::remove_all(applications);
  fs::create_directories(applications);
  const std::string recorder = soundCard ? "Tapiro" : "Capturo";
  fs::create_symlink(PeerPath("torvi_peer_recorder"), applications + "/" + recorder);
  fs::create_symlink(PeerPath("torvi_peer_hear"), applications + "/torvi_peer_hear");
  {
    LibRegistry registry("Kalimo");
    ASSERT_TRUE(registry.SetMachineString("PathApplications", (applications + "/").c_str()));
    // The registry names the recorder with .exe while the link has no extension: Tapiro.exe stands
    // for the link Tapiro.
    ASSERT_TRUE(registry.SetMachineString("AppRecorder", (recorder + ".exe").c_str()));
  }
  SetPeerMode("");
  torvi::res::InstallCommonDialogs();
  app_ = std::make_unique<CKalimoMFCApp>("Bandolo");
  ASSERT_TRUE(app_->InitInstance());
  ASSERT_NE(E(), nullptr);
  ASSERT_TRUE(Run([] { return CountLogLines("start") == 1; })) << PeerLogText();
  ASSERT_TRUE(Run([] { return CountLogLines("serving") >= 1; })) << PeerLogText();
  // The monitoring recorder runs: Record stays enabled.
  ASSERT_TRUE(Run([&] { return E()->GetTransportButton(KalimoEngineBandolo::kRecord) != nullptr; }));
  EXPECT_TRUE(E()->GetTransportButton(KalimoEngineBandolo::kRecord)->IsWindowEnabled());

  E()->SelectTrack(0);
  E()->OnStartRecording();
  ASSERT_TRUE(E()->IsRecordingTrack());
  const std::string path = E()->GetTrackPath(0);
  const int block = soundCard ? peer::kSoundCardSamples : peer::kBoardSpeechSamples;
  // A 20-byte header and three blocks of two-byte samples, 20 + 6 * block bytes. The existence
  // test comes first because file_size throws for a missing file.
  ASSERT_TRUE(Run([&] { return fs::exists(path) && fs::file_size(path) >= 20u + 2u * 3u * block; }));
  // Saves a picture only when the variable is set; the pose goes into the name, as in x.board.png
  // for x, so the two runs do not overwrite each other.
  if (const char* shot = std::getenv("BANDOLO_PAGE_SHOT")) {
    app_->GetView()->UpdateWindow();
    app_->GetView()->Widget()->window()->grab().save(QString(shot) + "." + QString::fromStdString(pose) + ".png");
  }
  E()->OnStop();
  LONG rate = 0;
  std::vector<short> samples;
  ASSERT_TRUE(TapeTrackFile::ReadSamples(path, &rate, &samples));
  EXPECT_EQ(rate, soundCard ? 22050 : 25000);
  // Blocks are written whole or not at all, so stopping may not leave part of one.
  EXPECT_EQ(samples.size() % static_cast<std::size_t>(block), 0u);

  E()->OnPlay();
  ASSERT_TRUE(E()->IsPlayingTrack());
  ASSERT_TRUE(Run([] { return CountLogLines("request") == 1; })) << PeerLogText();
  const std::string request = LogLine("request");
  // Count and rate are searched together with spaces around them, for instance " 6144 25000 ", so
  // a longer number that merely contains the digits does not match.
  EXPECT_NE(request.find(" " + std::to_string(samples.size()) + " " + std::to_string(rate) + " "), std::string::npos)
      << request;
  // OnStop is not called after OnPlay, so this can only come true through the end of playback
  // itself.
  ASSERT_TRUE(Run([&] { return !E()->IsPlayingTrack(); })) << PeerLogText();
  EXPECT_EQ(E()->GetTransportButton(KalimoEngineBandolo::kPlay)->GetState(), 0u);

  // The program is quit here and not in TearDown, so that the recorder still runs to log the end.
  // Run needs app_, hence the plain wait on the log.
  app_.reset();
  EXPECT_TRUE(WaitForLogLine("endpoll")) << PeerLogText();
}

INSTANTIATE_TEST_SUITE_P(Recorders, BandoloLive, ::testing::Values("soundcard", "board"));

// The real sound-card recorder, its input tapiro-sample's vowel read by ALSA's file plugin: its
// blocks fill a track at its rate.
TEST_F(BandoloLive, TheSoundCardRecordersBlocksFillATrack) {
  const std::string bin = BinFolder();
  if (bin.empty() || !fs::exists(bin + "/Tapiro") || !fs::exists(bin + "/tapiro-sample"))
    GTEST_SKIP() << "Tapiro is not built here";
  const std::string sample = Home() + "/tapiro-input";
  ASSERT_EQ(std::system(("'" + bin + "/tapiro-sample' '" + sample + "' >/dev/null").c_str()), 0);
  SetVariable("XDG_CONFIG_HOME", sample);
  SetVariable("TORVI_AUDIO_INPUT", "tapiro_sample_speech");
  const std::string applications = Home() + "/apps";
  fs::remove_all(applications);
  fs::create_directories(applications);
  fs::create_symlink(bin + "/Tapiro", applications + "/Tapiro");
  fs::create_symlink(PeerPath("torvi_peer_hear"), applications + "/torvi_peer_hear");
  {
    LibRegistry registry("Kalimo");
    ASSERT_TRUE(registry.SetMachineString("PathApplications", (applications + "/").c_str()));
    ASSERT_TRUE(registry.SetMachineString("AppRecorder", "Tapiro.exe"));
  }
  // The recorder's settings dialog would wait for a user at start.
  ASSERT_TRUE(torvi::sys::Registry::Set(torvi::sys::RegistryHive::User, {"Software", "Torvi", "Tapiro", "Settings"},
                                        "HideRecSettings", torvi::sys::RegistryValue::Dword(1)));
  SetPeerMode("");
  torvi::res::InstallCommonDialogs();
  app_ = std::make_unique<CKalimoMFCApp>("Bandolo");
  ASSERT_TRUE(app_->InitInstance());
  ASSERT_NE(E(), nullptr);
  ASSERT_TRUE(Run([&] { return E()->GetTransportButton(KalimoEngineBandolo::kRecord) != nullptr; }));
  E()->SelectTrack(0);
  E()->OnStartRecording();
  ASSERT_TRUE(E()->IsRecordingTrack());
  const std::string path = E()->GetTrackPath(0);
  // One second at 22050 Hz is 44100 bytes, 44120 with the header. The result is kept rather than
  // asserted at once, so that the recording is stopped even when the wait fails.
  const bool filled = Run([&] { return fs::exists(path) && fs::file_size(path) >= 20u + 2u * 22050u; });
  E()->OnStop();
  ASSERT_TRUE(filled) << "no second of blocks reached the track";
  LONG rate = 0;
  std::vector<short> samples;
  ASSERT_TRUE(TapeTrackFile::ReadSamples(path, &rate, &samples));
  EXPECT_EQ(rate, 22050);
  // The vowel, not silence.
  int loudest = 0;
  // Widened to int first, since the magnitude of -32768 does not fit in a short.
  for (const short v : samples) loudest = std::max(loudest, std::abs(static_cast<int>(v)));
  EXPECT_GT(loudest, 1000);
  app_.reset();
}

}  // namespace
