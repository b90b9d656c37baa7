// The playback request file as a playback server reads it.
#include "FuzzSupport.h"
#include "PlaybackRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PlaybackRequest request;
  request.Decode(data, size);
  PlaybackRequest fromFile;
  fromFile.Read(torvi::fuzz::WriteInputFile(data, size, ".tmp"));
  return 0;
}
