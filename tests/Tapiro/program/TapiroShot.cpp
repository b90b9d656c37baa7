// Saves the recorder's window as a picture, for looking at it by hand:
//   TapiroShot <picture.png> [recorder arguments...]
// The settings dialog of the start is cancelled; the gauges run on the sound input for two
// seconds first (tapiro-sample prints how to give it a recorded input).
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <string>
#include <vector>

#include "CDialog.h"
#include "CRect.h"
#include "CTapiroApp.h"
#include "UiEventLoop.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: TapiroShot <picture.png> [arguments...]\n");
    return 2;
  }
  UiEventLoop loop(argc, argv);
  CDialog::SetModalHook([](CDialog& dialog) { dialog.EndDialog(IDCANCEL); });
  CTapiroApp app;
  app.SetArguments(std::vector<std::string>(argv + 2, argv + argc));
  if (!app.InitInstance() || !app.m_pMainWnd) return 1;
  // Without a window manager (Xvfb) nothing maximises the window: it takes a size of its own.
  app.m_pMainWnd->MoveWindow(CRect(0, 0, 800, 600));
  QElapsedTimer running;
  running.start();
  while (running.elapsed() < 2000) {
    QApplication::processEvents();
    app.RunIdlePasses();
    QThread::msleep(10);
  }
  QApplication::processEvents();
  if (!app.m_pMainWnd->SaveWindowImage(argv[1])) return 1;
  std::printf("%s\n", argv[1]);
  return 0;
}
