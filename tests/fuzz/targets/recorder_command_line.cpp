// The recorder command line as a recorder reads it back, and channel codes as texts.
#include <string>

#include "FuzzSupport.h"
#include "RecorderCommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const FOURCC code : RecorderCommandLine::RequestedChannels(text)) RecorderCommandLine::CodeText(code);
  RecorderCommandLine::CodeFromText(text);
  return 0;
}
