/*
 * Lets a test process work with real helper processes while its own Qt event loop keeps running.
 * PumpUntil is the engine behind the waits for a line and for an exit: they hand it a condition,
 * and the loop it runs delivers the child's output to the lambda that fills lines_. Lines stay in
 * lines_ for the life of the Helper, so a search also finds output that arrived before the call.
 */
#include "IpcTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>

#include "Process.h"

namespace torvi::test {

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "test_ipc";
  static char* argv[] = {name, nullptr};
  // Made on the first call and not deleted. An instance that exists already is left in place. The
  // arguments are static because QCoreApplication refers to them for as long as it lives.
  static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
  EnsureApplication();
  QElapsedTimer elapsed;
  elapsed.start();
  // A ticking timer bounds each blocking wait for events, so the deadline is always noticed.
  QTimer tick;
  tick.start(20);
  while (!condition()) {
    // Asked once more at the deadline, so the answer is the state at the return.
    if (elapsed.elapsed() > timeoutMs) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

std::string HelperPath() {
  const char* bin = std::getenv("TORVI_BIN");
  // An empty TORVI_BIN counts as unset; the helper is then looked for beside the running test
  // program.
  std::string folder = bin && *bin ? bin : "";
  if (folder.empty()) {
    const std::string self = sys::ModulePath();
    folder = self.substr(0, self.find_last_of('/'));
  }
  return folder + "/torvi_ipc_helper";
}

Helper::Helper(const std::vector<std::string>& arguments) : process_(std::make_unique<QProcess>()) {
  EnsureApplication();
  QStringList list;
  for (const auto& argument : arguments) list << QString::fromStdString(argument);
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QObject::connect(process_.get(), &QProcess::readyReadStandardOutput, [this] {
    pending_ += process_->readAllStandardOutput().toStdString();
    std::size_t end;
    // A read may stop in the middle of a line: "ab\ncd" stores "ab" and leaves "cd" in pending_
    // until its newline comes.
    while ((end = pending_.find('\n')) != std::string::npos) {
      lines_.push_back(pending_.substr(0, end));
      pending_.erase(0, end + 1);
    }
  });
  process_->start(QString::fromStdString(HelperPath()), list);
  process_->waitForStarted(kPatienceMs);
}

Helper::~Helper() {
  if (process_->state() != QProcess::NotRunning) {
    CloseInput();
    if (!process_->waitForFinished(kPatienceMs)) Kill();
  }
}

std::string Helper::WaitForLine(const std::string& prefix, int timeoutMs) {
  std::string found;
  PumpUntil(
      [&] {
        for (const auto& line : lines_) {
          // With start position 0, rfind can match at the beginning of the line alone, so this is
          // a prefix test.
          if (line.rfind(prefix, 0) == 0) {
            found = line.substr(prefix.size());
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  return found;
}

bool Helper::HasLine(const std::string& prefix) const { return !LinesWith(prefix).empty(); }

std::vector<std::string> Helper::LinesWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const auto& line : lines_) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
  }
  return found;
}

bool Helper::WaitForExit(int timeoutMs) {
  return PumpUntil([this] { return process_->state() == QProcess::NotRunning; }, timeoutMs);
}

bool Helper::IsRunning() const { return process_->state() != QProcess::NotRunning; }
// Ask after the process has ended. One that was killed or crashed gives -1 instead of a code.
int Helper::ExitCode() const { return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1; }

void Helper::Kill() {
  process_->kill();
  process_->waitForFinished(kPatienceMs);
}

void Helper::CloseInput() { process_->closeWriteChannel(); }

void Helper::Write(const std::string& text) {
  process_->write(text.data(), static_cast<qint64>(text.size()));
  process_->waitForBytesWritten(kPatienceMs);
}
long long Helper::Pid() const { return process_->processId(); }

}  // namespace torvi::test
