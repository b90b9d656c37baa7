/*
 * Gives the client tests real processes, a window and a log to check them by. SetPeerMode puts the
 * log path, mode and parent pid in the environment, and the log readers open that file afresh on
 * each call, so waiting for a line means polling it. InstallPeers points the registry at the peers
 * and belongs before the engine starts one. The waits go through PumpUntil, and ProgramWindow
 * collects what the bus delivers meanwhile.
 */
#include "ClientsTestSupport.h"

#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FileIo.h"
#include "IpcTestSupport.h"
#include "LibRegistry.h"
#include "MessageBus.h"
#include "PlaybackClient.h"
#include "PlaybackRequest.h"
#include "RegisteredMessages.h"
#include "PeerProtocol.h"
#include "SuiteFolders.h"
#include "TestHome.h"
#include "WindowHandles.h"

namespace torvi::test {

// The cast to int comes before the subtraction, since unsigned arithmetic would wrap below zero.
// Sample 11025 is 1025, and sample 20000 starts again at -10000.
short RampSample(unsigned i) { return static_cast<short>(static_cast<int>(i % 20000) - 10000); }

std::unique_ptr<DataSignal> MakeRampSignal(FOURCC type, unsigned rate, unsigned count) {
  std::vector<short> samples(count);
  for (unsigned i = 0; i < count; ++i) samples[i] = RampSample(i);
  auto signal = std::make_unique<DataSignal>();
  signal->InitSamples(rate, count, samples.data());
  signal->SetDescriptor(type, 1.0, "", "test", 0, 32767);
  return signal;
}

// An empty name gives the folder with its trailing slash, which InstallPeers relies on. A helper
// path without a slash gives the bare name, as npos + 1 is 0.
std::string PeerPath(const std::string& name) {
  const std::string helper = HelperPath();
  return helper.substr(0, helper.find_last_of('/') + 1) + name;
}

std::string BinFolder() {
  const char* bin = std::getenv("TORVI_BIN");
  return bin != nullptr ? bin : "";
}

std::vector<HWND> LiveWindows() {
  std::vector<HWND> live;
  for (HWND hwnd : torvi::sys::TopLevelWindowHandles()) {
    if (torvi::sys::IsWindow(hwnd)) live.push_back(hwnd);
  }
  return live;
}

// Take `known` before the server starts: a server window already in it never counts as new, and
// the wait runs out.
bool WaitForServerWindow(const std::vector<HWND>& known) {
  return PumpUntil([&] {
    if (!PlaybackClient::ServerRuns()) return false;
    for (HWND hwnd : LiveWindows()) {
      if (std::find(known.begin(), known.end(), hwnd) == known.end()) return true;
    }
    return false;
  });
}

ProgramProcess::ProgramProcess(const std::string& path) : process_(std::make_unique<QProcess>()) {
  EnsureApplication();
  process_->setProcessChannelMode(QProcess::ForwardedChannels);
  process_->start(QString::fromStdString(path), QStringList());
  process_->waitForStarted(kPatienceMs);
}

ProgramProcess::~ProgramProcess() {
  if (IsRunning()) Kill();
}

bool ProgramProcess::WaitForExit() {
  return PumpUntil([&] { return !IsRunning(); });
}

bool ProgramProcess::IsRunning() const { return process_->state() != QProcess::NotRunning; }

int ProgramProcess::ExitStatus() const { return process_->exitCode(); }

void ProgramProcess::Signal(int signal) {
  // Once the process has ended its id is 0, and kill with pid 0 would signal the test's own
  // process group.
  if (IsRunning()) ::kill(static_cast<pid_t>(process_->processId()), signal);
}

long long ProgramProcess::Pid() const { return process_->processId(); }

void ProgramProcess::Kill() {
  process_->kill();
  // Waits for the end, so that IsRunning does not still report the process just killed.
  process_->waitForFinished(kPatienceMs);
}

namespace {
std::string LogPath() { return Home() + "/peer.log"; }
}  // namespace

// A process gets its environment when it starts, so a new mode reaches only peers started
// afterwards; one already running keeps its own.
void SetPeerMode(const std::string& mode) {
  ::setenv(peer::kLogVariable, LogPath().c_str(), 1);
  ::setenv(peer::kModeVariable, mode.c_str(), 1);
  ::setenv(peer::kParentVariable, std::to_string(::getpid()).c_str(), 1);
}

std::vector<std::string> PeerLog() {
  std::vector<std::string> lines;
  std::ifstream file(LogPath());
  std::string line;
  while (std::getline(file, line)) lines.push_back(line);
  return lines;
}

std::string PeerLogText() {
  std::string text;
  for (const auto& line : PeerLog()) text += line + "\n";
  return text;
}

int CountLogLines(const std::string& prefix) {
  int count = 0;
  // rfind from position 0 matches only at the line's start: "start" counts "start wave f0 int" but
  // not "restart".
  for (const auto& line : PeerLog()) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return count;
}

bool WaitForLogLine(const std::string& prefix) {
  return PumpUntil([&] { return CountLogLines(prefix) > 0; });
}

std::string LogLine(const std::string& prefix) {
  for (const auto& line : PeerLog()) {
    if (line.rfind(prefix, 0) == 0) return line;
  }
  return {};
}

std::string TemporaryFolderSlash() { return sys::TemporaryFolder() + "/"; }

std::string PlaybackRequestPath() { return TemporaryFolderSlash() + PlaybackRequest::kFileName; }

void InstallPeers() {
  LibRegistry registry("Kalimo");
  const std::string folder = PeerPath("");
  ASSERT_TRUE(registry.SetMachineString("PathApplications", folder.c_str()));
  ASSERT_TRUE(registry.SetMachineString("AppRecorder", "torvi_peer_recorder"));
  ASSERT_TRUE(registry.SetMachineString("AppListener", "torvi_peer_hear"));
  // Lines left by an earlier test would satisfy WaitForLogLine at once.
  io::Remove(Home() + "/peer.log");
}

void StopServers() {
  // A server that has just started holds its mutex a moment before it listens on the bus, and a
  // broadcast sent in between never reaches it: ask again until it has gone.
  const UINT install = sys::RegisterWindowMessage("TORVIMANAGERINSTALL");
  bool gone = false;
  // Each round broadcasts once and waits up to a second, so the rounds together last about
  // kPatienceMs.
  for (int asked = 0; !gone && asked * 1000 < kPatienceMs; ++asked) {
    sys::MessageBus::PostMessage(HWND_BROADCAST, install, 0, 0);
    gone = PumpUntil([] { return !PlaybackClient::ServerRuns(); }, 1000);
  }
  EXPECT_TRUE(gone) << "the playback server is still running";
}

ProgramWindow::ProgramWindow() {
  EnsureApplication();
  endpoint_ = sys::WindowEndpoint::Create(true, [this](const MSG& msg) { received.push_back(msg); });
}

// Messages received earlier count too, so this returns at once if one has already come.
bool ProgramWindow::WaitFor(UINT message) {
  return PumpUntil([&] { return !With(message).empty(); });
}

std::vector<MSG> ProgramWindow::With(UINT message) const {
  std::vector<MSG> found;
  for (const MSG& msg : received) {
    if (msg.message == message) found.push_back(msg);
  }
  return found;
}

}  // namespace torvi::test
