// The EGG oscillogram's cycle ticks: the record holding a time, which ticks a window shows (cycle
// boundaries at the top, closing and opening instants at the bottom), none when zoomed out, and a
// graph that keeps its own copy of the records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CWnd.h"
#include "DrawingLog.h"
#include "GraphEggTicked.h"

namespace {

// These tests check the tick overlay in two ways: EggTickSegments is called directly with
// hand-built frames, and whole graphs are drawn onto a recording device context whose log is then
// searched. Small helpers build the cycle records and the segments expected from them, so both
// sides of a comparison come from the same times in ms. In the drawing tests a graph gets its
// records, is placed in a DrawnGraph, drawn, and its ticks are then picked out of the log by this
// pen colour, which tells them from the curve and the scales.
constexpr COLORREF kTickPenColor = RGB(128, 0, 0);

// 1 s of a 10 kHz EGG.
std::unique_ptr<DataSignal> Egg10k() {
  auto egg = std::make_unique<DataSignal>();
  // The level is constant because only the rate and the count matter to the ticks: 10 samples to
  // the ms, so a window of 1000 ms on 1000 pixels has 10 samples per pixel.
  std::vector<short> samples(10000, 100);
  egg->InitSamples(10000, static_cast<unsigned>(samples.size()), samples.data());
  return egg;
}

// The next closing leads the end by as much as this closing leads the start, and the last field is
// the closing-to-opening share of that period. Voiced(10, 15, 9.5, 11.5) gives 200 Hz, a next
// closing at 14.5 and 2 / 5 = 0.4. The end must lie after the start, as the code divides by their
// difference.
EggCycle Voiced(float start, float end, float closing, float opening) {
  const float next = end - (start - closing);
  return {start, end, 1000.0f / (end - start), closing, opening, next, (opening - closing) / (next - closing)};
}
// An F0 with all instants zero: the record still earns its top tick but none at the bottom.
EggCycle Unmeasured(float start, float end) { return {start, end, 1000.0f / (end - start), 0, 0, 0, 0}; }
// An F0 of zero is what marks a record as unvoiced; its zero instants must not show up as ticks at
// 0 ms.
EggCycle Unvoiced(float start, float end) { return {start, end, 0, 0, 0, 0, 0}; }

// A plot 1000 pixels wide from x = 50, 10 pixels to the ms within the window.
EggTickFrame Frame(float t0, float t1, int top, int bottom, int width = 1000) {
  EggTickFrame f;
  // A width of 0 gives an empty plot, while the column function below keeps its scale whatever the
  // width.
  f.plot = CRect(50, 10, 50 + width, 210);
  f.t0 = t0;
  f.t1 = t1;
  // Columns count from the plot's left edge, and -1 means outside the window; both ends of the
  // window are inside. With t0 = 12, a time of 14.5 ms falls in column 25.
  f.column = [t0, t1](float t) { return t < t0 || t > t1 ? -1 : static_cast<int>(std::lround((t - t0) * 10)); };
  f.topTicks = top;
  f.bottomTicks = bottom;
  return f;
}

// Expected top tick: from one pixel under the plot's top edge at 10, 14 pixels down. Top(15, 12)
// stands at x = 50 + 30 = 80.
EggTickSegment Top(float ms, float t0 = 0) { return {50 + static_cast<int>(std::lround((ms - t0) * 10)), 11, 25}; }
// Expected bottom tick: it starts on the plot's last row, 209, and runs upwards, so y1 is greater
// than y2; the order of the two counts in a comparison.
EggTickSegment Bottom(float ms, float t0 = 0) { return {50 + static_cast<int>(std::lround((ms - t0) * 10)), 209, 195}; }

std::string Describe(const std::vector<EggTickSegment>& ticks) {
  std::string text;
  for (const EggTickSegment& t : ticks)
    text += "(" + std::to_string(t.x) + ", " + std::to_string(t.y1) + ", " + std::to_string(t.y2) + ") ";
  return text;
}

TEST(GraphEggTicked, FindTickBeforeInsideBetweenAndAfterTheRecords) {
  auto egg = Egg10k();
  GraphEggTicked graph(egg.get(), FALSE, 1, 1);
  EXPECT_EQ(graph.FindTick(12), -1) << "no records";
  const std::vector<EggCycle> cycles = {Voiced(10, 15, 9.5f, 11.5f), Voiced(15, 20, 14.5f, 16.5f),
                                        Voiced(25, 30, 24.5f, 26.5f)};
  graph.SetTicks(static_cast<int>(cycles.size()), cycles.data());
  struct Case { float t; int index; };
  // A boundary shared by two records belongs to the earlier one (15 gives 0), a time in the gap
  // from 20 to 25 to the record before it (22 gives 1), and times beyond either end to the nearest
  // record.
  for (const Case c : {Case{5, 0}, Case{10, 0}, Case{12, 0}, Case{15, 0}, Case{17, 1}, Case{22, 1}, Case{25, 2},
                       Case{27, 2}, Case{30, 2}, Case{40, 2}})
    EXPECT_EQ(graph.FindTick(c.t), c.index) << c.t;
  // A null array empties the graph's records even though the count passed with it is 3.
  graph.SetTicks(3, nullptr);
  EXPECT_EQ(graph.GetTickCount(), 0);
  EXPECT_EQ(graph.FindTick(12), -1);
}

TEST(GraphEggTicked, TicksOfEachKindOfRecordInTheVisibleWindow) {
  auto egg = Egg10k();
  struct Case {
    const char* what;
    std::vector<EggCycle> cycles;
    EggTickFrame frame;
    std::vector<EggTickSegment> ticks;
  };
  // Within a record the order is start, closing, opening, then its end if an unvoiced record
  // follows. A voiced record that comes last gets no tick at its end, as the case at 30 ms shows.
  // The zoom limit is tried from both sides: 999.9 ms hold 9999 samples on 1000 pixels, just under
  // 10 per pixel, and 1000 ms reach it.
  const Case cases[] = {
      {"voiced then unvoiced: start and end at the top, closing and opening at the bottom",
       {Voiced(10, 15, 9.5f, 11.5f), Unvoiced(15, 20)}, Frame(0, 100, 1, 1),
       {Top(10), Bottom(9.5f), Bottom(11.5f), Top(15)}},
      {"voiced then voiced: the start only at the top",
       {Voiced(10, 15, 9.5f, 11.5f), Voiced(15, 20, 14.5f, 16.5f)}, Frame(0, 100, 1, 1),
       {Top(10), Bottom(9.5f), Bottom(11.5f), Top(15), Bottom(14.5f), Bottom(16.5f)}},
      {"unvoiced: none", {Unvoiced(10, 15), Unvoiced(15, 20)}, Frame(0, 100, 1, 1), {}},
      {"voiced but unmeasured: the top only", {Unmeasured(10, 15), Voiced(15, 20, 14.5f, 16.5f)},
       Frame(0, 100, 1, 1), {Top(10), Top(15), Bottom(14.5f), Bottom(16.5f)}},
      {"a window before the first record draws from the first", {Voiced(30, 35, 29.5f, 31.5f)},
       Frame(0, 100, 1, 1), {Top(30), Bottom(29.5f), Bottom(31.5f)}},
      {"a record starting before the window is left out",
       {Voiced(10, 15, 9.5f, 11.5f), Voiced(15, 20, 14.5f, 16.5f)}, Frame(12, 112, 1, 1),
       {Top(15, 12), Bottom(14.5f, 12), Bottom(16.5f, 12)}},
      {"a record starting after the window is left out",
       {Voiced(10, 15, 9.5f, 11.5f), Voiced(15, 20, 14.5f, 16.5f)}, Frame(0, 14, 1, 1),
       {Top(10), Bottom(9.5f), Bottom(11.5f)}},
      {"top ticks only", {Voiced(10, 15, 9.5f, 11.5f), Unvoiced(15, 20)}, Frame(0, 100, 1, 0), {Top(10), Top(15)}},
      {"bottom ticks only", {Voiced(10, 15, 9.5f, 11.5f), Unvoiced(15, 20)}, Frame(0, 100, 0, 1),
       {Bottom(9.5f), Bottom(11.5f)}},
      {"9 samples per pixel: ticks", {Voiced(10, 15, 9.5f, 11.5f)}, Frame(0, 999.9f, 1, 1),
       {{50 + 100, 11, 25}, {50 + 95, 209, 195}, {50 + 115, 209, 195}}},
      {"10 samples per pixel: none", {Voiced(10, 15, 9.5f, 11.5f)}, Frame(0, 1000, 1, 1), {}},
      {"a plot of no width: none", {Voiced(10, 15, 9.5f, 11.5f)}, Frame(0, 100, 1, 1, 0), {}},
      {"both kinds off: none", {Voiced(10, 15, 9.5f, 11.5f)}, Frame(0, 100, 0, 0), {}},
  };
  for (const Case& c : cases) {
    const std::vector<EggTickSegment> ticks =
        EggTickSegments(c.cycles.data(), static_cast<int>(c.cycles.size()), *egg, c.frame);
    EXPECT_EQ(ticks, c.ticks) << c.what << ": " << Describe(ticks);
  }
}

// The log is declared before the device context that writes to it, so it is destroyed after it.
// Tests declare their graphs after this struct, so the signal and the context outlive them.
struct DrawnGraph {
  torvi::ui::DrawingLog log;
  std::unique_ptr<CDC> dc = CDC::CreateRecording(&log);
  std::unique_ptr<DataSignal> egg = Egg10k();

