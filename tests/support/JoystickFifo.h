// A joystick for tests: a FIFO in the test home that TORVI_JOYSTICK names as the device, and
// writes of the device's 8-byte event records into it (u32 time, s16 value, u8 type, u8 number).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torvi::test {

class JoystickFifo {
 public:
  static constexpr std::uint8_t kButton = 0x01;
  static constexpr std::uint8_t kAxis = 0x02;
  static constexpr std::uint8_t kInit = 0x80;

  // Makes the FIFO in the current test home and points TORVI_JOYSTICK at it (restored after).
  JoystickFifo();
  ~JoystickFifo();
  JoystickFifo(const JoystickFifo&) = delete;
  JoystickFifo& operator=(const JoystickFifo&) = delete;
  const std::string& Path() const { return path_; }
  bool IsMade() const { return !path_.empty(); }

  // One record; `button` counts from 1 as the programs do (the device counts from 0).
  static std::string Record(int button, bool down, std::uint8_t type = kButton);
  // Writes the bytes in one write; false when no program has the device open.
  bool Write(const std::string& bytes) const;
  bool Press(int button) const { return Write(Record(button, true)); }
  bool Release(int button) const { return Write(Record(button, false)); }

 private:
  std::string path_;
  std::string previous_;
  bool hadPrevious_ = false;
};

}  // namespace torvi::test
