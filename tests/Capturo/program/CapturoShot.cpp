// Saves the recorder's window as a picture, or its printed gauge page as a PDF, for looking at
// them by hand:
//   CapturoShot <picture.png | printout.pdf> [recorder arguments...]
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CCapturoApp.h"
#include "CCapturoView.h"
#include "UiEventLoop.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: CapturoShot <picture.png | printout.pdf> [arguments...]\n");
    return 2;
  }
  UiEventLoop loop(argc, argv);
  CCapturoApp app;
  app.SetArguments(std::vector<std::string>(argv + 2, argv + argc));
  if (!app.InitInstance() || !app.m_pMainWnd) return 1;
  // The simulated board runs in real time: a second and a half of buffers moves the gauges.
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < 1500) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    app.RunIdlePasses(50);
  }
  QApplication::processEvents();
  const std::size_t length = std::strlen(argv[1]);
  if (length > 4 && std::strcmp(argv[1] + length - 4, ".pdf") == 0) {
    if (!app.GetCurrentView() || app.GetCurrentView()->PrintToPdf(argv[1]) != 1) return 1;
  } else if (!app.m_pMainWnd->SaveWindowImage(argv[1])) {
    return 1;
  }
  std::printf("%s\n", argv[1]);
  return 0;
}