  // A 500-pixel plot inside the scale strips, showing [t0, t1].
  void Place(GraphSignal& graph, float t0, float t1) {
    graph.AttachDC(dc.get());
    graph.SetActive(TRUE);
    // The width depends on the graph's own character width, so the second pass computes it again
    // with the value that holds after the first SetRect.
    for (int pass = 0; pass < 2; ++pass) graph.SetRect(CRect(0, 0, 500 + 2 * 5 * graph.GetCharWidth(), 200));
    graph.SetTimeWindow(t0, t1);
  }
  std::string Draw(Graph& graph) {
    // Without this the log would still hold the previous drawing, and Ticks would return the ticks
    // of both.
    log.Clear();
    graph.Draw(dc.get());
    return log.ToString();
  }
  // The tick lines drawn: LineTo is logged with its start and its end.
  std::vector<EggTickSegment> Ticks() const {
    std::vector<EggTickSegment> ticks;
    for (const auto& line : log.Named("LineTo")) {
      if (line.state.pen.color != kTickPenColor) continue;
      EXPECT_EQ(line.args[0], line.args[2]) << "ticks are vertical";
      ticks.push_back({line.args[2], line.args[1], line.args[3]});
    }
    return ticks;
  }
};

// Touching 5 ms records from 0 to 500 ms. Records 3, 10, 17 and so on are unvoiced, each with a
// voiced one before it that must tick its own end.
std::vector<EggCycle> Cycles() {
  std::vector<EggCycle> cycles;
  for (int i = 0; i < 100; ++i) {
    const float s = 5.0f * i;
    cycles.push_back(i % 7 == 3 ? Unvoiced(s, s + 5) : Voiced(s, s + 5, s - 0.5f, s + 1.5f));
  }
  return cycles;
}

TEST(GraphEggTicked, WithBothKindsOffTheGraphDrawsAsAPlainOscillogram) {
  DrawnGraph d;
  const std::vector<EggCycle> cycles = Cycles();
  GraphSignal plain(d.egg.get(), FALSE);
  GraphEggTicked ticked(d.egg.get(), FALSE, 0, 0);
  ticked.SetTicks(static_cast<int>(cycles.size()), cycles.data());
  d.Place(plain, 100, 200);
  // The whole log is compared as text, so the ticked graph must make the same calls in the same
  // order, although it holds records.
  const std::string expected = d.Draw(plain);
  d.Place(ticked, 100, 200);
  EXPECT_EQ(d.Draw(ticked), expected);
  EXPECT_TRUE(d.Ticks().empty());
}

TEST(GraphEggTicked, DrawStrokesTheTicksWithTheDarkRedPenAndGivesThePenBack) {
  DrawnGraph d;
  GraphEggTicked graph(d.egg.get(), FALSE, 1, 1);
  {
    // The caller's array goes at once: the graph draws from its own copy.
    const std::vector<EggCycle> cycles = Cycles();
    auto* records = new EggCycle[cycles.size()];
    std::copy(cycles.begin(), cycles.end(), records);
    graph.SetTicks(static_cast<int>(cycles.size()), records);
    delete[] records;
  }
  d.Place(graph, 100, 200);
  CPen* before = d.dc->GetCurrentPen();
  d.Draw(graph);
  EXPECT_EQ(d.dc->GetCurrentPen(), before);
  const std::vector<EggTickSegment> expected = graph.TickSegments();
  // 100 to 200 ms: the 20 records from 100 to 195 ms (200 ms is the end of the last of them), 3
  // of them unvoiced; each voiced one 3 ticks, each before an unvoiced one a 4th, less the first
  // closing (99.5 ms) outside the window.
  EXPECT_EQ(expected.size(), 17u * 3 + 3 - 1);
  EXPECT_EQ(d.Ticks(), expected);

  // Zoomed out to 10 samples per pixel and more: the oscillogram alone.
  graph.SetTimeWindow(0, 500);
  // 500 ms are 5000 samples on 500 pixels, exactly 10 per pixel; the earlier window of 100 ms had
  // 2.
  d.Draw(graph);
  EXPECT_TRUE(d.Ticks().empty());
}

TEST(GraphEggTicked, SwitchingAKindOffRedrawsTheOverlayWithoutIt) {
  DrawnGraph d;
  const std::vector<EggCycle> cycles = Cycles();
  GraphEggTicked graph(d.egg.get(), FALSE, 1, 1);
  graph.SetTicks(static_cast<int>(cycles.size()), cycles.data());
  d.Place(graph, 100, 200);
  graph.SetTopTicks(0);
  EXPECT_NE(graph.NeedsRedraw(), 0u);
  EXPECT_EQ(graph.GetTopTicks(), 0);
  d.Draw(graph);
  // Two bottom ticks for each of the 17 voiced records in the window, less the closing at 99.5 ms:
  // 33.
  EXPECT_EQ(d.Ticks().size(), 17u * 2 - 1);
  graph.SetBottomTicks(0);
  EXPECT_EQ(graph.GetBottomTicks(), 0);
  d.Draw(graph);
  EXPECT_TRUE(d.Ticks().empty());
}

}  // namespace
