// The ticked oscillogram: ticks only below 10 samples per pixel, within the visible periods,
// never for unvoiced records, and a switch per kind.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CWnd.h"
#include "DrawingLog.h"
#include "GraphSignalTicked.h"

namespace {

constexpr COLORREF kF0Tick = RGB(128, 0, 0);
constexpr COLORREF kAmplitudeTick = RGB(0, 0, 128);

struct TickedGraph {
  torvi::ui::DrawingLog log;
  std::unique_ptr<CDC> dc = CDC::CreateRecording(&log);
  std::unique_ptr<DataSignal> signal = std::make_unique<DataSignal>();
  std::vector<PitchPeriod> periods;
  std::unique_ptr<GraphSignalTicked> graph;

  // 1 s at 44100 Hz; periods of 5 ms from 0 ms, peaks 1 ms into each, the third unvoiced.
  TickedGraph() {
    std::vector<short> samples(44100, 100);
    signal->InitSamples(44100, static_cast<unsigned>(samples.size()), samples.data());
    for (int i = 0; i < 200; ++i)
      periods.push_back({5.0f * i, 5.0f * (i + 1), i == 2 ? 0.0f : 200.0f, 0.5f, 5.0f * i + 1});
    graph = std::make_unique<GraphSignalTicked>(signal.get(), 0, 1, 1);
    graph->SetPeriods(static_cast<int>(periods.size()), periods.data());
    graph->AttachDC(dc.get());
    graph->SetActive(TRUE);
    // A 500-pixel plot inside the scale strips.
    for (int pass = 0; pass < 2; ++pass) graph->SetRect(CRect(0, 0, 500 + 2 * 5 * graph->GetCharWidth(), 200));
  }
  // The tick lines of one colour drawn for the window [t0, t1].
  int Ticks(float t0, float t1, COLORREF color) {
    graph->SetTimeWindow(t0, t1);
    log.Clear();
    graph->Draw(dc.get());
    int n = 0;
    for (const auto& call : log.Named("LineTo"))
      if (call.state.pen.color == color) ++n;
    return n;
  }
};

}  // namespace

TEST(GraphSignalTicked, TicksOnlyBelowTenSamplesPerPixel) {
  TickedGraph t;
  ASSERT_EQ(t.graph->GetPlotRect()->Width(), 500);
  // 100 ms is 8.8 samples per pixel: 20 periods, the unvoiced one left out.
  EXPECT_EQ(t.Ticks(0, 100, kF0Tick), 19);
  EXPECT_EQ(t.Ticks(0, 100, kAmplitudeTick), 19);
  // 120 ms is 10.6 samples per pixel: none.
  EXPECT_EQ(t.Ticks(0, 120, kF0Tick), 0);
  EXPECT_EQ(t.Ticks(0, 120, kAmplitudeTick), 0);
}

TEST(GraphSignalTicked, WalkStaysWithinTheTableAndTheWindow) {
  TickedGraph t;
  // A window ending after the last period (the table stops at 900 ms) stops at the last record.
  t.graph->SetPeriods(180, t.periods.data());
  EXPECT_EQ(t.Ticks(850, 950, kF0Tick), 10);
  EXPECT_EQ(t.graph->FindPeriod(2000), 179);
  t.graph->SetPeriods(200, t.periods.data());
  // The period starting at 600 ms is visible, its peak at 601 ms is not: no amplitude tick.
  EXPECT_EQ(t.Ticks(503, 600.5f, kF0Tick), 20);
  EXPECT_EQ(t.Ticks(503, 600.5f, kAmplitudeTick), 19);
  EXPECT_EQ(t.graph->FindPeriod(0), 0);
  EXPECT_EQ(t.graph->FindPeriod(7.5f), 1);
  // No table: no tick; a count of 0 means no table.
  t.graph->SetPeriods(0, t.periods.data());
  EXPECT_EQ(t.graph->GetPeriodCount(), 0);
  EXPECT_EQ(t.Ticks(0, 100, kF0Tick), 0);
  EXPECT_EQ(t.graph->FindPeriod(10), -1);
}

TEST(GraphSignalTicked, SwitchesTurnEachKindOff) {
  TickedGraph t;
  t.graph->SetF0Ticks(0);
  EXPECT_EQ(t.graph->GetF0Ticks(), 0);
  EXPECT_NE(t.graph->NeedsRedraw(), 0u);
  EXPECT_EQ(t.Ticks(0, 100, kF0Tick), 0);
  EXPECT_EQ(t.Ticks(0, 100, kAmplitudeTick), 19);
  t.graph->SetAmplitudeTicks(0);
  EXPECT_EQ(t.Ticks(0, 100, kAmplitudeTick), 0);
}
