// Support for the multi-process tests: the Qt application object of the test process, waiting
// on a condition while the event loop runs, and the helper program started as a real process.
#pragma once

#include <QProcess>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WindowMessage.h"

namespace torvi::test {

// Generous: the tests must hold under the sanitizers on a loaded two-core machine.
constexpr int kPatienceMs = 30000;

void EnsureApplication();
// Runs the event loop until the condition holds or the time is up; answers the condition.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = kPatienceMs);
std::string HelperPath();

// The helper program, its output collected line by line.
class Helper {
 public:
  explicit Helper(const std::vector<std::string>& arguments);
  ~Helper();  // closes its input (it ends by itself) and waits for it; kills it if it lingers
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;

  const std::vector<std::string>& Lines() const { return lines_; }
  // Waits for a line starting with the prefix; the rest of the line, or "" after the time-out
  // (the test then fails on the value).
  std::string WaitForLine(const std::string& prefix, int timeoutMs = kPatienceMs);
  bool HasLine(const std::string& prefix) const;
  // Lines starting with the prefix, in order.
  std::vector<std::string> LinesWith(const std::string& prefix) const;
  bool WaitForExit(int timeoutMs = kPatienceMs);
  bool IsRunning() const;
  int ExitCode() const;
  void Kill();
  void CloseInput();
  void Write(const std::string& text);
  long long Pid() const;

 private:
  std::unique_ptr<QProcess> process_;
  std::string pending_;
  std::vector<std::string> lines_;
};

// The window the helper names on its "handle " line; 0 when none came in time.
inline HWND HandleOf(Helper& helper) { return static_cast<HWND>(std::stoul("0" + helper.WaitForLine("handle "))); }

}  // namespace torvi::test
