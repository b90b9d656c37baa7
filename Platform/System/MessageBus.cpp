#include "MessageBus.h"

#include <QCoreApplication>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "Clock.h"
#include "Trace.h"
#include "WindowEndpoint.h"
#include "WindowHandles.h"

namespace torvi::sys {
namespace {

// What travels between programs: six 32-bit fields, written and read only by the two functions
// below.
constexpr std::uint32_t kMagic = 0x314D5654;  // "TVM1"
constexpr std::size_t kDatagramSize = 20;
// A receiver whose queue stays full this long is taken as hung; the message is dropped.
constexpr auto kSendPatience = std::chrono::milliseconds(2000);

void PutU32(unsigned char* at, std::uint32_t value) { std::memcpy(at, &value, 4); }
std::uint32_t GetU32(const unsigned char* at) {
  std::uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

void EncodeDatagram(const MSG& msg, unsigned char (&bytes)[kDatagramSize]) {
  PutU32(bytes, kMagic);
  PutU32(bytes + 4, msg.message);
  PutU32(bytes + 8, static_cast<std::uint32_t>(msg.wParam));
  PutU32(bytes + 12, static_cast<std::uint32_t>(static_cast<std::int32_t>(msg.lParam)));
  PutU32(bytes + 16, msg.time);
}

bool DecodeDatagram(const unsigned char* bytes, std::size_t size, HWND receiver, MSG& msg) {
  if (size != kDatagramSize || GetU32(bytes) != kMagic) return false;
  msg.hwnd = receiver;
  msg.message = GetU32(bytes + 4);
  msg.wParam = GetU32(bytes + 8);
  msg.lParam = static_cast<std::int32_t>(GetU32(bytes + 12));
  msg.time = GetU32(bytes + 16);
  return true;
}

struct State {
  std::mutex mutex;  // guards everything below; never held while a handler runs
  std::deque<MSG> queue;
  std::map<HWND, WindowEndpoint*> endpoints;
  MessageBus::Filter filter;
  std::function<void()> closer;
  std::atomic<bool> dispatchScheduled{false};
};

State& S() {
  static State* state = new State;  // outlives every static endpoint of the program
  return *state;
}

// Moves every datagram waiting on the socket into the queue, under the queue's lock so that two
// readers can never swap a sender's messages.
void ReadSocketLocked(State& s, int fd, HWND receiver) {
  for (;;) {
    unsigned char bytes[kDatagramSize + 1];
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(ucred))];
    iovec io{bytes, sizeof bytes};
    msghdr header{};
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(fd, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (got < 0) {
      if (errno == EINTR) continue;
      return;
    }
    const ucred* credentials = nullptr;
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS && c->cmsg_len == CMSG_LEN(sizeof(ucred))) {
        credentials = reinterpret_cast<const ucred*>(CMSG_DATA(c));
      }
    }
    if (!credentials || credentials->uid != ::getuid()) {
      TraceText("MessageBus, a message from another user was dropped\n");
      continue;
    }
    MSG msg;
    if (!DecodeDatagram(bytes, static_cast<std::size_t>(got), receiver, msg)) {
      TraceText("MessageBus, a malformed message was dropped\n");
      continue;
    }
    msg.senderProcess = static_cast<DWORD>(credentials->pid);
    s.queue.push_back(msg);
  }
}

void ReadAllSocketsLocked(State& s) {
  for (const auto& [handle, endpoint] : s.endpoints) ReadSocketLocked(s, endpoint->SocketDescriptor(), handle);
}

void DispatchQueue() {
  State& s = S();
  for (;;) {
    MSG msg;
    MessageBus::Filter filter;
    {
      std::lock_guard<std::mutex> guard(s.mutex);
      if (s.queue.empty()) return;
      msg = s.queue.front();
      s.queue.pop_front();
      filter = s.filter;
    }
    if (filter && filter(msg)) continue;
    WindowEndpoint* endpoint = nullptr;
    {
      std::lock_guard<std::mutex> guard(s.mutex);
      const auto found = s.endpoints.find(msg.hwnd);
      if (found != s.endpoints.end()) endpoint = found->second;
    }
    // Endpoints live and die on this thread, so the pointer stays good for the call.
    if (endpoint) endpoint->Deliver(msg);
  }
}

