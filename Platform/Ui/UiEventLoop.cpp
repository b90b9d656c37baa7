#include "UiEventLoop.h"

#include <QApplication>
#include <QTimer>
#include <clocale>
#include <cstdlib>

struct UiEventLoop::Impl {
  Impl(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
};

UiEventLoop::UiEventLoop(int& argc, char** argv) {
  if (!HasDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  impl_ = std::make_unique<Impl>(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
}

UiEventLoop::~UiEventLoop() = default;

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
