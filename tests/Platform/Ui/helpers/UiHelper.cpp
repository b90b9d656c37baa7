// A small framework program that the window tests start as a real process:
//   quit N          runs the application loop, which PostQuitMessage(N) ends; exits with Run's code
//   frame HANDLE    shows a main frame (and a second window that takes the focus), tells HANDLE
//                   its frame's handle, answers broadcasts, and says when it was raised; it ends
//                   when its standard input closes
#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "CFrameWnd.h"
#include "CWinApp.h"
#include "CWnd.h"
#include "MessageBus.h"
#include "UiHelperMessages.h"

namespace {

using torvi::sys::MessageBus;

class HelperFrame : public CFrameWnd {
 public:
  explicit HelperFrame(HWND test) : test_(test) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kUiTestPing) MessageBus::PostMessage(test_, kUiTestPong, wParam, static_cast<LPARAM>(GetSafeHwnd()));
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }

 private:
  HWND test_;
};

// Tells the test when the frame becomes the active window again.
class ActivationWatch : public QObject {
 public:
  ActivationWatch(HWND test, HWND frame) : test_(test), frame_(frame) {}
  bool armed = false;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (armed && event->type() == QEvent::WindowActivate) {
      MessageBus::PostMessage(test_, kUiTestRaised, frame_, 0);
      armed = false;
    }
    return QObject::eventFilter(object, event);
  }

 private:
  HWND test_;
  HWND frame_;
};

void QuitWhenInputCloses(QApplication& app) {
  auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, [notifier] {
    char buffer[256];
    if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
      notifier->setEnabled(false);
      PostQuitMessage(0);
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qt(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  if (argc >= 3 && std::strcmp(argv[1], "quit") == 0) {
    CWinApp app("UiHelper");
    const int code = std::atoi(argv[2]);
    QTimer::singleShot(0, [code] { PostQuitMessage(code); });
    return app.Run();
  }
  if (argc >= 3 && std::strcmp(argv[1], "frame") == 0) {
    const auto test = static_cast<HWND>(std::strtoul(argv[2], nullptr, 10));
    CWinApp app("UiHelper");
    QuitWhenInputCloses(qt);
    HelperFrame frame(test);
    if (!frame.LoadFrame("Helper")) return 2;
    frame.ShowWindow(SW_SHOWNORMAL);
    CWnd other;
    other.Create(nullptr, 100, 100, "Other");
    other.ShowWindow(SW_SHOWNORMAL);
    ActivationWatch watch(test, frame.GetSafeHwnd());
    frame.Widget()->installEventFilter(&watch);
    // Once the other window holds the focus, the frame is ready to be raised.
    QTimer::singleShot(0, [&] {
      other.Widget()->activateWindow();
      QTimer::singleShot(50, [&] {
        watch.armed = true;
        MessageBus::PostMessage(test, kUiTestReady, frame.GetSafeHwnd(), 0);
      });
    });
    return app.Run();
  }
  return 1;
}
