#include "CTapiroCommandLineInfo.h"

#include <cstdlib>

#include "CommandLine.h"
#include "DebugAssert.h"
#include "Trace.h"
#include "WindowHandles.h"

namespace {

// "rawaero" is the board recorder's: a sound card has no aerodynamic channel to keep raw.
const std::vector<std::string> kSwitches = {"rtv", "rtb", "minimize", "amdf", "f0egg", "revegg", "rawaero"};

// The acoustic channels a sound card can record or derive; aerodynamic channels need the
// acquisition workstation.
bool IsAccepted(FOURCC code) {
  for (const char* accepted : {"wave", "int ", "f0  ", "glo ", "wav2", "wav3", "aux ", "myo "}) {
    if (code == MakeFourCC(accepted[0], accepted[1], accepted[2], accepted[3])) return true;
  }
  return false;
}

// The parameter's first four characters, padded with blanks.
FOURCC CodeOf(const std::string& text) {
  std::string padded = text.substr(0, 4);
  padded.resize(4, ' ');
  return MakeFourCC(padded[0], padded[1], padded[2], padded[3]);
}

// A leading decimal number, as the C runtime reads one ("100000", "22050Hz"); 0 when none.
long LeadingNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

}  // namespace

const std::vector<std::string>& CTapiroCommandLineInfo::SwitchWords() { return kSwitches; }

void CTapiroCommandLineInfo::Parse(const std::vector<std::string>& arguments) {
  *this = CTapiroCommandLineInfo();
  torvi::sys::ParseCommandLine(arguments, kSwitches,
                               [this](const std::string& text, bool isSwitch, bool) { ParseParam(text, isSwitch); });
}

void CTapiroCommandLineInfo::ParseParam(const std::string& text, bool isSwitch) {
  if (isSwitch) {
    // Both real-time switches set the mode: the later one wins.
    if (text == "rtv" || text == "rtb") {
      realtimeMode_ = text == "rtv" ? kValues : kBlocks;
      expectingWindow_ = true;
    } else if (text == "minimize") {
      minimize_ = TRUE;
    } else if (text == "amdf") {
      amdf_ = TRUE;
    } else if (text == "f0egg") {
      f0Egg_ = TRUE;
    } else if (text == "revegg") {
      revEgg_ = TRUE;
    }
    return;
  }
  if (expectingWindow_) {
    expectingWindow_ = false;
    clientWindow_ = static_cast<HWND>(std::strtoul(text.c_str(), nullptr, 10));
    ASSERT(torvi::sys::IsWindow(clientWindow_));
    return;
  }
  const long number = LeadingNumber(text);
  if (channels_.empty() && number != 0) firstGeneration_ = TRUE;
  // A sampling rate is not a channel; any other word is, whether it can be recorded or not.
  if (number == 0 && !text.empty()) codesGiven_ = TRUE;
  const FOURCC code = CodeOf(text);
  if (!IsAccepted(code)) {
    torvi::TraceText("Aerodynamic not supported...\n");
  } else if (channels_.size() >= kMaxChannels) {
    torvi::TraceFormat("CTapiroCommandLineInfo : channel list full, %s ignored\n", text.c_str());
  } else {
    channels_.push_back(code);
  }
  if (!channels_.empty()) noChannels_ = FALSE;
}

FOURCC CTapiroCommandLineInfo::GetChannel(int index) const {
  if (index < 0 || index >= GetChannelCount()) return 0;
  return channels_[static_cast<std::size_t>(index)];
}
