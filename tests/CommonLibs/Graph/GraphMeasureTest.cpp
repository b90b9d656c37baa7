// The measurement graphs: a click picks a point (time, frequency, level on the sonagram; the
// two values on the spectrum), markers keep their clicks, a drag out of the plot drops the
// point, the read-out box stays within the plot, and a window change reads no old sonagram.
#include <gtest/gtest.h>

#include "GraphCurveMeasure.h"
#include "GraphSonaMeasure.h"
#include "GraphZone.h"
#include "MeasureReadout.h"
#include "SonaFixtures.h"

namespace {

// Mouse presses and moves are sent to the measuring graphs in plot pixels, and the values they
// report are compared with ones worked out here from the plot's width and height. Each read-out is
// also drawn into a recording DC, so its text, box and colours can be compared with the same
// numbers. The sonagram graph borrows its data through a raw pointer and has to let go of it when
// the time window changes. Separate tests cover the shared box placement and cross-hair drawing,
// and a spectrum curve.
constexpr int kRate = 8000;

// An active sonagram graph without data, in a 600 x 300 area. Its time range is 0 to 2000 ms, the
// window is chosen by the test, and the frequency scale ends at half the sampling rate, 4000 Hz.
struct MeasureGraph {
  torvi::ui::DrawingLog log;
  std::unique_ptr<CDC> dc = CDC::CreateRecording(&log);
  GraphSonaMeasure g{nullptr, 0, -1};
  MeasureGraph(float t0, float t1) {
    g.AttachDC(dc.get());
    g.SetActive(TRUE);
    g.SetTimeRange(0, 2000);
    g.SetTimeWindow(t0, t1);
    g.SetVerticalScale("Hz", 0, kRate / 2);
    g.SetRect(CRect(0, 0, 600, 300));
  }
  const CRect& Plot() { return *g.GetPlotRect(); }
  // The texts of the read-out box drawn last.
  std::vector<torvi::ui::DrawCall> Readouts() {
    // Clearing first leaves only the texts of this one drawing, so an empty result means that no
    // read-out is shown.
    log.Clear();
    g.Draw(dc.get());
    return log.Named("ExtTextOut");
  }
};

TEST(SonaMeasure, ClicksReadTimeFrequencyAndTheLevelOfTheFrameUnderThem) {
  const auto x = torvi::test::GaussianNoise(2 * kRate, 3000, 51);
  // The sonagram covers the same 400 to 1400 ms as the graph's window, so a column of the plot and
  // a frame of the data stand for the same moment.
  auto s = torvi::test::ComputeSona(x, kRate, 400, 1400);
  MeasureGraph m(400, 1400);
  m.g.SetSonaData(s.get(), 1, 1);
  const CRect p = m.Plot();
  const struct {
    int dx, dy;  // from the plot's top-left
  } clicks[] = {{0, 0}, {p.Width() / 3, p.Height() / 2}, {p.Width() - 1, p.Height() - 1}, {17, 5}};
  for (const auto& c : clicks) {
    m.g.OnLButtonDown(0, CPoint(p.left + c.dx, p.top + c.dy));
    float ms, hz, db;
    ASSERT_TRUE(m.g.GetMeasure(&ms, &hz, &db));
    const float expectMs = 400 + 1000.0f * c.dx / p.Width();
    // Pixels count downwards and frequency upwards, so the height left below the click is what
    // counts: half-way down gives about 2000 Hz.
    const float expectHz = kRate / 2.0f * (p.Height() - c.dy) / p.Height();
    EXPECT_NEAR(ms, expectMs, 1e-3) << c.dx;
    EXPECT_NEAR(hz, expectHz, 1e-2) << c.dy;
    // The graph reports time on its own scale, while the sonagram counts from its start, so 400 is
    // taken off before looking up the frame.
    EXPECT_EQ(db, s->GetLevelDb(s->MsToFrame(ms - 400), hz)) << c.dx << "," << c.dy;
    // A level of -100 stands for no data, so anything above -72 shows that a frame was really
    // read.
    EXPECT_GT(db, -72);
    EXPECT_EQ(m.g.GetMeasurePoint(), CPoint(p.left + c.dx, p.top + c.dy));
    char text[96];
    std::snprintf(text, sizeof text, "t=%.1f, f=%.1f, i=%.1f", double(ms), double(hz), double(db));
    const auto r = m.Readouts();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].text, text);
    EXPECT_EQ(r[0].state.bkColor, RGB(255, 255, 0));
  }
  // A new sonagram drops the point.
  m.g.SetSonaData(s.get(), 1, 1);
  // Null outputs are allowed, which makes the call a plain test of whether a point exists.
  EXPECT_FALSE(m.g.GetMeasure(nullptr, nullptr, nullptr));
}

