// What the tests of the suite's recorders as real processes share: the recorder started by the
// test with its status and error output, an engine that keeps the blocks of slots 1 and 5, the
// joystick pressed once the recorder holds it, and waits that keep the events running.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <signal.h>
#include <sys/types.h>

#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "ClientsTestSupport.h"
#include "EngineTestSupport.h"
#include "FileIo.h"
#include "Joystick.h"
#include "IpcTestSupport.h"
#include "JoystickFifo.h"
#include "LibRecorderClaim.h"
#include "LibRegistry.h"
#include "MessageBus.h"
#include "Process.h"
#include "RegisteredMessages.h"
#include "Registry.h"
#include "SuiteFolders.h"
#include "TestHome.h"
#include "WorkstationInputs.h"

namespace torvi::test {

inline std::string TapiroPath() { return BinFolder() + "/Tapiro"; }
inline std::string CapturoPath() { return BinFolder() + "/Capturo"; }
inline std::string TapiroSampleFolder() { return Home() + "/sample"; }
inline std::string DaqIni() { return torvi::sys::ConfigFolder() + "/daq.ini"; }

// The built programs' folder is the applications folder, and `recorder` ("Tapiro.exe",
// "Capturo.exe") the recorder the analysis programs start.
inline void UseRecorder(const char* recorder) {
  LibRegistry registry("Kalimo");
  ASSERT_TRUE(registry.SetMachineString("PathApplications", (BinFolder() + "/").c_str()));
  ASSERT_TRUE(registry.SetMachineString("AppRecorder", recorder));
}

// The sound-card recorder as the programs' recorder, recording tapiro-sample's voice through
// ALSA's file plugin (`device`: "tapiro_sample_speech" one channel, "tapiro_sample" speech and
// EGG), its settings dialog kept from waiting for a user at start; *f0 the voice's F0. Run under
// ASSERT_NO_FATAL_FAILURE; StopUsingTapiro undoes the environment.
inline void UseTapiro(double* f0, const char* device = "tapiro_sample_speech") {
  ASSERT_NO_FATAL_FAILURE(UseRecorder("Tapiro.exe"));
  ASSERT_TRUE(torvi::sys::Registry::Set(torvi::sys::RegistryHive::User, {"Software", "Torvi", "Tapiro", "Settings"},
                                        "HideRecSettings", torvi::sys::RegistryValue::Dword(1)));
  QProcess sample;
  sample.start(QString::fromStdString(BinFolder() + "/tapiro-sample"), {QString::fromStdString(TapiroSampleFolder())});
  ASSERT_TRUE(sample.waitForFinished(60000));
  ASSERT_EQ(sample.exitCode(), 0);
  const std::string printed = sample.readAllStandardOutput().toStdString();
  const std::size_t at = printed.find("F0 ");
  ASSERT_NE(at, std::string::npos) << printed;
  *f0 = std::atof(printed.c_str() + at + 3);
  ::setenv("XDG_CONFIG_HOME", TapiroSampleFolder().c_str(), 1);
  ::setenv("TORVI_AUDIO_INPUT", device, 1);
}
inline void StopUsingTapiro() {
  ::unsetenv("TORVI_AUDIO_INPUT");
  ::unsetenv("XDG_CONFIG_HOME");
}

// The board recorder as the programs' recorder, on the simulated board fed with the
// workstation's inputs, the voice held at 110 Hz so that any stretch of it has the known truth;
// *f0 that truth. StopUsingCapturo removes the board's inputs.
inline void UseCapturo(double* f0) {
  ASSERT_NO_FATAL_FAILURE(UseRecorder("Capturo.exe"));
  const WorkstationInputs inputs = MakeWorkstationInputs(3000, 1, 110);
  std::filesystem::create_directories(Home() + "/workstation");
  std::filesystem::create_directories(torvi::sys::ConfigFolder());
  ASSERT_TRUE(WriteWorkstationSample(inputs, Home() + "/workstation", DaqIni()));
  const SyntheticVoice& voice = inputs.voice;
  *f0 = voice.MeanF0(voice.phonationStartMs + 50, voice.phonationEndMs - 50);
}
inline void StopUsingCapturo() { std::remove(DaqIni().c_str()); }

// Earlier takes' files (and work files) out of the way: what a test finds there is its own
// recording's. The recorders' lock files stay: a lock file removed under its holder would let a
// second holder in.
inline void RemoveRecordedFiles() {
  for (const auto& entry : std::filesystem::directory_iterator(TemporaryFolderSlash())) {
    const std::string name = entry.path().filename().string();
    const bool workFile = name.rfind("~uvorec", 0) == 0 && entry.path().extension() == ".raw";
    if (name.rfind("record.", 0) == 0 || workFile) std::filesystem::remove(entry.path());
  }
}

// The suite's recorders (Tapiro, Capturo) running with `variable` ("NAME=value") in their
// environment.
inline std::vector<pid_t> RecordersWith(const std::string& variable) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string program = std::filesystem::read_symlink(entry.path() / "exe", error).filename().string();
    if (error || (program != "Tapiro" && program != "Capturo")) continue;
    // A file of /proc tells no size: read to its end.
    std::ifstream file(entry.path() / "environ", std::ios::binary);
    const std::string environment = std::string(1, '\0') +
                                    std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (environment.find(std::string(1, '\0') + variable + '\0') == std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (torvi::sys::IsProcessRunning(pid)) found.push_back(pid);
  }
  return found;
}

