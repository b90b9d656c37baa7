// Test program (not a deliverable): the sonagram of a generated vowel /e/ whose F0 glides from
// 110 to 220 Hz, under its oscillogram, with a point picked on the second formant.
//   SonaDemo                          shows the window (g: grey, c: colour)
//   SonaDemo --png grey.png colour.png   renders the page offscreen in grey, then in colour
//   SonaDemo --pdf out.pdf            prints the page in colour to a PDF file
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "../GraphSignalFixtures.h"
#include "../SonaFixtures.h"
#include "DisplayManager.h"
#include "DisplayManagerView.h"
#include "GraphSignal.h"
#include "GraphSonaMeasure.h"
#include "PrinterJob.h"

namespace {

constexpr int kRate = 16000;

void Idle(DisplayManagerView& view) {
  while (view.manager->OnIdle()) {
  }
  view.UpdateWindow();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");

  torvi::test::VoiceSettings v = torvi::test::MaleVoice(torvi::test::Vowel::E);
  v.sampleRate = kRate;
  v.contour = torvi::test::F0Contour::Glide;
  v.f0Hz = 110;
  v.f0EndHz = 220;
  v.silenceBeforeMs = 150;
  v.voicedMs = 1200;
  v.silenceAfterMs = 150;
  v.hnrDb = 30;
  v.rampMs = 30;
  const torvi::test::SyntheticVoice voice = torvi::test::MakeSyntheticVoice(v);
  auto signal = torvi::test::MakeGraphSignal(FourCC("wave"), kRate, voice.speech);
  const float duration = signal->GetDuration();
  auto sona = torvi::test::ComputeSona(voice.speech, kRate, 0, duration);

  DisplayManagerView view;
  view.Create(nullptr, 900, 620, "Sonagram");
  SetMainFrameActiveView(&view);
  view.manager = std::make_unique<DisplayManager>(&view, 1);
  DisplayManager& m = *view.manager;
  m.SetPage(0, "Sonagram", 2, 1, TRUE);
  auto* oscillogram = new GraphSignal(signal.get(), FALSE);
  auto* graph = new GraphSonaMeasure(nullptr, 0, -1);
  graph->SetTimeRange(0, duration);
  graph->SetTimeWindow(0, duration);
  graph->SetVerticalLimits(0, kRate / 2.0f);
  m.SetGraph(0, 0, 0, oscillogram, TRUE);
  m.SetGraph(0, 1, 0, graph, TRUE);
  m.SetLabel(0, 0, 0, "%s", "Vowel /e/ (formants 530, 1840, 2480, 3500 Hz), F0 gliding from 110 to 220 Hz");
  m.SetLabel(0, 1, 0, "%s", "Sonagram");
  m.SetRowHeight(0, 0, 0.25f, TRUE);
  m.SetCurrentPage(0);
  graph->SetSonaData(sona.get(), 1, 1);
  view.UpdateWindow();
  Idle(view);
  graph->SetMeasure(800, 1840);

  if (argc >= 4 && std::strcmp(argv[1], "--png") == 0) {
    for (int k = 0; k < 2; ++k) {
      graph->SetColours(k == 0 ? 1 : 0, 12);
      graph->Repaint(FALSE);
      Idle(view);
      if (!view.SaveClientImage(argv[2 + k])) return 1;
      std::printf("%s\n", argv[2 + k]);
    }
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--pdf") == 0) {
    graph->SetColours(0, 12);
    PrinterJob job;
    if (!job.StartPdf(argv[2])) return 1;
    CPrintInfo info;
    info.m_rectDraw = job.GetPageRect();
    m.OnBeginPrinting(&info);
    info.m_nCurPage = 1;
    m.OnPrint("Spectrogram", "Patient: Demo", "Vowel glide", "Printed by the sonagram test program", job.GetDC(),
              &info);
    m.OnEndPrinting(&info);
    job.End();
    std::printf("%s\n", argv[2]);
    return 0;
  }

  view.ShowWindow(SW_SHOW);
  QTimer idle;
  QObject::connect(&idle, &QTimer::timeout, [&] { Idle(view); });
  idle.start(30);
  return app.exec();
}
