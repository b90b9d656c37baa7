#include "CCapturoCommandLineInfo.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "CommandLine.h"
#include "Trace.h"

namespace {

const std::vector<std::string> kSwitches = {"rtv", "rtb", "minimize", "amdf", "f0egg", "revegg", "rawaero"};

// A leading decimal number, as the C runtime reads one ("100000", "22050Hz"); 0 when none.
long LeadingNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

// The client window in decimal; a text that is no 32-bit number names no window.
HWND WindowOf(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || value > UINT32_MAX) return 0;
  return static_cast<HWND>(value);
}

}  // namespace

const std::vector<std::string>& CCapturoCommandLineInfo::SwitchWords() { return kSwitches; }

FOURCC CCapturoCommandLineInfo::CodeOf(const std::string& text) {
  std::string padded = text.substr(0, 4);
  padded.resize(4, ' ');
  return MakeFourCC(padded[0], padded[1], padded[2], padded[3]);
}

bool CCapturoCommandLineInfo::IsAcousticCode(FOURCC code) {
  for (const char* accepted :
       {"wave", "int ", "f0  ", "glo ", "wav2", "wav3", "aux ", "myo ", "myo1", "myo2", "myo3", "myo4"}) {
    if (code == MakeFourCC(accepted[0], accepted[1], accepted[2], accepted[3])) return true;
  }
  return false;
}

bool CCapturoCommandLineInfo::IsAerodynamicCode(FOURCC code) {
  for (const char* accepted : {"oaf ", "naf ", "sgp ", "iop "}) {
    if (code == MakeFourCC(accepted[0], accepted[1], accepted[2], accepted[3])) return true;
  }
  return false;
}

void CCapturoCommandLineInfo::Parse(const std::vector<std::string>& arguments) {
  *this = CCapturoCommandLineInfo();
  torvi::sys::ParseCommandLine(arguments, kSwitches, [this](const std::string& text, bool isSwitch, bool isLast) {
    ParseParam(text, isSwitch, isLast);
  });
}

void CCapturoCommandLineInfo::AddAcoustic(FOURCC code, const std::string& text) {
  if (acousticCount_ >= kMaxAcoustic) {
    torvi::TraceFormat("CCapturoCommandLineInfo : too many acoustic channels, %.8s ignored\n", text.c_str());
    return;
  }
  acoustic_[acousticCount_++] = code;
  standAlone_ = 0;
}

void CCapturoCommandLineInfo::AddAerodynamic(FOURCC code, const std::string& text) {
  if (aerodynamicCount_ >= kMaxAerodynamic) {
    torvi::TraceFormat("CCapturoCommandLineInfo : too many aerodynamic channels, %.8s ignored\n", text.c_str());
    return;
  }
  aerodynamic_[aerodynamicCount_++] = code;
  standAlone_ = 0;
}

void CCapturoCommandLineInfo::ParseParam(const std::string& text, bool isSwitch, bool) {
  // Whatever the parameters, the shell command is a new document: a path is never opened.
  m_nShellCommand = FileNew;
  if (isSwitch) {
    // The two real-time switches are bits: both given ask for values and blocks.
    if (text == "rtv" || text == "rtb") {
      realtimeMode_ |= text == "rtv" ? kValues : kBlocks;
      expectingWindow_ = 1;
    } else if (text == "minimize") {
      minimize_ = 1;
    } else if (text == "amdf") {
      amdf_ = 1;
    } else if (text == "f0egg") {
      f0Egg_ = 1;
      AddAcoustic(FourCC("f0  "), text);
    } else if (text == "revegg") {
      revEgg_ = 1;
    } else if (text == "rawaero") {
      rawAero_ = 1;
    }
    return;
  }
  if (expectingWindow_) {
    expectingWindow_ = 0;
    // A handle that names no window is kept: what is posted to it goes nowhere.
    clientWindow_ = WindowOf(text);
    return;
  }
  if (acousticCount_ == 0 && aerodynamicCount_ == 0 && LeadingNumber(text) != 0) {
    firstGeneration_ = 1;
    return;
  }
  const FOURCC code = CodeOf(text);
  if (IsAcousticCode(code)) {
    AddAcoustic(code, text);
  } else if (IsAerodynamicCode(code)) {
    AddAerodynamic(code, text);
  }
}

FOURCC CCapturoCommandLineInfo::GetAcousticCode(int index) const {
  return index >= 0 && index < acousticCount_ ? acoustic_[index] : 0;
}

FOURCC CCapturoCommandLineInfo::GetAerodynamicCode(int index) const {
  return index >= 0 && index < aerodynamicCount_ ? aerodynamic_[index] : 0;
}