// The recorders the program of process `client` started (they carry its process id).
inline std::vector<pid_t> RecordersStartedBy(long long client) {
  return RecordersWith(std::string(LibRecorderClaim::kClientProcessVariable) + "=" + std::to_string(client));
}

// Recorders a failed case may leave behind (its program gone, their take never stopped): ended,
// so that the next case finds the board and the exchange files free. Only those of this test
// home are touched.
inline void EndLeftoverRecorders() {
  const char* home = std::getenv("TORVI_HOME");
  if (!home) return;
  const std::vector<pid_t> left = RecordersWith(std::string("TORVI_HOME=") + home);
  for (pid_t pid : left) ::kill(pid, SIGKILL);
  for (pid_t pid : left) PumpUntil([pid] { return !torvi::sys::IsProcessRunning(pid); });
}

// The first work file of the recorders ("~uvorec0.raw": the speech channel of both).
inline std::string FirstWorkFile() { return TemporaryFolderSlash() + "~uvorec0.raw"; }

// Waits until the recorder has written at least `samples` samples of its first channel: the
// event a Stop must follow for a take to hold anything, however loaded the machine.
inline bool WaitUntilRecorded(std::int64_t samples) {
  return PumpUntil([&] { return torvi::io::FileSize(FirstWorkFile()) >= samples * 2; });
}

// Waits until at least 30 values have reached `window` and one of them is an F0 (in tenths of
// Hz) within `tolerance` (a fraction) of `truth`. A recorder measures F0 beside the flow of its
// buffers: on a busy machine the first values may be unvoiced, however many they are.
inline bool WaitForAVoicedValue(const ProgramWindow& window, UINT poll, double truth, double tolerance) {
  const auto voiced = [&](const MSG& value) {
    return static_cast<FOURCC>(value.lParam) == MakeFourCC('f', '0', ' ', ' ') &&
           std::abs(static_cast<short>(value.wParam) / 10.0 - truth) < truth * tolerance;
  };
  return PumpUntil([&] {
    const std::vector<MSG> values = window.With(poll);
    return values.size() >= 30 && std::any_of(values.begin(), values.end(), voiced);
  });
}

inline void BroadcastMessage(const char* name) {
  torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, torvi::sys::RegisterWindowMessage(name), 0, 0);
}

// The recorder holds the joystick once a press reaches someone: nobody else holds it.
inline bool PressWhenHeld(const JoystickFifo& fifo, int button) {
  return PumpUntil([&] { return fifo.Write(JoystickFifo::Record(button, true) + JoystickFifo::Record(button, false)); });
}

// Starts the engine's program and its recording through the installed recorder: Record, then the
// recorder's Start (joystick button 1), until the recorder has written `samples` samples of
// speech. Run it under ASSERT_NO_FATAL_FAILURE.
inline void StartRecordingWithTheJoystick(const JoystickFifo& fifo, std::int64_t samples,
                                          std::unique_ptr<CKalimoMFCApp>& app) {
  app = std::make_unique<CKalimoMFCApp>("EngineTest");
  ASSERT_TRUE(app->InitInstance());
  auto* engine = dynamic_cast<TestEngine*>(KalimoEngine::Get());
  auto* frame = dynamic_cast<CMainFrame*>(app->GetDocTemplate()->GetFrame());
  ASSERT_TRUE(engine && frame);
  EXPECT_TRUE(frame->OnCmdMsg(5001));
  ASSERT_EQ(engine->IsRecorderActive(), 1);
  ASSERT_TRUE(PumpUntil([] { return !torvi::audio::IsJoystickCaptured(); }));
  ASSERT_TRUE(PressWhenHeld(fifo, 1));
  ASSERT_TRUE(WaitUntilRecorded(samples));
}

