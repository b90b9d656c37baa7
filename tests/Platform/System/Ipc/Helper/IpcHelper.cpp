// A small program that the inter-program tests start, several times at once: it plays a window
// that receives, a sender, a mutex holder or waiter, a joystick holder, a mapping writer, or a
// program copy running the single-instance handshake. It reports on its standard output, one
// line per event, and ends when its standard input closes (so it never outlives the test that
// started it).
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <grp.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "FileMapping.h"
#include "Joystick.h"
#include "LibMessageParser.h"
#include "MessageBus.h"
#include "NamedMutex.h"
#include "RegisteredMessages.h"
#include "WindowEndpoint.h"
#include "WindowHandles.h"

using namespace torvi::sys;

namespace {

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string Describe(const MSG& msg) {
  return "msg " + std::to_string(msg.hwnd) + " " + std::to_string(msg.message) + " " +
         std::to_string(static_cast<std::uint32_t>(msg.wParam)) + " " +
         std::to_string(static_cast<std::int32_t>(msg.lParam));
}

// Ends the event loop when the test closes our standard input.
void QuitWhenInputCloses(QCoreApplication& app) {
  auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, [notifier] {
    char buffer[256];
    if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
      notifier->setEnabled(false);
      QCoreApplication::exit(0);
    }
  });
}

int Listen(QCoreApplication& app, int argc, char** argv) {
  // listen [count N] [echo|reply PING PONG]: N top-level windows (1 by default) log every
  // message; with echo, each PING is answered by broadcasting PONG with the same first
  // parameter; with reply, by posting PONG to the window named in PING's first parameter.
  int at = 2;
  int count = 1;
  if (at + 1 < argc && std::strcmp(argv[at], "count") == 0) {
    count = std::atoi(argv[at + 1]);
    at += 2;
  }
  std::string mode;
  UINT ping = 0, pong = 0;
  if (at + 2 < argc) {
    mode = argv[at];
    ping = RegisterWindowMessage(argv[at + 1]);
    pong = RegisterWindowMessage(argv[at + 2]);
  }
  std::vector<std::unique_ptr<WindowEndpoint>> windows;
  for (int i = 0; i < count; ++i) {
    windows.push_back(WindowEndpoint::Create(true, [&](const MSG& msg) {
      if (mode != "reply") Say(Describe(msg));
      if (ping == 0 || msg.message != ping) return;
      if (mode == "echo") MessageBus::PostMessage(HWND_BROADCAST, pong, msg.wParam, 0);
      if (mode == "reply") MessageBus::PostMessage(static_cast<HWND>(msg.wParam), pong, msg.hwnd, msg.lParam);
    }));
    if (!windows.back()) return 2;
  }
  QuitWhenInputCloses(app);
  for (const auto& window : windows) Say("handle " + std::to_string(window->Handle()));
  return app.exec();
}

int Post(HWND target, const char* name, int count) {
  const UINT message = RegisterWindowMessage(name);
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    if (!MessageBus::PostMessage(target, message, static_cast<WPARAM>(i), -static_cast<LPARAM>(i))) ++failed;
  }
  Say("posted " + std::to_string(count - failed));
  return 0;
}

int Single(QCoreApplication& app, const char* name, bool waitForGo) {
  // A copy of the program `name`: probes once its window is up (with "wait", once the test
  // writes a line, so that two copies can be made to probe at the same moment); closes when
  // told. "handle" is reported after the probe went out, so the test knows it is on its way.
  QCoreApplication::setApplicationName(name);
  LibMessageParser parser;
  const UINT state = RegisterWindowMessage("TVTESTSTATE");
  MessageBus::SetMessageFilter([&parser](MSG& msg) { return parser.OnMessage(&msg) ? TRUE : FALSE; });
  MessageBus::SetMainWindowCloser([] {
    Say("closing");
    QCoreApplication::exit(3);
  });
  auto window = WindowEndpoint::Create(true, [&](const MSG& msg) {
    if (msg.message == state) Say(std::string("state pending=") + (parser.IsPending() ? "1" : "0"));
  });
  if (!window) return 2;
  if (waitForGo) {
    Say("ready");
    char go[8];
    if (::read(STDIN_FILENO, go, sizeof go) <= 0) return 0;
  }
  parser.ProbeInstance();
  QuitWhenInputCloses(app);
  Say("handle " + std::to_string(window->Handle()));
  return app.exec();
}