void ScheduleDispatch() {
  State& s = S();
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || s.dispatchScheduled.exchange(true)) return;
  QMetaObject::invokeMethod(
      app,
      [] {
        S().dispatchScheduled = false;
        DispatchQueue();
      },
      Qt::QueuedConnection);
}

// Sends to another program's window. A full receiver queue makes the sender wait; meanwhile it
// keeps taking in its own arrivals, so two programs posting to each other never lock up.
int SendWaiting(HWND hwnd, const MSG& msg) {
  unsigned char bytes[kDatagramSize];
  EncodeDatagram(msg, bytes);
  const auto deadline = std::chrono::steady_clock::now() + kSendPatience;
  auto pause = std::chrono::microseconds(200);
  for (;;) {
    const int error = SendToWindow(hwnd, bytes, sizeof bytes);
    if (error != EAGAIN) return error;
    if (std::chrono::steady_clock::now() >= deadline) {
      TraceFormat("MessageBus, window %u does not read its messages; message 0x%X dropped\n", hwnd, msg.message);
      return error;
    }
    {
      State& s = S();
      std::lock_guard<std::mutex> guard(s.mutex);
      ReadAllSocketsLocked(s);
    }
    // The sockets may have been emptied here, off the event loop's watch.
    ScheduleDispatch();
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::milliseconds(5)) pause *= 2;
  }
}

}  // namespace

void MessageBus::SetMessageFilter(Filter filter) {
  std::lock_guard<std::mutex> guard(S().mutex);
  S().filter = std::move(filter);
}

BOOL MessageBus::ApplyFilter(MSG& msg) {
  Filter filter;
  {
    std::lock_guard<std::mutex> guard(S().mutex);
    filter = S().filter;
  }
  return filter && filter(msg) ? TRUE : FALSE;
}

BOOL MessageBus::PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  State& s = S();
  MSG msg;
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = TickCountMs();
  msg.senderProcess = static_cast<DWORD>(::getpid());
  if (hwnd == HWND_BROADCAST) {
    std::map<HWND, WindowEndpoint*> own;
    {
      std::lock_guard<std::mutex> guard(s.mutex);
      own = s.endpoints;
      for (const auto& [handle, endpoint] : own) {
        if (!endpoint->IsTopLevel()) continue;
        msg.hwnd = handle;
        s.queue.push_back(msg);
      }
    }
    ScheduleDispatch();
    for (const HWND other : TopLevelWindowHandles()) {
      if (own.count(other) == 0) SendWaiting(other, msg);
    }
    return TRUE;
  }
  bool local;
  {
    std::lock_guard<std::mutex> guard(s.mutex);
    local = s.endpoints.count(hwnd) != 0;
    if (local) s.queue.push_back(msg);
  }
  if (local) {
    ScheduleDispatch();
    return TRUE;
  }
  if (hwnd == 0) return FALSE;
  return SendWaiting(hwnd, msg) == 0 ? TRUE : FALSE;
}

void MessageBus::DispatchPending() {
  {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.mutex);
    ReadAllSocketsLocked(s);
  }
  DispatchQueue();
}

bool MessageBus::HasPendingMessages() {
  std::lock_guard<std::mutex> guard(S().mutex);
  return !S().queue.empty();
}

void MessageBus::SetMainWindowCloser(std::function<void()> closer) {
  std::lock_guard<std::mutex> guard(S().mutex);
  S().closer = std::move(closer);
}

void MessageBus::CloseMainWindow() {
  std::function<void()> closer;
  {
    std::lock_guard<std::mutex> guard(S().mutex);
    closer = S().closer;
  }
  if (closer) {
    closer();
  } else if (QCoreApplication::instance()) {
    QCoreApplication::exit(0);
  }
}

void MessageBus::Attach(WindowEndpoint* endpoint) {
  std::lock_guard<std::mutex> guard(S().mutex);
  S().endpoints[endpoint->Handle()] = endpoint;
}

void MessageBus::Detach(WindowEndpoint* endpoint) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.mutex);
  s.endpoints.erase(endpoint->Handle());
  // What the window had not yet received dies with it, as its queue does on Windows.
  std::erase_if(s.queue, [&](const MSG& msg) { return msg.hwnd == endpoint->Handle(); });
}

void MessageBus::ReceiveFrom(WindowEndpoint* endpoint) {
  {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.mutex);
    ReadSocketLocked(s, endpoint->SocketDescriptor(), endpoint->Handle());
  }
  DispatchQueue();
}

}  // namespace torvi::sys
