// The board recorder's command line: a whole line split into arguments, checked for arguments no
// recorder takes, and read as the recorder reads its own.
#include <string>
#include <vector>

#include "CCapturoCommandLineInfo.h"
#include "CommandLine.h"
#include "FuzzSupport.h"
#include "LibRecorderArguments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments = torvi::sys::SplitCommandLine(text);
  if (!arguments.empty()) arguments.erase(arguments.begin());
  ForeignRecorderArgument(arguments, CCapturoCommandLineInfo::SwitchWords());
  CCapturoCommandLineInfo info;
  info.Parse(arguments);
  for (int i = 0; i < info.GetAcousticCount(); ++i) info.GetAcousticCode(i);
  for (int i = 0; i < info.GetAerodynamicCount(); ++i) info.GetAerodynamicCode(i);
  return 0;
}