TEST(SonaMeasure, WithoutDataTheReadoutHasTwoValuesAndTheLevelIsMinus100) {
  MeasureGraph m(0, 1000);
  const CRect p = m.Plot();
  EXPECT_FALSE(m.g.GetMeasure(nullptr, nullptr, nullptr));
  EXPECT_TRUE(m.Readouts().empty());
  m.g.OnLButtonDown(0, CPoint(p.left + p.Width() / 2, p.top + p.Height() / 4));
  float ms, hz, db;
  ASSERT_TRUE(m.g.GetMeasure(&ms, &hz, &db));
  EXPECT_NEAR(ms, 1000.0f * (p.Width() / 2) / p.Width(), 1e-3);
  EXPECT_NEAR(hz, 4000.0f * (p.Height() - p.Height() / 4) / p.Height(), 1e-2);
  EXPECT_EQ(db, -100);
  const auto r = m.Readouts();
  ASSERT_EQ(r.size(), 1u);
  char text[64];
  std::snprintf(text, sizeof text, "t=%.1f, f=%.1f", double(ms), double(hz));
  EXPECT_EQ(r[0].text, text);
  // The level is left out of the text when there is no sonagram, although GetMeasure still fills
  // it with -100.
  EXPECT_EQ(r[0].text.find("i="), std::string::npos);
  // Programmatic points: placed with valid values, dropped otherwise.
  m.g.SetMeasure(250, 1000);
  ASSERT_TRUE(m.g.GetMeasure(&ms, &hz, &db));
  EXPECT_EQ(ms, 250);
  EXPECT_EQ(hz, 1000);
  // A negative time or a frequency of 0 does not leave the former point in place; it removes it.
  m.g.SetMeasure(-1, 1000);
  EXPECT_FALSE(m.g.GetMeasure(&ms, &hz, &db));
  m.g.SetMeasure(10, 0);
  EXPECT_FALSE(m.g.GetMeasure(&ms, &hz, &db));
}

TEST(SonaMeasure, AClickOnAZoneEdgeMovesTheZoneAndKeepsThePoint) {
  MeasureGraph m(0, 1000);
  const CRect p = m.Plot();
  auto* zone = new GraphZone("zone", 300, 100, "ms");  // the last graph's going deletes it
  m.g.OnLButtonDown(0, CPoint(p.left + p.Width() / 2, p.top + 20));
  const CPoint picked = m.g.GetMeasurePoint();
  const CPoint edge(p.left + m.g.PixelFromX(300), p.top + p.Height() / 2);
  // Markers get the press first. The result 1 says that the zone took it, so the measuring code
  // leaves its own point where it was.
  EXPECT_EQ(m.g.OnLButtonDown(0, edge), 1);
  EXPECT_EQ(m.g.OnMouseMove(MK_LBUTTON, CPoint(edge.x + 60, edge.y)), 1);
  EXPECT_GT(zone->GetX(), 300);
  EXPECT_EQ(m.g.GetMeasurePoint(), picked);
  m.g.OnLButtonUp(0, CPoint(edge.x + 60, edge.y));
}

