#include "UiEventLoop.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <csignal>
#include <memory>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <fcntl.h>

#include "MessageBoxPresenter.h"
#include "MessageBus.h"

struct UiEventLoop::Impl {
  Impl(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
  torvi::UserMessagePresenter previousPresenter;
  bool presenterInstalled = false;
  std::unique_ptr<QSocketNotifier> endRequest;
};

namespace {

bool g_displayMissing = false;

// The desktop session ends its programs with SIGTERM (SIGHUP when their terminal goes): the
// handler only writes into this pipe, and the event loop ends the program as closing its main
// window does, so that what it started (a live recorder, a playback) is ended on the way out.
int g_endPipe[2] = {-1, -1};

void OnEndSignal(int signal) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(g_endPipe[1], &byte, 1);
  errno = saved;
}

void RestoreEndSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

std::unique_ptr<QSocketNotifier> EndOnSignals() {
  if (g_endPipe[0] < 0 && ::pipe2(g_endPipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
  auto notifier = std::make_unique<QSocketNotifier>(g_endPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
    unsigned char byte = 0;
    while (::read(g_endPipe[0], &byte, 1) == 1) {
    }
    // A second signal ends the program at once, should the orderly end not come.
    RestoreEndSignals();
    torvi::sys::MessageBus::CloseMainWindow();
    // Asked again until it ends: a request met by a loop of the start-up (a dialog's) would
    // otherwise be lost when the program's own loop begins.
    auto* again = new QTimer(QCoreApplication::instance());
    QObject::connect(again, &QTimer::timeout, [] { torvi::sys::MessageBus::CloseMainWindow(); });
    again->start(200);
  });
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
  return notifier;
}

bool Named(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// Connects `fd` within two seconds; true when the peer accepted.
bool ConnectWithin(int fd, const sockaddr* address, socklen_t length) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  if (::connect(fd, address, length) == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd p{fd, POLLOUT, 0};
  if (::poll(&p, 1, 2000) != 1) return false;
  int error = 0;
  socklen_t size = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

}  // namespace

bool UiEventLoop::XDisplayReachable(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos || colon + 1 >= display.size()) return false;
  const std::string host = display.substr(0, colon);
  char* end = nullptr;
  const long number = std::strtol(display.c_str() + colon + 1, &end, 10);
  if (end == display.c_str() + colon + 1 || number < 0 || number > 65535 - 6000) return false;
  if (host.empty() || host == "unix") {
    // The server's socket in the file system, or the same name in the abstract namespace.
    for (const bool abstract : {false, true}) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) return false;
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
      std::memcpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
      const bool connected = ConnectWithin(fd, reinterpret_cast<const sockaddr*>(&address), length);
      ::close(fd);
      if (connected) return true;
    }
    if (host == "unix") return false;
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(6000 + number);
  if (::getaddrinfo(host.empty() ? "localhost" : host.c_str(), port.c_str(), &hints, &found) != 0) return false;
  bool connected = false;
  for (addrinfo* a = found; a != nullptr && !connected; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    connected = ConnectWithin(fd, a->ai_addr, a->ai_addrlen);
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return connected;
}

bool UiEventLoop::DisplayMissing() { return g_displayMissing; }

UiEventLoop::UiEventLoop(int& argc, char** argv) {
  g_displayMissing = false;
  if (!Named("QT_QPA_PLATFORM") && !Named("WAYLAND_DISPLAY") && Named("DISPLAY") &&
      !XDisplayReachable(std::getenv("DISPLAY"))) {
    std::fprintf(stderr, "cannot open display %s\n", std::getenv("DISPLAY"));
    unsetenv("DISPLAY");
  }
  if (!HasDisplay()) {
    g_displayMissing = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  impl_ = std::make_unique<Impl>(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  if (torvi::ui::CanShowMessageBoxes()) {
    impl_->previousPresenter = torvi::SetUserMessagePresenter(torvi::ui::MakeInterfaceThreadPresenter());
    impl_->presenterInstalled = true;
  }
  impl_->endRequest = EndOnSignals();
}

UiEventLoop::~UiEventLoop() {
  if (impl_->endRequest) {
    RestoreEndSignals();
    impl_->endRequest.reset();
  }
  if (impl_->presenterInstalled) torvi::SetUserMessagePresenter(std::move(impl_->previousPresenter));
}

bool UiEventLoop::HasDisplay() { return Named("DISPLAY") || Named("WAYLAND_DISPLAY") || Named("QT_QPA_PLATFORM"); }

int UiEventLoop::Run(const std::function<bool()>& idle) {
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    while (idle()) {
    }
  });
  timer.start(30);
  return impl_->app.exec();
}
