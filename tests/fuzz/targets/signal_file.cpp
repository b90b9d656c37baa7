// Signal files as a program opens them: classed by FindSignalType, read by DataSignal(path), and
// an F0 contour without its pitch table gets one built, as the analysis programs do.
#include "DataSignal.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = torvi::fuzz::WriteInputFile(data, size, ".sig");
  FOURCC type = 0;
  DataSignal::FindSignalType(path.c_str(), &type);
  DataSignal signal(path.c_str());
  if (!signal.IsValid()) return 0;
  float low = 0, high = 0;
  signal.GetValueRange(&low, &high);
  int periods = 0;
  signal.GetPitchPeriods(&periods);
  if (signal.GetType() == FourCC("f0  ") && periods == 0 && signal.GetSamplingRate() != 0 && signal.GetSpan() != 0) {
    signal.BuildPitchPeriods(nullptr);
  }
  return 0;
}