int SendAs(HWND target, UINT message, bool dropPrivileges) {
  // Reaches the socket while still allowed to, then (as root) becomes another user and sends a
  // well-formed message: the receiver must drop it for its sender's uid alone.
  const std::string path = WindowSocketPath(target, true);
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 2;
  if (dropPrivileges) {
    const gid_t nobodyGroup = 65534;
    if (::setgroups(1, &nobodyGroup) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return 4;
  }
  const std::uint32_t fields[5] = {0x314D5654, message, 7, 7, 0};
  if (::send(fd, fields, sizeof fields, 0) != static_cast<ssize_t>(sizeof fields)) return 5;
  Say("sent");
  return 0;
}

int WriteArguments(int argc, char** argv) {
  // args OUT rest...: writes the folder it runs in and each further argument on a line of OUT.
  const std::string out = argv[2];
  {
    std::ofstream file(out + ".part");
    char folder[4096] = {};
    file << (::getcwd(folder, sizeof folder) ? folder : "?") << "\n";
    for (int i = 3; i < argc; ++i) file << argv[i] << "\n";
  }
  return std::rename((out + ".part").c_str(), out.c_str()) == 0 ? 0 : 1;
}

int WriteStreams(const std::string& out) {
  // streams OUT: writes where its standard input, output and error lead, one line each.
  {
    std::ofstream file(out + ".part");
    for (int stream = 0; stream <= 2; ++stream) {
      char target[4096] = {};
      const std::string link = "/proc/self/fd/" + std::to_string(stream);
      const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
      file << (length > 0 ? target : "closed") << "\n";
    }
  }
  return std::rename((out + ".part").c_str(), out.c_str()) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "register") {
    for (int i = 2; i < argc; ++i) Say(std::string(argv[i]) + "=" + std::to_string(RegisterWindowMessage(argv[i])));
    return 0;
  }
  if (command == "listen") return Listen(app, argc, argv);
  if (command == "post" && argc == 5) return Post(static_cast<HWND>(std::strtoul(argv[2], nullptr, 10)), argv[3], std::atoi(argv[4]));
  if (command == "broadcast" && argc == 4) return Post(HWND_BROADCAST, argv[2], std::atoi(argv[3]));
  if (command == "single" && (argc == 3 || argc == 4)) return Single(app, argv[2], argc == 4);
  if (command == "sendas" && argc == 5) {
    return SendAs(static_cast<HWND>(std::strtoul(argv[2], nullptr, 10)), RegisterWindowMessage(argv[3]),
                  std::strcmp(argv[4], "drop") == 0);
  }
  if (command == "args" && argc >= 3) return WriteArguments(argc, argv);
  if (command == "streams" && argc == 3) return WriteStreams(argv[2]);
  if (command == "joystick-capture") {
    auto window = WindowEndpoint::Create(true, [](const MSG&) {});
    if (!window) return 2;
    const bool captured = torvi::audio::CaptureJoystick(window->Handle(), torvi::audio::JOYSTICKID1, 50, false);
    Say(std::string("captured ") + (captured ? "1" : "0"));
    QuitWhenInputCloses(app);
    return app.exec();
  }
  if (command == "mutex-hold" && argc == 3) {
    bool existed = false;
    auto mutex = NamedMutex::Create(argv[2], true, &existed);
    if (!mutex) return 2;
    Say(std::string("owned ") + (mutex->IsOwned() ? "1" : "0") + " existed " + (existed ? "1" : "0"));
    QuitWhenInputCloses(app);
    return app.exec();
  }
  if (command == "mutex-wait" && argc == 4) {
    auto mutex = NamedMutex::Open(argv[2]);
    if (!mutex) {
      Say("absent");
      return 0;
    }
    Say("waiting");
    const WaitResult result = mutex->Wait(static_cast<unsigned>(std::atoi(argv[3])));
    Say(result == WaitResult::Acquired ? "acquired" : result == WaitResult::Timeout ? "timeout" : "failed");
    QuitWhenInputCloses(app);
    return app.exec();
  }
  if (command == "map-write" && argc == 6) {
    // map-write NAME PATH SIZE TEXT: the text at the start and at the very end of the view.
    bool existed = false;
    auto mapping = FileMapping::Create(argv[2], argv[3], std::strtoul(argv[4], nullptr, 0), &existed);
    if (!mapping) return 2;
    const std::string text = argv[5];
    std::memcpy(mapping->Data(), text.data(), text.size());
    std::memcpy(mapping->Data() + mapping->Size() - text.size(), text.data(), text.size());
    Say("written " + std::to_string(mapping->Size()) + " existed " + (existed ? "1" : "0"));
    QuitWhenInputCloses(app);
    return app.exec();
  }
  std::fprintf(stderr, "torvi_ipc_helper: unknown command\n");
  return 64;
}
