// Test program (not a deliverable): the F1/F2 vowel chart in a page, with a cross on the target
// of the vowel /a/.
//   F1F2Demo                          shows the window
//   F1F2Demo --png out.png W H        renders a W x H window offscreen into a picture
//   F1F2Demo --pdf out.pdf            prints the page to a PDF file
#include <QApplication>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DisplayManager.h"
#include "DisplayManagerView.h"
#include "GraphF1F2.h"
#include "PrinterJob.h"

namespace {

void Idle(DisplayManagerView& view) {
  while (view.manager->OnIdle()) {
  }
  view.UpdateWindow();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  const bool png = argc >= 5 && std::strcmp(argv[1], "--png") == 0;
  const int width = png ? std::atoi(argv[3]) : 640, height = png ? std::atoi(argv[4]) : 520;
  if (width < 50 || height < 50) return 2;

  DisplayManagerView view;
  view.Create(nullptr, width, height, "Vowel chart");
  SetMainFrameActiveView(&view);
  view.manager = std::make_unique<DisplayManager>(&view, 1);
  DisplayManager& m = *view.manager;
  m.SetPage(0, "Vowels", 1, 1, TRUE);
  auto* chart = new GraphF1F2;
  m.SetGraph(0, 0, 0, chart, TRUE);
  m.SetLabel(0, 0, 0, "%s", "F1/F2 chart, cross at F1 684 Hz, F2 1256 Hz");
  m.SetCurrentPage(0);
  chart->SetPoint(684, 1256);
  view.UpdateWindow();
  Idle(view);

  if (png) {
    if (!view.SaveClientImage(argv[2])) return 1;
    std::printf("%s\n", argv[2]);
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--pdf") == 0) {
    PrinterJob job;
    if (!job.StartPdf(argv[2])) return 1;
    CPrintInfo info;
    info.m_rectDraw = job.GetPageRect();
    m.OnBeginPrinting(&info);
    info.m_nCurPage = 1;
    m.OnPrint("Matcher", "Patient: Demo", "Vowel chart", "Printed by the vowel chart test program", job.GetDC(), &info);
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
