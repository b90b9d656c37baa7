// A channel an analysis program uses, in the order the program declared it.
#pragma once

#include "WinTypes.h"

struct ChannelDeclaration {
  static constexpr int kRequired = 1;
  static constexpr int kOptional = 0;
  static constexpr int kNotUsed = -1;

  FOURCC code = 0;
  int state = kOptional;
};
