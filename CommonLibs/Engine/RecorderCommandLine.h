// The command line with which an analysis program starts a recorder: the recorder's full path in
// double quotes and a blank; then either the program's own argument text, or the first-generation
// sampling rate (first-generation recorders only) and the declared channel codes without their
// trailing blanks, each followed by a blank; in real-time mode " /rtv" or " /rtb", a blank and the
// program's main window handle in decimal. It is split by the Windows rules and handed to the
// recorder directly, never to a shell.
#pragma once
#include <string>
#include <vector>

#include "WindowMessage.h"

struct RecorderChannel {
  FOURCC code = 0;
  int state = 0;  // 1 required, 0 optional, negative: derived by the program, never recorded
};

class RecorderCommandLine {
 public:
  enum Mode { kOrdinary = 0, kRealtimeValues = 1, kRealtimeBlocks = 2 };

  std::string recorderPath;
  bool hasArguments = false;  // the program's own argument text replaces rate and channels
  std::string arguments;
  bool firstGeneration = false;  // "Uvo2Recorder" is 0
  unsigned firstGenerationRate = 100000;
  std::vector<RecorderChannel> channels;
  bool acousticOnly = false;  // airflow and pressure channels are left out
  int mode = kOrdinary;       // any value other than 0 and 1 means blocks
  HWND window = 0;

  // The command line; empty when the path cannot be quoted (it holds a double quote) or is empty.
  std::string Build() const;
  // The channels the line asks the recorder for (padded four-character codes), read back from a
  // command line by the recorders' rules: plain parameters other than a leading number and the
  // handle after "rtv" or "rtb".
  static std::vector<FOURCC> RequestedChannels(const std::string& commandLine);
  // "f0  " gives "f0", "int " gives "int", "wave" stays "wave".
  static std::string CodeText(FOURCC code);
  static FOURCC CodeFromText(const std::string& text);
  static bool IsAerodynamic(FOURCC code);
};
