// The sonagram's worker thread: the same sonagram on a thread as on the calling thread and as
// computed directly, offset data centred and scaled, a stop after some frames leaving nothing to
// take, a deleted thread that has ended when the deletion returns, an impossible computation
// ending at once; its notices reach the engine through the message filter.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "DataSignal.h"
#include "DspSona.h"
#include "EngineTestSupport.h"
#include "MathSonaThread.h"
#include "MessageBus.h"
#include "MessageBusPump.h"

using torvi::sys::MessageBus;

namespace {

constexpr int kRate = 22050;

std::unique_ptr<DataSignal> MakeWave(const std::vector<short>& samples, short zero) {
  SignalDescriptor descriptor;
  descriptor.size = SignalDescriptor::kSize;
  descriptor.type = FourCC("wave");
  std::strcpy(descriptor.name, "wave");
  descriptor.sampleCount = static_cast<LONG>(samples.size());
  descriptor.samplingRate = kRate;
  descriptor.fullScaleCode = 32767;
  descriptor.zeroCode = zero;
  descriptor.rangeInteger = 1;
  return std::make_unique<DataSignal>("wave", &descriptor, nullptr, samples.data());
}

// A vowel-like tone: 150 Hz with harmonics, and a little noise so no two frames are alike.
std::vector<short> Vowel(double seconds) {
  std::vector<short> x(static_cast<std::size_t>(seconds * kRate));
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / kRate;
    double v = 0;
    for (int h = 1; h <= 8; ++h) v += std::sin(2 * M_PI * 150 * h * t) / h;
    state = state * 1664525u + 1013904223u;
    v = v * 6000 + (double(state >> 16) / 65536.0 - 0.5) * 400;
    x[i] = static_cast<short>(std::lround(v));
  }
  return x;
}

std::unique_ptr<cSonaCompute> Direct(const std::vector<short>& x, float t0, float t1, float window, float step) {
  const int first = static_cast<int>(t0 / 1000 * kRate + 0.5f);
  const int last = static_cast<int>(t1 / 1000 * kRate + 0.5f);
  auto s = std::make_unique<cSonaCompute>(x.data(), static_cast<int>(x.size()), kRate, first, last, window, step);
  s->Prepare(1);
  while (s->ComputeNextFrame() == 0) {
  }
  return s;
}

void ExpectSameSona(const cSonaCompute& a, const cSonaCompute& b) {
  ASSERT_EQ(a.GetFrameCount(), b.GetFrameCount());
  ASSERT_EQ(a.GetBinCount(), b.GetBinCount());
  for (int f = 0; f < a.GetFrameCount(); ++f)
    for (int k = 0; k < a.GetBinCount(); ++k) ASSERT_EQ(a.GetFrame(f)[k], b.GetFrame(f)[k]) << f << " " << k;
  EXPECT_EQ(a.GetMean(), b.GetMean());
  EXPECT_EQ(a.GetMax(), b.GetMax());
}

std::atomic<int> gFrames{0};
std::atomic<int> gStopAt{-1};

void CountFrames(MathSonaThread* thread, int done) {
  gFrames = done;
  if (done == gStopAt.load()) thread->RequestStop();
}

class MathSonaThreadTest : public torvi::test::ThreadedEngineTest {
 protected:
  void SetUp() override {
    ThreadedEngineTest::SetUp();
    if (HasFatalFailure()) return;
    gFrames = 0;
    gStopAt = -1;
    MathSonaThread::SetFrameObserver(CountFrames);
  }
  void TearDown() override {
    MathSonaThread::SetFrameObserver(nullptr);
    MathSonaThread::SetRunInline(false);
    ThreadedEngineTest::TearDown();
  }
  static bool PumpUntil(const std::function<bool()>& condition) {
    return torvi::test::PumpBusUntil(condition, std::chrono::seconds(60));
  }
  bool Ended(int id) {
    for (const auto& [endId, data] : engine_->ends)
      if (endId == id) return true;
    return false;
  }

};

}  // namespace

TEST_F(MathSonaThreadTest, ThreadAndSynchronousRunsGiveTheDirectSonagram) {
  const std::vector<short> x = Vowel(1.0);
  auto wave = MakeWave(x, 0);
  const auto direct = Direct(x, 200, 700, 8, 2);

  MathSonaThread threaded(engine_->GetNextId(), wave.get(), nullptr, 200, 700, 8, 2, 1, window_->Handle());
  ASSERT_TRUE(PumpUntil([&] { return Ended(threaded.GetId()); }));
  EXPECT_TRUE(threaded.IsFinished());
  std::unique_ptr<cSonaCompute> a(threaded.TakeResult());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(threaded.TakeResult(), nullptr) << "taken once";
  ExpectSameSona(*a, *direct);

  MathSonaThread::SetRunInline(true);
  MathSonaThread here(engine_->GetNextId(), wave.get(), nullptr, 200, 700, 8, 2, 1, window_->Handle());
  EXPECT_TRUE(here.IsFinished()) << "finished within the constructor";
  std::unique_ptr<cSonaCompute> b(here.TakeResult());
  ASSERT_NE(b, nullptr);
  ExpectSameSona(*b, *direct);
  // Both notices of both runs reach the engine's filter, with each run's own id.
  ASSERT_TRUE(PumpUntil([&] { return Ended(here.GetId()) && engine_->begins.size() == 2; }));
  EXPECT_EQ(engine_->begins[1].first, here.GetId());
  EXPECT_NE(here.GetId(), threaded.GetId());
  EXPECT_EQ(wave->GetData()[1000], x[1000]) << "the signal itself is never touched";
}

