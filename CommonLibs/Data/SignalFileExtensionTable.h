// The file extension of each channel's signal file, for the two recorder generations.
#pragma once

#include "WinTypes.h"

class SignalFileExtensionTable {
 public:
  struct Row {
    FOURCC code;
    const char* secondGeneration;
    const char* firstGeneration;
  };
  // The row of the code, or null when the suite has no file of that channel.
  static const Row* Find(FOURCC code);
  static const Row* Rows(int* count);
};
