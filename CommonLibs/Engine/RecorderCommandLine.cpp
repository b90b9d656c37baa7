/*
 * Builds the command line that starts a recorder and recovers the channel codes from such a line.
 * Build writes the quoted program, then either the given arguments or the rate and channels, then
 * the real-time switch with its window number. RequestedChannels walks the split line and leaves
 * out the numbers that are not channels. CodeText and CodeFromText drop and restore the padding
 * spaces of the four-character codes.
 */
#include "RecorderCommandLine.h"

#include <algorithm>
#include <cctype>

#include "CommandLine.h"

namespace {

const std::vector<std::string>& SwitchWords() {
  static const std::vector<std::string> words = {"rtv", "rtb", "minimize", "amdf", "f0egg", "revegg", "rawaero"};
  return words;
}

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

std::string RecorderCommandLine::CodeText(FOURCC code) {
  std::string text;
  for (int i = 0; i < 4; ++i) text += static_cast<char>((code >> (8 * i)) & 0xFF);
  // The third character is tested first: "f0  " must give "f0", and testing the fourth first would
  // leave "f0 ".
  if (text[2] == ' ') return text.substr(0, 2);
  if (text[3] == ' ') return text.substr(0, 3);
  return text;
}

FOURCC RecorderCommandLine::CodeFromText(const std::string& text) {
  // 0 marks text that cannot be a code; RequestedChannels drops it.
  if (text.empty() || text.size() > 4) return 0;
  std::string padded = text;
  padded.resize(4, ' ');
  return MakeFourCC(padded[0], padded[1], padded[2], padded[3]);
}

bool RecorderCommandLine::IsAerodynamic(FOURCC code) {
  return code == FourCC("oaf ") || code == FourCC("naf ") || code == FourCC("sgp ") || code == FourCC("iop ");
}

std::string RecorderCommandLine::Build() const {
  // The path is put between quotes below, so one containing a quote would break the line apart.
  if (recorderPath.empty() || recorderPath.find('"') != std::string::npos) return {};
  std::string line = "\"" + recorderPath + "\" ";
  if (hasArguments) {
    line += arguments;
  } else {
    if (firstGeneration) line += std::to_string(firstGenerationRate) + " ";
    for (const RecorderChannel& channel : channels) {
      if (channel.state < 0 || (acousticOnly && IsAerodynamic(channel.code))) continue;
      line += CodeText(channel.code) + " ";
    }
  }
  if (mode != kOrdinary) {
    // The leading space separates the switch from free-form arguments, which need not end with
    // one.
    line += " /";
    line += mode == kRealtimeValues ? "rtv" : "rtb";
    line += " " + std::to_string(window);
  }
  return line;
}

std::vector<FOURCC> RecorderCommandLine::RequestedChannels(const std::string& commandLine) {
  std::vector<FOURCC> codes;
  const auto add = [&codes](FOURCC code) {
    if (code != 0 && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  };
  bool handleNext = false;
  bool first = true;
  std::vector<std::string> arguments = torvi::sys::SplitCommandLine(commandLine);
  if (!arguments.empty()) arguments.erase(arguments.begin());  // the program
  torvi::sys::ParseCommandLine(arguments, SwitchWords(),
                               [&](const std::string& text, bool isSwitch, bool) {
                                 if (isSwitch) {
                                   // The word after these switches is the window number. Without
                                   // the flag, "/rtb 1234" would add a channel "1234".
                                   handleNext = text == "rtv" || text == "rtb";
                                   // The recorder derives F0 from the EGG by itself for this
                                   // switch and writes its file with the others.
                                   if (text == "f0egg") add(FourCC("f0  "));
                                   return;
                                 }
                                 // A number counts as the sampling rate only as the first plain
                                 // word: in "8000 wave" it is skipped and "wave" is kept.
                                 const bool skip = handleNext || (first && IsNumber(text));
                                 handleNext = false;
                                 first = false;
                                 if (skip) return;
                                 add(CodeFromText(text));
                               });
  return codes;
}
