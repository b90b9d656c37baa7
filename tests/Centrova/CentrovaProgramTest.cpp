// The manager as a real program beside a window of the inter-program helper: one manager at a
// time, the answer to the task-bar icon's request, and the end an installer asks for. Skipped
// where the programs are not built.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <cstdlib>
#include <memory>
#include <string>

#include "IpcTestSupport.h"
#include "MessageBus.h"
#include "NamedMutex.h"
#include "RegisteredMessages.h"

using torvi::test::Helper;
using torvi::test::kPatienceMs;
using torvi::test::PumpUntil;

namespace {

std::string ProgramPath() {
  const char* bin = std::getenv("TORVI_BIN");
  return std::string(bin != nullptr ? bin : "") + "/Centrova";
}

bool ProgramBuilt() {
  const char* bin = std::getenv("TORVI_BIN");
  return bin != nullptr && QFile::exists(QString::fromStdString(ProgramPath()));
}

std::unique_ptr<QProcess> StartManager() {
  torvi::test::EnsureApplication();
  auto process = std::make_unique<QProcess>();
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->start(QString::fromStdString(ProgramPath()), {});
  process->waitForStarted(kPatienceMs);
  return process;
}

bool HasEnded(QProcess& process) { return process.state() == QProcess::NotRunning; }

// The manager's answer to the listener, asking again until it comes: the manager may still be
// starting when the first request goes out.
bool ManagerAnswers(Helper& listener, const std::string& handle, std::size_t answersBefore) {
  const UINT popup = torvi::sys::RegisterWindowMessage("TORVIMANAGERPOPUP");
  const std::string answer =
      "msg " + handle + " " + std::to_string(torvi::sys::RegisterWindowMessage("TORVIMANAGERPOPED")) + " 0 0";
  for (int attempt = 0; attempt < kPatienceMs / 500; ++attempt) {
    torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, popup, static_cast<WPARAM>(std::stoul(handle)), 0);
    if (PumpUntil([&] { return listener.LinesWith(answer).size() > answersBefore; }, 500)) return true;
  }
  return false;
}

}  // namespace

TEST(CentrovaProgram, RunsOnceAnswersThePopupRequestAndEndsForAnInstaller) {
  if (!ProgramBuilt()) GTEST_SKIP() << "the program is not built here";
  Helper listener({"listen"});
  const std::string handle = listener.WaitForLine("handle ");
  ASSERT_FALSE(handle.empty());

  auto first = StartManager();
  ASSERT_TRUE(ManagerAnswers(listener, handle, 0));

  // A second manager finds the first one's mutex and leaves at once.
  auto second = StartManager();
  ASSERT_TRUE(PumpUntil([&] { return HasEnded(*second); }));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 255);
  EXPECT_FALSE(HasEnded(*first));
  EXPECT_TRUE(ManagerAnswers(listener, handle, 1));

  torvi::sys::MessageBus::PostMessage(HWND_BROADCAST, torvi::sys::RegisterWindowMessage("TORVIMANAGERINSTALL"), 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return HasEnded(*first); }));
  EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first->exitCode(), 255);

  // Its mutex went with it: the next manager starts.
  auto next = StartManager();
  ASSERT_TRUE(ManagerAnswers(listener, handle, 2));
  next->kill();
  next->waitForFinished(kPatienceMs);
}
