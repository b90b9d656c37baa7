#include "WindowEndpoint.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "DebugAssert.h"
#include "MessageBus.h"
#include "Trace.h"
#include "WindowHandles.h"

namespace torvi::sys {

std::unique_ptr<WindowEndpoint> WindowEndpoint::Create(bool topLevel, Procedure procedure) {
  ASSERT(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread());
  const HWND handle = AllocateWindowHandle();
  const std::string path = WindowSocketPath(handle, topLevel);
  if (path.empty()) return nullptr;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  // The sender's credentials come with every datagram, so a message from another user is
  // recognised and dropped even if the folder's protection were lost.
  const int on = 1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
      ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    TraceFormat("WindowEndpoint, cannot bind %s (errno %d)\n", path.c_str(), errno);
    ::close(fd);
    return nullptr;
  }
  // Only the user may connect (the folder is private too).
  ::chmod(path.c_str(), 0600);
  std::unique_ptr<WindowEndpoint> endpoint(new WindowEndpoint(handle, topLevel, fd, path, std::move(procedure)));
  MessageBus::Attach(endpoint.get());
  return endpoint;
}

WindowEndpoint::WindowEndpoint(HWND handle, bool topLevel, int fd, std::string path, Procedure procedure)
    : handle_(handle), topLevel_(topLevel), fd_(fd), path_(std::move(path)), procedure_(std::move(procedure)) {
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { MessageBus::ReceiveFrom(this); });
}

WindowEndpoint::~WindowEndpoint() {
  MessageBus::Detach(this);
  notifier_.reset();
  ::unlink(path_.c_str());
  ::close(fd_);
}

void WindowEndpoint::Deliver(const MSG& msg) const {
  // A copy: the procedure may destroy its own window.
  const Procedure procedure = procedure_;
  if (procedure) procedure(msg);
}

}  // namespace torvi::sys
