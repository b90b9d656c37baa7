// Voice range profile documents: the key store read from the file, every "f<Hz>" value of it
// parsed as the program loads it, and the input itself parsed as one value.
#include <string>

#include "DataExperiment.h"
#include "FuzzSupport.h"
#include "PhonetogramDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = torvi::fuzz::WriteInputFile(data, size, ".kan");
  DataExperiment document(path.c_str());
  char key[16];
  char value[512];
  float minimum = 0, maximum = 0;
  for (int f = phonetogram::kFirstKeyFrequency; f <= phonetogram::kLastKeyFrequency; ++f) {
    std::snprintf(key, sizeof key, "f%d", f);
    if (document.GetString(key, value, sizeof value)) phonetogram::ParseLevels(value, &minimum, &maximum);
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (phonetogram::ParseLevels(text.c_str(), &minimum, &maximum)) phonetogram::LevelsText(minimum, maximum);
  return 0;
}
