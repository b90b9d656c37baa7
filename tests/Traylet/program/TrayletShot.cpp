// Looks at the tray icon as a user would (not a deliverable): runs the icon program and saves the
// whole screen a few times while someone (or a tool such as xdotool) points at the icon and
// clicks it. Needs a desktop with a notification area (under Xvfb: start a tray host first).
//   TrayletShot <folder> [seconds...]     writes shot-1.png, shot-2.png ... at those times
//                                          (default 2 5 9), then ends
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CSingleDocTemplate.h"
#include "CTrayletApp.h"
#include "CTrayletView.h"
#include "NotifyIcon.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  QApplication qt(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  const std::string folder = argv[1];
  std::vector<double> times;
  for (int i = 2; i < argc; ++i) times.push_back(std::atof(argv[i]));
  if (times.empty()) times = {2, 5, 9};
  traylet::CTrayletApp app;
  app.SetArguments({});
  if (!app.InitInstance()) return app.ExitInstance();
  auto* view = dynamic_cast<traylet::CTrayletView*>(app.GetDocTemplate()->GetView());
  std::printf("tray available %d, icon added %d, tip \"%s\"\n", torvi::ui::IsNotifyAreaAvailable() ? 1 : 0,
              view != nullptr && view->HasIcon() ? 1 : 0,
              view != nullptr ? torvi::ui::GetNotifyIconTip(view->GetSafeHwnd(), traylet::CTrayletView::kIconId).c_str()
                              : "");
  std::fflush(stdout);
  for (std::size_t i = 0; i < times.size(); ++i) {
    QTimer::singleShot(static_cast<int>(times[i] * 1000), [&, i] {
      const std::string path = folder + "/shot-" + std::to_string(i + 1) + ".png";
      QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(path));
      std::printf("saved %s\n", path.c_str());
      std::fflush(stdout);
      if (i + 1 == times.size()) QApplication::quit();
    });
  }
  return app.Run();
}
