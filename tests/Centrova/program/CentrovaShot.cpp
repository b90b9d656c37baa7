// Looks at the manager as a user would (not a deliverable): starts it, then saves the screen with
// its main window, with the splash over it, and with the About box open.
//   CentrovaShot <folder>     writes window.png, splash.png and about.png there
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <string>

#include "CCentrovaApp.h"
#include "CDialog.h"
#include "CFrameWnd.h"
#include "SplashKalimo.h"

namespace {

void SaveScreen(const std::string& path) { QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(path)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  QApplication qt(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  const std::string folder = argv[1];
  centrova::CCentrovaApp app;
  app.SetArguments({});
  if (!app.InitInstance()) return app.ExitInstance();
  // Without a window manager a maximised window keeps its size: give it the screen's.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  app.m_pMainWnd->MoveWindow(CRect(0, 0, screen.width(), screen.height()));
  centrova::CSplashKalimo splash;
  QTimer::singleShot(800, [&] {
    SaveScreen(folder + "/window.png");
    // Without a window manager the title bar is not on the picture.
    std::printf("title \"%s\"\n", app.m_pMainWnd->GetWindowText().c_str());
    splash.Create();
    splash.ShowWindow(SW_SHOW);
  });
  QTimer::singleShot(1600, [&] {
    SaveScreen(folder + "/splash.png");
    splash.WindowProc(WM_TIMER, centrova::CSplashKalimo::kTimerId, 0);
    CDialog::SetModalHook([&](CDialog& about) {
      QTimer::singleShot(600, [&] {
        SaveScreen(folder + "/about.png");
        about.EndDialog(1);
      });
    });
    centrova::CCentrovaApp::OnAppAbout();
    QApplication::quit();
  });
  return app.Run() == -1 ? 1 : 0;
}
