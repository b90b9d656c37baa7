// Track files as the digital tape program reads them: the start time for the track's label and
// the rate and samples for playback, without the RIFF editor's checks.
#include <vector>

#include "FuzzSupport.h"
#include "TapeTrackFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = torvi::fuzz::WriteInputFile(data, size, ".dt0");
  SYSTEMTIME start;
  TapeTrackFile::ReadStartTime(path, &start);
  LONG rate = 0;
  std::vector<short> samples;
  TapeTrackFile::ReadSamples(path, &rate, &samples);
  return 0;
}
