// The simulated workstation behind DaqLibrary.h: which boards are installed, what each physical
// input carries, where analog output goes, how fast time runs and which faults to inject. All of
// it comes from the profile file "daq.ini" of the configuration folder, read again at each board
// enumeration and initialisation; without the file one type-4 board with the built-in workstation
// is installed.
//
//   [Boards]   Count=N (0: no board), Board1=<board name>,<driver name> ... BoardN=...
//   [Inputs]   Channel<physical channel>=<source>   (channels not named keep the built-in source)
//   [Output]   Sink=<WAV file>   (relative: in the runtime folder; default "daq-output.wav")
//   [Timing]   Speed=<multiple of real time>   (default 1; a test's virtual clock also drives it)
//   [Faults]   InitFailure=1  SubsystemBusy=1  OverrunAfterBuffers=N  LostAfterBuffers=N
//              FailCall=<operation name>  FailStatus=<status>  PostMessage=<1124..1135>  PostAfterBuffers=N
//
// Sources are functions of time, sampled at each list entry's own instant, in converter units
// (-32768 to 32767) before the board's raw form:
//   constant V | sine HZ AMP [OFFSET] | noise AMP [OFFSET [SEED]] | breath MEAN AMP PERIOD_S [OFFSET]
//   tone F0 AMP [OFFSET [GLIDE [PERIOD_S]]]    harmonic tone, F0 gliding by +-GLIDE (fraction)
//   pulse F0 AMP [OFFSET [GLIDE [PERIOD_S]]]   rounded pulse of the same cycles (an EGG)
//   f0sine F0 AMP [OFFSET [GLIDE [PERIOD_S]]]  a sine at the same F0
//   file PATH [RATE [GAIN]]                    raw 16-bit little-endian samples at RATE, looped
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DaqLibrary.h"

namespace torvi::daq {

// The board type the driver recognises from the names (0 to 4), -1 for an unsupported driver:
// compared in upper case, "DT3010" before "DT3000", the DT9800 family by the driver name and its
// member by the board name.
int BoardTypeOf(const std::string& boardName, const std::string& driverName);

struct BoardTraits {
  int listSize;        // physical input channels (and the longest channel list)
  double maxClock;     // capability 61
  bool offsetBinary;   // input raw samples are offset binary (else two's complement)
  bool twelveBitDac;   // D/A takes v / 16 + 2048 (else v + 0x8000)
  int digitalElements; // digital-output elements offered
};
BoardTraits TraitsOf(int boardType);

struct Faults {
  bool initFailure = false;        // InitializeBoard answers kStatusInitFailed
  bool subsystemBusy = false;      // every subsystem request answers kStatusSubsystemInUse
  long overrunAfterBuffers = -1;   // input finds no queued buffer after this many: 1126
  long lostAfterBuffers = -1;      // the board is lost after this many buffers: 1124, then
                                   // every call on it answers kStatusBoardLost
  std::string failCall;            // the operation (as named in DaqLibrary.h) that answers failStatus
  DaqStatus failStatus = kStatusGeneralError;
  UINT postMessage = 0;            // a board message posted once after postAfterBuffers buffers
  long postAfterBuffers = 0;
};

struct Settings {
  std::vector<std::pair<std::string, std::string>> boards;  // (board name, driver name)
  std::vector<std::pair<int, std::string>> inputs;          // (physical channel, source)
  std::string outputSink;                                   // full path of the WAV file
  double speed = 1.0;
  Faults faults;
  // Each input entry that could not be used as written, and why ("Channel0=...: ...").
  std::vector<std::string> problems;
};

// "daq.ini" as it stands, each unreadable entry replaced by its default (with a trace).
Settings LoadSettings();

// Faults set in process take the place of the file's until cleared (nullopt).
void SetInjectedFaults(std::optional<Faults> faults);

// The digital-output log of the runtime folder: one line "<ms> <board> <element> <value>" per
// single value written, readable by other processes.
std::string DigitalOutputLogPath();

// A signal as a function of time in seconds, in converter units.
class Source {
 public:
  virtual ~Source() = default;
  virtual double At(double seconds) const = 0;
};
// Null (with a trace) when the text names no source; an unreadable file gives silence. *why
// (when given) receives what made the source refused or silent, else stays empty.
std::unique_ptr<Source> MakeSource(const std::string& spec, std::string* why = nullptr);
// The built-in workstation's source for a physical channel of a board with `listSize` channels.
std::string BuiltInSource(int channel, int listSize);

}  // namespace torvi::daq
