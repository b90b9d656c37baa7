#include "JoystickFifo.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestHome.h"

namespace torvi::test {

JoystickFifo::JoystickFifo() {
  if (const char* previous = std::getenv("TORVI_JOYSTICK")) {
    hadPrevious_ = true;
    previous_ = previous;
  }
  const std::string path = Home() + "/js0";
  ::unlink(path.c_str());
  if (::mkfifo(path.c_str(), 0600) != 0) return;
  path_ = path;
  ::setenv("TORVI_JOYSTICK", path_.c_str(), 1);
}

JoystickFifo::~JoystickFifo() {
  if (hadPrevious_) {
    ::setenv("TORVI_JOYSTICK", previous_.c_str(), 1);
  } else {
    ::unsetenv("TORVI_JOYSTICK");
  }
  if (!path_.empty()) ::unlink(path_.c_str());
}

std::string JoystickFifo::Record(int button, bool down, std::uint8_t type) {
  std::string record(8, '\0');  // the time stays 0: nobody reads it
  record[4] = down ? 1 : 0;
  record[6] = static_cast<char>(type);
  record[7] = static_cast<char>(button - 1);
  return record;
}

bool JoystickFifo::Write(const std::string& bytes) const {
  // Non-blocking open: fails at once when no reader holds the FIFO instead of waiting for one.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // The reader may close between the open and the write: the write then fails with EPIPE, and
  // the SIGPIPE it raises, held back meanwhile, is taken here instead of ending the test.
  sigset_t pipe, previous;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe, &previous);
  const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  if (written < 0 && errno == EPIPE) {
    const timespec now{};
    ::sigtimedwait(&pipe, nullptr, &now);
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::close(fd);
  return written == static_cast<ssize_t>(bytes.size());
}

}  // namespace torvi::test
