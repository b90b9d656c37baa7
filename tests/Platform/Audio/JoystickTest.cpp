// The joystick layer: the device's event records turned into the button messages (one table,
// checked on the decoder alone and through a FIFO standing as the device with the real poll),
// the absent or failing device, and the capture held by one process at a time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "IpcTestSupport.h"
#include "Joystick.h"
#include "JoystickFifo.h"
#include "TestHome.h"
#include "WindowEndpoint.h"

namespace {

using torvi::audio::MM_JOY1BUTTONDOWN;
using torvi::audio::MM_JOY1BUTTONUP;
using torvi::test::JoystickFifo;

struct Posted {
  UINT message;
  WPARAM wParam;
  bool operator==(const Posted&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Posted& posted) {
  char text[48];
  std::snprintf(text, sizeof text, "{%s, 0x%04lx}", posted.message == MM_JOY1BUTTONDOWN ? "down" : "up",
                static_cast<unsigned long>(posted.wParam));
  return out << text;
}

std::string Press(int button) { return JoystickFifo::Record(button, true); }
std::string Release(int button) { return JoystickFifo::Record(button, false); }

// One poll's bytes and what that poll and the next ones post.
struct Step {
  const char* what;
  std::string bytes;
  std::vector<Posted> posted;
};

// Every step starts and ends with all buttons up, so the steps run in one capture.
std::vector<Step> Steps() {
  return {
      {"button 1 down", Press(1), {{MM_JOY1BUTTONDOWN, 0x0101}}},
      {"release only: the up message", Release(1), {{MM_JOY1BUTTONUP, 0x0100}}},
      {"button 1 down again", Press(1), {{MM_JOY1BUTTONDOWN, 0x0101}}},
      {"button 1 up and button 2 down in one poll", Release(1) + Press(2), {{MM_JOY1BUTTONDOWN, 0x0302}}},
      {"button 2 up", Release(2), {{MM_JOY1BUTTONUP, 0x0200}}},
      {"buttons 3 and 4", Press(3) + Press(4), {{MM_JOY1BUTTONDOWN, 0x0C0C}}},
      {"buttons 3 and 4 up", Release(3) + Release(4), {{MM_JOY1BUTTONUP, 0x0C00}}},
      {"an initial-state event is ignored", JoystickFifo::Record(1, true, JoystickFifo::kButton | JoystickFifo::kInit), {}},
      {"a truncated record is skipped", Press(2).substr(0, 5), {}},
      {"axes, button 5 and an unknown type are skipped",
       JoystickFifo::Record(1, true, JoystickFifo::kAxis) + Press(5) + JoystickFifo::Record(1, true, 0x04),
       {}},
      {"a press and release between two polls: down, then up at the next poll", Press(1) + Release(1),
       {{MM_JOY1BUTTONDOWN, 0x0101}, {MM_JOY1BUTTONUP, 0x0100}}},
      {"button 3 after all that", Press(3) + Release(3), {{MM_JOY1BUTTONDOWN, 0x0404}, {MM_JOY1BUTTONUP, 0x0400}}},
  };
}

TEST(JoystickDecoder, EachPollPostsTheChangedButtonsAndTheirState) {
  torvi::audio::JoystickEventDecoder decoder;
  for (const Step& step : Steps()) {
    SCOPED_TRACE(step.what);
    decoder.Feed(reinterpret_cast<const unsigned char*>(step.bytes.data()), step.bytes.size());
    std::vector<Posted> posted;
    Posted one{};
    for (int poll = 0; poll < 3; ++poll) {
      if (decoder.TakeMessage(one.message, one.wParam)) posted.push_back(one);
    }
    EXPECT_EQ(posted, step.posted);
  }
  EXPECT_EQ(decoder.Skipped(), 2u);  // the part record and the unknown type
}

TEST(JoystickDecoder, ABadButtonValueIsSkipped) {
  torvi::audio::JoystickEventDecoder decoder;
  std::string record = Press(1);
  record[4] = 7;
  decoder.Feed(reinterpret_cast<const unsigned char*>(record.data()), record.size());
  UINT message = 0;
  WPARAM wParam = 0;
  EXPECT_FALSE(decoder.TakeMessage(message, wParam));
  EXPECT_EQ(decoder.Skipped(), 1u);
}

class JoystickDevice : public ::testing::Test {
 protected:
  void SetUp() override { torvi::test::EnsureApplication(); }
  void TearDown() override { torvi::audio::ReleaseJoystickCapture(torvi::audio::JOYSTICKID1); }
  std::unique_ptr<torvi::sys::WindowEndpoint> Window() {
    return torvi::sys::WindowEndpoint::Create(true, [this](const MSG& msg) {
      if (msg.message == MM_JOY1BUTTONDOWN || msg.message == MM_JOY1BUTTONUP) received_.push_back({msg.message, msg.wParam});
    });
  }
  std::vector<Posted> received_;
};

// Bytes still in the FIFO, seen without reading them.
int Unread(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int count = -1;
  if (fd >= 0 && ::ioctl(fd, FIONREAD, &count) != 0) count = -1;
  if (fd >= 0) ::close(fd);
  return count;
}

TEST_F(JoystickDevice, TheCapturedWindowGetsTheButtonsThroughTheDevice) {
  JoystickFifo fifo;
  ASSERT_TRUE(fifo.IsMade());
  EXPECT_EQ(torvi::audio::JoystickDevicePath(), fifo.Path());
  ASSERT_EQ(torvi::audio::JoystickDeviceCount(), 1u);
  auto window = Window();
  ASSERT_TRUE(torvi::audio::CaptureJoystick(window->Handle(), torvi::audio::JOYSTICKID1, 20, false));
  EXPECT_TRUE(torvi::audio::IsJoystickCaptured());
  std::vector<Posted> expected;
  for (const Step& step : Steps()) {
    SCOPED_TRACE(step.what);
    // One write of a few records is atomic: the poll reads the step whole.
    ASSERT_TRUE(fifo.Write(step.bytes));
    expected.insert(expected.end(), step.posted.begin(), step.posted.end());
    ASSERT_TRUE(torvi::test::PumpUntil([&] { return Unread(fifo.Path()) == 0 && received_.size() >= expected.size(); }));
  }
  EXPECT_EQ(received_, expected);
  torvi::audio::ReleaseJoystickCapture(torvi::audio::JOYSTICKID1);
  EXPECT_FALSE(torvi::audio::IsJoystickCaptured());
  EXPECT_FALSE(fifo.Press(1)) << "released: the device is closed";
}

// Opens of the device seen since the last call.
int OpensSince(int watch) {
  int opens = 0;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      opens += (event->mask & IN_OPEN) != 0;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return opens;
}

// A FIFO keeps nothing once its last reader closes: a look at the device that opened and closed
// it would throw away a press written meanwhile, before the program's capture holds it (a
// recorder asks whether there is a joystick as it starts). Asking, and a capture refused because
// another program holds it, open nothing.
TEST_F(JoystickDevice, AskingForItOrBeingRefusedTheCaptureNeverOpensTheDevice) {
  JoystickFifo fifo;
  ASSERT_TRUE(fifo.IsMade());
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, fifo.Path().c_str(), IN_OPEN), 0);
  EXPECT_EQ(torvi::audio::JoystickDeviceCount(), 1u);
  EXPECT_EQ(OpensSince(watch), 0);
  {
    torvi::test::Helper holder({"joystick-capture"});
    ASSERT_EQ(holder.WaitForLine("captured "), "1");
    EXPECT_EQ(OpensSince(watch), 1) << "the holder's capture";
    auto window = Window();
    EXPECT_FALSE(torvi::audio::CaptureJoystick(window->Handle(), torvi::audio::JOYSTICKID1, 20, false));
    EXPECT_EQ(OpensSince(watch), 0);
  }
  ::close(watch);
}

