// What the tests of the suite's recorders as real processes share: the recorder started by the
// test with its status and error output, an engine that keeps the blocks of slots 1 and 5, the
// joystick pressed once the recorder holds it, and waits that keep the events running.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "EngineTestSupport.h"
#include "Joystick.h"
#include "IpcTestSupport.h"
#include "JoystickFifo.h"
#include "MessageBus.h"
#include "RegisteredMessages.h"

namespace torvi::test {

inline void BroadcastMessage(const char* name) {
  torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, torvi::sys::RegisterWindowMessage(name), 0, 0);
}

// Waits in real time, the events running.
inline void Wait(int ms) { PumpUntil([] { return false; }, ms); }

// The recorder holds the joystick once a press reaches someone: nobody else holds it.
inline bool PressWhenHeld(const JoystickFifo& fifo, int button) {
  return PumpUntil([&] { return fifo.Write(JoystickFifo::Record(button, true) + JoystickFifo::Record(button, false)); });
}

// Starts the engine's program, records through the installed recorder with the joystick's Start
// (button 1) and, `ms` later, its Stop (button 2), and waits until the recording is the new
// document with its three channels. Run it under ASSERT_NO_FATAL_FAILURE.
inline void RecordWithTheJoystick(const JoystickFifo& fifo, int ms, std::unique_ptr<CKalimoMFCApp>& app) {
  app = std::make_unique<CKalimoMFCApp>("EngineTest");
  ASSERT_TRUE(app->InitInstance());
  auto* engine = dynamic_cast<TestEngine*>(KalimoEngine::Get());
  auto* doc = dynamic_cast<CKalimoMFCDoc*>(app->GetDocTemplate()->GetDocument());
  auto* frame = dynamic_cast<CMainFrame*>(app->GetDocTemplate()->GetFrame());
  ASSERT_TRUE(engine && doc && frame);
  EXPECT_TRUE(frame->OnCmdMsg(5001));
  ASSERT_EQ(engine->IsRecorderActive(), 1);
  ASSERT_TRUE(PumpUntil([] { return !torvi::audio::IsJoystickCaptured(); }));
  ASSERT_TRUE(PressWhenHeld(fifo, 1));
  Wait(ms);
  ASSERT_TRUE(fifo.Write(JoystickFifo::Record(2, true) + JoystickFifo::Record(2, false)));
  ASSERT_TRUE(PumpUntil([&] { return engine->GetSignalCount() == 3 && engine->IsRecorderActive() == 0; }))
      << engine->GetErrorText();
  EXPECT_EQ(doc->GetPathName(), "Record");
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
