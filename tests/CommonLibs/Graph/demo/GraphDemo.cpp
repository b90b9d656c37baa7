// Demo of the display pages: two pages of text, table, bar and level-meter graphs in a window.
//   GraphDemo                 shows the window (page 0; press a key to switch pages)
//   GraphDemo --png a.png b.png   renders both pages offscreen to PNG files
//   GraphDemo --pdf out.pdf   prints both pages to a PDF file
//   GraphDemo --grab N a.png  shows page N in its window and saves the window's own grab
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "../DemoPages.h"
#include "PrinterJob.h"

namespace {

void Idle(torvi::test::ManagedView& view) {
  while (view.manager->OnIdle()) {
  }
  view.UpdateWindow();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  torvi::test::ManagedView view;
  view.Create(nullptr, 800, 560, "Display pages");
  SetMainFrameActiveView(&view);
  view.manager = std::make_unique<DisplayManager>(&view, 1);
  torvi::test::BuildDemoPages(*view.manager);
  view.manager->SetCurrentPage(0);

  if (argc >= 4 && std::strcmp(argv[1], "--png") == 0) {
    for (int page = 0; page < 2; ++page) {
      view.manager->SetCurrentPage(page);
      view.UpdateWindow();
      Idle(view);
      if (!view.SaveClientImage(argv[2 + page])) return 1;
      std::printf("%s\n", argv[2 + page]);
    }
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--pdf") == 0) {
    PrinterJob job;
    if (!job.StartPdf(argv[2])) return 1;
    CPrintInfo info;
    info.m_rectDraw = job.GetPageRect();
    view.manager->OnBeginPrinting(&info);
    for (int page = 1; page <= view.manager->GetPageCount(); ++page) {
      if (page > 1) job.NewPage();
      info.m_nCurPage = static_cast<UINT>(page);
      view.manager->OnPrint("Voice quality profile", "Patient: Demo", "Sustained vowel", "Printed by the demo",
                            job.GetDC(), &info);
    }
    view.manager->OnEndPrinting(&info);
    job.End();
    std::printf("%s\n", argv[2]);
    return 0;
  }

  view.ShowWindow(SW_SHOW);
  QTimer idle;
  QObject::connect(&idle, &QTimer::timeout, [&] { Idle(view); });
  idle.start(30);
  if (argc >= 3 && (std::strcmp(argv[1], "--page") == 0 || std::strcmp(argv[1], "--grab") == 0))
    view.manager->SetCurrentPage(std::atoi(argv[2]) != 0 ? 1 : 0);
  if (argc >= 4 && std::strcmp(argv[1], "--grab") == 0) {
    QTimer::singleShot(1500, [&] {
      bool saved = view.Widget()->grab().save(QString::fromLocal8Bit(argv[3]), "PNG");
      std::printf("%s\n", saved ? argv[3] : "grab failed");
      app.exit(saved ? 0 : 1);
    });
  }
  return app.exec();
}
