// The simulated workstation's configuration ("daq.ini") and the board types' traits.
#include <cstdlib>
#include <sstream>

#include "Cp1252.h"
#include "DaqSimulation.h"
#include "PrivateProfile.h"
#include "RuntimeNames.h"
#include "SuiteFolders.h"
#include "Trace.h"

namespace torvi::daq {
namespace {

constexpr const char* kProfile = "daq.ini";
constexpr const char* kDefaultBoard = "DT9804";
constexpr const char* kDefaultDriver = "DT9800";

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole decimal number, or nothing.
bool ParseLong(const std::string& text, long& value) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  char* end = nullptr;
  value = std::strtol(t.c_str(), &end, 10);
  // strtol stops at the first character it cannot use, so "12x" leaves end on the x and is
  // refused. By then value already holds 12, so a caller must not use it after a false answer. A
  // number too large for long is not refused but comes back as the nearest limit.
  return *end == '\0';
}

std::string Get(const char* section, const std::string& key) {
  return sys::GetPrivateProfileString(section, key, "", kProfile);
}

// A numeric entry; missing gives `def` silently, unreadable gives `def` with a trace.
long GetNumber(const char* section, const char* key, long def) {
  const std::string text = Get(section, key);
  long value = def;
  if (text.empty()) return def;
  if (!ParseLong(text, value)) {
    TraceFormat("DAQ: daq.ini [%s] %s=\"%s\" is not a number, %ld is used\n", section, key, text.c_str(), def);
    return def;
  }
  return value;
}

}  // namespace

// The board name matters only with a DT9800 driver: the default pair gives 4, and a board name
// containing neither member gives 0.
int BoardTypeOf(const std::string& boardName, const std::string& driverName) {
  const std::string board = Cp1252Upper(boardName);
  const std::string driver = Cp1252Upper(driverName);
  if (driver.find("DT3010") != std::string::npos) return 2;
  if (driver.find("DT3000") != std::string::npos) return 1;
  if (driver.find("DT9800") != std::string::npos) {
    if (board.find("DT9803") != std::string::npos) return 3;
    if (board.find("DT9804") != std::string::npos) return 4;
    return 0;
  }
  return -1;
}

BoardTraits TraitsOf(int boardType) {
  switch (boardType) {
    // The values fill BoardTraits in the order its fields are declared. The two flags are
    // neighbours, so swapping them in the struct would still compile but exchange the input coding
    // with the D/A form.
    case 1: return {16, 100000.0, false, true, 2};
    case 3:
    case 4: return {16, 100000.0, true, false, 1};
    case 2: return {32, 200000.0, true, false, 1};
    default: return {32, 200000.0, false, false, 1};  // type 0 and unsupported drivers
  }
}

Settings LoadSettings() {
  Settings s;
  // With -1 as the default, a missing Count installs the default board, while Count=0 skips both
  // the branch and the loop and leaves no board.
  const long count = GetNumber("Boards", "Count", -1);
  if (count < 0) {
    s.boards.emplace_back(kDefaultBoard, kDefaultDriver);
  }
  for (long i = 1; i <= count && i <= 64; ++i) {
    const std::string key = "Board" + std::to_string(i);
    const std::string entry = Get("Boards", key);
    const auto comma = entry.find(',');
    // The first comma splits the entry. The driver part may be blank, and BoardTypeOf then answers
    // -1. A refused entry still adds a board, so later ones keep their positions.
    if (comma == std::string::npos || Trim(entry.substr(0, comma)).empty()) {
      TraceFormat("DAQ: daq.ini [Boards] %s=\"%s\" is not \"board,driver\", the default board is used\n",
                  key.c_str(), entry.c_str());
      s.boards.emplace_back(kDefaultBoard, kDefaultDriver);
      continue;
    }
    s.boards.emplace_back(Trim(entry.substr(0, comma)), Trim(entry.substr(comma + 1)));
  }

  for (int channel = 0; channel < 32; ++channel) {
    const std::string spec = Trim(Get("Inputs", "Channel" + std::to_string(channel)));
    if (spec.empty()) continue;
    std::string why;
    const bool made = MakeSource(spec, &why) != nullptr;  // traced; a refused one keeps the built-in source
    // The source made here only tests the text, and the text is what is kept. An unreadable file
    // gives both a source and a reason, so its channel lands in problems and in inputs.
    if (!why.empty()) s.problems.push_back("Channel" + std::to_string(channel) + "=" + spec + ": " + why);
    if (made) s.inputs.emplace_back(channel, spec);
  }

  std::string sink = Trim(Get("Output", "Sink"));
  if (sink.empty()) sink = "daq-output.wav";
  s.outputSink = sink.front() == '/' ? sink : sys::RuntimeFolder() + "/" + sink;

  const std::string speed = Trim(Get("Timing", "Speed"));
  if (!speed.empty()) {
    std::istringstream in(speed);
    in.imbue(std::locale::classic());
    double value = 0;
    // The eof test refuses trailing text such as "2x". It relies on the Trim above, because a
    // blank after the number would also keep the stream from its end.
    if (in >> value && in.eof() && value > 0 && value <= 1000) {
      s.speed = value;
    } else {
      TraceFormat("DAQ: daq.ini [Timing] Speed=\"%s\" is not a multiple of real time, 1 is used\n", speed.c_str());
    }
  }

  Faults& f = s.faults;
  f.initFailure = GetNumber("Faults", "InitFailure", 0) != 0;
  f.subsystemBusy = GetNumber("Faults", "SubsystemBusy", 0) != 0;
  f.overrunAfterBuffers = GetNumber("Faults", "OverrunAfterBuffers", -1);
  f.lostAfterBuffers = GetNumber("Faults", "LostAfterBuffers", -1);
  f.failCall = Trim(Get("Faults", "FailCall"));
  f.failStatus = static_cast<DaqStatus>(GetNumber("Faults", "FailStatus", kStatusGeneralError));
  const long message = GetNumber("Faults", "PostMessage", 0);
  // The limits are kMessageBoardError and kMessageLast. Zero means no message and passes silently,
  // while 1136 is traced and leaves postMessage at 0.
  if (message >= 1124 && message <= 1135) {
    f.postMessage = static_cast<UINT>(message);
  } else if (message != 0) {
    TraceFormat("DAQ: daq.ini [Faults] PostMessage=%ld is no board message, none is posted\n", message);
  }
  f.postAfterBuffers = GetNumber("Faults", "PostAfterBuffers", 0);
  return s;
}

std::string DigitalOutputLogPath() { return sys::RuntimeFolder() + "/daq-digital.log"; }

}  // namespace torvi::daq
