// Looks at the manager as a user would (not a deliverable): starts it, then saves the screen with
// its main window, with the splash over it, and with the About box open; given a program's name,
// it then double-clicks that program's icon and saves the screen once more.
//   CentrovaShot <folder> [program]     writes window.png, splash.png, about.png [and started.png]
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <string>

#include "CCentrovaApp.h"
#include "CCentrovaView.h"
#include "CDialog.h"
#include "CFrameWnd.h"
#include "CSingleDocTemplate.h"
#include "SplashKalimo.h"

namespace {

void SaveScreen(const std::string& path) { QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(path)); }

// As the user's mouse: a click on the program's icon, then a double click.
bool DoubleClickProgram(QListWidget* list, const QString& name) {
  const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
  if (found.isEmpty()) return false;
  QWidget* viewport = list->viewport();
  const QPointF at = list->visualItemRect(found.front()).center();
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  QApplication qt(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  const std::string folder = argv[1];
  const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  centrova::CCentrovaApp app;
  app.SetArguments({});
  if (!app.InitInstance()) return app.ExitInstance();
  // Without a window manager a maximised window keeps its size: give it the screen's.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  app.m_pMainWnd->MoveWindow(CRect(0, 0, screen.width(), screen.height()));
  centrova::CSplashKalimo splash;
  QTimer::singleShot(800, [&] {
    // The splash of the start-up goes first, as a click would take it away.
    auto* view = dynamic_cast<centrova::CCentrovaView*>(app.GetDocTemplate()->GetView());
    if (view != nullptr && view->GetSplash() != nullptr)
      view->GetSplash()->WindowProc(WM_TIMER, centrova::CSplashKalimo::kTimerId, 0);
    QApplication::processEvents();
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
    if (program.isEmpty()) {
      QApplication::quit();
      return;
    }
    auto* view = app.GetDocTemplate()->GetView();
    auto* list = qobject_cast<QListWidget*>(view->OuterWidget());
    if (list == nullptr || !DoubleClickProgram(list, program)) {
      std::printf("no program \"%s\" in the list\n", argv[2]);
      QApplication::quit();
      return;
    }
    std::printf("double-clicked \"%s\"\n", argv[2]);
    QTimer::singleShot(4000, [&] {
      SaveScreen(folder + "/started.png");
      QApplication::quit();
    });
  });
  return app.Run() == -1 ? 1 : 0;
}
