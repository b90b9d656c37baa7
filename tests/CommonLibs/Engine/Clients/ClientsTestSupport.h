// Support for the client tests: signals of a known content, the peer programs, their log, and the
// analysis program's main window that receives the peers' messages.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Clock.h"
#include "DataSignal.h"
#include "IpcTestSupport.h"
#include "MessageBus.h"
#include "WindowEndpoint.h"

class QProcess;

namespace torvi::test {

// A signal of `type` whose sample i is i % 20000 - 10000 (rate in Hz, count samples).
std::unique_ptr<DataSignal> MakeRampSignal(FOURCC type, unsigned rate, unsigned count);
short RampSample(unsigned i);

std::string PeerPath(const std::string& name);  // "torvi_peer_recorder", "torvi_peer_hear"
// Points the peers' log at a fresh file of the test home and sets their mode.
void SetPeerMode(const std::string& mode);
std::vector<std::string> PeerLog();
std::string PeerLogText();  // the whole log, one line each, for a failure's message
int CountLogLines(const std::string& prefix);
bool WaitForLogLine(const std::string& prefix);
std::string LogLine(const std::string& prefix);  // the first line with the prefix, "" when none
std::string TemporaryFolderSlash();
// Where the playback client writes its request for the server.
std::string PlaybackRequestPath();
// The engine finds the peers where it finds the suite's recorder and playback server; the log
// starts empty.
void InstallPeers();
// Playback servers quit on the manager's install message, as the real ones do; waits until gone.
void StopServers();

// The folder of this build's programs (TORVI_BIN), "" when it is not set.
std::string BinFolder();
// The top-level windows still alive.
std::vector<HWND> LiveWindows();
// Waits until a playback server runs and its main window is up: the server takes its mutex before
// it has a window, and a request broadcast in between reaches no one. `known` are the live windows
// that are not the server's.
bool WaitForServerWindow(const std::vector<HWND>& known);

// A program of the build started by the test as a real process, its exit status at hand; killed
// if it still runs when the test ends.
class ProgramProcess {
 public:
  explicit ProgramProcess(const std::string& path);
  ~ProgramProcess();
  bool WaitForExit();
  bool IsRunning() const;
  int ExitStatus() const;
  void Kill();
  // Sends the signal (SIGTERM, SIGHUP), as the desktop session does to end its programs.
  void Signal(int signal);
  long long Pid() const;

 private:
  std::unique_ptr<QProcess> process_;
};

// The program's main window: keeps every message that reaches it, in order.
class ProgramWindow {
 public:
  ProgramWindow();
  HWND Handle() const { return endpoint_ ? endpoint_->Handle() : 0; }
  std::vector<MSG> received;
  bool WaitFor(UINT message);
  std::vector<MSG> With(UINT message) const;

 private:
  std::unique_ptr<torvi::sys::WindowEndpoint> endpoint_;
};

// The suite's clock, stepped by the test: it reads `now` for as long as the object lives.
class VirtualClock {
 public:
  explicit VirtualClock(std::uint32_t start) : now(start) { torvi::SetClockSource([this] { return now; }); }
  ~VirtualClock() { torvi::SetClockSource({}); }
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;
  std::uint32_t now;
};

// Tests of an engine of type `Engine` alone with the peer programs: the peers installed before
// each test; after it, the engine gone, the bus's filter cleared and the playback servers stopped.
template <class Engine>
class PeerEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    InstallPeers();
  }
  void TearDown() override {
    engine_.reset();
    torvi::sys::MessageBus::SetMessageFilter(nullptr);
    StopServers();
  }
  std::unique_ptr<Engine> engine_;
};

}  // namespace torvi::test
