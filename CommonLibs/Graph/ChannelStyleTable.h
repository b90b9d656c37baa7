// How each channel type is drawn in an oscillogram: drawing mode (1: a minimum/maximum
// envelope is allowed), pen colour (0x00BBGGRR), vertical limits and the unit used when a
// display is prepared for a channel before its data arrive.
#pragma once

#include "WinTypes.h"

struct ChannelStyle {
  FOURCC code;
  int drawMode;
  COLORREF color;
  float minimum;
  float maximum;
  const char* unit;
};

class ChannelStyleTable {
 public:
  // The row of that channel code, or null.
  static const ChannelStyle* Find(FOURCC code);
  // The style of a code, or the default style (mode 1, green 128, -1 to 1, no unit).
  static ChannelStyle Lookup(FOURCC code);
};
