// Two pages of text, table, bar and level-meter graphs in a view: used by the display manager
// tests and by the demo program for screenshots.
#pragma once

#include <memory>

#include "DisplayManager.h"
#include "DisplayManagerView.h"
#include "GraphArray.h"
#include "GraphBar.h"
#include "GraphVUMeter.h"

namespace torvi::test {

// The view the display manager tests and the demo program use.
using ManagedView = DisplayManagerView;

// Page 0 "Voice measures": a statistics table and a note over two bars and a level meter.
// Page 1 "Levels": four level meters and bars under a framed title.
inline void BuildDemoPages(DisplayManager& m) {
  m.SetPage(0, "Voice measures", 2, 2, TRUE);
  auto* table = new GraphArray(4, 3);
  table->SetCell(0, 0, "Measure");
  table->SetCell(0, 1, "Value");
  table->SetCell(0, 2, "Norm");
  table->SetCell(1, 0, "Jitter");
  table->SetCell(1, 1, "%.2f %%", 0.42);
  table->SetCell(1, 2, "< 1.04 %%");
  table->SetCell(2, 0, "Shimmer");
  table->SetCell(2, 1, "%.2f dB", 0.31);
  table->SetCell(2, 2, "< 0.35 dB");
  table->SetCell(3, 0, "HNR");
  table->SetCell(3, 1, "%.1f dB", 21.7);
  table->SetCell(3, 2, "> 20 dB");
  m.SetGraph(0, 0, 0, table, TRUE);
  m.SetLabel(0, 0, 0, "%s", "Statistics");
  auto* note = new GraphText("Sustained /a/, 3.2 s", "Arial", 12, GraphText::kCentre, GraphText::kCentre);
  m.SetGraph(0, 0, 1, note, TRUE);
  m.SetLabel(0, 0, 1, "%s", "Recording");
  m.SetColumnWidth(0, 0, 0, 0.6f, TRUE);

  auto* flow = new GraphBar(2.0, "l/s", 0);
  flow->SetLevel(20000);
  flow->SwitchValueDisplay();
  auto* pressure = new GraphBar(5.0, "hPa", 1);
  pressure->SetLevel(-12000);
  m.SetGraph(0, 1, 0, flow, TRUE);
  m.SetGraph(0, 1, 1, pressure, TRUE);
  m.SetLabel(0, 1, 0, "Airflow");
  m.SetLabel(0, 1, 1, "Pressure");

  int levels = m.AddPage("Levels", 1, 4, TRUE);
  const short samples[4] = {800, 9000, 26000, 32700};
  for (int k = 0; k < 4; ++k) {
    Graph* g;
    if (k % 2 == 0) {
      auto* meter = new GraphVUMeter(1);
      meter->SetLevel(samples[k]);
      g = meter;
    } else {
      auto* bar = new GraphBar(100.0, "dB", 0);
      bar->SetLevel(samples[k]);
      g = bar;
    }
    m.SetGraph(levels, 0, k, g, TRUE);
    m.SetLabel(levels, 0, k, "Channel %d", k + 1);
  }
}

}  // namespace torvi::test