TEST(SonaMeasure, DraggingOutOfThePlotDropsThePoint) {
  MeasureGraph m(0, 1000);
  const CRect p = m.Plot();
  m.g.OnLButtonDown(0, CPoint(p.left + 50, p.top + 50));
  m.g.OnMouseMove(MK_LBUTTON, CPoint(p.left + 80, p.top + 40));
  float ms;
  ASSERT_TRUE(m.g.GetMeasure(&ms, nullptr, nullptr));
  // The point follows the pointer during a drag: 80 pixels from the left is 80 / width of the 1000
  // ms window.
  EXPECT_NEAR(ms, 1000.0f * 80 / p.Width(), 1e-3);
  m.g.OnMouseMove(MK_LBUTTON, CPoint(p.right + 5, p.top + 40));
  EXPECT_FALSE(m.g.GetMeasure(nullptr, nullptr, nullptr));
  EXPECT_TRUE(m.Readouts().empty());
  // Without the button a move changes nothing.
  m.g.OnLButtonDown(0, CPoint(p.left + 50, p.top + 50));
  // Flags of 0 mean that no button is held, so even a position outside the plot leaves the point
  // alone.
  m.g.OnMouseMove(0, CPoint(p.right + 5, p.top + 40));
  EXPECT_TRUE(m.g.GetMeasure(nullptr, nullptr, nullptr));
}

TEST(SonaMeasure, AfterAWindowChangeNoOldFrameIsRead) {
  const auto x = torvi::test::GaussianNoise(2 * kRate, 3000, 52);
  auto s = torvi::test::ComputeSona(x, kRate, 0, 1000);
  MeasureGraph m(0, 1000);
  m.g.SetSonaData(s.get(), 1, 1);
  const CRect p = m.Plot();
  m.g.OnLButtonDown(0, CPoint(p.right - 1, p.top + 10));
  float db;
  ASSERT_TRUE(m.g.GetMeasure(nullptr, nullptr, &db));
  EXPECT_GT(db, -72);
  // The window has to change before the data is freed: this call makes the graph forget its
  // pointer, and any later read through it would touch deleted memory.
  m.g.SetTimeWindow(500, 1500);
  s.reset();  // the engine deletes the old result
  // The point itself survives the change and only its level is lost. The press and drag below
  // check that picking again does not bring the old data back.
  ASSERT_TRUE(m.g.GetMeasure(nullptr, nullptr, &db));
  EXPECT_EQ(db, -100);
  m.g.OnLButtonDown(0, CPoint(p.right - 1, p.top + 10));
  m.g.OnMouseMove(MK_LBUTTON, CPoint(p.left + 3, p.top + 10));
  ASSERT_TRUE(m.g.GetMeasure(nullptr, nullptr, &db));
  EXPECT_EQ(db, -100);
  const auto r = m.Readouts();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].text.find("i="), std::string::npos);
}

// The x of a case counts from the plot's left edge and the ratio widens the box: 80 * 1.25 = 100.
// At x = 395 the centre is 495, so the box would span 455 to 535 and is shifted left to 420 to
// 500. Its bottom rests on the plot's top, which gives 50 - 12 = 38.
TEST(MeasureReadoutBox, CentredOnThePointAndKeptWithinThePlot) {
  const CRect plot(100, 50, 500, 250);
  const CSize text(80, 12);
  const struct {
    int x;
    float ratio;
    CRect box;
  } cases[] = {
      {200, 1.0f, CRect(260, 38, 340, 50)},   // centred
      {395, 1.0f, CRect(420, 38, 500, 50)},   // against the right edge
      {400, 1.0f, CRect(420, 38, 500, 50)},
      {10, 1.0f, CRect(100, 38, 180, 50)},    // against the left edge
      {200, 1.25f, CRect(250, 38, 350, 50)},  // the prosogram's wider box
      {0, 1.25f, CRect(100, 38, 200, 50)},
  };
  for (const auto& c : cases) EXPECT_EQ(torvi::graph::ReadoutBox(plot, c.x, text, c.ratio), c.box) << c.x;
}

