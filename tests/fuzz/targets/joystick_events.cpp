// The joystick device's event records as the poll reads them: the input is a run of polls, each
// one length byte and that many bytes read from the device.
#include <algorithm>

#include "FuzzSupport.h"
#include "Joystick.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  torvi::audio::JoystickEventDecoder decoder;
  std::size_t at = 0;
  while (at < size) {
    const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
    decoder.Feed(data + at + 1, length);
    at += 1 + length;
    UINT message = 0;
    WPARAM wParam = 0;
    if (!decoder.TakeMessage(message, wParam)) continue;
    // Only buttons 1 to 4; a button-down message has a changed button that is down.
    if (wParam & ~WPARAM{0x0F0F}) __builtin_trap();
    if (message == torvi::audio::MM_JOY1BUTTONDOWN && !((wParam >> 8) & wParam)) __builtin_trap();
    if (message != torvi::audio::MM_JOY1BUTTONDOWN && message != torvi::audio::MM_JOY1BUTTONUP) __builtin_trap();
    if (!(wParam & 0x0F00)) __builtin_trap();
  }
  return 0;
}
