// The workstation sample's inputs through the simulated board: the speech read four times per
// scan is the voice itself at 25000 Hz, the EGG's cycles lie on the speech's, the F0 detector
// finds the voice's F0 and the airflow keeps its set value above its offset.
#include "DaqTestSupport.h"
#include "DspPitch.h"
#include "DspPitchJit.h"
#include "WorkstationInputs.h"

namespace torvi::daq::test {
namespace {

TEST_F(DaqTest, TheWorkstationSampleComesThroughTheBoardAsGenerated) {
  const auto in = torvi::test::MakeWorkstationInputs(1200);
  ASSERT_TRUE(torvi::test::WriteWorkstationSample(in, sys::ConfigFolder(), sys::ConfigFolder() + "/daq.ini"));
  const int buffers = 20;  // 1.64 s
  const SubsystemHandle ai = StartInput(16, 100000, buffers, 8192);
  for (int i = 1; i <= buffers; ++i) {
    Advance(82);
    ASSERT_TRUE(WaitForMessages(static_cast<std::size_t>(i)));
  }
  std::vector<short> speech, egg, oral;
  for (int i = 0; i < buffers; ++i) {
    BufferHandle b = 0;
    ASSERT_EQ(kStatusOk, GetBuffer(ai, &b));
    const auto raw = Samples(b);
    for (std::size_t k = 0; k < raw.size(); ++k) {
      const auto v = static_cast<short>(static_cast<std::uint16_t>(raw[k]) - 0x8000u);
      const std::size_t entry = k % 16;
      if (entry % 4 == 0) speech.push_back(v);
      if (entry % 4 == 2) egg.push_back(v);
      if (entry == 3) oral.push_back(v);
    }
  }
  const auto& voice = in.voice;
  const std::size_t n = std::min(speech.size(), voice.speech.size());
  ASSERT_GT(n, 30000u);
  // Sample for sample: the speech and the EGG of the same cycles, in phase.
  for (std::size_t j = 0; j < n; ++j) {
    ASSERT_EQ(voice.speech[j], speech[j]) << j;
    ASSERT_EQ(voice.egg[j], egg[j]) << j;
  }

  cPitchDetector detector(torvi::test::kWorkstationSpeechRate, static_cast<int>(n), speech.data(), short{0}, short{1},
                          0.0f, 0.0f, short{1});
  detector.SetDetectionMode(2);
  detector.SetMedianSize(3);
  ASSERT_EQ(0, detector.Run());
  const cPitchJitter measures(&detector, static_cast<DWORD>(n), torvi::test::kWorkstationSpeechRate, speech.data());
  const auto t1 = static_cast<float>(voice.phonationStartMs + 100);
  const auto t2 = static_cast<float>(voice.phonationEndMs - 100);
  const double truth = voice.MeanF0(t1, t2);
  EXPECT_NEAR(truth, measures.GetMeanF0(t1, t2), 0.02 * truth);

  // The oral airflow over the steady phonation, less its offset: the set flow.
  const auto& flow = in.aero[0];
  double sum = 0;
  int count = 0;
  for (std::size_t j = 0; j < oral.size(); ++j) {
    const double tMs = j * 1000.0 / torvi::test::kWorkstationAeroRate;
    if (tMs < voice.phonationStartMs + 100 || tMs > voice.phonationEndMs - 100) continue;
    sum += oral[j];
    ++count;
  }
  ASSERT_GT(count, 1000);
  EXPECT_NEAR(flow.SetCode(), sum / count - flow.offsetCode, 0.02 * flow.SetCode());
}

}  // namespace
}  // namespace torvi::daq::test
