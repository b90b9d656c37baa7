// The prosody program's application started offscreen on a generated recording, for the tests of
// its engine: messages kept, the F0 range answered without the sheet (75 to 300 Hz), a virtual
// clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CCmdUI.h"
#include "CKalimoMFCApp.h"
#include "CKalimoMFCDoc.h"
#include "CKalimoMFCView.h"
#include "CSingleDocTemplate.h"
#include "Clock.h"
#include "DataCurve.h"
#include "CommonStrings.h"
#include "DisplayManager.h"
#include "Graph2D.h"
#include "GraphSignal.h"
#include "KalimoEngineProsody.h"
#include "ProgramEngineTest.h"
#include "ProsodySpeech.h"
#include "TestHome.h"
#include "UserMessage.h"

namespace torvi::test {

class ProsodyApp : public ProgramEngineTest {
 protected:
  ProsodyApp() : ProgramEngineTest("Prosody") {}
  void SetUp() override {
    ProgramEngineTest::SetUp();
    AnswerMessages([this](const torvi::UserMessage& message) {
      messages_.push_back(message.text);
      return torvi::IDOK;
    });
    KalimoEngineProsody::SetF0RangeChooser([this](PitchParams* settings, int*, int*) {
      ++rangeAsked_;
      settings->f0Min = 75;
      settings->f0Max = 300;
    });
    torvi::SetClockSource([this] { return now_; });
  }
  void TearDown() override {
    ProgramEngineTest::TearDown();
    KalimoEngineProsody::SetF0RangeChooser(nullptr);
    torvi::SetClockSource(nullptr);
  }
  // The speech as the recording "name.wa1".
  void WriteSpeech(const std::string& name, const SyntheticSpeech& speech) {
    speech_ = speech;
    ASSERT_EQ(SpeechSignal(speech)->WriteWSIGFile(Path(name + ".wa1").c_str()), 0);
  }
  // A pause channel "name.pau" beside the recording written last: (from ms, state) steps held
  // until the next, over the recording's duration.
  void WritePauses(const std::string& name, const std::vector<std::pair<float, float>>& steps) {
    const float duration = static_cast<float>(speech_.DurationMs());
    DataCurve curve;
    for (const auto& [t, v] : steps) {
      if (curve.GetCount() > 0) curve.AddPoint(t - 0.01f, curve.GetY(curve.GetCount() - 1), 1);
      curve.AddPoint(t, v, 1);
    }
    curve.AddPoint(duration, steps.back().second, 1);
    DataSignal pauses(FourCC("paus"), static_cast<unsigned>(speech_.sampleRate), duration, &curve, 0);
    ASSERT_TRUE(pauses.IsValid());
    ASSERT_EQ(pauses.WriteWSIGFile(Path(name + ".pau").c_str()), 0);
  }
  KalimoEngineProsody* Engine() const { return dynamic_cast<KalimoEngineProsody*>(KalimoEngine::Get()); }
  std::string RowLabel(int row) const { return Manager()->GetRowLabel(0, row); }
  void Select(float start, float end) { SelectOn(Engine()->GetSpeechGraph(), start, end); }
  bool Enabled(UINT id) const {
    CCmdUI state(id);
    Engine()->OnUpdateCommandUI(&state);
    return state.IsEnabled() != FALSE;
  }

  SyntheticSpeech speech_;
  std::vector<std::string> messages_;
  int rangeAsked_ = 0;
  std::uint32_t now_ = 100000;
};

}  // namespace torvi::test
