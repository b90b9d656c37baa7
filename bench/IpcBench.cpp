// Latency of the inter-program messages: the recorders post a value every buffer, so a posted
// message's round trip between two programs should stay well under a millisecond; the manager
// and the recorders broadcast to every top-level window of the suite.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <memory>
#include <string>

#include "MessageBus.h"
#include "Process.h"
#include "RegisteredMessages.h"
#include "WindowEndpoint.h"

using namespace torvi::sys;

namespace {

QCoreApplication& Application() {
  static int argc = 1;
  static char name[] = "bench_ipc";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// The helper program answering PING with PONG from each of its windows, started once per run.
class Replier {
 public:
  explicit Replier(int windows) {
    Application();
    const std::string module = ModulePath();
    const QString helper = QString::fromStdString(module.substr(0, module.find_last_of('/')) + "/torvi_ipc_helper");
    process_.start(helper, {"listen", "count", QString::number(windows), "reply", "TVBENCHPING", "TVBENCHPONG"});
    process_.waitForStarted();
    while (handles_ < windows && process_.waitForReadyRead(30000)) {
      while (process_.canReadLine()) {
        if (process_.readLine().startsWith("handle ")) ++handles_;
      }
    }
  }
  ~Replier() {
    process_.closeWriteChannel();
    process_.waitForFinished();
  }
  bool Ready(int windows) const { return handles_ == windows; }

 private:
  QProcess process_;
  int handles_ = 0;
};

void PumpUntil(const int& received, int wanted) {
  while (received < wanted) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void BM_PostedRoundTrip(benchmark::State& state) {
  Replier replier(1);
  if (!replier.Ready(1)) {
    state.SkipWithError("helper did not start");
    return;
  }
  const UINT ping = RegisterWindowMessage("TVBENCHPING");
  const UINT pong = RegisterWindowMessage("TVBENCHPONG");
  int received = 0;
  HWND helperWindow = 0;
  auto window = WindowEndpoint::Create(true, [&](const MSG& msg) {
    if (msg.message != pong) return;
    helperWindow = static_cast<HWND>(msg.wParam);
    ++received;
  });
  // The first ping goes out by broadcast to learn the helper's window.
  MessageBus::PostMessage(HWND_BROADCAST, ping, window->Handle(), 0);
  PumpUntil(received, 1);
  for (auto _ : state) {
    const int wanted = received + 1;
    MessageBus::PostMessage(helperWindow, ping, window->Handle(), 0);
    PumpUntil(received, wanted);
  }
  state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PostedRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_BroadcastToTwentyWindows(benchmark::State& state) {
  constexpr int kWindows = 20;
  Replier replier(kWindows);
  if (!replier.Ready(kWindows)) {
    state.SkipWithError("helper did not start");
    return;
  }
  const UINT ping = RegisterWindowMessage("TVBENCHPING");
  const UINT pong = RegisterWindowMessage("TVBENCHPONG");
  int received = 0;
  auto window = WindowEndpoint::Create(false, [&](const MSG& msg) { received += msg.message == pong ? 1 : 0; });
  // Each broadcast is answered by all twenty windows: the time until the last answer is in.
  for (auto _ : state) {
    const int wanted = received + kWindows;
    MessageBus::PostMessage(HWND_BROADCAST, ping, window->Handle(), 0);
    PumpUntil(received, wanted);
  }
  state.counters["broadcasts_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BroadcastToTwentyWindows)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
