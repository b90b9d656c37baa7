#include "UiEventLoop.h"

#include <QApplication>
#include <QTimer>
#include <clocale>
#include <cstdlib>

#include "MessageBoxPresenter.h"

struct UiEventLoop::Impl {
  Impl(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
  torvi::UserMessagePresenter previousPresenter;
  bool presenterInstalled = false;
};

UiEventLoop::UiEventLoop(int& argc, char** argv) {
  if (!HasDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  impl_ = std::make_unique<Impl>(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  if (torvi::ui::CanShowMessageBoxes()) {
    impl_->previousPresenter = torvi::SetUserMessagePresenter(torvi::ui::MakeInterfaceThreadPresenter());
    impl_->presenterInstalled = true;
  }
}

UiEventLoop::~UiEventLoop() {
  if (impl_->presenterInstalled) torvi::SetUserMessagePresenter(std::move(impl_->previousPresenter));
}

bool UiEventLoop::HasDisplay() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

int UiEventLoop::Run(const std::function<bool()>& idle) {
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    while (idle()) {
    }
  });
  timer.start(30);
  return impl_->app.exec();
}