TEST_F(JoystickDevice, AMissingOrFailingDeviceIsNoJoystick) {
  auto window = Window();
  ::setenv("TORVI_JOYSTICK", (torvi::test::Home() + "/absent").c_str(), 1);
  EXPECT_EQ(torvi::audio::JoystickDeviceCount(), 0u);
  EXPECT_FALSE(torvi::audio::CaptureJoystick(window->Handle(), torvi::audio::JOYSTICKID1, 20, false));
  EXPECT_FALSE(torvi::audio::IsJoystickCaptured());
  // A device that opens but fails to read (as one unplugged does): the poll stops and lets go.
  ::setenv("TORVI_JOYSTICK", torvi::test::Home().c_str(), 1);
  ASSERT_TRUE(torvi::audio::CaptureJoystick(window->Handle(), torvi::audio::JOYSTICKID1, 20, false));
  EXPECT_TRUE(torvi::test::PumpUntil([] { return !torvi::audio::IsJoystickCaptured(); }));
  torvi::test::Helper other({"joystick-capture"});
  EXPECT_EQ(other.WaitForLine("captured "), "1");
  ::unsetenv("TORVI_JOYSTICK");
}

TEST_F(JoystickDevice, OneProcessHoldsTheCaptureAndADeadOneLetsGo) {
  JoystickFifo fifo;
  ASSERT_TRUE(fifo.IsMade());
  auto window = Window();
  ASSERT_TRUE(torvi::audio::CaptureJoystick(window->Handle(), torvi::audio::JOYSTICKID1, 20, false));
  {
    torvi::test::Helper other({"joystick-capture"});
    EXPECT_EQ(other.WaitForLine("captured "), "0");
  }
  torvi::audio::ReleaseJoystickCapture(torvi::audio::JOYSTICKID1);
  torvi::test::Helper holder({"joystick-capture"});
  ASSERT_EQ(holder.WaitForLine("captured "), "1");
  EXPECT_FALSE(torvi::audio::CaptureJoystick(window->Handle(), torvi::audio::JOYSTICKID1, 20, false));
  holder.Kill();
  ASSERT_TRUE(holder.WaitForExit());
  ASSERT_TRUE(torvi::audio::CaptureJoystick(window->Handle(), torvi::audio::JOYSTICKID1, 20, false));
  ASSERT_TRUE(fifo.Press(2));
  EXPECT_TRUE(torvi::test::PumpUntil([&] { return received_.size() == 1; }));
  EXPECT_EQ(received_, (std::vector<Posted>{{MM_JOY1BUTTONDOWN, 0x0202}}));
}

}  // namespace