TEST(MeasureReadoutDrawing, CrossHairBoxAndRestoredState) {
  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  const CRect plot(100, 50, 500, 250);
  CPen* pen = dc->GetCurrentPen();
  CBrush* brush = dc->GetCurrentBrush();
  CFont* font = dc->GetCurrentFont();
  torvi::graph::DrawMeasureReadout(dc.get(), plot, 398, 30, "t=1.0, f=2.0");
  const auto lines = log.Named("LineTo");
  ASSERT_EQ(lines.size(), 2u);
  // The position is relative to the plot: 100 + 398 = 498 across and 50 + 30 = 80 down. Both lines
  // span the whole plot.
  EXPECT_EQ(lines[0].args, (std::vector<int>{100, 80, 500, 80}));
  EXPECT_EQ(lines[1].args, (std::vector<int>{498, 50, 498, 250}));
  EXPECT_EQ(lines[0].state.pen.color, RGB(255, 0, 0));
  const auto text = log.Named("ExtTextOut");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].state.font.face, "Arial");
  EXPECT_EQ(text[0].args[2], int(ETO_OPAQUE | ETO_CLIPPED));
  EXPECT_EQ(text[0].args[5], 500);  // the box ends at the plot's right edge
  EXPECT_EQ(text[0].args[6], 50);   // and sits on its top
  const auto box = log.Named("Rectangle");
  ASSERT_EQ(box.size(), 1u);
  // The frame has to match the rectangle filled behind the text, which the logged text call holds
  // in its last four values.
  EXPECT_EQ(box[0].args, std::vector<int>(text[0].args.begin() + 3, text[0].args.end()));
  EXPECT_EQ(box[0].state.pen.color, RGB(0, 0, 0));
  // The caller's pen, brush and font have to be selected again, since later drawing on the same DC
  // depends on them. The colour and alignment below are restored for the same reason.
  EXPECT_EQ(dc->GetCurrentPen(), pen);
  EXPECT_EQ(dc->GetCurrentBrush(), brush);
  EXPECT_EQ(dc->GetCurrentFont(), font);
  EXPECT_EQ(dc->GetBkColor(), RGB(255, 255, 255));
  EXPECT_EQ(dc->GetTextAlign(), 0u);
}

TEST(CurveMeasure, ClickReadsBothValuesWithTheirUnitsAndDragOutDropsIt) {
  torvi::ui::DrawingLog log;
  auto dc = CDC::CreateRecording(&log);
  DataCurve spectrum;
  // The points run from 0 to 4000 Hz and from -60 to -10 dB. The graph takes its scales from them,
  // which is where the 4000 and 50 in the expected values come from.
  for (int k = 0; k <= 100; ++k) spectrum.AddPoint(40.0f * k, -60.0f + 0.5f * k, 0);
  GraphCurveMeasure g("dB", "Hz", &spectrum);
  g.AttachDC(dc.get());
  g.SetActive(TRUE);
  g.SetRect(CRect(0, 0, 500, 300));
  const CRect p = *g.GetPlotRect();
  EXPECT_FALSE(g.GetMeasure(nullptr, nullptr));
  g.OnLButtonDown(0, CPoint(p.left + p.Width() / 4, p.top + p.Height() / 2));
  float x, y;
  ASSERT_TRUE(g.GetMeasure(&x, &y));
  EXPECT_NEAR(x, 4000.0f * (p.Width() / 4) / p.Width(), 1e-2);
  // Half-way down the plot gives about -60 + 25 = -35 dB.
  EXPECT_NEAR(y, -60 + 50.0f * (p.Height() - p.Height() / 2) / p.Height(), 1e-3);
  log.Clear();
  g.Draw(dc.get());
  char text[64];
  std::snprintf(text, sizeof text, "%.1f Hz, %.1f dB", double(x), double(y));
  EXPECT_EQ(log.TextCalls(text).size(), 1u);
  // Three pixels left of the plot is already outside, and the point is dropped, not held at the
  // edge.
  g.OnMouseMove(MK_LBUTTON, CPoint(p.left - 3, p.top + 5));
  EXPECT_FALSE(g.GetMeasure(nullptr, nullptr));
}

}  // namespace