TEST_F(MathSonaThreadTest, OffsetDataIsCentredAndScaledByItsZeroCode) {
  struct Case {
    short zero;
    std::function<short(short)> code;    // a sample's code in the signal
    std::function<short(short)> centred; // what the analysis must see
  };
  const std::vector<short> base = Vowel(0.3);
  const std::vector<Case> cases = {
      {0, [](short v) { return v; }, [](short v) { return v; }},
      {128, [](short v) { return static_cast<short>(128 + v / 256); },
       [](short v) { return static_cast<short>(v / 256 * 256); }},
      {2047, [](short v) { return static_cast<short>(2047 + v / 16); },
       [](short v) { return static_cast<short>(v / 16 * 16); }},
  };
  MathSonaThread::SetRunInline(true);
  for (const Case& c : cases) {
    std::vector<short> codes(base.size()), expected(base.size());
    for (std::size_t i = 0; i < base.size(); ++i) {
      codes[i] = c.code(base[i]);
      expected[i] = c.centred(base[i]);
    }
    auto wave = MakeWave(codes, c.zero);
    MathSonaThread thread(1, wave.get(), nullptr, 50, 250, 8, 2, 1);
    std::unique_ptr<cSonaCompute> got(thread.TakeResult());
    ASSERT_NE(got, nullptr) << c.zero;
    ExpectSameSona(*got, *Direct(expected, 50, 250, 8, 2));
  }
  // A full-scale 12-bit code saturates instead of wrapping round: (4095 - 2047) x 16 = 32768.
  std::vector<short> codes(base.size(), 2047), expected(base.size(), 0);
  for (std::size_t i = 0; i < codes.size(); i += 7) {
    codes[i] = 4095;
    expected[i] = 32767;
  }
  auto wave = MakeWave(codes, 2047);
  MathSonaThread thread(1, wave.get(), nullptr, 50, 250, 8, 2, 0);
  std::unique_ptr<cSonaCompute> got(thread.TakeResult());
  ASSERT_NE(got, nullptr);
  const auto direct = std::make_unique<cSonaCompute>(expected.data(), static_cast<int>(expected.size()), kRate,
                                                     static_cast<int>(50 / 1000.0f * kRate + 0.5f),
                                                     static_cast<int>(250 / 1000.0f * kRate + 0.5f), 8, 2);
  direct->Prepare(0);
  while (direct->ComputeNextFrame() == 0) {
  }
  ExpectSameSona(*got, *direct);
  EXPECT_EQ(MathSonaThread::ScaleOfZeroCode(0), 1);
  EXPECT_EQ(MathSonaThread::ScaleOfZeroCode(2000), 256);
  EXPECT_EQ(MathSonaThread::ScaleOfZeroCode(2001), 16);
}

TEST_F(MathSonaThreadTest, AStopAfterSomeFramesFinishesWithTheEndNoticeAndNoResult) {
  const std::vector<short> x = Vowel(1.0);
  auto wave = MakeWave(x, 0);
  MathSonaThread::SetRunInline(true);
  gStopAt = 5;
  MathSonaThread thread(engine_->GetNextId(), wave.get(), nullptr, 0, 900, 8, 2, 1, window_->Handle());
  EXPECT_TRUE(thread.IsFinished());
  EXPECT_EQ(gFrames.load(), 5) << "the stop is seen after the frame that asked for it";
  EXPECT_EQ(thread.TakeResult(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Ended(thread.GetId()); }));
}

TEST_F(MathSonaThreadTest, DeletingARunningThreadReturnsOnceItHasEnded) {
  const std::vector<short> x = Vowel(20.0);
  auto wave = MakeWave(x, 0);
  // A long sonagram with a fine step: the deletion comes while it runs.
  auto thread = std::make_unique<MathSonaThread>(engine_->GetNextId(), wave.get(), nullptr, 0, 20000, 32, 0.1f, 1,
                                                 window_->Handle());
  const int id = thread->GetId();
  ASSERT_TRUE(PumpUntil([] { return gFrames.load() > 3; }));
  thread.reset();
  const int frames = gFrames.load();
  std::this_thread::yield();
  EXPECT_EQ(gFrames.load(), frames) << "no frame after the deletion returned";
  EXPECT_LT(frames, 20000 * 10) << "stopped before the end";
  ASSERT_TRUE(PumpUntil([&] { return Ended(id); })) << "its end notice is still posted";
}

TEST_F(MathSonaThreadTest, AnImpossibleComputationEndsAtOnceWithNothing) {
  const std::vector<short> x = Vowel(0.5);
  auto wave = MakeWave(x, 0);
  for (bool inline_ : {true, false}) {
    MathSonaThread::SetRunInline(inline_);
    gFrames = 0;
    // A window of no sample makes no sonagram.
    MathSonaThread thread(engine_->GetNextId(), wave.get(), nullptr, 0, 400, 0, 2, 1, window_->Handle());
    ASSERT_TRUE(PumpUntil([&] { return Ended(thread.GetId()); })) << inline_;
    EXPECT_TRUE(thread.IsFinished());
    EXPECT_EQ(thread.TakeResult(), nullptr);
    EXPECT_EQ(gFrames.load(), 0);
  }
}
