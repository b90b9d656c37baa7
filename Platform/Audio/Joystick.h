// The joystick (or foot switch) as the programs use it: joystick 1 captured for a window, polled
// at a period, its buttons 1 to 4 delivered as button-down messages whose first parameter holds
// the change bits 0x100 to 0x800 of the buttons that changed since the last poll and the state
// bits 1, 2, 4, 8 of those down. Read from the kernel joystick device; when it cannot be opened
// the machine has no joystick. A capture is exclusive per user across processes and belongs to
// its process: the kernel drops it with a process that dies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "WindowMessage.h"

namespace torvi::audio {

constexpr UINT JOYSTICKID1 = 0;
constexpr UINT MM_JOY1BUTTONDOWN = 0x3B5;
constexpr UINT MM_JOY1BUTTONUP = 0x3B7;
constexpr WPARAM JOY_BUTTON1 = 0x1, JOY_BUTTON2 = 0x2, JOY_BUTTON3 = 0x4, JOY_BUTTON4 = 0x8;
constexpr WPARAM JOY_BUTTON1CHG = 0x100, JOY_BUTTON2CHG = 0x200, JOY_BUTTON3CHG = 0x400, JOY_BUTTON4CHG = 0x800;

// Turns the bytes read from the device (8-byte event records: u32 time, s16 value, u8 type,
// u8 number) into what one poll posts. Only button events of buttons 1 to 4 count; the driver's
// initial-state events, axes, malformed records and a trailing part record are skipped.
class JoystickEventDecoder {
 public:
  static constexpr std::size_t kRecordSize = 8;

  // The bytes of one poll's reads; a part record at the end is dropped (the device never splits
  // a record, so it can only come from a broken source).
  void Feed(const unsigned char* bytes, std::size_t size);
  // What the poll posts: MM_JOY1BUTTONDOWN when a button went down since the last poll,
  // MM_JOY1BUTTONUP when buttons only went up, false when nothing changed. A press released
  // before the poll is reported down, then up at the next poll.
  bool TakeMessage(UINT& message, WPARAM& wParam);
  // Records skipped since construction.
  unsigned Skipped() const { return skipped_; }

 private:
  unsigned current_ = 0;   // the buttons down now
  unsigned reported_ = 0;  // the state the last message gave
  unsigned pressed_ = 0;   // buttons that went down since the last poll
  unsigned released_ = 0;  // buttons that went up since the last poll
  unsigned skipped_ = 0;
};

// The device: "TORVI_JOYSTICK" when set, else the machine hive's "JoystickDevice", else
// "/dev/input/js0".
std::string JoystickDevicePath();
// 1 when the device is there to be read, else 0 (no joystick); the device is not opened.
UINT JoystickDeviceCount();
// Captures joystick 1 for `window`, polling every `periodMs` (changedOnly is accepted for the
// programs' call and has no effect: only changes are ever posted). False, with a trace line,
// when the device is missing or another process holds the capture (after a wait of a second
// for its hand-over). A capture of the same
// process moves to the new window.
bool CaptureJoystick(HWND window, UINT joystick, UINT periodMs, bool changedOnly);
void ReleaseJoystickCapture(UINT joystick);
// True while this process holds the capture and its poll runs (a read error ends both).
bool IsJoystickCaptured();

}  // namespace torvi::audio