// The recorder's Stop (joystick button 2), then waits until the recording is the new document
// with its three channels. Run it under ASSERT_NO_FATAL_FAILURE.
inline void StopRecordingWithTheJoystick(const JoystickFifo& fifo, CKalimoMFCApp& app) {
  auto* engine = dynamic_cast<TestEngine*>(KalimoEngine::Get());
  auto* doc = dynamic_cast<CKalimoMFCDoc*>(app.GetDocTemplate()->GetDocument());
  ASSERT_TRUE(engine && doc);
  ASSERT_TRUE(fifo.Write(JoystickFifo::Record(2, true) + JoystickFifo::Record(2, false)));
  ASSERT_TRUE(PumpUntil([&] { return engine->GetSignalCount() == 3 && engine->IsRecorderActive() == 0; }))
      << engine->GetErrorText();
  EXPECT_EQ(doc->GetPathName(), "Record");
}

// Both: a take of at least `samples` samples of speech becomes the new document.
inline void RecordWithTheJoystick(const JoystickFifo& fifo, std::int64_t samples, std::unique_ptr<CKalimoMFCApp>& app) {
  ASSERT_NO_FATAL_FAILURE(StartRecordingWithTheJoystick(fifo, samples, app));
  ASSERT_NO_FATAL_FAILURE(StopRecordingWithTheJoystick(fifo, *app));
}

// The new document holds wave, F0 and intensity, its wave between 1 s and `longestMs` long, and
// its F0 over the stretch [from, to] of its length (fractions) reads `truth` within 2 %.
inline void ExpectRecordedVoice(float longestMs, float from, float to, double truth) {
  KalimoEngine* engine = KalimoEngine::Get();
  ASSERT_NE(engine, nullptr);
  DataSignal* wave = engine->GetSignal(FourCC("wave"));
  DataSignal* f0 = engine->GetSignal(FourCC("f0  "));
  ASSERT_TRUE(wave && f0 && engine->GetSignal(FourCC("int ")));
  EXPECT_GT(wave->GetDuration(), 1000.0f);
  EXPECT_LT(wave->GetDuration(), longestMs);
  const float duration = f0->GetDuration();
  EXPECT_NEAR(f0->GetMeanInRange(duration * from, duration * to, 50.0f, 1000.0f), truth, truth * 0.02);
}

// A recorder started by the test itself, its status and what it wrote on its error output.
class RecorderRun {
 public:
  RecorderRun(const std::string& path, const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& a : arguments) list << QString::fromStdString(a);
    process_.start(QString::fromStdString(path), list);
    process_.waitForStarted(kPatienceMs);
  }
  ~RecorderRun() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(kPatienceMs);
    }
  }
  bool Running() const { return process_.state() != QProcess::NotRunning; }
  bool WaitForExit() { return PumpUntil([&] { return !Running(); }); }
  // Once it has ended, everything it posted lies in this program's sockets: taken in and handed
  // to the windows now, so that what they count afterwards is all it will ever have sent. False
  // while it still runs.
  bool DeliverAllItSent() const {
    if (Running()) return false;
    torvi::sys::MessageBus::DispatchPending();
    return true;
  }
  int Status() const { return process_.exitCode(); }
  bool Crashed() const { return process_.exitStatus() == QProcess::CrashExit; }
  // Its own lines (the toolkit's remark on a missing runtime folder left out), kept across calls.
  std::string Errors() {
    for (const QByteArray& line : process_.readAllStandardError().split('\n')) {
      if (!line.isEmpty() && !line.startsWith("QStandardPaths:")) errors_ += line.toStdString() + "\n";
    }
    return errors_;
  }

 private:
  QProcess process_;
  std::string errors_;
};

// Keeps the blocks that reach the program in slots 1 ("wave") and 5 ("wav2").
class BlockEngine : public TestEngine {
 public:
  int OnRealtimeBlock() override {
    for (const char* code : {"wave", "wav2"}) {
      int count = 0;
      const short* samples = GetRealtimeBuffer(MakeFourCC(code[0], code[1], code[2], code[3]), &count);
      auto& to = code[3] == '2' ? slot5 : slot1;
      if (samples) to.emplace_back(samples, samples + count);
    }
    return 1;
  }
  std::vector<std::vector<short>> slot1, slot5;
};

}  // namespace torvi::test
